/*
 * Drives a real main window through its menu actions, keys and mouse, and checks what opening,
 * saving, reloading, closing and quitting do to the text, the title, the status bar and the bytes
 * on disk. A typical test writes files with store(), builds a Window, queues answers for the
 * dialogs it expects, triggers an action, and then compares dialog titles, pane text and
 * contents(). Answers are queued before the action because modal dialogs run while the action is
 * still being handled. Titles and texts accumulate over the life of a Window, so text(1) is its
 * second dialog. The document limits, the file size limit and the URL handler are process-wide
 * state, so a test changes them for a limited stretch.
 */
#include "app/windowframe.h"
#include "documents/largefileview.h"
#include "documents/textlines.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/ui_mainwindow.h"
#include "support/filesizelimit.h"
#include "support/testsupport.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QStringConverter>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <memory>
#include <vector>

#ifdef Q_OS_UNIX
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

namespace {

#ifdef Q_OS_WIN
// Saves are expected to write the platform's line end whatever the opened file used, so expected
// bytes after an edit are built with eol. Bytes of a file that must stay untouched keep their
// literal "\n".
const QByteArray eol = "\r\n";
#else
const QByteArray eol = "\n";
#endif

using Handler = TestSupport::ModalAnswer::Handler;
using TestSupport::dismiss;
using TestSupport::press;
const auto choose = TestSupport::chooseFile;
using Dialogs = TestSupport::DialogQueue;

// The marker in place of an empty result keeps a missing or unreadable file from comparing equal
// to an empty one, and it shows up in the failure message.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// WriteOnly truncates, so a second store() on the same path replaces the content in place. The
// file is closed when the function returns, so the bytes are visible to the window from then on. A
// failing QVERIFY here leaves only this helper; the calling test is marked failed but runs on.
void store(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A main window in a real frame, the way start-up builds it.
struct Window
{
    // The body runs after the member initialisers, so frame is already constructed around main
    // when main is given its pointer back.
    Window() { main->frame = &frame; }

    QPlainTextEdit *pane() const { return main->ui->openFileEdit; }
    // This is the document's own flag. It is cleared by a save and also by undoing back to the
    // last saved state, which titleFollowsDocument relies on.
    bool modified() const { return pane()->document()->isModified(); }
    QString title() const { return frame.windowTitle(); }
    QString status() const { return main->ui->statusbar->currentMessage(); }
    // Appends, wherever the cursor was, and sends real key events, so the text passes through the
    // pane's key handling and undo history. Long or special text is put in with insertPlainText or
    // TestSupport::typeText instead.
    void type(const QString &text) const
    {
        pane()->moveCursor(QTextCursor::End);
        QTest::keyClicks(pane(), text);
    }
    // Opens path through the File menu and its dialog.
    void open(const QString &path)
    {
        // Must come before the trigger, which returns only after the file dialog has been
        // answered. A test that expects further dialogs on open queues them together with the file
        // choice and does not use this helper.
        dialogs.answer({choose(path)});
        main->ui->actionOpen->trigger();
    }

    // Has to stay declared before frame: members are initialised in declaration order, and frame's
    // initialiser uses main.
    MainWindow *main = new MainWindow();
    WindowFrame frame{nullptr, main};
    // Collects titles() and text() from the first dialog of this window onwards. Being declared
    // last, it is destroyed first, while frame still exists.
    Dialogs dialogs;
};

using TestSupport::FileSizeLimit;

// Sets the limits of the editing pane for one test.
struct PaneLimits
{
    // Copies the limits in force before changing them, so an instance must be created before a
    // test alters any other limit directly. It has to stay in scope as long as the window is
    // opening files under these limits.
    explicit PaneLimits(qint64 largeFileBytes, qsizetype veryLongLineChars)
        : saved(DocumentLimits::current())
    {
        DocumentLimits::current().largeFileBytes = largeFileBytes;
        DocumentLimits::current().veryLongLineChars = veryLongLineChars;
        // Keeps the long-line limit from exceeding the very-long-line limit. With
        // veryLongLineChars at 5000, a saved longLineChars above 5000 becomes 5000 and a smaller
        // one stays as it is.
        DocumentLimits::current().longLineChars = qMin(saved.longLineChars, veryLongLineChars);
    }
    // Puts the whole struct back, so a limit a test sets by hand afterwards, such as
    // editableFileBytes, is restored too. Doing it in the destructor covers the early returns made
    // by QCOMPARE, QVERIFY and QSKIP.
    ~PaneLimits() { DocumentLimits::current() = saved; }
    DocumentLimits saved;
};

} // namespace

// Qt Test finds the private slots through the meta-object: initTestCase runs once before the
// others, and a slot with a matching _data slot runs once for each row that one adds. A new test
// therefore has to be declared under private slots, or it is not run. Each run builds its own
// Window, so no document state passes from one row to the next.
class TestDocuments : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void titleFollowsDocument();
    void savesUtf8WithoutByteOrderMark();
    void warnsAboutUndecodableBytes();
    void windows1252DocumentIsSavedSo_data();
    void windows1252DocumentIsSavedSo();
    void unsavedChangesQuestion_data();
    void unsavedChangesQuestion();
    void yesButNothingSaved_data();
    void yesButNothingSaved();
    void saveAsUnderRegularFile();
    void saveOverFileSizeLimit_data();
    void saveOverFileSizeLimit();
    void unreadableFileChangesNothing_data();
    void unreadableFileChangesNothing();
    void showInFileBrowser();
    void unmodifiedSaveKeepsEveryByte();
    void saveAsOntoSpecialFile_data();
    void saveAsOntoSpecialFile();
    void changedOnDiskBeforeSave_data();
    void changedOnDiskBeforeSave();
    void changedOnDiskWhileOpen_data();
    void changedOnDiskWhileOpen();
    void asksBeforeOpening_data();
    void asksBeforeOpening();
    void editsLargeFileAnyway_data();
    void editsLargeFileAnyway();
    void longLinesDoNotWrap_data();
    void longLinesDoNotWrap();
    void cancelledOpenLeavesPane();
    void readOnlyView_data();
    void readOnlyView();

private:
    // Shared by the tests that need just one file, which is why those use different file names.
    // Tests that list the folder, or that leave special files in it, make a QTemporaryDir of their
    // own.
    QTemporaryDir tmp;
};

