// Open, save and import of character script files.
#include "mainwindow/mainwindow.h"

#include "characters/characterregistry.h"
#include "checks/problemlistmodel.h"
#include "documents/encodingquestion.h"
#include "documents/diskwatch.h"
#include "documents/openingprogress.h"
#include "documents/safewriter.h"
#include "familytree/charactertoken.h"
#include "familytree/treeviewcontroller.h"
#include "layout/familygraph.h"
#include "layout/treelayout.h"
#include "mainwindow/panedocument.h"
#include "mainwindow/ui_mainwindow.h"
#include "scriptfile/characterfile.h"
#include "scriptfile/characterfilewriter.h"
#include "scriptfile/tokenplaces.h"

#include <algorithm>

#include <QCheckBox>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsView>
#include <QGroupBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QTabWidget>

namespace {

constexpr int statusMessageMs = 3000;

QString shownPath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString characterFilter()
{
    return QCoreApplication::translate("MainWindow", "Character Scripts (*.txt);;All Files (*)");
}

struct ReadOutcome
{
    CharacterFile file;
    FileFingerprint fingerprint; // of what was read
    QString error;               // the file could not be read at all
};

// Reads and parses the file; hands its text to pane (when there is one) as
// soon as it is read.
ReadOutcome readCharacterFile(const QString &path, PaneDocument *pane)
{
    ReadOutcome outcome;
    QFile file(path);
    if (!QFileInfo(path).isFile()) {
        outcome.error = QCoreApplication::translate("MainWindow", "it is not a regular file");
        return outcome;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        outcome.error = file.errorString();
        return outcome;
    }
    try {
        QByteArray bytes = file.readAll();
        outcome.fingerprint = FileFingerprint::written(path, bytes);
        // The pane fills its document from the bytes, once they are known
        // to be text, while the parser reads the decoded text, which goes
        // when it is read.
        outcome.file =
            CharacterFile::read(std::move(bytes), [pane](const QString &, QByteArray utf8) {
                if (pane)
                    pane->fill(std::move(utf8));
            });
    } catch (const std::bad_alloc &) {
        outcome.error = QCoreApplication::translate("MainWindow", "there is not enough memory");
        return outcome;
    }
    // A block's own position comment wins over the places file, which
    // holds the places of the others.
    if (outcome.file.ok()) {
        const QHash<QString, QPointF> kept = TokenPlaces::read(path);
        for (const Character &record : std::as_const(outcome.file.characters)) {
            const auto found = kept.constFind(record.id);
            if (found != kept.cend() && !outcome.file.positions.contains(record.id))
                outcome.file.positions.insert(record.id, *found);
        }
    }
    return outcome;
}

// The layout of the file's characters that have no saved place, as a tree
// of their own, made while the window waits (stop ends it). It fits the
// records the window makes of them unless some of their ids are taken
// already (see MainWindow::arrangedBelowTree).
TreeLayout::Arranged arrangeUnplaced(CharacterFile &file, const std::atomic<bool> &stop,
                                     qreal aspect)
{
    TreeLayout::Arranged arranged;
    QList<Character *> unplaced;
    for (Character &record : file.characters) {
        if (!file.positions.contains(record.id)) {
            unplaced.append(&record);
            arranged.ids.append(record.id);
        }
    }
    if (!unplaced.isEmpty())
        arranged.places = TreeLayout::arrange(FamilyGraph::fromCharacters(unplaced), &stop, aspect);
    return arranged;
}

// The records in their order, but for those at the layout's four outer
// edges, which come first: placed first, they make the tree's extent grow a
// few times, not with nearly every token (each growth resizes the view's
// scroll range).
QList<Character *> edgesFirst(QList<Character *> order, const QHash<QString, QPointF> &places)
{
    if (order.size() <= 4)
        return order;
    const auto at = [&](const Character *record) { return places.value(record->id); };
    const auto edge = [&](const auto &before) {
        return *std::min_element(order.cbegin(), order.cend(), before);
    };
    Character *const edges[] = {edge([&](auto *a, auto *b) { return at(a).x() > at(b).x(); }),
                                edge([&](auto *a, auto *b) { return at(a).y() > at(b).y(); }),
                                edge([&](auto *a, auto *b) { return at(a).x() < at(b).x(); }),
                                edge([&](auto *a, auto *b) { return at(a).y() < at(b).y(); })};
    QList<Character *> first;
    for (Character *record : edges) {
        if (!first.contains(record))
            first.append(record);
    }
    for (Character *record : std::as_const(first))
        order.removeOne(record);
    return first + order;
}

} // namespace

