/*
 * Types, clicks and pastes into the sheet's widgets of a shown MainWindow and checks what reaches
 * the active Character, the script text in the pane and, in some tests, the saved file. For each
 * test row init builds a window and overwrites the random starting example with the Brenic values
 * that later expectations name; cleanup deletes it. Dialogs are answered by handlers set up before
 * the action that opens them, because that action waits for the dialog. activeBlock reads the last
 * block of the pane, so tests that use it keep the last character active.
 */
#include "characters/scriptwriter.h"
#include "characters/singlelinevalidator.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/ui_mainwindow.h"
#include "scriptfile/characterfile.h"
#include "support/scriptreader.h"
#include "support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>

using TestSupport::retype;

// Editing the active character through the sheet's widgets.
class TestSheetEditing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fieldLines_data();
    void fieldLines();
    void pastedLineBreaksAreDropped_data();
    void pastedLineBreaksAreDropped();
    void dynastyRenamesHeader();
    void dynastyTakesWhatTheWriterKeepsBare_data();
    void dynastyTakesWhatTheWriterKeepsBare();
    void dnaBoxFollowsDynastyAndIndex();
    void femaleAndManualTraitBoxes();
    void traitButtonsKeepOrderWithoutDuplicates();
    void tarqBoxHidesButtonsButKeepsTraits();
    void addCharacterCopiesFieldsAndResetsTheRest();
    void addCharacterNumbersFromTheGreatestIndex();
    void changeIndex_data();
    void changeIndex();
    void changeIndexWithoutCharacterWarns();
    void deathToggle();
    void dnaToggle();
    void loweredIndexDoesNotStealIds();
    void sheetScrollsToEndAfterEdit();
    void reloadUnchecksManualTraitsAndTraitButtons();
    void editChangesItsFieldOnly_data();
    void editChangesItsFieldOnly();
    void openedTraitsAreShown();
    void traitsByName_data();
    void traitsByName();
    void addCharacterFollowsTheFile_data();
    void addCharacterFollowsTheFile();

private:
    // The window under test, shown with the sheet's page current.
    MainWindow *window = nullptr;
    Ui_MainWindow *ui = nullptr;

    QString text() const { return ui->characterSheet->toPlainText(); }
    QString activeBlock() const;
    void clickTrait(QPushButton *button);
    void addCharacter() { QTest::mouseClick(ui->addCharacter, Qt::LeftButton); }
    // The space bar toggles a check box like a click on its indicator does.
    static void toggle(QCheckBox *box) { QTest::keyClick(box, Qt::Key_Space); }
    // Types text one character (code point) per key press, as a keyboard or
    // an input method would, whatever the script.
    static void typeText(QLineEdit *field, const QString &text);
    // Runs Change Character Index and answers its dialog with value, or
    // cancels it when value is 0.
    void changeIndexTo(int value);
    // Opens a character file, dropping the example's unsaved edits.
    void openCharacters(const QString &path);
    // A click in the script pane at a text position, which selects the
    // character whose block holds it.

    // The other traits the sheet lists, as shown.
    QStringList listedTraits() const;

    // Shared by the whole run, so a file name used by several data rows is written again each time
    // with Truncate.
    QTemporaryDir tmp;
    QString houses; // a file with houses and traits without a button
};

QStringList TestSheetEditing::listedTraits() const
{
    QStringList shown;
    for (int row = 0; row < ui->otherTraitsList->count(); ++row)
        shown << ui->otherTraitsList->item(row)->text();
    return shown;
}

void TestSheetEditing::initTestCase()
{
    // Must hold before a file dialog opens: QTest can drive Qt's own dialog widget but not the
    // platform's.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QVERIFY(tmp.isValid());
    // QFINDTESTDATA gives an empty string when the file is not found. Checking here stops the run
    // at once instead of in the tests that open it.
    houses = QFINDTESTDATA("data/houses.txt");
    QVERIFY(!houses.isEmpty());
}

void TestSheetEditing::init()
{
    window = new MainWindow();
    ui = window->ui;
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window));
    // Start from a known sheet: the Brenic example whatever the random pick was.
    retype(ui->nameField, "Brenic");
    // The dynasty and the DNA are typed apart: with the DNA box unticked, normandy_1 is plain text
    // that stays when the dynasty changes.
    retype(ui->dynField, "normandy");
    retype(ui->dnaField, "normandy_1");
    retype(ui->cultureField, "english");
    retype(ui->religionField, "catholic");
    retype(ui->bdayField, "1068.8.20");
    retype(ui->deathdayField, "1135.12.1");
    if (ui->female_checkBox->isChecked())
        toggle(ui->female_checkBox);
}

void TestSheetEditing::cleanup()
{
    delete window;
    window = nullptr;
    ui = nullptr;
}

// Returns the pane's last block by looking backwards for the end of the one before it. The closing
// brace and two line feeds that end the text start at size - 3, so the search begins at size - 4
// to step over them. For two blocks of 11 characters each the size is 22, the search starts at 18,
// finds the first block's end at 8 and returns the text from 11. A lone block gives -1 and is
// returned whole. The result belongs to the active character only while that character is last.
QString TestSheetEditing::activeBlock() const
{
    const QString all = text();
    const int start = all.lastIndexOf(QStringLiteral("}\n\n"), all.size() - 4);
    return start < 0 ? all : all.mid(start + 3);
}

// Has side effects a test must allow for: it ticks the manual traits box when that is off, which
// sets the active character's flag and adds a disallow_random_traits line. The button's page is
// made current so that the click can land. A button of the TARQ group must have been shown first.
void TestSheetEditing::clickTrait(QPushButton *button)
{
    if (!ui->rtraits_checkBox->isChecked())
        toggle(ui->rtraits_checkBox);
    ui->traitTabs->setCurrentWidget(button->parentWidget());
    QVERIFY(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
}

void TestSheetEditing::typeText(QLineEdit *field, const QString &text)
{
    // Goes by code point, so a letter made of two UTF-16 units arrives in one key event and no
    // half of it is judged alone. The event's text is what the field takes in; the key code
    // carries nothing. The cast is needed because toUcs4 yields uint where fromUcs4 takes
    // char32_t.
    for (const uint ch : text.toUcs4())
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown,
                            QString::fromUcs4(reinterpret_cast<const char32_t *>(&ch), 1),
                            Qt::NoModifier);
}

