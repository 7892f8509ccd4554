/*
 * Drives a real MainWindow with simulated clicks and key presses to check that the tree, the
 * script pane and the sheet agree on which character is active. Before each test, and each data
 * row, init builds a new window holding Aldo, Berta and Carl, with Carl active because he was
 * added last; cleanup deletes it. The tests then select by token or by a click in the pane, and
 * verifyActive compares title, tokens, marked text and fields with the record. Window snapshots
 * taken before and after show that selecting alters nothing they cover.
 */
#include "characters/character.h"
#include "characters/scripttext.h"
#include "familytree/charactertoken.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/ui_mainwindow.h"
#include "support/generatedfile.h"
#include "support/testsupport.h"
#include "support/treefixture.h"
#include "support/windowsnapshot.h"

#include <QCheckBox>
#include <QFile>
#include <QGraphicsView>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using TestSupport::retype;

// Making any character the active one, from the tree and from the script
// pane, and editing it from the sheet.
class TestSelection : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void clickOnTokenSelects();
    void cursorInBlockSelects_data();
    void cursorInBlockSelects();
    void selectedCharacterIsEdited();
    void selectingShowsBoxesAndTraits();
    void addCharacterMakesTheNewOneActive();
    void paneFollowsTheActiveCharacter_data();
    void paneFollowsTheActiveCharacter();

private:
    MainWindow *window = nullptr;
    Ui_MainWindow *ui = nullptr;
    // The example character retyped as Aldo of house, then Berta (female,
    // brave, manual traits) and Carl, added from the sheet.
    Character *aldo = nullptr;
    Character *berta = nullptr;
    Character *carl = nullptr;

    void addFromSheet(const QString &name);
    void clickToken(const Character *record);
    // Everything the active character shows: the sheet's title, the
    // highlighted tokens and the pane's marked text.
    void verifyActive(const Character *record);
    // The text a full rebuild writes for the records as they are.
    QString rebuiltText() const;
};

void TestSelection::init()
{
    window = new MainWindow();
    ui = window->ui;
    window->resize(1100, 800);
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window));
    // A key press flips the box whatever its state, so it is sent only when the starting example
    // is female; Aldo ends up male either way.
    if (ui->female_checkBox->isChecked())
        QTest::keyClick(ui->female_checkBox, Qt::Key_Space);
    retype(ui->nameField, "Aldo");
    retype(ui->dynField, "house");
    retype(ui->bdayField, "1050.1.1");
    aldo = window->characters.first();

    addFromSheet("Berta");
    berta = window->activeCharacter();
    // Adding makes the new character active, so these presses reach Berta and not Aldo. The trait
    // box comes before the click on brave because the buttons can be clicked only while their tabs
    // are shown.
    QTest::keyClick(ui->female_checkBox, Qt::Key_Space);
    QTest::keyClick(ui->rtraits_checkBox, Qt::Key_Space);
    ui->traitTabs->setCurrentWidget(ui->brave->parentWidget());
    QTest::mouseClick(ui->brave, Qt::LeftButton);

    addFromSheet("Carl");
    carl = window->activeCharacter();
    QCOMPARE(window->characters.size(), 3);
    QCOMPARE(berta->traits, QStringList{"brave"});
}

void TestSelection::cleanup()
{
    delete window;
    window = nullptr;
}

// As a user does: the new character starts as a copy of the sheet, then
// gets its own name.
void TestSelection::addFromSheet(const QString &name)
{
    QTest::mouseClick(ui->addCharacter, Qt::LeftButton);
    retype(ui->nameField, name);
}

void TestSelection::clickToken(const Character *record)
{
    // The click must land on a visible view, so the page with the tree is made current first and
    // the token is scrolled into sight. The sheet's page comes back at the end for the checks and
    // the typing that follow.
    ui->tabWidget->setCurrentWidget(ui->tab_2);
    CharacterToken *token = window->tokenMap.value(record->id);
    ui->familyTreeView->ensureVisible(token);
    TreeFixture::click(*window, token->sceneBoundingRect().center(), Qt::LeftButton);
    ui->tabWidget->setCurrentWidget(ui->tab);
}

QString TestSelection::rebuiltText() const
{
    ScriptText fresh;
    // A new ScriptText carries nothing over from earlier edits, so a difference from the pane's
    // text points to an update the window missed or applied wrongly.
    fresh.update(window->characters, window->characterMap, {});
    return fresh.text();
}