void TestDocuments::initTestCase()
{
    // The Qt file dialog, answerable from the test, on every platform.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    // No session bus: the file browser request takes its fallback, which the
    // test catches with a URL handler instead of starting anything.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/dynast-test-bus");
    // A failure inside initTestCase keeps Qt Test from running the tests, so none of them has to
    // check the shared folder again.
    QVERIFY(tmp.isValid());
    // Sizes and counts in messages, written the same on every machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestDocuments::titleFollowsDocument()
{
    Window w;
    const QString path = tmp.filePath("title.txt");
    QCOMPARE(w.title(), "Untitled");

    // The two key clicks merge into one undo step, so the single Ctrl+Z below empties the pane and
    // brings the document back to its unmodified state, which takes the star off the title.
    w.type("ab");
    QCOMPARE(w.title(), "*Untitled");
    QTest::keyClick(w.pane(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.pane()->toPlainText(), QString());
    QCOMPARE(w.title(), "Untitled");

    w.type("hello");
    w.dialogs.answer({choose(path)});
    w.main->ui->actionSave->trigger(); // untitled: goes to Save As
    QCOMPARE(w.dialogs.titles(), QStringList{"Save File"});
    QCOMPARE(w.title(), path);
    QCOMPARE(w.main->currentFile, path);
    QCOMPARE(contents(path), "hello");

    // The save has moved the unmodified state to "hello". Undoing the "!" must therefore clear the
    // star again, although the undo history still holds the earlier typing.
    w.type("!");
    QCOMPARE(w.title(), "*" + path);
    QTest::keyClick(w.pane(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.title(), path);

    w.type("?");
    // The document has a path now, so this save must not ask for one. No answer is queued for it,
    // and the list of titles at the end of the test shows that no dialog came.
    w.main->ui->actionSave->trigger();
    QCOMPARE(w.title(), path);
    QCOMPARE(contents(path), "hello?");

    w.main->ui->actionClose->trigger();
    QCOMPARE(w.title(), "Untitled");
    QCOMPARE(w.pane()->toPlainText(), QString());
    QCOMPARE(w.main->currentFile, QString());

    w.open(path);
    QCOMPARE(w.title(), path);
    QCOMPARE(w.pane()->toPlainText(), "hello?");
    QVERIFY(!w.modified());
    // Two dialogs over the whole test: the first save and the last open. Save with a known path
    // and Close on an unmodified document asked nothing.
    QCOMPARE(w.dialogs.titles(), (QStringList{"Save File", "Open File"}));
}

void TestDocuments::savesUtf8WithoutByteOrderMark()
{
    Window w;
    const QString path = tmp.filePath("utf16.txt");
    // The encoder puts a byte-order mark in front, and that mark is what lets the window recognise
    // UTF-16 on open.
    QStringEncoder utf16(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom);
    store(path, utf16(QStringLiteral(u"Gr\u00fc\u00dfe\r\nzwei")));

    w.open(path);
    QCOMPARE(w.pane()->toPlainText(), QStringLiteral(u"Gr\u00fc\u00dfe\nzwei"));
    w.pane()->moveCursor(QTextCursor::End);
    // The pane gives a no-break space back as a plain space in its text, so the bytes expected
    // below have an ordinary space between "zwei" and "drei".
    w.pane()->insertPlainText(QStringLiteral(u"\u00A0drei"));
    w.main->ui->actionSave->trigger();

    QCOMPARE(w.dialogs.titles(), QStringList{"Open File"});
    // The u-umlaut becomes c3 bc and the sharp s c3 9f, with no ef bb bf in front, and the CR LF
    // of the source becomes eol. The literal is split before "e" because a hex escape takes every
    // hex digit that follows, so "\x9fe" would be read as one escape.
    QCOMPARE(contents(path), "Gr\xc3\xbc\xc3\x9f"
                             "e" +
                                 eol + "zwei drei");
    QVERIFY(!w.modified());
}

// A byte-order mark says UTF-8; the bytes then are not.
void TestDocuments::warnsAboutUndecodableBytes()
{
    Window w;
    const QString path = tmp.filePath("latin1.txt");
    // The mark ef bb bf announces UTF-8, but e9 followed by a line feed is not a valid sequence.
    // The literal is split after the mark because the "c" of "caf" would otherwise be taken as
    // part of the hex escape.
    store(path, "\xef\xbb\xbf"
                "caf\xe9\n");

    w.dialogs.answer({choose(path), press(QMessageBox::Ok)});
    w.main->ui->actionOpen->trigger();
    QCOMPARE(w.dialogs.titles(), (QStringList{"Open File", "Undecodable Text"}));
    QVERIFY(w.dialogs.text(1).contains(QDir::toNativeSeparators(path)));
    QVERIFY(w.dialogs.text(1).contains("UTF-8"));
    // The file still opens, and the warning was true: saving an edit
    // replaces the byte.
    QCOMPARE(w.pane()->toPlainText(), QStringLiteral(u"caf\uFFFD\n"));
    QCOMPARE(w.title(), path);
    // Opening alone must not write: the odd byte is still on disk after the warning and is lost
    // only by the save below.
    QCOMPARE(contents(path), "\xef\xbb\xbf"
                             "caf\xe9\n");
    w.type("!");
    w.main->ui->actionSave->trigger();
    // The replacement character U+FFFD is written as ef bf bd. The byte-order mark is gone as
    // well, since saves write UTF-8 without one.
    QCOMPARE(contents(path), "caf\xef\xbf\xbd" + eol + "!");
}

// A file without byte-order mark that is not UTF-8 opens as Windows-1252,
// says so, and is saved so; a character typed that Windows-1252 has not
// makes the save ask, and each answer does what it says.
void TestDocuments::windows1252DocumentIsSavedSo_data()
{
    QTest::addColumn<QString>("typed");
    // 0 stands for no question at all: no answer is queued then, and the dialog list must hold
    // nothing but the Open dialog.
    QTest::addColumn<int>("answer"); // to the question, when there is one
    QTest::addColumn<QByteArray>("saved");

    // U+00E9 and U+2122 have single-byte codes in Windows-1252, e9 and 99, so the document keeps
    // its encoding and nothing is asked.
    QTest::newRow("characters it has")
        << QStringLiteral(u" \u00e9\u2122") << 0 << QByteArray("caf\xe9 \x80" + eol + " \xe9\x99");
    // U+0142 has no code in Windows-1252. Agreeing converts the whole document, not just the new
    // character: the old e9 becomes c3 a9 and the old 80 becomes e2 82 ac.
    QTest::newRow("Save as UTF-8") << QStringLiteral(u" \u0142") << int(QMessageBox::Save)
                                   << QByteArray("caf\xc3\xa9 \xe2\x82\xac" + eol + " \xc5\x82");
    // The file must stay as stored, so the expected bytes end in a literal "\n" and not in eol.
    QTest::newRow("Cancel") << QStringLiteral(u" \u0142") << int(QMessageBox::Cancel)
                            << QByteArray("caf\xe9 \x80\n");
}

void TestDocuments::windows1252DocumentIsSavedSo()
{
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(QByteArray, saved);
    Window w;
    const QString path = tmp.filePath("older.txt");
    // e9 before a space and a lone 80 are both invalid in UTF-8, which rules that encoding out.
    // The byte 80 also tells Windows-1252 from Latin-1: it is the euro sign in the first and a
    // control character in the second.
    store(path, "caf\xe9 \x80\n");

    w.open(path);
    QCOMPARE(w.dialogs.titles(), QStringList{"Open File"});
    // The fallback is announced in the status bar and not in a dialog, since, unlike the
    // undecodable bytes of the test before, no character is lost by it.
    QVERIFY2(w.status().contains("Windows-1252"), qPrintable(w.status()));
    QCOMPARE(w.pane()->toPlainText(), QStringLiteral(u"caf\u00e9 \u20ac\n"));

    w.pane()->moveCursor(QTextCursor::End);
    TestSupport::typeText(w.pane(), typed);
    if (answer != 0)
        w.dialogs.answer({press(answer)});
    w.main->ui->actionSave->trigger();
    if (answer == 0) {
        QCOMPARE(w.dialogs.titles(), QStringList{"Open File"});
    } else {
        QCOMPARE(w.dialogs.titles(), (QStringList{"Open File", "Save as UTF-8?"}));
        // The question has to name the character that stands in the way, both as itself and by
        // code point, so that the user can find it in the text.
        QVERIFY2(w.dialogs.text(1).contains(QStringLiteral(u"\u0142 (U+0142)")),
                 qPrintable(w.dialogs.text(1)));
    }
    QCOMPARE(contents(path), saved);
    // Cancelled, the text and its unsaved marker stay.
    QCOMPARE(w.modified(), answer == int(QMessageBox::Cancel));
    QCOMPARE(w.pane()->toPlainText(), QStringLiteral(u"caf\u00e9 \u20ac\n") + typed);
}

// Every command that would drop the pane's text, answered each way, on a
// pane whose file holds "saved" and whose text is "saved, edited".
void TestDocuments::unsavedChangesQuestion_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("paneAfter");
    QTest::addColumn<bool>("modifiedAfter");
    QTest::addColumn<QByteArray>("fileAfter");
    // Whether the frame's close went through. It is true in the two quit rows that do not cancel;
    // the other commands never try to close the frame.
    QTest::addColumn<bool>("quitAccepted");

    const QString edited = "saved, edited";
    const QString other = "other file";
    const int cancel = QMessageBox::Cancel, no = QMessageBox::No, yes = QMessageBox::Yes;
    const QString prefix = "You have unsaved changes. Do you want to save them before ";
    const QString closing = prefix + "closing?", reloading = prefix + "reloading?",
                  opening = prefix + "opening another file?", quitting = prefix + "quitting?";

    QTest::newRow("close, Cancel")
        << "close" << cancel << closing << edited << true << QByteArray("saved") << false;
    QTest::newRow("close, No") << "close" << no << closing << "" << false << QByteArray("saved")
                               << false;
    QTest::newRow("close, Yes") << "close" << yes << closing << "" << false
                                << QByteArray("saved, edited") << false;
    QTest::newRow("reload, Cancel")
        << "reload" << cancel << reloading << edited << true << QByteArray("saved") << false;
    QTest::newRow("reload, No") << "reload" << no << reloading << "saved" << false
                                << QByteArray("saved") << false;
    // The edits are saved first and the reload then reads them back, so the pane shows the edited
    // text and is unmodified. With No, the reload brings back "saved".
    QTest::newRow("reload, Yes") << "reload" << yes << reloading << edited << false
                                 << QByteArray("saved, edited") << false;
    QTest::newRow("open, Cancel") << "open" << cancel << opening << edited << true
                                  << QByteArray("saved") << false;
    QTest::newRow("open, No") << "open" << no << opening << other << false << QByteArray("saved")
                              << false;
    QTest::newRow("open, Yes") << "open" << yes << opening << other << false
                               << QByteArray("saved, edited") << false;
    QTest::newRow("quit, Cancel") << "quit" << cancel << quitting << edited << true
                                  << QByteArray("saved") << false;
    // Discarding on quit lets the window close without clearing the pane, so the edited text and
    // its modified flag are still there afterwards. In the row below, Yes saves, which resets the
    // flag.
    QTest::newRow("quit, No") << "quit" << no << quitting << edited << true << QByteArray("saved")
                              << true;
    QTest::newRow("quit, Yes") << "quit" << yes << quitting << edited << false
                               << QByteArray("saved, edited") << true;
}

void TestDocuments::unsavedChangesQuestion()
{
    QFETCH(QString, command);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(QString, paneAfter);
    QFETCH(bool, modifiedAfter);
    QFETCH(QByteArray, fileAfter);
    QFETCH(bool, quitAccepted);

    QTemporaryDir dir;
    const QString path = dir.filePath("doc.txt");
    const QString otherPath = dir.filePath("other.txt");
    store(path, "saved");
    store(otherPath, "other file");
    Window w;
    // The frame must be visible first, because the test ends by checking that quitting hides it
    // and that a cancelled quit does not.
    w.frame.show();
    w.open(path);
    w.type(", edited");

    QList<Handler> handlers{press(QMessageBox::StandardButton(answer))};
    QStringList expectedDialogs{"Open File", "Unsaved Changes"};
    // The file dialog comes after the question, and not at all when the question was cancelled.
    // For "open, No" the window's whole list is then Open File, Unsaved Changes, Open File, the
    // first being the one from w.open.
    if (command == "open" && answer != QMessageBox::Cancel) {
        handlers << choose(otherPath);
        expectedDialogs << "Open File";
    }
    w.dialogs.answer(handlers);
    // Quitting goes through the frame's close, as the close button does.
    bool quit = false;
    if (command == "close")
        w.main->ui->actionClose->trigger();
    else if (command == "reload")
        w.main->ui->actionReload_File->trigger();
    else if (command == "open")
        w.main->ui->actionOpen->trigger();
    else
        quit = w.frame.close();

    QCOMPARE(w.dialogs.titles(), expectedDialogs);
    // Index 0 is the dialog of w.open above, so the question is at index 1 in every row.
    QCOMPARE(w.dialogs.text(1), question);
    QCOMPARE(w.pane()->toPlainText(), paneAfter);
    QCOMPARE(w.modified(), modifiedAfter);
    QCOMPARE(contents(path), fileAfter);
    QCOMPARE(contents(otherPath), "other file");
    QCOMPARE(quit, quitAccepted);
    QCOMPARE(w.frame.isHidden(), quitAccepted);
    // A close that went ahead leaves an untitled document, an open that went ahead shows the other
    // path, and everything else keeps the path. For "open, Cancel" paneAfter is "saved, edited",
    // so the title is the star followed by path.
    const QString file = command == "close" && answer != QMessageBox::Cancel ? "Untitled"
                         : paneAfter == "other file"                         ? otherPath
                                                                             : path;
    QCOMPARE(w.title(), (modifiedAfter ? "*" : "") + file);
    const bool reloaded = command == "reload" && answer != QMessageBox::Cancel;
    QCOMPARE(w.status(), reloaded ? "File reloaded successfully" : "");
}

// Yes, and then the save does not happen: the command stops with the text
// still there and still modified, and the files as they were.
void TestDocuments::yesButNothingSaved_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("failure");

    // Reload gets just the size limit row, while the other three commands get all three failures.
    // On Unix that makes ten rows, elsewhere six.
    for (const char *command : {"close", "reload", "open", "quit"}) {
        // An untitled pane has nothing to reload from; only a tied one can lose its edits.
        if (qstrcmp(command, "reload") != 0) {
            QTest::addRow("%s, untitled, Save As cancelled", command) << command << "cancelled";
            QTest::addRow("%s, untitled, path under a file", command)
                << command << "path under file";
        }
#ifdef Q_OS_UNIX
        QTest::addRow("%s, file size limit", command) << command << "size limit";
#endif
    }
}

void TestDocuments::yesButNothingSaved()
{
    QFETCH(QString, command);
    QFETCH(QString, failure);

    QTemporaryDir dir;
    const QString path = dir.filePath("file.txt");
    // Serves two purposes: it is the document in the size limit rows, and in the "path under file"
    // rows it is the regular file that cannot act as a folder for child.txt.
    store(path, "on disk");
    Window w;
    QString text = "precious";
    QStringList expectedDialogs;
    QList<Handler> handlers{press(QMessageBox::Yes)};
    if (failure == "size limit") {
        w.open(path);
        // "on disk" has 7 characters, so mid(7) is the 10000 x that still have to be inserted. The
        // full text of 10007 bytes is well over the 4096 byte limit set below.
        text = "on disk" + QString(10000, QLatin1Char('x'));
        w.pane()->moveCursor(QTextCursor::End);
        w.pane()->insertPlainText(text.mid(7));
        expectedDialogs << "Open File"
                        << "Unsaved Changes"
                        << "Cannot Save File";
        handlers << press(QMessageBox::Ok);
    } else {
        w.type(text);
        expectedDialogs << "Unsaved Changes"
                        << "Save File";
        if (failure == "cancelled") {
            handlers << dismiss;
        } else {
            // A Save As path below a regular file cannot be created, so the save fails after the
            // dialog has accepted the name and a message follows, which needs its own answer.
            handlers << choose(path + "/child.txt") << press(QMessageBox::Ok);
            expectedDialogs << "Cannot Save File";
        }
    }
    w.dialogs.answer(handlers);

    QCloseEvent quit;
    // A new event starts out accepted. Ignoring it beforehand makes the isAccepted check below
    // hold for the commands that never send it, and leaves it meaningful for quit.
    quit.ignore();
    {
#ifdef Q_OS_UNIX
        // Held by a pointer because just some rows need the limit. The enclosing block lifts it
        // before the checks, so it covers as little as possible besides the save; the limit
        // applies to every file the process writes.
        std::unique_ptr<FileSizeLimit> limit;
        if (failure == "size limit") {
            limit = std::make_unique<FileSizeLimit>(4096);
            if (!limit->active())
                QSKIP("Could not lower the file size limit (setrlimit RLIMIT_FSIZE).");
        }
#endif
        if (command == "close")
            w.main->ui->actionClose->trigger();
        else if (command == "reload")
            w.main->ui->actionReload_File->trigger();
        else if (command == "open")
            w.main->ui->actionOpen->trigger();
        else
            QCoreApplication::sendEvent(w.main, &quit);
    }

    QCOMPARE(w.dialogs.titles(), expectedDialogs);
    QCOMPARE(w.pane()->toPlainText(), text);
    QVERIFY(w.modified());
    // A failed or cancelled Save As must not tie the pane to a path, so the untitled rows still
    // expect an empty currentFile.
    const QString tiedTo = failure == "size limit" ? path : QString();
    QCOMPARE(w.main->currentFile, tiedTo);
    QCOMPARE(w.title(), "*" + (tiedTo.isEmpty() ? "Untitled" : tiedTo));
    QVERIFY(!quit.isAccepted());
    QCOMPARE(contents(path), "on disk");
    // The failed save must leave nothing beside the document either, such as a partly written
    // file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{"file.txt"});
}

void TestDocuments::saveAsUnderRegularFile()
{
    Window w;
    const QString path = tmp.filePath("kept.txt");
    store(path, "kept");
    // kept.txt is a regular file, so nothing can be created beneath it, whatever rights the user
    // running the test has.
    const QString impossible = path + "/child.txt";
    w.open(path);
    w.type(" and more");

    w.dialogs.answer({choose(impossible), press(QMessageBox::Ok)});
    w.main->ui->actionSave_As->trigger();

    QCOMPARE(w.dialogs.titles(), (QStringList{"Open File", "Save File", "Cannot Save File"}));
    const QString message = w.dialogs.text(2);
    // Only the start is compared, because the reason after the colon comes from the system and
    // differs between platforms.
    QVERIFY2(
        message.startsWith("Could not save \"" + QDir::toNativeSeparators(impossible) + "\": "),
        qPrintable(message));
    QCOMPARE(w.pane()->toPlainText(), "kept and more");
    QVERIFY(w.modified());
    // The failed Save As keeps the document on its old path, so a later plain Save would go to
    // kept.txt and not to the impossible path.
    QCOMPARE(w.main->currentFile, path);
    QCOMPARE(w.title(), "*" + path);
    QCOMPARE(contents(path), "kept");
}

void TestDocuments::saveOverFileSizeLimit_data()
{
    QTest::addColumn<int>("size");
    // Below the file's write buffer the failure only shows when it is flushed.
    QTest::newRow("buffered") << 10000;
    // Both sizes exceed the 4096 byte limit, but they fail at different moments: this one already
    // while the text is being written. Either way the outcome must be the same message and an
    // untouched file.
    QTest::newRow("direct") << 300000;
}

void TestDocuments::saveOverFileSizeLimit()
{
#ifndef Q_OS_UNIX
    QSKIP("Needs a file size limit (setrlimit), which this platform does not have.");
#else
    QFETCH(int, size);
    QTemporaryDir dir;
    const QString path = dir.filePath("old.txt");
    store(path, "old text\n");
    Window w;
    w.open(path);
    const QString pasted(size, QLatin1Char('x'));
    w.pane()->moveCursor(QTextCursor::End);
    w.pane()->insertPlainText(pasted);

    w.dialogs.answer({press(QMessageBox::Ok)});
    {
        // The block ends the limit before the checks and before anything else is written. The
        // QSKIP inside it returns from the test and lifts the limit on the way out.
        FileSizeLimit limit(4096);
        if (!limit.active())
            QSKIP("Could not lower the file size limit (setrlimit RLIMIT_FSIZE).");
        w.main->ui->actionSave->trigger();
    }

    QCOMPARE(w.dialogs.titles(), (QStringList{"Open File", "Cannot Save File"}));
    // Compares the first line of the message only, as more text follows the reason. EFBIG is the
    // error a write past the process's file size limit reports.
    QCOMPARE(w.dialogs.text(1).section("\n", 0, 0),
             "Could not save \"" + QDir::toNativeSeparators(path) +
                 "\": " + QString::fromLocal8Bit(std::strerror(EFBIG)));
    QCOMPARE(w.pane()->toPlainText(), "old text\n" + pasted);
    QVERIFY(w.modified());
    QCOMPARE(w.title(), "*" + path);
    // The old content has to survive a save that fails midway, so the file must not be truncated
    // before the new text is known to be written.
    QCOMPARE(contents(path), "old text\n");
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{"old.txt"});
#endif
}

