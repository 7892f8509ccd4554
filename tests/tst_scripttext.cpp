/*
 * Checks that the text of the character sheet, which is updated by small edits, stays equal to one
 * generated afresh from the records. The first tests drive ScriptText directly and replay the
 * edits it returns on the old text. The others drive a real MainWindow through key presses, mouse
 * clicks, the clipboard and dialogs, and compare its pane with fullText(). Random runs use fixed
 * seeds, so a failing step can be reproduced.
 */
#include "characters/scripttext.h"
#include "characters/scriptwriter.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/ui_mainwindow.h"
#include "scriptfile/characterfile.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QInputDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>

// The sheet text is rewritten block by block; it must always equal what a
// full rebuild of every block gives.
class TestScriptText : public QObject
{
    Q_OBJECT

private slots:
    void editsTurnOldTextIntoNew();
    void fileBlockTakingAnotherSource_data();
    void fileBlockTakingAnotherSource();
    void isTextMatchesOnlyTheWholeText_data();
    void isTextMatchesOnlyTheWholeText();
    void randomEditsMatchFullRebuild();
    void paneThatDiffersIsRewrittenWhole_data();
    void paneThatDiffersIsRewrittenWhole();
    void randomPastesKeepThePaneInStep();
    void handTypedPaneTextIsKept();
    void rewriteLeavesNoUndoStep();
};

namespace {

// The yardstick for the window tests: builds the blocks straight from the records in list order,
// without going through ScriptText. Text that was typed into the pane but belongs to no record is
// therefore not in it.
QString fullText(const MainWindow &window)
{
    QString text;
    for (const Character *character : window.characters)
        text +=
            ScriptWriter::buildCharacterBlock(*character, character->index, window.characterMap);
    return text;
}

// The pane's characters as they are, with its block breaks as '\n'
// (toPlainText() would also turn no-break spaces and U+2028 into others).
QString paneText(const MainWindow &window)
{
    return window.ui->characterSheet->document()->toRawText().replace(QChar::ParagraphSeparator,
                                                                      QLatin1Char('\n'));
}

// Types text one character (code point) per key press, as a keyboard or an
// input method would.
void typeText(QLineEdit *field, const QString &text)
{
    // Going by code point keeps a surrogate pair in one event; split over two, the field would get
    // half a character at a time. The key code is unknown on purpose, as the field is meant to go
    // by the text of the event.
    for (const uint ch : text.toUcs4())
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown,
                            QString::fromUcs4(reinterpret_cast<const char32_t *>(&ch), 1),
                            Qt::NoModifier);
}

// Works on a copy and applies the edits in list order. This is right because the list runs from
// the end of the text to its start: replacing at 200 first leaves an edit at 40 where it was,
// while the other order would shift the later one.
QString applied(QString text, const QList<ScriptText::Edit> &edits)
{
    for (const ScriptText::Edit &edit : edits)
        text.replace(edit.position, edit.removed, edit.inserted);
    return text;
}

} // namespace

void TestScriptText::editsTurnOldTextIntoNew()
{
    // The child points to the father by the map key "f", while the text names him by dynasty and
    // index. His script id is capet_1 at first and valois_1 after the renaming, although the key
    // stays the same.
    Character father;
    father.id = "f";
    father.name = "Aldo";
    father.dynasty = "capet";
    father.birth = "1000.1.1";
    father.index = 1;
    Character child;
    child.id = "c";
    child.name = "Bera";
    child.sex = "female";
    child.birth = "1020.2.2";
    child.index = 2;
    child.fatherId = "f";
    Character other;
    other.id = "o";
    other.name = "Cato";
    other.index = 3;
    QList<Character *> characters{&father, &child, &other};
    CharacterMap map{{"f", &father}, {"c", &child}, {"o", &other}};

    ScriptText text;
    // The first update is a full one and sets the text that the later edits start from.
    QVERIFY(text.update(characters, map, {}).full);
    const QString before = text.text();

    // Renaming the dynasty changes the father's block and the child's
    // reference to him, not the unrelated third block.
    father.dynasty = "valois";
    // Only the father is passed as changed. That the child's block shows him too has to be found
    // by update() itself.
    const ScriptText::Update update = text.update(characters, map, {&father});
    QVERIFY(!update.full);
    QCOMPARE(update.edits.size(), 2); // one per block that changed
    // Later positions come first, which applied() relies on.
    QVERIFY(update.edits.first().position > update.edits.last().position);
    // The update also carries the length and the number of line breaks of the text its edits are
    // meant for.
    QCOMPARE(update.before,
             (ScriptText::Shape{int(before.size()), int(before.count(QLatin1Char('\n')))}));
    QCOMPARE(applied(before, update.edits), text.text());
    QVERIFY(text.text().contains("\tfather = valois_1\n"));

    Character added;
    added.id = "n";
    added.name = "Dara";
    added.index = 4;
    characters.append(&added);
    map.insert("n", &added);
    // The old text is saved before the call, since update() replaces what text() returns.
    const QString beforeAdd = text.text();
    const ScriptText::Update addUpdate = text.update(characters, map, {&added});
    QCOMPARE(addUpdate.edits.size(), 1);
    // A record at the end of the list is a plain insertion at the old text's end; the three blocks
    // before it are not touched.
    QCOMPARE(addUpdate.edits.first().position, beforeAdd.size());
    QCOMPARE(applied(beforeAdd, addUpdate.edits), text.text());
}

