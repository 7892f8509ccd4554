/*
 * Drives a real MainWindow with simulated mouse, keys and menu actions, and checks that its
 * character history undoes and redoes every tested change exactly. The helpers act the way a user
 * would, so each change reaches the undo stack through the window's own code. Tests take a
 * WindowSnapshot before and after a change, move through the stack with the Undo and Redo actions,
 * and expect an empty difference() at each stop. Qt Test calls init() and cleanup() around each
 * test and each data row, so every run starts with a fresh window. Answers to menus and modal
 * dialogs have to be set up before the action that opens them, because that action does not return
 * until they close.
 */
#include "characters/character.h"
#include "characters/linkrules.h"
#include "familytree/charactertoken.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/ui_mainwindow.h"
#include "support/testsupport.h"
#include "support/treefixture.h"
#include "support/windowsnapshot.h"

#include <QAction>
#include <QCheckBox>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGroupBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace TreeFixture;
using TestSupport::retype;

// The history of the characters: every change undone and redone exactly.
class TestUndo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs before each test function and again before each row of stepsAreNamed_data(), so step
    // counts in a test start from a new window's stack.
    void init();
    void cleanup();

    void keystrokesInOneFieldAreOneStep();
    void stepsAreNamed_data();
    void stepsAreNamed();
    void keysReachTheRightHistory();
    void markerFollowsTheSavedState();
    void openAndReloadAreUndone();
    void fileCharactersChangedAfterOpen();
    void characterRegisteredWithoutAStepAfterOpen();
    void randomRunUndoneAndRedone();

private:
    MainWindow *window = nullptr;
    // Borrowed from window and set again by each init(); not to be used once cleanup() has deleted
    // the window.
    Ui_MainWindow *ui = nullptr;
    // One directory for the whole run, shared by all tests, so files saved here need names of
    // their own.
    QTemporaryDir tmp;

    // The live stack. count() includes undone steps that can still be redone, while index() is the
    // number of steps applied now: after five steps and four undos, count() is 5 and index() is 1.
    QUndoStack &stack() const { return window->history.stack(); }
    // The entries as the Characters menu shows them when it opens.
    QString undoEntry() const
    {
        // The text is read between the two signals, after whatever the window does on showing the
        // menu and before whatever it does on hiding it.
        emit ui->menuCharacters->aboutToShow();
        const QString text = ui->actionUndo->text();
        emit ui->menuCharacters->aboutToHide();
        return text;
    }
    QString redoEntry() const
    {
        emit ui->menuCharacters->aboutToShow();
        const QString text = ui->actionRedo->text();
        emit ui->menuCharacters->aboutToHide();
        return text;
    }
    // Like undoEntry(), reads the action only while the menu counts as open; its state at other
    // times may differ, as the shortcuts have to keep working.
    bool undoEnabled() const
    {
        emit ui->menuCharacters->aboutToShow();
        const bool enabled = ui->actionUndo->isEnabled();
        emit ui->menuCharacters->aboutToHide();
        return enabled;
    }
    bool redoEnabled() const
    {
        emit ui->menuCharacters->aboutToShow();
        const bool enabled = ui->actionRedo->isEnabled();
        emit ui->menuCharacters->aboutToHide();
        return enabled;
    }
    QGraphicsView *view() const { return ui->familyTreeView; }
    void showSheet() const { ui->tabWidget->setCurrentWidget(ui->tab); }
    void showTreePage() const { ui->tabWidget->setCurrentWidget(ui->tab_2); }
    void addFromSheet(const QString &name);
    // Whether the whole token can be reached with the pointer.
    bool reachable(const CharacterToken *token) const;
    void link(Character *dropped, Character *onto, const QString &entry);
    void tokenMenu(Character *record, const QString &entry);
    void changeIndexTo(int value);
    // Opens the three characters of the test data, with their tokens in view.
    void openFixture();
    // An id that is not in the map gives null, so callers pass only ids they know to be loaded.
    Character *record(const QString &id) const { return window->characterMap.value(id); }
};