void TestSheetEditing::changeIndexTo(int value)
{
    // The handler must be in place before trigger(), which does not return until the dialog is
    // closed.
    TestSupport::ModalAnswer answer([value](QWidget *modal) {
        auto *dialog = qobject_cast<QInputDialog *>(modal);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Change Character Index"));
        QCOMPARE(dialog->labelText(), QStringLiteral("Enter the new starting character number:"));
        QCOMPARE(dialog->intMinimum(), 1);
        QCOMPARE(dialog->intMaximum(), 100000);
        // 0 lies below the dialog's minimum of 1, so it can stand for Cancel without hiding a real
        // answer.
        if (value == 0) {
            dialog->reject();
            return;
        }
        auto *spin = dialog->findChild<QSpinBox *>();
        // Selecting first makes the digits replace the shown number; typed beside a 1, a 7 would
        // give 17 or 71.
        spin->selectAll();
        QTest::keyClicks(spin, QString::number(value));
        QTest::keyClick(spin, Qt::Key_Return);
    });
    ui->actionChange_character_index->trigger();
    // Without this, a dialog that did not open would skip the handler's checks unnoticed.
    QVERIFY(answer.answered());
}

void TestSheetEditing::openCharacters(const QString &path)
{
    // This edit makes sure there are unsaved changes, so the prompt to save comes first and the
    // two queued answers meet the two dialogs in order.
    retype(ui->nameField, "Unsaved");
    TestSupport::DialogQueue dialogs;
    dialogs.answer({TestSupport::press(QMessageBox::No), TestSupport::chooseFile(path)});
    ui->actionOpen_Characters->trigger();
    QCOMPARE(dialogs.titles(), QStringList({"Unsaved Characters", "Open Characters"}));
    QCOMPARE(window->charactersFile, path);
    // The closed dialog leaves no window active.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

void TestSheetEditing::fieldLines_data()
{
    // field is the widget's object name. Each typed value differs from the one init set, so a line
    // left over from init cannot pass for the new one.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("line");
    QTest::newRow("name") << "nameField"
                          << "Ragnor"
                          << "\tname = Ragnor\n";
    QTest::newRow("quoted name") << "nameField"
                                 << "Jean de Vries"
                                 << "\tname = \"Jean de Vries\"\n";
    QTest::newRow("dna") << "dnaField"
                         << "abc123"
                         << "\tdna = abc123\n";
    QTest::newRow("culture") << "cultureField"
                             << "norse"
                             << "\tculture = norse\n";
    QTest::newRow("religion") << "religionField"
                              << "norse_pagan"
                              << "\treligion = norse_pagan\n";
    QTest::newRow("birth") << "bdayField"
                           << "1066.1.31"
                           << "\t1066.1.31 = { birth = yes }\n";
    QTest::newRow("death") << "deathdayField"
                           << "1100.2.3"
                           << "\t1100.2.3 = { death = yes }\n";
}

void TestSheetEditing::fieldLines()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, line);
    auto *edit = window->findChild<QLineEdit *>(field);
    retype(edit, typed);
    QVERIFY2(activeBlock().contains(line), qPrintable(activeBlock()));

    // Emptying the field removes its line; the record follows the field.
    retype(edit, QString());
    // For the line name = Ragnor the key is the tab, name and a space, and its absence shows that
    // the line is gone whatever its value. A date line starts with the date itself, so there the
    // whole line is looked for.
    const QString key = line.section(QLatin1Char('='), 0, 0);
    QVERIFY2(!activeBlock().contains(key.startsWith("\t1") ? line : key),
             qPrintable(activeBlock()));
}

void TestSheetEditing::pastedLineBreaksAreDropped_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("after");
    // Pasted at 3, the text becomes Bre + ab + nic. The cursor must end at 8 - (6 - 3) = 5, right
    // behind ab.
    QTest::newRow("name, CR LF") << "nameField"
                                 << "Brenic" << 3 << "a\r\nb"
                                 << "Breabnic";
    // Beyond the line breaks, the tab, the control character U+0001 and the noncharacter U+FDD0
    // must go too, leaving _xy of the paste.
    QTest::newRow("culture, separators and controls")
        << "cultureField"
        << "english" << 7 << QString::fromUtf8("_\u2028x\u2029\u0085\t\u0001\ufdd0y\n")
        << "english_xy";
    QTest::newRow("birth date, trailing line break") << "bdayField"
                                                     << "" << 0 << "1068.8.20\r\n"
                                                     << "1068.8.20";
    QTest::newRow("death date, breaks inside") << "deathdayField"
                                               << "1135" << 4 << ".12\r.1"
                                               << "1135.12.1";
}

void TestSheetEditing::pastedLineBreaksAreDropped()
{
    QFETCH(QString, field);
    QFETCH(QString, before);
    QFETCH(int, cursor);
    QFETCH(QString, pasted);
    QFETCH(QString, after);
    auto *edit = window->findChild<QLineEdit *>(field);
    retype(edit, before);
    edit->setCursorPosition(cursor);
    QApplication::clipboard()->setText(pasted);
    QTest::keySequence(edit, QKeySequence::Paste);
    QCOMPARE(edit->text(), after);
    // The cursor stays behind what was pasted, as after any paste.
    QCOMPARE(edit->cursorPosition(), int(after.size() - (before.size() - cursor)));
    QVERIFY2(activeBlock().contains(after), qPrintable(activeBlock()));
}

