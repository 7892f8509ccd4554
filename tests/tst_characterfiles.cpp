#include "app/windowframe.h"
#include "characters/character.h"
#include "characters/scripttext.h"
#include "documents/openingprogress.h"
#include "documents/textencoding.h"
#include "familytree/charactertoken.h"
#include "layout/familygraph.h"
#include "layout/treelayout.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/ui_mainwindow.h"
#include "scriptfile/characterfile.h"
#include "scriptfile/tokenplaces.h"
#include "support/charactersummary.h"
#include "support/generatedfile.h"
#include "support/testsupport.h"
#include "support/treefixture.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsPathItem>
#include <QGraphicsView>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QThread>
#include <QtMath>

#include <cmath>

using TestSupport::chooseFile;
using TestSupport::press;

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A family file as users keep them, without token places: couples over
// couples, a few generations of count characters in all, plus one
// character without links.
QByteArray familyWithoutPlaces(int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i) {
        bytes += QByteArray::number(950000 + i) + " = {\n\tname = \"Name" + QByteArray::number(i) +
                 "\"\n";
        if (i % 2 == 1)
            bytes += "\tfemale = yes\n\t1100.1.1 = { add_spouse = " +
                     QByteArray::number(950000 + i - 1) + " }\n";
        // Couple k's parents are couple (k - 1) / 2.
        const int couple = i / 2;
        if (couple > 0) {
            const int father = 950000 + 2 * ((couple - 1) / 2);
            bytes += "\tfather = " + QByteArray::number(father) +
                     "\n\tmother = " + QByteArray::number(father + 1) + "\n";
        }
        bytes += "\t" + QByteArray::number(1000 + 20 * qCeil(std::log2(couple + 2))) +
                 ".1.1 = { birth = yes }\n}\n";
    }
    bytes += "960000 = {\n\tname = \"Alone\"\n}\n";
    return bytes;
}

// Two characters of an older file in Windows-1252, with their places.
QByteArray windows1252File()
{
    return "# Hauteville \x96 older file\n"
           "1001 = {\n\tname = \"Herv\xE9\"\n\t# dynast: pos 0 0\n}\n"
           "1002 = {\n\tname = \"Ren\xE9"
           "e\"\n\tfemale = yes\n\t# dynast: pos 200 0\n}\n";
}

// The file at path with its modification time set a day back, so that any
// write to it shows.
QDateTime backdated(const QString &path)
{
    const QDateTime old = QDateTime::currentDateTime().addDays(-1);
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) ||
        !file.setFileTime(old, QFileDevice::FileModificationTime))
        return {};
    return QFileInfo(path).lastModified();
}

QDateTime modified(const QString &path)
{
    return QFileInfo(path).lastModified();
}

// A place below every token, where a dragged token drops on none.
QPointF belowTree(const MainWindow &window)
{
    QRectF tokens;
    for (const CharacterToken *token : std::as_const(window.tokenMap))
        tokens |= token->sceneBoundingRect();
    return QPointF(tokens.left() + 0.4, tokens.bottom() + 150.6);
}

QStringList idsOf(const MainWindow &window)
{
    QStringList ids;
    for (const Character *record : window.characters)
        ids << record->id;
    return ids;
}

// The program's window: the frame with the main window inside, shown.
struct Window
{
    Window()
    {
        main->frame = &frame;
        frame.show();
    }

    QString groupTitle() const { return main->ui->groupBox_2->title(); }
    bool showTree()
    {
        frame.resize(1100, 800);
        if (!QTest::qWaitForWindowExposed(&frame))
            return false;
        main->ui->tabWidget->setCurrentWidget(main->ui->tab_2);
        return main->ui->familyTreeView->isVisible();
    }
    void save() { main->ui->actionSave_Characters->trigger(); }
    // Ctrl+Z in the tree, which the window's shortcut takes when active.
    void undo()
    {
        frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        main->ui->familyTreeView->setFocus();
        QTest::keyClick(main->ui->familyTreeView, Qt::Key_Z, Qt::ControlModifier);
    }
    void open(const QString &path)
    {
        dialogs.answer({chooseFile(path)});
        main->ui->actionOpen_Characters->trigger();
    }
    void saveAs(const QString &path)
    {
        dialogs.answer({chooseFile(path)});
        main->ui->actionSave_Characters_As->trigger();
    }
    void typeName(const QString &text) const
    {
        QLineEdit *field = main->ui->nameField;
        field->setFocus();
        field->end(false);
        QTest::keyClicks(field, text);
    }

    MainWindow *main = new MainWindow();
    WindowFrame frame{nullptr, main};
    TestSupport::DialogQueue dialogs;
};

} // namespace

class TestCharacterFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void openShowsTheFile();
    void unchangedSaveKeepsEveryCharacter();
    void saveWithoutEditWritesNoCharacters_data();
    void saveWithoutEditWritesNoCharacters();
    void movedTokenChangesOnlyItsComment();
    void failedPlacesStillSaveTheCharacters();
    void undoToSavedClearsTheMarker_data();
    void undoToSavedClearsTheMarker();
    void changeOnDiskWhileOpenIsOffered_data();
    void changeOnDiskWhileOpenIsOffered();
    void openFitsTheTree_data();
    void openFitsTheTree();
    void editChangesOnlyItsBlock();
    void importAddsCharacters();
    void questionBeforeDroppingCharacters_data();
    void questionBeforeDroppingCharacters();
    void failedSaveChangesNothing();
    void changeFromOutsideIsAskedAbout_data();
    void changeFromOutsideIsAskedAbout();
    void unreadableFileChangesNothing_data();
    void unreadableFileChangesNothing();
    void windows1252FileIsSavedSo_data();
    void windows1252FileIsSavedSo();
    void openedPaneWrapsAndColoursAsShown();
    void openedPaneShowsTheSheetText_data();
    void openedPaneShowsTheSheetText();
    void unplacedCharactersGoBelowTree_data();
    void unplacedCharactersGoBelowTree();
    void cancelWhileArrangingChangesNothing();
    void openEditSaveAndOpenAgain();
    void longValueShownInPartKeptWhole_data();
    void longValueShownInPartKeptWhole();

