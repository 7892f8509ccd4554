/*
 * Builds a small family in a real main window before each test, removes characters through the
 * token menu or the Delete key, and checks that the records, tokens, connecting lines and script
 * text still agree. Menus are answered by a helper object that has to exist before the click or
 * drag that opens them. The tests share one check, which compares the window's maps, scene and
 * sheet with the list of ids taken before the removal. The tests run in any order, since the
 * window is built anew for each of them and for each data row.
 */
#include "characters/character.h"
#include "characters/scripttext.h"
#include "familytree/charactertoken.h"
#include "familytree/lineroutes.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/ui_mainwindow.h"
#include "support/testsupport.h"
#include "support/treefixture.h"

#include <QCheckBox>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace TreeFixture;

// Removing a character: from its token's menu and with the Delete key.
class TestRemoval : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void removeTakesRecordTokenLinesAndReferences_data();
    void removeTakesRecordTokenLinesAndReferences();
    void childKeepsTheParentLeft();
    void deleteKeyRemovesTheSelectedToken();
    void removingTheLastLeavesAnEmptySheet();

private:
    // Father and mother (spouses), their son (married to a wife) and his
    // daughter; the example character stands apart.
    MainWindow *window = nullptr;
    // These point at records held by the window, so one of them must not be read once its
    // character has been removed or the window deleted.
    Character *father = nullptr;
    Character *mother = nullptr;
    Character *son = nullptr;
    Character *wife = nullptr;
    Character *daughter = nullptr;

    Character *named(const QString &who) const;
    void link(Character *dropped, Character *onto, const QString &entry);
    void verifyRemoved(const QString &id, const QStringList &idsBefore);
};