// The file under an open document turns unreadable, or the Open dialog
// returns something that must not be read: a warning, and nothing changes.
void TestDocuments::unreadableFileChangesNothing_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("replacement");

    QTest::newRow("reload, deleted") << "reload"
                                     << "nothing";
    QTest::newRow("reload, folder") << "reload"
                                    << "folder";
#ifdef Q_OS_UNIX
    QTest::newRow("reload, FIFO") << "reload"
                                  << "fifo";
    QTest::newRow("open, FIFO") << "open"
                                << "fifo";
    QTest::newRow("open, link to FIFO") << "open"
                                        << "link to fifo";
#endif
}

void TestDocuments::unreadableFileChangesNothing()
{
    QFETCH(QString, command);
    QFETCH(QString, replacement);

    QTemporaryDir dir;
    const QString path = dir.filePath("doc.txt");
    store(path, "on disk");
    Window w;
    w.open(path);
    w.type(", typed");

    // For reload the document's own file is taken away and replaced. For open the document's file
    // stays and the target is a second path, which later shows that the pane is still tied to the
    // first.
    QString target = path;
    if (command == "open")
        target = dir.filePath("special");
    else
        QVERIFY(QFile::remove(path));
    if (replacement == "folder")
        QVERIFY(QDir().mkdir(target));
#ifdef Q_OS_UNIX
    // Matches both "fifo" and "link to fifo". The pipe is first made under the name "fifo" and
    // then either renamed to the target or left in place with the target linked to it. Opening a
    // FIFO for reading normally blocks until a writer appears, so a window that tried to read it
    // would hang here.
    if (replacement.endsWith("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("fifo")).constData(), 0600), 0);
    if (replacement == "fifo")
        QVERIFY(QFile::rename(dir.filePath("fifo"), target));
    if (replacement == "link to fifo")
        QVERIFY(QFile::link(dir.filePath("fifo"), target));
#endif

    // The order follows the dialogs: the unsaved changes question, the file dialog for open, then
    // the failure message.
    QList<Handler> handlers{press(QMessageBox::No)};
    if (command == "open")
        handlers << choose(target);
    handlers << press(QMessageBox::Ok);
    w.dialogs.answer(handlers);
    if (command == "open")
        w.main->ui->actionOpen->trigger();
    else
        w.main->ui->actionReload_File->trigger();

    const QString failure = command == "open" ? "Cannot Open File" : "Cannot Reload File";
    // Counted from the end because the rows differ in length: reload shows three dialogs in this
    // window, open shows four.
    QCOMPARE(w.dialogs.titles().last(), failure);
    QVERIFY2(w.dialogs.text(w.dialogs.titles().size() - 1)
                 .contains("\"" + QDir::toNativeSeparators(target) + "\": "),
             qPrintable(w.dialogs.text(w.dialogs.titles().size() - 1)));
    // No was answered to saving, yet the edits must still be there: they may be dropped only once
    // the new content has been read.
    QCOMPARE(w.pane()->toPlainText(), "on disk, typed");
    QVERIFY(w.modified());
    QCOMPARE(w.main->currentFile, path);
    QCOMPARE(w.title(), "*" + path);
    QCOMPARE(w.status(), QString());
}

// QDesktopServices calls its handler as a named slot of a QObject, which is why this is a class
// with Q_OBJECT and not a lambda. It has to be at file level, since moc does not handle classes
// local to a function.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void record(const QUrl &url) { urls << url; }
};

void TestDocuments::showInFileBrowser()
{
#ifdef Q_OS_WIN
    QSKIP("Would start Explorer.");
#else
    UrlRecorder recorder;
    // From here on every "file" URL goes to record() and does not start a program. The handler
    // refers to the local recorder, so it is unset before the test ends.
    QDesktopServices::setUrlHandler("file", &recorder, "record");
    Window w;
    w.main->ui->actionOpen_in_File_Explorer->trigger();
    QCOMPARE(w.status(), "No File Open");
    QVERIFY(recorder.urls.isEmpty());

    const QString path = tmp.filePath("shown.txt");
    store(path, "x");
    w.open(path);
    w.main->ui->actionOpen_in_File_Explorer->trigger();
    // Polls, because the URL may arrive after the action has returned. What is opened is the
    // folder that holds the document, not the document itself.
    QTRY_COMPARE(recorder.urls, QList<QUrl>{QUrl::fromLocalFile(tmp.path())});
    QDesktopServices::unsetUrlHandler("file");
#endif
}

// Characters the pane turns into line ends or spaces are counted on open, and
// a save without an edit leaves the file exactly as it was.
void TestDocuments::unmodifiedSaveKeepsEveryByte()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("special.txt");
    const QByteArray bytes = QStringLiteral(u"a\rb\u2028c\u2029d\uFDD0e\u00A0f\r\ng\n").toUtf8();
    store(path, bytes);
    // Setting the file's time a minute back makes any later write visible, even one that stores
    // identical bytes. It is done before the window opens the file, so it does not count as a
    // change from outside.
    const QDateTime written = QFileInfo(path).lastModified().addSecs(-60);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(written, QFileDevice::FileModificationTime));
    }
    Window w;
    w.dialogs.answer({choose(path), press(QMessageBox::Ok)});
    w.main->ui->actionOpen->trigger();
    QCOMPARE(w.dialogs.titles(), (QStringList{"Open File", "Special Characters"}));
    QVERIFY2(w.dialogs.text(1).startsWith("\"" + QDir::toNativeSeparators(path) +
                                          "\" holds 5 characters that this pane shows"),
             qPrintable(w.dialogs.text(1)));
    QVERIFY(!w.modified());

    w.main->ui->actionSave->trigger();
    QCOMPARE(contents(path), bytes);
    QCOMPARE(QFileInfo(path).lastModified(), written);
    // Still two dialogs: the save that had nothing to write gave no second warning.
    QCOMPARE(w.dialogs.titles().size(), 2);

    // After an edit the warning comes true.
    w.type("!");
    w.main->ui->actionSave->trigger();
    // Four of the special characters have become line ends and the no-break space a plain space,
    // giving seven lines with the typed "!" on the last.
    QCOMPARE(contents(path),
             "a" + eol + "b" + eol + "c" + eol + "d" + eol + "e f" + eol + "g" + eol + "!");
}