// A file's blocks are their records' texts as read. A record that takes
// another text (undo and redo of an edit typed into the pane swap them)
// has its block rewritten from the text it showed, not from the one it has.
void TestScriptText::fileBlockTakingAnotherSource_data()
{
    QTest::addColumn<QString>("lineEnding");
    QTest::newRow("LF") << QStringLiteral("\n");
    QTest::newRow("CR LF") << QStringLiteral("\r\n");
}

void TestScriptText::fileBlockTakingAnotherSource()
{
    QFETCH(QString, lineEnding);
    // The middle part is filled in before the line breaks are replaced, so it gets the requested
    // endings as well. The accented name takes two bytes in UTF-8 but one QChar, which would
    // expose offsets counted in bytes.
    const auto file = [&](const QString &middle) {
        return QStringLiteral("# Counts of the march\na_1 = {\n\tname = \u00c1da\n}\n\n"
                              "%1\nc_3 = {\n\tname = Cyr # the last\n}\n")
            .arg(middle)
            .replace(QStringLiteral("\n"), lineEnding);
    };
    const QString before = QStringLiteral("b_2 = {\n\tname = Bo\n\tfather = a_1\n}\n");
    const QString after = QStringLiteral("b_2 = {\n\tname = Bo # typed\n\tfather = a_1\n}\n");
    CharacterFile read = CharacterFile::fromText(file(before));
    QVERIFY(read.ok());
    QList<Character *> characters;
    CharacterMap map;
    // The list and the map hold pointers into read.characters, so that list must not grow or be
    // copied over while they are in use.
    for (Character &character : read.characters) {
        characters.append(&character);
        map.insert(character.id, &character);
    }
    ScriptText text;
    QVERIFY(text.update(characters, map, {}).full);
    // The sheet text has plain '\n' breaks even when the file has CR LF, so lengths measured in
    // the file do not fit the sheet.
    QCOMPARE(text.text(), QString(file(before)).replace(QStringLiteral("\r\n"), "\n"));

    const CharacterFile typed = CharacterFile::fromText(file(after));
    QVERIFY(typed.ok());
    Character *second = map.value("b_2");
    // Just the source text is exchanged. Name and father are the same in both versions, so a
    // comparison of the parsed fields would find no difference; the added comment "# typed" is the
    // whole change.
    second->source = typed.characters.at(1).source;
    const QString shown = text.text();
    const ScriptText::Update update = text.update(characters, map, {second});
    QVERIFY(!update.full);
    QCOMPARE(update.edits.size(), 1);
    QCOMPARE(applied(shown, update.edits), text.text());
    QCOMPARE(text.text(), QString(file(after)).replace(QStringLiteral("\r\n"), "\n"));
    // The blank line between two records counts as the start of the later one, hence the leading
    // line break.
    QCOMPARE(text.blockAt(1), QString(after).prepend('\n'));
}

