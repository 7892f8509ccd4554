/*
 * Tests the family tree of the main window: where new character tokens land, which routes the
 * lines between parents, children and spouses take, and what linking, unlinking, moving and
 * reloading do to them. A test sets up a window, changes it through simulated drags and menu
 * choices, direct moves, signals or invoked slots, and then compares token positions, line points
 * and the ids in the records. The helpers in the unnamed namespace work out the expected result a
 * second time, from the records and positions alone, so that lines updated step by step can be
 * held against it. Lines are found by key: the child's id for a parent line, both spouses' ids
 * joined by a line break for a spouse line.
 */
#include "app/windowframe.h"
#include "characters/character.h"
#include "familytree/charactertoken.h"
#include "familytree/lineroutes.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/ui_mainwindow.h"
#include "support/testsupport.h"
#include "support/treefixture.h"

#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>

#include <QTest>
#include <algorithm>

using namespace TreeFixture;

// The private slots run as tests, and a slot ending in _data fills the table for the test of the
// same name. Each test makes its own window, so no characters, tokens or lines carry over from one
// to the next.
class TestFamilyTree : public QObject
{
    Q_OBJECT

private slots:
    void rowsOfSix();
    void placeMeetingALineIsSkipped();
    void coupleAndChild();
    void childLineFromOpenParents_data();
    void childLineFromOpenParents();
    void replacedFatherTakesHisComment();
    void removeParentsKeepsOtherGenerations();
    void removeSpousesOfOneOfSeveral();
    void reloadLeavesOneTokenAndNoLines();
    void incrementalRoutesMatchRecords();
    void tokensFarApartLinkAndSelect_data();
    void tokensFarApartLinkAndSelect();
    void linesLieAboveTokens();
};