private:
    QString fixture;
    QTemporaryDir tmp;
};

void TestCharacterFiles::initTestCase()
{
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    fixture = QFINDTESTDATA("data/characters.txt");
    QVERIFY(!fixture.isEmpty());
    QVERIFY(tmp.isValid());
}

void TestCharacterFiles::openShowsTheFile()
{
    Window w;
    QCOMPARE(w.groupTitle(), QString("Character Sheet"));
    w.open(fixture);
    QCOMPARE(w.dialogs.titles(), QStringList{"Open Characters"});
    QCOMPARE(idsOf(*w.main), QStringList({"930001", "930002", "normandy_3"}));
    QCOMPARE(w.groupTitle(), QString("Character Sheet \u2014 characters.txt"));

    // Saved places are restored; the character without one is placed clear of them.
    QCOMPARE(w.main->tokenMap.value("930001")->pos(), QPointF(120, 80));
    QCOMPARE(w.main->tokenMap.value("normandy_3")->pos(), QPointF(300.5, -42));
    const QRectF free(w.main->tokenMap.value("930002")->pos(), QSizeF(100, 50));
    QVERIFY(!free.intersects(QRectF(120, 80, 100, 50)));
    QVERIFY(!free.intersects(QRectF(300.5, -42, 100, 50)));
    // The links of the file are lines; the references to the base set stay text.
    QCOMPARE(w.main->parentLines.keys(), QStringList{"normandy_3"});
    QCOMPARE(w.main->spouseLines.size(), 1);
    const QString pane = w.main->ui->characterSheet->toPlainText();
    QVERIFY(pane.contains("father = 140 # from the base set"));
    QVERIFY(pane.contains("killer = 163"));
    // The sheet shows the active character, the last one.
    QCOMPARE(w.main->ui->nameField->text(), QString("Tovald the Younger"));

    // An edit marks the characters unsaved.
    w.typeName("!");
    QCOMPARE(w.main->characters.last()->name, QString("Tovald the Younger!"));
    QCOMPARE(w.groupTitle(), QString("Character Sheet \u2014 characters.txt*"));
}

void TestCharacterFiles::unchangedSaveKeepsEveryCharacter()
{
    const QString saved = tmp.filePath("unchanged.txt");
    QPointF placed;
    {
        Window w;
        w.open(fixture);
        w.saveAs(saved);
        QCOMPARE(w.main->charactersFile, saved);
        QCOMPARE(w.groupTitle(), QString("Character Sheet \u2014 unchanged.txt"));
        placed = w.main->tokenMap.value("930002")->pos();
    }

    // Every byte stays; the place of the token whose block has no comment
    // is kept beside the file, in whole pixels.
    QCOMPARE(contents(saved), contents(fixture));
    const QString places = tmp.filePath(".dynast/unchanged.txt.places");
    QCOMPARE(contents(places),
             QString("# Dynast token places: id, x, y (tab-separated)\n930002\t%1\t%2\n")
                 .arg(qRound(placed.x()))
                 .arg(qRound(placed.y()))
                 .toUtf8());

    // Opened again, the tree is where it was.
    Window again;
    again.open(saved);
    QCOMPARE(idsOf(*again.main), QStringList({"930001", "930002", "normandy_3"}));
    QCOMPARE(again.main->tokenMap.value("930002")->pos(), QPointF(placed.toPoint()));
    QCOMPARE(again.main->tokenMap.value("930001")->pos(), QPointF(120, 80));
}

// Opened, looked at, arranged or with tokens dragged, or edited and the edit
// undone, then saved: the file is what it was, byte for byte and with its
// modification time; the places go to the places file.
void TestCharacterFiles::saveWithoutEditWritesNoCharacters_data()
{
    QTest::addColumn<bool>("withComments"); // the fixture, else a family without any
    QTest::addColumn<QString>("done");
    QTest::newRow("opened") << true << "";
    QTest::newRow("arranged") << false << "arrange";
    QTest::newRow("token dragged") << false << "drag";
    QTest::newRow("token without a comment dragged") << true << "drag";
    QTest::newRow("edited and undone") << true << "edit, undo";
}

void TestCharacterFiles::saveWithoutEditWritesNoCharacters()
{
    QFETCH(bool, withComments);
    QFETCH(QString, done);
    const QString path = tmp.filePath("as it was.txt");
    const QString places = tmp.filePath(".dynast/as it was.txt.places");
    QFile::remove(places);
    const QByteArray original = withComments ? contents(fixture) : familyWithoutPlaces(12);
    writeFile(path, original);
    const QDateTime time = backdated(path);
    QVERIFY(time.isValid());

    Window w;
    QVERIFY(w.showTree());
    w.open(path);
    // The one token of the fixture without a comment, or the first.
    CharacterToken *token = w.main->tokenMap.value(withComments ? "930002" : "950000");
    QVERIFY(token);
    if (done == "arrange") {
        w.main->ui->actionArrange_Tree->trigger();
    } else if (done == "drag") {
        TreeFixture::drag(*w.main, token, belowTree(*w.main));
        QVERIFY(w.groupTitle().endsWith("*"));
    } else if (done == "edit, undo") {
        w.typeName("!");
        QVERIFY(w.groupTitle().endsWith("*"));
        w.undo();
    }
    w.save();
    QCOMPARE(w.dialogs.titles(), QStringList{"Open Characters"});
    QCOMPARE(w.groupTitle(), QString("Character Sheet \u2014 as it was.txt"));
    QVERIFY(!w.main->ui->statusbar->currentMessage().contains("token places"));

    QCOMPARE(contents(path), original);
    QCOMPARE(modified(path), time);
    const QHash<QString, QPointF> kept = TokenPlaces::read(path);
    QCOMPARE(kept.value(token->character->id), QPointF(token->pos().toPoint()));
    QCOMPARE(kept.size(), withComments ? 1 : 13);
}