// The replace question of the Save dialog answered Yes: the special file is
// still refused, and stays what it was.
void TestDocuments::saveAsOntoSpecialFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
#ifdef Q_OS_UNIX
    QTest::newRow("FIFO") << "fifo"
                          << "It is a named pipe (FIFO), not a regular file.";
    QTest::newRow("device") << "device"
                            << "It is a device, not a regular file.";
#endif
}

void TestDocuments::saveAsOntoSpecialFile()
{
#ifndef Q_OS_UNIX
    QSKIP("FIFOs and device nodes are made with mkfifo and mknod.");
#else
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath("special");
    const QByteArray native = QFile::encodeName(path);
    // mkfifo needs no special rights, so its failure fails the test. Making a device node does
    // need them, so that row is skipped where they are lacking.
    if (kind == "fifo")
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    else if (::mknod(native.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        QSKIP("Cannot make a device node here (mknod needs CAP_MKNOD).");
    Window w;
    w.type("text");
    // Three dialogs in a row: the file choice, the replace question for an existing name, and the
    // refusal that must come in spite of the Yes.
    w.dialogs.answer({choose(path), press(QMessageBox::Yes), press(QMessageBox::Ok)});
    w.main->ui->actionSave_As->trigger();
    QCOMPARE(w.dialogs.titles().last(), "Cannot Save File");
    QCOMPARE(w.dialogs.text(w.dialogs.titles().size() - 1),
             "Could not save \"" + QDir::toNativeSeparators(path) + "\": " + reason +
                 "\n\nYour text is still here, unsaved.");
    // Looks at the node itself afterwards. A save that wrote a new file and moved it over the path
    // would leave a regular file here, even if the pipe or device had never been written to.
    struct stat info;
    QCOMPARE(::stat(native.constData(), &info), 0);
    QVERIFY(kind == "fifo" ? S_ISFIFO(info.st_mode) : S_ISCHR(info.st_mode));
    QVERIFY(w.modified());
    QCOMPARE(w.main->currentFile, QString());
#endif
}

// Another program wrote the file between Open and Save.
void TestDocuments::changedOnDiskBeforeSave_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QByteArray>("fileAfter");
    QTest::addColumn<QString>("paneAfter");
    QTest::addColumn<bool>("modifiedAfter");
    // Save is the button for overwriting and Reset the one for reloading. Both leave the document
    // unmodified, but with opposite winners: the pane's text goes to disk, or the disk's text goes
    // to the pane.
    QTest::newRow("Overwrite") << int(QMessageBox::Save) << QByteArray("mine, edited")
                               << "mine, edited" << false;
    QTest::newRow("Reload") << int(QMessageBox::Reset) << QByteArray("theirs") << "theirs" << false;
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << QByteArray("theirs") << "mine, edited"
                            << true;
    // Written in place with the old time put back: only the content tells.
    QTest::newRow("Cancel, same size and time")
        << int(QMessageBox::Cancel) << QByteArray("MINE") << "mine, edited" << true;
}

void TestDocuments::changedOnDiskBeforeSave()
{
    QFETCH(int, answer);
    QFETCH(QByteArray, fileAfter);
    QFETCH(QString, paneAfter);
    QFETCH(bool, modifiedAfter);
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.txt");
    store(path, "mine");
    Window w;
    w.open(path);
    w.type(", edited");
    // Taken before the outside write, so that the last row can put this time back on the changed
    // file.
    const QDateTime opened = QFileInfo(path).lastModified();
    // The value "MINE" doubles as the switch for the last row. It has four bytes like "mine", so
    // once the time is restored below, neither size nor time gives the change away and the
    // contents must be compared.
    store(path, fileAfter == "MINE" ? fileAfter : QByteArray("theirs"));
    if (fileAfter == "MINE") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(opened, QFileDevice::FileModificationTime));
    }

    w.dialogs.answer({press(QMessageBox::StandardButton(answer))});
    // Triggered right after the write, without waiting for the watcher, so it is the save itself
    // that has to find the change.
    w.main->ui->actionSave->trigger();
    QCOMPARE(w.dialogs.titles(), (QStringList{"Open File", "File Changed on Disk"}));
    QVERIFY(w.dialogs.text(1).startsWith("\"" + QDir::toNativeSeparators(path) +
                                         "\" was changed by another program"));
    QCOMPARE(contents(path), fileAfter);
    QCOMPARE(w.pane()->toPlainText(), paneAfter);
    QCOMPARE(w.modified(), modifiedAfter);
    QCOMPARE(w.title(), (modifiedAfter ? "*" : "") + path);
    // The change seen by the watcher meanwhile was dealt with: no second question.
    QTest::qWait(400);
    QCOMPARE(w.dialogs.titles().size(), 2);
}