void TestUndo::initTestCase()
{
    // Native dialogs are not Qt widgets, so the queued answers could not find and operate them.
    // Set once, before the first window exists.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QVERIFY(tmp.isValid());
}

void TestUndo::init()
{
    window = new MainWindow();
    ui = window->ui;
    QVERIFY(showTree(*window));
    window->activateWindow();
    // Focus and key events only behave as for a user in an active window, so no test starts before
    // that.
    QVERIFY(QTest::qWaitForWindowActive(window));
    view()->centerOn(view()->mapToScene(view()->viewport()->rect().center()) +
                     QPointF(0, 0)); // the origin stays in view
    // Scrolls only if the 20 by 20 square around the scene origin is not in view already.
    view()->ensureVisible(QRectF(-10, -10, 20, 20), 0, 0);
    // Each test starts on the sheet page, so it can type into the fields at once.
    showSheet();
}

void TestUndo::cleanup()
{
    delete window;
    window = nullptr;
}

// Makes two steps, one for the new character and one for its name. The typed name goes to the new
// character because adding one also shows it on the sheet.
void TestUndo::addFromSheet(const QString &name)
{
    showSheet();
    QTest::mouseClick(ui->addCharacter, Qt::LeftButton);
    retype(ui->nameField, name);
}

// Maps the token from scene to viewport coordinates and asks for two pixels of room on each side.
// In a viewport 800 pixels wide the token must lie within x 2 to 797; one touching the edge counts
// as out of reach.
bool TestUndo::reachable(const CharacterToken *token) const
{
    const QRect onView = view()->mapFromScene(token->sceneBoundingRect()).boundingRect();
    return view()->viewport()->rect().adjusted(2, 2, -2, -2).contains(onView);
}

// Drags one token onto the centre of another and picks the entry from the menu that the drop
// opens. Both tokens must be in view, and the answers stay in scope until the drag is over.
void TestUndo::link(Character *dropped, Character *onto, const QString &entry)
{
    showTreePage();
    MenuAnswers answers({entry});
    // A parent set already is replaced; a loop is refused.
    TestSupport::DialogQueue dialogs;
    if (entry == QLatin1String("Set as parent")) {
        // Asked before the drag, while the links are still as the window will find them, to know
        // which message box is coming. Replacing a parent is confirmed with Yes, a loop is
        // acknowledged with Ok, and for other outcomes no answer is queued.
        const LinkRules::ParentLink parent =
            LinkRules::checkParent(window->characterMap, *dropped, *onto);
        if (parent.outcome == LinkRules::ParentLink::Replaces)
            dialogs.answer({TestSupport::press(QMessageBox::Yes)});
        else if (parent.outcome == LinkRules::ParentLink::MakesLoop)
            dialogs.answer({TestSupport::press(QMessageBox::Ok)});
    }
    drag(*window, tokenOf(*window, dropped), tokenOf(*window, onto)->sceneBoundingRect().center());
}

void TestUndo::tokenMenu(Character *record, const QString &entry)
{
    showTreePage();
    // A token lying underneath would offer its link menu next: dismissed.
    MenuAnswers answers({entry, QString()});
    click(*window, tokenOf(*window, record)->sceneBoundingRect().center(), Qt::RightButton);
}

// Triggers the index action and fills in its modal input dialog. The answer is installed first
// because trigger() blocks until the dialog is closed.
void TestUndo::changeIndexTo(int value)
{
    TestSupport::ModalAnswer answer([value](QWidget *modal) {
        auto *dialog = qobject_cast<QInputDialog *>(modal);
        // A failed check here only leaves the lambda; answered() below tells whether a dialog came
        // up at all.
        QVERIFY(dialog);
        auto *spin = dialog->findChild<QSpinBox *>();
        // Selected so that the typed digits replace the number shown instead of being added to it.
        spin->selectAll();
        QTest::keyClicks(spin, QString::number(value));
        QTest::keyClick(spin, Qt::Key_Return);
    });
    ui->actionChange_character_index->trigger();
    QVERIFY(answer.answered());
}

