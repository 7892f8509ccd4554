#include "familytree/lineitem.h"

#include "familytree/treecells.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

// One straight segment of a line, drawn as the rectangle its stroke covers
// (square caps: half the pen's width beyond both ends). It has no shape, so
// nothing ever collides with it or finds it under the pointer: the line
// itself answers for both.
class LineSegment : public QGraphicsItem
{
public:
    using QGraphicsItem::QGraphicsItem;

    void setRect(const QRectF &rect)
    {
        if (rect == area)
            return;
        prepareGeometryChange();
        area = rect;
    }
    void setBrush(const QBrush &brush) { fill = brush; }

    QRectF boundingRect() const override { return area; }
    QPainterPath shape() const override { return QPainterPath(); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        painter->fillRect(area, fill);
    }

private:
    QRectF area;
    QBrush fill;
};

LineItem::LineItem(const QPainterPath &path, const QPen &pen)
    : QGraphicsPathItem(path)
{
    setPen(pen);
    // Bounds or stroke asked for with the default pen are not the line's.
    strokeKnown = boundsKnown = false;
    stroke = QPainterPath();
    setFlag(ItemHasNoContents);
    placeSegments();
}

void LineItem::setRoute(const QPainterPath &path)
{
    if (path == this->path())
        return;
    // Forgotten first: Qt asks for the bounds of the old path before it
    // takes the new one, and for the new bounds after.
    strokeKnown = false;
    boundsKnown = false;
    stroke = QPainterPath();
    setPath(path);
    placeSegments();
    TreeCell::memberChanged(this);
}

QList<QRectF> LineItem::strips() const
{
    QList<QRectF> rects;
    rects.reserve(segments.size());
    const QPointF offset = scenePos();
    for (const LineSegment *segment : segments)
        rects.append(segment->boundingRect().translated(offset));
    return rects;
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
    const bool onStrip =
        std::any_of(segments.cbegin(), segments.cend(), [&point](const LineSegment *segment) {
            return segment->boundingRect().contains(point);
        });
    return onStrip && shape().contains(point);
}

void LineItem::placeSegments()
{
    const QPainterPath &route = path();
    const qsizetype count = qMax(0, route.elementCount() - 1);
    while (segments.size() > count)
        delete segments.takeLast();
    const qreal half = pen().widthF() / 2;
    for (int i = 0; i < count; ++i) {
        if (i == segments.size()) {
            auto *segment = new LineSegment(this);
            segment->setBrush(pen().brush());
            segments.append(segment);
        }
        const QRectF along =
            QRectF(QPointF(route.elementAt(i)), QPointF(route.elementAt(i + 1))).normalized();
        segments.at(i)->setRect(along.adjusted(-half, -half, half, half));
    }
}
