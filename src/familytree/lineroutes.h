#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QSizeF>

// Routes of the family-tree connector lines, from token positions alone. Every
// route is an open polyline of four points: down (or up), across, down (or up).
// A path is one route, or (a child's line from parents who are not married)
// the couple's bar and the line from its middle.
namespace LineRoutes {

// Distance of a couple's bar below the lower of the two bottom edges.
constexpr qreal barDrop = 15.0;

QPointF bottomCentre(QPointF topLeft, QSizeF size);
QPointF topCentre(QPointF topLeft, QSizeF size);

// a and b are the bottom centres of the two spouses' tokens; the route runs
// from a down to the bar, across, and up to b.
QPolygonF spouseRoute(QPointF a, QPointF b);

// Where a child's line leaves a couple: the middle of the bar that a spouse
// line between the two would have (whether or not they are married).
QPointF coupleStart(QPointF fatherBottom, QPointF motherBottom);

// From start (a parent's bottom centre, or coupleStart) to end (the child's
// top centre), turning at half the height between them.
QPolygonF parentRoute(QPointF start, QPointF end);

QPainterPath toPath(const QPolygonF &route);
// The two routes as one path of two pieces: a child's line from a couple
// that no spouse line joins carries the couple's bar (first) itself.
QPainterPath toPath(const QPolygonF &first, const QPolygonF &second);

} // namespace LineRoutes
