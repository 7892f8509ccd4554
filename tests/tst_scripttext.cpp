#include "characters/scripttext.h"
#include "characters/scriptwriter.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/ui_mainwindow.h"
#include "support/testsupport.h"

#include <QCheckBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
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
    void randomEditsMatchFullRebuild();
    void handTypedPaneTextIsReplaced();
    void rewriteLeavesNoUndoStep();
};

namespace {

QString fullText(const MainWindow &window)
{
    QString text;
    for (const Character *character : window.characters)
        text +=
            ScriptWriter::buildCharacterBlock(*character, character->index, window.characterMap);
    return text;
}

QString applied(QString text, const QList<ScriptText::Edit> &edits)
{
    for (const ScriptText::Edit &edit : edits)
        text.replace(edit.position, edit.removed, edit.inserted);
    return text;
}

} // namespace

void TestScriptText::editsTurnOldTextIntoNew()
{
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
    QVERIFY(text.update(characters, map, {}).full);
    const QString before = text.text();

    // Renaming the dynasty changes the father's block and the child's
    // reference to him, not the unrelated third block.
    father.dynasty = "valois";
    const ScriptText::Update update = text.update(characters, map, {&father});
    QVERIFY(!update.full);
    QCOMPARE(update.edits.size(), 2); // one per block that changed
    QVERIFY(update.edits.first().position > update.edits.last().position);
    QCOMPARE(applied(before, update.edits), text.text());
    QVERIFY(text.text().contains("\tfather = valois_1\n"));

    Character added;
    added.id = "n";
    added.name = "Dara";
    added.index = 4;
    characters.append(&added);
    map.insert("n", &added);
    const QString beforeAdd = text.text();
    const ScriptText::Update addUpdate = text.update(characters, map, {&added});
    QCOMPARE(addUpdate.edits.size(), 1);
    QCOMPARE(addUpdate.edits.first().position, beforeAdd.size());
    QCOMPARE(applied(beforeAdd, addUpdate.edits), text.text());
}

void TestScriptText::randomEditsMatchFullRebuild()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    Ui_MainWindow *ui = window.ui;
    QRandomGenerator random(20261218);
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
            QMetaObject::invokeMethod(&window, "updateAllCharacterText");
            break;
        }
        case 7:
            QTest::keyClick(ui->dna_checkBox, Qt::Key_Space);
            break;
        case 8: {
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
    QVERIFY(window.characters.size() > 10);
}

void TestScriptText::handTypedPaneTextIsReplaced()
{
    MainWindow window;
    window.ui->characterSheet->appendPlainText("typed by hand");
    QTest::keyClicks(window.ui->nameField, "x");
    QCOMPARE(window.ui->characterSheet->toPlainText(), fullText(window));
    QTest::keyClicks(window.ui->nameField, "y");
    QCOMPARE(window.ui->characterSheet->toPlainText(), fullText(window));
}

void TestScriptText::rewriteLeavesNoUndoStep()
{
    MainWindow window;
    QTest::keyClicks(window.ui->nameField, "abc");
    QTextDocument *document = window.ui->characterSheet->document();
    QVERIFY(!document->isUndoAvailable());
    QCOMPARE(window.ui->characterSheet->textCursor().position(), 0);
}

QTEST_MAIN(TestScriptText)
#include "tst_scripttext.moc"
