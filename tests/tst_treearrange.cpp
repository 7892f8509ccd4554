// Arrange Tree through the program's window: the tree laid out by
// generation, from either menu and when a file without positions is opened.
#include "app/windowframe.h"
#include "characters/character.h"
#include "familytree/charactertoken.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/ui_mainwindow.h"
#include "support/testsupport.h"
#include "support/treefixture.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGroupBox>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace TreeFixture;
using TestSupport::chooseFile;

// All three tests write a fixture to a file, open it through the window's own action and hand the
// result to checkArranged(). They differ in the starting positions, in what sets off the arranging
// and in the size of the tree.
class TestTreeArrange : public QObject
{
    Q_OBJECT

private slots:
    void arrange_data();
    void arrange();
    void arrangeOnOpen_data();
    void arrangeOnOpen();
    void arrangePacksFamiliesToTheView_data();
    void arrangePacksFamiliesToTheView();
};

namespace {

// One character of a fixture: "id sex father mother birth spouse…", with "-"
// for an empty field; sex is m or f.
using Fixture = QStringList;

// Turns each fixture line into one script block. "c2 f g1 g2 1025.5.1" becomes a block c2 with
// name c2, female = yes, father = g1, mother = g2 and a birth on 1025.5.1. Characters found in
// positions also get a position line; the others are written without a place.
QByteArray scriptOf(const Fixture &fixture, const QHash<QString, QPointF> &positions = {})
{
    QString text;
    for (const QString &line : fixture) {
        const QStringList f = line.split(QLatin1Char(' '));
        // value() gives an empty string past the end of the list, so a missing field and "-" are
        // treated alike.
        const auto field = [&f](int i) {
            return f.value(i) == QLatin1String("-") ? QString() : f.value(i);
        };
        text += f.at(0) + QStringLiteral(" = {\n\tname = \"%1\"\n\tdynasty = house\n").arg(f.at(0));
        // Only "f" writes anything; a man's block has no line about sex.
        if (field(1) == QLatin1String("f"))
            text += QStringLiteral("\tfemale = yes\n");
        if (!field(2).isEmpty())
            text += QStringLiteral("\tfather = %1\n").arg(field(2));
        if (!field(3).isEmpty())
            text += QStringLiteral("\tmother = %1\n").arg(field(3));
        if (!field(4).isEmpty())
            text += QStringLiteral("\t%1 = { birth = yes }\n").arg(field(4));
        // Every field from the sixth on is a spouse, so "a m - - 1000.1.1 b c" writes two
        // marriages. The fixtures name each marriage on both partners' lines.
        for (int i = 5; i < f.size(); ++i)
            text += QStringLiteral("\t1100.1.1 = { add_spouse = %1 }\n").arg(f.at(i));
        // The place is stored in a script comment inside the character's own block.
        if (positions.contains(f.at(0)))
            text += QStringLiteral("\t# dynast: pos %1 %2\n")
                        .arg(positions.value(f.at(0)).x())
                        .arg(positions.value(f.at(0)).y());
        text += QStringLiteral("}\n\n");
    }
    return text.toUtf8();
}

// Grandparents with three children born out of list order, one of them
// married to a woman from outside with two children of their own.
const Fixture oneFamily{"g1 m - - 1000.1.1 g2", "g2 f - - 1002.1.1 g1", "c1 m g1 g2 1030.1.1 s1",
                        "c2 f g1 g2 1025.5.1",  "c3 m g1 g2 1028.1.1",  "s1 f - - 1031.1.1 c1",
                        "k1 m c1 s1 1060.1.1",  "k2 f c1 s1 1055.1.1"};
// Two families joined by a marriage of their children, and one loner.
const Fixture twoFamilies{
    "x1 m - - 1000.1.1 x2",   "x2 f - - 1001.1.1 x1", "xa m x1 x2 1030.1.1 yb",
    "xb f x1 x2 1032.1.1",    "y1 m - - 1000.1.1 y2", "y2 f - - 1003.1.1 y1",
    "yb f y1 y2 1031.1.1 xa", "z m xa yb 1060.1.1",   "loner m - - 1050.1.1"};
// A man with two wives and children by each.
const Fixture twoWives{"a m - - 1000.1.1 b c", "b f - - 1001.1.1 a", "c f - - 1004.1.1 a",
                       "ab1 m a b 1020.1.1",   "ab2 f a b 1022.1.1", "ac1 m a c 1040.1.1"};
// Three generations in one line, and a cousin marriage.
const Fixture cousins{"p m - - 1000.1.1 q",  "q f - - 1000.1.1 p",  "r m p q 1020.1.1 r2",
                      "r2 f - - 1021.1.1 r", "t m p q 1022.1.1 t2", "t2 f - - 1023.1.1 t",
                      "u m r r2 1045.1.1 v", "v f t t2 1046.1.1 u", "w m u v 1070.1.1"};

// The rules of an arranged tree, checked on the window's tokens and lines.
void checkArranged(MainWindow &window, const QStringList &ids)
{
    // A failed check returns from this function only. The test is then marked as failed, but its
    // caller carries on with the next statement.
    QList<const CharacterToken *> tokens;
    for (const QString &id : ids) {
        const CharacterToken *token = window.tokenMap.value(id);
        QVERIFY2(token, qPrintable(id));
        tokens << token;
    }
    // Looks in the whole window and not just in ids, so parents that were left out of ids are
    // found and checked as well.
    const auto tokenOfId = [&window](const QString &id) { return window.tokenMap.value(id); };

    // No two tokens overlap.
    for (const CharacterToken *one : tokens) {
        // Tokens whose edges merely touch do not count as intersecting.
        for (const CharacterToken *other : tokens) {
            if (one != other)
                QVERIFY2(!one->sceneBoundingRect().intersects(other->sceneBoundingRect()),
                         qPrintable(one->character->id + " on " + other->character->id));
        }
    }
    for (const CharacterToken *token : tokens) {
        const Character *record = token->character;
        // Parents a row above their children.
        for (const QString &parentId : {record->fatherId, record->motherId}) {
            // A missing parent gives null and is skipped. Scene y grows downwards, so the parent's
            // lower edge must have a smaller y than the child.
            if (const CharacterToken *parent = tokenOfId(parentId))
                QVERIFY2(parent->sceneBoundingRect().bottom() < token->y(),
                         qPrintable(parentId + " not above " + record->id));
        }
        // Spouses side by side in one row, nobody between them.
        for (const QString &spouseId : record->spouseIds) {
            // Spouses outside ids are not held to the rule. When only p, q and r have saved
            // places, r2 is arranged without having to share a row with her husband r.
            if (!ids.contains(spouseId))
                continue;
            const CharacterToken *spouse = tokenOfId(spouseId);
            QVERIFY(spouse);
            QCOMPARE(spouse->y(), token->y());
            const qreal left = qMin(spouse->x(), token->x());
            const qreal right = qMax(spouse->x(), token->x());
            for (const CharacterToken *other : tokens) {
                // The strict bounds leave out the two spouses themselves. For a man with wives b
                // and c this demands b, a, c or c, a, b: in the order a, b, c the first wife would
                // stand between him and the second.
                QVERIFY2(other->y() != token->y() || other->x() <= left || other->x() >= right,
                         qPrintable(other->character->id + " between " + record->id + " and " +
                                    spouseId));
            }
        }
    }
    // Brothers and sisters left to right by birth.
    QHash<QString, QList<const CharacterToken *>> broods;
    // Grouped by both parents, so half-siblings are not compared: ab1 and ab2 fall under "a+b",
    // ac1 under "a+c". Characters without a father are left out.
    for (const CharacterToken *token : tokens) {
        if (!token->character->fatherId.isEmpty())
            broods[token->character->fatherId + "+" + token->character->motherId] << token;
    }
    for (QList<const CharacterToken *> &brood : broods) {
        // Sorted by place first, after which the births must rise strictly. In the first fixture
        // c2 (1025), c3 (1028) and c1 (1030) have to stand in that order. Full siblings in a
        // fixture therefore need different births.
        std::sort(brood.begin(), brood.end(),
                  [](const CharacterToken *a, const CharacterToken *b) { return a->x() < b->x(); });
        for (int i = 1; i < brood.size(); ++i)
            QVERIFY2(brood.at(i - 1)->character->birth < brood.at(i)->character->birth,
                     qPrintable(brood.at(i - 1)->character->id + " before " +
                                brood.at(i)->character->id));
    }
    // Every line is routed to the new places and runs through no token.
    QList<const QGraphicsPathItem *> lines;
    for (const QGraphicsPathItem *line : std::as_const(window.parentLines))
        lines << line;
    for (const QGraphicsPathItem *line : std::as_const(window.spouseLines))
        lines << line;
    // Parent lines are keyed by the child's id. The last point has to lie at the child's present
    // position, 50 to the right of its x, which a line left behind at the old place would miss.
    for (auto it = window.parentLines.cbegin(); it != window.parentLines.cend(); ++it) {
        const CharacterToken *child = tokenOfId(it.key());
        QCOMPARE(pointsOf(it.value()).last(), QPointF(child->x() + 50, child->y()));
    }
    for (const QGraphicsPathItem *line : std::as_const(lines)) {
        const QPolygonF points = pointsOf(line);
        for (int i = 1; i < points.size(); ++i) {
            // Normalized because a piece drawn upwards or to the left would have a negative height
            // or width. The box stands for the piece itself only while pieces are horizontal or
            // vertical.
            const QRectF segment = QRectF(points.at(i - 1), points.at(i)).normalized();
            for (const CharacterToken *token : tokens) {
                // One unit smaller on each side, so a line may end on a token's edge or run along
                // it.
                const QRectF inside = token->sceneBoundingRect().adjusted(1, 1, -1, -1);
                // A vertical or horizontal piece: its (thin) box meets the inside.
                const QRectF piece = segment.adjusted(-0.01, -0.01, 0.01, 0.01);
                // The piece was widened by 0.01 because intersects() is false for a rectangle
                // without width or height, which is what a straight piece gives.
                QVERIFY2(!piece.intersects(inside),
                         qPrintable(QStringLiteral("a line through %1").arg(token->character->id)));
            }
        }
    }
}

// Keeps the order of the fixture, so last() is the character on its last line.
QStringList idsOf(const Fixture &fixture)
{
    QStringList ids;
    for (const QString &line : fixture)
        ids << line.section(QLatin1Char(' '), 0, 0);
    return ids;
}

// Rows used by the tokens of ids, top down.
QList<qreal> rowsOf(MainWindow &window, const QStringList &ids)
{
    // Rows are told apart by exact y values, so tokens meant to share a row must have the very
    // same y. Every id needs a token, since the pointer is used directly.
    QList<qreal> rows;
    for (const QString &id : ids) {
        const qreal y = window.tokenMap.value(id)->y();
        if (!rows.contains(y))
            rows << y;
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The program's window in its frame, with the queue that answers its dialogs.
struct Window
{
    Window()
    {
        main->frame = &frame;
        frame.show();
    }
    // The file choice is queued before the trigger, because trigger() runs the connected slots
    // before it returns.
    void open(const QString &path)
    {
        dialogs.answer({chooseFile(path)});
        main->ui->actionOpen_Characters->trigger();
    }

    // Declared before frame, whose initializer uses it: members are initialized in the order of
    // their declaration.
    MainWindow *main = new MainWindow();
    WindowFrame frame{nullptr, main};
    TestSupport::DialogQueue dialogs;
};

// Returns an empty path if the file cannot be opened or is not written in full, which the tests
// check. The QFile closes on return, so the text is on disk before the window reads it. dir must
// outlive the use of the path, as its destructor removes the folder.
QString writeFixture(const QTemporaryDir &dir, const QByteArray &text)
{
    const QString path = dir.filePath(QStringLiteral("family.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return QString();
    return path;
}

} // namespace

// generations is the number of different rows expected. With two families these are the four
// grandparents, then xa, xb and yb, then z; the loner has to share one of the three rows. The
// cousins need four, from p and q down to w.
void TestTreeArrange::arrange_data()
{
    QTest::addColumn<QStringList>("fixture");
    QTest::addColumn<int>("generations");
    QTest::addColumn<bool>("fromBackground"); // else the Characters menu

    QTest::newRow("one family") << oneFamily << 3 << false;
    QTest::newRow("one family, background menu") << oneFamily << 3 << true;
    QTest::newRow("two families and a loner") << twoFamilies << 3 << false;
    QTest::newRow("two wives") << twoWives << 2 << false;
    QTest::newRow("cousins") << cousins << 4 << true;
}

void TestTreeArrange::arrange()
{
    QFETCH(QStringList, fixture);
    QFETCH(int, generations);
    QFETCH(bool, fromBackground);

    // Opened with every token in one heap, then arranged.
    QHash<QString, QPointF> heap;
    // Steps of 7 and 5 leave the tokens lying on top of each other, so the later checks cannot
    // pass unless the command really moves them.
    const QStringList ids = idsOf(fixture);
    for (int i = 0; i < ids.size(); ++i)
        heap.insert(ids.at(i), QPointF(i * 7, i * 5));
    QTemporaryDir dir;
    const QString path = writeFixture(dir, scriptOf(fixture, heap));
    QVERIFY(!path.isEmpty());
    Window w;
    w.open(path);
    QCOMPARE(w.main->characters.size(), ids.size());
    // Proves that the heap was loaded as saved and not already arranged on opening. With the eight
    // characters of the first fixture the last one is at (49, 35).
    QCOMPARE(w.main->tokenMap.value(ids.last())->pos(), heap.value(ids.last()));
    QVERIFY(showTree(*w.main));

    if (fromBackground) {
        QGraphicsView *view = w.main->ui->familyTreeView;
        // The heap starts at (0, 0) and extends right and down, so this point is clear of it.
        view->centerOn(-400, -400); // empty background
        QWidget *viewport = view->viewport();
        // Taken after centerOn(), since the mapping depends on how far the view is scrolled.
        const QPoint at = view->mapFromScene(QPointF(-400, -400));
        // Prepared before the event is sent, because sendEvent() returns only once the event has
        // been handled.
        MenuAnswers answers({QStringLiteral("Arrange Tree")});
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &menuEvent);
        // Exactly one menu must have been shown.
        QCOMPARE(answers.seen.size(), 1);
    } else {
        w.main->ui->actionArrange_Tree->trigger();
    }

    checkArranged(*w.main, ids);
    QCOMPARE(rowsOf(*w.main, ids).size(), generations);
    // A change to save.
    QVERIFY(w.main->ui->groupBox_2->title().endsWith(QLatin1Char('*')));
}

// In the last row p, q and r have places while r2, t, t2, u, v and w have none, so saved and
// arranged tokens meet in one family.
void TestTreeArrange::arrangeOnOpen_data()
{
    QTest::addColumn<QStringList>("fixture");
    QTest::addColumn<QStringList>("placed"); // characters with a saved place

    QTest::newRow("no places") << oneFamily << QStringList();
    QTest::newRow("no places, two families") << twoFamilies << QStringList();
    QTest::newRow("some places") << cousins << QStringList{"p", "q", "r"};
}

void TestTreeArrange::arrangeOnOpen()
{
    QFETCH(QStringList, fixture);
    QFETCH(QStringList, placed);

    QHash<QString, QPointF> saved;
    // Puts p, q and r at x 2000, 2300 and 2600, all at y 40. That has r level with his own
    // parents, which the rules of an arranged tree forbid, so placed characters are taken out
    // before checkArranged().
    for (int i = 0; i < placed.size(); ++i)
        saved.insert(placed.at(i), QPointF(2000 + i * 300, 40));
    QTemporaryDir dir;
    const QString path = writeFixture(dir, scriptOf(fixture, saved));
    QVERIFY(!path.isEmpty());
    Window w;
    w.open(path);

    // Hand-placed tokens stay where they were put; the others are a tree of
    // their own below them.
    QStringList arranged = idsOf(fixture);
    for (const QString &id : placed) {
        QCOMPARE(w.main->tokenMap.value(id)->pos(), saved.value(id));
        arranged.removeAll(id);
    }
    checkArranged(*w.main, arranged);
    for (const QString &id : std::as_const(arranged)) {
        // With the saved y of 40, every arranged token must lie below y 90.
        for (const QString &other : placed)
            QVERIFY(w.main->tokenMap.value(id)->y() > w.main->tokenMap.value(other)->y() + 50);
    }
    // Opening is no change.
    QVERIFY(!w.main->ui->groupBox_2->title().endsWith(QLatin1Char('*')));
}

// The last row repeats the tall window, but leaves the arranging to the opening of the file.
void TestTreeArrange::arrangePacksFamiliesToTheView_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<bool>("onOpen"); // arranged by opening the file, not from the menu
    QTest::newRow("wide window") << QSize(1300, 700) << false;
    QTest::newRow("tall window") << QSize(1100, 1600) << false;
    QTest::newRow("tall window, on open") << QSize(1100, 1600) << true;
}

// A file of a hundred and twenty small unrelated families: Arrange Tree, and
// opening the file without places, pack them into rows of about the view's
// proportions.
void TestTreeArrange::arrangePacksFamiliesToTheView()
{
    QFETCH(QSize, window);
    QFETCH(bool, onOpen);
    Fixture fixture;
    // Families have one, two or three children in turn, 480 characters in all. Child 2 of family 5
    // becomes "c5_2 m f5 m5 1022.1.1"; births a year apart give siblings a definite order.
    for (int family = 0; family < 120; ++family) {
        const QString f = QStringLiteral("f%1").arg(family);
        const QString m = QStringLiteral("m%1").arg(family);
        fixture << QStringLiteral("%1 m - - 1000.1.1 %2").arg(f, m)
                << QStringLiteral("%1 f - - 1001.1.1 %2").arg(m, f);
        for (int child = 0; child < 1 + family % 3; ++child)
            fixture << QStringLiteral("c%1_%2 m %3 %4 10%5.1.1")
                           .arg(family)
                           .arg(child)
                           .arg(f, m)
                           .arg(20 + child);
    }
    QTemporaryDir dir;
    const QString path = writeFixture(dir, scriptOf(fixture));
    QVERIFY(!path.isEmpty());
    Window w;
    QVERIFY(showTree(*w.main));
    // The window is shown and resized before the file is opened, because in the onOpen case the
    // arranging happens during open() and needs the view's final size by then.
    w.frame.resize(window);
    QCoreApplication::processEvents(); // the layouts follow the new size
    w.open(path);
    if (!onOpen)
        w.main->ui->actionArrange_Tree->trigger();

    const QStringList ids = idsOf(fixture);
    checkArranged(*w.main, ids);
    // Starts as a null rectangle, which a union ignores, so it grows to enclose exactly the
    // tokens.
    QRectF whole;
    for (const QString &id : ids)
        whole |= w.main->tokenMap.value(id)->sceneBoundingRect();
    const QSize view = w.main->ui->familyTreeView->viewport()->size();
    // The tree's width to height ratio divided by the view's: 1 means the same shape, and the
    // limits allow a factor of two either way. All families in a single row would come out far
    // above 2. The cast to qreal avoids an integer division.
    const qreal proportion =
        (whole.width() / whole.height()) / (qreal(view.width()) / view.height());
    QVERIFY2(proportion > 0.5 && proportion < 2,
             qPrintable(QStringLiteral("%1 by %2 in a view of %3 by %4")
                            .arg(whole.width())
                            .arg(whole.height())
                            .arg(view.width())
                            .arg(view.height())));
}

QTEST_MAIN(TestTreeArrange)
#include "tst_treearrange.moc"