void TestSheetEditing::dynastyRenamesHeader()
{
    retype(ui->dynField, "valois");
    // The header is built from dynasty and index, hence valois_1. The DNA keeps normandy_1 because
    // its box is unticked.
    QVERIFY(text().startsWith("valois_1 = {\n\tname = Brenic\n\tdna = normandy_1\n"
                              "\tdynasty = dynn_valois\n"));
    // The id is the key in the window's character map, and relatives refer to each other by id.
    // Were it renamed along with the dynasty, those references would no longer lead to the record.
    QCOMPARE(window->activeCharacter()->id, QStringLiteral("character_1"));

    retype(ui->dynField, QString());
    QVERIFY(text().startsWith("character_1 = {\n"));
    QVERIFY(!text().contains("dynasty ="));
}

void TestSheetEditing::dynastyTakesWhatTheWriterKeepsBare_data()
{
    // One table for both ends: the writer quotes exactly what the dynasty
    // field refuses, because script ids (header, father, mother, spouse) are
    // never quoted.
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("bare");
    QTest::newRow("plain") << "normandy" << true;
    QTest::newRow("apostrophe, colon, dot, dash") << "d'Arc:house-of_york.2" << true;
    QTest::newRow("letters of other scripts") << QString::fromUtf8("Þórunn北条ǅ") << true;
    // The first letter takes two UTF-16 units; a check made unit by unit would see surrogates and
    // not a letter.
    QTest::newRow("letter beyond the basic plane") << QString::fromUtf8("𝔄lf") << true;
    QTest::newRow("space") << "de Vries" << false;
    QTest::newRow("no-break space") << QString::fromUtf8("de\u00a0Vries") << false;
    QTest::newRow("ideographic space") << QString::fromUtf8("de\u3000Vries") << false;
    QTest::newRow("zero-width space") << QString::fromUtf8("de\u200bVries") << false;
    QTest::newRow("line separator") << QString::fromUtf8("de\u2028Vries") << false;
    QTest::newRow("paragraph separator") << QString::fromUtf8("de\u2029Vries") << false;
    QTest::newRow("CR LF") << "de\r\nVries" << false;
    QTest::newRow("tab") << "de\tVries" << false;
    QTest::newRow("semicolon") << "semi;colon" << false;
    QTest::newRow("bang") << "!bang" << false;
    QTest::newRow("angle brackets") << "a<b>c" << false;
    QTest::newRow("question equals") << "q?=x" << false;
    QTest::newRow("quote") << "a\"b" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("equals, braces, hash") << "a={b}#" << false;
    QTest::newRow("symbol") << QString::fromUtf8("a\u2694") << false;
}

void TestSheetEditing::dynastyTakesWhatTheWriterKeepsBare()
{
    QFETCH(QString, value);
    QFETCH(bool, bare);

    // The writer: bare exactly when the field would take it, and read back
    // intact either way.
    Character record;
    record.id = "character_1";
    record.index = 1;
    record.name = value;
    const QString block =
        ScriptWriter::buildCharacterBlock(record, record.index, {{record.id, &record}});
    QCOMPARE(block.contains("\tname = " + value + "\n"), bare);
    // Reading the block back shows that quoting and escaping lose nothing: a quote or a backslash
    // inside the value must come back as the same character.
    const ScriptReader::Result read = ScriptReader::read(block);
    QVERIFY2(read.ok(), qPrintable(read.error + "\n" + block));
    const ScriptReader::Entry *name =
        ScriptReader::child(read.entries.value(0).children, QStringLiteral("name"));
    QVERIFY(name);
    QCOMPARE(name->value, value);
    QCOMPARE(name->valueQuoted, !bare);

    // The dynasty field: a paste is taken or refused whole; typed, the text
    // is complete only when it is bare.
    QLineEdit *field = ui->dynField;
    field->setFocus();
    // Emptied first, so that a refused paste is seen as an empty field and not as the old
    // normandy.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QApplication::clipboard()->setText(value);
    QTest::keySequence(field, QKeySequence::Paste);
    QCOMPARE(field->text(), bare ? value : QString());
    QCOMPARE(window->activeCharacter()->dynasty, field->text());
    if (bare) {
        const ScriptReader::Result pane = ScriptReader::read(text());
        QVERIFY2(pane.ok(), qPrintable(pane.error + "\n" + text()));
        QCOMPARE(pane.entries.first().key, value + "_1");
        const ScriptReader::Entry *dynasty =
            ScriptReader::child(pane.entries.first().children, QStringLiteral("dynasty"));
        QVERIFY(dynasty && !dynasty->valueQuoted);
        QCOMPARE(dynasty->value, "dynn_" + value);
    }

    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    typeText(field, value);
    // A refused key may leave the others in, so the field can hold part of the value. What it
    // holds must then still be empty or a bare token, and the record must match the field and not
    // the typed text.
    QCOMPARE(field->text() == value, bare);
    QVERIFY(field->text().isEmpty() || ScriptWriter::isBareToken(field->text()));
    QCOMPARE(window->activeCharacter()->dynasty, field->text());
}

void TestSheetEditing::dnaBoxFollowsDynastyAndIndex()
{
    // Ticked, the box writes the DNA as dynasty and index joined by an underscore: capet and 1
    // give capet_1, and index 7 gives capet_7. The field is read-only meanwhile, so typing cannot
    // make it differ.
    toggle(ui->dna_checkBox);
    QVERIFY(ui->dnaField->isReadOnly());
    retype(ui->dynField, "capet");
    QCOMPARE(ui->dnaField->text(), QStringLiteral("capet_1"));
    QVERIFY(activeBlock().contains("\tdna = capet_1\n"));

    changeIndexTo(7);
    QCOMPARE(ui->dnaField->text(), QStringLiteral("capet_7"));
    QVERIFY(activeBlock().startsWith("capet_7 = {\n"));
    QVERIFY(activeBlock().contains("\tdna = capet_7\n"));

    // Unchecked, the DNA stays as it was and follows nothing.
    toggle(ui->dna_checkBox);
    QVERIFY(!ui->dnaField->isReadOnly());
    retype(ui->dynField, "anjou");
    QVERIFY(activeBlock().contains("\tdna = capet_7\n"));
}