void MainWindow::on_actionOpen_Characters_triggered()
{
    if (!maySetCharactersAside())
        return;
    const QString path =
        QFileDialog::getOpenFileName(this, tr("Open Characters"), QString(), characterFilter());
    if (!path.isEmpty())
        openCharacterFile(path, false);
}

void MainWindow::on_actionImport_Characters_triggered()
{
    if (!mayChangeCharacters())
        return;
    const QString path =
        QFileDialog::getOpenFileName(this, tr("Import Characters"), QString(), characterFilter());
    if (!path.isEmpty())
        openCharacterFile(path, true);
}

void MainWindow::on_actionSave_Characters_triggered()
{
    saveCharacters();
}

void MainWindow::on_actionSave_Characters_As_triggered()
{
    saveCharactersAs();
}

bool MainWindow::saveCharacters()
{
    if (!mayWriteWithoutPaneEdits())
        return false;
    if (charactersFile.isEmpty())
        return saveCharactersAs();
    return writeCharacters(charactersFile);
}

bool MainWindow::saveCharactersAs()
{
    if (!mayWriteWithoutPaneEdits())
        return false;
    const QString path = QFileDialog::getSaveFileName(this, tr("Save Characters"), charactersFile,
                                                      characterFilter());
    if (path.isEmpty())
        return false;
    return writeCharacters(path);
}

QHash<QString, QPointF> MainWindow::tokenPositions() const
{
    QHash<QString, QPointF> positions;
    positions.reserve(tokenMap.size());
    for (auto it = tokenMap.cbegin(); it != tokenMap.cend(); ++it)
        positions.insert(it.key(), it.value()->pos());
    return positions;
}

bool MainWindow::writeCharacters(const QString &path)
{
    const DiskWatch::Busy busy(*charactersWatch);
    const QHash<QString, QPointF> positions = tokenPositions();
    const QString text =
        CharacterFileWriter::fileText(characters, characterMap, positions, charactersLayout);
    TextEncoding::Encoding encoding = charactersLayout.encoding;
    if (!EncodingQuestion::mayEncode(this, path, text, &encoding))
        return false;
    const QByteArray bytes = TextEncoding::encode(text, encoding);
    // The file as this save finds it. What it holds already is not written
    // again; what another program wrote since it was read or saved (even
    // keeping its size and time) is only overwritten when the user says so.
    std::optional<FileFingerprint> expected;
    bool holdsThem = false;
    if (path == charactersFile && charactersFingerprint) {
        const FileFingerprint disk = FileFingerprint::of(path);
        if (disk.exists) {
            expected = disk;
            holdsThem =
                disk.contentHash == QCryptographicHash::hash(bytes, FileFingerprint::hashAlgorithm);
            if (!holdsThem && disk.contentHash != charactersFingerprint->contentHash) {
                const QMessageBox::StandardButton answer = QMessageBox::question(
                    this, tr("Characters Changed on Disk"),
                    tr("\"%1\" was changed by another program since it was opened or saved. "
                       "Overwrite it with the characters here?")
                        .arg(shownPath(path)),
                    QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel);
                if (answer != QMessageBox::Yes)
                    return false;
            }
        }
    }
    SafeWriter::Result result;
    if (holdsThem) {
        result.outcome = SafeWriter::Outcome::Written;
        result.fingerprint = *expected;
    } else {
        unwatchCharacters(); // our own write is no change from outside
        result = SafeWriter::write(path, bytes, expected);
    }
    if (!result.ok()) {
        watchCharacters();
        QMessageBox::warning(
            this, tr("Cannot Save Characters"),
            tr("Could not save the characters to \"%1\": %2\n\nThe characters are still here, "
               "unsaved.")
                .arg(shownPath(path), result.outcome == SafeWriter::Outcome::ChangedOnDisk
                                          ? tr("it was changed by another program meanwhile")
                                          : result.errorMessage));
        return false;
    }
    charactersFile = path;
    charactersFingerprint = result.fingerprint;
    charactersLayout.encoding = encoding;
    watchCharacters();
    history.fileSaved();
    updateCharactersTitle();
    // The places never stop a save: the characters are saved whatever
    // becomes of them.
    const QString placesError =
        TokenPlaces::write(path, TokenPlaces::outsideBlocks(characters, positions));
    // Problems never stop a save, but the user hears that the file has them.
    const int problems = problemModel->errorCount() + problemModel->warningCount();
    const QString saved = problems == 0   ? tr("Characters saved")
                          : problems == 1 ? tr("Saved with 1 problem")
                                          : tr("Saved with %1 problems").arg(problems);
    if (placesError.isEmpty())
        ui->statusbar->showMessage(saved, statusMessageMs);
    else
        ui->statusbar->showMessage(
            tr("%1, but the token places could not be saved to \"%2\": %3")
                .arg(saved, shownPath(TokenPlaces::pathFor(path)), placesError),
            3 * statusMessageMs);
    return true;
}