namespace {

// The size of a token. A token's position is its top left corner, so one at (200, 0) has its
// bottom centre at (250, 50). The expected points in the tests are worked out with this size and
// have to change along with it.
const QSizeF box(100, 50);

// The point where a line leaves a parent or spouse. The id must have a token, because value()
// gives null for an unknown id and the result is dereferenced; verifyLinesFollowRecords() checks
// for the parents' tokens before it calls this.
QPointF bottomOf(MainWindow &window, const QString &id)
{
    return LineRoutes::bottomCentre(window.tokenMap.value(id)->pos(), box);
}

// The tokens and lines in the scene, not the parts lines are drawn with.
qsizetype shownItems(MainWindow &window)
{
    // items() also returns child items, so a plain count would include the parts mentioned above.
    // Filtering by type keeps the totals simple: four tokens and two lines give 6.
    const QList<QGraphicsItem *> items = window.scene->items();
    return std::count_if(items.cbegin(), items.cend(), [](const QGraphicsItem *item) {
        return item->type() == CharacterToken::Type || item->type() == QGraphicsPathItem::Type;
    });
}

// The first free place as a scan from the top finds it: a token moved
// through every place and tested against the items around it (the scene's
// collidingItems() cannot see into the tree's cells).
QPointF firstFreePlace(MainWindow &window)
{
    // Declared before the probe, which holds a pointer to it, so that it is destroyed after the
    // probe.
    Character dummy;
    CharacterToken probe(&dummy);
    // The probe has to be in the same scene as the items it is tested against. It therefore turns
    // up in its own search results and is left out by the comparison with &probe.
    window.scene->addItem(&probe);
    // There is no lower limit: the scan goes on down until a row has room. Each row offers 26
    // places, x = 0 to 500 in steps of 20, and rows are 80 apart.
    for (qreal y = 0;; y += 80) {
        for (qreal x = 0; x <= 500; x += 20) {
            probe.setPos(x, y);
            // A first, coarse choice by bounding rectangle. A bent line's rectangle can cover
            // places the line itself doesn't meet, so the items' shapes decide in the test that
            // follows.
            const QList<QGraphicsItem *> near =
                window.scene->items(probe.sceneBoundingRect(), Qt::IntersectsItemBoundingRect);
            if (std::none_of(near.cbegin(), near.cend(), [&probe](const QGraphicsItem *item) {
                    return item != &probe && probe.collidesWithItem(item, Qt::IntersectsItemShape);
                })) {
                // The probe must not stay behind in the scene, where it would count as a token and
                // take up the very place that was found.
                window.scene->removeItem(&probe);
                return {x, y};
            }
        }
    }
}

// Every line as it follows from the records and the token positions alone,
// and exactly one line for every pair of spouses.
void verifyLinesFollowRecords(MainWindow &window)
{
    // The checks here return from this function only, not from the test that called it. A caller
    // that goes on changing the window in a loop has to ask QTest::currentTestFailed() itself.
    for (auto it = window.parentLines.cbegin(); it != window.parentLines.cend(); ++it) {
        const Character *child = window.characterMap.value(it.key());
        // A parent counts only if it has a token. An id from outside, such as 900, leaves the
        // record's field filled but has no position to start a line from.
        const bool father = window.tokenMap.contains(child->fatherId);
        const bool mother = window.tokenMap.contains(child->motherId);
        QVERIFY(father || mother);
        const QPointF end = LineRoutes::topCentre(window.tokenMap.value(child->id)->pos(), box);
        if (father && mother) {
            // With both parents present the line starts in the middle of the bar between them. For
            // bottom centres (130, 50) and (250, 50) the bar runs at y = 65, so the start is (190,
            // 65).
            const QPointF f = bottomOf(window, child->fatherId);
            const QPointF m = bottomOf(window, child->motherId);
            const QPolygonF route = LineRoutes::parentRoute(LineRoutes::coupleStart(f, m), end);
            // Parents without a spouse line: the child's line draws their bar.
            const bool married =
                window.spouseLines.contains(child->fatherId + '\n' + child->motherId) ||
                window.spouseLines.contains(child->motherId + '\n' + child->fatherId);
            QCOMPARE(it.value()->path(),
                     married ? LineRoutes::toPath(route)
                             : LineRoutes::toPath(LineRoutes::spouseRoute(f, m), route));
        } else {
            const QPointF start = bottomOf(window, father ? child->fatherId : child->motherId);
            QCOMPARE(it.value()->path(), LineRoutes::toPath(LineRoutes::parentRoute(start, end)));
        }
    }
    // The smaller id goes first, so a marriage found in both spouses' records gives one entry. A
    // set also absorbs an id listed twice in one record, which incrementalRoutesMatchRecords() can
    // produce by linking the same two again.
    QSet<QString> pairs;
    for (const Character *record : std::as_const(window.characters)) {
        for (const QString &spouse : record->spouseIds) {
            // A marriage has to be recorded on both sides. Spouse ids must belong to characters in
            // the window, since the record found is dereferenced.
            QVERIFY(window.characterMap.value(spouse)->spouseIds.contains(record->id));
            pairs.insert(record->id < spouse ? record->id + '\n' + spouse
                                             : spouse + '\n' + record->id);
        }
    }
    // The key of a spouse line may have the ids in either order. If the lines held both orders for
    // one pair, that pair would be drawn twice and the counts would differ.
    QCOMPARE(window.spouseLines.size(), pairs.size());
    for (auto it = window.spouseLines.cbegin(); it != window.spouseLines.cend(); ++it) {
        const QStringList ids = it.key().split('\n');
        QVERIFY(pairs.contains(ids[0] < ids[1] ? it.key() : ids[1] + '\n' + ids[0]));
        QCOMPARE(it.value()->path(), LineRoutes::toPath(LineRoutes::spouseRoute(
                                         bottomOf(window, ids[0]), bottomOf(window, ids[1]))));
    }
}

// Links the two as a user would, by dropping the child's token on the centre of the parent's and
// choosing from the menu. Whether the parent becomes father or mother follows from the parent's
// sex. The drag moves the child's token, so tests that need it at a certain place set its position
// again afterwards.
void linkChild(MainWindow &window, Character *child, Character *parent)
{
    // The answer has to be ready before the drag, because the menu opens while the drop is being
    // handled.
    MenuAnswers answers({QStringLiteral("Set as parent")});
    drag(window, tokenOf(window, child), tokenOf(window, parent)->sceneBoundingRect().center());
}

// The dropped token ends up beside the other, 120 to its left: dropped on a token at (200, 0) it
// lands at (80, 0). The key of the new spouse line has the dropped character's id first.
void linkSpouses(MainWindow &window, Character *dropped, Character *onto)
{
    MenuAnswers answers({QStringLiteral("Set as spouse")});
    drag(window, tokenOf(window, dropped), tokenOf(window, onto)->sceneBoundingRect().center());
}

void rightClickChoose(MainWindow &window, Character *record, const QString &entry)
{
    MenuAnswers answers({entry});
    click(window, tokenOf(window, record)->sceneBoundingRect().center(), Qt::RightButton);
}

// The window in its frame, with a character file opened through the menu.
struct OpenedWindow
{
    // The members below are initialised before this body runs, so the frame and the dialog queue
    // already exist here.
    explicit OpenedWindow(const QByteArray &text)
    {
        main->frame = &frame;
        frame.show();
        QFile file(dir.filePath(QStringLiteral("family.txt")));
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
        // Closing writes out what is still buffered, so the window reads the whole text when it
        // opens the file.
        file.close();
        // Queued before the action is triggered, as the file dialog opens inside trigger(). This
        // dialog stays first in the queue's record, so the first one a test causes itself has
        // index 1.
        dialogs.answer({TestSupport::chooseFile(file.fileName())});
        main->ui->actionOpen_Characters->trigger();
    }