void TestDocuments::changedOnDiskWhileOpen_data()
{
    QTest::addColumn<bool>("edited");
    // "touch" moves the modification time without changing a byte; "write" stores "theirs".
    QTest::addColumn<QString>("change"); // "write" or "touch"
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("paneAfter");

    QTest::newRow("unedited, reloaded") << false << "write" << int(QMessageBox::Yes) << "theirs";
    QTest::newRow("unedited, kept") << false << "write" << int(QMessageBox::No) << "mine";
    QTest::newRow("edited, reloaded") << true << "write" << int(QMessageBox::Yes) << "theirs";
    QTest::newRow("edited, kept") << true << "write" << int(QMessageBox::No) << "mine, edited";
    QTest::newRow("touched only") << false << "touch" << 0 << "mine";
}

void TestDocuments::changedOnDiskWhileOpen()
{
    QFETCH(bool, edited);
    QFETCH(QString, change);
    QFETCH(int, answer);
    QFETCH(QString, paneAfter);
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.txt");
    store(path, "mine");
    Window w;
    w.frame.show();
    w.open(path);
    if (edited)
        w.type(", edited");

    if (change == "touch") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Thirty seconds ahead makes the time clearly different from the one seen on open. After
        // half a second of event processing there must still be no question, since the content is
        // the same.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(30),
                                 QFileDevice::FileModificationTime));
        file.close();
        QTest::qWait(500);
        QCOMPARE(w.dialogs.titles(), QStringList{"Open File"});
        QCOMPARE(w.pane()->toPlainText(), paneAfter);
        return;
    }
    // Queued before the write: the question comes from the file watcher and can appear as soon as
    // events are processed, which happens inside the QTRY_COMPARE below.
    w.dialogs.answer({press(QMessageBox::StandardButton(answer))});
    store(path, "theirs");
    QTRY_COMPARE(w.dialogs.titles(), (QStringList{"Open File", "File Changed on Disk"}));
    // The question mentions unsaved changes exactly when there are some, since a reload would then
    // cost the user text.
    QCOMPARE(w.dialogs.text(1).contains("you have unsaved changes"), edited);
    QCOMPARE(w.pane()->toPlainText(), paneAfter);
    const bool reloaded = answer == QMessageBox::Yes;
    // A reload clears the flag in either case, while keeping the text leaves it as it was.
    // "unedited, kept" thus stays unmodified although the file now differs.
    QCOMPARE(w.modified(), edited && !reloaded);
    QCOMPARE(w.status(), reloaded ? "File reloaded successfully" : "");
    if (!reloaded) {
        // Asked once about one change; the next save asks before it overwrites.
        QTest::qWait(400);
        QCOMPARE(w.dialogs.titles().size(), 2);
        // Makes sure there is an edit to save, also in the unedited row. Having answered No
        // earlier does not count as leave to overwrite, so Save must ask again, and Cancel must
        // leave "theirs" on disk.
        w.type("!");
        w.dialogs.answer({press(QMessageBox::Cancel)});
        w.main->ui->actionSave->trigger();
        QCOMPARE(w.dialogs.titles().last(), "File Changed on Disk");
        QCOMPARE(contents(path), "theirs");
    }
}