bool MainWindow::openCharacterFile(const QString &path, bool importing, bool reloading)
{
    const DiskWatch::Busy busy(*charactersWatch);
    const QString command = importing   ? tr("Import Characters")
                            : reloading ? tr("Reload Characters")
                                        : tr("Open Characters");
    // Read and parse off the event loop; the window stays usable, and after
    // a moment a progress dialog offers to cancel.
    OpeningProgress progress(this, command, tr("Reading \"%1\"\u2026").arg(shownPath(path)));
    // Any change of the pane's width lays every line out again and gives
    // each its own text layout, tens of megabytes for a large file. The
    // scroll bar a long text brings narrows the pane: shown before the text
    // arrives, it costs a layout of the few lines there are, and the text
    // then keeps the width it was given. Back to as needed once the pane
    // has answered the new text (its own posted calls), or at once when
    // nothing comes.
    QPlainTextEdit *pane = ui->characterSheet;
    const bool barAsNeeded = pane->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded;
    if (barAsNeeded)
        pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const auto barBack = qScopeGuard([pane, barAsNeeded] {
        if (barAsNeeded)
            QMetaObject::invokeMethod(
                pane, [pane] { pane->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded); },
                Qt::QueuedConnection);
    });
    // Opened (not imported), the file's characters alone make the sheet, and
    // the pane shows their text: a thread puts it into the pane's next
    // document from the moment it is read, while the file is parsed and
    // the records, the tree and the checks are made.
    if (!importing)
        preparedPane = std::make_unique<PaneDocument>(pane);
    const auto paneDropped = qScopeGuard([this] { preparedPane.reset(); });
    // Characters without a saved place are laid out on the same thread, as
    // the tree they make among themselves, still cancellable; the window
    // puts that below its other tokens.
    ReadOutcome outcome;
    TreeLayout::Arranged arranged;
    const QString arranging = tr("Arranging the characters of \"%1\"\u2026").arg(shownPath(path));
    const qreal aspect = treeAspect();
    const bool done = progress.runOnThread([&] {
        outcome = readCharacterFile(path, preparedPane.get());
        if (!outcome.error.isEmpty() || !outcome.file.ok() || progress.cancelled ||
            outcome.file.positions.size() >= outcome.file.characters.size())
            return;
        progress.postLabel(arranging);
        try {
            arranged = arrangeUnplaced(outcome.file, progress.cancelled, aspect);
        } catch (const std::bad_alloc &) {
            arranged = {};
            outcome.error = QCoreApplication::translate("MainWindow", "there is not enough memory");
        }
    });
    if (!done)
        return false;

    const QString title = importing   ? tr("Cannot Import Characters")
                          : reloading ? tr("Cannot Reload Characters")
                                      : tr("Cannot Open Characters");
    // Nothing is opened: the document's filling stops before any question.
    if (!outcome.error.isEmpty() || !outcome.file.ok())
        preparedPane.reset();
    if (!outcome.error.isEmpty()) {
        QMessageBox::warning(this, title,
                             tr("Could not read \"%1\": %2\n\nNothing was changed.")
                                 .arg(shownPath(path), outcome.error));
        return false;
    }
    if (!outcome.file.ok()) {
        QMessageBox::warning(this, title,
                             tr("\"%1\" is not a character script that can be read:\n%2\n\n"
                                "Nothing was changed.")
                                 .arg(shownPath(path), outcome.file.error.text()));
        return false;
    }

    const qsizetype read = outcome.file.characters.size();
    const bool windows1252 = outcome.file.encoding == TextEncoding::Encoding::Windows1252;
    {
        CharacterHistory::Change change(history, command);
        change.touchEverything();
        if (!importing) {
            clearSheet();
            charactersLayout =
                CharacterFileWriter::Layout{outcome.file.tail, outcome.file.byteOrderMark,
                                            outcome.file.lineEnding, outcome.file.encoding};
            charactersFile = path;
            charactersFingerprint = outcome.fingerprint;
        }
        {
            addFileCharacters(outcome.file, &arranged);
            // Unless the pane took it.
            preparedPane.reset();
        }
        // The records hold what they need of the file; the rest goes before
        // the history takes its copy of the characters.
        outcome.file = CharacterFile();
        activeId.clear();
        showActiveCharacter();
        refreshActiveMarks();
    }
    if (importing) {
        ui->statusbar->showMessage(
            windows1252
                ? tr("Imported %n character(s), read as Windows-1252 (the file is not UTF-8)",
                     nullptr, int(read))
                : tr("Imported %n character(s)", nullptr, int(read)),
            statusMessageMs);
    } else {
        history.stack().setClean();
        updateCharactersTitle();
        if (windows1252)
            ui->statusbar->showMessage(EncodingQuestion::windows1252Notice(), statusMessageMs);
        watchCharacters();
        fitTreeToView();
    }
    return true;
}

