/*
 * Builds a fresh main window for each check, once per row where a table drives it, and compares
 * its widgets, menus, actions and first character with literal values or with the trait catalogue.
 * Objects and actions are looked up by object name, the rest mostly through the window's ui
 * member. The character at start-up is one of five examples and not a fixed one, so the expected
 * sheet texts are rebuilt by helpers and the tests accept any of the five. Tests that depend on
 * keyboard focus or on laid-out sizes show the window and wait for it first; the others work on a
 * window that is never shown.
 */
#include "mainwindow/mainwindow.h"
#include "mainwindow/traitcatalogue.h"
#include "mainwindow/ui_mainwindow.h"
#include "support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTest>

// The main window's form and its state right after start-up.
class TestMainWindowForm : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs the slots by name: objects_data() fills the table, then objects() runs once
    // for each row. A renamed test needs its _data slot renamed with it.
    void objects_data();
    void objects();
    void actions_data();
    void actions();
    void menus();
    void focusChainFollowsTheSheet();
    void sizeLimits();
    void initialPages();
    void traitButtons();
    void tarqGroup();
    void startsWithOneExample();
    void reloadHonoursHiddenFields_data();
    void reloadHonoursHiddenFields();
    void dateFieldsFilterKeystrokes_data();
    void dateFieldsFilterKeystrokes();
    void dynastyFieldRefusesNonTokens_data();
    void dynastyFieldRefusesNonTokens();
};

void TestMainWindowForm::objects_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    // The class is the one the object must at least derive from, so a subclass of QGraphicsView
    // may stand behind familyTreeView without a change here.
    const QList<QPair<const char *, const char *>> objects = {
        {"centralwidget", "QWidget"},
        {"horizontalLayout", "QHBoxLayout"},
        {"tabWidget", "QTabWidget"},
        {"tab", "QWidget"},
        {"horizontalLayout_5", "QHBoxLayout"},
        {"groupBox", "QGroupBox"},
        {"gridLayout", "QGridLayout"},
        {"name", "QLabel"},
        {"nameField", "QLineEdit"},
        {"dyn", "QLabel"},
        {"dynField", "QLineEdit"},
        {"house", "QLabel"},
        {"houseField", "QLineEdit"},
        {"dna_checkBox", "QCheckBox"},
        {"dnaField", "QLineEdit"},
        {"culture", "QLabel"},
        {"cultureField", "QLineEdit"},
        {"religion", "QLabel"},
        {"religionField", "QLineEdit"},
        {"bday", "QLabel"},
        {"bdayField", "QLineEdit"},
        {"deathday", "QLabel"},
        {"deathdayField", "QLineEdit"},
        {"female", "QLabel"},
        {"female_checkBox", "QCheckBox"},
        {"random_traits", "QLabel"},
        {"rtraits_checkBox", "QCheckBox"},
        {"addCharacter", "QPushButton"},
        {"traitTabs", "QTabWidget"},
        {"personalityTraitTab", "QWidget"},
        {"gridLayout_4", "QGridLayout"},
        {"educationTraitTab", "QWidget"},
        {"gridLayout_2", "QGridLayout"},
        {"geneticTraitTab", "QWidget"},
        {"gridLayout_3", "QGridLayout"},
        {"TARQ_checkBox", "QCheckBox"},
        {"groupBox_3", "QGroupBox"},
        {"horizontalLayout_4", "QHBoxLayout"},
        {"openFileEdit", "QPlainTextEdit"},
        {"groupBox_2", "QGroupBox"},
        {"horizontalLayout_2", "QHBoxLayout"},
        {"characterSheet", "QPlainTextEdit"},
        {"tab_2", "QWidget"},
        {"horizontalLayout_3", "QHBoxLayout"},
        {"familyTreeView", "QGraphicsView"},
        {"menubar", "QMenuBar"},
        {"menuFile", "QMenu"},
        {"menuText", "QMenu"},
        {"statusbar", "QStatusBar"},
    };
    for (const auto &[name, className] : objects)
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(className);
}

