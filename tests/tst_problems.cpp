#include "app/windowframe.h"
#include "characters/character.h"
#include "characters/examplecharacters.h"
#include "checks/problemchecker.h"
#include "checks/problemlistmodel.h"
#include "familytree/charactertoken.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/problemspanel.h"
#include "mainwindow/ui_mainwindow.h"
#include "support/testsupport.h"
#include "support/treefixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>

using TestSupport::chooseFile;

namespace {

// The program's window: the frame with the main window inside, shown.
struct Window
{
    Window()
    {
        main->frame = &frame;
        frame.resize(1300, 800);
        frame.show();
    }

    ProblemsPanel *panel() const { return main->ui->problemsPanel; }
    ProblemListModel *model() const { return panel()->model(); }
    QString header() const { return panel()->header()->text(); }
    int rows() const { return model()->rowCount(); }
    QString row(int n) const { return model()->index(n).data().toString(); }
    void open(const QString &path)
    {
        dialogs.answer({chooseFile(path)});
        main->ui->actionOpen_Characters->trigger();
    }
    QPlainTextEdit *pane() const { return main->ui->characterSheet; }
    // Types text into the script pane after the first occurrence of after,
    // and waits for the pause in typing that has the pane read.
    void typeAfter(const QString &after, const QString &text)
    {
        const qsizetype at = pane()->toPlainText().indexOf(after);
        QVERIFY(at >= 0);
        QTextCursor cursor(pane()->document());
        cursor.setPosition(int(at + after.size()));
        pane()->setFocus();
        pane()->setTextCursor(cursor);
        const QStringList lines = text.split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(pane(), Qt::Key_Return);
            QTest::keyClicks(pane(), lines.at(i));
        }
        settle();
    }
    void settle()
    {
        auto *timer = main->findChild<QTimer *>("paneReadTimer");
        QVERIFY(timer);
        QTRY_VERIFY(!timer->isActive());
    }
    // The list must be what a full check of the records finds now.
    void verifyCurrent() const
    {
        ProblemChecker fresh(main->characterMap);
        fresh.setOutsideIds(outside);
        fresh.checkAll();
        QCOMPARE(model()->problems(), fresh.problems());
    }

    MainWindow *main = new MainWindow();
    WindowFrame frame{nullptr, main};
    TestSupport::DialogQueue dialogs;
    QSet<QString> outside;
};

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Two errors (a 30 February, a female father) and a warning (no name).
const char *const flawed = "bad_1 = { name = Ada 1066.2.30 = { birth = yes } }\n"
                           "bad_2 = { name = Berta female = yes 1050.1.1 = { birth = yes } }\n"
                           "bad_3 = { name = Cuno father = bad_2 1070.1.1 = { birth = yes } }\n"
                           "bad_4 = { 1040.1.1 = { birth = yes } }\n";

} // namespace

class TestProblems : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void listSitsUnderTheScriptPane();
    void examplesHaveNoProblems_data();
    void examplesHaveNoProblems();
    void typedDateIsCheckedAsItChanges();
    void linksAndSheetEditsAreChecked();
    void headerCountsAndFolds();
    void saveWithProblemsSaysSo();
    void outsideReferencesAreNoErrors();
    void typedReferences_data();
    void typedReferences();
    void outsideReferencesFollowUndoAndRedo();
    void unreadableTextCountsAsAnError();
    void doubleClickShowsTheBlock();
    void keysAndScrollingPickTheShownRow();
    void selectingATwinFindsItsOwnBlock();

private:
    QTemporaryDir tmp;
};

void TestProblems::initTestCase()
{
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QVERIFY(tmp.isValid());
}

void TestProblems::listSitsUnderTheScriptPane()
{
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.frame));
    QWidget *sheet = w.main->ui->characterSheet;
    ProblemsPanel *panel = w.panel();
    QCOMPARE(panel->parentWidget(), w.main->ui->groupBox_2);
    QVERIFY(panel->isVisible() && panel->list()->isVisible());
    QVERIFY(panel->y() >= sheet->geometry().bottom());
    QCOMPARE(panel->x(), sheet->x());
    QCOMPARE(panel->width(), sheet->width());
    // The pane keeps most of the height.
    QVERIFY(sheet->height() > 2 * panel->height());
}

