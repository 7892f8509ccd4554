// Linking on the family-tree view through real mouse events: what the view
// shows while a token is dragged, where the tokens go after each link, and
// the view keeping still while the scene grows.
#include "characters/character.h"
#include "familytree/charactertoken.h"
#include "familytree/tokenhalo.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/ui_mainwindow.h"
#include "support/testsupport.h"
#include "support/treefixture.h"

#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QTest>

using namespace TreeFixture;

class TestTreeLinking : public QObject
{
    Q_OBJECT

private slots:
    void dragFeedback_data();
    void dragFeedback();
    void placementAfterLink_data();
    void placementAfterLink();
    void viewKeepsStill_data();
    void viewKeepsStill();
};

namespace {

const QString spouseEntry = QStringLiteral("Set as spouse");
const QString parentEntry = QStringLiteral("Set as parent");

// The window's tokens: the first character's, then one per entry of sexes
// (house_2, house_3, …), all at the given places.
QList<CharacterToken *> tokensAt(MainWindow &window, const QList<QPointF> &places,
                                 const QStringList &sexes)
{
    QList<CharacterToken *> tokens;
    Character *first = window.characters.first();
    first->sex = sexes.value(0);
    tokens << tokenOf(window, first);
    for (int i = 1; i < places.size(); ++i)
        tokens << tokenOf(window, addCharacter(window, i + 1, QStringLiteral("house"),
                                               sexes.value(i), QStringLiteral("Name %1").arg(i)));
    for (int i = 0; i < places.size(); ++i)
        tokens.at(i)->setPos(places.at(i));
    return tokens;
}

int dropHalos(const QList<CharacterToken *> &tokens)
{
    return int(std::count_if(tokens.cbegin(), tokens.cend(), [](const CharacterToken *token) {
        return TokenHalo::isShown(token, TokenHalo::DropTarget);
    }));
}

} // namespace

void TestTreeLinking::dragFeedback_data()
{
    QTest::addColumn<QPointF>("over");
    QTest::addColumn<int>("target"); // index of the token offered, -1 for none

    // house_2 at (300, 0) is the father of house_3 at (300, 300); the line
    // runs straight down x = 350.
    QTest::newRow("a token") << QPointF(330, 20) << 1;
    QTest::newRow("the child token") << QPointF(390, 340) << 2;
    QTest::newRow("empty background") << QPointF(150, 200) << -1;
    QTest::newRow("only a line") << QPointF(350, 175) << -1;
}

void TestTreeLinking::dragFeedback()
{
    QFETCH(QPointF, over);
    QFETCH(int, target);

    MainWindow window;
    QVERIFY(showTree(window));
    const QList<CharacterToken *> tokens =
        tokensAt(window, {{0, 0}, {300, 0}, {300, 300}}, {"", "", ""});
    tokens.at(2)->character->fatherId = tokens.at(1)->character->id;
    INVOKE(&window, "drawParentLine", Q_ARG(QString, tokens.at(2)->character->id),
           Q_ARG(QString, tokens.at(1)->character->id));
    FIND_CHILD(QLabel, hint, window.ui->familyTreeView->viewport(), "dropHint");

    pressOn(window, tokens.at(0));
    moveHeldTo(window, (QPointF(50, 25) + over) / 2);
    const QPoint pointer = moveHeldTo(window, over);
    if (target < 0) {
        QCOMPARE(dropHalos(tokens), 0);
        QVERIFY(hint->isHidden());
    } else {
        QCOMPARE(dropHalos(tokens), 1);
        QVERIFY(TokenHalo::isShown(tokens.at(target), TokenHalo::DropTarget));
        QVERIFY(hint->isVisible());
        QCOMPARE(hint->text(), QStringLiteral("Set as spouse or parent of %1")
                                   .arg(scriptId(*tokens.at(target)->character)));
        // By the pointer, and readable: inside the view.
        QVERIFY(hint->geometry().adjusted(-24, -24, 24, 24).contains(pointer));
        QVERIFY(!hint->geometry().contains(pointer));
        QVERIFY(window.ui->familyTreeView->viewport()->rect().contains(hint->geometry()));
        // Off the token and back: the marks follow the pointer.
        moveHeldTo(window, QPointF(150, 200));
        QCOMPARE(dropHalos(tokens), 0);
        QVERIFY(hint->isHidden());
        moveHeldTo(window, over);
        QVERIFY(TokenHalo::isShown(tokens.at(target), TokenHalo::DropTarget));
        QVERIFY(hint->isVisible());
    }

    // The menu that follows is the one it always was; the marks go with the
    // release.
    MenuAnswers answers({QString()});
    releaseAt(window, over);
    QCOMPARE(answers.seen.size(), target < 0 ? 0 : 1);
    if (target >= 0)
        QCOMPARE(answers.seen.first(), QStringList({spouseEntry, parentEntry}));
    QCOMPARE(dropHalos(tokens), 0);
    QVERIFY(hint->isHidden());
}