    QTemporaryDir dir;
    // Has to stay above the frame: members are initialised in the order of their declaration, and
    // the frame is constructed with this pointer.
    MainWindow *main = new MainWindow();
    WindowFrame frame{nullptr, main};
    TestSupport::DialogQueue dialogs;
};

} // namespace

void TestFamilyTree::rowsOfSix()
{
    MainWindow window;
    // A new window already has one character, at the origin. The seven added next make eight, six
    // in the first row and two in the second.
    QCOMPARE(tokenOf(window, window.characters.first())->pos(), QPointF(0, 0));
    for (int index = 2; index <= 8; ++index)
        addCharacter(window, index);
    QList<QPointF> places;
    for (const Character *record : std::as_const(window.characters))
        places << tokenOf(window, record)->pos();
    QCOMPARE(places,
             QList<QPointF>(
                 {{0, 0}, {100, 0}, {200, 0}, {300, 0}, {400, 0}, {500, 0}, {0, 80}, {100, 80}}));
}

void TestFamilyTree::placeMeetingALineIsSkipped()
{
    MainWindow window;
    for (int index = 2; index <= 7; ++index)
        addCharacter(window, index);
    Character *child = window.characters.last();
    QCOMPARE(tokenOf(window, child)->pos(), QPointF(0, 80));
    // Moving the child down from (0, 80) frees its place in row 1, so that only the line can keep
    // the next token out of it.
    tokenOf(window, child)->setPos(0, 240);
    child->fatherId = window.characters.first()->id;
    INVOKE(&window, "drawParentLine", Q_ARG(QString, child->id), Q_ARG(QString, child->fatherId));

    // The line runs down x = 50 through the boxes at x = 0, 20 and 40 of row 1.
    Character *next = addCharacter(window, 8);
    QCOMPARE(tokenOf(window, next)->pos(), QPointF(60, 80));
}

