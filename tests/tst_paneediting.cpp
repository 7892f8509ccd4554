/*
 * Drives a real main window with key presses and checks that script text typed into its pane ends
 * up in the character records, the family tree, the sheet, the undo history and the saved file.
 * The usual path through a test is to place the cursor, type, let the window read the pane, and
 * then compare the pane, parsed afresh, with the records the window holds. The reading waits for a
 * pause in typing or a change of focus, so the tests choose which of the two happens, or act
 * before either has. Dialogs are answered from a queue, which has to be filled before the action
 * that opens them. The window and the queue are made anew for each test and data row, while the
 * temporary directory lasts for the whole run.
 */
#include "app/windowframe.h"
#include "characters/character.h"
#include "characters/characterregistry.h"
#include "checks/problemlistmodel.h"
#include "familytree/charactertoken.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/problemspanel.h"
#include "mainwindow/ui_mainwindow.h"
#include "scriptfile/characterfile.h"
#include "support/charactersummary.h"
#include "support/testsupport.h"
#include "support/treefixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QContextMenuEvent>
#include <QFile>
#include <QGraphicsPathItem>
#include <QGraphicsView>
#include <QGroupBox>
#include <QHash>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

using TestSupport::chooseFile;
using TestSupport::press;

namespace {

// The tests search this text literally, so its spelling and line order matter. The first name is
// quoted, which is why "\tname = Hugh\n" matches the second block and not the first. There is one
// family link, from 930002 to its father 930001, and nobody refers to 930002 or 930003, so those
// two can be taken out without leaving a broken reference.
const char fileText[] = "# Barons of the march\n"
                        "930001 = {\n"
                        "\tname = \"Hugh the Elder\"\n"
                        "\tdynasty = 930100\n"
                        "\tmartial = 8\n"
                        "\t1040.1.1 = { birth = yes }\n"
                        "}\n"
                        "\n"
                        "930002 = {\n"
                        "\tname = Hugh\n"
                        "\tfather = 930001\n"
                        "\t1070.2.2 = { birth = yes }\n"
                        "}\n"
                        "\n"
                        "930003 = {\n"
                        "\tname = Alix\n"
                        "\tfemale = yes\n"
                        "\t1072.3.3 = { birth = yes }\n"
                        "}\n";

// What the window holds, references by script id as the text writes them.
QStringList held(const MainWindow &window)
{
    return CharacterSummary::held(window.characters, window.characterMap);
}

using CharacterSummary::readBack;

// Script ids are what the text shows, while selectCharacter and the token and line maps take the
// record's own id, so tests go through this lookup to get from one to the other. It returns null
// when no record has the script id, and many callers use the result unchecked, so the character
// has to be open at that point.
Character *byScriptId(const MainWindow &window, const QString &id)
{
    for (Character *c : window.characters) {
        if (scriptId(*c) == id)
            return c;
    }
    return nullptr;
}

} // namespace

// Typing into the script pane edits the characters.
class TestPaneEditing : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void typedEditAppliesAndUndoes_data();
    void typedEditAppliesAndUndoes();
    void unreadableEditIsMarkedAndKept();
    void sheetEditOverUnreadTextAsks_data();
    void sheetEditOverUnreadTextAsks();
    void declinedSheetEditChangesNothing_data();
    void declinedSheetEditChangesNothing();
    void indexDialogOverARemovedBlock();
    void discardFromTheContextMenu();
    void typedReferencesToOthers_data();
    void typedReferencesToOthers();
    void errorMarkFollowsTheTyping();
    void blockShownWhereItStandsNow_data();
    void blockShownWhereItStandsNow();
    void saveTakesTypedText_data();
    void saveTakesTypedText();
    void typedEditKeepsTheLineEndings_data();
    void typedEditKeepsTheLineEndings();
    void randomMixOfSheetAndPaneEdits();
    void pasteTakesOnlyText_data();
    void pasteTakesOnlyText();

private:
    // Owned by the frame once init has run: cleanup deletes the frame and then clears both
    // pointers.
    MainWindow *main = nullptr;
    WindowFrame *frame = nullptr;
    TestSupport::DialogQueue *dialogs = nullptr;
    // Shared by the tests of one run, so files written by one test are still there for the next.
    // init rewrites its file with Truncate, which keeps a save made by one test from reaching
    // another.
    QTemporaryDir dir;

    QPlainTextEdit *pane() const { return main->ui->characterSheet; }
    QString paneText() const { return pane()->toPlainText(); }
    // Puts the text cursor on the first occurrence of what (selected), or
    // at the position after it with atEnd.
    bool select(const QString &what, bool atEnd = false);
    void type(const QString &text);
    // Waits for the pause in typing to pass, or moves the focus away.
    void settle(bool byFocus);
    void verifyPaneReadsAsHeld();
    bool hasWavyMark() const;
    // Where the wavy mark starts, -1 without one.
    int wavyMarkAt() const;
    // Makes one kind of change to the characters the way a user does, away
    // from the script pane.
    void changeAwayFromThePane(const QString &kind);
};

// Runs before each test and each data row. The characters are opened through the menu action and
// not set directly, so tests start from the same state a user would have: three records, their
// tree tokens and a filled pane. When a check fails here, QtTest does not go on to run the test
// function.
void TestPaneEditing::init()
{
    main = new MainWindow();
    frame = new WindowFrame(nullptr, main);
    main->frame = frame;
    dialogs = new TestSupport::DialogQueue;
    frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame));
    const QString path = dir.filePath("barons.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(fileText);
    file.close();
    // The answer is queued first because the action below opens the file dialog. That dialog stays
    // in the queue's list of titles as number 0, which is why later tests find their own first
    // dialog at index 1 and count from 1.
    dialogs->answer({chooseFile(path)});
    main->ui->actionOpen_Characters->trigger();
    QCOMPARE(main->characters.size(), 3);
    // The tests type into the script pane on this tab. Those that go to the tree's tab switch back
    // here before they type again.
    main->ui->tabWidget->setCurrentWidget(main->ui->tab);
    // The file dialog took the activation; focus changes need it back.
    frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame));
    verifyPaneReadsAsHeld();
}

// Also runs after a failed test, so the next one starts with a fresh window and an empty dialog
// queue.
void TestPaneEditing::cleanup()
{
    delete dialogs;
    delete frame; // owns the main window
    main = nullptr;
    frame = nullptr;
}