void TestMainWindowForm::objects()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    MainWindow window;
    QCOMPARE(window.objectName(), QStringLiteral("MainWindow"));
    // The search goes through the whole object tree, so layouts and widgets nested in the tabs are
    // found as well. A changed object name gives null, and the row fails at the next line.
    QObject *object = window.findChild<QObject *>(name);
    QVERIFY2(object, qPrintable(name));
    QVERIFY2(object->inherits(qPrintable(className)), object->metaObject()->className());
}

void TestMainWindowForm::actions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<bool>("checkable");
    QTest::newRow("open") << "actionOpen"
                          << "Open"
                          << "Ctrl+O" << false;
    QTest::newRow("save") << "actionSave"
                          << "Save"
                          << "Ctrl+S" << false;
    QTest::newRow("save as") << "actionSave_As"
                             << "Save As"
                             << "Ctrl+Shift+S" << false;
    QTest::newRow("close") << "actionClose"
                           << "Close"
                           << "Ctrl+W" << false;
    QTest::newRow("reload file") << "actionReload_File"
                                 << "Reload File"
                                 << "Ctrl+R" << false;
    QTest::newRow("reload sheet") << "actionReload_Text_not_file"
                                  << "Reload Character Sheet"
                                  << "Ctrl+Shift+R" << false;
    QTest::newRow("index") << "actionChange_character_index"
                           << "Change Character Index"
                           << "Ctrl+Shift+N" << false;
    // The two toggles are the only checkable actions in the table. An empty shortcut text stands
    // for an action without one.
    QTest::newRow("dna toggle") << "actionToggle_DNA_field"
                                << "Toggle DNA Field"
                                << "" << true;
    QTest::newRow("death toggle") << "actionToggle_Death_date_field"
                                  << "Toggle Death Date Field"
                                  << "" << true;
    QTest::newRow("explorer") << "actionOpen_in_File_Explorer"
                              << "Open in File Explorer"
                              << "" << false;
    // The ellipsis is the single character U+2026; three full stops in the action's text would not
    // compare equal.
    QTest::newRow("open characters") << "actionOpen_Characters"
                                     << "Open Characters\u2026"
                                     << "Ctrl+Shift+O" << false;
    QTest::newRow("save characters") << "actionSave_Characters"
                                     << "Save Characters"
                                     << "Ctrl+Alt+S" << false;
    QTest::newRow("save characters as") << "actionSave_Characters_As"
                                        << "Save Characters As\u2026"
                                        << "" << false;
    QTest::newRow("import characters") << "actionImport_Characters"
                                       << "Import Characters\u2026"
                                       << "" << false;
    QTest::newRow("arrange tree") << "actionArrange_Tree"
                                  << "Arrange Tree"
                                  << "" << false;
    QTest::newRow("undo") << "actionUndo"
                          << "Undo"
                          << "Ctrl+Z" << false;
    QTest::newRow("redo") << "actionRedo"
                          << "Redo"
                          << "Ctrl+Shift+Z" << false;
}

void TestMainWindowForm::actions()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, shortcut);
    QFETCH(bool, checkable);
    MainWindow window;
    auto *action = window.findChild<QAction *>(name);
    QVERIFY(action);
    // findChild() would also find an action owned by a menu or another widget, so the owner is
    // checked on its own.
    QCOMPARE(action->parent(), &window);
    QCOMPARE(action->text(), text);
    // An empty text makes an empty QKeySequence, which equals the shortcut of an action that has
    // none.
    QCOMPARE(action->shortcut(), QKeySequence(shortcut));
    QCOMPARE(action->isCheckable(), checkable);
    // Both toggles start unchecked, with their fields in use; reloadHonoursHiddenFields() relies
    // on this when a single trigger() hides a field.
    QVERIFY(!action->isChecked());
}