// A token whose block holds a position comment moves: that line changes
// and no other, and the places file does not list it.
void TestCharacterFiles::movedTokenChangesOnlyItsComment()
{
    const QString path = tmp.filePath("moved.txt");
    writeFile(path, contents(fixture));
    Window w;
    QVERIFY(w.showTree());
    w.open(path);
    CharacterToken *token = w.main->tokenMap.value("normandy_3");
    TreeFixture::drag(*w.main, token, belowTree(*w.main));
    const QPoint now = token->pos().toPoint();
    QVERIFY(now != QPoint(300, -42));
    w.save();

    QByteArray expected = contents(fixture);
    expected.replace("# dynast: pos 300.5 -42",
                     QString("# dynast: pos %1 %2").arg(now.x()).arg(now.y()).toUtf8());
    QCOMPARE(contents(path), expected);
    QCOMPARE(TokenPlaces::read(path).keys(), QList<QString>{"930002"});
}

// The characters are saved even when their places cannot be; the status
// bar says so.
void TestCharacterFiles::failedPlacesStillSaveTheCharacters()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("family.txt");
    writeFile(dir.filePath(".dynast"), "a regular file where the folder would be");
    Window w;
    w.open(fixture);
    w.typeName("!");
    w.saveAs(path);
    QCOMPARE(w.dialogs.titles(), QStringList({"Open Characters", "Save Characters"}));
    QVERIFY(contents(path).contains("Tovald the Younger!"));
    QVERIFY(!w.main->charactersModified);
    const QString status = w.main->ui->statusbar->currentMessage();
    QVERIFY2(status.startsWith("Saved with ") || status.startsWith("Characters saved"),
             qPrintable(status));
    QVERIFY2(status.contains(", but the token places could not be saved to \"" +
                             QDir::toNativeSeparators(dir.filePath(".dynast/family.txt.places")) +
                             "\""),
             qPrintable(status));
}

// Undo back to the state last saved (or opened) takes the marker away, and
// redo to it too.
void TestCharacterFiles::undoToSavedClearsTheMarker_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("marked");
    QTest::newRow("edit, undo") << QStringList{"type", "undo"} << false;
    QTest::newRow("edit, save, edit, undo") << QStringList{"type", "save", "type", "undo"} << false;
    QTest::newRow("edit, save, undo") << QStringList{"type", "save", "undo"} << true;
    QTest::newRow("drag, undo") << QStringList{"drag", "undo"} << false;
    QTest::newRow("edit, save, drag, undo") << QStringList{"type", "save", "drag", "undo"} << false;
    QTest::newRow("edit, save, undo, redo") << QStringList{"type", "save", "undo", "redo"} << false;
    QTest::newRow("arrange, undo") << QStringList{"arrange", "undo"} << false;
    QTest::newRow("script pane, undo") << QStringList{"pane", "undo"} << false;
    QTest::newRow("save as, edit, undo") << QStringList{"save as", "type", "undo"} << false;
    // A drag that ends where it began moved nothing.
    QTest::newRow("drag back") << QStringList{"drag back"} << false;
    QTest::newRow("edit, save, drag back") << QStringList{"type", "save", "drag back"} << false;
    QTest::newRow("edit, drag back") << QStringList{"type", "drag back"} << true;
}

void TestCharacterFiles::undoToSavedClearsTheMarker()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, marked);
    const QString path = tmp.filePath("undo.txt");
    writeFile(path, contents(fixture));
    Window w;
    QVERIFY(w.showTree());
    w.open(path);
    w.frame.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.frame));
    CharacterToken *token = w.main->tokenMap.value("930002");
    for (const QString &step : std::as_const(steps)) {
        if (step == "type") {
            w.main->ui->tabWidget->setCurrentWidget(w.main->ui->tab);
            w.typeName("x");
            w.main->ui->tabWidget->setCurrentWidget(w.main->ui->tab_2);
        } else if (step == "drag") {
            TreeFixture::drag(*w.main, token, belowTree(*w.main));
        } else if (step == "drag back") {
            const QPointF start = token->pos();
            TreeFixture::pressOn(*w.main, token);
            TreeFixture::moveHeldTo(*w.main, belowTree(*w.main));
            QVERIFY(w.groupTitle().endsWith("*")); // unsaved while it is away
            TreeFixture::moveHeldTo(*w.main, start + QPointF(50, 25));
            TreeFixture::releaseAt(*w.main, start + QPointF(50, 25));
            QCOMPARE(token->pos(), start);
        } else if (step == "save") {
            w.save();
            QCOMPARE(w.groupTitle(), QString("Character Sheet \u2014 undo.txt"));
        } else if (step == "undo") {
            w.undo();
        } else if (step == "redo") {
            QTest::keyClick(w.main->ui->familyTreeView, Qt::Key_Y, Qt::ControlModifier);
        } else if (step == "arrange") {
            w.main->ui->actionArrange_Tree->trigger();
        } else if (step == "pane") {
            w.main->ui->tabWidget->setCurrentWidget(w.main->ui->tab);
            QPlainTextEdit *pane = w.main->ui->characterSheet;
            pane->setFocus();
            QTextCursor cursor = pane->document()->find("Orlaine");
            cursor.clearSelection();
            pane->setTextCursor(cursor);
            QTest::keyClicks(pane, "q");
            w.main->ui->nameField->setFocus(); // leaving the pane reads it
            QCOMPARE(w.main->characterMap.value("930002")->name, QString("Orlaineq"));
            w.main->ui->tabWidget->setCurrentWidget(w.main->ui->tab_2);
        } else if (step == "save as") {
            w.saveAs(tmp.filePath("undo as.txt"));
            QFile::remove(tmp.filePath("undo as.txt"));
        }
    }
    QVERIFY(w.groupTitle().startsWith("Character Sheet \u2014 undo"));
    QCOMPARE(w.groupTitle().endsWith("*"), marked);
}

// Another program changes the open file: the window offers to reload it
// (one step, which undo takes back) or to keep its characters (the next
// save then asks first); a touch alone is no change.
void TestCharacterFiles::changeOnDiskWhileOpenIsOffered_data()
{
    QTest::addColumn<bool>("edited");
    QTest::addColumn<QString>("change"); // "write", or "in place" keeping size and time
    QTest::addColumn<int>("answer");
    QTest::newRow("unedited, reloaded") << false << "write" << int(QMessageBox::Yes);
    QTest::newRow("unedited, kept") << false << "write" << int(QMessageBox::No);
    QTest::newRow("edited, reloaded") << true << "write" << int(QMessageBox::Yes);
    QTest::newRow("edited, kept") << true << "write" << int(QMessageBox::No);
    QTest::newRow("same size and time, reloaded") << false << "in place" << int(QMessageBox::Yes);
}