// Finds the first occurrence only, so the text searched for must be long enough to be unique or
// the first match must be the one wanted. Returns false, with cursor and focus untouched, when the
// text is not there. For "\tname = Hugh\n", 13 characters found at position p, the selection runs
// from p to p + 13, and with atEnd the cursor stands at p + 13, the start of the next line.
bool TestPaneEditing::select(const QString &what, bool atEnd)
{
    const qsizetype at = paneText().indexOf(what);
    if (at < 0)
        return false;
    QTextCursor cursor(pane()->document());
    cursor.setPosition(int(at));
    // The anchor is at the start and the position at the end, so clearing the selection below
    // leaves the cursor behind the text. Set the other way round, atEnd would put it in front.
    cursor.setPosition(int(at + what.size()), QTextCursor::KeepAnchor);
    if (atEnd)
        cursor.clearSelection();
    pane()->setFocus();
    pane()->setTextCursor(cursor);
    return true;
}

// Sends real key presses to the pane, the first of which replaces a selection if there is one.
// Empty text stands for Backspace, which removes the selection. Line feeds are sent as Return:
// "\t= =\n" splits into "\t= =" and an empty part, giving four typed characters and one Return.
void TestPaneEditing::type(const QString &text)
{
    if (text.isEmpty())
        QTest::keyClick(pane(), Qt::Key_Backspace);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(pane(), Qt::Key_Return);
        if (!lines.at(i).isEmpty())
            QTest::keyClicks(pane(), lines.at(i));
    }
}

// Both ways end with the pane read. By focus, the reading must be done at once, so the timer has
// to be stopped as soon as setFocus returns. By pause, the timer must be running on entry, so this
// way needs an edit just before the call. A check that fails here marks the test as failed but
// returns only from this helper; the caller carries on.
void TestPaneEditing::settle(bool byFocus)
{
    // Looked up by object name, so the window's timer has to keep this name.
    auto *timer = main->findChild<QTimer *>("paneReadTimer");
    QVERIFY(timer);
    if (byFocus) {
        main->ui->familyTreeView->setFocus();
        QVERIFY(!timer->isActive());
    } else {
        QVERIFY(timer->isActive());
        QTRY_VERIFY(!timer->isActive());
    }
}

// Parses the pane's text on its own and compares the result with the window's records, in order,
// so neither may hold something the other lacks. It makes sense only when the pane's text reads
// and has been applied. Every character must have a tree token, and the equal sizes rule out
// tokens left over from removed characters.
void TestPaneEditing::verifyPaneReadsAsHeld()
{
    QCOMPARE(readBack(paneText()), held(*main));
    for (const Character *c : main->characters)
        QVERIFY(main->tokenMap.contains(c->id));
    QCOMPARE(main->tokenMap.size(), main->characters.size());
}

// Extra selections are drawn over the text and are not part of it, so a mark does not show up in
// paneText(). The pane may carry extra selections for other purposes, hence the test on the
// underline style.
bool TestPaneEditing::hasWavyMark() const
{
    for (const QTextEdit::ExtraSelection &mark : pane()->extraSelections()) {
        if (mark.format.underlineStyle() == QTextCharFormat::WaveUnderline)
            return true;
    }
    return false;
}

int TestPaneEditing::wavyMarkAt() const
{
    for (const QTextEdit::ExtraSelection &mark : pane()->extraSelections()) {
        if (mark.format.underlineStyle() == QTextCharFormat::WaveUnderline)
            return mark.cursor.selectionStart();
    }
    return -1;
}

// Each row replaces the text in "find", or types behind it with atEnd, and names one line that
// held() must then contain. An empty "typed" means that the selected text is deleted.
void TestPaneEditing::typedEditAppliesAndUndoes_data()
{
    QTest::addColumn<QString>("find");
    QTest::addColumn<bool>("atEnd");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected"); // a line of held()
    QTest::addColumn<QString>("kept");     // text the pane keeps as typed
    QTest::addColumn<int>("count");

    // A line of held() has 14 fields parted by 13 bars. The rows here show the script id first,
    // then name and sex, the dynasty fourth, traits ninth, birth tenth, father twelfth, mother
    // thirteenth and spouses last. So in "930001|Hugh the Old||930100||||||1040.1.1||||" the sex
    // is empty, 930100 is the dynasty and 1040.1.1 the birth.
    QTest::newRow("value") << "\"Hugh the Elder\"" << false << "\"Hugh the Old\""
                           << "930001|Hugh the Old||930100||||||1040.1.1||||" << QString() << 3;
    QTest::newRow("trait") << "\tname = Hugh\n"
                           << true << "\ttrait = brave\n"
                           << "930002|Hugh|||||||brave|1070.2.2||930001||" << QString() << 3;
    QTest::newRow("link") << "\tname = Alix\n"
                          << true << "\tfather = 930001\n"
                          << "930003|Alix|female|||||||1072.3.3||930001||" << QString() << 3;
    // Typed twice, a spouse is listed once; the pane shows it once.
    QTest::newRow("spouse twice") << "\tname = Alix\n"
                                  << true
                                  << "\t1090.1.1 = { add_spouse = 930001 }\n"
                                     "\t1091.1.1 = { add_spouse = 930001 }\n"
                                  << "930003|Alix|female|||||||1072.3.3||||930001" << QString()
                                  << 3;
    // The first "\n}\n" closes the block of 930001, so the new block lands between the first two
    // characters and not at the end. Its mother 930003 stands further down, which makes this a
    // reference to a block that comes later in the text.
    QTest::newRow("new block") << "\n}\n"
                               << true << "\n930004 = {\n\tname = Ada\n\tmother = 930003\n}\n"
                               << "930004|Ada|||||||||||930003|" << QString() << 4;
    // The line expected is that of the son, 930002: with 930001 gone, its father field is empty.
    QTest::newRow("removed block")
        << "930001 = {\n\tname = \"Hugh the Elder\"\n\tdynasty = 930100\n\tmartial = 8\n"
           "\t1040.1.1 = { birth = yes }\n}\n"
        << false << QString() << "930002|Hugh||||||||1070.2.2||||" << QString() << 2;
    // martial has no field in held(), so the expected line is the same as before the edit. What
    // this row really checks is that the typed "martial = 9" stays in the pane and still makes one
    // undo step.
    QTest::newRow("unknown key") << "martial = 8" << false << "martial = 9"
                                 << "930001|Hugh the Elder||930100||||||1040.1.1||||"
                                 << "martial = 9" << 3;
    QTest::newRow("comment") << "\tname = Hugh\n"
                             << true << "\t# the heir\n"
                             << "930002|Hugh||||||||1070.2.2||930001||"
                             << "# the heir" << 3;
}