void TestScriptText::isTextMatchesOnlyTheWholeText_data()
{
    QTest::addColumn<int>("cut"); // characters dropped from the end
    QTest::addColumn<QString>("appended");
    QTest::addColumn<int>("changedAt"); // -1: none
    QTest::addColumn<bool>("matches");
    QTest::newRow("the same text") << 0 << QString() << -1 << true;
    QTest::newRow("the last character missing") << 1 << QString() << -1 << false;
    QTest::newRow("one character more") << 0 << QStringLiteral("\n") << -1 << false;
    QTest::newRow("first character changed") << 0 << QString() << 0 << false;
    // The position depends on the length of the first block, which is not known while the rows are
    // made, so -2 stands for a place in the second block and is resolved in the test.
    QTest::newRow("character in a later block changed") << 0 << QString() << -2 << false;
    // A negative cut drops the whole text.
    QTest::newRow("empty text") << -1 << QString() << -1 << false;
}

void TestScriptText::isTextMatchesOnlyTheWholeText()
{
    QFETCH(int, cut);
    QFETCH(QString, appended);
    QFETCH(int, changedAt);
    QFETCH(bool, matches);
    Character first;
    first.id = "a";
    first.name = "Aldo";
    first.index = 1;
    Character second;
    second.id = "b";
    second.name = "Bera";
    second.index = 2;
    QList<Character *> characters{&first, &second};
    CharacterMap map{{"a", &first}, {"b", &second}};
    ScriptText text;
    text.update(characters, map, {});
    QVERIFY(text.blockCount() == 2);

    QString compared = text.text();
    compared.chop(cut < 0 ? compared.size() : cut);
    compared += appended;
    // The first block's size is the index of the second block's first character. Two further on is
    // the 'a' of "character_2", which is sure to differ from the '#' put there; index 0 likewise
    // hits the 'c' of "character_1".
    if (changedAt == -2)
        changedAt = int(text.blockAt(0).size()) + 2; // inside the second block
    if (changedAt >= 0)
        compared[changedAt] = QLatin1Char('#');
    QCOMPARE(text.isText(compared), matches);
}

// Applies 300 random actions and compares the whole pane after each, so a block left stale shows
// at the step that caused it. Actions that fill in a field share the retype() call after the
// switch.
void TestScriptText::randomEditsMatchFullRebuild()
{
    MainWindow window;
    window.show();
    // Key presses and focus changes behave as for a user only in an active window.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    Ui_MainWindow *ui = window.ui;
    QRandomGenerator random(20261218);
    // The empty name takes the dynasty away again, and "de_vries" has an underscore of its own,
    // the character that also separates dynasty and number in a script id.
    const QStringList dynasties{"", "capet", "valois", "de_vries", "x"};
    const QList<QPushButton *> traits = ui->traitTabs->findChildren<QPushButton *>();

    for (int step = 0; step < 300; ++step) {
        const int action = random.bounded(9);
        QLineEdit *field = nullptr;
        QString typed;
        switch (action) {
        case 0:
            field = ui->dynField;
            typed = dynasties.at(random.bounded(dynasties.size()));
            break;
        case 1:
            field = ui->bdayField;
            typed = QStringLiteral("%1.%2.%3")
                        .arg(random.bounded(900, 1400))
                        .arg(random.bounded(1, 13))
                        .arg(random.bounded(1, 29));
            break;
        case 2:
            field = ui->nameField;
            typed = random.bounded(2) ? "Ilse" : "Jan van Dijk";
            break;
        case 3:
            QTest::keyClick(ui->female_checkBox, Qt::Key_Space);
            break;
        case 4:
            if (!ui->rtraits_checkBox->isChecked())
                QTest::keyClick(ui->rtraits_checkBox, Qt::Key_Space);
            // Buttons on the tabs not in front are hidden and cannot be clicked; drawing one of
            // them makes this step do nothing.
            if (QPushButton *button = traits.at(random.bounded(traits.size())); button->isVisible())
                QTest::mouseClick(button, Qt::LeftButton);
            break;
        case 5:
            QTest::mouseClick(ui->addCharacter, Qt::LeftButton);
            break;
        case 6: {
            // A link made in the family tree: records change, then the text
            // is rewritten without knowing what changed.
            Character *a = window.characters.at(random.bounded(window.characters.size()));
            Character *b = window.characters.at(random.bounded(window.characters.size()));
            if (random.bounded(2)) {
                a->spouseIds << b->id;
                b->spouseIds << a->id;
            } else {
                (b->sex.isEmpty() ? a->fatherId : a->motherId) = b->id;
            }
            // Invoked by name, as the slot runs without any hint of which records changed.
            QMetaObject::invokeMethod(&window, "updateAllCharacterText");
            break;
        }
        case 7:
            QTest::keyClick(ui->dna_checkBox, Qt::Key_Space);
            break;
        case 8: {
            // The answer has to be in place before the action is triggered, because the dialog
            // blocks inside trigger(). Numbers from 1 to 5 for a growing list make several
            // characters share an index.
            TestSupport::ModalAnswer answer([&random](QWidget *modal) {
                auto *spin = modal->findChild<QSpinBox *>();
                spin->setValue(random.bounded(1, 6));
                qobject_cast<QInputDialog *>(modal)->accept();
            });
            ui->actionChange_character_index->trigger();
            break;
        }
        }
        if (field)
            TestSupport::retype(field, typed);
        QCOMPARE(ui->characterSheet->toPlainText(), fullText(window));
    }
    // Guards against a run in which the button did nothing; about one step in nine should add a
    // character.
    QVERIFY(window.characters.size() > 10);
}