void TestSelection::verifyActive(const Character *record)
{
    QCOMPARE(window->activeCharacter(), record);
    QCOMPARE(ui->groupBox->title(), QStringLiteral("Character: ") + scriptId(*record));
    // Goes over all records, so a token left highlighted from the previous selection fails as
    // surely as a missing highlight.
    for (const Character *other : std::as_const(window->characters))
        QCOMPARE(window->tokenMap.value(other->id)->isHighlighted(), other == record);
    const QList<QTextEdit::ExtraSelection> marks = ui->characterSheet->extraSelections();
    QCOMPARE(marks.size(), 1);
    const QString block = ScriptText::blockText(*record, window->characterMap);
    // QTextCursor gives line ends as U+2029, so they are turned back into line feeds. The marked
    // range stops before the block's last line feed, which is why one is added before comparing
    // with blockText.
    QCOMPARE(marks.first().cursor.selectedText().replace(QChar::ParagraphSeparator, '\n') + '\n',
             block);
    QCOMPARE(ui->nameField->text(), record->name);
    QCOMPARE(ui->dynField->text(), record->dynasty);
    QCOMPARE(ui->bdayField->text(), record->birth);
}

void TestSelection::clickOnTokenSelects()
{
    verifyActive(carl);
    const WindowSnapshot before = WindowSnapshot::of(*window);
    const bool modified = window->charactersModified;

    clickToken(aldo);
    verifyActive(aldo);
    clickToken(berta);
    verifyActive(berta);

    // Selecting changes nothing but the marks (tokens keep their places).
    QCOMPARE(WindowSnapshot::of(*window).difference(before), QString());
    // Compared with its earlier value and not with false, since init's own typing has already
    // edited the characters.
    QCOMPARE(window->charactersModified, modified);
}

void TestSelection::cursorInBlockSelects_data()
{
    QTest::addColumn<int>("who");   // 0 Aldo, 1 Berta
    QTest::addColumn<int>("where"); // offset into the block: header, middle, last brace

    // No row names Carl: he is active when the test starts, so a click on his block would prove
    // nothing.
    QTest::newRow("header of the first") << 0 << 0;
    QTest::newRow("inside the first") << 0 << -2;
    QTest::newRow("inside the second") << 1 << -2;
    QTest::newRow("closing brace of the second") << 1 << -1;
}

void TestSelection::cursorInBlockSelects()
{
    QFETCH(int, who);
    QFETCH(int, where);
    const Character *target = who == 0 ? aldo : berta;
    const WindowSnapshot before = WindowSnapshot::of(*window);

    const QString text = ui->characterSheet->toPlainText();
    const QString block = ScriptText::blockText(*target, window->characterMap);
    const int start = int(text.indexOf(block));
    // The block must stand in the pane word for word, as the click counts from this position. A
    // block of 120 characters found at 200 is clicked at 260 for the middle and at 201 for the
    // header.
    QVERIFY(start >= 0);
    // -1: just before the closing brace; -2: the middle of the block.
    const int offset = where == 0    ? 1
                       : where == -1 ? int(block.lastIndexOf('}'))
                                     : int(block.size()) / 2;
    TestSupport::clickInPane(ui->characterSheet, start + offset);
    verifyActive(target);
    QCOMPARE(WindowSnapshot::of(*window).difference(before), QString());
}

void TestSelection::selectedCharacterIsEdited()
{
    clickToken(aldo);
    retype(ui->nameField, "Aldous");
    retype(ui->dynField, "manor");
    QCOMPARE(aldo->name, QStringLiteral("Aldous"));
    QCOMPARE(aldo->dynasty, QStringLiteral("manor"));
    QCOMPARE(berta->name, QStringLiteral("Berta"));
    QCOMPARE(carl->name, QStringLiteral("Carl"));
    // Aldo's block is the first, so a longer name there moves the blocks behind it; the whole pane
    // is compared to catch damage to them.
    QCOMPARE(ui->characterSheet->toPlainText(), rebuiltText());
    QVERIFY(ui->characterSheet->toPlainText().contains("Aldous"));
    verifyActive(aldo);

    // Through the pane: Berta's block, then a trait button and a check box.
    const QString text = ui->characterSheet->toPlainText();
    const QString block = ScriptText::blockText(*berta, window->characterMap);
    // The text is read again after the edits because Berta's block has moved. Were it not found,
    // -1 + 3 would click position 2, in Aldo's block, and verifyActive would fail.
    TestSupport::clickInPane(ui->characterSheet, int(text.indexOf(block)) + 3);
    verifyActive(berta);
    ui->traitTabs->setCurrentWidget(ui->brave->parentWidget());
    QTest::mouseClick(ui->brave, Qt::LeftButton); // off again
    QTest::keyClick(ui->female_checkBox, Qt::Key_Space);
    QVERIFY(berta->traits.isEmpty());
    QVERIFY(berta->sex.isEmpty());
    QVERIFY(carl->sex.isEmpty());
    QCOMPARE(aldo->name, QStringLiteral("Aldous"));
    QCOMPARE(ui->characterSheet->toPlainText(), rebuiltText());
    verifyActive(berta);
}