// Whatever the row types, the window must turn it into exactly one "Edit script" step, and one
// undo must bring back the records, the tree and the active character.
void TestPaneEditing::typedEditAppliesAndUndoes()
{
    QFETCH(QString, find);
    QFETCH(bool, atEnd);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QFETCH(QString, kept);
    QFETCH(int, count);
    const QStringList before = held(*main);
    const QString textBefore = paneText();
    const int undoBefore = main->history.stack().count();

    QVERIFY(select(find, atEnd));
    // The cursor's block is active; the step leaves it to the new character.
    const QString activeBefore = main->activeCharacter()->id;
    type(typed);
    // Two rows are read by a change of focus and the others by the pause in typing, so both ways
    // are covered. The tag is compared with a QByteArray because two plain char pointers would be
    // compared by address.
    settle(QTest::currentDataTag() == QByteArray("value") ||
           QTest::currentDataTag() == QByteArray("new block"));

    QCOMPARE(main->characters.size(), count);
    QVERIFY2(held(*main).contains(expected), qPrintable(held(*main).join('\n')));
    verifyPaneReadsAsHeld();
    // Many keystrokes, but one step: the history grows when the pane is read, not with the typing.
    QCOMPARE(main->history.stack().count(), undoBefore + 1);
    QCOMPARE(main->history.stack().undoText(), QStringLiteral("Edit script"));
    if (!kept.isEmpty())
        QVERIFY(paneText().contains(kept));
    if (QTest::currentDataTag() == QByteArray("link")) {
        // Parent lines are kept under the child's id, so the typed father shows up under Alix and
        // not under 930001.
        QVERIFY(main->parentLines.contains(byScriptId(*main, "930003")->id));
    }
    if (QTest::currentDataTag() == QByteArray("new block")) {
        Character *ada = byScriptId(*main, "930004");
        QVERIFY(ada);
        QVERIFY(main->tokenMap.contains(ada->id));
        QVERIFY(main->parentLines.contains(ada->id));
        // The new character is the active one, in the sheet too.
        QCOMPARE(main->activeCharacter(), ada);
        QCOMPARE(main->ui->nameField->text(), QStringLiteral("Ada"));
        QCOMPARE(main->ui->groupBox->title(), QStringLiteral("Character: 930004"));
    }

    // A sheet edit of another character leaves the typed text as it is.
    if (!kept.isEmpty()) {
        main->selectCharacter(byScriptId(*main, "930003")->id);
        TestSupport::retype(main->ui->nameField, "Alice");
        QVERIFY(paneText().contains(kept));
        verifyPaneReadsAsHeld();
        // Takes the retyped name back in one go, which leaves "Edit script" on top of the history
        // for the undo below. Without it, Ctrl+Z would undo the name and the comparison with the
        // records from before would fail.
        main->ui->actionUndo->trigger();
    }

    // Undone with the focus outside the text panes.
    main->ui->familyTreeView->setFocus();
    QTest::keyClick(main->ui->familyTreeView, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(held(*main), before);
    QCOMPARE(main->characters.size(), 3);
    QCOMPARE(main->tokenMap.size(), 3);
    // The one line left is that of 930002 to its father; lines added by the typed edit must be
    // gone.
    QCOMPARE(main->parentLines.size(), 1);
    verifyPaneReadsAsHeld();
    // Compared as read and not letter by letter, so this does not demand that spacing or comments
    // come back exactly.
    QCOMPARE(readBack(paneText()), readBack(textBefore));
    QCOMPARE(main->activeCharacter()->id, activeBefore);
}

// Text that does not parse must leave the records alone, be marked and named in the problems
// panel, and survive both the pause in typing and the loss of focus.
void TestPaneEditing::unreadableEditIsMarkedAndKept()
{
    const QStringList before = held(*main);
    QVERIFY(select("\tname = Hugh\n", true));
    type("\t= =\n");
    settle(false);
    QCOMPARE(held(*main), before);
    QVERIFY(hasWavyMark());
    QLabel *problem = main->ui->problemsPanel->scriptErrorLine();
    QVERIFY(!problem->isHidden());
    QVERIFY(problem->text().startsWith("Script pane: line 11"));
    // Leaving the pane keeps the text.
    settle(true);
    QVERIFY(paneText().contains("\t= =\n"));
    QVERIFY(hasWavyMark());

    // Taken out again, the rest is read and applied.
    QVERIFY(select("\t= =\n"));
    QTest::keyClick(pane(), Qt::Key_Backspace);
    QVERIFY(select("\tname = Hugh\n", true));
    type("\tname = Hugo\n");
    QVERIFY(select("\tname = Hugh\n"));
    QTest::keyClick(pane(), Qt::Key_Backspace);
    settle(false);
    QVERIFY(!hasWavyMark());
    QVERIFY(problem->isHidden());
    QCOMPARE(byScriptId(*main, "930002")->name, QStringLiteral("Hugo"));
    verifyPaneReadsAsHeld();
}

// Saving right after typing in the pane saves what was typed; typed text
// that does not read is kept in the pane, and saved without only on request.
void TestPaneEditing::saveTakesTypedText_data()
{
    // NoButton stands for a row in which no question may come up; the other values are the button
    // pressed in the question.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("answer");
    QTest::newRow("reads") << "\tname = Hugo\n" << int(QMessageBox::NoButton);
    QTest::newRow("does not read, cancelled") << "\t= =\n" << int(QMessageBox::Cancel);
    QTest::newRow("does not read, saved without") << "\t= =\n" << int(QMessageBox::Save);
}

// The typed line replaces Hugh's name, and the save follows with no settle in between. Saving must
// therefore read the pane itself, and ask when the text does not read.
void TestPaneEditing::saveTakesTypedText()
{
    QFETCH(QString, typed);
    QFETCH(int, answer);
    const QString path = main->charactersFile;
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    QVERIFY(select("\tname = Hugh\n"));
    type(typed);
    if (answer != QMessageBox::NoButton)
        dialogs->answer({press(answer)});
    // Had the pane lost the focus by now, the text would have been read for that reason and the
    // save would prove nothing.
    QVERIFY(pane()->hasFocus());
    main->ui->actionSave_Characters->trigger();
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray after = file.readAll();
    file.close();
    if (answer == QMessageBox::NoButton) {
        QVERIFY(dialogs->titles().size() == 1); // the open dialog only
        QCOMPARE(byScriptId(*main, "930002")->name, QStringLiteral("Hugo"));
        QVERIFY(after.contains("\tname = Hugo\n"));
        QVERIFY(!main->charactersModified);
        return;
    }
    QCOMPARE(dialogs->titles().last(), "Script edits");
    QVERIFY(paneText().contains(typed));
    QCOMPARE(byScriptId(*main, "930002")->name, QStringLiteral("Hugh"));
    const QString status = main->ui->statusbar->currentMessage();
    if (answer == QMessageBox::Cancel) {
        // Cancelling must leave the file byte for byte as it was, with no message in the status
        // bar.
        QCOMPARE(after, before);
        QCOMPARE(status, QString());
    } else {
        QVERIFY2(status.startsWith("Characters saved") || status.startsWith("Saved with"),
                 qPrintable(status));
    }
    // Saved without the typed text, the file still has the name line that was typed over in the
    // pane: what is written comes from the last state that read.
    QVERIFY(!after.contains(typed.toUtf8()));
    QVERIFY(after.contains("\tname = Hugh\n"));
}

// The pane shows line feeds whatever the file ends its lines with; a block
// edited there is saved with the file's own line endings, and only the
// statements typed change.
void TestPaneEditing::typedEditKeepsTheLineEndings_data()
{
    QTest::addColumn<QByteArray>("lineEnding");
    QTest::addColumn<QString>("typed");      // in place of "\tname = Hugh\n"
    QTest::addColumn<QByteArray>("written"); // in place of it in the file, LF
    QTest::newRow("value, CR LF") << QByteArray("\r\n") << "\tname = Hugo\n"
                                  << QByteArray("\tname = Hugo\n");
    QTest::newRow("statement added, CR LF")
        << QByteArray("\r\n") << "\tname = Hugh\n\tmartial = 5\n"
        << QByteArray("\tname = Hugh\n\tmartial = 5\n");
    QTest::newRow("value, LF") << QByteArray("\n") << "\tname = Hugo\n"
                               << QByteArray("\tname = Hugo\n");
}

void TestPaneEditing::typedEditKeepsTheLineEndings()
{
    QFETCH(QByteArray, lineEnding);
    QFETCH(QString, typed);
    QFETCH(QByteArray, written);
    // A file of its own, opened over the one from init. It is written without the Text flag, so
    // the bytes on disk are exactly those in "original" on each platform.
    const QString path = dir.filePath("endings.txt");
    QByteArray original(fileText);
    original.replace("\n", lineEnding);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(original);
    file.close();
    dialogs->answer({chooseFile(path)});
    main->ui->actionOpen_Characters->trigger();
    QCOMPARE(main->charactersFile, path);
    frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame));

    QVERIFY(select("\tname = Hugh\n"));
    type(typed);
    main->ui->actionSave_Characters->trigger();
    QVERIFY(!main->charactersModified);
    QByteArray expected = original;
    // Both the text looked for and its replacement get the row's line ending. With CR LF, "\tname
    // = Hugh\r\n" becomes "\tname = Hugo\r\n". The whole file is then compared, so a line ending
    // or a statement changed elsewhere fails the test too.
    expected.replace(QByteArray("\tname = Hugh\n").replace("\n", lineEnding),
                     written.replace("\n", lineEnding));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), expected);
}

