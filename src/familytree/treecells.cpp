#include "familytree/treecells.h"

#include <QGraphicsScene>

#include <cmath>

TreeCell::TreeCell()
{
    setFlag(ItemHasNoContents);
    setAcceptedMouseButtons(Qt::NoButton);
}

TreeCells::Key TreeCells::keyOf(const QRectF &bounds)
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
        return {x, y, x, y};
    return {column(bounds.left()), row(bounds.top()), column(bounds.right()), row(bounds.bottom())};
}

TreeCell *TreeCells::cellAt(const Key &key)
{
    TreeCell *&cell = cells[key];
    if (!cell) {
        cell = new TreeCell();
        scene->addItem(cell);
        keys.insert(cell, key);
    }
    return cell;
}

void TreeCells::leave(TreeCell *cell)
{
    if (--cell->members > 0)
        return;
    cells.remove(keys.take(cell));
    scene->removeItem(cell);
    delete cell;
}

void TreeCells::add(QGraphicsItem *item)
{
    // The place is known before the item is in the scene: no parent yet.
    TreeCell *cell = cellAt(keyOf(item->sceneBoundingRect()));
    ++cell->members;
    item->setParentItem(cell);
}

void TreeCells::moved(QGraphicsItem *item)
{
    auto *from = static_cast<TreeCell *>(item->parentItem());
    if (!from || !isCell(from))
        return;
    const Key key = keyOf(item->sceneBoundingRect());
    if (keys.value(from) == key)
        return;
    TreeCell *to = cellAt(key);
    ++to->members;
    item->setParentItem(to);
    leave(from);
}

void TreeCells::remove(QGraphicsItem *item)
{
    auto *cell = static_cast<TreeCell *>(item->parentItem());
    scene->removeItem(item);
    if (cell && isCell(cell))
        leave(cell);
}