// Files that take long to show are opened only when the user agrees.
void TestDocuments::asksBeforeOpening_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("start");
    // The button that refuses differs between the two questions: Cancel for the large file, No for
    // the very long line.
    QTest::addColumn<int>("decline");
    QTest::newRow("a large file") << "large"
                                  << "Large File"
                                  << "\" is 65.0 MB." << int(QMessageBox::Cancel);
    QTest::newRow("a line of millions of characters")
        << "long line"
        << "Very Long Line"
        << "\" holds a line of 1,100,000 characters." << int(QMessageBox::No);
}

void TestDocuments::asksBeforeOpening()
{
    QFETCH(QString, kind);
    QFETCH(QString, title);
    QFETCH(QString, start);
    QFETCH(int, decline);
    QTemporaryDir dir;
    const QString path = dir.filePath("asked.txt");
    // No PaneLimits here, so the limits in force by default decide, and the sizes must stay above
    // them. 65 << 20 is 68,157,440 bytes, shown as 65.0 MB with 1 MB counted as 2^20 bytes.
    if (kind == "large") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(qint64(65) << 20)); // sparse: costs no disk
    } else {
        store(path, QByteArray(1100000, 'x'));
    }
    Window w;
    w.type("kept");
    // No means the typed text may be dropped, but the open is then declined. The checks below
    // require that "kept" is still there and still modified, so nothing is discarded until the
    // file is really taken.
    w.dialogs.answer({press(QMessageBox::No), choose(path), press(decline)});
    w.main->ui->actionOpen->trigger();
    QCOMPARE(w.dialogs.titles(), (QStringList{"Unsaved Changes", "Open File", title}));
    QVERIFY2(w.dialogs.text(2).startsWith("\"" + QDir::toNativeSeparators(path) + start),
             qPrintable(w.dialogs.text(2)));
    QCOMPARE(w.pane()->toPlainText(), "kept");
    QVERIFY(w.modified());
    QCOMPARE(w.main->currentFile, QString());
}

// A large file the pane can still hold may be taken into it on request;
// one beyond that is offered read-only only.
void TestDocuments::editsLargeFileAnyway_data()
{
    QTest::addColumn<qint64>("editableBytes");
    QTest::newRow("pane may hold it") << (qint64(1) << 20);
    QTest::newRow("too large for the pane") << qint64(6000);
}