void TestPaneEditing::sheetEditOverUnreadTextAsks_data()
{
    QTest::addColumn<bool>("discard");
    QTest::newRow("keep the typed text") << false;
    QTest::newRow("discard it") << true;
}

// While the pane holds text that does not read, an edit in the sheet would have to overwrite it,
// so the window asks first. The unclosed brace typed here leaves the text unreadable.
void TestPaneEditing::sheetEditOverUnreadTextAsks()
{
    QFETCH(bool, discard);
    QVERIFY(select("\tname = Alix\n", true));
    type("\tmother = {\n");
    settle(true);
    QVERIFY(hasWavyMark());

    main->selectCharacter(byScriptId(*main, "930003")->id);
    // One answer is enough to discard, since the text reads again afterwards and the remaining
    // keystrokes raise no question. Answered No, the text stays unreadable and the question
    // returns with the next keystroke.
    dialogs->answer({press(discard ? QMessageBox::Yes : QMessageBox::No)});
    TestSupport::retype(main->ui->nameField, "Alice");
    QCOMPARE(dialogs->titles().at(1), QStringLiteral("Script edits"));
    QVERIFY(dialogs->text(1).contains("Discard the script edits?"));
    if (discard) {
        QCOMPARE(dialogs->titles().size(), 2); // the file dialog, then the question
        QCOMPARE(byScriptId(*main, "930003")->name, QStringLiteral("Alice"));
        QVERIFY(!paneText().contains("mother = {"));
        QVERIFY(!hasWavyMark());
        verifyPaneReadsAsHeld();
        return;
    }
    // Kept: every keystroke asks again (the queue declines the rest), and
    // none is made.
    QVERIFY(dialogs->titles().size() > 2);
    QCOMPARE(byScriptId(*main, "930003")->name, QStringLiteral("Alix"));
    QCOMPARE(main->ui->nameField->text(), QStringLiteral("Alix"));
    QVERIFY(paneText().contains("\tmother = {\n"));
    // Once it reads, the characters follow the pane, and the sheet can edit
    // them again without a question.
    QVERIFY(select("\tmother = {\n"));
    QTest::keyClick(pane(), Qt::Key_Backspace);
    settle(false);
    QVERIFY(!hasWavyMark());
    verifyPaneReadsAsHeld();
    // The count is taken before the name is retyped and must not grow, which shows that the
    // question is gone once the pane reads.
    const qsizetype asked = dialogs->titles().size();
    TestSupport::retype(main->ui->nameField, "Alice");
    QCOMPARE(dialogs->titles().size(), asked);
    QCOMPARE(byScriptId(*main, "930003")->name, QStringLiteral("Alice"));
    verifyPaneReadsAsHeld();
}