void TestCharacterFiles::changeOnDiskWhileOpenIsOffered()
{
    QFETCH(bool, edited);
    QFETCH(QString, change);
    QFETCH(int, answer);
    QTemporaryDir dir;
    const QString path = dir.filePath("watched.txt");
    writeFile(path, contents(fixture));
    Window w;
    w.open(path);
    if (edited)
        w.typeName("!");
    const QStringList before = idsOf(*w.main);

    QByteArray theirs = contents(fixture);
    theirs.replace("name = Orlaine", "name = Orlaina");
    w.dialogs.answer({press(answer)});
    const QDateTime time = modified(path);
    writeFile(path, theirs);
    if (change == "in place") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
    }
    QTRY_COMPARE(w.dialogs.titles(),
                 QStringList({"Open Characters", "Characters Changed on Disk"}));
    QCOMPARE(w.dialogs.text(1).contains("unsaved changes"), edited);
    const Character *orlaine = w.main->characterMap.value("930002");
    if (answer == QMessageBox::Yes) {
        QCOMPARE(orlaine->name, QString("Orlaina"));
        QCOMPARE(w.main->characters.last()->name, QString("Tovald the Younger"));
        QCOMPARE(w.groupTitle(), QString("Character Sheet \u2014 watched.txt"));
        QCOMPARE(w.main->history.stack().undoText(), QString("Reload Characters"));
        w.undo();
        QCOMPARE(w.main->characterMap.value("930002")->name, QString("Orlaine"));
        QCOMPARE(w.main->characters.last()->name,
                 QString(edited ? "Tovald the Younger!" : "Tovald the Younger"));
        QVERIFY(w.groupTitle().endsWith("*"));
        return;
    }
    QCOMPARE(orlaine->name, QString("Orlaine"));
    QCOMPARE(idsOf(*w.main), before);
    QCOMPARE(w.main->charactersModified, edited);
    // Kept: the next save asks before it overwrites theirs.
    w.dialogs.answer({press(QMessageBox::Cancel)});
    w.save();
    QCOMPARE(w.dialogs.titles().last(), QString("Characters Changed on Disk"));
    QCOMPARE(w.dialogs.text(2).contains("Overwrite it"), true);
    QCOMPARE(contents(path), theirs);
}

// Opened, the tree is fitted to the view: every token in sight, whether the
// tree's page is shown then or later.
void TestCharacterFiles::openFitsTheTree_data()
{
    QTest::addColumn<bool>("treeShown");
    QTest::newRow("tree shown") << true;
    QTest::newRow("tree shown later") << false;
}

void TestCharacterFiles::openFitsTheTree()
{
    QFETCH(bool, treeShown);
    const QString path = tmp.filePath("wide family.txt");
    writeFile(path, familyWithoutPlaces(60));
    Window w;
    QGraphicsView *view = w.main->ui->familyTreeView;
    if (treeShown) {
        QVERIFY(w.showTree());
        view->centerOn(QPointF(-5000, -5000));
    } else {
        // The sheet's page, the tree's never shown yet.
        w.frame.resize(1100, 800);
        QVERIFY(QTest::qWaitForWindowExposed(&w.frame));
        QVERIFY(!view->isVisible());
    }
    w.open(path);
    if (!treeShown)
        w.main->ui->tabWidget->setCurrentWidget(w.main->ui->tab_2);
    QRectF tokens;
    for (const CharacterToken *token : std::as_const(w.main->tokenMap))
        tokens |= token->sceneBoundingRect();
    QVERIFY(tokens.width() > view->viewport()->width()); // too wide at full size
    const auto shown = [view] { return view->mapToScene(view->viewport()->rect()).boundingRect(); };
    // All of it in sight, and as large as the view allows: its width fills
    // the view but for the margin.
    QTRY_VERIFY(shown().contains(tokens) && shown().width() < tokens.width() + 100);
    QVERIFY(view->transform().m11() > 0.1);
}

void TestCharacterFiles::editChangesOnlyItsBlock()
{
    // A file in which every token has its place, so that saving moves nothing.
    const QString path = tmp.filePath("edit.txt");
    {
        Window w;
        w.open(fixture);
        w.saveAs(path);
    }
    const QByteArray before = contents(path);
    Window w;
    w.open(path);
    w.typeName(" II");
    w.main->ui->actionSave_Characters->trigger();
    QCOMPARE(w.dialogs.titles(), QStringList{"Open Characters"}); // no dialog for Save
    QCOMPARE(w.groupTitle(), QString("Character Sheet \u2014 edit.txt"));

    const QByteArray after = contents(path);
    const qsizetype block = before.indexOf("normandy_3 = {");
    QVERIFY(block > 0);
    QCOMPARE(after.left(block), before.left(block));
    QByteArray expected = before;
    expected.replace("name = \"Tovald the Younger\"", "name = \"Tovald the Younger II\"");
    QCOMPARE(after, expected);
}

void TestCharacterFiles::importAddsCharacters()
{
    Window w;
    const QStringList before = idsOf(*w.main);
    w.dialogs.answer({chooseFile(fixture)});
    w.main->ui->actionImport_Characters->trigger();
    QCOMPARE(idsOf(*w.main), before + QStringList({"930001", "930002", "normandy_3"}));
    QVERIFY(w.main->charactersModified);
    QVERIFY(w.main->charactersFile.isEmpty());

    // Importing the same file again: its ids are taken, the links stay within the copy.
    w.dialogs.answer({chooseFile(fixture)});
    w.main->ui->actionImport_Characters->trigger();
    QCOMPARE(w.main->characters.size(), before.size() + 6);
    const Character *son = w.main->characters.last();
    QCOMPARE(son->id, QString("normandy_3#2"));
    QCOMPARE(son->fatherId, QString("930001#2"));
    QCOMPARE(w.main->parentLines.size(), 2);
}

