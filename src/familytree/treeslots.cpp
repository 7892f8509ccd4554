// The window's family-tree slots: each hands its work to the tree.
#include "mainwindow/mainwindow.h"

#include "characters/characterregistry.h"
#include "familytree/charactertoken.h"
#include "familytree/tokensignals.h"
#include "layout/familygraph.h"
#include "layout/treelayout.h"
#include "mainwindow/ui_mainwindow.h"

#include <QGraphicsScene>
#include <QGraphicsView>

void MainWindow::addCharacterToken(Character *character)
{
    familyTree.placeToken(newToken(character));
}

CharacterToken *MainWindow::newToken(Character *character)
{
    auto *token = new CharacterToken(character);
    tokenSignals->connectToken(token);
    return token;
}

// The token has changed the records when it signals; the history finds what
// they were in its own copy. The text follows with relationshipsChanged.
void MainWindow::tokensLinkedAsSpouses(QString char1Id, QString char2Id)
{
    CharacterHistory::Change change(history, tr("Set as spouse"));
    change.touch(char1Id);
    change.touch(char2Id);
    // Declined: the history takes back what the token changed.
    if (change.declined())
        return;
    noteTouched(char1Id);
    noteTouched(char2Id);
    familyTree.placeBesideSpouse(char1Id, char2Id);
    drawSpouseLine(char1Id, char2Id);
}

void MainWindow::tokenLinkedAsChild(QString char1Id, QString char2Id)
{
    CharacterHistory::Change change(history, tr("Set as parent"));
    change.touch(char1Id);
    if (change.declined())
        return;
    noteTouched(char1Id);
    noteTouched(char2Id);
    familyTree.placeBelowParents(char1Id);
    drawParentLine(char1Id, char2Id);
}

void MainWindow::tokenWasMoved(CharacterToken *token)
{
    familyTree.tokenMoved(token);
    // A move not yet in a step (a drag still going on) is unsaved all the same.
    if (!history.restoring() && !history.changing())
        setCharactersModified(true);
    history.tokenMoved(token->character->id);
}

void MainWindow::tokenSpousesRemovalAsked(QString characterId)
{
    CharacterHistory::Change change(history, tr("Remove spouses"));
    if (change.declined())
        return;
    change.touch(characterId);
    if (const Character *record = CharacterRegistry::find(characterMap, characterId)) {
        for (const QString &spouse : record->spouseIds)
            change.touch(spouse);
    }
    on_removeSpousesRequested(characterId);
}

void MainWindow::tokenParentsRemovalAsked(QString characterId)
{
    CharacterHistory::Change change(history, tr("Remove Parents"));
    if (change.declined())
        return;
    change.touch(characterId);
    on_removeParentsRequested(characterId);
}

void MainWindow::drawSpouseLine(QString char1Id, QString char2Id)
{
    familyTree.drawSpouseLine(char1Id, char2Id);
}

void MainWindow::drawParentLine(QString char1Id, QString char2Id)
{
    familyTree.drawParentLine(char1Id, char2Id);
}

void MainWindow::updateAllLines()
{
    familyTree.updateAllLines();
}

void MainWindow::on_removeSpousesRequested(QString characterId)
{
    noteTouched(characterId);
    if (const Character *record = characterMap.value(characterId)) {
        for (const QString &spouse : record->spouseIds)
            noteTouched(spouse);
    }
    familyTree.removeSpouses(characterId);
}

void MainWindow::on_removeParentsRequested(QString characterId)
{
    noteTouched(characterId);
    familyTree.removeParents(characterId);
}

void MainWindow::on_actionArrange_Tree_triggered()
{
    arrangeTree();
}

void MainWindow::arrangeTree()
{
    CharacterHistory::Change change(history, tr("Arrange Tree"));
    const QHash<QString, QPointF> places =
        TreeLayout::arrange(FamilyGraph::fromCharacters(characters), nullptr, treeAspect());
    // The tokens move with their signals held back: the step takes every
    // place the layout gave.
    for (auto it = places.cbegin(); it != places.cend(); ++it)
        change.touch(it.key());
    familyTree.applyPositions(places);
}

// Families are packed to the view's proportions, so that Fit to View shows
// them at a size that reads.
qreal MainWindow::treeAspect() const
{
    const QSize view = ui->familyTreeView->viewport()->size();
    return view.isEmpty() ? TreeLayout::defaultAspect : qreal(view.width()) / view.height();
}

QHash<QString, QPointF> MainWindow::arrangedBelowTree(const QList<Character *> &records,
                                                      const TreeLayout::Arranged *ahead) const
{
    // A layout made ahead from these records as they are now (the caller
    // knows) serves when it was given the same ids in the same order.
    bool fits = ahead && ahead->ids.size() == records.size();
    for (qsizetype i = 0; fits && i < records.size(); ++i)
        fits = ahead->ids.at(i) == records.at(i)->id;
    QHash<QString, QPointF> places =
        fits ? ahead->places
             : TreeLayout::arrange(FamilyGraph::fromCharacters(records), nullptr, treeAspect());
    QRectF placed;
    for (const CharacterToken *token : std::as_const(tokenMap))
        placed |= token->sceneBoundingRect();
    if (placed.isNull())
        return places;
    // A generation's gap below the lowest token, from the left of the tree.
    constexpr qreal gap = 100;
    const QPointF offset(placed.left(), placed.bottom() + gap);
    for (QPointF &place : places)
        place += offset;
    return places;
}

void MainWindow::removeCharacter(const QString &characterId)
{
    Character *record = CharacterRegistry::find(characterMap, characterId);
    if (!record)
        return;
    CharacterHistory::Change change(history, tr("Remove character"));
    if (change.declined())
        return;
    change.touch(characterId);
    change.touchOrder();
    noteTouched(characterId);
    for (Character *other : std::as_const(characters)) {
        if (other == record)
            continue;
        if (other->fatherId == characterId || other->motherId == characterId ||
            other->spouseIds.contains(characterId)) {
            change.touch(other->id);
            noteTouched(other->id);
        }
        if (other->fatherId == characterId)
            other->fatherId.clear();
        if (other->motherId == characterId)
            other->motherId.clear();
        other->spouseIds.removeAll(characterId);
    }
    familyTree.removeCharacter(characterId);
    characters.removeOne(record);
    characterMap.remove(characterId);
    if (activeId == characterId)
        activeId.clear();
    changedRecords.clear();
    delete record;

    updateAllCharacterText();
    showActiveCharacter();
    refreshActiveMarks();
    scrollPaneToActive();
}

void MainWindow::removeSelectedCharacters()
{
    QStringList ids;
    const QList<QGraphicsItem *> selected = scene->selectedItems();
    for (const QGraphicsItem *item : selected) {
        if (item->type() == CharacterToken::Type)
            ids << static_cast<const CharacterToken *>(item)->character->id;
    }
    if (ids.isEmpty())
        return;
    CharacterHistory::Change change(
        history, ids.size() == 1 ? tr("Remove character")
                                 : tr("Remove %n characters", nullptr, int(ids.size())));
    for (const QString &id : std::as_const(ids))
        removeCharacter(id);
}