void TestUndo::keystrokesInOneFieldAreOneStep()
{
    Character *first = window->characters.first();
    const WindowSnapshot start = WindowSnapshot::of(*window);
    const QString name = first->name;
    ui->nameField->setFocus();
    // Moves the cursor to the end without selecting, so the letters are appended: "abc" and one
    // Backspace leave the old name plus "ab".
    ui->nameField->end(false);
    QTest::keyClicks(ui->nameField, "abc");
    QTest::keyClick(ui->nameField, Qt::Key_Backspace);
    QCOMPARE(first->name, name + "ab");
    // Four key presses, the Backspace among them, merged into a single step.
    QCOMPARE(stack().count(), 1);
    const WindowSnapshot named = WindowSnapshot::of(*window);
    retype(ui->cultureField, "saxon");
    QCOMPARE(stack().count(), 2);

    // Another character's name is a step of its own.
    addFromSheet("Second");
    // Two steps more than before: the added character and its typed name.
    QCOMPARE(stack().count(), 4);
    showTreePage();
    // Brings the first character back to the sheet. Selecting is no step, so only the typing that
    // follows raises the count, from 4 to 5.
    click(*window, tokenOf(*window, first)->sceneBoundingRect().center(), Qt::LeftButton);
    showSheet();
    retype(ui->nameField, "First");
    QCOMPARE(stack().count(), 5);

    // Five steps less four leaves index 1, the state right after the first name was typed. The
    // name typed later must not have merged into that step.
    for (int i = 0; i < 4; ++i)
        ui->actionUndo->trigger();
    QCOMPARE(WindowSnapshot::of(*window).difference(named), QString());
    ui->actionUndo->trigger();
    QCOMPARE(WindowSnapshot::of(*window).difference(start), QString());
    QCOMPARE(ui->nameField->text(), name);
    QVERIFY(!stack().canUndo());
}

// Each row gives the number of a case in stepsAreNamed() and the text the Undo entry must show
// after it; the two lists have to be changed together.
void TestUndo::stepsAreNamed_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("undoText");

    QTest::newRow("field") << 0 << "Undo Edit dynasty";
    QTest::newRow("check box") << 1 << "Undo Set as female";
    QTest::newRow("trait") << 2 << "Undo Add trait brave";
    QTest::newRow("add") << 3 << "Undo Add Character";
    QTest::newRow("spouse") << 4 << "Undo Set as spouse";
    QTest::newRow("parent") << 5 << "Undo Set as parent";
    QTest::newRow("move") << 6 << "Undo Move character";
    QTest::newRow("remove") << 7 << "Undo Remove character";
    QTest::newRow("index") << 8 << "Undo Change Character Index";
    QTest::newRow("death toggle") << 9 << "Undo Toggle Death Date Field";
}