void TestCharacterFiles::questionBeforeDroppingCharacters_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("answer");
    for (const char *command : {"reload", "open", "quit"}) {
        QTest::addRow("%s, yes then cancel the save", command) << command << int(QMessageBox::Yes);
        QTest::addRow("%s, no", command) << command << int(QMessageBox::No);
        QTest::addRow("%s, cancel", command) << command << int(QMessageBox::Cancel);
    }
}

void TestCharacterFiles::questionBeforeDroppingCharacters()
{
    QFETCH(QString, command);
    QFETCH(int, answer);
    Window w;
    w.typeName("x");
    const QStringList before = idsOf(*w.main);
    const QString name = w.main->characters.last()->name;

    QList<TestSupport::ModalAnswer::Handler> handlers{press(answer)};
    if (answer == QMessageBox::Yes)
        handlers << TestSupport::dismiss; // the save dialog of an untitled sheet, cancelled
    else if (answer == QMessageBox::No && command == "open")
        handlers << chooseFile(fixture);
    w.dialogs.answer(handlers);
    if (command == "reload")
        w.main->ui->actionReload_Text_not_file->trigger();
    else if (command == "open")
        w.main->ui->actionOpen_Characters->trigger();
    else
        w.frame.close();

    QCOMPARE(w.dialogs.titles().value(0), QString("Unsaved Characters"));
    QCOMPARE(w.dialogs.text(0), QString("Save changes to the characters?"));
    const bool goesOn = answer == QMessageBox::No;
    if (!goesOn) {
        QCOMPARE(w.dialogs.titles().size(), answer == QMessageBox::Yes ? 2 : 1);
        QCOMPARE(idsOf(*w.main), before);
        QCOMPARE(w.main->characters.last()->name, name);
        QVERIFY(w.main->charactersModified);
        QVERIFY(w.frame.isVisible());
        return;
    }
    if (command == "quit") {
        QVERIFY(!w.frame.isVisible());
    } else if (command == "open") {
        QCOMPARE(w.main->characters.size(), 3);
        QVERIFY(!w.main->charactersModified);
    } else {
        QCOMPARE(w.main->characters.size(), 1);
        QVERIFY(!w.main->charactersModified);
        QCOMPARE(w.groupTitle(), QString("Character Sheet"));
    }
}

void TestCharacterFiles::failedSaveChangesNothing()
{
    Window w;
    w.open(fixture);
    w.typeName("!");
    const QString blocker = tmp.filePath("regular");
    writeFile(blocker, "a regular file");
    const QString impossible = blocker + "/characters.txt";
    w.dialogs.answer({chooseFile(impossible), press(QMessageBox::Ok)});
    w.main->ui->actionSave_Characters_As->trigger();
    QCOMPARE(w.dialogs.titles(),
             QStringList({"Open Characters", "Save Characters", "Cannot Save Characters"}));
    QVERIFY2(w.dialogs.text(2).contains(QDir::toNativeSeparators(impossible)),
             qPrintable(w.dialogs.text(2)));
    QCOMPARE(contents(blocker), QByteArray("a regular file"));
    QCOMPARE(w.main->charactersFile, fixture);
    QVERIFY(w.main->charactersModified);
    QCOMPARE(w.main->characters.last()->name, QString("Tovald the Younger!"));
}

void TestCharacterFiles::changeFromOutsideIsAskedAbout_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("sameSizeAndTime"); // as sed -i and touch -r leave it
    QTest::newRow("overwrite") << int(QMessageBox::Yes) << false;
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << false;
    QTest::newRow("same size and time, overwrite") << int(QMessageBox::Yes) << true;
    QTest::newRow("same size and time, cancel") << int(QMessageBox::Cancel) << true;
}

void TestCharacterFiles::changeFromOutsideIsAskedAbout()
{
    QFETCH(int, answer);
    QFETCH(bool, sameSizeAndTime);
    const QString path = tmp.filePath("outside.txt");
    writeFile(path, contents(fixture));
    const QDateTime time = backdated(path);
    Window w;
    w.open(path);
    w.typeName("!");
    QByteArray theirs = "another_1 = { name = Other }\n";
    if (sameSizeAndTime)
        theirs = contents(path).replace("Orlaine", "Orlaina");
    writeFile(path, theirs);
    if (sameSizeAndTime) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
        file.close();
        QCOMPARE(QFileInfo(path).size(), contents(fixture).size());
        QCOMPARE(modified(path), time);
    }

    w.dialogs.answer({press(answer)});
    w.main->ui->actionSave_Characters->trigger();
    QCOMPARE(w.dialogs.titles(), QStringList({"Open Characters", "Characters Changed on Disk"}));
    if (answer == QMessageBox::Yes) {
        QVERIFY(contents(path).contains("Tovald the Younger!"));
        QVERIFY(!w.main->charactersModified);
    } else {
        QCOMPARE(contents(path), theirs);
        QVERIFY(w.main->charactersModified);
    }
}

// An older file in Windows-1252 is opened, said so, and saved so; a
// character typed that Windows-1252 has not makes the save ask, and each
// answer does what it says.
void TestCharacterFiles::windows1252FileIsSavedSo_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("answer"); // to the question, when there is one
    QTest::addColumn<QByteArray>("saved");

    const QByteArray original = windows1252File();
    QByteArray edited = original;
    edited.replace("Ren\xE9"
                   "e\"",
                   "Ren\xE9"
                   "e\xE9\x80\"");
    QTest::newRow("characters it has") << QStringLiteral(u"\u00e9\u20ac") << 0 << edited;
    const QString typed = QStringLiteral(u"\u0142\u5929");
    QTest::newRow("Save as UTF-8")
        << typed << int(QMessageBox::Save)
        << TextEncoding::fromWindows1252(original)
               .replace(QStringLiteral(u"\"Ren\u00e9e\""), QStringLiteral(u"Ren\u00e9e") + typed)
               .toUtf8();
    QTest::newRow("Cancel") << typed << int(QMessageBox::Cancel) << original;
}

