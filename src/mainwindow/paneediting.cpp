// The script pane as a second way to edit the characters: what the user
// types there is read back when the typing pauses or the focus leaves the
// pane, and applied to the records, the tree and the sheet as one step.
#include "mainwindow/mainwindow.h"

#include "characters/characterregistry.h"
#include "checks/problemlistmodel.h"
#include "familytree/charactertoken.h"
#include "mainwindow/panedocument.h"
#include "mainwindow/problemspanel.h"
#include "mainwindow/ui_mainwindow.h"

#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

namespace {

// The pause in typing after which the pane is read.
constexpr int readDelayMs = 500;

QString paneText(QTextDocument *document, qsizetype from, qsizetype to)
{
    QTextCursor cursor(document);
    cursor.setPosition(int(from));
    cursor.setPosition(int(to), QTextCursor::KeepAnchor);
    QString text = cursor.selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

} // namespace

void MainWindow::setUpPaneEditing()
{
    QPlainTextEdit *pane = ui->characterSheet;
    paneReadTimer = new QTimer(this);
    paneReadTimer->setObjectName("paneReadTimer");
    paneReadTimer->setSingleShot(true);
    paneReadTimer->setInterval(readDelayMs);
    connect(paneReadTimer, &QTimer::timeout, this, &MainWindow::readPaneEdits);
    connect(pane->document(), &QTextDocument::contentsChange, this,
            &MainWindow::paneContentsChanged);
    pane->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pane, &QWidget::customContextMenuRequested, this, &MainWindow::paneContextMenu);
}

void MainWindow::replacePaneDocument(QTextDocument *document)
{
    QPlainTextEdit *pane = ui->characterSheet;
    QTextDocument *shown = pane->document();
    disconnect(shown, nullptr, this, nullptr);
    PaneDocument::show(pane, document);
    connect(document, &QTextDocument::contentsChange, this, &MainWindow::paneContentsChanged);
    delete shown;
}

void MainWindow::paneContentsChanged(int position, int removed, int added)
{
    Q_UNUSED(removed);
    if (writingPane)
        return;
    QTextDocument *document = ui->characterSheet->document();
    const qsizetype length = document->characterCount() - 1;
    const qsizetype end = std::max<qsizetype>(0, length - (position + added));
    const bool wasPending = paneEditsPending();
    if (!paneChange) {
        paneChange = ScriptPaneEdit::Changed{position, end};
    } else {
        paneChange->from = std::min<qsizetype>(paneChange->from, position);
        paneChange->untouchedAtEnd = std::min(paneChange->untouchedAtEnd, end);
    }
    paneChange->from = std::min(paneChange->from, length - paneChange->untouchedAtEnd);
    paneReadTimer->start();
    // The error's mark goes with its text, and away once that is typed over.
    bool errorMoved = false;
    if (paneErrorAt >= 0 && position <= paneErrorAt) {
        paneErrorAt = position + removed <= paneErrorAt ? paneErrorAt + added - removed : -1;
        errorMoved = true;
    }
    // The active block's mark no longer fits the text.
    if (!wasPending || errorMoved)
        refreshActiveMarks();
}

qsizetype MainWindow::paneBlockStart(const Character &character) const
{
    if (!paneEditsPending() && sheetInSync) {
        const QPair<int, int> span = scriptText.spanOf(&character);
        if (span.first < 0 || span.first >= ui->characterSheet->document()->characterCount())
            return -1;
        return span.first;
    }
    // The pane holds typed text that does not read: its block's header as
    // it stands there now (the n-th of that script id for the n-th record
    // that has it).
    const QString id = ::scriptId(character);
    int rank = 0;
    for (const Character *record : characters) {
        if (record == &character)
            break;
        if (::scriptId(*record) == id)
            ++rank;
    }
    const QRegularExpression header(
        QStringLiteral("^[ \\t]*%1[ \\t]*=[ \\t]*\\{").arg(QRegularExpression::escape(id)));
    QTextCursor found(ui->characterSheet->document());
    for (int n = 0; n <= rank; ++n) {
        found = ui->characterSheet->document()->find(header, found);
        if (found.isNull())
            return -1;
    }
    return found.selectionStart();
}