void TestDocuments::editsLargeFileAnyway()
{
    QFETCH(qint64, editableBytes);
    QTemporaryDir dir;
    const QString path = dir.filePath("large.txt");
    QByteArray bytes;
    // The 500 lines come to 12,392 bytes: 22 fixed characters each plus 1,392 digits. That is over
    // the large file limit of 4096 set below in both rows, under the editable limit of 1,048,576
    // and over that of 6000.
    for (int line = 1; line <= 500; ++line)
        bytes += "line " + QByteArray::number(line) + " of a large file\n";
    store(path, bytes);
    PaneLimits limits(4096, 1000000);
    // Set after limits has saved the old values, so its destructor restores this one too.
    DocumentLimits::current().editableFileBytes = editableBytes;
    const bool editable = bytes.size() <= editableBytes;

    Window w;
    bool offered = false;
    // Records whether editing is offered and then takes it, falling back to the read-only button.
    // button() returns null for a button the box does not have, which is how the offer is
    // detected. A failing check in here leaves only the handler, not the test.
    w.dialogs.answer({choose(path), [&](QWidget *modal) {
                          auto *box = qobject_cast<QMessageBox *>(modal);
                          QVERIFY(box);
                          QAbstractButton *edit = box->button(QMessageBox::Open);
                          offered = edit != nullptr;
                          QCOMPARE(box->button(QMessageBox::Yes)->text(), "Open Read-Only");
                          (edit ? edit : box->button(QMessageBox::Yes))->click();
                      }});
    w.main->ui->actionOpen->trigger();
    QCOMPARE(w.dialogs.titles(), (QStringList{"Open File", "Large File"}));
    QCOMPARE(offered, editable);
    QCOMPARE(w.dialogs.text(1).contains("edit it in the pane"), editable);
    auto *view = w.main->findChild<LargeFileView *>("largeFileView");
    // The view may not have been created when the pane takes the file, so a null view counts as
    // not shown.
    QCOMPARE(view && view->isVisibleTo(w.main), !editable);
    QCOMPARE(w.pane()->toPlainText().toUtf8(), editable ? bytes : QByteArray());
    QCOMPARE(w.main->currentFile, path);
    if (!editable)
        return;
    // Proves that the pane really is editable and that the text it took is complete: the save must
    // give back every original byte plus the typed word.
    w.type("edited");
    w.main->ui->actionSave->trigger();
    QCOMPARE(contents(path), bytes + "edited");
}

// A file with long lines turns wrapping and shaping off in the pane (both
// relay the whole line out at every keystroke); the next file, or Close,
// turns them on again. Small files go into the pane at once, others are
// built in pieces.
void TestDocuments::longLinesDoNotWrap_data()
{
    QTest::addColumn<int>("longLines");
    QTest::newRow("set at once") << 1;
    QTest::newRow("built in pieces") << 60;
}

void TestDocuments::longLinesDoNotWrap()
{
    QFETCH(int, longLines);
    QTemporaryDir dir;
    const QString longPath = dir.filePath("long.txt");
    const QString shortPath = dir.filePath("short.txt");
    QByteArray bytes = "short line\n";
    // One line makes a file of 20,012 bytes, sixty make 1,200,071, which is enough to have the
    // text built in pieces. No limits are set here, so 20000 characters have to count as long but
    // not as very long, or a question would come up.
    for (int line = 0; line < longLines; ++line)
        bytes += QByteArray(20000, 'x') + "\n";
    store(longPath, bytes);
    store(shortPath, "short line\n");
    Window w;
    w.frame.show();
    // Reads the document's font anew at each call, since the window changes it as files come and
    // go.
    const auto shaping = [&] {
        return !(w.pane()->document()->defaultFont().styleStrategy() & QFont::PreferNoShaping);
    };
    const auto wrapped = w.pane()->lineWrapMode();
    QCOMPARE(wrapped, QPlainTextEdit::WidgetWidth);
    QVERIFY(shaping());
    w.open(longPath);
    QCOMPARE(w.pane()->lineWrapMode(), QPlainTextEdit::NoWrap);
    QVERIFY(!shaping());
    // Characters and bytes can be compared because the content is plain ASCII. This shows that the
    // text is complete also when it was built in pieces.
    QCOMPARE(w.pane()->toPlainText().size(), bytes.size());
    w.open(shortPath);
    QCOMPARE(w.pane()->lineWrapMode(), wrapped);
    QVERIFY(shaping());
    // Goes back to the unwrapped state so that Close is checked by itself; opening the short file
    // has already restored the settings once.
    w.open(longPath);
    w.main->ui->actionClose->trigger();
    QCOMPARE(w.pane()->lineWrapMode(), wrapped);
    QVERIFY(shaping());
}

// A file that takes a while shows a progress dialog; its Cancel leaves the
// pane with its text, its edits and its file.
void TestDocuments::cancelledOpenLeavesPane()
{
    QTemporaryDir dir;
    const QString small = dir.filePath("small.txt");
    const QString big = dir.filePath("big.txt");
    store(small, "small");
    QByteArray lines;
    const QByteArray line = QByteArray(59, 'y') + "\n";
    // Stops at the first multiple of 60 bytes that reaches 25,165,824, which is 25,165,860 bytes
    // in 419,431 lines. The file has to take long enough to open that the progress dialog appears
    // and can be cancelled.
    while (lines.size() < (24 << 20))
        lines += line;
    store(big, lines);
    lines.clear();

    // Not so large that it is asked about, and shown read-only.
    const PaneLimits limits(qint64(1) << 30, DocumentLimits::current().veryLongLineChars);
    Window w;
    w.frame.show();
    w.open(small);
    w.type(", edited");
    // The last handler gets the progress dialog itself and clicks its one push button, Cancel. The
    // first answer has already given up the edits, so the checks below show that they are dropped
    // only when an open completes.
    w.dialogs.answer({press(QMessageBox::No), choose(big), [](QWidget *modal) {
                          auto *progress = qobject_cast<QProgressDialog *>(modal);
                          QVERIFY(progress);
                          QCOMPARE(progress->windowTitle(), "Opening File");
                          progress->findChild<QPushButton *>()->click();
                      }});
    w.main->ui->actionOpen->trigger();
    QCOMPARE(w.dialogs.titles(),
             (QStringList{"Open File", "Unsaved Changes", "Open File", "Opening File"}));
    QCOMPARE(w.pane()->toPlainText(), "small, edited");
    QVERIFY(w.modified());
    QCOMPARE(w.main->currentFile, small);
    QCOMPARE(w.title(), "*" + small);
}

// A file too big for the pane (by size, or by one line) opens in the
// read-only view: it is told, read with keys and mouse, copied from, saved
// without a change, and the pane comes back for the next document.
void TestDocuments::readOnlyView_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("notice");
    QTest::newRow("large file") << "large"
                                << "Large File"
                                << "Read-only: this file of ";
    // 6,003 is the 6000 w plus "END". The number is written with the separators of the locale set
    // in initTestCase.
    QTest::newRow("very long line") << "long line"
                                    << "Very Long Line"
                                    << "Read-only: this file holds a line of 6,003 characters";
}

