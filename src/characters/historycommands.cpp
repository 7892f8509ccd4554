// Undo and redo of the characters: what the history reads from the window,
// and how a state it hands back is brought into records, tokens, lines and
// the script pane.
#include "mainwindow/mainwindow.h"

#include "characters/characterregistry.h"
#include "characters/sheetfields.h"
#include "familytree/charactertoken.h"
#include "mainwindow/ui_mainwindow.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScopedValueRollback>

namespace {

// The parent a child's line hangs from when the tree is at rest.
QString lineParentOf(const Character &record)
{
    // The father wins when both parents are set; the mother counts only without one, and with
    // neither the result is empty.
    return !record.fatherId.isEmpty() ? record.fatherId : record.motherId;
}

// Used by restore() to decide whether marking the edited records is enough or the order of work
// must treat the whole text as changed.
bool sameLinks(const Character &one, const Character &other)
{
    return one.fatherId == other.fatherId && one.motherId == other.motherId &&
           one.spouseIds == other.spouseIds;
}

} // namespace

void MainWindow::setUpHistory()
{
    // The history takes the present state as its known one before the signal is connected, so
    // nothing the reset emits reaches the modified flag.
    history.reset();
    QUndoStack &stack = history.stack();
    // The modified flag follows the stack alone: undoing back to the saved step clears it, and
    // leaving that step sets it again.
    connect(&stack, &QUndoStack::cleanChanged, this,
            [this](bool clean) { setCharactersModified(!clean); });
    // Named and enabled when the menu opens: any change of an action in the
    // menu bar's menus repaints the whole window, which at every step would
    // cost more than the step. The keys work whatever the state: with
    // nothing to undo they do nothing.
    connect(ui->menuCharacters, &QMenu::aboutToShow, this, [this] {
        QUndoStack &steps = history.stack();
        ui->actionUndo->setEnabled(steps.canUndo());
        ui->actionRedo->setEnabled(steps.canRedo());
        ui->actionUndo->setText(steps.canUndo() ? tr("Undo %1").arg(steps.undoText()) : tr("Undo"));
        ui->actionRedo->setText(steps.canRedo() ? tr("Redo %1").arg(steps.redoText()) : tr("Redo"));
    });
    // A disabled action does not answer its shortcut. Without this, a Redo greyed out while the
    // menu was open would stay dead after a later undo.
    connect(ui->menuCharacters, &QMenu::aboutToHide, this, [this] {
        ui->actionUndo->setEnabled(true);
        ui->actionRedo->setEnabled(true);
    });
    connect(ui->actionUndo, &QAction::triggered, this, &MainWindow::undoCharacters);
    connect(ui->actionRedo, &QAction::triggered, this, &MainWindow::redoCharacters);

    // The sheet's fields leave the keys to the character history; the text
    // panes keep them for their own.
    for (const SheetField &entry : sheetFields)
        (ui->*entry.edit)->installEventFilter(this);
    ui->characterSheet->installEventFilter(this);
    ui->openFileEdit->installEventFilter(this);
}

// Called for key events of the watched widgets; true means the event ends here and the widget does
// not get it.
bool MainWindow::isHistoryKey(QObject *watched, QEvent *event)
{
    // These two types are delivered as QKeyEvent, which is what makes the cast below valid.
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    const QKeySequence pressed(static_cast<QKeyEvent *>(event)->keyCombination());
    bool historyKey = false;
    // All shortcuts of both actions are compared, since an action may have several for one
    // platform.
    for (const QAction *action : {ui->actionUndo, ui->actionRedo}) {
        for (const QKeySequence &key : action->shortcuts())
            historyKey = historyKey || key == pressed;
    }
    if (!historyKey)
        return false;
    auto *pane = qobject_cast<QPlainTextEdit *>(watched);
    if (!pane) {
        // Not accepted, so the window's shortcut takes it; the field never
        // sees it, even with nothing to undo.
        return true;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting the override tells Qt that the pane wants the key, so it comes back as a key
        // press instead of triggering the window's action.
        event->accept();
        return true;
    }
    // The pane knows its own undo keys, but not every redo key.
    if (pressed == QKeySequence(Qt::CTRL | Qt::Key_Y)) {
        pane->redo();
        return true;
    }
    // Other history keys go on to the pane, which runs its own undo or redo for them.
    return false;
}

void MainWindow::undoCharacters()
{
    // Asked before the history is touched, so a refusal leaves both the stack and the characters
    // as they are.
    if (!mayChangeCharacters())
        return;
    history.undo();
}

void MainWindow::redoCharacters()
{
    if (!mayChangeCharacters())
        return;
    history.redo();
}