void TestProblems::examplesHaveNoProblems_data()
{
    QTest::addColumn<int>("row");
    for (int k = 0; k < ExampleCharacters::count; ++k)
        QTest::addRow("%s", ExampleCharacters::at(k).name) << k;
}

void TestProblems::examplesHaveNoProblems()
{
    QFETCH(int, row);
    Window w;
    Character *record = w.main->characters.first();
    const QString id = record->id;
    *record = ExampleCharacters::record(ExampleCharacters::at(row), true, true);
    record->id = id;
    INVOKE(w.main, "updateAllCharacterText");
    QCOMPARE(w.header(), QString("No problems"));
    QCOMPARE(w.rows(), 0);
}

void TestProblems::typedDateIsCheckedAsItChanges()
{
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.frame));
    QCOMPARE(w.header(), QString("No problems"));
    QSignalSpy resets(w.model(), &QAbstractItemModel::modelReset);

    // The example's own year keeps its other dates plausible.
    const QString birth = w.main->activeCharacter()->birth;
    const QString year = birth.section('.', 0, 0);
    TestSupport::retype(w.main->ui->bdayField, year + ".2.30");
    const QString self = scriptId(*w.main->activeCharacter());
    QCOMPARE(w.header(), QString("Problems: 1 error"));
    QCOMPARE(w.rows(), 1);
    QCOMPARE(w.row(0), QString("%1: The birth date %2.2.30 of %1 does not exist in the game's "
                               "calendar.")
                           .arg(self, year));
    w.verifyCurrent();

    QTest::keyClick(w.main->ui->bdayField, Qt::Key_Backspace);
    QTest::keyClick(w.main->ui->bdayField, Qt::Key_Backspace);
    QTest::keyClicks(w.main->ui->bdayField, "28");
    QCOMPARE(w.main->activeCharacter()->birth, year + ".2.28");
    QCOMPARE(w.header(), QString("No problems"));
    QCOMPARE(w.rows(), 0);
    // Keystrokes change rows; they never rebuild the list.
    QCOMPARE(resets.count(), 0);
}