void TestSheetEditing::femaleAndManualTraitBoxes()
{
    toggle(ui->female_checkBox);
    QVERIFY(activeBlock().contains("\treligion = catholic\n\tfemale = yes\n"));
    toggle(ui->female_checkBox);
    QVERIFY(!activeBlock().contains("female"));

    // The tabs show when the flag is set or the character has traits. Here the flag alone brings
    // them up, and without traits they go with it.
    toggle(ui->rtraits_checkBox);
    QVERIFY(ui->traitTabs->isVisible());
    QVERIFY(activeBlock().contains("\tdisallow_random_traits = yes\n"));
    toggle(ui->rtraits_checkBox);
    QVERIFY(ui->traitTabs->isHidden());

    // A character with traits keeps them in sight without the flag.
    clickTrait(ui->brave);
    toggle(ui->rtraits_checkBox);
    QVERIFY(ui->traitTabs->isVisible());
    QVERIFY(!activeBlock().contains("disallow_random_traits"));
    QVERIFY(activeBlock().contains("\ttrait = brave\n"));
}

void TestSheetEditing::traitButtonsKeepOrderWithoutDuplicates()
{
    // The record keeps the button names in click order, while the script writes the long form, so
    // e_m_p_5 becomes education_martial_prowess_5. e_m_p_5 and e_m_p_3 do not replace each other.
    clickTrait(ui->e_m_p_5);
    clickTrait(ui->brave);
    clickTrait(ui->e_m_p_3);
    clickTrait(ui->beauty_good_1);
    clickTrait(ui->craven); // opposite of brave: both allowed
    QCOMPARE(window->activeCharacter()->traits,
             QStringList({"e_m_p_5", "brave", "e_m_p_3", "beauty_good_1", "craven"}));
    QVERIFY(activeBlock().contains("\ttrait = education_martial_prowess_5\n\ttrait = brave\n"
                                   "\ttrait = education_martial_prowess_3\n"
                                   "\ttrait = beauty_good_1\n\ttrait = craven\n"));

    // Twice on the same button leaves the list as it was; re-adding goes last.
    clickTrait(ui->brave);
    // The click above took brave out of second place; this one appends it behind craven.
    clickTrait(ui->brave);
    QCOMPARE(window->activeCharacter()->traits,
             QStringList({"e_m_p_5", "e_m_p_3", "beauty_good_1", "craven", "brave"}));
    QCOMPARE(activeBlock().count("trait = brave"), 1);
}

void TestSheetEditing::tarqBoxHidesButtonsButKeepsTraits()
{
    toggle(ui->rtraits_checkBox);
    // isVisible() needs the button's page to be the current one, while isHidden() looks at the
    // button's own state. The page is chosen first so that both can be used below.
    ui->traitTabs->setCurrentWidget(ui->personalityTraitTab);
    QVERIFY(ui->rude->isHidden());
    toggle(ui->TARQ_checkBox);
    QVERIFY(ui->rude->isVisible() && ui->authoritative->isVisible() &&
            ui->inquisitive->isVisible());
    clickTrait(ui->rude);

    toggle(ui->TARQ_checkBox);
    QVERIFY(ui->rude->isHidden() && ui->authoritative->isHidden() && ui->inquisitive->isHidden());
    QVERIFY(ui->rude->isChecked());
    QVERIFY(activeBlock().contains("\ttrait = rude\n"));

    // Add Character unchecks the button but leaves the group's visibility alone.
    toggle(ui->TARQ_checkBox);
    addCharacter();
    QVERIFY(!ui->rude->isChecked());
    QVERIFY(!ui->rude->isHidden());
}

void TestSheetEditing::addCharacterCopiesFieldsAndResetsTheRest()
{
    toggle(ui->female_checkBox);
    clickTrait(ui->brave);
    const QString firstBlock = text();

    addCharacter();
    QCOMPARE(window->characters.size(), 2);
    const Character *added = window->activeCharacter();
    // The greatest index, 1, plus one; with the dynasty normandy that gives the id normandy_2.
    QCOMPARE(added->index, 2);
    QCOMPARE(added->id, QStringLiteral("normandy_2"));
    QCOMPARE(window->characterMap.value("normandy_2"), added);
    QCOMPARE(added->name, QStringLiteral("Brenic"));
    QCOMPARE(added->dna, QStringLiteral("normandy_1"));
    QCOMPARE(added->birth, QStringLiteral("1068.8.20"));
    QCOMPARE(added->death, QStringLiteral("1135.12.1"));
    QVERIFY(added->sex.isEmpty());
    QVERIFY(added->traits.isEmpty());
    QVERIFY(!added->disallowRandomTraits);

    QVERIFY(!ui->female_checkBox->isChecked());
    QVERIFY(!ui->rtraits_checkBox->isChecked());
    QVERIFY(ui->traitTabs->isHidden());
    QVERIFY(!ui->brave->isChecked());
    QVERIFY(text().startsWith(firstBlock));
    // The full block fixes the order of the lines and the blank line at its end, and shows that
    // the reset sex, flag and trait leave no line behind.
    QCOMPARE(activeBlock(), QStringLiteral("normandy_2 = {\n\tname = Brenic\n\tdna = normandy_1\n"
                                           "\tdynasty = dynn_normandy\n\tculture = english\n"
                                           "\treligion = catholic\n"
                                           "\t1068.8.20 = { birth = yes }\n"
                                           "\t1135.12.1 = { death = yes }\n}\n\n"));
    // Editing now changes only the new character.
    retype(ui->nameField, "Aldric");
    QVERIFY(text().startsWith(firstBlock));
    QVERIFY(activeBlock().contains("\tname = Aldric\n"));
}

