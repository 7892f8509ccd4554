// The trait buttons checked against a table of their own: key, page, cell
// and tooltip of every one of the 109 buttons, written out here rather than
// read from the code that builds them.
#include "mainwindow/mainwindow.h"
#include "mainwindow/ui_mainwindow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QIcon>
#include <QImage>
#include <QMap>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTest>

namespace {

// The values serve as tab indexes in QTabWidget::widget() and as indexes into pageNames and
// pageFolders, so their order has to match the tabs and both arrays.
enum Page { Personality, Education, Congenital };

// One table row, checked field by field by buttonsOfPage() against the button whose object name is
// key.
struct Expected
{
    // Also the start of the picture's file name, see pictureName(). Read as Latin-1.
    const char *key;
    Page page;
    // Zero-based cell in the page's own QGridLayout. On the education page row 0 also selects the
    // narrower icon size.
    int row;
    int column;
    // Read as UTF-8 and compared with the button's whole tooltip.
    const char *toolTip;
};

// clang-format off
const Expected expectedButtons[] = {
    {"ambitious", Personality, 0, 0, "Ambitious"},
    {"arbitrary", Personality, 0, 1, "Arbitrary"},
    {"arrogant", Personality, 0, 2, "Arrogant"},
    {"brave", Personality, 0, 3, "Brave"},
    {"callous", Personality, 0, 4, "Callous"},
    {"calm", Personality, 0, 5, "Calm"},
    {"chaste", Personality, 1, 0, "Chaste"},
    {"compassionate", Personality, 1, 1, "Compassionate"},
    {"content", Personality, 1, 2, "Content"},
    {"craven", Personality, 1, 3, "Craven"},
    {"cynical", Personality, 1, 4, "Cynical"},
    {"deceitful", Personality, 1, 5, "Deceitful"},
    {"diligent", Personality, 2, 0, "Diligent"},
    {"eccentric", Personality, 2, 1, "Eccentric"},
    {"fickle", Personality, 2, 2, "Fickle"},
    {"forgiving", Personality, 2, 3, "Forgiving"},
    {"generous", Personality, 2, 4, "Generous"},
    {"gluttonous", Personality, 2, 5, "Gluttonous"},
    {"gregarious", Personality, 3, 0, "Gregarious"},
    {"honest", Personality, 3, 1, "Honest"},
    {"humble", Personality, 3, 2, "Humble"},
    {"impatient", Personality, 3, 3, "Impatient"},
    {"just", Personality, 3, 4, "Just"},
    {"lazy", Personality, 3, 5, "Lazy"},
    {"lustful", Personality, 4, 0, "Lustful"},
    {"paranoid", Personality, 4, 1, "Paranoid"},
    {"patient", Personality, 4, 2, "Patient"},
    {"sadistic", Personality, 4, 3, "Sadistic"},
    {"shy", Personality, 4, 4, "Shy"},
    {"stubborn", Personality, 4, 5, "Stubborn"},
    {"temperate", Personality, 5, 0, "Temperate"},
    {"trusting", Personality, 5, 1, "Trusting"},
    {"vengeful", Personality, 5, 2, "Vengeful"},
    {"wrathful", Personality, 5, 3, "Wrathful"},
    {"zealous", Personality, 5, 4, "Zealous"},
    {"greedy", Personality, 5, 5, "Greedy"},
    {"rude", Personality, 7, 1, "Rude"},
    {"authoritative", Personality, 7, 2, "Authoritative"},
    {"inquisitive", Personality, 7, 3, "Inquisitive"},
    {"bossy", Education, 0, 0, "Bossy"},
    {"curious", Education, 0, 2, "Curious"},
    {"pensive", Education, 0, 3, "Pensive"},
    {"rowdy", Education, 0, 4, "Rowdy"},
    {"charming", Education, 0, 5, "Charming"},
    {"d_e_1", Education, 1, 0, ""},
    {"d_e_2", Education, 1, 2, ""},
    {"d_e_3", Education, 1, 3, ""},
    {"d_e_4", Education, 1, 4, ""},
    {"d_e_5", Education, 1, 5, ""},
    {"i_e_1", Education, 2, 0, ""},
    {"i_e_2", Education, 2, 2, ""},
    {"i_e_3", Education, 2, 3, ""},
    {"i_e_4", Education, 2, 4, ""},
    {"i_e_5", Education, 2, 5, ""},
    {"l_e_1", Education, 3, 0, ""},
    {"l_e_2", Education, 3, 2, ""},
    {"l_e_3", Education, 3, 3, ""},
    {"l_e_4", Education, 3, 4, ""},
    {"l_e_5", Education, 3, 5, ""},
    {"m_e_1", Education, 4, 0, ""},
    {"m_e_2", Education, 4, 2, ""},
    {"m_e_3", Education, 4, 3, ""},
    {"m_e_4", Education, 4, 4, ""},
    {"m_e_5", Education, 4, 5, ""},
    {"s_e_1", Education, 7, 0, ""},
    {"s_e_2", Education, 7, 2, ""},
    {"s_e_3", Education, 7, 3, ""},
    {"s_e_4", Education, 7, 4, ""},
    {"s_e_5", Education, 7, 5, ""},
    {"e_m_p_1", Education, 8, 0, ""},
    {"e_m_p_2", Education, 8, 2, ""},
    {"e_m_p_3", Education, 8, 3, ""},
    {"e_m_p_4", Education, 8, 4, ""},
    {"e_m_p_5", Education, 8, 5, ""},
    {"beauty_bad_3", Congenital, 0, 0, "Very ugly"},
    {"beauty_bad_2", Congenital, 0, 1, ""},
    {"beauty_bad_1", Congenital, 0, 2, ""},
    {"beauty_good_1", Congenital, 0, 3, ""},
    {"beauty_good_2", Congenital, 0, 4, ""},
    {"beauty_good_3", Congenital, 0, 5, "Beautiful"},
    {"intellect_bad_3", Congenital, 1, 0, "Very dumb"},
    {"intellect_bad_2", Congenital, 1, 1, ""},
    {"intellect_bad_1", Congenital, 1, 2, ""},
    {"intellect_good_1", Congenital, 1, 3, ""},
    {"intellect_good_2", Congenital, 1, 4, ""},
    {"intellect_good_3", Congenital, 1, 5, "Genius"},
    {"physique_bad_3", Congenital, 2, 0, "Very weak"},
    {"physique_bad_2", Congenital, 2, 1, ""},
    {"physique_bad_1", Congenital, 2, 2, ""},
    {"physique_good_1", Congenital, 2, 3, ""},
    {"physique_good_2", Congenital, 2, 4, ""},
    {"physique_good_3", Congenital, 2, 5, "Herculean/Amazonian"},
    {"albino", Congenital, 3, 0, "Albino"},
    {"bleeder", Congenital, 3, 1, "Bleeder"},
    {"clubfooted", Congenital, 3, 2, "Clubfooted"},
    {"depressed_genetic", Congenital, 3, 3, "Melancholic"},
    {"dwarf", Congenital, 3, 4, "Dwarf"},
    {"fecund", Congenital, 3, 5, "Fecund"},
    {"giant", Congenital, 4, 0, "Giant"},
    {"hunchbacked", Congenital, 4, 1, "Hunchbacked"},
    {"infertile", Congenital, 4, 2, "Infertile"},
    {"lisping", Congenital, 4, 3, "Lisping"},
    {"lunatic_genetic", Congenital, 4, 4, "Lunatic"},
    {"possessed_genetic", Congenital, 4, 5, "Possessed"},
    {"pure_blooded", Congenital, 5, 0, "Pure-blooded"},
    {"scaly", Congenital, 5, 1, "Scaly"},
    {"spindly", Congenital, 5, 2, "Spindly"},
    {"stuttering", Congenital, 5, 3, "Stuttering"},
    {"wheezing", Congenital, 5, 4, "Wheezing"},
};
// clang-format on

const char *const pageNames[] = {"personalityTraitTab", "educationTraitTab", "geneticTraitTab"};
// Indexed by Page. The word goes in front of " traits" in the resource path and can differ from
// the tab's name: Congenital has the folder word "congenital" but the tab "geneticTraitTab".
const char *const pageFolders[] = {"personality", "education", "congenital"};

// The picture of a button: its key, or for the education short codes the
// long name they stand for.
QString pictureName(const QString &key)
{
    // None of these prefixes is the beginning of another, so at most one can match a key and their
    // order does not matter. A new code has to keep to that.
    const QList<QPair<QString, QString>> codes = {
        {"d_e_", "education_diplomacy_"},   {"i_e_", "education_intrigue_"},
        {"l_e_", "education_learning_"},    {"m_e_", "education_martial_"},
        {"s_e_", "education_stewardship_"}, {"e_m_p_", "education_martial_prowess_"}};
    for (const auto &code : codes) {
        // Only the prefix is exchanged and the level number stays: "e_m_p_3" loses its first six
        // characters and becomes "education_martial_prowess_3".
        if (key.startsWith(code.first))
            return code.second + key.mid(code.first.size());
    }
    // Keys without a code name their picture themselves, among them the first row of the education
    // page, such as "bossy".
    return key;
}

// The result is compared with the button's style sheet as one string, so line breaks and spaces
// count as much as the colours and widths.
QString styleSheet(Page page)
{
    // Used for personality and education buttons; the congenital style has no fill when checked.
    const QString checkedFill = QStringLiteral("background-color: rgb(255, 0, 255);\n");
    // Ends inside the open QPushButton:checked block. Each return below adds the border and the
    // closing brace.
    const QString common = QStringLiteral("QPushButton {\n"
                                          "background: transparent;\n"
                                          "border: transparent;\n"
                                          "}\n"
                                          "QPushButton:checked {\n");
    switch (page) {
    case Personality:
        return common + checkedFill +
               QStringLiteral("border-style: solid;\nborder-color: rgb(186, 186, 186);\n"
                              "border-width: 5px;\nborder-radius: 5px;\n}");
    // Differs from the personality style in the border radius alone, 7px instead of 5px.
    case Education:
        return common + checkedFill +
               QStringLiteral("border-style: solid;\nborder-color: rgb(186, 186, 186);\n"
                              "border-width: 5px;\nborder-radius: 7px;\n}");
    // Leaves the switch for the return below it, so the function ends with a return on every path.
    case Congenital:
        break;
    }
    return common + QStringLiteral("border-style: solid;\nborder-color: rgb(186, 186, 186);\n"
                                   "border-width: 4px;\nborder-radius: 12px;\n}");
}

// Brings two icons to the same requested size and pixel format, because QImage's comparison looks
// at size, format and pixels. An icon without a picture gives a null image, which buttonsOfPage()
// tests for.
QImage pictureOf(const QIcon &icon)
{
    return icon.pixmap(QSize(50, 50)).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Each test builds a MainWindow of its own, so no checked button or other state carries over. The
// first test goes from the table to the window, the second compares both ways, and the third looks
// at the grids without the table.
class TestTraitCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void buttonsOfPage_data();
    void buttonsOfPage();
    void everyButtonIsListedOnce();
    void noTwoWidgetsShareACell();
};

// The page travels as an int, ready to be used as tab index and array index.
void TestTraitCatalogue::buttonsOfPage_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("Personality") << int(Personality);
    QTest::newRow("Education") << int(Education);
    QTest::newRow("Congenital") << int(Congenital);
}