void TestDocuments::readOnlyView()
{
    QFETCH(QString, kind);
    QFETCH(QString, question);
    QFETCH(QString, notice);
    QTemporaryDir dir;
    const QString path = dir.filePath("big.txt");
    const QString copyPath = dir.filePath("copy.txt");
    const QString smallPath = dir.filePath("small.txt");
    // Characters the pane would change are kept by the view.
    QString text = QStringLiteral(u"first\rline \u2028 caf\u00E9\n");
    for (int line = 1; line <= 400; ++line)
        text += QStringLiteral("line %1 of the file\n").arg(line);
    // The last line has no line end, so the end of the text lies at column 6003 of a line far
    // wider than the window. This makes Ctrl+End scroll both ways.
    text += QString(6000, QLatin1Char('w')) + "END";
    const QByteArray bytes = text.toUtf8();
    store(path, bytes);
    store(smallPath, "small");
    // The "large" row exceeds both limits, its long line being over 5000 too, yet only the size is
    // asked about. The other row puts the size limit out of reach, so the line alone decides.
    const PaneLimits limits(kind == "large" ? 4096 : qint64(1) << 30, 5000);

    Window w;
    w.frame.resize(900, 700);
    w.frame.show();
    // The checks below depend on visible widgets, scroll positions and points in the viewport,
    // which need a window that is really laid out and shown.
    QVERIFY(QTest::qWaitForWindowExposed(&w.frame));
    w.type("typed");
    w.dialogs.answer({press(QMessageBox::No), choose(path), press(QMessageBox::Yes)});
    w.main->ui->actionOpen->trigger();
    QCOMPARE(w.dialogs.titles(), (QStringList{"Unsaved Changes", "Open File", question}));
    QVERIFY2(w.dialogs.text(2).contains("is shown read-only"), qPrintable(w.dialogs.text(2)));

    auto *view = w.main->findChild<LargeFileView *>("largeFileView");
    QVERIFY(view);
    QVERIFY(view->isVisible());
    QVERIFY(!w.pane()->isVisible());
    auto *label = w.main->findChild<QLabel *>("largeFileNotice");
    QVERIFY(label && label->isVisible());
    QVERIFY2(label->text().startsWith(notice), qPrintable(label->text()));
    // The view holds the text as read, with the lone CR and U+2028, where the pane would have
    // turned them into line ends.
    QCOMPARE(view->lines().text(), text);
    QCOMPARE(w.title(), path);
    QVERIFY(!w.modified());
    QCOMPARE(w.pane()->toPlainText(), QString());

    // Keys move the cursor and scroll; typing changes nothing.
    view->setFocus();
    // A plain letter key, which would insert a character in the pane. Text and title must stay as
    // they are, so not even a star may appear.
    QTest::keyClick(view, Qt::Key_X);
    QCOMPARE(view->lines().text(), text);
    QCOMPARE(w.title(), path);
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(view->cursorPosition(), text.size());
    QVERIFY(view->firstLine() > 300);
    QVERIFY(view->firstColumn() > 5000);
    QVERIFY(view->pointOf(text.size()).has_value());
    QTest::keyClick(view, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_Up, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    // Up keeps the column where the line above has it, else goes to its end.
    QCOMPARE(QGuiApplication::clipboard()->text(), "\n" + QString(6000, QLatin1Char('w')) + "END");
    // Back to the top left, so that the checks for PageDown and the wheel start from scroll
    // positions of zero.
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(view->cursorPosition(), 0);
    QCOMPARE(view->firstLine(), 0);
    QCOMPARE(view->firstColumn(), 0);
    QTest::keyClick(view, Qt::Key_PageDown);
    QVERIFY(view->firstLine() > 0);
    // The wheel with Shift goes sideways.
    const QPointF inside(10, 10);
    // One wheel step downwards, given as a vertical angle delta of -120. With Shift held it must
    // move the columns although the delta has no horizontal part.
    QWheelEvent wheel(inside, view->viewport()->mapToGlobal(inside), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::ShiftModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view->viewport(), &wheel);
    QVERIFY(view->firstColumn() > 0);
    // The drag below needs points for positions in the first two lines, so these have to be
    // scrolled into view again.
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);

    // A drag with the mouse from the first line's "line" to the next line's
    // end selects what lies between, the lone CR and the separator too.
    const qsizetype from = text.indexOf("line");
    const qsizetype to = text.indexOf("\n", text.indexOf("line 1 "));
    // Moves the pointer half a line down from the point the view gives for a position, so that it
    // falls inside the line and not on the border to its neighbour.
    const QPoint half(0, view->fontMetrics().height() / 2);
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, *view->pointOf(from) + half);
    QTest::mouseMove(view->viewport(), *view->pointOf(to) + half);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, *view->pointOf(to) + half);
    QCOMPARE(view->selectedText(), text.mid(from, to - from));
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), text.mid(from, to - from));

    // Save writes nothing unchanged; Save As writes every character as read.
    const QDateTime written = QFileInfo(path).lastModified().addSecs(-60);
    {
        // Sets the time back so that a write by the Save below would show. The bytes stay the
        // same, so this does not count as a change on disk and nothing is asked.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(written, QFileDevice::FileModificationTime));
    }
    // Sent to the view and not to the menu action, which shows that the shortcut also works while
    // the view has the focus.
    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(QFileInfo(path).lastModified(), written);
    QCOMPARE(contents(path), bytes);
    w.dialogs.answer({choose(copyPath)});
    w.main->ui->actionSave_As->trigger();
    QCOMPARE(contents(copyPath), bytes);
    // Save As ties the document to the copy without leaving the view, so the removal and the Save
    // that follow concern the copy.
    QCOMPARE(w.main->currentFile, copyPath);
    QCOMPARE(w.title(), copyPath);
    QVERIFY(view->isVisible());
    // A file deleted from under the view is written anew by Save.
    QVERIFY(QFile::remove(copyPath));
    w.main->ui->actionSave->trigger();
    QCOMPARE(contents(copyPath), bytes);
    // Marks how many dialogs there have been so far, so that the reload's own question can be
    // picked out with mid().
    const int asked = w.dialogs.titles().size();

    // Reload keeps the view; Close and Open bring the pane back.
    w.dialogs.answer({press(QMessageBox::Yes)});
    w.main->ui->actionReload_File->trigger();
    // Reloading a large file asks again, and the queued Yes answers it. The title is compared for
    // the large file only.
    if (kind == "large")
        QCOMPARE(w.dialogs.titles().mid(asked), QStringList{"Large File"});
    QCOMPARE(w.status(), "File reloaded successfully");
    QVERIFY(view->isVisible());
    QCOMPARE(view->lines().text(), text);
    w.main->ui->actionClose->trigger();
    QVERIFY(!view->isVisible());
    QVERIFY(w.pane()->isVisible());
    // Close has to empty the view as well as hide it, so that a large text is not kept behind the
    // pane.
    QVERIFY(view->lines().text().isEmpty());
    QCOMPARE(w.title(), "Untitled");
    w.dialogs.answer({choose(path), press(QMessageBox::Yes)});
    w.main->ui->actionOpen->trigger();
    QVERIFY(view->isVisible());
    // Opening from the view asks nothing about unsaved changes, because the view never modifies
    // its document; the one answer queued by open() is enough.
    w.open(smallPath);
    QVERIFY(!view->isVisible());
    QVERIFY(w.pane()->isVisible());
    QCOMPARE(w.pane()->toPlainText(), "small");
    // Typing reaches the pane again and marks the small file as modified, so neither read-only
    // mode nor the big file's path has stuck.
    w.type("!");
    QCOMPARE(w.title(), "*" + smallPath);
}

// Supplies main(), which creates the application object and runs the slots of TestDocuments. The
// .moc include after it is needed because classes with Q_OBJECT are defined in this source file
// and not in a header.
QTEST_MAIN(TestDocuments)
#include "tst_documents.moc"
