#include "app/windowframe.h"
#include "characters/character.h"
#include "characters/characterregistry.h"
#include "familytree/charactertoken.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/problemspanel.h"
#include "mainwindow/ui_mainwindow.h"
#include "scriptfile/characterfile.h"
#include "support/charactersummary.h"
#include "support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QGraphicsPathItem>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

using TestSupport::chooseFile;
using TestSupport::press;

namespace {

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
    void discardFromTheContextMenu();
    void randomMixOfSheetAndPaneEdits();

private:
    MainWindow *main = nullptr;
    WindowFrame *frame = nullptr;
    TestSupport::DialogQueue *dialogs = nullptr;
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
};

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
    dialogs->answer({chooseFile(path)});
    main->ui->actionOpen_Characters->trigger();
    QCOMPARE(main->characters.size(), 3);
    main->ui->tabWidget->setCurrentWidget(main->ui->tab);
    // The file dialog took the activation; focus changes need it back.
    frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame));
    verifyPaneReadsAsHeld();
}

void TestPaneEditing::cleanup()
{
    delete dialogs;
    delete frame; // owns the main window
    main = nullptr;
    frame = nullptr;
}

bool TestPaneEditing::select(const QString &what, bool atEnd)
{
    const qsizetype at = paneText().indexOf(what);
    if (at < 0)
        return false;
    QTextCursor cursor(pane()->document());
    cursor.setPosition(int(at));
    cursor.setPosition(int(at + what.size()), QTextCursor::KeepAnchor);
    if (atEnd)
        cursor.clearSelection();
    pane()->setFocus();
    pane()->setTextCursor(cursor);
    return true;
}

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