// The kind picks a text field, a menu action or one of the cases below, and an unknown kind fails
// the test. It makes the change but does not wait for its outcome, which callers check. Both
// 930002 and 930003 must be open whatever the kind, because their tokens are looked up first.
// Checks that fail in here return from this function only.
void TestPaneEditing::changeAwayFromThePane(const QString &kind)
{
    using namespace TreeFixture;
    Ui_MainWindow *ui = main->ui;
    // One character is added at the end and no more. Callers count on a single question, and
    // retyping the whole field would ask once per keystroke.
    const auto field = [&](QLineEdit *edit) {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClick(edit, Qt::Key_1);
    };
    CharacterToken *alix = tokenOf(*main, byScriptId(*main, "930003"));
    CharacterToken *hugh = tokenOf(*main, byScriptId(*main, "930002"));
    if (kind.startsWith("tree:")) {
        ui->tabWidget->setCurrentWidget(ui->tab_2);
        // Centred between the two tokens, so that the mouse can reach both for the drags and
        // clicks below.
        ui->familyTreeView->centerOn(
            alix->sceneBoundingRect().united(hugh->sceneBoundingRect()).center());
    }
    const QHash<QString, QLineEdit *> fields{
        {"name", ui->nameField},       {"dna", ui->dnaField},     {"religion", ui->religionField},
        {"culture", ui->cultureField}, {"dynasty", ui->dynField}, {"birth", ui->bdayField},
        {"death", ui->deathdayField}};
    const QHash<QString, QAction *> actions{
        {"character index", ui->actionChange_character_index},
        {"toggle dna field", ui->actionToggle_DNA_field},
        {"toggle death field", ui->actionToggle_Death_date_field},
        {"reload", ui->actionReload_Text_not_file},
        {"open", ui->actionOpen_Characters},
        {"import", ui->actionImport_Characters}};
    // A kind missing from a hash yields a null pointer, so the chain moves on from fields to
    // actions and then to the special cases.
    if (QLineEdit *edit = fields.value(kind))
        field(edit);
    else if (QAction *action = actions.value(kind))
        action->trigger();
    else if (kind == "female")
        QTest::mouseClick(ui->female_checkBox, Qt::LeftButton, {},
                          ui->female_checkBox->rect().bottomLeft() + QPoint(8, -8));
    else if (kind == "manual traits")
        ui->rtraits_checkBox->click();
    else if (kind == "dna from id")
        ui->dna_checkBox->click();
    else if (kind == "trait") {
        // Takes the first visible button that has an object name, since trait buttons carry the
        // trait as their name. They must be showing, so the caller has to turn manual traits on
        // beforehand.
        QPushButton *button = nullptr;
        for (QPushButton *each : ui->traitTabs->currentWidget()->findChildren<QPushButton *>()) {
            if (!button && each->isVisible() && !each->objectName().isEmpty())
                button = each;
        }
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    } else if (kind == "add character")
        QTest::mouseClick(ui->addCharacter, Qt::LeftButton);
    else if (kind == "close the window") {
        // The close has to be refused, so this kind fits only where the question will be answered
        // No.
        QVERIFY(!frame->close());
        QVERIFY(frame->isVisible());
    } else if (kind == "undo") {
        // With the focus in a text field, Ctrl+Z would undo typing in that field and not reach the
        // characters' history.
        ui->familyTreeView->setFocus();
        QTest::keyClick(ui->familyTreeView, Qt::Key_Z, Qt::ControlModifier);
    } else if (kind == "redo") {
        ui->actionRedo->trigger();
    } else if (kind == "arrange tree") {
        ui->actionArrange_Tree->trigger();
    } else if (kind == "tree: spouse" || kind == "tree: parent") {
        // Must exist before the drag, since dropping one token on the other opens the menu it
        // answers. Exactly one menu may have been seen.
        MenuAnswers answers({kind == "tree: spouse" ? "Set as spouse" : "Set as parent"});
        drag(*main, alix, hugh->sceneBoundingRect().center());
        QCOMPARE(answers.seen.size(), 1);
    } else if (kind == "tree: remove parents" || kind == "tree: remove character") {
        MenuAnswers answers(
            {kind == "tree: remove parents" ? "Remove Parents" : "Remove character"});
        click(*main, hugh->sceneBoundingRect().center(), Qt::RightButton);
        QCOMPARE(answers.seen.size(), 1);
    } else if (kind == "tree: move") {
        drag(*main, alix, alix->sceneBoundingRect().center() + QPointF(0, 60));
    } else
        QFAIL(qPrintable("no such change: " + kind));
}

void TestPaneEditing::declinedSheetEditChangesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("dialogsBefore"); // answered before the question
    const QStringList none;
    // These strings have to match the kinds known to changeAwayFromThePane. "character index" gets
    // a row of its own because its number dialog comes up ahead of the question.
    const QStringList kinds{"name",
                            "dna",
                            "religion",
                            "culture",
                            "dynasty",
                            "birth",
                            "death",
                            "female",
                            "manual traits",
                            "trait",
                            "dna from id",
                            "add character",
                            "toggle dna field",
                            "toggle death field",
                            "reload",
                            "open",
                            "import",
                            "close the window",
                            "undo",
                            "redo",
                            "arrange tree",
                            "tree: spouse",
                            "tree: parent",
                            "tree: remove parents",
                            "tree: remove character",
                            "tree: move"};
    for (const QString &kind : kinds)
        QTest::newRow(qPrintable(kind)) << kind << none;
    QTest::newRow("character index") << "character index" << QStringList{"Change Character Index"};
}

