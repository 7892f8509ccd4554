#pragma once

#include <QGraphicsPathItem>

// A connector line: a QGraphicsPathItem with the line's path and pen, whose
// shape and bounds are the stroked path as Qt gives them (so places and
// collisions are decided on them), but which Qt never paints: its straight
// segments are filled, each as the rectangle as wide as the pen that its
// stroke covers, by the cell of lines that holds it. A change of route asks
// the views to repaint only the strips the segments leave and take, not the
// union of an L's bounds, and painting fills a few rectangles instead of
// stroking a path.
class LineItem : public QGraphicsPathItem
{
public:
    LineItem(const QPainterPath &path, const QPen &pen);

    // Gives the line a new path; use this rather than setPath().
    void setRoute(const QPainterPath &path);

    // The stroked path, made when first asked for and then kept for the
    // route: Qt strokes it afresh at every call, and every look-up of the
    // items under a point asks each line whose bounds hold the point. Most
    // lines are never asked, so it is not kept before.
    QPainterPath shape() const override;
    // The bounds of the stroked path, as Qt gives them, without keeping the
    // stroke: every line is asked for these as soon as it is made.
    QRectF boundingRect() const override;
    // The rectangles the segments fill, in scene coordinates.
    QList<QRectF> strips() const;
    // Fills, in the coordinates of the line's parent, the strips that meet
    // area there.
    void paintStrips(QPainter *painter, const QRectF &area) const;

    // Only points on a segment's strip can be on the stroke.
    bool contains(const QPointF &point) const override;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    // Asks the views of the line's scene to repaint the strips of route.
    void repaintStrips(const QPainterPath &route) const;

    mutable QPainterPath stroke;
    mutable QRectF bounds;
    mutable bool strokeKnown = false;
    mutable bool boundsKnown = false;
};