// The father at (200, 0), the mother dropped on him, their child at (160, 200).
void TestFamilyTree::coupleAndChild()
{
    MainWindow window;
    QVERIFY(showTree(window));
    // The window's first character takes no part here and is moved out of the way of the tokens
    // placed below.
    tokenOf(window, window.characters.first())->setPos(0, 500);
    Character *father = addCharacter(window, 2, QStringLiteral("house"));
    Character *mother = addCharacter(window, 3, QStringLiteral("house"), QStringLiteral("female"));
    Character *child = addCharacter(window, 4, QStringLiteral("house"));
    tokenOf(window, father)->setPos(200, 0);
    tokenOf(window, mother)->setPos(300, 300);
    tokenOf(window, child)->setPos(0, 300);

    linkSpouses(window, mother, father);
    // The drop sets the mother 120 to the left of the father, at his height, wherever she was
    // dragged from.
    QCOMPARE(tokenOf(window, mother)->pos(), QPointF(80, 0));
    // The bar leaves both bottom centres, (130, 50) and (250, 50), and runs 15 below them.
    QCOMPARE(pointsOf(window.spouseLines.value(mother->id + '\n' + father->id)),
             QPolygonF({{130, 50}, {130, 65}, {250, 65}, {250, 50}}));

    linkChild(window, child, mother);
    tokenOf(window, child)->setPos(160, 200);
    // With only the mother linked, the line starts at her bottom centre and turns halfway down:
    // (50 + 200) / 2 = 125. It ends at the child's top centre, (210, 200).
    QCOMPARE(pointsOf(window.parentLines.value(child->id)),
             QPolygonF({{130, 50}, {130, 125}, {210, 125}, {210, 200}}));
    QGraphicsPathItem *line = window.parentLines.value(child->id);

    tokenOf(window, child)->setPos(0, 300);
    linkChild(window, child, father);
    tokenOf(window, child)->setPos(160, 200);
    QCOMPARE(window.parentLines.size(), 1);
    // The second parent gives the existing line a new route instead of a new item, so the pointer
    // taken earlier stays valid for the checks that follow.
    QCOMPARE(window.parentLines.value(child->id), line);
    // Now the start is the middle of the couple's bar, (130 + 250) / 2 = 190 at y = 65, and the
    // turn is at (65 + 200) / 2 = 132.5.
    QCOMPARE(pointsOf(line), QPolygonF({{190, 65}, {190, 132.5}, {210, 132.5}, {210, 200}}));
    QCOMPARE(shownItems(window), 6); // four tokens, two lines

    // Moving a parent takes the child's line along.
    tokenOf(window, father)->setPos(200, 40);
    // The father's bottom is now at y = 90, lower than the mother's at 50. The bar lies 15 below
    // the lower of the two, at 105, and the turn moves to (105 + 200) / 2 = 152.5.
    QCOMPARE(pointsOf(line), QPolygonF({{190, 105}, {190, 152.5}, {210, 152.5}, {210, 200}}));
    verifyLinesFollowRecords(window);
}

void TestFamilyTree::childLineFromOpenParents_data()
{
    // The text goes into the child's record in the file, except for a closing " married", which
    // the test cuts off and turns into a spouse entry for both parents.
    QTest::addColumn<QString>("links"); // the child's father and mother lines, spouses
    QTest::addColumn<QPolygonF>("line");

    // The father f at (0, 0), the mother m at (200, 0), their child k at
    // (160, 200); 900 and 901 come from outside.
    QTest::newRow("father from outside")
        << "father = 900 mother = m" << QPolygonF({{250, 50}, {250, 125}, {210, 125}, {210, 200}});
    QTest::newRow("mother from outside")
        << "father = f mother = 901" << QPolygonF({{50, 50}, {50, 125}, {210, 125}, {210, 200}});
    // Both parents open and not married: the bar between them comes with
    // the line from its middle.
    QTest::newRow("parents not married") << "father = f mother = m"
                                         << QPolygonF({{50, 50},
                                                       {50, 65},
                                                       {250, 65},
                                                       {250, 50},
                                                       {150, 65},
                                                       {150, 132.5},
                                                       {210, 132.5},
                                                       {210, 200}});
    QTest::newRow("married parents")
        << "father = f mother = m married"
        << QPolygonF({{150, 65}, {150, 132.5}, {210, 132.5}, {210, 200}});
}

