/*
 * Opens, shows, saves, reloads and closes the one text document of the main window. A load reads
 * and decodes on a worker thread, then puts the text into the editing pane or, if it is too big or
 * has too long a line, into a read-only view in the pane's place; a save takes the text from
 * whichever of the two is shown. A successful load or save ends in tieDocument(), which sets the
 * path, the unmodified state, the title and the fingerprint the disk watch compares with. Commands
 * that would drop the text ask maySetDocumentAside() first and stop if it returns false.
 */
#include "mainwindow/mainwindow.h"

#include "app/windowframe.h"
#include "documents/encodingquestion.h"
#include "documents/diskwatch.h"
#include "documents/filebrowser.h"
#include "documents/largefileview.h"
#include "documents/openingprogress.h"
#include "documents/textfile.h"
#include "mainwindow/ui_mainwindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <utility>

namespace {

constexpr int statusMessageMs = 3000;
// The pane's text is built in pieces of this many characters, with the
// event loop running in between.
constexpr qsizetype buildChunkChars = qsizetype(1) << 20;

QString shownPath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString shownSize(qint64 bytes)
{
    // The traditional format counts in steps of 1024, so 1536 bytes read as 1.5 kB in an English
    // locale.
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

// The read-only view that takes the pane's place for a file too big for
// it; null until the first such file (unless make).
LargeFileView *largeFileView(Ui_MainWindow *ui, bool make)
{
    // The view is looked up by its object name, so the name given to it below has to stay the same
    // as this one, or every call with make would build another.
    auto *view = ui->groupBox_3->findChild<LargeFileView *>(QStringLiteral("largeFileView"));
    if (view || !make)
        return view;
    auto *page = new QWidget(ui->groupBox_3);
    page->setObjectName(QStringLiteral("largeFilePage"));
    page->setSizePolicy(ui->openFileEdit->sizePolicy());
    page->setMinimumSize(ui->openFileEdit->minimumSize());
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    auto *notice = new QLabel(page);
    notice->setObjectName(QStringLiteral("largeFileNotice"));
    notice->setWordWrap(true);
    column->addWidget(notice);
    view = new LargeFileView(page);
    view->setObjectName(QStringLiteral("largeFileView"));
    // The style may set the font and palette only when a widget is polished, so this is done
    // before they are copied.
    ui->openFileEdit->ensurePolished();
    view->setFont(ui->openFileEdit->font());
    view->setPalette(ui->openFileEdit->palette());
    column->addWidget(view);
    // The page starts hidden, and its hidden flag is what tells whether the document is in the
    // view or in the pane; see shownLargeFileView().
    page->hide();
    ui->horizontalLayout_4->addWidget(page);
    return view;
}

// The view, when it shows the document in the pane's place.
LargeFileView *shownLargeFileView(Ui_MainWindow *ui)
{
    LargeFileView *view = largeFileView(ui, false);
    // isHidden() is true only for a page hidden itself. isVisible() would also be false while the
    // whole window is not shown, and the document would then be looked for in the pane.
    return view && !view->parentWidget()->isHidden() ? view : nullptr;
}

// The editing pane back in its place, the view emptied.
void showPane(Ui_MainWindow *ui)
{
    if (LargeFileView *view = largeFileView(ui, false)) {
        // Read before the page is hidden, since a hidden widget loses the focus and the pane could
        // not take it over.
        const bool focused = view->hasFocus();
        view->parentWidget()->hide();
        view->clear();
        ui->openFileEdit->show();
        if (focused)
            ui->openFileEdit->setFocus();
    }
}

// Runs work on a thread of its own while the window goes on painting.
void runAside(const std::function<void()> &work)
{
    // The work may use the caller's locals by reference, because this returns only once the thread
    // has ended. Each round waits up to 20 ms and then handles events other than user input, so no
    // click or key starts another command meanwhile. Timers and signals still run, which is why
    // callers hold a DiskWatch::Busy.
    std::unique_ptr<QThread> worker(QThread::create(work));
    worker->start();
    while (!worker->wait(QDeadlineTimer(20)))
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The font of the pane's document. Without shaping (kerning, ligatures) a
// long line lays out in about a third of the time, after every keystroke.
QFont documentFont(const QPlainTextEdit *pane, bool longLines)
{
    QFont font = pane->font();
    // The flag is added to the strategy the font already has, so its other settings stay.
    if (longLines)
        font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    return font;
}

// A document for the pane, built from text in pieces so that the window
// stays alive; null when cancelled.
QTextDocument *buildDocument(const QString &text, const QTextDocument *like, const QFont &font,
                             OpeningProgress &progress)
{
    // No layout while the text goes in: a layout would lay out a long line
    // again for every piece added to it.
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(font);
    document->setDefaultTextOption(like->defaultTextOption());
    document->setDocumentMargin(like->documentMargin());
    // With undo on, the pieces would become undo steps and the user could undo the opening of the
    // file. It is turned on again once the text is complete.
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document.get());
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype length = qMin(buildChunkChars, text.size() - start);
        // A piece must not end between the two halves of a surrogate pair. If its last unit is a
        // high surrogate it takes one unit more, so a piece is 1048576 units long, or 1048577.
        if (start + length < text.size() && text.at(start + length - 1).isHighSurrogate())
            ++length;
        cursor.insertText(text.mid(start, length));
        start += length;
        // Reading fills the first half of the progress bar and building the second. With a text of
        // four pieces, the bar stands at 0.5 + 0.5 * 0.25 = 0.625 after the first one. On a cancel
        // the unique_ptr frees the unfinished document.
        if (!progress.turn(0.5 + 0.5 * double(start) / double(text.size()), false))
            return nullptr;
    }
    // QPlainTextEdit accepts only a document with this kind of layout, so it has to be set before
    // the document goes to the pane.
    document->setDocumentLayout(new QPlainTextDocumentLayout(document.get()));
    document->setUndoRedoEnabled(true);
    document->setModified(false);
    return document.release();
}

} // namespace

