#include "familytree/lineroutes.h"

#include <QtGlobal>

namespace LineRoutes {

QPointF bottomCentre(QPointF topLeft, QSizeF size)
{
    return {topLeft.x() + size.width() / 2, topLeft.y() + size.height()};
}

QPointF topCentre(QPointF topLeft, QSizeF size)
{
    return {topLeft.x() + size.width() / 2, topLeft.y()};
}

QPolygonF spouseRoute(QPointF a, QPointF b)
{
    const qreal bar = qMax(a.y(), b.y()) + barDrop;
    return QPolygonF({a, QPointF(a.x(), bar), QPointF(b.x(), bar), b});
}

QPointF coupleStart(QPointF fatherBottom, QPointF motherBottom)
{
    return {(fatherBottom.x() + motherBottom.x()) / 2,
            qMax(fatherBottom.y(), motherBottom.y()) + barDrop};
}

QPolygonF parentRoute(QPointF start, QPointF end)
{
    const qreal mid = (start.y() + end.y()) / 2;
    return QPolygonF({start, QPointF(start.x(), mid), QPointF(end.x(), mid), end});
}

QPainterPath toPath(const QPolygonF &route)
{
    if (route.isEmpty())
        return QPainterPath();
    // Started at its first point rather than moved there: an empty path that
    // is moved to a point makes room for sixteen elements, and every line
    // keeps its path.
    QPainterPath path(route.first());
    for (qsizetype i = 1; i < route.size(); ++i)
        path.lineTo(route.at(i));
    return path;
}

QPainterPath toPath(const QPolygonF &first, const QPolygonF &second)
{
    QPainterPath path = toPath(first);
    if (second.isEmpty())
        return path;
    path.moveTo(second.first());
    for (qsizetype i = 1; i < second.size(); ++i)
        path.lineTo(second.at(i));
    return path;
}

} // namespace LineRoutes