void TestSheetEditing::addCharacterNumbersFromTheGreatestIndex()
{
    retype(ui->dynField, QString());
    addCharacter();
    QCOMPARE(window->activeCharacter()->id, QStringLiteral("character_2"));
    // The second character's index goes from 2 to 100 while its id stays character_2, so the next
    // index is 100 + 1 = 101 and not 3.
    changeIndexTo(100);
    addCharacter();
    QCOMPARE(window->activeCharacter()->index, 101);
    QCOMPARE(window->activeCharacter()->id, QStringLiteral("character_101"));
}

void TestSheetEditing::changeIndex_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("header");
    QTest::newRow("seven") << 7 << "normandy_7 = {\n";
    QTest::newRow("cancelled") << 0 << "normandy_1 = {\n";
    // Gives the first character 2; the one added next gets 3 and is set back to 2 in turn.
    QTest::newRow("same as another") << 2 << "normandy_2 = {\n";
}

void TestSheetEditing::changeIndex()
{
    QFETCH(int, answer);
    QFETCH(QString, header);
    const QString before = text();
    changeIndexTo(answer);
    QVERIFY2(text().startsWith(header), qPrintable(text()));
    QCOMPARE(window->activeCharacter()->id, QStringLiteral("character_1"));
    if (answer == 0)
        QCOMPARE(text(), before);

    // Duplicates are allowed: both blocks are written with the same header.
    addCharacter();
    // The added character takes the first one's index. In the first row that is 7: the new one
    // starts as 8 and is changed to 7, so the header normandy_7 occurs twice.
    changeIndexTo(window->characters.first()->index);
    QCOMPARE(text().count(header), 2);
}

void TestSheetEditing::changeIndexWithoutCharacterWarns()
{
    // Emptying the list leaves the window without an active character. The records are put back
    // right after the action and ahead of the checks, since a failed QVERIFY returns at once and
    // cleanup would then meet a window with an empty list.
    const QList<Character *> records = window->characters;
    window->characters.clear();
    bool warned = false;
    TestSupport::ModalAnswer answer([&warned](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QStringLiteral("No Active Character"));
        QCOMPARE(box->text(),
                 QStringLiteral("There is no active character to change the index of."));
        warned = true;
        box->button(QMessageBox::Ok)->click();
    });
    ui->actionChange_character_index->trigger();
    window->characters = records;
    QVERIFY(warned);
    QCOMPARE(records.first()->index, 1);
}

void TestSheetEditing::deathToggle()
{
    // A second character makes it possible to tell the active one's date, which goes, from the
    // first one's, which stays.
    addCharacter();
    ui->actionToggle_Death_date_field->trigger();
    QVERIFY(ui->deathdayField->isHidden() && ui->deathday->isHidden());
    QVERIFY(ui->deathdayField->text().isEmpty());
    QVERIFY(!activeBlock().contains("death"));
    QVERIFY(text().contains("\t1135.12.1 = { death = yes }\n")); // the first keeps its date

    ui->actionToggle_Death_date_field->trigger();
    QVERIFY(!ui->deathdayField->isHidden() && !ui->deathday->isHidden());
    // Showing the field again does not bring the old date back, as hiding it emptied the record.
    QVERIFY(ui->deathdayField->text().isEmpty());
    QVERIFY(!activeBlock().contains("death"));
    retype(ui->deathdayField, "1200.1.1");
    QVERIFY(activeBlock().contains("\t1200.1.1 = { death = yes }\n"));
}

void TestSheetEditing::dnaToggle()
{
    // The box is ticked first to show that hiding the field also ends its hold: the box is
    // cleared, the field can be edited again and the DNA is emptied.
    toggle(ui->dna_checkBox);
    ui->actionToggle_DNA_field->trigger();
    QVERIFY(ui->dnaField->isHidden() && ui->dna_checkBox->isHidden());
    QVERIFY(!ui->dna_checkBox->isChecked());
    QVERIFY(!ui->dnaField->isReadOnly());
    QVERIFY(window->activeCharacter()->dna.isEmpty());
    QVERIFY(!text().contains("dna"));

    addCharacter(); // copies the empty DNA
    QVERIFY(!text().contains("dna"));
    ui->actionToggle_DNA_field->trigger();
    QVERIFY(!ui->dnaField->isHidden() && !ui->dna_checkBox->isHidden());
}

void TestSheetEditing::loweredIndexDoesNotStealIds()
{
    addCharacter(); // normandy_2
    addCharacter(); // normandy_3
    Character *third = window->activeCharacter();
    // The indices are now 1, 2 and 1, so the next is 2 + 1 = 3. The id normandy_3 still belongs to
    // the third character, which sends the new one on to normandy_4.
    changeIndexTo(1);
    addCharacter(); // index 3 again, but the id normandy_3 is taken
    const Character *fourth = window->activeCharacter();
    QCOMPARE(fourth->index, 3);
    QCOMPARE(fourth->id, QStringLiteral("normandy_4"));
    QCOMPARE(window->characterMap.value("normandy_3"), third);
    QCOMPARE(window->characterMap.size(), 4);
    QVERIFY(activeBlock().startsWith("normandy_3 = {\n"));
}

void TestSheetEditing::sheetScrollsToEndAfterEdit()
{
    // Enough blocks to overflow the pane. Were the maximum 0, the comparison at the end would hold
    // without any scrolling, hence the check on it.
    for (int i = 0; i < 20; ++i)
        addCharacter();
    ui->characterSheet->verticalScrollBar()->setValue(0);
    retype(ui->nameField, "Last");
    QScrollBar *bar = ui->characterSheet->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
}