void TestMainWindowForm::menus()
{
    MainWindow window;
    const QList<QAction *> bar = window.ui->menubar->actions();
    QCOMPARE(bar.size(), 3);
    QCOMPARE(bar.at(0)->menu(), window.ui->menuFile);
    QCOMPARE(bar.at(1)->menu(), window.ui->menuText);
    QCOMPARE(bar.at(2)->menu(), window.ui->menuCharacters);
    QCOMPARE(window.ui->menuCharacters->title(), QStringLiteral("Characters"));
    QCOMPARE(
        TestSupport::menuTexts(window.ui->menuCharacters),
        QStringList({"Open Characters\u2026", "Save Characters", "Save Characters As\u2026", "-",
                     "Import Characters\u2026", "-", "Arrange Tree", "-", "Undo", "Redo"}));
    // No two commands share a shortcut.
    QSet<QKeySequence> shortcuts;
    // This takes in the actions outside the three menus too, wherever they sit below the window.
    const QList<QAction *> all = window.findChildren<QAction *>();
    for (const QAction *action : all) {
        // Several actions have no shortcut. Their empty sequences are all equal and would count as
        // a clash.
        if (action->shortcut().isEmpty())
            continue;
        // When two enabled actions of a window share a shortcut, Qt calls it ambiguous and
        // triggers neither, so a clash would silence both commands.
        QVERIFY2(!shortcuts.contains(action->shortcut()),
                 qPrintable(action->shortcut().toString()));
        shortcuts.insert(action->shortcut());
    }
    QCOMPARE(window.ui->menuFile->title(), QStringLiteral("File"));
    QCOMPARE(window.ui->menuText->title(), QStringLiteral("Character Sheet"));
    QCOMPARE(TestSupport::menuTexts(window.ui->menuFile),
             QStringList({"Open", "Save", "Save As", "Open in File Explorer", "Reload File", "-",
                          "Close"}));
    QCOMPARE(TestSupport::menuTexts(window.ui->menuText),
             QStringList({"Reload Character Sheet", "-", "Change Character Index",
                          "Toggle DNA Field", "Toggle Death Date Field"}));
}

void TestMainWindowForm::focusChainFollowsTheSheet()
{
    MainWindow window;
    // The trait buttons refuse focus. TARQ_checkBox accepts it but lies on the personality page,
    // while the education page is the one in front, so Tab should pass from rtraits_checkBox
    // straight to addCharacter.
    window.ui->rtraits_checkBox->setChecked(true); // trait buttons shown, yet never focused
    window.show();
    // Without an active window focusWidget() can be null, and the lines below use its result
    // unchecked.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.ui->nameField->setFocus();

    QStringList visited{QApplication::focusWidget()->objectName()};
    // Ten presses after the starting field give the eleven names expected. Each press goes to the
    // widget that has the focus by then, so one wrong step shifts all the names after it.
    for (int i = 0; i < 10; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, QStringList({"nameField", "dynField", "houseField", "dnaField",
                                   "cultureField", "religionField", "bdayField", "deathdayField",
                                   "female_checkBox", "rtraits_checkBox", "addCharacter"}));
}

void TestMainWindowForm::sizeLimits()
{
    MainWindow window;
    // The window is made far larger than the form needs, so that a field without an upper limit
    // would stretch past it.
    window.resize(3000, 2000);
    window.show();
    // Layouts hand out their final sizes when the window is shown; widths read earlier could be
    // default ones.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (QLineEdit *field : {window.ui->nameField, window.ui->dynField, window.ui->houseField,
                             window.ui->dnaField, window.ui->cultureField, window.ui->religionField,
                             window.ui->bdayField, window.ui->deathdayField}) {
        QVERIFY2(field->width() <= 250, qPrintable(field->objectName()));
        QCOMPARE(field->minimumWidth(), 200);
    }
    QVERIFY(window.ui->groupBox->width() <= 301);
    QVERIFY(window.ui->groupBox->height() <= 536);
    // The trait tabs are hidden at this point and still have their size, because their size policy
    // keeps their place in the layout; tarqGroup() checks that policy.
    QCOMPARE(window.ui->traitTabs->size(), QSize(277, 229));
    QCOMPARE(window.ui->tab->minimumSize(), QSize(1069, 552));
    QCOMPARE(window.ui->characterSheet->minimumWidth(), 256);
    // Blocks are indented with tabs, so equal distances in both editors make the same block indent
    // alike in the sheet and in the file.
    QCOMPARE(window.ui->characterSheet->tabStopDistance(), 25.0);
    QCOMPARE(window.ui->openFileEdit->tabStopDistance(), 25.0);
}