void TestFamilyTree::childLineFromOpenParents()
{
    QFETCH(QString, links);
    QFETCH(QPolygonF, line);
    const bool married = links.endsWith(QLatin1String(" married"));
    const QString parents = QString(links).remove(QLatin1String(" married"));
    const QString spouse =
        married ? QStringLiteral("\t1100.1.1 = { add_spouse = %1 }\n") : QString();
    // The entries for both parents and the child are filled in with one call to arg(). An
    // unmarried couple gets empty text for %1 and %2, and the replace() puts the mother on a line
    // of her own.
    const QString text =
        QStringLiteral("f = {\n\tname = \"F\"\n%1\t# dynast: pos 0 0\n}\n"
                       "m = {\n\tname = \"M\"\n\tfemale = yes\n%2\t# dynast: pos 200 0\n}\n"
                       "k = {\n\tname = \"K\"\n\t%3\n\t# dynast: pos 160 200\n}\n")
            .arg(spouse.arg(QStringLiteral("m")), spouse.arg(QStringLiteral("f")),
                 QString(parents).replace(QLatin1String(" mother"), QLatin1String("\n\tmother")));
    OpenedWindow w(text.toUtf8());
    MainWindow &window = *w.main;
    QCOMPARE(window.characters.size(), 3);
    QCOMPARE(window.parentLines.keys(), QStringList{"k"});
    QCOMPARE(pointsOf(window.parentLines.value("k")), line);
    verifyLinesFollowRecords(window);

    // The bar follows the marriage: it goes with a spouse line and comes
    // back without one.
    if (!parents.contains(QLatin1String("90"))) {
        rightClickChoose(window, window.characterMap.value("f"), QStringLiteral("Remove spouses"));
        verifyLinesFollowRecords(window);
        // Eight points are four for the bar and four for the child's route; with a spouse line
        // only the latter four remain. The numbers of points are compared, not their places,
        // because the drop that marries the two also moves the mother.
        QCOMPARE(pointsOf(window.parentLines.value("k")).size(), 8);
        linkSpouses(window, window.characterMap.value("m"), window.characterMap.value("f"));
        QCOMPARE(window.spouseLines.size(), 1);
        verifyLinesFollowRecords(window);
        QCOMPARE(pointsOf(window.parentLines.value("k")).size(), 4);
    }
}

// A file's child with a father from outside, commented, linked to an open
// father instead: the question names both, and the old comment goes.
void TestFamilyTree::replacedFatherTakesHisComment()
{
    OpenedWindow w(
        "k = {\n\tname = \"K\"\n\tfather = 10011  # the old king\n\t# dynast: pos 0 200\n}\n"
        "f = {\n\tname = \"F\"\n\t# dynast: pos 300 0\n}\n");
    MainWindow &window = *w.main;
    QVERIFY(showTree(window));
    // The answer is queued before the drop, which brings up the question and waits for it.
    w.dialogs.answer({TestSupport::press(QMessageBox::Yes)});
    linkChild(window, window.characterMap.value("k"), window.characterMap.value("f"));
    QCOMPARE(w.dialogs.titles(), QStringList({"Open Characters", "Replace Parent"}));
    QCOMPARE(w.dialogs.text(1), QStringLiteral("k (K) already has 10011 as father. Replace him "
                                               "with f (F)?"));
    QCOMPARE(window.characterMap.value("k")->fatherId, QStringLiteral("f"));
    const QString pane = window.ui->characterSheet->toPlainText();
    QVERIFY2(pane.contains(QStringLiteral("\tfather = f\n")), qPrintable(pane));
    QVERIFY(!pane.contains(QStringLiteral("old king")));
}

void TestFamilyTree::removeParentsKeepsOtherGenerations()
{
    MainWindow window;
    QVERIFY(showTree(window));
    Character *grandparent = window.characters.first();
    Character *parent = addCharacter(window, 2, QString(), QStringLiteral("female"));
    Character *child = addCharacter(window, 3);
    tokenOf(window, parent)->setPos(0, 150);
    tokenOf(window, child)->setPos(0, 300);
    linkChild(window, parent, grandparent);
    // The drag took the token to the grandparent's place. Put back, the three tokens lie apart
    // again and the next drop meets only the one intended.
    tokenOf(window, parent)->setPos(0, 150);
    linkChild(window, child, parent);
    tokenOf(window, child)->setPos(0, 300);
    QCOMPARE(window.parentLines.keys(), QStringList({parent->id, child->id}));

    // The grandparent has no parents, so nothing may go. In particular the line down to the
    // grandparent's own child has to stay.
    rightClickChoose(window, grandparent, QStringLiteral("Remove Parents"));
    QCOMPARE(window.parentLines.size(), 2);

    rightClickChoose(window, parent, QStringLiteral("Remove Parents"));
    // Only the line up from the middle generation goes. The line to the child below hangs on the
    // child's record, which still names this parent.
    QCOMPARE(window.parentLines.keys(), QStringList{child->id});
    QVERIFY(parent->fatherId.isEmpty() && parent->motherId.isEmpty());
    QCOMPARE(child->motherId, parent->id);
    QVERIFY(!window.ui->characterSheet->toPlainText().contains(
        QStringLiteral("father = %1").arg(scriptId(*grandparent))));
    // Three tokens and the one line that is left.
    QCOMPARE(shownItems(window), 4);
    verifyLinesFollowRecords(window);
}