void TestPaneEditing::settle(bool byFocus)
{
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

void TestPaneEditing::verifyPaneReadsAsHeld()
{
    QCOMPARE(readBack(paneText()), held(*main));
    for (const Character *c : main->characters)
        QVERIFY(main->tokenMap.contains(c->id));
    QCOMPARE(main->tokenMap.size(), main->characters.size());
}

bool TestPaneEditing::hasWavyMark() const
{
    for (const QTextEdit::ExtraSelection &mark : pane()->extraSelections()) {
        if (mark.format.underlineStyle() == QTextCharFormat::WaveUnderline)
            return true;
    }
    return false;
}

void TestPaneEditing::typedEditAppliesAndUndoes_data()
{
    QTest::addColumn<QString>("find");
    QTest::addColumn<bool>("atEnd");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected"); // a line of held()
    QTest::addColumn<QString>("kept");     // text the pane keeps as typed
    QTest::addColumn<int>("count");

    QTest::newRow("value") << "\"Hugh the Elder\"" << false << "\"Hugh the Old\""
                           << "930001|Hugh the Old||930100||||||1040.1.1||||" << QString() << 3;
    QTest::newRow("trait") << "\tname = Hugh\n"
                           << true << "\ttrait = brave\n"
                           << "930002|Hugh|||||||brave|1070.2.2||930001||" << QString() << 3;
    QTest::newRow("link") << "\tname = Alix\n"
                          << true << "\tfather = 930001\n"
                          << "930003|Alix|female|||||||1072.3.3||930001||" << QString() << 3;
    QTest::newRow("new block") << "\n}\n"
                               << true << "\n930004 = {\n\tname = Ada\n\tmother = 930003\n}\n"
                               << "930004|Ada|||||||||||930003|" << QString() << 4;
    QTest::newRow("removed block")
        << "930001 = {\n\tname = \"Hugh the Elder\"\n\tdynasty = 930100\n\tmartial = 8\n"
           "\t1040.1.1 = { birth = yes }\n}\n"
        << false << QString() << "930002|Hugh||||||||1070.2.2||||" << QString() << 2;
    QTest::newRow("unknown key") << "martial = 8" << false << "martial = 9"
                                 << "930001|Hugh the Elder||930100||||||1040.1.1||||"
                                 << "martial = 9" << 3;
    QTest::newRow("comment") << "\tname = Hugh\n"
                             << true << "\t# the heir\n"
                             << "930002|Hugh||||||||1070.2.2||930001||"
                             << "# the heir" << 3;
}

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
    type(typed);
    settle(QTest::currentDataTag() == QByteArray("value") ||
           QTest::currentDataTag() == QByteArray("new block"));

    QCOMPARE(main->characters.size(), count);
    QVERIFY2(held(*main).contains(expected), qPrintable(held(*main).join('\n')));
    verifyPaneReadsAsHeld();
    QCOMPARE(main->history.stack().count(), undoBefore + 1);
    QCOMPARE(main->history.stack().undoText(), QStringLiteral("Edit script"));
    if (!kept.isEmpty())
        QVERIFY(paneText().contains(kept));
    if (QTest::currentDataTag() == QByteArray("link")) {
        QVERIFY(main->parentLines.contains(byScriptId(*main, "930003")->id));
    }
    if (QTest::currentDataTag() == QByteArray("new block")) {
        Character *ada = byScriptId(*main, "930004");
        QVERIFY(ada);
        QVERIFY(main->tokenMap.contains(ada->id));
        QVERIFY(main->parentLines.contains(ada->id));
    }

    // A sheet edit of another character leaves the typed text as it is.
    if (!kept.isEmpty()) {
        main->selectCharacter(byScriptId(*main, "930003")->id);
        TestSupport::retype(main->ui->nameField, "Alice");
        QVERIFY(paneText().contains(kept));
        verifyPaneReadsAsHeld();
        main->ui->actionUndo->trigger();
    }

    // Undone with the focus outside the text panes.
    main->ui->familyTreeView->setFocus();
    QTest::keyClick(main->ui->familyTreeView, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(held(*main), before);
    QCOMPARE(main->characters.size(), 3);
    QCOMPARE(main->tokenMap.size(), 3);
    QCOMPARE(main->parentLines.size(), 1);
    verifyPaneReadsAsHeld();
    QCOMPARE(readBack(paneText()), readBack(textBefore));
}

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

void TestPaneEditing::sheetEditOverUnreadTextAsks_data()
{
    QTest::addColumn<bool>("discard");
    QTest::newRow("keep the typed text") << false;
    QTest::newRow("discard it") << true;
}

void TestPaneEditing::sheetEditOverUnreadTextAsks()
{
    QFETCH(bool, discard);
    QVERIFY(select("\tname = Alix\n", true));
    type("\tmother = {\n");
    settle(true);
    QVERIFY(hasWavyMark());

    main->selectCharacter(byScriptId(*main, "930003")->id);
    dialogs->answer({press(discard ? QMessageBox::Yes : QMessageBox::No)});
    TestSupport::retype(main->ui->nameField, "Alice");
    QCOMPARE(dialogs->titles().size(), 2); // the file dialog, then the question
    QCOMPARE(dialogs->titles().last(), QStringLiteral("Script edits"));
    QCOMPARE(byScriptId(*main, "930003")->name, QStringLiteral("Alice"));
    if (discard) {
        QVERIFY(!paneText().contains("mother = {"));
        QVERIFY(!hasWavyMark());
        verifyPaneReadsAsHeld();
        return;
    }
    // Kept: the pane shows what was typed, and asks no more.
    QVERIFY(paneText().contains("\tmother = {\n"));
    TestSupport::retype(main->ui->cultureField, "frankish");
    QCOMPARE(dialogs->titles().size(), 2);
    QVERIFY(paneText().contains("\tmother = {\n"));
    // Once it reads, the characters follow the pane.
    QVERIFY(select("\tmother = {\n"));
    QTest::keyClick(pane(), Qt::Key_Backspace);
    settle(false);
    QVERIFY(!hasWavyMark());
    verifyPaneReadsAsHeld();
}

void TestPaneEditing::discardFromTheContextMenu()
{
    const QString textBefore = paneText();
    QVERIFY(select("\tname = Alix\n", true));
    type("\tmother = {\n");
    settle(false);
    QVERIFY(hasWavyMark());

    bool found = false;
    TestSupport::PopupAnswer answer(
        [&](QMenu *menu) { found = TestSupport::triggerMenuEntry(menu, "Discard script edits"); });
    const QPoint at = pane()->cursorRect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, pane()->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(pane()->viewport(), &event);
    QTRY_VERIFY(answer.answered());
    QVERIFY(found);
    QCOMPARE(paneText(), textBefore);
    QVERIFY(!hasWavyMark());
    QVERIFY(main->ui->problemsPanel->scriptErrorLine()->isHidden());
    verifyPaneReadsAsHeld();
}

void TestPaneEditing::randomMixOfSheetAndPaneEdits()
{
    QRandomGenerator random(20);
    int next = 930010;
    for (int step = 0; step < 40; ++step) {
        const QString tag = QStringLiteral("step %1").arg(step);
        const int what = random.bounded(5);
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
            const qsizetype header = text.indexOf(QLatin1Char('\n') + id + " = {");
            QVERIFY2(header >= 0, qPrintable(tag));
            const qsizetype end = text.indexOf(QStringLiteral("\n}\n"), header + 1);
            QVERIFY2(end >= 0, qPrintable(tag));
            QTextCursor block(pane()->document());
            block.setPosition(int(header + 1));
            block.setPosition(int(end + 2), QTextCursor::KeepAnchor);
            pane()->setFocus();
            pane()->setTextCursor(block);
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
            type(QStringLiteral("\n\tculture = c%1").arg(step));
            settle(random.bounded(2) == 0);
        }
        QVERIFY2(!hasWavyMark(), qPrintable(tag));
        QCOMPARE(readBack(paneText()), held(*main));
        QCOMPARE(main->tokenMap.size(), main->characters.size());
    }
}

QTEST_MAIN(TestPaneEditing)
#include "tst_paneediting.moc"