void TestMainWindowForm::initialPages()
{
    MainWindow window;
    QCOMPARE(window.ui->tabWidget->currentWidget(), window.ui->tab);
    QCOMPARE(window.ui->tabWidget->tabText(0), QStringLiteral("Character"));
    QCOMPARE(window.ui->tabWidget->tabText(1), QStringLiteral("Family Tree View"));
    // The page in front at the start is not the first tab: index 0 is the personality page.
    // focusChainFollowsTheSheet() depends on this choice.
    QCOMPARE(window.ui->traitTabs->currentWidget(), window.ui->educationTraitTab);
    QCOMPARE(window.ui->traitTabs->tabText(0), QStringLiteral("Personality"));
    QCOMPARE(window.ui->traitTabs->tabText(2), QStringLiteral("Congenital"));
    // Named after the active character, the example one.
    QCOMPARE(window.ui->groupBox->title(),
             QStringLiteral("Character: ") + scriptId(*window.activeCharacter()));
    QCOMPARE(window.ui->groupBox_2->title(), QStringLiteral("Character Sheet"));
    QCOMPARE(window.ui->groupBox_3->title(), QStringLiteral("File"));
}

void TestMainWindowForm::traitButtons()
{
    MainWindow window;
    const QList<QPushButton *> buttons = window.ui->traitTabs->findChildren<QPushButton *>();
    // With the tests in the loop below, equal counts mean that the catalogue and the buttons match
    // one to one: no entry lacks a button and no push button on these pages lacks an entry.
    // TARQ_checkBox is not a push button and stays out of the count.
    QCOMPARE(buttons.size(), TraitCatalogue::count);

    // Indexed by int(entry.page), so the order here must follow the values of TraitPage. A new
    // page needs its widget added at the matching place.
    const QWidget *pages[] = {window.ui->personalityTraitTab, window.ui->educationTraitTab,
                              window.ui->geneticTraitTab};
    QSet<QString> keys;
    const TraitEntry *entries = TraitCatalogue::entries();
    for (int i = 0; i < TraitCatalogue::count; ++i) {
        const TraitEntry &entry = entries[i];
        const QString key = QString::fromLatin1(entry.key);
        keys.insert(key);
        // The catalogue key doubles as the button's object name, so changing a key in one place
        // only makes this search fail.
        auto *button = window.ui->traitTabs->findChild<QPushButton *>(key);
        QVERIFY2(button, entry.key);
        // traitButton() must number the buttons in catalogue order, as an index is all that links
        // an entry to its button there.
        QCOMPARE(window.ui->traitButton(i), button);
        const QWidget *page = pages[int(entry.page)];
        QCOMPARE(button->parentWidget(), page);
        auto *grid = qobject_cast<QGridLayout *>(page->layout());
        int row, column, rowSpan, columnSpan;
        grid->getItemPosition(grid->indexOf(button), &row, &column, &rowSpan, &columnSpan);
        // QPoint takes x first, so the column comes before the row on both sides.
        QCOMPARE(QPoint(column, row), QPoint(entry.column, entry.row));

        QVERIFY(button->isCheckable());
        QVERIFY(!button->isChecked());
        QCOMPARE(button->minimumSize(), QSize(25, 25));
        QCOMPARE(button->maximumSize(), QSize(25, 25));
        // This keeps the buttons out of the Tab order that focusChainFollowsTheSheet() walks.
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QVERIFY(button->text().isEmpty());
        // An icon whose image cannot be loaded gives a null pixmap. The button has no text, so it
        // would then look blank.
        QVERIFY2(!button->icon().pixmap(QSize(25, 27)).isNull(), entry.key);
        QCOMPARE(button->iconSize(), TraitCatalogue::iconSize(entry));
        // An entry's toolTip may be a null pointer, which has to appear as an empty text on the
        // button.
        QCOMPARE(button->toolTip(), QString::fromUtf8(entry.toolTip ? entry.toolTip : ""));
        QCOMPARE(button->styleSheet(), TraitCatalogue::pageStyleSheet(entry.page));
    }
    // A key used twice would leave the set smaller than the catalogue, and a search by name could
    // not tell the two buttons apart.
    QCOMPARE(keys.size(), TraitCatalogue::count);

    // The loop compares the buttons with the catalogue, so a mistake in the catalogue itself would
    // pass there. These lines hold a few entries against literal values.
    QCOMPARE(window.ui->ambitious->toolTip(), QStringLiteral("Ambitious"));
    QCOMPARE(window.ui->beauty_bad_3->toolTip(), QStringLiteral("Very ugly"));
    QCOMPARE(window.ui->physique_good_3->toolTip(), QStringLiteral("Herculean/Amazonian"));
    QCOMPARE(window.ui->e_m_p_3->iconSize(), QSize(27, 27));
    QCOMPARE(window.ui->bossy->iconSize(), QSize(25, 27));
    QVERIFY(window.ui->i_e_3->toolTip().isEmpty());
    QVERIFY(TraitCatalogue::pageStyleSheet(TraitPage::Congenital).endsWith("12px;\n}"));
}