// A child linked to its father on the tree; the father then made female on
// the sheet; the link removed from the token's menu.
void TestProblems::linksAndSheetEditsAreChecked()
{
    Window w;
    QVERIFY(TreeFixture::showTree(*w.main));
    Character *child = TreeFixture::addCharacter(*w.main, 2, "house", QString(), "Child");
    Character *father = TreeFixture::addCharacter(*w.main, 3, "house", QString(), "Father");
    // Near the example's time, and dead, so that no one is over 110 by its dates.
    const int year = w.main->characters.first()->birth.section('.', 0, 0).toInt();
    father->birth = QString("%1.1.1").arg(year);
    father->death = QString("%1.1.1").arg(year + 50);
    child->birth = QString("%1.1.1").arg(year + 30);
    child->death = QString("%1.1.1").arg(year + 70);
    TreeFixture::tokenOf(*w.main, child)->setPos(0, 300);
    TreeFixture::tokenOf(*w.main, father)->setPos(300, 0);
    INVOKE(w.main, "updateAllCharacterText");
    QCOMPARE(w.header(), QString("No problems"));
    QSignalSpy resets(w.model(), &QAbstractItemModel::modelReset);

    {
        TreeFixture::MenuAnswers answers({"Set as parent"});
        TreeFixture::drag(*w.main, TreeFixture::tokenOf(*w.main, child),
                          TreeFixture::tokenOf(*w.main, father)->sceneBoundingRect().center());
    }
    QCOMPARE(child->fatherId, father->id);
    QCOMPARE(w.header(), QString("No problems"));
    TreeFixture::tokenOf(*w.main, child)->setPos(0, 200);

    w.main->ui->tabWidget->setCurrentWidget(w.main->ui->tab);
    // The drag made the child the active character; the sheet edits the father.
    w.main->selectCharacter(father->id);
    QCheckBox *female = w.main->ui->female_checkBox;
    if (female->isChecked())
        QTest::keyClick(female, Qt::Key_Space);
    QTest::keyClick(female, Qt::Key_Space);
    QCOMPARE(father->sex, QString("female"));
    QCOMPARE(w.header(), QString("Problems: 1 error"));
    const QModelIndex row = w.model()->index(0);
    QCOMPARE(row.data(ProblemListModel::ScriptIdsRole).toStringList(),
             QStringList({"house_2", "house_3"}));
    QCOMPARE(row.data(ProblemListModel::MessageRole).toString(),
             QString("house_2 has house_3 as father, who is female."));
    w.verifyCurrent();

    w.main->ui->tabWidget->setCurrentWidget(w.main->ui->tab_2);
    {
        TreeFixture::MenuAnswers answers({"Remove Parents"});
        TreeFixture::click(*w.main,
                           TreeFixture::tokenOf(*w.main, child)->sceneBoundingRect().center(),
                           Qt::RightButton);
    }
    QVERIFY(child->fatherId.isEmpty());
    QCOMPARE(w.header(), QString("No problems"));

    // Married on the tree: both get add_spouse, so neither marriage is one-sided.
    {
        TreeFixture::MenuAnswers answers({"Set as spouse"});
        TreeFixture::drag(*w.main, TreeFixture::tokenOf(*w.main, child),
                          TreeFixture::tokenOf(*w.main, father)->sceneBoundingRect().center());
    }
    QCOMPARE(child->spouseIds, QStringList{father->id});
    w.verifyCurrent();
    TreeFixture::tokenOf(*w.main, child)->setPos(0, 200);
    {
        TreeFixture::MenuAnswers answers({"Remove spouses"});
        TreeFixture::click(*w.main,
                           TreeFixture::tokenOf(*w.main, father)->sceneBoundingRect().center(),
                           Qt::RightButton);
    }
    QVERIFY(child->spouseIds.isEmpty());
    w.verifyCurrent();
    QCOMPARE(resets.count(), 0);
}

void TestProblems::headerCountsAndFolds()
{
    const QString path = tmp.filePath("flawed.txt");
    writeFile(path, flawed);
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.frame));
    w.open(path);
    QCOMPARE(w.main->characters.size(), 4);
    QCOMPARE(w.header(), QString("Problems: 2 errors, 1 warning"));
    QCOMPARE(w.rows(), 3);
    // Errors first.
    QVERIFY(w.row(0).startsWith("bad_1: "));
    QVERIFY(w.row(1).startsWith("bad_3, bad_2: "));
    QVERIFY(w.row(2).startsWith("bad_4: "));
    w.verifyCurrent();

    QToolButton *header = w.panel()->header();
    ProblemsList *list = w.panel()->list();
    const int sheetHeight = w.main->ui->characterSheet->height();
    QTest::mouseClick(header, Qt::LeftButton);
    QVERIFY(!list->isVisible());
    QCOMPARE(header->arrowType(), Qt::RightArrow);
    QCOMPARE(w.header(), QString("Problems: 2 errors, 1 warning"));
    // The pane takes the room the list gave up.
    QTRY_VERIFY(w.main->ui->characterSheet->height() > sheetHeight);
    QTest::mouseClick(header, Qt::LeftButton);
    QVERIFY(list->isVisible());
    QCOMPARE(header->arrowType(), Qt::DownArrow);
}

