#include "familytree/tokenplacement.h"

#include <QtGlobal>

#include <cmath>

namespace {

constexpr quint32 allPlaces = (quint32(1) << TokenPlacement::placesPerRow) - 1;

} // namespace

TokenPlacement::TokenPlacement(QSizeF tokenSize)
    : tokenSize(tokenSize)
{}

QRectF TokenPlacement::trialArea(int row, quint32 places) const
{
    int first = 0;
    while (!(places & (quint32(1) << first)))
        ++first;
    int last = placesPerRow - 1;
    while (!(places & (quint32(1) << last)))
        --last;
    return QRectF(first * step, row * rowHeight, (last - first) * step + tokenSize.width(),
                  tokenSize.height());
}

QPointF TokenPlacement::findFreePlace(const IsFree &isFree, const EnterRow &enterRow)
{
    // The places that may have room again, from the top.
    for (auto it = reopened.begin(); it != reopened.end() && it->first < openRow;) {
        const int row = it->first;
        quint32 &places = it->second;
        if (enterRow)
            enterRow(trialArea(row, places));
        for (int i = 0; i < placesPerRow; ++i) {
            const quint32 bit = quint32(1) << i;
            if (!(places & bit))
                continue;
            const QPointF place(i * step, row * rowHeight);
            // A free place stays marked: until a token takes it, it is still
            // the answer.
            if (isFree(place))
                return place;
            places &= ~bit;
        }
        it = reopened.erase(it);
    }

    for (int row = openRow;; ++row) {
        const qreal y = row * rowHeight;
        if (enterRow)
            enterRow(trialArea(row, allPlaces));
        for (int i = 0; i < placesPerRow; ++i) {
            const QPointF place(i * step, y);
            if (isFree(place)) {
                openRow = row;
                // Rows from here down are searched whole.
                reopened.erase(reopened.lower_bound(row), reopened.end());
                return place;
            }
        }
    }
}

void TokenPlacement::released(const QRectF &sceneRect)
{
    // One unit of slack on every side: collisions are decided on stroked
    // shapes, and a place tried once too often costs little.
    constexpr qreal slack = 1.0;
    const qreal left = sceneRect.left() - slack;
    const qreal right = sceneRect.right() + slack;
    if (right < 0 || left > lastX + tokenSize.width())
        return;
    // The first row whose trial boxes (y .. y + height) reach down to the
    // rect, and the last one they reach up to; rows from openRow on are
    // searched whole anyway.
    const qreal reach = sceneRect.top() - slack - tokenSize.height();
    const int firstRow = qMax(0, int(std::floor(reach / rowHeight)) + 1);
    const int lastRow =
        qMin(openRow - 1, int(std::floor((sceneRect.bottom() + slack) / rowHeight)));
    if (firstRow > lastRow)
        return;
    quint32 places = 0;
    for (int i = 0; i < placesPerRow; ++i) {
        const qreal x = i * step;
        if (x <= right && x + tokenSize.width() >= left)
            places |= quint32(1) << i;
    }
    if (!places)
        return;
    for (int row = firstRow; row <= lastRow; ++row)
        reopened[row] |= places;
}

void TokenPlacement::forget()
{
    openRow = 0;
    reopened.clear();
}

int TokenPlacement::firstOpenRow() const
{
    if (!reopened.empty() && reopened.begin()->first < openRow)
        return reopened.begin()->first;
    return openRow;
}