void MainWindow::openFile()
{
    // Asked before the file dialog opens, so a refusal ends the command at once. The old document
    // stays open if the dialog is then cancelled.
    if (!maySetDocumentAside(tr("You have unsaved changes. Do you want to save them before "
                                "opening another file?")))
        return;
    const QString path = QFileDialog::getOpenFileName(this, tr("Open File"), QString(),
                                                      tr("Text Files (*.txt);;All Files (*)"));
    if (path.isEmpty())
        return;
    loadDocument(path, false);
}

void MainWindow::saveFileAs()
{
    saveDocumentAs();
}

void MainWindow::saveFile()
{
    saveDocument();
}

void MainWindow::closeFile()
{
    if (!maySetDocumentAside(
            tr("You have unsaved changes. Do you want to save them before closing?")))
        return;
    showPane(ui);
    ui->openFileEdit->setPlainText(QString());
    // A file with long lines leaves the pane with a font without shaping and with wrapping off.
    // Both are set back here; the wrap mode is below zero until a load into the pane has noted it.
    ui->openFileEdit->document()->setDefaultFont(documentFont(ui->openFileEdit, false));
    ui->openFileEdit->document()->setModified(false);
    if (documentWrapMode >= 0)
        ui->openFileEdit->setLineWrapMode(QPlainTextEdit::LineWrapMode(documentWrapMode));
    currentFile.clear();
    // An empty path ends the watch, so that later changes to the closed file raise no question.
    documentWatch->watch(QString(), FileFingerprint());
    documentEncoding = TextEncoding::Encoding::Utf8;
    updateDocumentTitle();
}

void MainWindow::reloadFile()
{
    if (!maySetDocumentAside(
            tr("You have unsaved changes. Do you want to save them before reloading?")))
        return;
    // Checked after the question, because answering it with a save gives an untitled text its
    // path. A text without a path has nothing to be read from again.
    if (currentFile.isEmpty())
        return;
    // loadDocument() shows its own message when reading fails, so only success is reported here.
    if (loadDocument(currentFile, true))
        ui->statusbar->showMessage(tr("File reloaded successfully"), statusMessageMs);
}

void MainWindow::on_openFileEdit_modificationChanged(bool)
{
    updateDocumentTitle();
}

void MainWindow::on_actionOpen_in_File_Explorer_triggered()
{
    if (currentFile.isEmpty()) {
        ui->statusbar->showMessage(tr("No File Open"), statusMessageMs);
        return;
    }
    if (!FileBrowser::showFile(currentFile))
        ui->statusbar->showMessage(
            tr("Could not show \"%1\" in the file browser").arg(shownPath(currentFile)),
            statusMessageMs);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The document is asked about only if the characters may be set aside. One refusal is enough
    // to ignore the event, which keeps the window open.
    if (maySetCharactersAside() &&
        maySetDocumentAside(
            tr("You have unsaved changes. Do you want to save them before quitting?")))
        event->accept();
    else
        event->ignore();
}