void MainWindow::fitTreeToView()
{
    // A view on a page not shown yet has not been given its size; it is
    // fitted once shown and laid out.
    treeFitPending = !ui->familyTreeView->isVisible();
    if (!treeFitPending)
        treeView->fitToView();
}

void MainWindow::watchCharacters()
{
    charactersWatch->watch(charactersFile, charactersFingerprint.value_or(FileFingerprint()));
}

void MainWindow::unwatchCharacters()
{
    charactersWatch->pause();
}

void MainWindow::charactersChangedOnDisk(const FileFingerprint &now)
{
    const QString path = charactersFile;
    QMessageBox box(
        QMessageBox::Question, tr("Characters Changed on Disk"),
        (charactersModified
             ? tr("\"%1\" was changed by another program, and the characters here have unsaved "
                  "changes. Reload the file (Undo takes the reload back), or keep your "
                  "characters?")
             : tr("\"%1\" was changed by another program. Reload the file, or keep your "
                  "characters?"))
            .arg(shownPath(path)),
        QMessageBox::Yes | QMessageBox::No, this);
    box.button(QMessageBox::Yes)->setText(tr("Reload"));
    box.button(QMessageBox::No)->setText(tr("Keep Mine"));
    box.setDefaultButton(QMessageBox::No);
    // Kept, the next save asks before it overwrites what the file holds.
    if (box.exec() != QMessageBox::Yes || path != charactersFile || !mayChangeCharacters() ||
        !openCharacterFile(path, false, true)) {
        if (path == charactersFile)
            charactersWatch->decline(now);
        return;
    }
    ui->statusbar->showMessage(tr("Characters reloaded"), statusMessageMs);
}