// Performs one action per row, then checks the entry's name, the number of steps, and that undo
// and redo restore the states around the action.
void TestUndo::stepsAreNamed()
{
    QFETCH(int, action);
    QFETCH(QString, undoText);
    // The "check box" row expects "Set as female", so the box has to be clear first, whatever the
    // new window's character is.
    if (ui->female_checkBox->isChecked())
        QTest::keyClick(ui->female_checkBox, Qt::Key_Space);
    addFromSheet("Other");
    Character *first = window->characters.first();
    Character *other = window->characters.last();
    showTreePage();
    // Moved off the other token, so that later drags and clicks hit the one they mean.
    drag(*window, tokenOf(*window, other), QPointF(350, 225));
    showSheet();
    QCOMPARE(undoEntry(), QStringLiteral("Undo Move character"));
    // Taken after the preparation, so the steps made by the setup count neither in the comparison
    // nor in the step total.
    const WindowSnapshot before = WindowSnapshot::of(*window);
    const int steps = stack().count();

    switch (action) {
    case 0:
        retype(ui->dynField, "house");
        break;
    case 1:
        QTest::keyClick(ui->female_checkBox, Qt::Key_Space);
        break;
    case 2:
        QTest::keyClick(ui->rtraits_checkBox, Qt::Key_Space);
        // The button must be on the visible tab to receive the click.
        ui->traitTabs->setCurrentWidget(ui->brave->parentWidget());
        QTest::mouseClick(ui->brave, Qt::LeftButton);
        // Undoes trait and box and redoes both, so the entry is checked on a stack that has
        // already been walked back and forth.
        ui->actionUndo->trigger(); // the manual-traits box is a step too
        ui->actionUndo->trigger();
        ui->actionRedo->trigger();
        ui->actionRedo->trigger();
        break;
    case 3:
        QTest::mouseClick(ui->addCharacter, Qt::LeftButton);
        break;
    case 4:
        link(other, first, "Set as spouse");
        break;
    case 5:
        link(other, first, "Set as parent");
        break;
    case 6:
        showTreePage();
        drag(*window, tokenOf(*window, other), QPointF(500, 300));
        break;
    case 7:
        tokenMenu(other, "Remove character");
        // Polls instead of comparing once, since the removal may finish only after the menu has
        // closed.
        QTRY_COMPARE(window->characters.size(), 1);
        break;
    case 8:
        changeIndexTo(7);
        break;
    case 9:
        retype(ui->deathdayField, "1200");
        // The typed date is undone before the toggle. Pushing the toggle drops that undone step
        // from the stack, so the count rises by one, not two, and nothing is left to redo.
        ui->actionUndo->trigger();
        ui->actionToggle_Death_date_field->trigger();
        break;
    }
    QCOMPARE(undoEntry(), undoText);
    QVERIFY(undoEnabled());
    QCOMPARE(stack().count(), steps + (action == 2 ? 2 : 1)); // the box is a step too
    QCOMPARE(redoEntry(), QStringLiteral("Redo"));
    QVERIFY(!redoEnabled());

    const WindowSnapshot after = WindowSnapshot::of(*window);
    // Without a visible change the comparisons below would pass even if undo did nothing.
    QVERIFY(!(after == before));
    ui->actionUndo->trigger();
    // replace() edits undoText in place; from here on it holds the Redo text.
    QCOMPARE(redoEntry(), undoText.replace("Undo", "Redo"));
    if (action == 2)
        ui->actionUndo->trigger();
    // The death date typed first stays undone.
    if (action != 9)
        QCOMPARE(WindowSnapshot::of(*window).difference(before), QString());
    if (action == 2)
        ui->actionRedo->trigger();
    // For the trait row this is the second redo: the box first, then the trait that depends on it.
    ui->actionRedo->trigger();
    QCOMPARE(WindowSnapshot::of(*window).difference(after), QString());
}