void MainWindow::readPaneEdits()
{
    // Not while the pane is written: scriptText is then ahead of it (a
    // question asked meanwhile moves the focus, and its event loop runs the
    // timer).
    if (applyingPane || writingPane || !paneEditsPending())
        return;
    paneReadTimer->stop();
    QTextDocument *document = ui->characterSheet->document();
    ScriptPaneEdit edit;
    if (paneDetached || !sheetInSync || !paneChange) {
        QString whole = document->toPlainText();
        edit = ScriptPaneEdit::read(scriptText, whole, characterMap);
    } else {
        edit = ScriptPaneEdit::read(
            scriptText, document->characterCount() - 1,
            [document](qsizetype from, qsizetype to) { return paneText(document, from, to); },
            *paneChange, characterMap);
    }
    if (!edit.ok()) {
        showPaneError(edit.error);
        return;
    }
    paneChange.reset();
    paneDetached = false;
    sheetInSync = true;
    paneError = {};
    paneErrorAt = -1;
    ui->problemsPanel->setScriptError(QString());
    if (edit.isEmpty()) {
        refreshActiveMarks();
        return;
    }
    applyPaneEdit(edit);
}

void MainWindow::applyPaneEdit(const ScriptPaneEdit &edit)
{
    const QScopedValueRollback<bool> applying(applyingPane, true);
    CharacterHistory::Change change(history, tr("Edit script"));
    // The list's order is compared whole by the history: only when it can
    // have changed.
    bool sameOrder = edit.removed.isEmpty() && edit.blocks.size() == edit.blockCount;
    for (qsizetype i = 0; sameOrder && i < edit.blocks.size(); ++i)
        sameOrder = edit.blocks.at(i).existing == characters.value(edit.firstBlock + i);
    if (!sameOrder)
        change.touchOrder();
    QList<Character *> edited;
    // Of those, the ones whose father, mother or spouses change: their lines
    // are drawn anew.
    QList<Character *> relinked;
    for (const ScriptPaneEdit::Block &block : edit.blocks) {
        if (block.existing && block.changed) {
            change.touch(block.existing->id);
            noteTouched(block.existing->id);
            auto *record = const_cast<Character *>(block.existing);
            edited.append(record);
            if (record->fatherId != block.record.fatherId ||
                record->motherId != block.record.motherId ||
                record->spouseIds != block.record.spouseIds)
                relinked.append(record);
        }
    }
    for (const Character *gone : edit.removed) {
        change.touch(gone->id);
        noteTouched(gone->id);
    }
    for (const Character *record : std::as_const(relinked))
        familyTree.removeLinesOf(record->id);

    ScriptPaneEdit::Applied applied = edit.applyTo(characters, characterMap, scriptText);
    QSet<const Character *> rewrite = applied.touched;

    // A removed character goes with its token and lines, and every link to
    // it from the others, as when it is removed on the tree.
    for (Character *gone : std::as_const(applied.removed)) {
        const QString &id = gone->id;
        for (Character *other : std::as_const(characters)) {
            if (other->fatherId != id && other->motherId != id && !other->spouseIds.contains(id))
                continue;
            change.touch(other->id);
            noteTouched(other->id);
            rewrite.insert(other);
            if (other->fatherId == id)
                other->fatherId.clear();
            if (other->motherId == id)
                other->motherId.clear();
            other->spouseIds.removeAll(id);
        }
        familyTree.removeCharacter(id);
        if (activeId == id)
            activeId.clear();
    }

    QList<Character *> drawn = relinked;
    for (Character *record : std::as_const(applied.added)) {
        change.touch(record->id);
        noteTouched(record->id);
        addCharacterToken(record);
        drawn.append(record);
    }
    // The first new character is the active one, as after Add Character.
    if (!applied.added.isEmpty())
        activeId = applied.added.first()->id;
    for (Character *record : std::as_const(drawn)) {
        // From the parent that is open, when only one is.
        const QString &parent =
            characterMap.contains(record->fatherId) ? record->fatherId : record->motherId;
        if (characterMap.contains(parent) && !parentLines.contains(record->id))
            familyTree.drawParentLine(record->id, parent);
        for (const QString &spouse : std::as_const(record->spouseIds)) {
            if (!spouseLines.contains(FamilyTree::pairKey(record->id, spouse)))
                familyTree.drawSpouseLine(record->id, spouse);
        }
    }
    // Spouse lines of others to a relinked record went with its lines.
    for (const Character *record : std::as_const(relinked)) {
        for (const Character *other : std::as_const(characters)) {
            if (other != record && other->spouseIds.contains(record->id) &&
                !spouseLines.contains(FamilyTree::pairKey(other->id, record->id)))
                familyTree.drawSpouseLine(other->id, record->id);
        }
        if (CharacterToken *token = tokenMap.value(record->id))
            familyTree.tokenMoved(token);
    }
    // The labels.
    for (const Character *record : std::as_const(edited)) {
        if (CharacterToken *token = tokenMap.value(record->id))
            token->update();
    }

    // Only blocks that name what changed are rewritten; with nothing changed
    // there is nothing to rewrite (an empty list would rebuild everything).
    changedRecords = rewrite;
    if (!rewrite.isEmpty())
        updateAllCharacterText();
    qDeleteAll(applied.removed);
    showActiveCharacter();
    refreshActiveMarks();
}