// A with two spouses (one of them linked twice, listed once): "Remove
// spouses" on one takes that pair's line only.
void TestFamilyTree::removeSpousesOfOneOfSeveral()
{
    MainWindow window;
    QVERIFY(showTree(window));
    Character *a = addCharacter(window, 2);
    Character *s1 = addCharacter(window, 3, QString(), QStringLiteral("female"));
    Character *s2 = addCharacter(window, 4, QString(), QStringLiteral("female"));
    tokenOf(window, a)->setPos(200, 200);
    tokenOf(window, s1)->setPos(0, 350);
    tokenOf(window, s2)->setPos(400, 100);

    linkSpouses(window, s1, a);
    // Moved away again so that the second drop on the same token is a real drag from a distance,
    // like the first.
    tokenOf(window, s1)->setPos(0, 350);
    linkSpouses(window, s1, a);
    tokenOf(window, s1)->setPos(0, 350);
    linkSpouses(window, a, s2);
    QCOMPARE(a->spouseIds, QStringList({s1->id, s2->id})); // the second link adds nothing
    // The two keys show both directions: s1 was dropped on a, while a was dropped on s2. Each has
    // the dropped character's id first.
    QCOMPARE(window.spouseLines.keys(),
             QStringList({a->id + '\n' + s2->id, s1->id + '\n' + a->id}));
    verifyLinesFollowRecords(window);

    rightClickChoose(window, s1, QStringLiteral("Remove spouses"));
    QVERIFY(s1->spouseIds.isEmpty());
    QCOMPARE(a->spouseIds, QStringList{s2->id});
    QCOMPARE(window.spouseLines.keys(), QStringList{a->id + '\n' + s2->id});
    verifyLinesFollowRecords(window);

    rightClickChoose(window, a, QStringLiteral("Remove spouses"));
    QVERIFY(a->spouseIds.isEmpty() && s2->spouseIds.isEmpty());
    QVERIFY(window.spouseLines.isEmpty());
    // The tokens of the window's first character and the three added ones; no line is left in the
    // scene.
    QCOMPARE(shownItems(window), 4);
}

void TestFamilyTree::reloadLeavesOneTokenAndNoLines()
{
    MainWindow window;
    Character *first = window.characters.first();
    for (int index = 2; index <= 9; ++index) {
        Character *record = addCharacter(window, index);
        record->fatherId = first->id;
        // The record is filled in first and the line asked for afterwards, by ids, without a drag
        // or a menu.
        INVOKE(&window, "drawParentLine", Q_ARG(QString, record->id), Q_ARG(QString, first->id));
    }
    QCOMPARE(window.parentLines.size(), 8);

    TestSupport::DialogQueue dialogs;
    dialogs.answer({TestSupport::press(QMessageBox::No)});
    INVOKE(&window, "on_actionReload_Text_not_file_triggered");
    QCOMPARE(dialogs.titles(), QStringList{"Unsaved Characters"});
    QCOMPARE(window.characters.size(), 1);
    QCOMPARE(window.tokenMap.size(), 1);
    QVERIFY(window.parentLines.isEmpty() && window.spouseLines.isEmpty());
    QCOMPARE(shownItems(window), 1);
    Character *next = addCharacter(window, 2);
    // The place right beside the single token at (0, 0) is free again. A token or line left over
    // from before the reload could have pushed the new one further on.
    QCOMPARE(tokenOf(window, next)->pos(), QPointF(100, 0));
}