// Ctrl+Z and Ctrl+Y must act on the characters from the sheet and the tree, but on the text itself
// inside the two text panes.
void TestUndo::keysReachTheRightHistory()
{
    Character *first = window->characters.first();
    const QString name = first->name;
    retype(ui->nameField, "Typed");
    QCOMPARE(stack().count(), 1);

    // From a sheet field: the characters' history, not the field's own.
    ui->cultureField->setFocus();
    // The focus is in the culture field while the change was made in the name field, so a field
    // using its own history would leave the name as typed.
    QTest::keyClick(ui->cultureField, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(first->name, name);
    QCOMPARE(ui->nameField->text(), name);
    QTest::keyClick(ui->cultureField, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(first->name, QStringLiteral("Typed"));

    // From the tree.
    showTreePage();
    view()->setFocus();
    QTest::keyClick(view()->viewport(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(first->name, name);
    // Ctrl+Shift+Z has to redo as well as Ctrl+Y.
    QTest::keyClick(view()->viewport(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(first->name, QStringLiteral("Typed"));
    showSheet();

    // The text panes keep their own.
    for (QPlainTextEdit *pane : {ui->characterSheet, ui->openFileEdit}) {
        pane->setFocus();
        // At the end, so the expected text is simply the old text plus "xy".
        pane->moveCursor(QTextCursor::End);
        const QString text = pane->toPlainText();
        QTest::keyClicks(pane, "xy");
        QTest::keyClick(pane, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(pane->toPlainText(), text);
        QTest::keyClick(pane, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(pane->toPlainText(), text + "xy");
        // Leaves the pane as it was found. The name and index 1 then show that none of the pane's
        // keys reached the characters' stack.
        QTest::keyClick(pane, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(first->name, QStringLiteral("Typed"));
        QCOMPARE(stack().index(), 1);
    }
}

// The modified flag and the asterisk in the group box title follow the position in the history
// relative to the last save, not merely whether something was edited.
void TestUndo::markerFollowsTheSavedState()
{
    const QString path = tmp.filePath("marked.txt");
    TestSupport::DialogQueue dialogs;
    dialogs.answer({TestSupport::chooseFile(path)});
    ui->actionSave_Characters_As->trigger();
    QCOMPARE(dialogs.titles(), QStringList{"Save Characters"});
    QVERIFY(!window->charactersModified);
    QVERIFY(!ui->groupBox_2->title().endsWith('*'));

    retype(ui->nameField, "Changed");
    QVERIFY(window->charactersModified);
    QVERIFY(ui->groupBox_2->title().endsWith('*'));
    // Back at the saved position, so there is nothing to save although a step can still be redone.
    ui->actionUndo->trigger();
    QVERIFY(!window->charactersModified);
    QVERIFY(!ui->groupBox_2->title().endsWith('*'));
    ui->actionRedo->trigger();
    QVERIFY(window->charactersModified);

    // Saved after the change: undoing it is a change again.
    ui->actionSave_Characters->trigger();
    QVERIFY(!window->charactersModified);
    ui->actionUndo->trigger();
    QVERIFY(window->charactersModified);
}

// Open and Reload replace all characters, yet each is one ordinary step: undoing it brings back
// the earlier characters and, for Open, the earlier title.
void TestUndo::openAndReloadAreUndone()
{
    const QString fixture = QFINDTESTDATA("data/characters.txt");
    QVERIFY(!fixture.isEmpty());
    retype(ui->nameField, "Before");
    addFromSheet("Also before");
    const WindowSnapshot sheet = WindowSnapshot::of(*window);

    TestSupport::DialogQueue dialogs;
    // Answered in this order: No to saving the edited characters, then the file to open.
    dialogs.answer({TestSupport::press(QMessageBox::No), TestSupport::chooseFile(fixture)});
    ui->actionOpen_Characters->trigger();
    QCOMPARE(window->characters.size(), 3);
    QVERIFY(!window->charactersModified);
    QVERIFY(ui->groupBox_2->title().contains("characters.txt"));
    const WindowSnapshot opened = WindowSnapshot::of(*window);
    QCOMPARE(undoEntry(), QStringLiteral("Undo Open Characters"));

    retype(ui->nameField, "Edited in the file");
    dialogs.answer({TestSupport::press(QMessageBox::No)});
    ui->actionReload_Text_not_file->trigger();
    QCOMPARE(window->characters.size(), 1);
    QCOMPARE(undoEntry(), QStringLiteral("Undo Reload Character Sheet"));

    // The first undo takes back the reload, the second the name edited after opening.
    ui->actionUndo->trigger();
    ui->actionUndo->trigger();
    QCOMPARE(WindowSnapshot::of(*window).difference(opened), QString());
    QVERIFY(ui->groupBox_2->title().contains("characters.txt"));
    // Undoes the Open itself, so the sheet shows the character that was being edited before it,
    // and the file name leaves the title.
    ui->actionUndo->trigger();
    QCOMPARE(WindowSnapshot::of(*window).difference(sheet), QString());
    QVERIFY(!ui->groupBox_2->title().contains("characters.txt"));
    QCOMPARE(ui->nameField->text(), QStringLiteral("Also before"));
    ui->actionRedo->trigger();
    QCOMPARE(WindowSnapshot::of(*window).difference(opened), QString());
    // The reload was the last state with nothing to save.
    QVERIFY(window->charactersModified);
}

// Expects a window with nothing to save, since only the file dialog is answered. A failed check
// returns from this function alone, so callers test currentTestFailed() before going on.
void TestUndo::openFixture()
{
    const QString fixture = QFINDTESTDATA("data/characters.txt");
    QVERIFY(!fixture.isEmpty());
    TestSupport::DialogQueue dialogs;
    dialogs.answer({TestSupport::chooseFile(fixture)});
    ui->actionOpen_Characters->trigger();
    QCOMPARE(window->characters.size(), 3);
    showTreePage();
    view()->centerOn(window->scene->itemsBoundingRect().center());
    // The tests click and drag at the tokens' centres, which works only for tokens in view.
    for (const Character *opened : std::as_const(window->characters))
        QVERIFY(reachable(tokenOf(*window, opened)));
}

// Characters as the file gave them, then changed: every state is the same
// again when undone to before the Open and redone, twice over.
void TestUndo::fileCharactersChangedAfterOpen()
{
    // Snapshots keyed by stack index: 0 before the Open, 1 after it, then 2 to 5 for the name, the
    // removed parents, the move and the new parent.
    QMap<int, WindowSnapshot> seen;
    const auto note = [&] { seen.insert(stack().index(), WindowSnapshot::of(*window)); };
    note();
    openFixture();
    if (QTest::currentTestFailed())
        return;
    note();

    {
        // Dismisses the link menu that a token lying underneath would offer on the click.
        MenuAnswers overlapping({QString()});
        click(*window, tokenOf(*window, record("930002"))->sceneBoundingRect().center(),
              Qt::LeftButton);
    }
    showSheet();
    retype(ui->nameField, "Orla");
    note();
    tokenMenu(record("normandy_3"), "Remove Parents");
    note();
    drag(*window, tokenOf(*window, record("930001")),
         tokenOf(*window, record("930001"))->sceneBoundingRect().center() + QPointF(0, 120));
    note();
    link(record("normandy_3"), record("930002"), "Set as parent");
    note();
    const int top = stack().index();
    QCOMPARE(top, 5);

    // The second round runs on characters that undo and redo have already rebuilt, so it catches
    // steps that only work on the original ones.
    for (int round = 0; round < 2; ++round) {
        while (stack().canUndo()) {
            ui->actionUndo->trigger();
            // Each undo lowers the index by one, which selects the snapshot to compare with.
            QCOMPARE(WindowSnapshot::of(*window).difference(seen.value(stack().index())),
                     QString());
        }
        while (stack().canRedo()) {
            ui->actionRedo->trigger();
            QCOMPARE(WindowSnapshot::of(*window).difference(seen.value(stack().index())),
                     QString());
        }
        QCOMPARE(stack().index(), top);
    }
}

// A character registered behind the history's back is no part of the Open
// step: redone, the Open brings back what it opened.
void TestUndo::characterRegisteredWithoutAStepAfterOpen()
{
    const WindowSnapshot empty = WindowSnapshot::of(*window);
    openFixture();
    if (QTest::currentTestFailed())
        return;
    const WindowSnapshot opened = WindowSnapshot::of(*window);
    // Added to the window directly, so the stack gets no step for it.
    addCharacter(*window, 7, "outsider");
    {
        MenuAnswers overlapping({QString()});
        click(*window, tokenOf(*window, record("930002"))->sceneBoundingRect().center(),
              Qt::LeftButton);
    }
    showSheet();
    retype(ui->nameField, "Seen by the history");
    // Only the Open and the rename count; the outsider left no step.
    QCOMPARE(stack().index(), 2);

    ui->actionUndo->trigger();
    ui->actionUndo->trigger();
    // Undoing the Open must clear the outsider away too, since the state before it had none of
    // these characters.
    QCOMPARE(WindowSnapshot::of(*window).difference(empty), QString());
    ui->actionRedo->trigger();
    QCOMPARE(WindowSnapshot::of(*window).difference(opened), QString());
}

// Edits, links, moves, adds and removes in random order; then every step
// undone down to the start and redone up to the end, each state compared
// with the one seen on the way.
void TestUndo::randomRunUndoneAndRedone()
{
    // A fixed seed repeats the same sequence on each run, so a failure reported "at step" some
    // number can be reproduced.
    QRandomGenerator random(20261218);
    QMap<int, WindowSnapshot> seen;
    seen.insert(stack().index(), WindowSnapshot::of(*window));
    const QList<QLineEdit *> fields{ui->nameField, ui->dynField, ui->cultureField,
                                    ui->religionField, ui->bdayField};
    const QStringList words{"ana", "bo", "cyr", "dag", "eir", "1066", "1100.5", ""};
    const QList<QPushButton *> traits{ui->brave, ui->craven, ui->just, ui->cynical};
    int actions = 0;
    // Some actions make two steps; the state between them is seen too.
    const auto note = [&] { seen.insert(stack().index(), WindowSnapshot::of(*window)); };

    for (int step = 0; step < 300; ++step) {
        // A copy, because the actions below add to and remove from the window's own list.
        const QList<Character *> records = window->characters;
        const int kind = random.bounded(100);
        // Records and reachability are worked out before the action is chosen. A branch whose
        // condition fails passes its kind on: 60 with a equal to b and in view becomes a move, and
        // 50 with a out of view an index change.
        Character *a = records.isEmpty() ? nullptr : records.at(random.bounded(records.size()));
        Character *b = records.isEmpty() ? nullptr : records.at(random.bounded(records.size()));
        CharacterToken *tokenA = a ? tokenOf(*window, a) : nullptr;
        CharacterToken *tokenB = b ? tokenOf(*window, b) : nullptr;
        const bool reachA = tokenA && reachable(tokenA);
        const bool reachB = tokenB && reachable(tokenB);

        // Keeps at least three characters for links and removals, and stops adding at 25.
        if (kind < 20 || records.size() < 3) {
            if (records.size() < 25) {
                showSheet();
                QTest::mouseClick(ui->addCharacter, Qt::LeftButton);
                note();
                // bounded(7) gives 0 to 6, so the last of the eight words is never used to name a
                // new character.
                retype(ui->nameField, words.at(random.bounded(words.size() - 1)));
            }
        } else if (kind < 35) {
            showSheet();
            QLineEdit *field = fields.at(random.bounded(fields.size()));
            const QString word = words.at(random.bounded(words.size()));
            // The birthday field gets only words starting with a digit, or a cleared field. The
            // continue also skips the action count and the snapshot.
            if (field == ui->bdayField && !word.isEmpty() && !word.at(0).isDigit())
                continue;
            retype(field, word);
        } else if (kind < 42) {
            showSheet();
            QTest::keyClick(ui->female_checkBox, Qt::Key_Space);
        } else if (kind < 48) {
            showSheet();
            if (!ui->rtraits_checkBox->isChecked())
                QTest::keyClick(ui->rtraits_checkBox, Qt::Key_Space);
            // Ticking the box may have made a step of its own, so its state is recorded before the
            // trait adds the next.
            note();
            QPushButton *trait = traits.at(random.bounded(traits.size()));
            ui->traitTabs->setCurrentWidget(trait->parentWidget());
            QTest::mouseClick(trait, Qt::LeftButton);
        } else if (kind < 56 && reachA) {
            showTreePage();
            MenuAnswers overlapping({QString()}); // a token underneath offers a link
            click(*window, tokenA->sceneBoundingRect().center(), Qt::LeftButton);
        } else if (kind < 66 && reachA && reachB && a != b) {
            link(a, b, random.bounded(2) ? "Set as spouse" : "Set as parent");
        } else if (kind < 78 && reachA) {
            // Somewhere in view where no token lies.
            const QRectF shown = view()->mapToScene(view()->viewport()->rect()).boundingRect();
            // Stays 60 units from the sides and 30 from top and bottom: with a width of 800 the
            // offset runs from 60 to 739. The 100 by 50 area tested below therefore lies wholly
            // inside the view, which must be wider than 120 and higher than 60.
            const QPointF to(shown.left() + 60 + random.bounded(int(shown.width()) - 120),
                             shown.top() + 30 + random.bounded(int(shown.height()) - 60));
            bool free = true;
            const QList<QGraphicsItem *> under = window->scene->items(
                QRectF(to - QPointF(50, 25), QSizeF(100, 50)), Qt::IntersectsItemBoundingRect);
            // Other scene items may lie there, and so may the moved token itself; only another
            // token blocks the spot.
            for (const QGraphicsItem *item : under)
                free = free && (item->type() != CharacterToken::Type || item == tokenA);
            if (!free)
                continue;
            showTreePage();
            drag(*window, tokenA, to);
        } else if (kind < 86 && reachA) {
            tokenMenu(a, random.bounded(2) ? "Remove spouses" : "Remove Parents");
        } else if (kind < 93 && reachA) {
            showTreePage();
            {
                MenuAnswers overlapping({QString()});
                click(*window, tokenA->sceneBoundingRect().center(), Qt::LeftButton);
            }
            // Delete goes to the tree only when the view has the focus; the click before it
            // selected the token to remove.
            view()->setFocus();
            QTest::keyClick(view()->viewport(), Qt::Key_Delete);
        } else if (kind < 96 && a) {
            showSheet();
            changeIndexTo(1 + random.bounded(40));
        } else if (a) {
            showSheet();
            ui->actionToggle_Death_date_field->trigger();
        }
        ++actions;
        note();
        // A failed check inside a helper does not stop this loop, so it is looked up after each
        // action and reported with the step number.
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("at step %1").arg(step)));
    }
    // Guards against a run that proves little: at most 49 of the 300 rounds may be skipped, and
    // more than 150 steps must be on the stack.
    QVERIFY(actions > 250);
    const int top = stack().index();
    QVERIFY2(top > 150, qPrintable(QString::number(top)));

    while (stack().canUndo()) {
        ui->actionUndo->trigger();
        // Names the first part that differs from the snapshot recorded at this index; the message
        // adds the index reached.
        const QString difference =
            WindowSnapshot::of(*window).difference(seen.value(stack().index()));
        QVERIFY2(
            difference.isEmpty(),
            qPrintable(QStringLiteral("undone to %1: %2").arg(stack().index()).arg(difference)));
    }
    QCOMPARE(stack().index(), 0);
    while (stack().canRedo()) {
        ui->actionRedo->trigger();
        const QString difference =
            WindowSnapshot::of(*window).difference(seen.value(stack().index()));
        QVERIFY2(
            difference.isEmpty(),
            qPrintable(QStringLiteral("redone to %1: %2").arg(stack().index()).arg(difference)));
    }
    // Back at the same top, so no step was lost or added on the way down and up.
    QCOMPARE(stack().index(), top);
}

// Supplies main() with an application object. The moc output is included after it because the
// Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestUndo)
#include "tst_undo.moc"