// Declined, a change of the characters from anywhere but the pane is not
// made at all: not in the records, the tree, the sheet, the history or the
// unsaved mark; and what was typed into the pane is applied once it reads.
void TestPaneEditing::declinedSheetEditChangesNothing()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, dialogsBefore);
    Character *alix = byScriptId(*main, "930003");
    main->selectCharacter(alix->id);
    if (kind == "trait") {
        main->ui->rtraits_checkBox->click();
        QVERIFY(main->ui->traitTabs->isVisible());
    }
    // Undo and redo need something to work on, so one sheet change is made first, and for redo it
    // is undone again. This has to happen while the pane still reads; later the window would ask.
    if (kind == "undo" || kind == "redo") {
        TestSupport::retype(main->ui->religionField, "catholic");
        QVERIFY(main->history.stack().canUndo());
    }
    if (kind == "redo") {
        main->ui->actionUndo->trigger();
        QVERIFY(main->history.stack().canRedo());
    }
    if (kind == "arrange tree") {
        // Somewhere the layout does not put it.
        TreeFixture::tokenOf(*main, alix)->setPos(-400, -400);
        main->history.commitMoves();
    }
    // A value that reads, and a line that does not.
    QVERIFY(select("\tname = Alix\n", true));
    // The first line would read on its own, but it must not be applied while the second makes the
    // text unreadable. It turns up at the end of the test, when the brace is gone and the culture
    // becomes saxon.
    type("\tculture = saxon\n\tmother = {\n");
    settle(false);
    QVERIFY(hasWavyMark());
    const QString typed = paneText();
    // The state is recorded after the typing has settled, so a difference found later can only
    // come from the declined change.
    const QStringList before = held(*main);
    const int steps = main->history.stack().count();
    const int stepIndex = main->history.stack().index();
    const bool modified = main->charactersModified;
    const QString sheetTitle = main->ui->groupBox_2->title();
    QHash<QString, QPointF> places;
    for (auto it = main->tokenMap.cbegin(); it != main->tokenMap.cend(); ++it)
        places.insert(it.key(), it.value()->pos());
    const QStringList parentLines = main->parentLines.keys();
    const QStringList spouseLines = main->spouseLines.keys();
    const qsizetype dialogsSeen = dialogs->titles().size();

    QList<TestSupport::ModalAnswer::Handler> answers;
    for (qsizetype i = 0; i < dialogsBefore.size(); ++i) {
        // Enters 77 and accepts, so that declining the question afterwards has a real change of
        // index to hold back.
        answers << [](QWidget *modal) {
            auto *input = qobject_cast<QInputDialog *>(modal);
            QVERIFY(input);
            input->setIntValue(77);
            input->accept();
        };
    }
    // Last in the queue, because the question comes after the dialogs that belong to the change
    // itself.
    answers << press(QMessageBox::No);
    dialogs->answer(answers);
    changeAwayFromThePane(kind);
    QTRY_COMPARE(dialogs->titles().size(), dialogsSeen + dialogsBefore.size() + 1);
    QCOMPARE(dialogs->titles().mid(dialogsSeen), dialogsBefore + QStringList{"Script edits"});
    // Lets events still waiting run and then counts once more, so that a second question opened
    // late is noticed.
    QCoreApplication::processEvents();
    QCOMPARE(dialogs->titles().size(), dialogsSeen + dialogsBefore.size() + 1);

    QCOMPARE(held(*main), before);
    QCOMPARE(paneText(), typed);
    QVERIFY(hasWavyMark());
    QCOMPARE(main->history.stack().count(), steps);
    QCOMPARE(main->history.stack().index(), stepIndex);
    QCOMPARE(main->charactersModified, modified);
    QCOMPARE(main->ui->groupBox_2->title(), sheetTitle);
    QCOMPARE(main->tokenMap.size(), places.size());
    for (auto it = places.cbegin(); it != places.cend(); ++it)
        QCOMPARE(main->tokenMap.value(it.key())->pos(), it.value());
    QCOMPARE(main->parentLines.keys(), parentLines);
    QCOMPARE(main->spouseLines.keys(), spouseLines);
    // The sheet shows the active record as it is (a click on the tree
    // selects).
    alix = main->activeCharacter();
    QVERIFY(alix);
    // On the tree a click or drag may select another character, so only the other kinds must leave
    // Alix active.
    if (!kind.startsWith("tree:"))
        QCOMPARE(alix, byScriptId(*main, "930003"));
    QCOMPARE(main->ui->nameField->text(), alix->name);
    QCOMPARE(main->ui->dnaField->text(), alix->dna);
    QCOMPARE(main->ui->religionField->text(), alix->religion);
    QCOMPARE(main->ui->cultureField->text(), alix->culture);
    QCOMPARE(main->ui->dynField->text(), alix->dynasty);
    QCOMPARE(main->ui->bdayField->text(), alix->birth);
    QCOMPARE(main->ui->deathdayField->text(), alix->death);
    QCOMPARE(main->ui->female_checkBox->isChecked(), alix->sex == "female");
    QCOMPARE(main->ui->rtraits_checkBox->isChecked(), alix->disallowRandomTraits);
    for (const QPushButton *button : main->ui->traitTabs->findChildren<QPushButton *>())
        QCOMPARE(button->isChecked(), alix->traits.contains(button->objectName()));
    // A click flips a checkbox or a checkable action before the window can ask, so a declined
    // change has to set it back.
    QVERIFY(!main->ui->dna_checkBox->isChecked());
    QVERIFY(!main->ui->dnaField->isReadOnly());
    QVERIFY(!main->ui->actionToggle_DNA_field->isChecked());
    QVERIFY(!main->ui->actionToggle_Death_date_field->isChecked());

    // Nothing typed is lost: mended, the pane is read and applied.
    main->ui->tabWidget->setCurrentWidget(main->ui->tab);
    QVERIFY(select("\tmother = {\n"));
    QTest::keyClick(pane(), Qt::Key_Backspace);
    settle(false);
    QVERIFY(!hasWavyMark());
    QCOMPARE(byScriptId(*main, "930003")->culture, QStringLiteral("saxon"));
    verifyPaneReadsAsHeld();
    // The index is used and not the count, because pushing a step drops those that were undone.
    // With one step made and undone, the count is 1 and the index 0; the new step replaces the
    // undone one and the count is 0 + 1 = 1. With nothing undone both are equal and the count
    // grows by one.
    QCOMPARE(main->history.stack().count(), stepIndex + 1);
    QCOMPARE(main->history.stack().undoText(), QStringLiteral("Edit script"));
}

// The menu entry must bring back the text from before the typing, exactly, and clear both the mark
// and the line in the problems panel.
void TestPaneEditing::discardFromTheContextMenu()
{
    const QString textBefore = paneText();
    QVERIFY(select("\tname = Alix\n", true));
    type("\tmother = {\n");
    settle(false);
    QVERIFY(hasWavyMark());

    bool found = false;
    // Set up before the event is sent, as the menu it has to answer opens in response to that
    // event.
    TestSupport::PopupAnswer answer(
        [&](QMenu *menu) { found = TestSupport::triggerMenuEntry(menu, "Discard script edits"); });
    const QPoint at = pane()->cursorRect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, pane()->viewport()->mapToGlobal(at));
    // Sent to the viewport and not to the pane, since in a scroll area that is the widget which
    // receives mouse and context menu events.
    QCoreApplication::sendEvent(pane()->viewport(), &event);
    QTRY_VERIFY(answer.answered());
    QVERIFY(found);
    QCOMPARE(paneText(), textBefore);
    QVERIFY(!hasWavyMark());
    QVERIFY(main->ui->problemsPanel->scriptErrorLine()->isHidden());
    verifyPaneReadsAsHeld();
}

// Typing on after an error moves its mark with the text, or takes it away
// when the text there is typed over, before the pane is read again; the
// marks drawn anew meanwhile (a character selected) agree.
void TestPaneEditing::typedReferencesToOthers_data()
{
    QTest::addColumn<QString>("removeFirst"); // where Hugh (930002) is removed before
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("unknown"); // references that are errors
    // No block in the opened file has the id 140, and the file does not mention it either, so the
    // reference is one error.
    QTest::newRow("new block, father no file names")
        << QString() << "\n}\n"
        << "\n930004 = {\n\tname = Ada\n\tfather = 140\n}\n"
        << 1;
    QTest::newRow("edited block, mother no file names") << QString() << "\tname = Alix\n"
                                                        << "\tmother = 777\n"
                                                        << 1;
    QTest::newRow("edited block, spouse no file names") << QString() << "\tname = Alix\n"
                                                        << "\t1090.1.1 = { add_spouse = 555 }\n"
                                                        << 1;
    QTest::newRow("a character removed in the pane") << "pane"
                                                     << "\tname = Alix\n"
                                                     << "\tmother = 930002\n"
                                                     << 1;
    QTest::newRow("a character removed on the tree") << "tree"
                                                     << "\tname = Alix\n"
                                                     << "\tmother = 930002\n"
                                                     << 1;
}

