#pragma once

#include <QGraphicsPathItem>

class LineSegment;

// A connector line: a QGraphicsPathItem with the line's path and pen, whose
// shape and bounds are the stroked path as Qt gives them (so places and
// collisions are decided on them), but which draws nothing itself. Its
// straight segments are drawn by child items, each a filled rectangle as
// wide as the pen, so that a change of route repaints the thin strips the
// segments leave and take, not the union of an L's bounds, and painting
// fills a few rectangles instead of stroking a path.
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

    // Only points on a segment's strip can be on the stroke.
    bool contains(const QPointF &point) const override;

private:
    void placeSegments();

    QList<LineSegment *> segments;
    mutable QPainterPath stroke;
    mutable bool strokeKnown = false;
    mutable QRectF bounds;
    mutable bool boundsKnown = false;
};