// Adds, links, removals and moves in random order: after every step each
// line has the route the records give, and new tokens land where a scan
// from the top puts them.
void TestFamilyTree::incrementalRoutesMatchRecords()
{
    MainWindow window;
    // A fixed seed gives the same choice of steps on each run, so the step number in a failure
    // message can be reached again.
    QRandomGenerator random(20261218);
    int nextIndex = 2;
    for (int step = 0; step < 400; ++step) {
        const QList<Character *> records = window.characters;
        Character *a = records.at(random.bounded(records.size()));
        Character *b = records.at(random.bounded(records.size()));
        CharacterToken *tokenA = tokenOf(window, a);
        const int op = random.bounded(100);
        // Adding also stands in for the other steps until there are three characters, so that
        // there is something to link. The remaining ranges weight the steps: of 100 draws, 15
        // marry, 20 set a parent, 25 move, 6 remove spouses, 6 remove parents and 3 update all
        // lines. If a and b are the same character, a draw from 25 to 59 falls through to the
        // move.
        if (op < 25 || records.size() < 3) {
            // Has to be worked out before the character is added, as its token would then occupy
            // the place.
            const QPointF expected = firstFreePlace(window);
            Character *added =
                addCharacter(window, nextIndex++, QString(),
                             random.bounded(2) ? QStringLiteral("female") : QString());
            QCOMPARE(tokenOf(window, added)->pos(), expected);
        } else if (op < 40 && a != b) {
            a->spouseIds << b->id;
            b->spouseIds << a->id;
            // The same place a drop would give, 120 to the left of the other. The records are
            // changed before the signal, since the lines are compared with them.
            tokenA->setPos(tokenOf(window, b)->pos() - QPointF(120, 0));
            emit tokenA->spousesSet(a->id, b->id);
        } else if (op < 60 && a != b) {
            (b->sex.isEmpty() ? a->fatherId : a->motherId) = b->id;
            emit tokenA->parentSet(a->id, b->id);
        } else if (op < 85) {
            tokenA->setPos(random.bounded(900) - 100, random.bounded(900) - 100);
        } else if (op < 91) {
            emit tokenA->removeSpousesRequested(a->id);
        } else if (op < 97) {
            emit tokenA->removeParentsRequested(a->id);
        } else {
            // Routing everything anew must give the same lines as the updates made step by step;
            // the check below holds both to the same records.
            INVOKE(&window, "updateAllLines");
        }
        verifyLinesFollowRecords(window);
        // A failed check inside verifyLinesFollowRecords() returns only from there. Without this
        // the loop would go on, and the step that failed would not be named.
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("after step %1").arg(step)));
    }
}

void TestFamilyTree::tokensFarApartLinkAndSelect_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPointF>("parentPlace");
    QTest::addColumn<QPointF>("childPlace");

    QTest::newRow("side by side") << 1.0 << QPointF(0, 0) << QPointF(150, 150);
    QTest::newRow("across an area's edge") << 0.5 << QPointF(1900, 900) << QPointF(2100, 1100);
    QTest::newRow("far apart") << 0.06 << QPointF(-2000, -1200) << QPointF(3000, 1800);
    QTest::newRow("far below") << 0.06 << QPointF(0, 0) << QPointF(300, 3000);
}

