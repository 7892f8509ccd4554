#include "familytree/treecells.h"

#include "familytree/charactertoken.h"
#include "familytree/lineitem.h"
#include "familytree/tokenhalo.h"

#include <QGraphicsScene>
#include <QStyleOptionGraphicsItem>
#include <QVarLengthArray>

#include <algorithm>

#include <cmath>

// Every cell has contents (a cell of tokens paints nothing) because Qt
// passes over the children of a containing item that misses a repaint only
// when the item itself would be painted.
TreeCell::TreeCell(const QRectF &bounds)
    : bounds(bounds)
{
    setFlag(ItemContainsChildrenInShape);
    setAcceptedMouseButtons(Qt::NoButton);
}

// The exposed area is asked for, so that a repaint of a strip or two does
// not fill every strip of the cell.
void TreeCell::setPaintsLines()
{
    paintsLines = true;
    setFlag(ItemUsesExtendedStyleOption);
}

void TreeCell::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    if (!paintsLines)
        return;
    const QRectF area = option->exposedRect;
    const QList<QGraphicsItem *> children = childItems();
    for (const QGraphicsItem *child : children) {
        if (const auto *line = dynamic_cast<const LineItem *>(child))
            line->paintStrips(painter, area);
    }
}

bool TreeCell::collidesWithPath(const QPainterPath &path, Qt::ItemSelectionMode mode) const
{
    if (mode == Qt::ContainsItemShape || mode == Qt::ContainsItemBoundingRect)
        return path.contains(bounds);
    return path.intersects(bounds);
}

void TreeCell::changed() const
{
    stale = true;
    ++changeCount;
}

void TreeCell::memberMoved(QGraphicsItem *member)
{
    QGraphicsItem *parent = member->parentItem();
    if (parent && TreeCells::isCell(parent) && static_cast<TreeCell *>(parent)->owner)
        static_cast<TreeCell *>(parent)->owner->moved(member);
}

void TreeCell::memberChanged(const QGraphicsItem *member)
{
    const QGraphicsItem *parent = member->parentItem();
    if (parent && TreeCells::isCell(parent))
        static_cast<const TreeCell *>(parent)->changed();
}

QVariant TreeCell::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemChildAddedChange || change == ItemChildRemovedChange)
        changed();
    return QGraphicsItem::itemChange(change, value);
}

const TreeCell::Drawing &TreeCell::drawing() const
{
    if (!stale)
        return cache;
    stale = false;
    cache = Drawing();
    const QList<QGraphicsItem *> children = childItems();
    for (const QGraphicsItem *child : children) {
        if (child->type() == CharacterToken::Type) {
            const auto *token = static_cast<const CharacterToken *>(child);
            Drawing::Token drawn;
            drawn.box = token->sceneBoundingRect();
            if (token->isHighlighted())
                drawn.marks |= Drawing::Highlighted;
            if (TokenHalo::isShown(token, TokenHalo::DropTarget))
                drawn.marks |= Drawing::DropTarget;
            if (TokenHalo::isShown(token, TokenHalo::Found))
                drawn.marks |= Drawing::Found;
            cache.tokens.append(drawn);
            cache.tokenBounds |= drawn.box;
        } else if (const auto *line = dynamic_cast<const LineItem *>(child)) {
            const QList<QRectF> strips = line->strips();
            for (const QRectF &strip : strips) {
                cache.strips.append(strip);
                cache.bounds |= strip;
            }
        }
    }
    // Room for the rings around marked tokens.
    cache.bounds |= cache.tokenBounds.adjusted(-8, -8, 8, 8);
    return cache;
}

QRectF TreeCells::tokenBounds() const
{
    QRectF bounds;
    for (const TreeCell *cell : cells)
        bounds |= cell->drawing().tokenBounds;
    return bounds;
}

namespace {

QHash<const QGraphicsScene *, const TreeCells *> &cellsOfScenes()
{
    static QHash<const QGraphicsScene *, const TreeCells *> known;
    return known;
}

} // namespace

TreeCells::~TreeCells()
{
    if (scene)
        cellsOfScenes().remove(scene);
    // The scene may outlive this: its cells must not report here.
    for (TreeCell *cell : std::as_const(cells))
        cell->owner = nullptr;
}

void TreeCells::setScene(QGraphicsScene *scene)
{
    if (this->scene)
        cellsOfScenes().remove(this->scene);
    this->scene = scene;
    if (scene)
        cellsOfScenes().insert(scene, this);
}

const TreeCells *TreeCells::of(const QGraphicsScene *scene)
{
    return cellsOfScenes().value(scene);
}