void TestTreeLinking::placementAfterLink_data()
{
    QTest::addColumn<QList<QPointF>>("places");
    QTest::addColumn<QStringList>("sexes");
    // Each drop: x the token dropped, y the token it is dropped on.
    QTest::addColumn<QList<QPoint>>("drops");
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<QList<QPointF>>("expected");

    // A child goes a row below its parents (150 under the top of their row),
    // under their middle, and beside what is there already.
    QTest::newRow("one parent") << QList<QPointF>{{0, 300}, {300, 0}} << QStringList{"", ""}
                                << QList<QPoint>{{0, 1}} << QStringList{parentEntry}
                                << QList<QPointF>{{300, 150}, {300, 0}};
    QTest::newRow("both parents") << QList<QPointF>{{0, 300}, {300, 0}, {420, 0}}
                                  << QStringList{"", "", "female"} << QList<QPoint>{{0, 1}, {0, 2}}
                                  << QStringList{parentEntry, parentEntry}
                                  << QList<QPointF>{{360, 150}, {300, 0}, {420, 0}};
    QTest::newRow("parents at different heights")
        << QList<QPointF>{{0, 400}, {300, 0}, {420, 60}} << QStringList{"", "", "female"}
        << QList<QPoint>{{0, 2}, {0, 1}} << QStringList{parentEntry, parentEntry}
        << QList<QPointF>{{360, 210}, {300, 0}, {420, 60}};
    QTest::newRow("beside a sister")
        << QList<QPointF>{{0, 300}, {300, 0}, {600, 300}} << QStringList{"", "", "female"}
        << QList<QPoint>{{2, 1}, {0, 1}} << QStringList{parentEntry, parentEntry}
        << QList<QPointF>{{420, 150}, {300, 0}, {300, 150}};
    // A spouse goes left of the one it is dropped on, as always, unless a
    // spouse from before stands there: then beside the pair, on the right.
    QTest::newRow("first spouse") << QList<QPointF>{{0, 400}, {300, 160}} << QStringList{"", ""}
                                  << QList<QPoint>{{0, 1}} << QStringList{spouseEntry}
                                  << QList<QPointF>{{180, 160}, {300, 160}};
    QTest::newRow("second spouse")
        << QList<QPointF>{{0, 400}, {300, 160}, {600, 400}} << QStringList{"female", "", "female"}
        << QList<QPoint>{{0, 1}, {2, 1}} << QStringList{spouseEntry, spouseEntry}
        << QList<QPointF>{{180, 160}, {300, 160}, {420, 160}};
    QTest::newRow("third spouse") << QList<QPointF>{{0, 400}, {300, 160}, {600, 400}, {800, 400}}
                                  << QStringList{"female", "", "female", "female"}
                                  << QList<QPoint>{{0, 1}, {2, 1}, {3, 1}}
                                  << QStringList{spouseEntry, spouseEntry, spouseEntry}
                                  << QList<QPointF>{{180, 160}, {300, 160}, {420, 160}, {540, 160}};
}

