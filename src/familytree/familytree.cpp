#include "mainwindow.h"

#include "characterregistry.h"
#include "charactertoken.h"
#include "lineroutes.h"
#include "tokenplacement.h"

#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QPen>

namespace {

const QSizeF tokenSize(100, 50);

QPen linePen()
{
    return QPen(QBrush(Qt::white), 3.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

QPointF bottomOf(const CharacterToken *token)
{
    return LineRoutes::bottomCentre(token->pos(), tokenSize);
}

} // namespace

// spouseLines holds one line per married pair, under "<first id>\n<second id>",
// the first being the character that was dropped when the pair was first
// linked. Ids never hold a line break: dynasties are bare words (the dynasty
// field's validator refuses white space) and the rest is "_<number>".
QString MainWindow::spousePairKey(const QString &first, const QString &second)
{
    return first + QLatin1Char('\n') + second;
}

void MainWindow::addCharacterToken(Character *character)
{
    auto *token = new CharacterToken(character);
    connect(token, &CharacterToken::relationshipsChanged, this,
            &MainWindow::updateAllCharacterText);
    connect(token, &CharacterToken::spousesSet, this, &MainWindow::drawSpouseLine);
    connect(token, &CharacterToken::parentSet, this, &MainWindow::drawParentLine);
    connect(token, &CharacterToken::tokenMoved, this, &MainWindow::updateAllLines);
    connect(token, &CharacterToken::removeSpousesRequested, this,
            &MainWindow::on_removeSpousesRequested);
    connect(token, &CharacterToken::removeParentsRequested, this,
            &MainWindow::on_removeParentsRequested);

    token->setPos(0, 0);
    scene->addItem(token);
    TokenPlacement placement(tokenSize);
    placement.findFreePlace([token](QPointF place) {
        token->setPos(place);
        return token->collidingItems(Qt::IntersectsItemShape).isEmpty();
    });
    tokenMap.insert(character->id, token);
}

void MainWindow::drawSpouseLine(QString char1Id, QString char2Id)
{
    CharacterToken *first = tokenMap.value(char1Id);
    CharacterToken *second = tokenMap.value(char2Id);
    if (!first || !second)
        return;
    QString key = spousePairKey(char1Id, char2Id);
    if (!spouseLines.contains(key) && spouseLines.contains(spousePairKey(char2Id, char1Id))) {
        key = spousePairKey(char2Id, char1Id);
        std::swap(first, second);
    }
    const QPainterPath path =
        LineRoutes::toPath(LineRoutes::spouseRoute(bottomOf(first), bottomOf(second)));
    if (QGraphicsPathItem *line = spouseLines.value(key))
        line->setPath(path);
    else
        spouseLines.insert(key, scene->addPath(path, linePen()));
}

void MainWindow::drawParentLine(QString char1Id, QString char2Id)
{
    CharacterToken *child = tokenMap.value(char1Id);
    CharacterToken *parent = tokenMap.value(char2Id);
    const Character *record = CharacterRegistry::find(characterMap, char1Id);
    if (!child || !parent || !record)
        return;
    QPointF start;
    if (!record->fatherId.isEmpty() && !record->motherId.isEmpty()) {
        const CharacterToken *father = tokenMap.value(record->fatherId);
        const CharacterToken *mother = tokenMap.value(record->motherId);
        if (!father || !mother)
            return;
        start = LineRoutes::coupleStart(bottomOf(father), bottomOf(mother));
    } else {
        start = bottomOf(parent);
    }
    const QPainterPath path = LineRoutes::toPath(
        LineRoutes::parentRoute(start, LineRoutes::topCentre(child->pos(), tokenSize)));
    if (QGraphicsPathItem *line = parentLines.value(char1Id))
        line->setPath(path);
    else
        parentLines.insert(char1Id, scene->addPath(path, linePen()));
}

void MainWindow::updateAllLines()
{
    const QStringList children = parentLines.keys();
    for (const QString &child : children) {
        const Character *record = CharacterRegistry::find(characterMap, child);
        if (!record)
            continue;
        if (!record->fatherId.isEmpty())
            drawParentLine(child, record->fatherId);
        else if (!record->motherId.isEmpty())
            drawParentLine(child, record->motherId);
    }
    const QStringList pairs = spouseLines.keys();
    for (const QString &pair : pairs) {
        const QStringList ids = pair.split(QLatin1Char('\n'));
        drawSpouseLine(ids.first(), ids.last());
    }
}

void MainWindow::on_removeSpousesRequested(QString characterId)
{
    Character *record = CharacterRegistry::find(characterMap, characterId);
    if (!record)
        return;
    const QStringList spouses = record->spouseIds;
    for (const QString &spouseId : spouses) {
        if (Character *spouse = CharacterRegistry::find(characterMap, spouseId))
            spouse->spouseIds.removeAll(characterId);
        for (const QString &key :
             {spousePairKey(characterId, spouseId), spousePairKey(spouseId, characterId)}) {
            if (QGraphicsPathItem *line = spouseLines.take(key)) {
                scene->removeItem(line);
                delete line;
            }
        }
    }
    record->spouseIds.clear();
}

void MainWindow::on_removeParentsRequested(QString characterId)
{
    Character *record = CharacterRegistry::find(characterMap, characterId);
    if (!record)
        return;
    if (!record->fatherId.isEmpty() || !record->motherId.isEmpty()) {
        if (QGraphicsPathItem *line = parentLines.take(characterId)) {
            scene->removeItem(line);
            delete line;
        }
    }
    record->motherId.clear();
    record->fatherId.clear();
}
