#include "mainwindow/mainwindow.h"

#include "app/windowframe.h"
#include "documents/filebrowser.h"
#include "documents/textfile.h"
#include "mainwindow/ui_mainwindow.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStatusBar>

namespace {

constexpr int statusMessageMs = 3000;

QString shownPath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

void MainWindow::openFile()
{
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
    ui->openFileEdit->setPlainText(QString());
    ui->openFileEdit->document()->setModified(false);
    currentFile.clear();
    updateDocumentTitle();
}

void MainWindow::reloadFile()
{
    if (!maySetDocumentAside(
            tr("You have unsaved changes. Do you want to save them before reloading?")))
        return;
    if (currentFile.isEmpty())
        return;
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
    return writeDocument(currentFile);
}

bool MainWindow::saveDocumentAs()
{
    const QString path = QFileDialog::getSaveFileName(this, tr("Save File"), QString(),
                                                      tr("Text Files (*.txt);;All Files (*)"));
    if (path.isEmpty())
        return false;
    return writeDocument(path);
}

bool MainWindow::writeDocument(const QString &path)
{
    // toPlainText() turns non-breaking spaces into ordinary ones.
    const TextFile::WriteResult result = TextFile::write(path, ui->openFileEdit->toPlainText());
    if (!result.ok) {
        QMessageBox::warning(this, tr("Cannot Save File"),
                             tr("Could not save \"%1\": %2\n\nYour text is still here, unsaved.")
                                 .arg(shownPath(path), result.errorMessage));
        return false;
    }
    currentFile = path;
    ui->openFileEdit->document()->setModified(false);
    updateDocumentTitle();
    return true;
}

bool MainWindow::loadDocument(const QString &path, bool reloading)
{
    const TextFile::ReadResult result = TextFile::read(path);
    if (!result.ok) {
        if (reloading)
            QMessageBox::warning(
                this, tr("Cannot Reload File"),
                tr("Could not reload \"%1\": %2").arg(shownPath(path), result.errorMessage));
        else
            QMessageBox::warning(
                this, tr("Cannot Open File"),
                tr("Could not open \"%1\": %2").arg(shownPath(path), result.errorMessage));
        return false;
    }
    ui->openFileEdit->setPlainText(result.text);
    ui->openFileEdit->document()->setModified(false);
    currentFile = path;
    updateDocumentTitle();
    if (result.invalidBytes)
        QMessageBox::warning(
            this, tr("Undecodable Text"),
            tr("\"%1\" is not valid %2 text. The bytes that could not be decoded are shown "
               "as replacement characters (%3), and saving the file will write these "
               "characters in their place.")
                .arg(shownPath(path), result.encoding, QString(QChar::ReplacementCharacter)));
    return true;
}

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
    if (!frame)
        return;
    const QString name = currentFile.isEmpty() ? tr("Untitled") : currentFile;
    frame->setTitle(ui->openFileEdit->document()->isModified() ? QLatin1Char('*') + name : name);
}