void TestProblems::saveWithProblemsSaysSo()
{
    const QString path = tmp.filePath("flawed-save.txt");
    writeFile(path, flawed);
    Window w;
    w.open(path);
    QCOMPARE(w.rows(), 3);

    const QString saved = tmp.filePath("saved.txt");
    w.dialogs.answer({chooseFile(saved)});
    w.main->ui->actionSave_Characters_As->trigger();
    QCOMPARE(w.dialogs.titles(), QStringList({"Open Characters", "Save Characters"}));
    QCOMPARE(w.main->statusBar()->currentMessage(), QString("Saved with 3 problems"));
    QCOMPARE(w.main->charactersFile, saved);
    QVERIFY(!w.main->charactersModified);
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("1066.2.30 = { birth = yes }"));

    // Without problems the message is the usual one.
    TestSupport::retype(w.main->ui->nameField, "Dora");
    Character *last = w.main->activeCharacter();
    QCOMPARE(last->name, QString("Dora"));
    QCOMPARE(w.rows(), 2);
    w.main->ui->actionSave_Characters->trigger();
    QCOMPARE(w.main->statusBar()->currentMessage(), QString("Saved with 2 problems"));
}

// The fixture names a father and a killer from a base set that it does not
// hold; they are expected, not slips. Import keeps them expected too.
void TestProblems::outsideReferencesAreNoErrors()
{
    const QString fixture = QFINDTESTDATA("data/characters.txt");
    QVERIFY(!fixture.isEmpty());
    Window w;
    w.open(fixture);
    QCOMPARE(w.main->characters.size(), 3);
    QCOMPARE(w.main->characterMap.value("930001")->fatherId, QString("140"));
    QCOMPARE(w.header(), QString("No problems"));
    QCOMPARE(w.rows(), 0);

    // A second file adds its own outside ids to those of the first.
    const QString more = tmp.filePath("more.txt");
    writeFile(more, "extra_1 = { name = Egon mother = 777 1090.1.1 = { birth = yes } }\n");
    w.dialogs.answer({chooseFile(more)});
    w.main->ui->actionImport_Characters->trigger();
    QCOMPARE(w.main->characters.size(), 4);
    QCOMPARE(w.header(), QString("No problems"));

    // A new sheet forgets them: the same reference is a slip there.
    w.main->charactersModified = false;
    w.main->ui->actionReload_Text_not_file->trigger();
    Character *record = w.main->characters.first();
    record->fatherId = "140";
    INVOKE(w.main, "updateAllCharacterText");
    QCOMPARE(w.header(), QString("Problems: 1 error"));
    QCOMPARE(w.model()->problems().first().kind, Problem::Kind::UnknownReference);
}

void TestProblems::typedReferences_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("message");

    QTest::newRow("a father no file names")
        << " father = 4711"
        << "Problems: 1 error"
        << "930002 names 4711 as father, but no character has that id and it is not marked as "
           "from outside.";
    QTest::newRow("a spouse no file names")
        << " 1100.1.1 = { add_spouse = 4712 }"
        << "Problems: 1 error"
        << "930002 names 4712 as spouse, but no character has that id and it is not marked as "
           "from outside.";
    QTest::newRow("a father the opened file names from outside") << " father = 140"
                                                                 << "No problems" << QString();
}

// Typed into the script pane, a reference to an id that no open character
// has and no opened file names is a slip.
void TestProblems::typedReferences()
{
    QFETCH(QString, typed);
    QFETCH(QString, header);
    QFETCH(QString, message);
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.frame));
    w.open(QFINDTESTDATA("data/characters.txt"));
    QCOMPARE(w.header(), QString("No problems"));

    w.typeAfter("930002 = {", typed);
    QCOMPARE(w.header(), header);
    if (!message.isEmpty())
        QCOMPARE(w.model()->problems().first().message(), message);
    w.outside = {"140"};
    w.verifyCurrent();
}