void MainWindow::showPaneError(const ScriptError &error)
{
    paneError = error;
    paneErrorAt = error.offset;
    ui->problemsPanel->setScriptError(tr("Script pane: %1").arg(error.text()));
    refreshActiveMarks();
}

void MainWindow::forgetPaneEdits()
{
    paneChange.reset();
    paneDetached = false;
    paneError = {};
    paneErrorAt = -1;
    if (paneReadTimer)
        paneReadTimer->stop();
    ui->problemsPanel->setScriptError(QString());
}

void MainWindow::discardPaneEdits()
{
    if (!paneEditsPending())
        return;
    forgetPaneEdits();
    {
        const QScopedValueRollback<bool> writing(writingPane, true);
        ui->characterSheet->setPlainText(scriptText.text());
    }
    sheetInSync = true;
    refreshActiveMarks();
}

void MainWindow::paneContextMenu(const QPoint &position)
{
    QPlainTextEdit *pane = ui->characterSheet;
    QMenu *menu = pane->createStandardContextMenu(position);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSeparator();
    QAction *discard = menu->addAction(tr("Discard script edits"));
    discard->setObjectName("actionDiscard_script_edits");
    discard->setEnabled(paneEditsPending());
    connect(discard, &QAction::triggered, this, &MainWindow::discardPaneEdits);
    menu->popup(pane->viewport()->mapToGlobal(position));
}

bool MainWindow::changeBegins()
{
    return mayChangeCharacters();
}

void MainWindow::changeDeclined()
{
    // A token's move marks the characters unsaved before its step comes;
    // none came.
    setCharactersModified(!history.stack().isClean());
    showActiveCharacter();
    refreshActiveMarks();
}

bool MainWindow::mayChangeCharacters()
{
    if (applyingPane || writingPane || !paneEditsPending())
        return true;
    readPaneEdits();
    if (!paneEditsPending())
        return true;
    if (!mayOverwritePaneEdits())
        return false;
    discardPaneEdits();
    return true;
}

bool MainWindow::mayWriteWithoutPaneEdits()
{
    // Typing not read yet belongs in the file; text that does not read
    // stays in the pane, and the user decides whether the rest is saved.
    readPaneEdits();
    if (!paneEditsPending())
        return true;
    const QString where = paneError.isError() ? tr(" (%1)").arg(paneError.text()) : QString();
    const QMessageBox::StandardButton answer =
        QMessageBox::question(this, tr("Script edits"),
                              tr("The script pane holds edits that do not read as characters%1.\n\n"
                                 "Save the characters without them? The pane keeps the typed text.")
                                  .arg(where),
                              QMessageBox::Save | QMessageBox::Cancel, QMessageBox::Cancel);
    return answer == QMessageBox::Save;
}

bool MainWindow::mayOverwritePaneEdits()
{
    const QString where = paneError.isError() ? tr(" (%1)").arg(paneError.text()) : QString();
    const QMessageBox::StandardButton answer = QMessageBox::question(
        this, tr("Script edits"),
        tr("The script pane holds edits that do not read as characters%1.\n\n"
           "Discard the script edits? Otherwise the pane keeps the typed text, "
           "and this change is not made.")
            .arg(where),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes;
}