void TestScriptText::paneThatDiffersIsRewrittenWhole_data()
{
    // The pane's document folds a CR LF into one break, so its offsets part
    // from those of the generated text by one for each.
    QTest::addColumn<QString>("separator");
    QTest::newRow("CR LF") << "\r\n";
    QTest::newRow("two CR LFs") << "\r\n \r\n";
}

// Uses names with line breaks to make the pane's offsets differ from those of the generated text.
// Edits computed for one would land in the wrong place in the other, so the pane has to be
// rewritten as a whole.
void TestScriptText::paneThatDiffersIsRewrittenWhole()
{
    QFETCH(QString, separator);
    // Qt reports a cursor position outside the document as a warning and carries on. Turning that
    // into a failure catches offsets that run past the end of the folded text.
    QTest::failOnWarning(QRegularExpression("QTextCursor"));
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    Ui_MainWindow *ui = window.ui;
    // The pane as it would be had it been given the full text at once.
    const auto paneIsWhole = [&] {
        // The reference document folds the breaks just as the pane does, so raw texts can be
        // compared without imitating that folding here.
        QTextDocument reference;
        reference.setPlainText(fullText(window));
        return ui->characterSheet->document()->toRawText() == reference.toRawText();
    };

    // The fields let no such break through; a record can still hold one
    // (set from code, say), and the rewrite must cope.
    window.activeCharacter()->name = "A" + separator + "B";
    QMetaObject::invokeMethod(&window, "updateAllCharacterText");
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(ui->addCharacter, Qt::LeftButton);
    QVERIFY(paneIsWhole());
    QTest::keyClicks(ui->cultureField, "x");
    QVERIFY(paneIsWhole());

    // A break brought in by a block-wise rewrite itself.
    window.activeCharacter()->name = "C" + separator + "D";
    QTest::keyClicks(ui->religionField, "y");
    QVERIFY(paneIsWhole());
    QTest::mouseClick(ui->addCharacter, Qt::LeftButton);
    QTest::keyClicks(ui->cultureField, "z");
    QVERIFY(paneIsWhole());
}