void TestTreeLinking::placementAfterLink()
{
    QFETCH(QList<QPointF>, places);
    QFETCH(QStringList, sexes);
    QFETCH(QList<QPoint>, drops);
    QFETCH(QStringList, choices);
    QFETCH(QList<QPointF>, expected);

    MainWindow window;
    QVERIFY(showTree(window));
    window.ui->familyTreeView->setTransform(QTransform::fromScale(0.5, 0.5));
    window.ui->familyTreeView->centerOn(400, 250);
    const QList<CharacterToken *> tokens = tokensAt(window, places, sexes);

    for (int i = 0; i < drops.size(); ++i) {
        CharacterToken *dropped = tokens.at(drops.at(i).x());
        const CharacterToken *onto = tokens.at(drops.at(i).y());
        MenuAnswers answers({choices.at(i)});
        drag(window, dropped, onto->sceneBoundingRect().center());
        QCOMPARE(answers.seen.size(), 1);
    }

    for (int i = 0; i < tokens.size(); ++i)
        QCOMPARE(tokens.at(i)->pos(), expected.at(i));
    for (const CharacterToken *one : tokens) {
        for (const CharacterToken *other : tokens)
            QVERIFY(one == other ||
                    !one->sceneBoundingRect().intersects(other->sceneBoundingRect()));
    }
    // Every link has its line, routed to where the tokens are now.
    for (const CharacterToken *token : tokens) {
        const Character *record = token->character;
        if (record->fatherId.isEmpty() && record->motherId.isEmpty())
            continue;
        const QGraphicsPathItem *line = window.parentLines.value(record->id);
        QVERIFY(line);
        QCOMPARE(pointsOf(line).last(), QPointF(token->pos().x() + 50, token->pos().y()));
    }
    QCOMPARE(window.spouseLines.size(), choices.count(spouseEntry));
}

void TestTreeLinking::viewKeepsStill_data()
{
    QTest::addColumn<QString>("choice"); // empty: no drop on a token
    QTest::addColumn<QPointF>("to");

    // The father at (0, 0), the child at (300, 0): a scene smaller than the
    // view, which the view would centre anew each time it grows.
    QTest::newRow("child placed below on the drop") << parentEntry << QPointF(50, 25);
    QTest::newRow("spouse placed beside on the drop") << spouseEntry << QPointF(50, 25);
    QTest::newRow("dragged past the scene's edge") << QString() << QPointF(350, 420);
    QTest::newRow("dragged past the top left") << QString() << QPointF(-200, -150);
}

void TestTreeLinking::viewKeepsStill()
{
    QFETCH(QString, choice);
    QFETCH(QPointF, to);

    MainWindow window;
    QVERIFY(showTree(window));
    const QList<CharacterToken *> tokens = tokensAt(window, {{0, 0}, {300, 0}}, {"", ""});
    QGraphicsView *view = window.ui->familyTreeView;
    view->centerOn(tokens.at(0));
    QCoreApplication::processEvents();
    // What the tree covers, which the view scrolls over (the scene's own rect
    // keeps room to spare for its index).
    const QRectF sceneBefore = window.familyTree.extent();

    // Each step: where the pointer is going to, in the scene, before the
    // step; it must still be there after it.
    const auto stillUnder = [view](QPoint pointer, QPointF expected) {
        QCoreApplication::processEvents();
        const QPointF now = view->mapToScene(pointer);
        return QLineF(now, expected).length() <= 1.0;
    };
    pressOn(window, tokens.at(1));
    const QPointF middle = (tokens.at(1)->sceneBoundingRect().center() + to) / 2;
    const QPoint middlePoint = view->mapFromScene(middle);
    const QPointF middleScene = view->mapToScene(middlePoint);
    moveHeldTo(window, middle);
    QVERIFY(stillUnder(middlePoint, middleScene));
    const QPoint endPoint = view->mapFromScene(to);
    const QPointF endScene = view->mapToScene(endPoint);
    moveHeldTo(window, to);
    QVERIFY(stillUnder(endPoint, endScene));

    MenuAnswers answers({choice});
    releaseAt(window, to);
    QCOMPARE(answers.seen.size(), choice.isEmpty() ? 0 : 1);
    QVERIFY(stillUnder(endPoint, endScene));
    // The scene did grow: the test would show nothing otherwise.
    QVERIFY(!sceneBefore.contains(window.familyTree.extent()));
}

QTEST_MAIN(TestTreeLinking)
#include "tst_treelinking.moc"
