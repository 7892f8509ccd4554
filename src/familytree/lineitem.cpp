#include "familytree/lineitem.h"

#include "familytree/treecells.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QPen>

namespace {

// Calls strip(rect) for each straight segment of route with the rectangle,
// in item coordinates, that a stroke half wide on each side covers (square
// caps: half beyond both ends as well).
template <typename Strip> bool forEachStrip(const QPainterPath &route, qreal half, Strip strip)
{
    const int count = route.elementCount();
    for (int i = 0; i + 1 < count; ++i) {
        // A move starts the next piece of the path: no segment leads to it.
        if (route.elementAt(i + 1).isMoveTo())
            continue;
        const QRectF along =
            QRectF(QPointF(route.elementAt(i)), QPointF(route.elementAt(i + 1))).normalized();
        if (strip(along.adjusted(-half, -half, half, half)))
            return true;
    }
    return false;
}

} // namespace

LineItem::LineItem(const QPainterPath &path, const QPen &pen)
    : QGraphicsPathItem(path)
{
    setPen(pen);
    // Bounds or stroke asked for with the default pen are not the line's.
    strokeKnown = boundsKnown = false;
    stroke = QPainterPath();
    setFlag(ItemHasNoContents);
}

void LineItem::setRoute(const QPainterPath &path)
{
    const QPainterPath old = this->path();
    if (path == old)
        return;
    // Forgotten first: Qt asks for the bounds of the old path before it
    // takes the new one, and for the new bounds after.
    strokeKnown = false;
    boundsKnown = false;
    stroke = QPainterPath();
    setPath(path);
    repaintStrips(old);
    repaintStrips(path);
    TreeCell::memberChanged(this);
}

QList<QRectF> LineItem::strips() const
{
    QList<QRectF> rects;
    rects.reserve(qMax(0, path().elementCount() - 1));
    const QPointF offset = scenePos();
    forEachStrip(path(), pen().widthF() / 2, [&](const QRectF &strip) {
        rects.append(strip.translated(offset));
        return false;
    });
    return rects;
}

void LineItem::paintStrips(QPainter *painter, const QRectF &area) const
{
    const QRectF local = area.translated(-pos());
    if (!boundingRect().intersects(local))
        return;
    const QBrush fill = pen().brush();
    const QPointF offset = pos();
    forEachStrip(path(), pen().widthF() / 2, [&](const QRectF &strip) {
        if (strip.intersects(local))
            painter->fillRect(strip.translated(offset), fill);
        return false;
    });
}

void LineItem::repaintStrips(const QPainterPath &route) const
{
    QGraphicsScene *scene = this->scene();
    if (!scene)
        return;
    const QPointF offset = scenePos();
    forEachStrip(route, pen().widthF() / 2, [&](const QRectF &strip) {
        scene->update(strip.translated(offset));
        return false;
    });
}

QVariant LineItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // Qt repaints nothing for an item without contents that comes or goes:
    // its strips are repainted in the scene it leaves and in the one it
    // enters.
    if (change == ItemSceneChange || change == ItemSceneHasChanged)
        repaintStrips(path());
    return QGraphicsPathItem::itemChange(change, value);
}

QPainterPath LineItem::shape() const
{
    if (!strokeKnown) {
        stroke = QGraphicsPathItem::shape();
        strokeKnown = true;
    }
    return stroke;
}

QRectF LineItem::boundingRect() const
{
    if (!boundsKnown) {
        bounds =
            strokeKnown ? stroke.controlPointRect() : QGraphicsPathItem::shape().controlPointRect();
        boundsKnown = true;
    }
    return bounds;
}

bool LineItem::contains(const QPointF &point) const
{
    const bool onStrip = forEachStrip(path(), pen().widthF() / 2, [&point](const QRectF &strip) {
        return strip.contains(point);
    });
    return onStrip && shape().contains(point);
}