// Runs once per page and skips the table rows of the other pages. The first failed check ends the
// run for that page. Buttons missing from the table go unnoticed here; everyButtonIsListedOnce()
// finds those.
void TestTraitCatalogue::buttonsOfPage()
{
    QFETCH(int, page);
    MainWindow window;
    QWidget *pageWidget = window.ui->traitTabs->widget(page);
    // Confirms that the tab at this index is the page meant by the enum, before any button is
    // blamed for being in the wrong place.
    QCOMPARE(pageWidget->objectName(), QLatin1String(pageNames[page]));
    // The cast gives null if the page has no layout or one of another kind.
    auto *grid = qobject_cast<QGridLayout *>(pageWidget->layout());
    QVERIFY(grid);

    for (const Expected &expected : expectedButtons) {
        if (expected.page != page)
            continue;
        const QString key = QString::fromLatin1(expected.key);
        // The search covers all tabs, not just this page, so a button on the wrong page is found
        // and then reported by the parent check below instead of as missing.
        auto *button = window.ui->traitTabs->findChild<QPushButton *>(key);
        QVERIFY2(button, expected.key);
        QVERIFY2(button->parentWidget() == pageWidget, expected.key);
        // indexOf() gives -1 for a button that is not in this grid, and getItemPosition() then
        // leaves these variables alone. The starting -1 matches no row of the table, so that case
        // fails too.
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(grid->indexOf(button), &row, &column, &rowSpan, &columnSpan);
        QVERIFY2(
            row == expected.row && column == expected.column,
            qPrintable(QStringLiteral("%1 is in row %2, column %3").arg(key).arg(row).arg(column)));
        // QSize takes the width first, hence the column span before the row span.
        QCOMPARE(QSize(columnSpan, rowSpan), QSize(1, 1));
        QCOMPARE(button->toolTip(), QString::fromUtf8(expected.toolTip));

        // For "l_e_2" on the education page this loads ":/traits/education
        // traits/assets/education_learning_2.png".
        const QImage picture =
            pictureOf(QIcon(QStringLiteral(":/traits/%1 traits/assets/%2.png")
                                .arg(QLatin1String(pageFolders[page]), pictureName(key))));
        // Has to come before the comparison: two null images are equal, so a wrong path together
        // with a button without an icon would otherwise pass.
        QVERIFY2(!picture.isNull(), expected.key);
        QVERIFY2(pictureOf(button->icon()) == picture, expected.key);
        // "bossy" in education row 0 is expected at 25 by 27, "d_e_1" in row 1 at 27 by 27.
        // Congenital icons are 27 by 27 in every row.
        const bool narrowIcon = page == Personality || (page == Education && expected.row == 0);
        QCOMPARE(button->iconSize(), narrowIcon ? QSize(25, 27) : QSize(27, 27));
        QCOMPARE(button->styleSheet(), styleSheet(Page(page)));
    }
}