void TestSheetEditing::reloadUnchecksManualTraitsAndTraitButtons()
{
    // A button on each page, and one of the TARQ group checked and then hidden.
    toggle(ui->TARQ_checkBox);
    for (QPushButton *button : {ui->brave, ui->e_m_p_3, ui->beauty_good_1, ui->rude})
        clickTrait(button);
    // Leaves rude checked but out of sight, so the reload has to clear buttons it does not show.
    toggle(ui->TARQ_checkBox);
    QVERIFY(ui->rtraits_checkBox->isChecked());

    TestSupport::DialogQueue dialogs;
    dialogs.answer({TestSupport::press(QMessageBox::No)}); // drop the unsaved traits
    ui->actionReload_Text_not_file->trigger();
    QCOMPARE(dialogs.titles(), QStringList{"Unsaved Characters"});
    QVERIFY(!ui->rtraits_checkBox->isChecked());
    QVERIFY(ui->traitTabs->isHidden());
    // findChildren goes through all pages, shown or not. The count keeps the loop from passing on
    // an empty list and has to follow when push buttons are added to or removed from the tabs.
    const QList<QPushButton *> buttons = ui->traitTabs->findChildren<QPushButton *>();
    QCOMPARE(buttons.size(), 109);
    for (const QPushButton *button : buttons)
        QVERIFY2(!button->isChecked(), qPrintable(button->objectName()));
    QCOMPARE(window->characters.size(), 1);
    QVERIFY(window->activeCharacter()->traits.isEmpty());
    QVERIFY(!window->activeCharacter()->disallowRandomTraits);
    // Also rules out disallow_random_traits, which contains the same word.
    QVERIFY(!text().contains("trait"));

    // The next click on a button the reload unchecked switches its trait on.
    clickTrait(ui->brave);
    // Had the button kept its state through the reload, this click would have switched it off.
    QVERIFY(ui->brave->isChecked());
    QCOMPARE(window->activeCharacter()->traits, QStringList{"brave"});
}

void TestSheetEditing::editChangesItsFieldOnly_data()
{
    QTest::addColumn<QString>("dna");
    QTest::addColumn<bool>("dnaFieldHidden");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("line"); // the start of the line the edit changes
    // Each prefix fits one line of the file the test writes. The space after dynasty keeps that
    // entry from matching dynasty_house, and the date prefixes are what remains after one
    // Backspace: 1068.8.20 becomes 1068.8.2.
    const QList<QPair<const char *, const char *>> fields = {
        {"nameField", "\tname = Alda"},   {"dynField", "\tdynasty = "},
        {"cultureField", "\tculture = "}, {"religionField", "\treligion = "},
        {"bdayField", "\t1068.8.2"},      {"deathdayField", "\t1135.12."},
        {"dnaField", "\tdna = "},         {"houseField", "\tdynasty_house = "},
    };
    // Values a field may not show as they are: the tab is dropped from the display, and 40000
    // characters pass QLineEdit's default limit of 32767. An edit in another field must not write
    // the displayed form back to the record.
    const struct
    {
        const char *name;
        QString dna;
        bool hidden;
    } dnas[] = {
        {"tab", QStringLiteral("\"ab\tcd\""), false},
        {"40000 characters", QString(40000, u'x'), false},
        {"hidden field", QStringLiteral("plain"), true},
    };
    for (const auto &dna : dnas) {
        for (const auto &[field, line] : fields) {
            // A hidden DNA field cannot take the key press. The rows come to 8 + 8 + 7 = 23.
            if (dna.hidden && QLatin1String(field) == QLatin1String("dnaField"))
                continue;
            QTest::addRow("%s, %s", dna.name, field)
                << dna.dna << dna.hidden << QString::fromLatin1(field) << QString::fromLatin1(line);
        }
    }
}