void TestCharacterFiles::windows1252FileIsSavedSo()
{
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(QByteArray, saved);
    const QString path = tmp.filePath("older.txt");
    writeFile(path, windows1252File());

    Window w;
    w.open(path);
    QCOMPARE(w.dialogs.titles(), QStringList{"Open Characters"});
    QVERIFY2(w.main->statusBar()->currentMessage().contains("Windows-1252"),
             qPrintable(w.main->statusBar()->currentMessage()));
    QCOMPARE(w.main->characters.first()->name, QStringLiteral(u"Herv\u00e9"));

    TestSupport::typeText(w.main->ui->nameField, typed);
    QCOMPARE(w.main->characters.last()->name, QStringLiteral(u"Ren\u00e9e") + typed);
    if (answer != 0)
        w.dialogs.answer({press(answer)});
    w.main->ui->actionSave_Characters->trigger();
    if (answer == 0) {
        QCOMPARE(w.dialogs.titles(), QStringList{"Open Characters"});
    } else {
        QCOMPARE(w.dialogs.titles(), (QStringList{"Open Characters", "Save as UTF-8?"}));
        QVERIFY2(w.dialogs.text(1).contains(QStringLiteral(u"\u0142 (U+0142) and \u5929 (U+5929)")),
                 qPrintable(w.dialogs.text(1)));
    }
    QCOMPARE(contents(path), saved);
    // Cancelled, nothing is lost: the name and the unsaved marker stay.
    QCOMPARE(w.main->charactersModified, answer == int(QMessageBox::Cancel));
    QCOMPARE(w.main->characters.last()->name, QStringLiteral(u"Ren\u00e9e") + typed);

    // Saved as UTF-8, the file is UTF-8 from then on: no second question.
    if (answer == int(QMessageBox::Save)) {
        TestSupport::typeText(w.main->ui->nameField, QStringLiteral(u"\u0142"));
        w.main->ui->actionSave_Characters->trigger();
        QCOMPARE(w.dialogs.titles().size(), 2);
        QVERIFY(contents(path).contains(QStringLiteral(u"Ren\u00e9e\u0142\u5929\u0142").toUtf8()));
    }
}

void TestCharacterFiles::unreadableFileChangesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("where");
    QTest::newRow("unclosed block") << QByteArray("a = {\n  name = x\n") << "line 1, column 5";
    QTest::newRow("stray brace") << QByteArray("a = { }\n}\n") << "line 2, column 1";
    QTest::newRow("missing value") << QByteArray("a = { name = }\n") << "line 1, column 14";
}

void TestCharacterFiles::unreadableFileChangesNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, where);
    const QString path = tmp.filePath("broken.txt");
    writeFile(path, bytes);
    Window w;
    w.typeName("y");
    const QStringList before = idsOf(*w.main);
    const QString pane = w.main->ui->characterSheet->toPlainText();
    w.dialogs.answer({press(QMessageBox::No), chooseFile(path), press(QMessageBox::Ok)});
    w.main->ui->actionOpen_Characters->trigger();
    QCOMPARE(w.dialogs.titles(),
             QStringList({"Unsaved Characters", "Open Characters", "Cannot Open Characters"}));
    QVERIFY2(w.dialogs.text(2).contains(where), qPrintable(w.dialogs.text(2)));
    QCOMPARE(idsOf(*w.main), before);
    QCOMPARE(w.main->ui->characterSheet->toPlainText(), pane);
    QVERIFY(w.main->charactersModified);
}

// The pane's text after an open comes in a document made on the side: it
// must wrap as the pane's width changes, colour only what is shown, and stay
// so when the same file is opened over it.
// The pane's document is filled from the file while it is read; whatever
// the file holds, the pane ends up with the text the sheet gives, line for
// line.
void TestCharacterFiles::openedPaneShowsTheSheetText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray two = "1 = {\n\tname = \"A\"\n}\n2 = {\n\tname = \"B\"\n\tfemale = yes\n}\n";
    QTest::newRow("as written") << two;
    QByteArray crlf = two;
    QTest::newRow("CR LF") << crlf.replace("\n", "\r\n");
    QTest::newRow("no last line break") << two.chopped(1);
    QTest::newRow("comment after the last block") << two + "# the end\n";
    QTest::newRow("spaces at line ends") << QByteArray("1 = {  \n\tname = \"A\" \n}\n");
    QTest::newRow("lone CR in a comment") << QByteArray("1 = {\n\tname = \"A\" # a\rb\n}\n");
    QTest::newRow("paragraph separator in a comment")
        << QByteArray("1 = {\n\tname = \"A\" # a\u2029b\n}\n");
    QTest::newRow("one line") << QByteArray("1 = { name = \"A\" }\n");
}