// Feeds the fields with fragments through paste and typing, and checks after each step the pane,
// the fields and the records for characters that must not get in.
void TestScriptText::randomPastesKeepThePaneInStep()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    Ui_MainWindow *ui = window.ui;
    QRandomGenerator random(20261219);
    const QList<QLineEdit *> fields{ui->nameField,    ui->dnaField, ui->religionField,
                                    ui->cultureField, ui->dynField, ui->bdayField,
                                    ui->deathdayField};
    // What must never reach a record: line breaks of any kind and controls.
    const QStringList breaking{"\r\n",
                               "\r",
                               "\n",
                               QString(QChar::LineSeparator),
                               QString(QChar::ParagraphSeparator),
                               "\t",
                               QString(QChar(0x85)),
                               QString(QChar(0x01)),
                               QString(QChar(0xfdd0)),
                               QString(QChar(0x7f))};
    // Pieces that fields accept, dates included, to join them with.
    const QStringList plain{"A", "b", "1068", ".", "8", QString(QChar::Nbsp), "ß", " ", ";"};
    const auto piece = [&] {
        const QStringList &from = random.bounded(2) ? breaking : plain;
        return from.at(random.bounded(from.size()));
    };

    for (int step = 0; step < 300; ++step) {
        QLineEdit *field = fields.at(random.bounded(fields.size()));
        // Three of the six outcomes paste, so about half the steps do. A paste joins one to four
        // pieces, which can put a forbidden character at either end or in the middle.
        switch (random.bounded(6)) {
        case 0:
        case 1:
        case 2: {
            QString pasted;
            for (int i = random.bounded(1, 5); i > 0; --i)
                pasted += piece();
            QApplication::clipboard()->setText(pasted);
            field->setFocus();
            // Replaces the whole content or inserts at a random place, the end included.
            if (random.bounded(2))
                QTest::keySequence(field, QKeySequence::SelectAll);
            else
                field->setCursorPosition(random.bounded(int(field->text().size()) + 1));
            QTest::keySequence(field, QKeySequence::Paste);
            break;
        }
        case 3: {
            // A keyboard can type the separators and frame marks, not controls.
            const QString typed = piece();
            // Looking at the first character is enough: no piece is empty, and "\r\n" is made of
            // controls alone. U+2028, U+2029 and U+FDD0 are not in the control category, so these
            // do get typed.
            if (typed.at(0).category() != QChar::Other_Control)
                typeText(field, typed);
            break;
        }
        case 4:
            QTest::keyClick(field, Qt::Key_Backspace);
            break;
        case 5:
            QTest::mouseClick(ui->addCharacter, Qt::LeftButton);
            break;
        }
        // Compared through paneText(), since no-break spaces are among the pieces and
        // toPlainText() would turn them into ordinary ones.
        QCOMPARE(paneText(window), fullText(window));
        for (const QLineEdit *edit : fields) {
            for (const QString &text : breaking)
                QVERIFY2(!edit->text().contains(text), qPrintable(edit->objectName()));
        }
        // Looks at every record and not just the one shown, because text from earlier steps stays
        // in characters that have left the fields.
        for (const Character *character : std::as_const(window.characters)) {
            for (const QString &text : breaking) {
                for (const QString *value :
                     {&character->name, &character->dna, &character->culture, &character->religion,
                      &character->dynasty, &character->birth, &character->death})
                    QVERIFY2(!value->contains(text), qPrintable(*value));
            }
        }
    }
    QVERIFY(window.characters.size() > 10);
}

void TestScriptText::handTypedPaneTextIsKept()
{
    // Typed text that reads is read before a sheet edit, and stays: the
    // sheet edit rewrites only its block.
    MainWindow window;
    // The line goes into a paragraph of its own, hence the single '\n' in the comparisons. It
    // stands for no record, so fullText() does not contain it.
    window.ui->characterSheet->appendPlainText("typed by hand");
    QTest::keyClicks(window.ui->nameField, "x");
    QCOMPARE(window.ui->characterSheet->toPlainText(), fullText(window) + "\ntyped by hand");
    // The second edit shows that the line survives repeated rewrites and is not doubled by them.
    QTest::keyClicks(window.ui->nameField, "y");
    QCOMPARE(window.ui->characterSheet->toPlainText(), fullText(window) + "\ntyped by hand");
}

// Three key presses rewrite the sheet three times. If they were on the document's undo stack,
// undoing in the pane would bring back old text while the record kept the new name. The cursor
// must also stay at the start and not follow the edits.
void TestScriptText::rewriteLeavesNoUndoStep()
{
    MainWindow window;
    QTest::keyClicks(window.ui->nameField, "abc");
    QTextDocument *document = window.ui->characterSheet->document();
    QVERIFY(!document->isUndoAvailable());
    QCOMPARE(window.ui->characterSheet->textCursor().position(), 0);
}

// Widgets and the clipboard need a full QApplication, unlike the parser tests.
QTEST_MAIN(TestScriptText)
#include "tst_scripttext.moc"