// No record gives nullopt, which restore() reads as a character that does not exist yet. A record
// without a token is still a state, with its place at the origin.
std::optional<CharacterState> MainWindow::currentState(const QString &id) const
{
    const Character *record = CharacterRegistry::find(characterMap, id);
    if (!record)
        return std::nullopt;
    const CharacterToken *token = tokenMap.value(id);
    return CharacterState(*record, token ? token->pos() : QPointF(), parentLines.contains(id),
                          familyTree.spouseLinesOf(id));
}

CharacterStates MainWindow::currentStates() const
{
    // The registry, the tokens and the parent lines are kept in the same
    // order of ids: one walk along all three instead of three look-ups for
    // each character.
    CharacterStates states;
    states.reserve(characterMap.size());
    auto token = tokenMap.cbegin();
    auto line = parentLines.cbegin();
    for (auto it = characterMap.cbegin(); it != characterMap.cend(); ++it) {
        if (!it.value())
            continue;
        const QString &id = it.key();
        // Neither cursor moves back, so each map is walked once. With records a_1 and c_1 and
        // tokens a_1, b_1 and c_1, the token cursor skips b_1 on its way to c_1.
        while (token != tokenMap.cend() && token.key() < id)
            ++token;
        while (line != parentLines.cend() && line.key() < id)
            ++line;
        // The cursor may have stopped at a greater id or at the end, so the key is compared before
        // the token is used.
        const bool placed = token != tokenMap.cend() && token.key() == id && token.value();
        states.insert(id, std::make_shared<const CharacterState>(
                              *it.value(), placed ? token.value()->pos() : QPointF(),
                              line != parentLines.cend() && line.key() == id,
                              familyTree.spouseLinesOf(id)));
    }
    return states;
}

QStringList MainWindow::currentOrder() const
{
    QStringList ids;
    ids.reserve(characters.size());
    for (const Character *record : characters)
        ids.append(record->id);
    return ids;
}

QStringList MainWindow::currentOrder(qsizetype from) const
{
    QStringList ids;
    // A position past the end gives an empty list: with 3 characters and from 5, the size to
    // reserve would be -2 without the lower bound.
    ids.reserve(std::max<qsizetype>(0, characters.size() - from));
    for (qsizetype i = from; i < characters.size(); ++i)
        ids.append(characters.at(i)->id);
    return ids;
}

int MainWindow::currentCount() const
{
    return int(characters.size());
}

QString MainWindow::currentActive() const
{
    // An empty id stands for no active character, here and in the sides that restore() gets.
    const Character *active = activeCharacter();
    return active ? active->id : QString();
}

CharactersFileState MainWindow::currentFileState() const
{
    return {charactersFile, charactersLayout, charactersFingerprint, problemChecker.outsideIds()};
}