bool MainWindow::saveDocument()
{
    if (currentFile.isEmpty())
        return saveDocumentAs();
    // The file holds what the pane shows; writing it again could only change
    // characters the pane does not keep as they are.
    if (!ui->openFileEdit->document()->isModified() && QFileInfo(currentFile).isFile())
        return true;
    // Reached when the text was edited or when its file is gone from the disk; in that case even
    // an unedited text is written, so that the file exists again.
    return writeDocument(currentFile);
}

bool MainWindow::saveDocumentAs()
{
    const QString path = QFileDialog::getSaveFileName(this, tr("Save File"), QString(),
                                                      tr("Text Files (*.txt);;All Files (*)"));
    // A cancelled dialog counts as not saved, so a command that asked to save first stops instead
    // of dropping the text.
    if (path.isEmpty())
        return false;
    return writeDocument(path);
}

bool MainWindow::writeDocument(const QString &path)
{
    // The message boxes and runAside() below run the event loop, where a change signal can arrive.
    // Holding this puts off the look at the file until the save is over.
    const DiskWatch::Busy busy(*documentWatch);
    std::optional<FileFingerprint> expected;
    // Only the document's own file has a known state to compare with. Under another path the write
    // goes ahead without that check.
    if (path == currentFile)
        expected = documentWatch->known();
    const QString text = documentText();
    // A copy, because the encoding question may change it through the pointer. The document takes
    // the new encoding only after the write has succeeded. A refusal returns before the watch is
    // paused, so nothing has to be resumed.
    TextEncoding::Encoding encoding = documentEncoding;
    if (!EncodingQuestion::mayEncode(this, path, text, &encoding))
        return false;
    // Our own write is no change from outside.
    documentWatch->pause();

    // A large text is encoded and written off the event loop.
    const auto write = [&](const std::optional<FileFingerprint> &check) {
        // From 1048576 UTF-16 units on, the text goes to the worker thread; a shorter one is
        // written directly, without a status message.
        if (text.size() < (qsizetype(1) << 20))
            return TextFile::write(path, text, check, encoding);
        ui->statusbar->showMessage(tr("Saving \"%1\"…").arg(shownPath(path)));
        SafeWriter::Result result;
        runAside([&] { result = TextFile::write(path, text, check, encoding); });
        ui->statusbar->clearMessage();
        return result;
    };
    SafeWriter::Result result = write(expected);
    if (result.outcome == SafeWriter::Outcome::ChangedOnDisk) {
        QMessageBox box(QMessageBox::Warning, tr("File Changed on Disk"),
                        tr("\"%1\" was changed by another program since it was opened or last "
                           "saved. Do you want to overwrite it with your text, reload it and "
                           "lose your changes, or cancel?")
                            .arg(shownPath(path)),
                        QMessageBox::Save | QMessageBox::Reset | QMessageBox::Cancel, this);
        box.button(QMessageBox::Save)->setText(tr("Overwrite"));
        box.button(QMessageBox::Reset)->setText(tr("Reload"));
        box.setDefaultButton(QMessageBox::Cancel);
        const int answer = box.exec();
        if (answer == QMessageBox::Save) {
            // Written a second time without an expected fingerprint, so the changed file no longer
            // stops the save.
            result = write(std::nullopt);
        } else {
            // The other branch serves both a cancel and a reload that did not succeed: what the
            // file holds now is then remembered as declined.
            if (answer == QMessageBox::Reset && loadDocument(currentFile, true))
                ui->statusbar->showMessage(tr("File reloaded successfully"), statusMessageMs);
            else
                documentWatch->decline(FileFingerprint::of(path)); // asked about already
            documentWatch->resume();
            // False even after a successful reload, since the user's text was not saved. A close
            // or open that asked for the save therefore does not go on.
            return false;
        }
    }
    if (!result.ok()) {
        // The watch goes on with the fingerprint known before, as the document is still tied to
        // its former state.
        documentWatch->resume();
        QMessageBox::warning(this, tr("Cannot Save File"),
                             tr("Could not save \"%1\": %2\n\nYour text is still here, unsaved.")
                                 .arg(shownPath(path), result.errorMessage));
        return false;
    }
    // tieDocument() hands the new fingerprint to the watch, which also starts the watching paused
    // above.
    documentEncoding = encoding;
    tieDocument(path, result.fingerprint);
    return true;
}