void TestMainWindowForm::tarqGroup()
{
    MainWindow window;
    QCheckBox *tarq = window.ui->TARQ_checkBox;
    QCOMPARE(tarq->parentWidget(), window.ui->personalityTraitTab);
    QCOMPARE(tarq->minimumSize(), QSize(25, 25));
    QCOMPARE(tarq->maximumSize(), QSize(25, 25));
    QCOMPARE(tarq->text(), QStringLiteral(":"));
    QCOMPARE(tarq->toolTip(), QStringLiteral("TARQ traits"));
    QVERIFY(!tarq->isChecked());
    // Unlike the trait buttons, this box can be reached from the keyboard.
    QVERIFY(tarq->focusPolicy() != Qt::NoFocus);
    // isHidden() tells whether a widget was hidden explicitly. The window is never shown here, so
    // isVisible() would be false for every widget; ambitious counts as not hidden even though the
    // tabs around it are.
    QVERIFY(window.ui->traitTabs->isHidden());
    QVERIFY(window.ui->rude->isHidden());
    QVERIFY(window.ui->authoritative->isHidden());
    QVERIFY(window.ui->inquisitive->isHidden());
    QVERIFY(!window.ui->ambitious->isHidden());
    // The hidden tabs keep their room in the layout, so the form does not jump when they appear.
    QVERIFY(window.ui->traitTabs->sizePolicy().retainSizeWhenHidden());
}

namespace {

// Builds the whole text of one character's block, to be compared character by character, so the
// order of lines, the tabs and the blank line at the end all count. Brenic of normandy starts with
// "normandy_1 = {", then the name, "dna = normandy_1" and "dynasty = dynn_normandy". The number 1
// is fixed, so the text fits only a character whose index is 1. Leaving out the dna or death line
// changes nothing in the others.
QString exampleBlock(const QString &name, const QString &dynasty, const QString &religion,
                     const QString &culture, const QString &birth, const QString &death,
                     bool female, bool withDna = true, bool withDeath = true)
{
    QString block = dynasty + "_1 = {\n\tname = " + name + "\n";
    if (withDna)
        block += "\tdna = " + dynasty + "_1\n";
    block += "\tdynasty = dynn_" + dynasty + "\n\tculture = " + culture +
             "\n\treligion = " + religion + "\n";
    if (female)
        block += "\tfemale = yes\n";
    block += "\t" + birth + " = { birth = yes }\n";
    if (withDeath)
        block += "\t" + death + " = { death = yes }\n";
    return block + "}\n\n";
}

// The five characters a new window may start with. Callers ask whether the sheet's text is in this
// list; both flags apply to all five blocks, so a text with a line that should be hidden matches
// none of them.
QStringList exampleBlocks(bool withDna = true, bool withDeath = true)
{
    return {
        exampleBlock("Quillan", "tirsk", "protestant", "swedish", "1594.12.9", "1632.11.6", false,
                     withDna, withDeath),
        exampleBlock("Brenic", "normandy", "catholic", "english", "1068.8.20", "1135.12.1", false,
                     withDna, withDeath),
        exampleBlock("Orlaine", "artois", "catholic", "french", "1268.3.20", "1329.11.27", true,
                     withDna, withDeath),
        exampleBlock("Tovald", "morlan", "catholic", "french", "1268.4.4", "1314.11.29", false,
                     withDna, withDeath),
        exampleBlock("Serano", "veronde", "catholic", "italian", "1265.3.17", "1321.9.14", false,
                     withDna, withDeath),
    };
}

} // namespace