// A reference typed to a character that is not open is a slip, whether no
// file named it or the user removed that character: only an opened file
// brings references from outside.
void TestPaneEditing::typedReferencesToOthers()
{
    QFETCH(QString, removeFirst);
    QFETCH(QString, after);
    QFETCH(QString, typed);
    QFETCH(int, unknown);
    ProblemListModel *problems = main->ui->problemsPanel->model();
    // Counts by kind, as the comparison adds 1 for a match and 0 otherwise. Compared with
    // errorCount() at the end, it shows that the unknown references are the only errors.
    const auto unknownReferences = [&] {
        int count = 0;
        for (const Problem &problem : problems->problems())
            count += problem.kind == Problem::Kind::UnknownReference;
        return count;
    };
    QCOMPARE(unknownReferences(), 0);
    if (removeFirst == "tree") {
        changeAwayFromThePane("tree: remove character");
        QTRY_COMPARE(main->characters.size(), 2);
        main->ui->tabWidget->setCurrentWidget(main->ui->tab);
    } else if (removeFirst == "pane") {
        const qsizetype header = paneText().indexOf("930002 = {");
        // The 3 is the length of "\n}\n", so the selection takes in the closing brace and its line
        // feed.
        const qsizetype end = paneText().indexOf("\n}\n", header) + 3;
        QTextCursor block(pane()->document());
        block.setPosition(int(header));
        block.setPosition(int(end), QTextCursor::KeepAnchor);
        pane()->setFocus();
        pane()->setTextCursor(block);
        QTest::keyClick(pane(), Qt::Key_Delete);
        settle(false);
        QCOMPARE(main->characters.size(), 2);
    }
    QVERIFY(select(after, true));
    type(typed);
    settle(false);
    verifyPaneReadsAsHeld();
    QCOMPARE(unknownReferences(), unknown);
    QCOMPARE(problems->errorCount(), unknown);
}

// The index dialog takes the focus from the pane, which then reads the
// typing that removed the active character: the index goes nowhere.
void TestPaneEditing::indexDialogOverARemovedBlock()
{
    main->selectCharacter(byScriptId(*main, "930003")->id);
    const qsizetype header = paneText().indexOf("930003 = {");
    QTextCursor block(pane()->document());
    block.setPosition(int(header));
    block.setPosition(int(paneText().indexOf("\n}\n", header) + 3), QTextCursor::KeepAnchor);
    pane()->setFocus();
    pane()->setTextCursor(block);
    QTest::keyClick(pane(), Qt::Key_Delete);
    // Still three records: neither has the pause passed nor the focus moved, so the deletion has
    // not been read yet. The dialog opened next is what sets that off.
    QCOMPARE(main->characters.size(), 3);

    dialogs->answer({[](QWidget *modal) {
        auto *input = qobject_cast<QInputDialog *>(modal);
        QVERIFY(input);
        input->setIntValue(77);
        input->accept();
    }});
    main->ui->actionChange_character_index->trigger();
    QCOMPARE(dialogs->titles().size(), 2);
    QCOMPARE(main->characters.size(), 2);
    // The record meant to receive the index went away while the dialog was open, and the number
    // must not land on one of the others instead.
    for (const Character *record : main->characters)
        QVERIFY(record->index != 77);
    verifyPaneReadsAsHeld();
}

// Apart from the settle calls at the start and end, nothing here waits for a reading, so the
// checks between them show what the window does with an old mark while text is being typed.
// Selecting a character redraws the marks and must not put them back at the old place.
void TestPaneEditing::errorMarkFollowsTheTyping()
{
    QVERIFY(select("\tname = Alix\n", true));
    type("\t= 1\n");
    settle(false);
    const int at = wavyMarkAt();
    QVERIFY(at >= 0);
    const QString marked = paneText().mid(at, 1);

    QVERIFY(select("# Barons", true));
    type(" and counts");
    main->selectCharacter(byScriptId(*main, "930001")->id);
    // " and counts" is 11 characters typed ahead of the mark, so a mark at position 100 has to be
    // at 111 now.
    QCOMPARE(wavyMarkAt(), at + 11);
    QCOMPARE(paneText().mid(wavyMarkAt(), 1), marked);
    // Typing after it leaves it where it is.
    QVERIFY(select("\t1072.3.3", true));
    type(" ");
    main->selectCharacter(byScriptId(*main, "930002")->id);
    QCOMPARE(wavyMarkAt(), at + 11);

    // Typed over: no mark until the pane is read again.
    QTextCursor over(pane()->document());
    // Selects the marked character, moved on by the 11 typed ones. The brace typed over it turns
    // "\t= 1" into "\t{ 1".
    over.setPosition(at + 11);
    over.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    pane()->setTextCursor(over);
    type("{");
    QVERIFY(!hasWavyMark());
    main->selectCharacter(byScriptId(*main, "930003")->id);
    QVERIFY(!hasWavyMark());
    settle(false);
    // Read again, it still does not read: marked where it is now.
    QVERIFY(hasWavyMark());
    // The search finds the tab in front of the brace, so the new mark lies at the brace or after
    // it.
    QVERIFY(wavyMarkAt() > paneText().indexOf("\t{ 1"));
}

void TestPaneEditing::blockShownWhereItStandsNow_data()
{
    QTest::addColumn<QString>("typed"); // before the first block
    QTest::addColumn<bool>("reads");
    QTest::newRow("not read yet") << "# the march\n# of the north\n" << true;
    QTest::newRow("does not read") << "# the march\n= {\n" << false;
}

// Asks for a character's block while the text above it has changed and has not been read yet. The
// typed comment lines of the first row are 12 + 15 = 27 characters, so a position remembered from
// the last reading would be 27 short.
void TestPaneEditing::blockShownWhereItStandsNow()
{
    QFETCH(QString, typed);
    QFETCH(bool, reads);
    QVERIFY(select("930001 = {"));
    QTextCursor start = pane()->textCursor();
    start.clearSelection();
    pane()->setTextCursor(start);
    type(typed);
    const QString id = byScriptId(*main, "930003")->id;
    INVOKE(main, "showCharacterBlock", Q_ARG(QString, id));
    // At the block's start: its header, or blank lines before it.
    const int at = pane()->textCursor().position();
    const int header = int(paneText().indexOf("930003 = {"));
    // The text between the cursor and the header may hold nothing but white space, so the cursor
    // may stand on blank lines in front of the block but not inside the one before it.
    QVERIFY2(at <= header && paneText().mid(at, header - at).trimmed().isEmpty(),
             qPrintable(QStringLiteral("%1 %2").arg(at).arg(header)));
    QCOMPARE(main->activeCharacter()->id, id);
    QCOMPARE(hasWavyMark(), !reads);
    QVERIFY(paneText().contains(typed));
    if (reads)
        verifyPaneReadsAsHeld();
}