// Undo and redo of Open Characters and Import Characters bring back the
// references from outside that the files brought.
void TestProblems::outsideReferencesFollowUndoAndRedo()
{
    Window w;
    w.open(QFINDTESTDATA("data/characters.txt"));
    QCOMPARE(w.main->characters.size(), 3);
    QCOMPARE(w.header(), QString("No problems"));
    const QString more = tmp.filePath("more-undo.txt");
    writeFile(more, "extra_1 = { name = Egon mother = 777 1090.1.1 = { birth = yes } }\n");
    w.dialogs.answer({chooseFile(more)});
    w.main->ui->actionImport_Characters->trigger();
    QCOMPARE(w.main->characters.size(), 4);
    QCOMPARE(w.header(), QString("No problems"));

    QAction *undo = w.main->ui->actionUndo;
    QAction *redo = w.main->ui->actionRedo;
    struct Step
    {
        QAction *action;
        qsizetype characters;
    };
    const Step steps[] = {{undo, 3}, {undo, 1}, {redo, 3}, {redo, 4}, {undo, 3}};
    for (const Step &step : steps) {
        step.action->trigger();
        QCOMPARE(w.main->characters.size(), step.characters);
        QCOMPARE(w.header(), QString("No problems"));
    }
    // Back to the opened file alone: 777 is a slip there.
    Character *son = w.main->characterMap.value("normandy_3");
    son->motherId = "777";
    INVOKE(w.main, "updateAllCharacterText");
    QCOMPARE(w.header(), QString("Problems: 1 error"));
}

// Text in the pane that does not read is one more error in the header,
// besides its red line; once it reads again, the count is the list's.
void TestProblems::unreadableTextCountsAsAnError()
{
    const QString path = tmp.filePath("flawed-unread.txt");
    writeFile(path, flawed);
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.frame));
    w.open(path);
    QCOMPARE(w.header(), QString("Problems: 2 errors, 1 warning"));

    w.typeAfter("bad_4 = {", " x = {");
    QVERIFY(w.panel()->scriptErrorLine()->isVisible());
    QCOMPARE(w.header(), QString("Problems: 3 errors, 1 warning"));
    QCOMPARE(w.rows(), 3);

    for (int i = 0; i < 5; ++i)
        QTest::keyClick(w.pane(), Qt::Key_Backspace);
    w.settle();
    QVERIFY(!w.panel()->scriptErrorLine()->isVisible());
    QCOMPARE(w.header(), QString("Problems: 2 errors, 1 warning"));
}

// Forty characters, the second with a bad date: the view starts at the end;
// double-clicking the problem brings the block into view with the cursor on
// its first line, and the keys stay with the list.
void TestProblems::doubleClickShowsTheBlock()
{
    QByteArray text;
    for (int i = 1; i <= 40; ++i) {
        text += QStringLiteral("c_%1 = {\n\tname = N%1\n\t%2 = { birth = yes }\n}\n")
                    .arg(i)
                    .arg(i == 2 ? "1080.4.31" : "1080.4.1")
                    .toUtf8();
    }
    const QString path = tmp.filePath("forty.txt");
    writeFile(path, text);
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.frame));
    w.open(path);
    QCOMPARE(w.rows(), 1);
    // The file dialog took the activation; the keys below need it back.
    w.frame.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.frame));

    QPlainTextEdit *pane = w.main->ui->characterSheet;
    QScrollBar *bar = pane->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    const QString header = "c_2 = {";
    QVERIFY(!pane->cursorForPosition(QPoint(5, 5)).block().text().startsWith(header));

    ProblemsList *list = w.panel()->list();
    const QRect rect = list->visualRect(w.model()->index(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(pane->textCursor().block().text(), header);
    QVERIFY(pane->viewport()->rect().contains(pane->cursorRect()));
    QVERIFY(bar->value() < bar->maximum());
    QCOMPARE(QApplication::focusWidget(), list);
    const QString shown = pane->toPlainText();
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Return})
        QTest::keyClick(QApplication::focusWidget(), key);
    QCOMPARE(pane->toPlainText(), shown);
    QCOMPARE(QApplication::focusWidget(), list);

    // From the tree, the Character tab comes back with the block.
    w.main->ui->tabWidget->setCurrentWidget(w.main->ui->tab_2);
    bar->setValue(bar->maximum());
    INVOKE(w.main, "showCharacterBlock", Q_ARG(QString, "c_3"));
    QCOMPARE(w.main->ui->tabWidget->currentWidget(), w.main->ui->tab);
    QCOMPARE(pane->textCursor().block().text(), QString("c_3 = {"));
    QVERIFY(pane->viewport()->rect().contains(pane->cursorRect()));
}