// Compares the names in the table with those in the window in both directions, so that a button
// added or removed on either side alone fails.
void TestTraitCatalogue::everyButtonIsListedOnce()
{
    QSet<QString> listed;
    for (const Expected &button : expectedButtons)
        listed.insert(QString::fromLatin1(button.key));
    // The set keeps a repeated key once, so 109 rows with one repeat would give 108. The number
    // has to be changed along with the table.
    QCOMPARE(listed.size(), 109);

    MainWindow window;
    QSet<QString> found;
    // The search is recursive: a push button nested anywhere under the tabs counts, whether or not
    // it stands for a trait.
    const QList<QPushButton *> buttons = window.ui->traitTabs->findChildren<QPushButton *>();
    for (const QPushButton *button : buttons)
        found.insert(button->objectName());
    // Counts the list, not the set, because two buttons with the same object name would merge into
    // one in found.
    QCOMPARE(buttons.size(), 109);
    // What is left here are buttons without a table row; the next line leaves table rows without a
    // button.
    QCOMPARE(found - listed, QSet<QString>());
    QCOMPARE(listed - found, QSet<QString>());
}

// QGridLayout accepts several widgets in one cell and lays them over each other without complaint,
// so a clash has to be looked for. This goes over every widget of the grids, not just the trait
// buttons.
void TestTraitCatalogue::noTwoWidgetsShareACell()
{
    MainWindow window;
    for (int page = 0; page < window.ui->traitTabs->count(); ++page) {
        auto *grid = qobject_cast<QGridLayout *>(window.ui->traitTabs->widget(page)->layout());
        QVERIFY(grid);
        QMap<QPair<int, int>, QString> taken;
        for (int i = 0; i < grid->count(); ++i) {
            // Null for spacers and nested layouts, which are passed over.
            QWidget *widget = grid->itemAt(i)->widget();
            if (!widget)
                continue;
            int row, column, rowSpan, columnSpan;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            // The cell is the item's first row and column; the spans are read only because
            // getItemPosition() hands them out as well.
            const QPair<int, int> cell(row, column);
            QVERIFY2(!taken.contains(cell), qPrintable(widget->objectName() + " and " +
                                                       taken.value(cell) + " share a cell"));
            taken.insert(cell, widget->objectName());
        }
    }
    // The TARQ box holds the first cell of the personality page's last row.
    QGridLayout *personality = window.ui->gridLayout_4;
    int row, column, rowSpan, columnSpan;
    personality->getItemPosition(personality->indexOf(window.ui->TARQ_checkBox), &row, &column,
                                 &rowSpan, &columnSpan);
    // QPoint takes x first, so this is column 0 of row 7, directly left of "rude" in column 1.
    QCOMPARE(QPoint(column, row), QPoint(0, 7));
}

// Supplies a main() with the QApplication that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestTraitCatalogue)
#include "tst_traitcatalogue.moc"