// Forty steps in random order, with the pane and the records compared after each one, to find
// edits that work alone but not after others.
void TestPaneEditing::randomMixOfSheetAndPaneEdits()
{
    // A fixed seed gives the same sequence in each run, so a failure can be repeated, and the tag
    // tells at which step it came.
    QRandomGenerator random(20);
    // Counts up from well above the ids in the opened file, so a new block does not repeat an
    // existing id.
    int next = 930010;
    for (int step = 0; step < 40; ++step) {
        const QString tag = QStringLiteral("step %1").arg(step);
        // 0 renames in the sheet, 1 adds a block, 2 removes one, and 3 and 4 type a value. A 2
        // with two or fewer characters left also types a value, so the list does not fall below
        // two and there is someone to pick in the next step.
        const int what = random.bounded(5);
        // Fetched again at each step, since the steps add and remove characters.
        const QList<Character *> records = main->characters;
        Character *someone = records.at(random.bounded(int(records.size())));
        const QString id = scriptId(*someone);
        if (what == 0) {
            // The sheet: a new name for someone.
            main->selectCharacter(someone->id);
            TestSupport::retype(main->ui->nameField, QStringLiteral("Sheet%1").arg(step));
        } else if (what == 1) {
            // The pane: a new block at the end.
            QTextCursor end(pane()->document());
            end.movePosition(QTextCursor::End);
            pane()->setFocus();
            pane()->setTextCursor(end);
            type(QStringLiteral("\n%1 = {\n\tname = New%2\n\tfather = %3\n}\n")
                     .arg(next++)
                     .arg(step)
                     .arg(id));
            settle(random.bounded(2) == 0);
        } else if (what == 2 && records.size() > 2) {
            // The pane: a block taken out.
            const QString text = paneText();
            // The line feed in front ties the match to the start of a line. It works for the first
            // block too, because the file opens with a comment line.
            const qsizetype header = text.indexOf(QLatin1Char('\n') + id + " = {");
            QVERIFY2(header >= 0, qPrintable(tag));
            const qsizetype end = text.indexOf(QStringLiteral("\n}\n"), header + 1);
            QVERIFY2(end >= 0, qPrintable(tag));
            QTextCursor block(pane()->document());
            block.setPosition(int(header + 1));
            block.setPosition(int(end + 2), QTextCursor::KeepAnchor);
            pane()->setFocus();
            pane()->setTextCursor(block);
            // The selection ends right behind the closing brace. Backspace removes the block and
            // Delete then the line feed that followed it.
            QTest::keyClick(pane(), Qt::Key_Backspace);
            QTest::keyClick(pane(), Qt::Key_Delete);
            settle(random.bounded(2) == 0);
        } else {
            // The pane: a value typed into someone's block.
            const QTextCursor header = pane()->document()->find(id + " = {");
            QVERIFY2(!header.isNull(), qPrintable(tag));
            QTextCursor at = header;
            at.movePosition(QTextCursor::EndOfBlock);
            pane()->setFocus();
            pane()->setTextCursor(at);
            // The cursor is at the end of the header line, so the line feed comes first and the
            // value gets a line of its own inside the block.
            type(QStringLiteral("\n\tculture = c%1").arg(step));
            settle(random.bounded(2) == 0);
        }
        QVERIFY2(!hasWavyMark(), qPrintable(tag));
        QCOMPARE(readBack(paneText()), held(*main));
        QCOMPARE(main->tokenMap.size(), main->characters.size());
    }
}

using ClipboardFill = std::function<void(QClipboard *)>;
// Lets the function type travel in a test data column, which stores its values by meta type.
Q_DECLARE_METATYPE(ClipboardFill)

void TestPaneEditing::pasteTakesOnlyText_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<ClipboardFill>("fill");
    QTest::addColumn<QString>("pasted");
    // Ways to fill the clipboard, of which only the last holds text to paste. The clipboard takes
    // over the QMimeData objects handed to it, so they are not deleted here.
    const QList<QPair<const char *, ClipboardFill>> fills = {
        {"cleared", [](QClipboard *clipboard) { clipboard->clear(); }},
        {"empty data", [](QClipboard *clipboard) { clipboard->setMimeData(new QMimeData); }},
        {"an image",
         [](QClipboard *clipboard) {
             auto *data = new QMimeData;
             data->setImageData(QImage(4, 4, QImage::Format_RGB32));
             clipboard->setMimeData(data);
         }},
        {"empty text",
         [](QClipboard *clipboard) {
             auto *data = new QMimeData;
             data->setText(QString());
             clipboard->setMimeData(data);
         }},
        {"text", [](QClipboard *clipboard) { clipboard->setText(QStringLiteral("pasted")); }},
    };
    // These are the object names of the two text editors, which the test uses to find them. With
    // five fills each, that makes ten rows, named like "characterSheet, an image".
    for (const char *editor : {"characterSheet", "openFileEdit"}) {
        for (const auto &[name, fill] : fills) {
            QTest::addRow("%s, %s", editor, name)
                << QString::fromLatin1(editor) << fill
                << QString::fromLatin1(qstrcmp(name, "text") == 0 ? "pasted" : "");
        }
    }
}

// Ctrl+V in either text pane pastes text, and nothing but text: whatever
// else the clipboard holds, the typed text stays as it is.
void TestPaneEditing::pasteTakesOnlyText()
{
    QFETCH(QString, editor);
    QFETCH(ClipboardFill, fill);
    QFETCH(QString, pasted);
    FIND_CHILD(QPlainTextEdit, edit, main, editor);
    edit->setFocus();
    // With the cursor at the end and nothing selected, a paste can only add behind the typed text,
    // so the result can be checked as "before" plus the pasted part. Where that part is empty, the
    // text must be unchanged.
    edit->moveCursor(QTextCursor::End);
    QTest::keyClicks(edit, QStringLiteral("typed "));
    const QString before = edit->toPlainText();
    fill(QGuiApplication::clipboard());
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->toPlainText(), before + pasted);
}

// Provides main() with a QApplication, which widgets need. The moc output is included after it
// because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestPaneEditing)
#include "tst_paneediting.moc"
