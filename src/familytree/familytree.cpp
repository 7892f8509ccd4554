#include "familytree/familytree.h"

#include "characters/characterregistry.h"
#include "familytree/charactertoken.h"
#include "familytree/lineitem.h"
#include "familytree/lineroutes.h"
#include "familytree/treeoverview.h"

#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPen>
#include <QScopedValueRollback>
#include <QSignalBlocker>

#include <algorithm>

namespace {

const QSizeF tokenSize(100, 50);

// One pen, shared by every line: a pen made for each would be kept by each.
const QPen &linePen()
{
    static const QPen pen(QBrush(Qt::white), 3.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    return pen;
}

// The tokens' own scene knows their tree: a token's link rules read the
// records of the others.
QHash<const QGraphicsScene *, const FamilyTree *> &treesOfScenes()
{
    static QHash<const QGraphicsScene *, const FamilyTree *> trees;
    return trees;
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
QString FamilyTree::pairKey(const QString &first, const QString &second)
{
    return first + QLatin1Char('\n') + second;
}

// The key under which the pair's line is stored, whichever was dropped; empty
// when the pair has no line.
QString FamilyTree::storedPairKey(const QString &oneId, const QString &otherId) const
{
    QString key = pairKey(oneId, otherId);
    if (spouseLines.contains(key))
        return key;
    key = pairKey(otherId, oneId);
    if (spouseLines.contains(key))
        return key;
    return QString();
}

FamilyTree::FamilyTree(const CharacterMap &records)
    : records(records)
    , placement(tokenSize)
{}

FamilyTree::~FamilyTree()
{
    if (overview)
        overview->detach();
    if (scene && treesOfScenes().value(scene) == this)
        treesOfScenes().remove(scene);
}

void FamilyTree::setScene(QGraphicsScene *scene)
{
    this->scene = scene;
    cells.setScene(scene);
    treesOfScenes().insert(scene, this);
}

const FamilyTree *FamilyTree::of(const QGraphicsScene *scene)
{
    return treesOfScenes().value(scene);
}

void FamilyTree::showIn(QGraphicsView *view)
{
    view->setScene(scene);
    if (!sceneExtent.isNull())
        view->setSceneRect(sceneExtent);
    // The theme gives the view a background of its own, which leaves the
    // viewport see-through: every repaint of it, a scroll included, would
    // paint the window behind it first. The view paints the same colour
    // itself instead, on an opaque viewport.
    view->ensurePolished();
    view->setBackgroundBrush(view->palette().brush(view->viewport()->backgroundRole()));
    view->viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    overview = new TreeOverview(view, &cells);
}

// What Fit to View shows: the tokens, and the lines between them, which
// reach half a pen above the highest top edge (a child's line ends at its
// top) and a bar and half a pen below the lowest bottom edge.
QRectF FamilyTree::bounds() const
{
    const QRectF tokens = cells.tokenBounds();
    if (tokens.isNull())
        return tokens;
    const qreal halfPen = linePen().widthF() / 2;
    return tokens.adjusted(0, -halfPen, 0, LineRoutes::barDrop + halfPen);
}

void FamilyTree::clear()
{
    tokenMap.clear();
    parentLines.clear();
    spouseLines.clear();
    parentLineIndex.clear();
    spouseLineIndex.clear();
    cells.clear();
    tokenPlaces.clear();
    placement.forget();
}

QGraphicsPathItem *FamilyTree::addLine(const QPainterPath &path)
{
    auto *line = new LineItem(path, linePen());
    cells.add(line);
    coverInScene(line);
    return line;
}

// Every place a token or line has been is kept in sceneExtent, which never
// shrinks (not even when the scene is cleared), as Qt's own scene rect does;
// it is the rect the views scroll over. Kept here because Qt's, left to
// itself, sums the bounding rects of all items whenever it is asked for
// after a move. The scene's own rect, which its index divides, grows in
// large steps ahead of it: every change of it rebuilds the whole index.
void FamilyTree::coverInScene(const QGraphicsItem *item)
{
    cover(item->sceneBoundingRect());
}

void FamilyTree::cover(const QRectF &rect)
{
    const QRectF grown = sceneExtent | rect;
    if (grown == sceneExtent)
        return;
    sceneExtent = grown;
    if (extentGrown)
        extentGrown();
    if (indexedRect.contains(sceneExtent))
        return;
    const qreal marginX = qMax(minimumMargin, sceneExtent.width() / 2);
    const qreal marginY = qMax(minimumMargin, sceneExtent.height() / 2);
    indexedRect = indexedRect | sceneExtent.adjusted(-marginX, -marginY, marginX, marginY);
    scene->setSceneRect(indexedRect);
}

// Qt picks the depth of the scene's index once, the first time it indexes
// (one token then), and keeps it: a repaint of a small area of a large tree
// would visit a large share of its items. The depth follows the number of
// items instead, a few of them to a leaf; each change rebuilds the index, so
// it changes only when the count has doubled.
void FamilyTree::fitIndexDepth()
{
    const qsizetype items = tokenMap.size() + parentLines.size() + spouseLines.size();
    int depth = minimumIndexDepth;
    while (depth < maximumIndexDepth && (qsizetype(1) << depth) * itemsPerLeaf < items)
        ++depth;
    if (depth > indexDepth) {
        indexDepth = depth;
        scene->setBspTreeDepth(depth);
    }
}

// Whether probe, moved to place, would collide with any of the items near
// it (those whose bounding rects reach into the row: nothing else can meet
// the probe's box). The probe is not in the scene, so its trial moves
// disturb nothing there.
bool FamilyTree::placeIsFree(CharacterToken *probe, QPointF place,
                             const QList<QGraphicsItem *> &near) const
{
    probe->setPos(place);
    const QRectF box(place, tokenSize);
    for (const QGraphicsItem *item : near) {
        // A cell's bounds are the area it stands for; it has no shape.
        if (!TreeCells::isCell(item) && item->sceneBoundingRect().intersects(box) &&
            probe->collidesWithItem(item, Qt::IntersectsItemShape))
            return false;
    }
    return true;
}

void FamilyTree::placeToken(CharacterToken *token)
{
    // Find the place first, with the token outside the scene and silent: an
    // unplaced token has no lines, so its trial places move nothing else.
    QPointF place;
    {
        const QSignalBlocker silent(token);
        QList<QGraphicsItem *> near;
        const auto enterRow = [this, &near](const QRectF &rowArea) {
            near = scene->items(rowArea, Qt::IntersectsItemBoundingRect);
            near.removeIf(TreeCells::isCell);
            // Tokens first: their boxes are quick to test and fill most places.
            std::stable_partition(near.begin(), near.end(), [](const QGraphicsItem *item) {
                return item->type() == CharacterToken::Type;
            });
        };
        place = placement.findFreePlace(
            [this, token, &near](QPointF trial) { return placeIsFree(token, trial, near); },
            enterRow);
        token->setPos(0, 0);
    }
    placeTokenAt(token, place);
}

void FamilyTree::placeTokenAt(CharacterToken *token, QPointF place)
{
    token->setPos(place);
    cells.add(token);
    coverInScene(token);
    tokenPlaces.insert(token->character->id, place);
    tokenMap.insert(token->character->id, token);
    fitIndexDepth();
}

// Whether box (grown by clearance on every side) overlaps no token but except.
bool FamilyTree::isClear(const QRectF &box, const CharacterToken *except, qreal clearance) const
{
    const QRectF room = box.adjusted(-clearance, -clearance, clearance, clearance);
    const QList<QGraphicsItem *> near = scene->items(room, Qt::IntersectsItemBoundingRect);
    return std::none_of(near.cbegin(), near.cend(), [&](const QGraphicsItem *item) {
        return item != except && item->type() == CharacterToken::Type &&
               item->sceneBoundingRect().intersects(room);
    });
}

// The clear place nearest to wanted in its row, one token and gap at a time
// to the right and left in turn.
QPointF FamilyTree::clearPlaceInRow(QPointF wanted, const CharacterToken *except,
                                    qreal clearance) const
{
    const qreal pitch = tokenSize.width() + 20;
    for (int k = 0;; ++k) {
        for (const int side : {1, -1}) {
            if (k == 0 && side < 0)
                continue;
            const QPointF place(wanted.x() + side * k * pitch, wanted.y());
            if (isClear(QRectF(place, tokenSize), except, clearance))
                return place;
        }
    }
}

void FamilyTree::placeBelowParents(const QString &childId)
{
    const Character *record = CharacterRegistry::find(records, childId);
    CharacterToken *child = tokenMap.value(childId);
    if (!record || !child)
        return;
    QList<const CharacterToken *> parents;
    for (const QString &id : {record->fatherId, record->motherId}) {
        if (const CharacterToken *parent = tokenMap.value(id))
            parents.append(parent);
    }
    if (parents.isEmpty())
        return;
    qreal middle = 0;
    qreal bottom = parents.first()->pos().y() + tokenSize.height();
    for (const CharacterToken *parent : std::as_const(parents)) {
        middle += bottomOf(parent).x() / parents.size();
        bottom = qMax(bottom, parent->pos().y() + tokenSize.height());
    }
    // A row below, room enough for the couple's bar and the line's turn.
    constexpr qreal rowGap = 100;
    const QPointF wanted(middle - tokenSize.width() / 2, bottom + rowGap);
    child->setPos(clearPlaceInRow(wanted, child, 10));
}

void FamilyTree::placeBesideSpouse(const QString &movedId, const QString &spouseId)
{
    CharacterToken *moved = tokenMap.value(movedId);
    const CharacterToken *spouse = tokenMap.value(spouseId);
    if (!moved || !spouse || isClear(moved->sceneBoundingRect(), moved, 0))
        return;
    const QPointF right(spouse->pos().x() + tokenSize.width() + 20, spouse->pos().y());
    moved->setPos(clearPlaceInRow(right, moved, 0));
}

void FamilyTree::applyPositions(const QHash<QString, QPointF> &topLeft)
{
    // Silent moves and one pass over the lines at the end, instead of a
    // re-routing of each token's lines at each of its moves.
    // The scene rect grows once, to the union of the new places.
    QRectF covered = sceneExtent;
    for (auto it = topLeft.cbegin(); it != topLeft.cend(); ++it) {
        CharacterToken *token = tokenMap.value(it.key());
        if (!token)
            continue;
        {
            const QSignalBlocker silent(token);
            token->setPos(*it);
        }
        cells.moved(token);
        covered |= QRectF(*it, tokenSize);
    }
    cover(covered);
    rerouteAllLines();
}

void FamilyTree::setLinePath(QGraphicsPathItem *line, const QPainterPath &path)
{
    if (line->path() == path)
        return;
    placement.released(line->sceneBoundingRect());
    if (auto *drawn = dynamic_cast<LineItem *>(line))
        drawn->setRoute(path);
    else
        line->setPath(path);
    cells.moved(line);
    coverInScene(line);
}

void FamilyTree::deleteLine(QGraphicsPathItem *line)
{
    placement.released(line->sceneBoundingRect());
    cells.remove(line);
    delete line;
}

void FamilyTree::drawSpouseLine(const QString &char1Id, const QString &char2Id)
{
    const CharacterToken *first = tokenMap.value(char1Id);
    const CharacterToken *second = tokenMap.value(char2Id);
    if (!first || !second)
        return;
    const QString key = storedPairKey(char1Id, char2Id);
    if (!key.isEmpty()) {
        routeSpouseLine(key);
        return;
    }
    const QString newKey = pairKey(char1Id, char2Id);
    const QPainterPath path =
        LineRoutes::toPath(LineRoutes::spouseRoute(bottomOf(first), bottomOf(second)));
    QGraphicsPathItem *line = addLine(path);
    spouseLines.insert(newKey, line);
    spouseLineIndex.setMembers(newKey, {char1Id, char2Id});
    fitIndexDepth();
    rerouteChildLinesOf(char1Id, char2Id);
}

void FamilyTree::routeSpouseLine(const QString &pairKey)
{
    QGraphicsPathItem *line = spouseLines.value(pairKey);
    const qsizetype split = pairKey.indexOf(QLatin1Char('\n'));
    const CharacterToken *first = tokenMap.value(pairKey.left(split));
    const CharacterToken *second = tokenMap.value(pairKey.mid(split + 1));
    if (!line || !first || !second)
        return;
    setLinePath(line,
                LineRoutes::toPath(LineRoutes::spouseRoute(bottomOf(first), bottomOf(second))));
}

void FamilyTree::drawParentLine(const QString &char1Id, const QString &char2Id)
{
    routeParentLineFrom(char1Id, char2Id);
}

// The route a child's line has whenever the tree is at rest: from the father
// when there is one, else from the mother (both together give the couple's
// start either way).
void FamilyTree::routeParentLine(const QString &childId)
{
    const Character *record = CharacterRegistry::find(records, childId);
    if (!record)
        return;
    if (!record->fatherId.isEmpty())
        routeParentLineFrom(childId, record->fatherId);
    else if (!record->motherId.isEmpty())
        routeParentLineFrom(childId, record->motherId);
}

// The line leaves the parents whose tokens are there: the middle of the
// couple's bar when both are, the one parent's bottom when only one is (the
// other comes from outside), parentId's when the record names neither. A
// couple that no spouse line joins gets its bar drawn with the line.
void FamilyTree::routeParentLineFrom(const QString &childId, const QString &parentId)
{
    const Character *record = CharacterRegistry::find(records, childId);
    if (!record)
        return;
    QGraphicsPathItem *line = parentLines.value(childId);
    // The line depends on these tokens, whether or not it can be routed now.
    const auto indexLine = [&] {
        QStringList members{childId, parentId};
        for (const QString &id : {record->fatherId, record->motherId}) {
            if (!id.isEmpty() && !members.contains(id))
                members.append(id);
        }
        parentLineIndex.setMembers(childId, members);
    };
    if (line)
        indexLine();

    const CharacterToken *child = tokenMap.value(childId);
    if (!child)
        return;
    const bool named = !record->fatherId.isEmpty() || !record->motherId.isEmpty();
    const CharacterToken *father = named ? tokenMap.value(record->fatherId) : nullptr;
    const CharacterToken *mother = named ? tokenMap.value(record->motherId) : nullptr;
    if (!named)
        father = tokenMap.value(parentId);
    if (!father && !mother)
        return;
    const QPointF end = LineRoutes::topCentre(child->pos(), tokenSize);
    QPainterPath path;
    if (father && mother) {
        const QPointF start = LineRoutes::coupleStart(bottomOf(father), bottomOf(mother));
        const QPolygonF route = LineRoutes::parentRoute(start, end);
        if (storedPairKey(record->fatherId, record->motherId).isEmpty())
            path = LineRoutes::toPath(LineRoutes::spouseRoute(bottomOf(father), bottomOf(mother)),
                                      route);
        else
            path = LineRoutes::toPath(route);
    } else {
        path = LineRoutes::toPath(LineRoutes::parentRoute(bottomOf(father ? father : mother), end));
    }
    if (line) {
        setLinePath(line, path);
    } else {
        QGraphicsPathItem *added = addLine(path);
        parentLines.insert(childId, added);
        indexLine();
        fitIndexDepth();
    }
}

// The lines of the children of a couple whose spouse line came or went: they
// carry the couple's bar exactly while there is none.
void FamilyTree::rerouteChildLinesOf(const QString &oneId, const QString &otherId)
{
    const QStringList lines = parentLineIndex.linesOf(oneId);
    for (const QString &child : lines) {
        const Character *record = CharacterRegistry::find(records, child);
        if (record && ((record->fatherId == oneId && record->motherId == otherId) ||
                       (record->fatherId == otherId && record->motherId == oneId)))
            routeParentLine(child);
    }
}

void FamilyTree::tokenMoved(CharacterToken *token)
{
    const QScopedValueRollback<CharacterToken *> moving(movingToken, token);
    updateAllLines();
}

void FamilyTree::updateAllLines()
{
    if (movingToken)
        tokenWasMoved(movingToken);
    else
        rerouteAllLines();
}

void FamilyTree::tokenWasMoved(CharacterToken *token)
{
    const QString id = token->character->id;
    // A token that is still being placed has no lines yet.
    if (tokenMap.value(id) != token)
        return;
    cells.moved(token);
    coverInScene(token);
    const QPointF now = token->pos();
    const auto known = tokenPlaces.find(id);
    if (known == tokenPlaces.end()) {
        placement.forget();
        tokenPlaces.insert(id, now);
    } else if (*known != now) {
        placement.released(QRectF(*known, tokenSize));
        *known = now;
    }
    rerouteLinesOf(id);
}

void FamilyTree::rerouteLinesOf(const QString &characterId)
{
    const QStringList children = parentLineIndex.linesOf(characterId);
    for (const QString &child : children)
        routeParentLine(child);
    const QStringList pairs = spouseLineIndex.linesOf(characterId);
    for (const QString &pair : pairs)
        routeSpouseLine(pair);
}

// Called other than by a moving token: trust nothing that was remembered.
void FamilyTree::rerouteAllLines()
{
    placement.forget();
    tokenPlaces.clear();
    for (auto it = tokenMap.cbegin(); it != tokenMap.cend(); ++it)
        tokenPlaces.insert(it.key(), it.value()->pos());
    const QStringList children = parentLines.keys();
    for (const QString &child : children)
        routeParentLine(child);
    const QStringList pairs = spouseLines.keys();
    for (const QString &pair : pairs)
        routeSpouseLine(pair);
}

void FamilyTree::removeSpouses(const QString &characterId)
{
    Character *record = CharacterRegistry::find(records, characterId);
    if (!record)
        return;
    const QStringList spouses = record->spouseIds;
    for (const QString &spouseId : spouses) {
        if (Character *spouse = CharacterRegistry::find(records, spouseId))
            spouse->spouseIds.removeAll(characterId);
        const QString key = storedPairKey(characterId, spouseId);
        if (key.isEmpty())
            continue;
        deleteLine(spouseLines.take(key));
        spouseLineIndex.remove(key);
        rerouteChildLinesOf(characterId, spouseId);
    }
    record->spouseIds.clear();
}

void FamilyTree::removeParents(const QString &characterId)
{
    Character *record = CharacterRegistry::find(records, characterId);
    if (!record)
        return;
    if ((!record->fatherId.isEmpty() || !record->motherId.isEmpty()) &&
        parentLines.contains(characterId)) {
        deleteLine(parentLines.take(characterId));
        parentLineIndex.remove(characterId);
    }
    record->motherId.clear();
    record->fatherId.clear();
}

void FamilyTree::removeCharacter(const QString &characterId)
{
    removeLinesOf(characterId);
    const QStringList children = parentLineIndex.linesOf(characterId);
    for (const QString &child : children) {
        // The line hangs from a parent left in the tree, else it goes.
        const Character *record = CharacterRegistry::find(records, child);
        if (record &&
            (tokenMap.contains(record->fatherId) || tokenMap.contains(record->motherId))) {
            routeParentLine(child);
            continue;
        }
        if (QGraphicsPathItem *line = parentLines.take(child))
            deleteLine(line);
        parentLineIndex.remove(child);
    }

    CharacterToken *token = tokenMap.take(characterId);
    tokenPlaces.remove(characterId);
    if (!token)
        return;
    placement.released(token->sceneBoundingRect());
    cells.remove(token);
    delete token;
}

QStringList FamilyTree::spouseLinesOf(const QString &characterId) const
{
    QStringList keys = spouseLineIndex.linesOf(characterId);
    keys.sort();
    return keys;
}

void FamilyTree::removeLinesOf(const QString &characterId)
{
    const QStringList pairs = spouseLineIndex.linesOf(characterId);
    for (const QString &pair : pairs) {
        if (QGraphicsPathItem *line = spouseLines.take(pair))
            deleteLine(line);
        spouseLineIndex.remove(pair);
    }
    if (QGraphicsPathItem *own = parentLines.take(characterId))
        deleteLine(own);
    parentLineIndex.remove(characterId);
}

QList<QGraphicsItem *> FamilyTree::findTokens(const QList<Character *> &characters,
                                              const QString &text) const
{
    QList<QGraphicsItem *> exact;
    QList<QGraphicsItem *> partial;
    if (text.isEmpty())
        return exact;
    for (const Character *character : characters) {
        CharacterToken *token = tokenMap.value(character->id);
        if (!token)
            continue;
        const QString script = ::scriptId(*character);
        const auto equal = [&text](const QString &field) {
            return QString::compare(field, text, Qt::CaseInsensitive) == 0;
        };
        const auto holds = [&text](const QString &field) {
            return field.contains(text, Qt::CaseInsensitive);
        };
        if (equal(script) || equal(character->id) || equal(character->name))
            exact.append(token);
        else if (holds(script) || holds(character->id) || holds(character->name))
            partial.append(token);
    }
    return exact + partial;
}