void TestMainWindowForm::startsWithOneExample()
{
    MainWindow window;
    QCOMPARE(window.characters.size(), 1);
    const Character *example = window.characters.first();
    QCOMPARE(example->id, QStringLiteral("character_1"));
    QCOMPARE(example->index, 1);
    // The pointers are compared, not the contents: the list and the map must lead to the same
    // record, or an edit made through one would be missed through the other.
    QCOMPARE(window.characterMap.value("character_1"), example);

    const QString text = window.ui->characterSheet->toPlainText();
    // The list holds single blocks, so a match also shows that the sheet contains one character
    // and nothing else.
    QVERIFY2(exampleBlocks().contains(text), qPrintable(text));
    QCOMPARE(window.ui->nameField->text(), example->name);
    QCOMPARE(window.ui->dynField->text(), example->dynasty);
    QCOMPARE(window.ui->dnaField->text(), example->dynasty + "_1");
    QCOMPARE(window.ui->bdayField->text(), example->birth);
    QCOMPARE(window.ui->deathdayField->text(), example->death);
    // Orlaine is the only woman among the examples, which makes the name enough to tell what the
    // box should show.
    QCOMPARE(window.ui->female_checkBox->isChecked(), example->name == "Orlaine");
    QVERIFY(window.ui->traitTabs->isHidden());
}

void TestMainWindowForm::reloadHonoursHiddenFields_data()
{
    QTest::addColumn<QString>("toggle");
    QTest::addColumn<bool>("withDna");
    QTest::addColumn<bool>("withDeath");
    // Each row hides one field and keeps the other, so a toggle that hid both, or the wrong one,
    // would fail.
    QTest::newRow("dna hidden") << "actionToggle_DNA_field" << false << true;
    QTest::newRow("death hidden") << "actionToggle_Death_date_field" << true << false;
}

void TestMainWindowForm::reloadHonoursHiddenFields()
{
    QFETCH(QString, toggle);
    QFETCH(bool, withDna);
    QFETCH(bool, withDeath);
    MainWindow window;
    window.findChild<QAction *>(toggle)->trigger();
    // The toggle changed the character: the first reload asks about it.
    TestSupport::DialogQueue dialogs;
    // The answer has to be ready before the loop, because the question comes up during the first
    // trigger().
    dialogs.answer({TestSupport::press(QMessageBox::No)});
    // Several reloads so that different examples come up.
    for (int i = 0; i < 10; ++i) {
        window.ui->actionReload_Text_not_file->trigger();
        // A reload replaces the example instead of adding another one.
        QCOMPARE(window.characters.size(), 1);
        const QString text = window.ui->characterSheet->toPlainText();
        QVERIFY2(exampleBlocks(withDna, withDeath).contains(text), qPrintable(text));
        // Checks both directions: the hidden field must be empty and the one still in use must be
        // filled.
        QCOMPARE(window.ui->dnaField->text().isEmpty(), !withDna);
        QCOMPARE(window.ui->deathdayField->text().isEmpty(), !withDeath);
    }
    // One title after ten reloads: the nine later ones found a fresh example with no changes to
    // ask about.
    QCOMPARE(dialogs.titles(), QStringList{"Unsaved Characters"});
}