// Wherever the tokens are and however far they are dragged, a drop on
// another token links the two, a click selects, and every position is a
// scene position.
void TestFamilyTree::tokensFarApartLinkAndSelect()
{
    QFETCH(double, zoom);
    QFETCH(QPointF, parentPlace);
    QFETCH(QPointF, childPlace);

    MainWindow window;
    QVERIFY(showTree(window));
    Character *parent = window.characters.first();
    Character *child = addCharacter(window, 2);
    Character *other = addCharacter(window, 3);
    CharacterToken *parentToken = window.tokenMap.value(parent->id);
    CharacterToken *childToken = window.tokenMap.value(child->id);
    parentToken->setPos(parentPlace);
    childToken->setPos(childPlace);
    // Dividing by the zoom makes the drag 120 by 60 pixels on the screen whatever the scale. At
    // 0.06 that is 2000 by 1000 in the scene, so the child goes from (3000, 1800) to (5000, 2800).
    const QPointF aside = childPlace + QPointF(120, 60) / zoom;
    QGraphicsView *view = window.ui->familyTreeView;
    view->setTransform(QTransform::fromScale(zoom, zoom));
    view->centerOn(QRectF(parentPlace, aside).normalized().center());

    // The child is dragged off, then dropped on its parent.
    drag(window, childToken, aside + QPointF(50, 25));
    // The mouse moves in whole pixels, so the place can be met only to within a pixel or so. Two
    // pixels are allowed, which is 2 units at zoom 1 and about 33 at 0.06.
    QVERIFY2(QLineF(childToken->pos(), aside).length() < 2 / zoom,
             qPrintable(QStringLiteral("at %1, %2").arg(childToken->x()).arg(childToken->y())));
    MenuAnswers answers({QStringLiteral("Set as parent")});
    drag(window, childToken, parentToken->sceneBoundingRect().center());
    // The answers were set up after the first drag, so this counts the menu of the drop on the
    // parent alone.
    QCOMPARE(answers.seen.size(), 1);
    // The sheet's first character is made up at random, a woman as often as not.
    QCOMPARE(parent->sex == "female" ? child->motherId : child->fatherId, parent->id);
    QGraphicsPathItem *line = window.parentLines.value(child->id);
    QVERIFY(line);
    QCOMPARE(pointsOf(line).first(), bottomOf(window, parent->id));

    click(window, window.tokenMap.value(other->id)->sceneBoundingRect().center(), Qt::LeftButton);
    QCOMPARE(window.activeCharacter(), other);
    click(window, parentToken->sceneBoundingRect().center(), Qt::LeftButton);
    QCOMPARE(window.activeCharacter(), parent);

    // pos() is relative to a parent item and scenePos() is not. The two agree only while whatever
    // holds a token adds no offset, and the routes, which are computed from pos(), rely on that.
    for (const CharacterToken *token : std::as_const(window.tokenMap))
        QCOMPARE(token->scenePos(), token->pos());
    // With the line at the scene's origin, the points of its path are scene coordinates and can be
    // compared with token positions directly.
    QCOMPARE(line->scenePos(), QPointF());
}

// A line is drawn over the tokens it crosses, wherever they were put and
// in whatever order they came to their places.
void TestFamilyTree::linesLieAboveTokens()
{
    MainWindow window;
    QVERIFY(showTree(window));
    Character *parent = window.characters.first();
    Character *child = addCharacter(window, 2);
    Character *crossed = addCharacter(window, 3);
    window.tokenMap.value(crossed->id)->setPos(6000, 6000);
    MenuAnswers answers({QStringLiteral("Set as parent")});
    drag(window, window.tokenMap.value(child->id),
         window.tokenMap.value(parent->id)->sceneBoundingRect().center());
    QGraphicsPathItem *line = window.parentLines.value(child->id);
    QVERIFY(line);
    window.tokenMap.value(parent->id)->setPos(0, 0);
    window.tokenMap.value(child->id)->setPos(0, 2400);
    // Moved across the line after it was made, into an area of its own.
    CharacterToken *token = window.tokenMap.value(crossed->id);
    token->setPos(0, 1200);
    // The line runs straight down x = 50, from the parent's bottom at y = 50 to the child's top at
    // 2400. The token covers y = 1200 to 1250 there, so this is its centre and a point of the line
    // as well.
    const QPointF onBoth(50, 1225);
    QVERIFY(line->contains(line->mapFromScene(onBoth)));
    // items() lists the topmost item first, so the smaller index is the one drawn on top.
    const QList<QGraphicsItem *> under = window.scene->items(onBoth);
    const auto lineAt = under.indexOf(line);
    const auto tokenAt = under.indexOf(token);
    QVERIFY(lineAt >= 0 && tokenAt >= 0);
    QVERIFY2(lineAt < tokenAt, "the token lies over the line");
}

// Provides main() with the QApplication that widgets need. Because the class with Q_OBJECT is
// defined in a source file, its generated moc code has to be included here, after the class.
QTEST_MAIN(TestFamilyTree)
#include "tst_familytree.moc"
