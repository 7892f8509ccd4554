#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <map>

// Where a new token goes: the first free place, row by row from the top
// (rows 80 apart), left to right in steps of 20 from x = 0 to x = 500.
//
// The search remembers what it found full: every row above the one where it
// last found room, place by place. Whatever leaves a place (a token or line
// that moves or goes away) must be reported with released(), which marks the
// places of the rows above whose trial boxes it reached as worth trying
// again; the next search tries only those there, from the top, before going
// on where it last found room. Adding things never frees a place, so the
// result is always the first free place a scan from the top would find.
class TokenPlacement
{
public:
    static constexpr qreal step = 20.0;
    static constexpr qreal lastX = 500.0;
    static constexpr qreal rowHeight = 80.0;
    static constexpr int placesPerRow = int(lastX / step) + 1;

    // isFree(place) tells whether a token with its top-left corner at place
    // would collide with nothing.
    using IsFree = std::function<bool(QPointF place)>;
    // Told of each row (by its y, with the area the trial boxes about to be
    // tried cover) before its places are tried, so a caller can gather the
    // row's items once.
    using EnterRow = std::function<void(const QRectF &rowArea)>;

    explicit TokenPlacement(QSizeF tokenSize);

    QPointF findFreePlace(const IsFree &isFree, const EnterRow &enterRow = {});

    // Something covering sceneRect has moved away or been removed.
    void released(const QRectF &sceneRect);
    // Nothing is known any more (a cleared scene, a wholesale change).
    void forget();

    // The first row the next search tries.
    int firstOpenRow() const;

private:
    QRectF trialArea(int row, quint32 places) const;

    QSizeF tokenSize;
    // Rows above openRow were found full, except the places marked here (bit
    // i: x = i * step) of the rows something was released from since.
    int openRow = 0;
    std::map<int, quint32> reopened;
};
