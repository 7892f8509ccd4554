#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <functional>

// Where a new token goes: the first free place, row by row from the top
// (rows 80 apart), left to right in steps of 20 from x = 0 to x = 500.
//
// The search remembers the first row that may still have room: rows above it
// were found full, and stay full while things are only added. Whatever leaves
// a place (a token or line that moves or goes away) must be reported with
// released(), which lets the next search start high enough again. The result
// is always the first free place a scan from the top would find.
class TokenPlacement
{
public:
    static constexpr qreal step = 20.0;
    static constexpr qreal lastX = 500.0;
    static constexpr qreal rowHeight = 80.0;

    // isFree(place) tells whether a token with its top-left corner at place
    // would collide with nothing.
    using IsFree = std::function<bool(QPointF place)>;
    // Told of each row (by its y, with the area its trial boxes cover) before
    // its places are tried, so a caller can gather the row's items once.
    using EnterRow = std::function<void(const QRectF &rowArea)>;

    explicit TokenPlacement(QSizeF tokenSize);

    QPointF findFreePlace(const IsFree &isFree, const EnterRow &enterRow = {});

    // Something covering sceneRect has moved away or been removed.
    void released(const QRectF &sceneRect);
    // Nothing is known any more (a cleared scene, a wholesale change).
    void forget() { openRow = 0; }

    int firstOpenRow() const { return openRow; }

private:
    QSizeF tokenSize;
    int openRow = 0;
};