// A token's cell is the area of its centre, so a box holding point belongs to
// the cell of point's area or of one next to it. The scene's look-up of a
// point tests each item's bounds against the pixel there, and lists the
// items of a later cell above those of an earlier one and, within a cell,
// a later child above an earlier one.
QList<QGraphicsItem *> TreeCells::tokensAt(QPointF point) const
{
    const QRectF pixel(point, QSizeF(1, 1));
    const int x = int(std::floor(point.x() / cellWidth));
    const int y = int(std::floor(point.y() / cellHeight));
    struct Found
    {
        quint64 serial;
        qsizetype index;
        QGraphicsItem *token;
    };
    QVarLengthArray<Found, 4> found;
    for (int column = x - 1; column <= x + 1; ++column) {
        for (int row = y - 1; row <= y + 1; ++row) {
            const TreeCell *cell = cells.value({column, row, column, row, false, false});
            if (!cell)
                continue;
            const QList<QGraphicsItem *> members = cell->childItems();
            for (qsizetype i = 0; i < members.size(); ++i) {
                QGraphicsItem *member = members.at(i);
                if (member->type() == CharacterToken::Type &&
                    member->sceneBoundingRect().intersects(pixel))
                    found.append({cell->serial, i, member});
            }
        }
    }
    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        return a.serial != b.serial ? a.serial > b.serial : a.index > b.index;
    });
    QList<QGraphicsItem *> tokens;
    tokens.reserve(found.size());
    for (const Found &each : found)
        tokens.append(each.token);
    return tokens;
}

QGraphicsItem *TreeCells::topTokenAt(QPointF point, const QGraphicsItem *except) const
{
    const QList<QGraphicsItem *> tokens = tokensAt(point);
    for (QGraphicsItem *token : tokens) {
        if (token != except)
            return token;
    }
    return nullptr;
}

TreeCells::Key TreeCells::keyOf(const QGraphicsItem *item)
{
    return keyOf(item->sceneBoundingRect(), item->type() != CharacterToken::Type);
}

TreeCells::Key TreeCells::keyOf(const QRectF &bounds, bool line)
{
    const auto column = [](qreal x) { return int(std::floor(x / cellWidth)); };
    const auto row = [](qreal y) { return int(std::floor(y / cellHeight)); };
    const QPointF centre = bounds.center();
    const int x = column(centre.x());
    const int y = row(centre.y());
    const QRectF area(x * cellWidth, y * cellHeight, cellWidth, cellHeight);
    const qreal marginX = reach * cellWidth;
    const qreal marginY = reach * cellHeight;
    if (area.adjusted(-marginX, -marginY, marginX, marginY).contains(bounds))
        return {x, y, x, y, false, line};
    const auto spanColumn = [&column](qreal x) {
        return int(std::floor(qreal(column(x)) / spanColumns));
    };
    return {spanColumn(bounds.left()),
            row(bounds.top()),
            spanColumn(bounds.right()),
            row(bounds.bottom()),
            true,
            line};
}

// Two pixels more on every side: a look-up of a point tests the pixel there
// against a member's bounds, and so can meet a member a pixel away.
QRectF TreeCells::boundsOf(const Key &key)
{
    QRectF bounds;
    if (key.span) {
        const qreal bandWidth = spanColumns * cellWidth;
        bounds = QRectF(QPointF(key.left * bandWidth, key.top * cellHeight),
                        QPointF((key.right + 1) * bandWidth, (key.bottom + 1) * cellHeight));
    } else {
        const qreal marginX = reach * cellWidth;
        const qreal marginY = reach * cellHeight;
        bounds = QRectF(key.left * cellWidth, key.top * cellHeight, cellWidth, cellHeight)
                     .adjusted(-marginX, -marginY, marginX, marginY);
    }
    return bounds.adjusted(-2, -2, 2, 2);
}

TreeCell *TreeCells::cellAt(const Key &key)
{
    TreeCell *&cell = cells[key];
    if (!cell) {
        cell = new TreeCell(boundsOf(key));
        cell->serial = ++made;
        cell->owner = this;
        if (key.lines) {
            cell->setZValue(1);
            cell->setPaintsLines();
        }
        scene->addItem(cell);
        keys.insert(cell, key);
    }
    return cell;
}

// A cell left empty stays while the tree has members elsewhere: taking it
// out of the scene, and making it again when its area next gets a member,
// would repaint the whole area each time. An empty tree leaves an empty
// scene.
void TreeCells::leave()
{
    if (--memberCount > 0)
        return;
    for (TreeCell *each : std::as_const(cells)) {
        scene->removeItem(each);
        delete each;
    }
    clear();
}

void TreeCells::add(QGraphicsItem *item)
{
    // The place is known before the item is in the scene: no parent yet.
    TreeCell *cell = cellAt(keyOf(item));
    ++memberCount;
    item->setParentItem(cell);
}

void TreeCells::moved(QGraphicsItem *item)
{
    auto *from = static_cast<TreeCell *>(item->parentItem());
    if (!from || !isCell(from))
        return;
    const Key key = keyOf(item);
    if (keys.value(from) == key)
        return;
    TreeCell *to = cellAt(key);
    item->setParentItem(to);
}

void TreeCells::remove(QGraphicsItem *item)
{
    auto *cell = static_cast<TreeCell *>(item->parentItem());
    scene->removeItem(item);
    if (cell && isCell(cell))
        leave();
}