// Works in passes, and their order matters: outdated lines go, records change, removed characters
// leave the tree and the map, the list is rebuilt, tokens are placed, lines are drawn, and only
// then are the removed records freed and the views updated.
void MainWindow::restore(const CharacterSide &side)
{
    if (side.file) {
        restoreEverything(side);
        return;
    }
    // Stays false only while the step leaves the order and every edited character's links alone;
    // then marking the edited records is enough.
    bool wholeText = bool(side.order);
    QList<Character *> doomed;
    QList<Character *> added;
    QList<Character *> edited;

    // Lines that are to be other than they are go first; the rest are
    // re-routed once the tokens stand where they belong.
    for (auto it = side.states.cbegin(); it != side.states.cend(); ++it) {
        const Character *record = CharacterRegistry::find(characterMap, it.key());
        const std::optional<CharacterState> now = currentState(it.key());
        const SharedCharacterState &target = it.value();
        // The record is dereferenced only when now holds a state, which means it was found.
        // Handing it over saves reading the record from its source again. Lines go for characters
        // that appear, disappear or have different lines.
        if (!now || !target || now->parentLine != target->parentLine ||
            now->spouseLines(*record) != target->spouseLines())
            familyTree.removeLinesOf(it.key());
    }
    for (auto it = side.states.cbegin(); it != side.states.cend(); ++it) {
        Character *record = CharacterRegistry::find(characterMap, it.key());
        if (!it.value()) {
            if (record)
                doomed.append(record);
            continue;
        }
        if (record) {
            // The links are compared first, because the move empties target. Assigning into the
            // existing object keeps the pointers in the list, the map and the token valid.
            Character target = it.value()->record();
            wholeText = wholeText || !sameLinks(*record, target);
            *record = std::move(target);
            edited.append(record);
        } else {
            record = new Character(it.value()->record());
            characterMap.insert(record->id, record);
            added.append(record);
        }
    }
    // Leaving the map now keeps these ids from being found when the list is rebuilt below. The
    // objects live on, as the list may still point to them.
    for (Character *record : std::as_const(doomed)) {
        familyTree.removeCharacter(record->id);
        characterMap.remove(record->id);
    }
    if (side.order) {
        // Only the stretch the step changed is looked up; what lies around
        // it stays in place.
        const CharacterOrderChange &order = *side.order;
        QList<Character *> middle;
        middle.reserve(order.ids.size());
        for (const QString &id : order.ids) {
            if (Character *record = CharacterRegistry::find(characterMap, id))
                middle.append(record);
        }
        // Both values are clamped to the list. For A, B, C, D with at 1, count 2 and ids X, the
        // result is A, X, D; at the end of the list the new records are simply appended.
        const qsizetype at = std::min(order.at, characters.size());
        const qsizetype count = std::min(order.count, characters.size() - at);
        if (at == characters.size()) {
            characters.append(middle);
        } else {
            characters = characters.mid(0, at) + middle + characters.mid(at + count);
        }
    }
    // Tokens for new records come before any line is drawn, since a line may run between two
    // characters that this step brings back.
    for (Character *record : std::as_const(added))
        familyTree.placeTokenAt(newToken(record), side.states.value(record->id)->place);
    for (Character *record : std::as_const(edited)) {
        CharacterToken *token = tokenMap.value(record->id);
        const QPointF place = side.states.value(record->id)->place;
        if (token && token->pos() != place)
            token->setPos(place);
    }

    // Lines that were kept are still in the stores and are skipped; just the absent ones are
    // drawn.
    for (auto it = side.states.cbegin(); it != side.states.cend(); ++it) {
        const SharedCharacterState &target = it.value();
        if (!target)
            continue;
        // The record is the target's by now.
        const Character &record = *CharacterRegistry::find(characterMap, it.key());
        if (target->parentLine && !parentLines.contains(it.key()))
            familyTree.drawParentLine(it.key(), lineParentOf(record));
        for (const QString &pair : target->spouseLines(record)) {
            // Both spouses' states can name the same pair, so the second one finds it drawn
            // already.
            if (spouseLines.contains(pair))
                continue;
            // The key holds the two ids with a line feed between them: for a_1 and b_2 the split
            // is at 3, left gives a_1 and mid from 4 gives b_2.
            const qsizetype split = pair.indexOf(QLatin1Char('\n'));
            familyTree.drawSpouseLine(pair.left(split), pair.mid(split + 1));
        }
    }
    // Runs last over every character that exists on this side, so that kept lines also follow
    // tokens that were set to another place.
    for (auto it = side.states.cbegin(); it != side.states.cend(); ++it) {
        if (CharacterToken *token = it.value() ? tokenMap.value(it.key()) : nullptr)
            familyTree.tokenMoved(token);
    }

    // Emptied before the removed records are deleted, so no pointer to one of them is left here.
    changedRecords.clear();
    if (!wholeText) {
        for (const Character *record : std::as_const(edited))
            markChanged(record);
    }
    // By now the map no longer holds these records, and the updates below must not meet them.
    qDeleteAll(doomed);
    // Checked against the updated map: an active character that this side does not have becomes no
    // active character.
    activeId = CharacterRegistry::find(characterMap, side.active) ? side.active : QString();
    updateAllCharacterText();
    scrollPaneToActive();
    showActiveCharacter();
    refreshActiveMarks();
}

// Builds the characters anew from a side that holds all of them, instead of comparing with what is
// there. The file's data is set first, then come records, tokens and lines, each needing the one
// before.
void MainWindow::restoreEverything(const CharacterSide &side)
{
    clearSheet();
    charactersFile = side.file->path;
    charactersLayout = side.file->layout;
    charactersFingerprint = side.file->fingerprint;
    problemChecker.setOutsideIds(side.file->outsideIds);
    watchCharacters();
    // Without an order no record is created, whatever the states hold.
    const QStringList order = side.order ? side.order->ids : QStringList();
    for (const QString &id : order) {
        const SharedCharacterState state = side.states.value(id);
        // Ids without a state are left out, so every record created here has one, and the later
        // loops can use it unchecked.
        if (!state)
            continue;
        auto *record = new Character(state->record());
        characters.append(record);
        characterMap.insert(record->id, record);
    }
    for (Character *record : std::as_const(characters))
        familyTree.placeTokenAt(newToken(record), side.states.value(record->id)->place);
    for (const Character *record : std::as_const(characters)) {
        const auto found = side.states.constFind(record->id);
        // The reference stays valid through the loop because side keeps its share of the state.
        const CharacterState &state = **found;
        if (state.parentLine)
            familyTree.drawParentLine(record->id, lineParentOf(*record));
        for (const QString &pair : state.spouseLines(*record)) {
            if (spouseLines.contains(pair))
                continue;
            const qsizetype split = pair.indexOf(QLatin1Char('\n'));
            familyTree.drawSpouseLine(pair.left(split), pair.mid(split + 1));
        }
    }
    activeId = CharacterRegistry::find(characterMap, side.active) ? side.active : QString();
    updateAllCharacterText();
    scrollPaneToActive();
    showActiveCharacter();
    refreshActiveMarks();
    updateCharactersTitle();
}