void TestCharacterFiles::openedPaneShowsTheSheetText()
{
    QFETCH(QByteArray, bytes);
    const QString path = tmp.filePath("sheettext.txt");
    writeFile(path, bytes);
    Window w;
    w.open(path);
    QVERIFY(!w.main->characters.isEmpty());
    const QTextDocument *pane = w.main->ui->characterSheet->document();
    QStringList opened;
    for (QTextBlock block = pane->begin(); block.isValid(); block = block.next())
        opened.append(block.text());
    // Undone and done again, the open writes the pane from the records.
    w.main->ui->familyTreeView->setFocus();
    QTest::keyClick(w.main->ui->familyTreeView, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(w.main->ui->familyTreeView, Qt::Key_Y, Qt::ControlModifier);
    pane = w.main->ui->characterSheet->document();
    QStringList written;
    for (QTextBlock block = pane->begin(); block.isValid(); block = block.next())
        written.append(block.text());
    QCOMPARE(opened, written);
}

void TestCharacterFiles::openedPaneWrapsAndColoursAsShown()
{
    QByteArray bytes;
    for (int i = 0; i < 400; ++i) {
        bytes += QStringLiteral("%1 = {\n\tname = \"Name%2 of the long line that wraps in a "
                                "narrow pane\"\n\tfemale = yes\n}\n")
                     .arg(940000 + i)
                     .arg(i)
                     .toUtf8();
    }
    const QString path = tmp.filePath("wrapping.txt");
    writeFile(path, bytes);

    Window w;
    w.frame.resize(1400, 800);
    QPlainTextEdit *pane = w.main->ui->characterSheet;
    const auto coloured = [](const QTextBlock &block) {
        return !block.layout()->formats().isEmpty();
    };
    // The last character's "female = yes".
    const auto nearEnd = [pane] {
        return pane->document()->findBlockByNumber(pane->document()->blockCount() - 3);
    };
    for (int round = 0; round < 2; ++round) {
        w.open(path);
        QCOMPARE(w.main->characters.size(), 400);
        QCOMPARE(pane->toPlainText(), QString::fromUtf8(bytes));
        QTRY_VERIFY(coloured(pane->document()->firstBlock()));
        QVERIFY(!coloured(nearEnd()));
    }

    // Every line as a bare editor of the same width lays it out, narrower
    // and wider than at the open (the lines shown were laid out before).
    QPlainTextEdit plain;
    plain.setFont(pane->font());
    plain.setTabStopDistance(pane->tabStopDistance());
    plain.setPlainText(pane->toPlainText());
    plain.show();
    for (const int width : {200, 320, pane->width() + 200}) {
        pane->setFixedWidth(width);
        QTest::qWait(20);
        plain.resize(plain.width() + pane->viewport()->width() - plain.viewport()->width(), 300);
        QTRY_COMPARE(plain.viewport()->width(), pane->viewport()->width());
        QTextBlock mine = pane->document()->firstBlock();
        QTextBlock theirs = plain.document()->firstBlock();
        for (int i = 0; i < 60; ++i, mine = mine.next(), theirs = theirs.next()) {
            QCOMPARE(pane->document()->documentLayout()->blockBoundingRect(mine).height(),
                     plain.document()->documentLayout()->blockBoundingRect(theirs).height());
        }
    }
    // Scrolled to, the last lines are coloured.
    pane->verticalScrollBar()->setValue(pane->verticalScrollBar()->maximum());
    QTRY_VERIFY(coloured(nearEnd()));
}

// Characters without a saved place are laid out while the file is read: as
// the layout places the records the window ends up with (ids taken already
// renamed, and their references with them), together below every token
// there was; the pane shows the records' text.
void TestCharacterFiles::unplacedCharactersGoBelowTree_data()
{
    QTest::addColumn<bool>("importing");
    QTest::addColumn<int>("imports");
    QTest::newRow("open") << false << 1;
    QTest::newRow("import below the sheet") << true << 1;
    QTest::newRow("import with every id taken") << true << 2;
}

void TestCharacterFiles::unplacedCharactersGoBelowTree()
{
    QFETCH(bool, importing);
    QFETCH(int, imports);
    const QByteArray bytes = familyWithoutPlaces(30);
    const QString path = tmp.filePath("unplaced.txt");
    writeFile(path, bytes);

    Window w;
    QAction *action =
        importing ? w.main->ui->actionImport_Characters : w.main->ui->actionOpen_Characters;
    for (int i = 0; i < imports; ++i) {
        w.dialogs.answer({chooseFile(path)});
        action->trigger();
    }
    const qsizetype count = 31;
    QCOMPARE(w.main->characters.size(), importing ? 1 + imports * count : count);
    const QList<Character *> records = w.main->characters.mid(w.main->characters.size() - count);
    if (imports == 2)
        QCOMPARE(records.at(2)->fatherId, QString("950000#2"));

    // Packed to the proportions of the tree's view.
    const QSize view = w.main->ui->familyTreeView->viewport()->size();
    const QHash<QString, QPointF> laidOut = TreeLayout::arrange(
        FamilyGraph::fromCharacters(records), nullptr, qreal(view.width()) / view.height());
    QRectF others;
    for (const CharacterToken *token : std::as_const(w.main->tokenMap)) {
        if (!records.contains(token->character))
            others |= token->sceneBoundingRect();
    }
    const QPointF offset =
        w.main->tokenMap.value(records.first()->id)->pos() - laidOut.value(records.first()->id);
    for (const Character *record : records) {
        const CharacterToken *token = w.main->tokenMap.value(record->id);
        QVERIFY(token);
        QCOMPARE(token->pos(), laidOut.value(record->id) + offset);
        QVERIFY(others.isNull() || token->sceneBoundingRect().top() > others.bottom());
    }
    QVERIFY2(w.main->parentLines.size() >= 28, "the links are drawn");

    QString recordsText;
    for (const Character *record : std::as_const(w.main->characters))
        recordsText += ScriptText::blockText(*record, w.main->characterMap);
    const QString pane = w.main->ui->characterSheet->toPlainText();
    QCOMPARE(pane, recordsText);
    if (!importing)
        QCOMPARE(pane, QString::fromUtf8(bytes));
}

// Cancel in the progress dialog while the characters are laid out: the
// characters, the tree, the pane and the file stay as they were.
void TestCharacterFiles::cancelWhileArrangingChangesNothing()
{
    const QString path = tmp.filePath("large family.txt");
    // Large enough that reading and arranging take longer than the first
    // wait before the dialog shows, on any machine.
    writeFile(path, familyWithoutPlaces(20000));
    Window w;
    w.open(fixture);
    w.typeName("?");
    const QStringList ids = idsOf(*w.main);
    const QString pane = w.main->ui->characterSheet->toPlainText();
    const QList<QPointF> places = [&] {
        QList<QPointF> all;
        for (const CharacterToken *token : std::as_const(w.main->tokenMap))
            all << token->pos();
        return all;
    }();
    const int steps = w.main->history.stack().count();

    // The dialog comes at once, while the file is read, and says when the
    // layout begins (a call the reading thread posts to it; only those
    // calls are let through while waiting, so nothing else answers the
    // dialog meanwhile).
    const QScopedValueRollback<int> atOnce(OpeningProgress::delayMs(), 0);
    QString cancelledAt;
    const auto cancelWhenArranging = [&](QWidget *modal) {
        auto *progress = qobject_cast<QProgressDialog *>(modal);
        QVERIFY(progress);
        const QDeadlineTimer deadline(60000);
        while (!progress->labelText().startsWith("Arranging") && !deadline.hasExpired()) {
            QCoreApplication::sendPostedEvents(progress, QEvent::MetaCall);
            QThread::msleep(2);
        }
        cancelledAt = progress->labelText();
        progress->findChild<QPushButton *>()->click();
    };
    w.dialogs.answer({press(QMessageBox::No), chooseFile(path), cancelWhenArranging});
    w.main->ui->actionOpen_Characters->trigger();
    QCOMPARE(w.dialogs.titles(), QStringList({"Open Characters", "Unsaved Characters",
                                              "Open Characters", "Open Characters"}));
    QCOMPARE(
        cancelledAt,
        QString("Arranging the characters of \"%1\"\u2026").arg(QDir::toNativeSeparators(path)));
    QCOMPARE(idsOf(*w.main), ids);
    QCOMPARE(w.main->ui->characterSheet->toPlainText(), pane);
    QList<QPointF> after;
    for (const CharacterToken *token : std::as_const(w.main->tokenMap))
        after << token->pos();
    QCOMPARE(after, places);
    QCOMPARE(w.main->history.stack().count(), steps);
    QCOMPARE(w.main->charactersFile, fixture);
    QVERIFY(w.main->charactersModified);
    QCOMPARE(w.main->characters.last()->name, QString("Tovald the Younger?"));
}

// Made-up files of many sizes, line endings and encodings, one after the
// other in one window: each opens as it is; a token clicked and a name typed
// into the sheet, Ctrl+Alt+S saves it in the file's own encoding and line
// ending, and the file opens again as saved.
void TestCharacterFiles::openEditSaveAndOpenAgain()
{
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    Window w;
    w.frame.resize(1400, 900);
    QPlainTextEdit *pane = w.main->ui->characterSheet;
    // A save gives tokens without a place one (a comment, which breaks a
    // block written on one line): the text as the game reads it.
    const auto withoutPlaces = [](QString text) {
        static const QRegularExpression place(QStringLiteral("# dynast: pos [^\\n]*|\\s"));
        return text.remove(place);
    };
    for (int round = 0; round < 8; ++round) {
        const GeneratedFile::Shape shape = GeneratedFile::randomShape(random, 1500);
        const QString context = QStringLiteral("seed %1, round %2, %3")
                                    .arg(seed)
                                    .arg(round)
                                    .arg(GeneratedFile::describe(shape));
        const QString text = GeneratedFile::text(shape, random, 100000 * (round + 1));
        const QString path = tmp.filePath(QStringLiteral("generated%1.txt").arg(round));
        writeFile(path, GeneratedFile::encode(text, shape));

        w.open(path);
        QVERIFY2(w.main->characters.size() == shape.characters, qPrintable(context));
        QVERIFY2(pane->toPlainText() == text, qPrintable(context));

        // The file dialog took the activation, which the shortcut needs.
        w.frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.frame));
        Character *chosen = w.main->characters.at(random.bounded(shape.characters));
        w.main->ui->tabWidget->setCurrentWidget(w.main->ui->tab_2);
        CharacterToken *token = w.main->tokenMap.value(chosen->id);
        w.main->ui->familyTreeView->ensureVisible(token);
        TreeFixture::click(*w.main, token->sceneBoundingRect().center(), Qt::LeftButton);
        w.main->ui->tabWidget->setCurrentWidget(w.main->ui->tab);
        QVERIFY2(w.main->activeCharacter() == chosen, qPrintable(context));
        w.typeName(QStringLiteral(" the Ørvar"));
        const QStringList edited = CharacterSummary::held(w.main->characters, w.main->characterMap);
        QTest::keyClick(w.main->ui->nameField, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY2(!w.main->charactersModified, qPrintable(context));

        // Nothing before the edited block changed.
        const QString saved = GeneratedFile::decode(contents(path), shape);
        QVERIFY2(!saved.isNull(), qPrintable(context));
        const QString id = chosen->id;
        const QRegularExpression header(QStringLiteral("^%1 ?= ?\\{").arg(id),
                                        QRegularExpression::MultilineOption);
        const qsizetype block = text.indexOf(header);
        QVERIFY2(block >= 0, qPrintable(context));
        QVERIFY2(withoutPlaces(saved).startsWith(withoutPlaces(text.left(block))),
                 qPrintable(context));

        w.open(path);
        QVERIFY2(pane->toPlainText() == saved, qPrintable(context));
        QCOMPARE(CharacterSummary::held(w.main->characters, w.main->characterMap), edited);
    }
}