void TestRemoval::init()
{
    window = new MainWindow();
    QVERIFY(showTree(*window));
    // Moves the example's token below the family, whose tokens lie between y = 0 and y = 400, so
    // that no drag or click meant for a relative lands on it.
    tokenOf(*window, window->characters.first())->setPos(0, 600);
    father = addCharacter(*window, 2, "house", QString(), "Father");
    mother = addCharacter(*window, 3, "house", "female", "Mother");
    son = addCharacter(*window, 4, "house", QString(), "Son");
    wife = addCharacter(*window, 5, "other", "female", "Wife");
    daughter = addCharacter(*window, 6, "house", "female", "Daughter");
    const QList<QPair<Character *, QPointF>> places{{father, {300, 0}},
                                                    {mother, {0, 0}},
                                                    {son, {300, 200}},
                                                    {wife, {0, 200}},
                                                    {daughter, {300, 400}}};
    // The tokens are spread out before any linking, because a link is made by dropping one token
    // on the centre of another and overlapping tokens would make the target ambiguous.
    for (const auto &[record, place] : places)
        tokenOf(*window, record)->setPos(place);

    link(mother, father, "Set as spouse");
    link(son, father, "Set as parent");
    // Returns the son to his own place after the drop on his father, so the next drag picks him up
    // there and not from on top of another token.
    tokenOf(*window, son)->setPos(300, 200);
    link(son, mother, "Set as parent");
    tokenOf(*window, son)->setPos(300, 200);
    link(wife, son, "Set as spouse");
    link(daughter, son, "Set as parent");
    tokenOf(*window, daughter)->setPos(300, 400);
    // Two children have a parent line each, and there are two couples. If these counts fail here,
    // the test function itself is not run.
    QCOMPARE(window->parentLines.size(), 2);
    QCOMPARE(window->spouseLines.size(), 2);
    // The menus took the activation; shortcuts need it back.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

void TestRemoval::cleanup()
{
    delete window;
    window = nullptr;
}

// Gives the first record with this name, or null if there is none. Its caller uses the result
// unchecked, so names in the data rows must match those given in init().
Character *TestRemoval::named(const QString &who) const
{
    for (Character *record : window->characters) {
        if (record->name == who)
            return record;
    }
    return nullptr;
}

void TestRemoval::link(Character *dropped, Character *onto, const QString &entry)
{
    // The answer is set up before the drag, since the drop opens the menu while drag() is still
    // running. For "Set as parent" the dropped token is the child.
    MenuAnswers answers({entry});
    drag(*window, tokenOf(*window, dropped), tokenOf(*window, onto)->sceneBoundingRect().center());
}

// Nothing is left of the character, and everything else still fits together.
void TestRemoval::verifyRemoved(const QString &id, const QStringList &idsBefore)
{
    // A failed check in here returns only to the calling test, which goes on to its next line,
    // though the test is still recorded as failed.
    QStringList ids;
    for (const Character *record : std::as_const(window->characters)) {
        ids << record->id;
        QVERIFY(record->fatherId != id);
        QVERIFY(record->motherId != id);
        QVERIFY(!record->spouseIds.contains(id));
    }
    // Only the removed id is taken out, so the comparison also demands that the remaining
    // characters keep their order.
    QStringList expected = idsBefore;
    expected.removeOne(id);
    QCOMPARE(ids, expected);
    QVERIFY(!window->characterMap.contains(id));
    QVERIFY(!window->tokenMap.contains(id));
    QVERIFY(!window->parentLines.contains(id));
    // A spouse line's key is two ids joined by a newline. Splitting it compares whole ids, so
    // "house_2" would not be found in a key holding "house_20".
    for (auto it = window->spouseLines.cbegin(); it != window->spouseLines.cend(); ++it)
        QVERIFY(!it.key().split('\n').contains(id));

    int tokens = 0;
    int lines = 0;
    const QList<QGraphicsItem *> items = window->scene->items();
    for (const QGraphicsItem *item : items) {
        if (item->type() == CharacterToken::Type)
            ++tokens;
        else if (item->type() == QGraphicsPathItem::Type) // not the parts lines are drawn with
            ++lines;
    }
    QCOMPARE(tokens, int(window->characters.size()));
    QCOMPARE(lines, int(window->parentLines.size() + window->spouseLines.size()));

    // A script text built from scratch out of the remaining characters must equal the sheet, which
    // exposes any stale text that an update in place left behind.
    ScriptText fresh;
    fresh.update(window->characters, window->characterMap, {});
    QCOMPARE(window->ui->characterSheet->toPlainText(), fresh.text());
}

void TestRemoval::removeTakesRecordTokenLinesAndReferences_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QStringList>("parentLines"); // children left with a line
    QTest::addColumn<int>("spouseLines");

    // The son takes two parent lines with him, his own and his daughter's, as well as the line to
    // his wife; only his parents' spouse line stays. Removing the wife costs one spouse line and
    // no parent line.
    QTest::newRow("the son") << "Son" << QStringList() << 1;
    QTest::newRow("the wife") << "Wife" << QStringList{"house_4", "house_6"} << 1;
    QTest::newRow("the daughter") << "Daughter" << QStringList{"house_4"} << 2;
}

void TestRemoval::removeTakesRecordTokenLinesAndReferences()
{
    QFETCH(QString, who);
    QFETCH(QStringList, parentLines);
    QFETCH(int, spouseLines);
    Character *removed = named(who);
    // The id, the order of ids and the script name are read now, because the record must not be
    // used after the removal.
    const QString id = removed->id;
    QStringList idsBefore;
    for (const Character *record : std::as_const(window->characters))
        idsBefore << record->id;
    const QString scriptName = scriptId(*removed);

    MenuAnswers answers({"Remove character"});
    click(*window, tokenOf(*window, removed)->sceneBoundingRect().center(), Qt::RightButton);
    QCOMPARE(answers.seen.size(), 1);
    QCOMPARE(answers.seen.first().last(), QStringLiteral("Remove character"));
    // Polls while events are processed, so the removal may finish after the click has returned.
    QTRY_VERIFY(!window->characterMap.contains(id));

    verifyRemoved(id, idsBefore);
    QCOMPARE(window->parentLines.keys(), parentLines);
    QCOMPARE(window->spouseLines.size(), spouseLines);
    // Looks for the character's own block, then for a reference to it. The closing newline keeps a
    // longer name with the same beginning from matching.
    QVERIFY(!window->ui->characterSheet->toPlainText().contains(scriptName + " = {"));
    QVERIFY(!window->ui->characterSheet->toPlainText().contains("= " + scriptName + "\n"));
}