void TestMainWindowForm::dateFieldsFilterKeystrokes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("empty") << "" << true;
    QTest::newRow("year") << "1068" << true;
    QTest::newRow("year and month") << "1068.8" << true;
    QTest::newRow("full date") << "1068.8.20" << true;
    // Text arrives one key at a time, so each beginning of a valid date must be accepted, or the
    // full date could never be typed.
    QTest::newRow("trailing point") << "1068." << true;
    QTest::newRow("empty month") << "1068..5" << true;
    QTest::newRow("day 31") << "1068.8.31" << true;
    QTest::newRow("day 30") << "1068.12.30" << true;
    // A day only after the month's point: the game reads "1068.13" and
    // "1068.31" as something else.
    QTest::newRow("day 13 without month's point") << "1068.13" << false;
    QTest::newRow("day 31 without month's point") << "1068.31" << false;
    QTest::newRow("month 1 then a day") << "1068.1.13" << true;
    // After "1068.1" the 3 is refused, as in the row "1068.13", but the keys after it still
    // arrive: the field ends as "1068.1.1", which differs from what was typed.
    QTest::newRow("month 13") << "1068.13.1" << false;
    QTest::newRow("day 32") << "1068.8.32" << false;
    QTest::newRow("leading zero month") << "1068.08" << false;
    QTest::newRow("six digit year") << "106800" << false;
    QTest::newRow("letters") << "10a8" << false;
}

void TestMainWindowForm::dateFieldsFilterKeystrokes()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    MainWindow window;
    for (QLineEdit *field : {window.ui->bdayField, window.ui->deathdayField}) {
        // The fields start with the example's dates; without this the typed text would be added to
        // them. In the "empty" row nothing is typed and the cleared field itself is compared.
        field->clear();
        QTest::keyClicks(field, typed);
        // A refused key leaves the text as it was, so any refusal shows up as a difference from
        // the typed text.
        QCOMPARE(field->text() == typed, accepted);
    }
}

// The dynasty is written without quotes into the block's first line and its dynasty line, so a
// space, quote, brace, equals sign or hash would break the script there. While typing, only the
// offending character is dropped.
void TestMainWindowForm::dynastyFieldRefusesNonTokens_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("plain") << "normandy"
                           << "normandy";
    QTest::newRow("space") << "de Vries"
                           << "deVries";
    QTest::newRow("tab") << "de\tVries"
                         << "deVries";
    QTest::newRow("quote") << "a\"b"
                           << "ab";
    QTest::newRow("equals") << "a=b"
                            << "ab";
    QTest::newRow("braces") << "a{b}"
                            << "ab";
    QTest::newRow("hash") << "a#b"
                          << "ab";
    QTest::newRow("punctuation") << "house-of_york.2"
                                 << "house-of_york.2";
}

void TestMainWindowForm::dynastyFieldRefusesNonTokens()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    MainWindow window;
    window.show();
    // Focus and the paste shortcut need an active window.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QLineEdit *field = window.ui->dynField;
    field->setFocus();
    field->selectAll();
    // The example's dynasty is removed with keys, as a user would do it, so the field's own key
    // handling is covered as well.
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, typed);
    QCOMPARE(field->text(), kept);

    // Pasting the raw text is refused as a whole when it is not a token.
    field->clear();
    // The clipboard is the system's own, so the test replaces whatever it held.
    QApplication::clipboard()->setText(typed);
    QTest::keySequence(field, QKeySequence::Paste);
    // A paste is judged as one piece: "de Vries" leaves the field empty, although typing it left
    // "deVries". "normandy" comes through both ways.
    QCOMPARE(field->text(), typed == kept ? typed : QString());
}

// Widgets need a QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(TestMainWindowForm)
#include "tst_mainwindowform.moc"