// Forty problems in a list that shows a few: the keys move the current row
// and scroll it into view, and what is activated is the row under the
// pointer or the current one, wherever the list is scrolled.
void TestProblems::keysAndScrollingPickTheShownRow()
{
    QByteArray text;
    for (int i = 10; i < 50; ++i)
        text +=
            QStringLiteral("c_%1 = { name = N%1 1080.2.30 = { birth = yes } }\n").arg(i).toUtf8();
    const QString path = tmp.filePath("forty-bad.txt");
    writeFile(path, text);
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.frame));
    w.open(path);
    QCOMPARE(w.rows(), 40);
    ProblemsList *list = w.panel()->list();
    QSignalSpy picked(w.panel(), &ProblemsPanel::problemActivated);
    const auto idOf = [&](int row) {
        return w.model()
            ->index(row)
            .data(ProblemListModel::CharacterIdsRole)
            .toStringList()
            .first();
    };
    const auto shown = [&](int row) {
        const QRect rect = list->visualRect(w.model()->index(row));
        return list->viewport()->rect().contains(rect) && list->indexAt(rect.center()).row() == row;
    };

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(w.model()->index(1)).center());
    QCOMPARE(list->currentIndex().row(), 1);
    QCOMPARE(list->selectionModel()->selectedIndexes(), {w.model()->index(1)});
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(list->currentIndex().row(), 0);
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(list->currentIndex().row(), 39);
    QVERIFY(shown(39));
    QVERIFY(!shown(0));
    QCOMPARE(list->selectionModel()->selectedIndexes(), {w.model()->index(39)});
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(picked.count(), 1);
    QCOMPARE(picked.last().first().toString(), idOf(39));

    list->setFocus();
    QTest::keyClick(list, Qt::Key_PageUp);
    const int up = list->currentIndex().row();
    QVERIFY(up > 0 && up < 39);
    QVERIFY(shown(up));
    // A row above the current one, in view after the scroll.
    const QModelIndex above = list->indexAt(QPoint(5, 2));
    QVERIFY(above.isValid() && above.row() <= up && above.row() > 0);
    const QPoint at = list->visualRect(above).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(picked.last().first().toString(), idOf(above.row()));

    list->setFocus();
    QTest::keyClick(list, Qt::Key_Home);
    QCOMPARE(list->currentIndex().row(), 0);
    QVERIFY(shown(0));
    QCOMPARE(list->verticalScrollBar()->value(), 0);
}

// Two blocks under one script id: each character is shown at its own.
void TestProblems::selectingATwinFindsItsOwnBlock()
{
    const QString path = tmp.filePath("twins.txt");
    writeFile(path, "twin = {\n\tname = First\n}\nother = {\n\tname = Other\n}\n"
                    "twin = {\n\tname = Second\n}\n");
    Window w;
    w.open(path);
    QCOMPARE(w.main->characters.size(), 3);
    QCOMPARE(w.header(), QString("Problems: 1 error"));
    const QString second = w.main->characters.last()->id;
    QVERIFY(second != "twin");

    QPlainTextEdit *pane = w.main->ui->characterSheet;
    INVOKE(w.main, "showCharacterBlock", Q_ARG(QString, second));
    QCOMPARE(pane->textCursor().block().text(), QString("twin = {"));
    QCOMPARE(pane->textCursor().block().next().text(), QString("\tname = Second"));
    INVOKE(w.main, "showCharacterBlock", Q_ARG(QString, "twin"));
    QCOMPARE(pane->textCursor().block().next().text(), QString("\tname = First"));
}

QTEST_MAIN(TestProblems)
#include "tst_problems.moc"