void TestSelection::selectingShowsBoxesAndTraits()
{
    const WindowSnapshot before = WindowSnapshot::of(*window);
    clickToken(berta);
    QVERIFY(ui->female_checkBox->isChecked());
    QVERIFY(ui->rtraits_checkBox->isChecked());
    QVERIFY(ui->traitTabs->isVisible());
    QVERIFY(ui->brave->isChecked());

    // Going from Berta to Aldo shows that boxes and buttons are cleared as well as set. With
    // neither the flag nor traits, Aldo has no tabs to show.
    clickToken(aldo);
    QVERIFY(!ui->female_checkBox->isChecked());
    QVERIFY(!ui->rtraits_checkBox->isChecked());
    QVERIFY(!ui->traitTabs->isVisible());
    QVERIFY(!ui->brave->isChecked());
    // Berta keeps what the boxes no longer show.
    QCOMPARE(berta->sex, QStringLiteral("female"));
    QCOMPARE(berta->traits, QStringList{"brave"});
    QVERIFY(berta->disallowRandomTraits);
    QCOMPARE(WindowSnapshot::of(*window).difference(before), QString());
}

void TestSelection::addCharacterMakesTheNewOneActive()
{
    clickToken(aldo);
    addFromSheet("Dora");
    Character *dora = window->characters.last();
    QCOMPARE(dora->name, QStringLiteral("Dora"));
    QCOMPARE(dora->dynasty, QStringLiteral("house")); // copied from Aldo's sheet
    QCOMPARE(aldo->name, QStringLiteral("Aldo"));
    verifyActive(dora);
    retype(ui->bdayField, "1080");
    QCOMPARE(dora->birth, QStringLiteral("1080"));
    QCOMPARE(aldo->birth, QStringLiteral("1050.1.1"));
}

void TestSelection::paneFollowsTheActiveCharacter_data()
{
    QTest::addColumn<bool>("leftAtEnd");
    QTest::newRow("pane left at the top") << false;
    QTest::newRow("pane left at the end") << true;
}

// Selecting a character from the tree, editing it in the sheet, undoing and
// redoing the edit each bring its block into the pane's view, wherever the
// user left the pane.
void TestSelection::paneFollowsTheActiveCharacter()
{
    QFETCH(bool, leftAtEnd);
    QTemporaryDir dir;
    const QString path = dir.filePath("many.txt");
    QRandomGenerator random(7);
    GeneratedFile::Shape shape;
    shape.characters = 300;
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(GeneratedFile::encode(GeneratedFile::text(shape, random, 5000), shape));
    file.close();
    // QTest cannot drive the platform's own file dialog; Qt's dialog is a widget that can be
    // answered.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    TestSupport::DialogQueue dialogs;
    // The characters made at the start are not saved.
    dialogs.answer({TestSupport::press(QMessageBox::No), TestSupport::chooseFile(path)});
    ui->actionOpen_Characters->trigger();
    QCOMPARE(window->characters.size(), 300);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));

    QPlainTextEdit *pane = ui->characterSheet;
    // Record 150 of 300 lies far from both ends, so neither starting position of the pane shows
    // its block.
    Character *middle = window->characters.at(150);
    const auto leavePane = [&] {
        QScrollBar *bar = pane->verticalScrollBar();
        bar->setValue(leftAtEnd ? bar->maximum() : 0);
    };
    // Whether some of the active block (the marked text) is in the pane's
    // viewport.
    const auto activeBlockShown = [&] {
        const QList<QTextEdit::ExtraSelection> marks = pane->extraSelections();
        if (marks.size() != 1)
            return false;
        // cursorForPosition takes viewport coordinates, so these are the text positions at the
        // first and the last pixel row. With 1000 and 1800, a block at 1750 to 1900 counts as
        // shown and one at 1900 to 2000 does not.
        const int top = pane->cursorForPosition(QPoint(0, 0)).position();
        const int bottom =
            pane->cursorForPosition(QPoint(0, pane->viewport()->height() - 1)).position();
        return marks.first().cursor.selectionStart() <= bottom &&
               marks.first().cursor.selectionEnd() >= top;
    };
    // The pane is put back before each action; otherwise the view from the step before would
    // satisfy the check.
    leavePane();
    clickToken(middle);
    QCOMPARE(window->activeCharacter(), middle);
    QVERIFY(activeBlockShown());

    leavePane();
    ui->nameField->setFocus();
    ui->nameField->end(false);
    QTest::keyClicks(ui->nameField, " the Younger");
    QVERIFY(middle->name.endsWith(" the Younger"));
    QVERIFY(activeBlockShown());

    leavePane();
    ui->actionUndo->trigger();
    // Holds as soon as the full suffix is gone. How many key presses one undo covers is not fixed
    // here, while a single redo must bring the whole suffix back.
    QVERIFY(!middle->name.endsWith(" the Younger"));
    QCOMPARE(window->activeCharacter(), middle);
    QVERIFY(activeBlockShown());

    leavePane();
    ui->actionRedo->trigger();
    QVERIFY(middle->name.endsWith(" the Younger"));
    QVERIFY(activeBlockShown());
}

QTEST_MAIN(TestSelection)
#include "tst_selection.moc"