void MainWindow::addFileCharacters(CharacterFile &file, const TreeLayout::Arranged *arranged)
{
    QList<Character *> added;
    added.reserve(file.characters.size());
    QHash<QString, QString> renamed; // ids of the file taken by characters already open
    for (Character &read : file.characters) {
        auto *record = new Character(std::move(read));
        if (characterMap.contains(record->id)) {
            QString id;
            for (int n = 2; characterMap.contains(id = record->id + QStringLiteral("#%1").arg(n));)
                ++n;
            renamed.insert(record->id, id);
            record->id = id;
        }
        characters.append(record);
        characterMap.insert(record->id, record);
        added.append(record);
    }
    // References to a renamed id meant the imported character, not the one
    // already open that happens to share its id.
    if (!renamed.isEmpty()) {
        for (Character *record : std::as_const(added)) {
            record->fatherId = renamed.value(record->fatherId, record->fatherId);
            record->motherId = renamed.value(record->motherId, record->motherId);
            for (QString &spouse : record->spouseIds)
                spouse = renamed.value(spouse, spouse);
        }
    }

    // The records are all the tree and the checks need of the file's list.
    file.characters = QList<Character>();

    // The checks need only the records: they run while the tree is drawn.
    addOutsideReferences(added);
    checkAllMeanwhile();

    // Tokens with a saved place first, so that the others go below them.
    QList<Character *> unplaced;
    for (Character *record : std::as_const(added)) {
        const auto saved = file.positions.constFind(record->id);
        if (saved == file.positions.cend()) {
            unplaced.append(record);
            continue;
        }
        familyTree.placeTokenAt(newToken(record), *saved);
    }
    file.positions = QHash<QString, QPointF>();
    // The rest are laid out as a tree of their own, below the others.
    if (!unplaced.isEmpty()) {
        // Made of the file as it was read, the layout ahead does not know
        // of ids taken already.
        const QHash<QString, QPointF> places =
            arrangedBelowTree(unplaced, renamed.isEmpty() ? arranged : nullptr);
        const QList<Character *> order = edgesFirst(unplaced, places);
        for (Character *record : std::as_const(order))
            familyTree.placeTokenAt(newToken(record), places.value(record->id));
    }

    for (Character *record : std::as_const(added)) {
        const QString &parent = !record->fatherId.isEmpty() ? record->fatherId : record->motherId;
        if (!parent.isEmpty())
            familyTree.drawParentLine(record->id, parent);
        for (const QString &spouse : std::as_const(record->spouseIds))
            familyTree.drawSpouseLine(record->id, spouse);
    }
    updateAllCharacterText();
}

void MainWindow::addOutsideReferences(const QList<Character *> &added)
{
    QSet<QString> outside = problemChecker.outsideIds();
    const auto note = [&](const QString &id) {
        if (!id.isEmpty() && !characterMap.contains(id))
            outside.insert(id);
    };
    for (const Character *record : added) {
        note(record->fatherId);
        note(record->motherId);
        for (const QString &spouse : record->spouseIds)
            note(spouse);
    }
    // The full check that follows the file's characters brings in the rest.
    if (outside != problemChecker.outsideIds())
        problemChecker.setOutsideIds(outside);
}

// Shows the active character's fields, check boxes and traits in the sheet,
// or an empty sheet when there is none. Changes no record: the check boxes'
// slots stand aside meanwhile.
void MainWindow::showActiveCharacter()
{
    const Character *active = activeCharacter();
    const Character shown = active ? *active : Character();
    const QScopedValueRollback<bool> showing(showingCharacter, true);
    showInSheet(shown);
    ui->female_checkBox->setChecked(shown.sex == QLatin1String("female"));
    ui->rtraits_checkBox->setChecked(shown.disallowRandomTraits);
    showTraitsOf(shown);
}

void MainWindow::setCharactersModified(bool modified)
{
    if (charactersModified == modified)
        return;
    charactersModified = modified;
    updateCharactersTitle();
}

void MainWindow::updateCharactersTitle()
{
    QString title = tr("Character Sheet");
    if (!charactersFile.isEmpty() || charactersModified) {
        const QString name =
            charactersFile.isEmpty() ? tr("Untitled") : QFileInfo(charactersFile).fileName();
        title = tr("%1 \u2014 %2%3")
                    .arg(title, name, charactersModified ? QStringLiteral("*") : QString());
    }
    ui->groupBox_2->setTitle(title);
    ui->groupBox_2->setToolTip(charactersFile.isEmpty() ? QString() : shownPath(charactersFile));
}

bool MainWindow::maySetCharactersAside()
{
    // Typing in the script pane first: read, it may leave changes to save.
    if (!mayChangeCharacters())
        return false;
    if (!charactersModified)
        return true;
    const QMessageBox::StandardButton answer =
        QMessageBox::question(this, tr("Unsaved Characters"), tr("Save changes to the characters?"),
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Yes)
        return saveCharacters();
    return answer == QMessageBox::No;
}