bool MainWindow::loadDocument(const QString &path, bool reloading)
{
    // Held to the end, so that no change on disk is reported while a question is open or the event
    // loop runs during the read.
    const DiskWatch::Busy busy(*documentWatch);
    const QString title = reloading ? tr("Cannot Reload File") : tr("Cannot Open File");
    const QString failure =
        reloading ? tr("Could not reload \"%1\": %2") : tr("Could not open \"%1\": %2");
    const DocumentLimits &limits = DocumentLimits::current();
    const QFileInfo info(path);
    // A path that is not a file counts as not large. It goes on to the read, whose failure is then
    // reported.
    const bool large = info.isFile() && info.size() > limits.largeFileBytes;
    // Up to the editable size the user may still take the pane and its
    // freeze; above it the pane could not hold the file at all.
    bool editAnyway = false;
    if (large) {
        const bool editable = info.size() <= limits.editableFileBytes;
        QString question =
            tr("\"%1\" is %2. A file this large is shown read-only: you can read it, select "
               "and copy its text and save it under another name, but not edit it.")
                .arg(shownPath(path), shownSize(info.size()));
        if (editable)
            question += tr(" You can also edit it in the pane, which then freezes the window "
                           "for a few seconds while it takes the text in.");
        QMessageBox box(QMessageBox::Question, tr("Large File"),
                        question + tr(" Do you want to open it?"), QMessageBox::NoButton, this);
        box.addButton(QMessageBox::Yes)->setText(tr("Open Read-Only"));
        if (editable)
            box.addButton(QMessageBox::Open)->setText(tr("Edit Anyway"));
        box.setDefaultButton(box.addButton(QMessageBox::Cancel));
        const int answer = box.exec();
        editAnyway = answer == QMessageBox::Open;
        // Escape and closing the box give Cancel, so they end the load here as well, before
        // anything of the present document has changed.
        if (answer != QMessageBox::Yes && !editAnyway)
            return false;
    }

    OpeningProgress progress(this, reloading ? tr("Reloading File") : tr("Opening File"),
                             tr("Reading \"%1\"…").arg(shownPath(path)));
    // Read and decoded on a thread of its own, while the window goes on;
    // there too the lines of a file for the read-only view are found.
    std::atomic<qint64> done{0};
    // Both are written by the reading thread while the window's thread works out the progress from
    // them, so they have to be atomic.
    std::atomic<qint64> total{0};
    TextFile::ReadResult result;
    std::optional<TextLines> lines;
    bool outOfMemory = false;
    const bool read = progress.runOnThread(
        [&] {
            result = TextFile::read(path, [&](qint64 read, qint64 size) {
                done = read;
                total = size;
                return !progress.cancelled;
            });
            if (!result.ok || progress.cancelled)
                return;
            // The size is compared again with what was really read, because the file may have
            // grown since it was first looked at. Edit Anyway lifts the size limit, but not the
            // one for very long lines below.
            const bool tooLarge =
                !editAnyway && (large || result.fingerprint.size > limits.largeFileBytes);
            if (tooLarge || result.longestLine > limits.veryLongLineChars) {
                // An exception that left the thread's function would end the program, so it is
                // caught here and passed on as a flag. The text is dropped to give its memory back
                // before the message is shown.
                try {
                    lines.emplace(std::move(result.text));
                } catch (const std::bad_alloc &) {
                    lines.reset();
                    result.text = QString();
                    outOfMemory = true;
                }
            }
        },
        [&] {
            // The total is 0 until the first report, which must not be divided by. After that, 3
            // MB read of 4 MB give 0.5 * 0.75 = 0.375.
            const qint64 size = total;
            return size > 0 ? 0.5 * double(done) / double(size) : 0;
        });
    if (!read)
        return false;
    if (!result.ok || outOfMemory) {
        const QString reason = outOfMemory ? tr("There is not enough memory to show a file of %1.")
                                                 .arg(shownSize(result.fingerprint.size))
                                           : result.errorMessage;
        QMessageBox::warning(this, title, failure.arg(shownPath(path), reason));
        return false;
    }

    // Skipped for a large file, whose size was already asked about, so the user answers one
    // question at most before the text is shown.
    if (!large && result.longestLine > limits.veryLongLineChars) {
        const QMessageBox::StandardButton answer = QMessageBox::question(
            this, tr("Very Long Line"),
            tr("\"%1\" holds a line of %2 characters. A file with so long a line is shown "
               "read-only: you can read it, select and copy its text and save it under "
               "another name, but not edit it. Do you want to open it?")
                .arg(shownPath(path), QLocale().toString(result.longestLine)),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return false;
    }

    const bool windows1252 = result.fileEncoding == TextEncoding::Encoding::Windows1252;
    // Set only when the worker found the file too large or a line too long. From here on, this
    // alone decides between the read-only view and the pane.
    if (lines) {
        showLargeDocument(std::move(*lines), result.fingerprint.size);
        documentEncoding = result.fileEncoding;
        tieDocument(path, result.fingerprint);
        if (windows1252)
            ui->statusbar->showMessage(EncodingQuestion::windows1252Notice(), statusMessageMs);
        // The view keeps every character as it is, so only undecodable bytes
        // are changed by a save.
        if (result.invalidBytes)
            warnUndecodable(path, result.encoding);
        return true;
    }
    showPane(ui);

    QPlainTextEdit *pane = ui->openFileEdit;
    // Noted once, before a long-line file first turns wrapping off. Later loads and closeFile() go
    // back to this mode.
    if (documentWrapMode < 0)
        documentWrapMode = pane->lineWrapMode();
    const bool longLines = result.longestLine > limits.longLineChars;
    const auto wrapMode =
        longLines ? QPlainTextEdit::NoWrap : QPlainTextEdit::LineWrapMode(documentWrapMode);
    const QFont font = documentFont(pane, longLines);
    // Up to 1048576 units the text goes into the pane's present document in one step. The font is
    // set before the text, so the new text is laid out with it from the start.
    if (result.text.size() <= buildChunkChars) {
        pane->setLineWrapMode(wrapMode);
        if (pane->document()->defaultFont() != font)
            pane->document()->setDefaultFont(font);
        pane->setPlainText(result.text);
    } else {
        // Built aside in pieces, so that the window goes on and a cancel
        // leaves the pane as it was.
        QTextDocument *document = nullptr;
        progress.setLabel(tr("Preparing \"%1\"…").arg(shownPath(path)));
        try {
            document = buildDocument(result.text, pane->document(), font, progress);
        } catch (const std::bad_alloc &) {
            QMessageBox::warning(
                this, title,
                failure.arg(shownPath(path), tr("There is not enough memory to show a file of %1.")
                                                 .arg(shownSize(result.fingerprint.size))));
            return false;
        }
        if (!document)
            return false;
        // The new document holds its own copy of the text, so the decoded one is freed before the
        // pane takes the document over.
        result.text = QString();
        pane->setLineWrapMode(wrapMode);
        // The pane deletes the document it made itself; one of ours goes here.
        const QPointer<QTextDocument> old = pane->document();
        // The pane becomes the owner, so the document goes when the pane does. The pointer to the
        // old one turns null if setDocument() deletes it, and only a document still there is
        // deleted later.
        document->setParent(pane);
        pane->setDocument(document);
        if (old)
            old->deleteLater();
    }
    // Set only after the text is in the pane, so that the returns above leave the former encoding
    // and path in force.
    documentEncoding = result.fileEncoding;
    tieDocument(path, result.fingerprint);

    if (windows1252)
        ui->statusbar->showMessage(EncodingQuestion::windows1252Notice(), statusMessageMs);
    if (result.invalidBytes)
        warnUndecodable(path, result.encoding);
    if (result.changedByPane > 0) {
        const QString count = result.changedByPane == 1
                                  ? tr("1 character")
                                  : tr("%1 characters").arg(result.changedByPane);
        QMessageBox::warning(
            this, tr("Special Characters"),
            tr("\"%1\" holds %2 that this pane shows as line ends or spaces: carriage returns "
               "without a line feed, line or paragraph separators (U+2028, U+2029), the "
               "noncharacters U+FDD0 and U+FDD1, or non-breaking spaces. Saving the file "
               "unedited keeps them; saving it after an edit, or under another name, writes "
               "line feeds or ordinary spaces in their place.")
                .arg(shownPath(path), count));
    }
    return true;
}

// The last step of every successful load and save. The fingerprint has to be that of the content
// just read or written: the watch tells outside changes by it, and the next save to this path
// expects to find it.
void MainWindow::tieDocument(const QString &path, const FileFingerprint &fingerprint)
{
    currentFile = path;
    ui->openFileEdit->document()->setModified(false);
    updateDocumentTitle();
    documentWatch->watch(path, fingerprint);
}

void MainWindow::warnUndecodable(const QString &path, const QString &encoding)
{
    QMessageBox::warning(
        this, tr("Undecodable Text"),
        tr("\"%1\" is not valid %2 text. The bytes that could not be decoded are shown "
           "as replacement characters (%3), and saving the file will write these "
           "characters in their place.")
            .arg(shownPath(path), encoding, QString(QChar::ReplacementCharacter)));
}

void MainWindow::showLargeDocument(TextLines lines, qint64 bytes)
{
    QPlainTextEdit *pane = ui->openFileEdit;
    // Read before the pane is hidden, which would take the focus from it.
    const bool focused = pane->hasFocus();
    LargeFileView *view = largeFileView(ui, true);
    auto *notice = view->parentWidget()->findChild<QLabel *>(QStringLiteral("largeFileNotice"));
    const DocumentLimits &limits = DocumentLimits::current();
    // The size is named first if both limits are passed. The longest line is read from the lines
    // here, before they are moved into the view.
    if (bytes > limits.largeFileBytes)
        notice->setText(tr("Read-only: this file of %1 is too large to edit here. You can "
                           "select and copy its text and save it under another name.")
                            .arg(shownSize(bytes)));
    else
        notice->setText(tr("Read-only: this file holds a line of %1 characters, too long to "
                           "edit here. You can select and copy its text and save it under "
                           "another name.")
                            .arg(QLocale().toString(lines.longestLine())));
    view->setLines(std::move(lines));
    // Emptying the pane frees the former text and leaves its document unmodified. A read-only file
    // therefore never counts as having unsaved changes.
    pane->setPlainText(QString());
    pane->hide();
    view->parentWidget()->show();
    if (focused)
        view->setFocus();
}

QString MainWindow::documentText() const
{
    if (const LargeFileView *view = shownLargeFileView(ui))
        return view->lines().text();
    // toPlainText() turns non-breaking spaces into ordinary ones.
    return ui->openFileEdit->toPlainText();
}

// Called with what the file holds now. A yes goes straight to loadDocument(), since the question
// has already warned of lost changes. A no hands the fingerprint to the watch, so that the same
// content is not asked about again.
void MainWindow::documentChangedOnDisk(const FileFingerprint &now)
{
    const QString path = currentFile;
    const bool modified = ui->openFileEdit->document()->isModified();
    const QString question =
        modified ? tr("\"%1\" was changed by another program, and you have unsaved changes. "
                      "Do you want to reload it and lose your changes?")
                 : tr("\"%1\" was changed by another program. Do you want to reload it?");
    const QMessageBox::StandardButton answer =
        QMessageBox::question(this, tr("File Changed on Disk"), question.arg(shownPath(path)),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes) {
        if (loadDocument(path, true))
            ui->statusbar->showMessage(tr("File reloaded successfully"), statusMessageMs);
    } else {
        documentWatch->decline(now);
    }
}

// Returns whether the present text may be dropped: at once if it is unedited, after a no, or after
// a yes whose save succeeded. Cancel, and a save that failed or was itself cancelled, give false.
bool MainWindow::maySetDocumentAside(const QString &question)
{
    if (!ui->openFileEdit->document()->isModified())
        return true;
    const QMessageBox::StandardButton answer =
        QMessageBox::question(this, tr("Unsaved Changes"), question,
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Yes)
        return saveDocument();
    return answer == QMessageBox::No;
}

void MainWindow::updateDocumentTitle()
{
    // There may be no frame to carry the title, and then there is nothing to update.
    if (!frame)
        return;
    const QString name = currentFile.isEmpty() ? tr("Untitled") : currentFile;
    // A star marks unsaved changes, so an edited text without a path is titled "*Untitled".
    frame->setTitle(ui->openFileEdit->document()->isModified() ? QLatin1Char('*') + name : name);
}