// The son's line hung from the middle of both parents; without the father
// it hangs from the mother.
void TestRemoval::childKeepsTheParentLeft()
{
    MenuAnswers answers({"Remove character"});
    click(*window, tokenOf(*window, father)->sceneBoundingRect().center(), Qt::RightButton);
    QTRY_VERIFY(!window->characterMap.contains("house_2"));
    QCOMPARE(son->motherId, mother->id);
    QVERIFY(son->fatherId.isEmpty());
    QVERIFY(mother->spouseIds.isEmpty());
    const QSizeF box(100, 50);
    // The expected path is computed from where the two tokens stand now, so the check holds
    // wherever the earlier drags left the mother.
    QCOMPARE(window->parentLines.value(son->id)->path(),
             LineRoutes::toPath(LineRoutes::parentRoute(
                 LineRoutes::bottomCentre(tokenOf(*window, mother)->pos(), box),
                 LineRoutes::topCentre(tokenOf(*window, son)->pos(), box))));
}

void TestRemoval::deleteKeyRemovesTheSelectedToken()
{
    QStringList idsBefore;
    for (const Character *record : std::as_const(window->characters))
        idsBefore << record->id;
    click(*window, tokenOf(*window, wife)->sceneBoundingRect().center(), Qt::LeftButton);
    // Confirms that the click selected the wife before the key is sent; otherwise a wrong
    // selection would show up only as a wrong removal.
    QCOMPARE(window->activeCharacter(), wife);
    QGraphicsView *view = window->ui->familyTreeView;
    view->setFocus();
    QTest::keyClick(view->viewport(), Qt::Key_Delete);
    // There is no waiting here, unlike after the menu: the Delete key has to finish the removal
    // before keyClick() returns.
    verifyRemoved("other_5", idsBefore);
    QVERIFY(son->spouseIds.isEmpty());
}

void TestRemoval::removingTheLastLeavesAnEmptySheet()
{
    QGraphicsView *view = window->ui->familyTreeView;
    // Runs six times, for the family and the example. A pass that removes nothing fails the count
    // check and leaves the test, so the loop cannot run forever.
    while (!window->characters.isEmpty()) {
        const int count = int(window->characters.size());
        CharacterToken *token = tokenOf(*window, window->characters.first());
        // A token may lie outside the visible part of the view, as the example at y = 600 can, and
        // the click needs it on screen.
        view->ensureVisible(token);
        click(*window, token->sceneBoundingRect().center(), Qt::LeftButton);
        view->setFocus();
        QTest::keyClick(view->viewport(), Qt::Key_Delete);
        QCOMPARE(window->characters.size(), count - 1);
    }
    Ui_MainWindow *ui = window->ui;
    // With nobody left, the form must drop the last character's values too, not just the scene and
    // the sheet.
    QVERIFY(ui->characterSheet->toPlainText().isEmpty());
    QVERIFY(window->scene->items().isEmpty());
    QVERIFY(ui->nameField->text().isEmpty());
    QVERIFY(!ui->female_checkBox->isChecked());
    QCOMPARE(ui->groupBox->title(), QStringLiteral("Character"));

    // The button has to be on the current tab to receive the click. The new character then gets
    // number 1, although others existed earlier in this window.
    ui->tabWidget->setCurrentWidget(ui->tab);
    QTest::mouseClick(ui->addCharacter, Qt::LeftButton);
    TestSupport::retype(ui->nameField, "Again");
    QCOMPARE(window->characters.size(), 1);
    QCOMPARE(window->characters.first()->name, QStringLiteral("Again"));
    QCOMPARE(window->tokenMap.size(), 1);
    QVERIFY(ui->characterSheet->toPlainText().startsWith("character_1 = {"));
}

// Supplies main() with an application object, which the widgets need. The moc output is included
// below because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestRemoval)
#include "tst_removal.moc"