void TestCharacterFiles::longValueShownInPartKeptWhole_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("one unbroken word") << QString(300000, QLatin1Char('w'));
    QString words;
    while (words.size() < 300000)
        words += QStringLiteral("Sigurð ");
    QTest::newRow("words") << words;
}

// A line of a very long value wraps at the pane's width, and only its start
// is laid out; the pane's text, what is copied out of it and what is saved
// keep the whole value.
void TestCharacterFiles::longValueShownInPartKeptWhole()
{
    QFETCH(QString, value);
    const QString text =
        QStringLiteral("1 = {\n\tname = \"Short\"\n}\n2 = {\n\tname = \"%1\"\n}\n").arg(value);
    const QString path = tmp.filePath("long.txt");
    writeFile(path, text.toUtf8());
    Window w;
    w.frame.resize(1400, 900);
    w.open(path);
    QPlainTextEdit *pane = w.main->ui->characterSheet;
    QCOMPARE(pane->toPlainText(), text);

    const QTextBlock block = pane->document()->findBlockByNumber(4);
    QVERIFY(block.text().contains(value));
    pane->verticalScrollBar()->setValue(block.firstLineNumber());
    pane->viewport()->grab();
    const QTextLayout *layout = block.layout();
    QVERIFY(layout->lineCount() > 1);
    for (int i = 0; i < layout->lineCount(); ++i)
        QVERIFY(layout->lineAt(i).naturalTextWidth() <= pane->viewport()->width());
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    QVERIFY(last.textStart() + last.textLength() < value.size());

    pane->setFocus();
    QTest::keyClick(pane, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(pane, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), text);

    const QString saved = tmp.filePath(QStringLiteral("long, %1.txt").arg(QTest::currentDataTag()));
    w.saveAs(saved);
    QVERIFY(
        QString::fromUtf8(contents(saved)).contains(QStringLiteral("name = \"%1\"").arg(value)));
}

QTEST_MAIN(TestCharacterFiles)
#include "tst_characterfiles.moc"