void TestSheetEditing::editChangesItsFieldOnly()
{
    QFETCH(QString, dna);
    QFETCH(bool, dnaFieldHidden);
    QFETCH(QString, field);
    QFETCH(QString, line);
    const QString path = tmp.filePath(QStringLiteral("fields.txt"));
    // 1001 also has parts this test does not edit, such as father, spouse, traits and a position
    // line, so that losing one of them shows up. The records are not in numeric order, and saving
    // must keep them as they stand.
    const QByteArray original =
        "1001 = {\n\tname = Alda\n\tdna = " + dna.toUtf8() +
        "\n\tdynasty = 930100\n\tdynasty_house = house_x\n\tculture = english\n"
        "\treligion = catholic\n\tfemale = yes\n\tfather = 1002\n"
        "\tdisallow_random_traits = yes\n\ttrait = brave\n\ttrait = bastard\n"
        "\t1068.8.20 = { birth = yes }\n\t1090.1.1 = { add_spouse = 1003 }\n"
        "\t1135.12.1 = { death = yes }\n\t# dynast: pos 0 0\n}\n"
        "1003 = {\n\tname = Carl\n\t1060.1.1 = { birth = yes }\n"
        "\t1090.1.1 = { add_spouse = 1001 }\n\t# dynast: pos 400 0\n}\n"
        "1002 = {\n\tname = Berta\n\t# dynast: pos 200 0\n}\n";
    {
        // The enclosing block closes the file, and so flushes it, before the window opens it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(original), original.size());
    }
    openCharacters(path);
    // Hidden while the other character, who has no DNA, is active.
    if (dnaFieldHidden)
        ui->actionToggle_DNA_field->trigger();
    // The click lands two characters into the header. Searching for the id together with the
    // equals sign and brace passes over the 1001 in the spouse line.
    TestSupport::clickInPane(ui->characterSheet,
                             int(text().indexOf(QStringLiteral("1001 = {"))) + 2);
    const Character *edited = window->activeCharacter();
    QCOMPARE(edited->id, QStringLiteral("1001"));
    const Character before = *edited;
    // The field holds the DNA whole, but for what no line of a field can hold.
    if (!dnaFieldHidden)
        QCOMPARE(ui->dnaField->text(), SingleLineValidator::withoutLineBreaks(before.dna));

    auto *edit = window->findChild<QLineEdit *>(field);
    edit->setFocus();
    edit->end(false);
    // With the cursor at the end and nothing selected, this takes off one character: 930100
    // becomes 93010 and Alda becomes Ald.
    QTest::keyClick(edit, Qt::Key_Backspace);

    // The record changes in the edited field alone, to what the field shows.
    Character expected = before;
    // Member pointers tie each field name to its record member, so one loop sets the expected
    // change and another compares all eight. A field missing here would have its edit neither
    // expected nor compared.
    const struct
    {
        const char *field;
        QString Character::*value;
    } values[] = {
        {"nameField", &Character::name},       {"dynField", &Character::dynasty},
        {"cultureField", &Character::culture}, {"religionField", &Character::religion},
        {"bdayField", &Character::birth},      {"deathdayField", &Character::death},
        {"dnaField", &Character::dna},         {"houseField", &Character::house},
    };
    for (const auto &entry : values) {
        if (field == QLatin1String(entry.field))
            expected.*entry.value = edit->text();
    }
    for (const auto &entry : values)
        QCOMPARE(edited->*entry.value, expected.*entry.value);
    QCOMPARE(edited->sex, before.sex);
    QCOMPARE(edited->disallowRandomTraits, before.disallowRandomTraits);
    QCOMPARE(edited->traits, before.traits);
    QCOMPARE(edited->fatherId, before.fatherId);
    QCOMPARE(edited->spouseIds, before.spouseIds);

    // The file changes in that field's line alone.
    ui->actionSave_Characters->trigger();
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QList<QByteArray> after = saved.readAll().split('\n');
    const QList<QByteArray> lines = original.split('\n');
    // Equal counts come first, so that after.at(i) is valid for each i and an added or dropped
    // line is reported as such.
    QCOMPARE(after.size(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The prefix is matched against the original line, as the edited one may no longer start
        // with it: name = Ald against name = Alda.
        if (lines.at(i).startsWith(line.toUtf8()))
            QVERIFY(after.at(i) != lines.at(i));
        else
            QCOMPARE(after.at(i), lines.at(i));
    }
}

void TestSheetEditing::openedTraitsAreShown()
{
    openCharacters(houses);
    const QString saved = text();
    // Raimon: two traits with a button, two without, and no flag.
    QCOMPARE(ui->houseField->text(), QStringLiteral("house_baux"));
    QVERIFY(!ui->rtraits_checkBox->isChecked());
    QVERIFY(ui->traitTabs->isVisible());
    QVERIFY(ui->d_e_3->isChecked());
    QVERIFY(ui->honest->isChecked());
    QVERIFY(!ui->brave->isChecked());
    QCOMPARE(listedTraits(), QStringList({"sayyid", "lifestyle_blademaster"}));
    // The number counts the listed traits, here sayyid and lifestyle_blademaster; with none the
    // title is plain Other, as checked at the end.
    QCOMPARE(ui->traitTabs->tabText(ui->traitTabs->indexOf(ui->otherTraitTab)),
             QStringLiteral("Other (2)"));

    TestSupport::clickInPane(ui->characterSheet,
                             int(text().indexOf(QStringLiteral("baux_0095 = {"))) + 2);
    QCOMPARE(ui->nameField->text(), QStringLiteral("Bertrand"));
    QVERIFY(ui->brave->isChecked());
    QVERIFY(!ui->d_e_3->isChecked());
    QCOMPARE(listedTraits(), QStringList{"bastard"});
    // Showing traits writes nothing.
    QCOMPARE(text(), saved);
    QVERIFY(!window->charactersModified);

    // A character without traits shows no tabs.
    addCharacter();
    QVERIFY(ui->traitTabs->isHidden());
    QVERIFY(listedTraits().isEmpty());
    QCOMPARE(ui->traitTabs->tabText(ui->traitTabs->indexOf(ui->otherTraitTab)),
             QStringLiteral("Other"));
}

void TestSheetEditing::traitsByName_data()
{
    QTest::addColumn<QString>("typed"); // empty: remove the chosen one
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("traits");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("button"); // checked afterwards
    QTest::addColumn<QString>("next");   // chosen after a removal
    // The traits Raimon has when the file is opened, in their order. d_e_3 and honest have
    // buttons, so the list shows the other two; added traits go to the end.
    const QStringList raimon{"sayyid", "d_e_3", "lifestyle_blademaster", "honest"};
    QTest::newRow("typed, Return")
        << "bastard"
        << ""
        << "return" << raimon + QStringList{"bastard"}
        << QStringList({"sayyid", "lifestyle_blademaster", "bastard"}) << ""
        << "";
    QTest::newRow("typed, Add") << "scarred"
                                << ""
                                << "add" << raimon + QStringList{"scarred"}
                                << QStringList({"sayyid", "lifestyle_blademaster", "scarred"}) << ""
                                << "";
    QTest::newRow("a trait with a button goes on it")
        << "brave"
        << ""
        << "return" << raimon + QStringList{"brave"}
        << QStringList({"sayyid", "lifestyle_blademaster"}) << "brave"
        << "";
    QTest::newRow("a hidden button is shown")
        << "rude"
        << ""
        << "return" << raimon + QStringList{"rude"}
        << QStringList({"sayyid", "lifestyle_blademaster"}) << "rude"
        << "";
    // The typed long name is stored under its button's name, m_e_3, so the list stays as it was
    // and the button is checked.
    QTest::newRow("long education name goes on its button")
        << "education_martial_3"
        << ""
        << "add" << raimon + QStringList{"m_e_3"}
        << QStringList({"sayyid", "lifestyle_blademaster"}) << "m_e_3"
        << "";
    // sayyid is the first of two, so the one behind it moves up and is chosen. In the next row the
    // last one goes, and sayyid before it is chosen.
    QTest::newRow("chosen, Remove")
        << ""
        << "sayyid"
        << "remove" << QStringList({"d_e_3", "lifestyle_blademaster", "honest"})
        << QStringList{"lifestyle_blademaster"} << "d_e_3"
        << "lifestyle_blademaster";
    QTest::newRow("chosen, Delete") << ""
                                    << "lifestyle_blademaster"
                                    << "delete" << QStringList({"sayyid", "d_e_3", "honest"})
                                    << QStringList{"sayyid"} << "honest"
                                    << "sayyid";
}

void TestSheetEditing::traitsByName()
{
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    QFETCH(QString, how);
    QFETCH(QStringList, traits);
    QFETCH(QStringList, listed);
    QFETCH(QString, button);
    QFETCH(QString, next);
    openCharacters(houses);
    const QString saved = text();
    const Character *raimon = window->activeCharacter();
    const QStringList before = raimon->traits;
    ui->traitTabs->setCurrentWidget(ui->otherTraitTab);

    if (!typed.isEmpty()) {
        retype(ui->otherTraitField, typed);
        if (how == QLatin1String("return"))
            QTest::keyClick(ui->otherTraitField, Qt::Key_Return);
        else
            QTest::mouseClick(ui->addOtherTrait, Qt::LeftButton);
        QVERIFY(ui->otherTraitField->text().isEmpty());
    } else {
        QListWidget *list = ui->otherTraitsList;
        const QList<QListWidgetItem *> found = list->findItems(chosen, Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        // Mouse input for an item view goes to its viewport, and visualItemRect is in the
        // viewport's coordinates.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(found.first()).center());
        if (how == QLatin1String("remove"))
            QTest::mouseClick(ui->removeOtherTrait, Qt::LeftButton);
        else
            QTest::keyClick(list, Qt::Key_Delete);
    }
    QCOMPARE(raimon->traits, traits);
    QCOMPARE(listedTraits(), listed);
    // The list stays ready for the next key: the trait that took the
    // removed one's place, or the one before it, is chosen.
    if (!next.isEmpty()) {
        const QListWidgetItem *current = ui->otherTraitsList->currentItem();
        QVERIFY(current);
        QCOMPARE(current->text(), next);
        QVERIFY(current->isSelected());
    }
    if (!button.isEmpty()) {
        // For an added trait this is its own button; after a removal it is one of Raimon's others,
        // which must stay checked.
        const QPushButton *on = window->findChild<QPushButton *>(button);
        QVERIFY(on->isChecked());
        QVERIFY(!on->isHidden());
    }
    // The pane shows the long name: education_martial_3 as typed, though the record holds m_e_3.
    const QString name = typed.isEmpty() ? chosen : typed;
    QCOMPARE(text().contains(QStringLiteral("trait = ") + name), !typed.isEmpty());

    // One step, undone as one.
    ui->actionUndo->trigger();
    // A single undo must bring back the record, the list and the text, including the place a
    // removed trait had.
    QCOMPARE(raimon->traits, before);
    QCOMPARE(listedTraits(), QStringList({"sayyid", "lifestyle_blademaster"}));
    QCOMPARE(text(), saved);
}

void TestSheetEditing::addCharacterFollowsTheFile_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: the houses file
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("block");
    // The file's last character, Berta, is copied: 10014 + 1 gives 10015, and the dynasty stays
    // 5005 with no dynn_ in front.
    QTest::newRow("numeric ids, raw dynasties")
        << QByteArray("10013 = {\n\tname = Alda\n\tdynasty = 5005\n}\n\n"
                      "10014 = {\n\tname = Berta\n\tdynasty = 5005\n\tculture = english\n"
                      "\t1070.1.1 = { birth = yes }\n}\n")
        << "10015"
        << "\n10015 = {\n\tname = Berta\n\tdynasty = 5005\n\tculture = english\n"
           "\t1070.1.1 = { birth = yes }\n}\n";
    // The number keeps its four digits, giving baux_0097. Raimon's traits are not in the new
    // block, which has just the copied fields.
    QTest::newRow("padded ids, houses")
        << QByteArray() << "baux_0097"
        << "\nbaux_0097 = {\n\tname = Raimon\n\tdynasty_house = house_baux\n"
           "\tculture = provencal\n\treligion = catholic\n\t1172.5.9 = { birth = yes }\n}\n";
}

void TestSheetEditing::addCharacterFollowsTheFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, id);
    QFETCH(QString, block);
    QString path = houses;
    if (!file.isEmpty()) {
        path = tmp.filePath(QStringLiteral("numbered.txt"));
        QFile written(path);
        QVERIFY(written.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(written.write(file), file.size());
    }
    openCharacters(path);
    const QString opened = text();
    addCharacter();
    const Character *added = window->activeCharacter();
    QCOMPARE(added->id, id);
    QCOMPARE(scriptId(*added), id);
    // block starts with a line feed, the blank line that parts it from the block before. What was
    // opened must stand unchanged ahead of it.
    QCOMPARE(text(), opened + block);

    // Saved and opened again, it is one of the file's.
    const QString saved = tmp.filePath(id + QStringLiteral(".txt"));
    // The target is named after the id, so each row saves to its own file and the opened one is
    // not overwritten.
    TestSupport::DialogQueue dialogs;
    dialogs.answer({TestSupport::chooseFile(saved)});
    ui->actionSave_Characters_As->trigger();
    QCOMPARE(dialogs.titles(), QStringList{"Save Characters"});
    QFile again(saved);
    QVERIFY(again.open(QIODevice::ReadOnly));
    // Goes by the bytes on disk and not by the pane, so the comparison covers what was saved.
    const CharacterFile reread = CharacterFile::read(again.readAll());
    QVERIFY(reread.ok());
    const Character &last = reread.characters.last();
    QCOMPARE(last.id, id);
    QCOMPARE(last.dynasty, added->dynasty);
    QCOMPARE(last.house, added->house);
    QCOMPARE(last.name, added->name);

    // One step.
    ui->actionUndo->trigger();
    // Saving in between must not cut the undo history: the added character still goes with one
    // undo.
    QCOMPARE(text(), opened);
}

QTEST_MAIN(TestSheetEditing)
#include "tst_sheetediting.moc"
