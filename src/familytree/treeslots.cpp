// The window's family-tree slots: each hands its work to the tree.
#include "mainwindow/mainwindow.h"

#include "familytree/charactertoken.h"
#include "layout/familygraph.h"
#include "layout/treelayout.h"

#include <QGraphicsScene>

void MainWindow::addCharacterToken(Character *character)
{
    familyTree.placeToken(newToken(character));
}

CharacterToken *MainWindow::newToken(Character *character)
{
    auto *token = new CharacterToken(character);
    // The scene, not the window, is the context of these connections: every
    // connection to the window lengthens the list that QObject::sender()
    // walks, and the sheet's slots ask for their sender at every keystroke.
    // The lambdas hand over the token itself instead.
    connect(token, &CharacterToken::relationshipsChanged, scene,
            [this] { updateAllCharacterText(); });
    connect(token, &CharacterToken::spousesSet, scene, [this](QString char1Id, QString char2Id) {
        noteTouched(char1Id);
        noteTouched(char2Id);
        familyTree.placeBesideSpouse(char1Id, char2Id);
        drawSpouseLine(char1Id, char2Id);
    });
    connect(token, &CharacterToken::parentSet, scene, [this](QString char1Id, QString char2Id) {
        noteTouched(char1Id);
        noteTouched(char2Id);
        familyTree.placeBelowParents(char1Id);
        drawParentLine(char1Id, char2Id);
    });
    connect(token, &CharacterToken::tokenMoved, scene, [this, token] {
        familyTree.tokenMoved(token);
        setCharactersModified(true);
    });
    connect(token, &CharacterToken::removeSpousesRequested, scene,
            [this](QString characterId) { on_removeSpousesRequested(characterId); });
    connect(token, &CharacterToken::removeParentsRequested, scene,
            [this](QString characterId) { on_removeParentsRequested(characterId); });
    return token;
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
    familyTree.applyPositions(TreeLayout::arrange(FamilyGraph::fromCharacters(characters)));
    setCharactersModified(true);
}

QHash<QString, QPointF> MainWindow::arrangedBelowTree(const QList<Character *> &records) const
{
    QHash<QString, QPointF> places = TreeLayout::arrange(FamilyGraph::fromCharacters(records));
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
