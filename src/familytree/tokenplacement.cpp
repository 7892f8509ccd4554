#include "familytree/tokenplacement.h"

#include <QtGlobal>

#include <cmath>

TokenPlacement::TokenPlacement(QSizeF tokenSize)
    : tokenSize(tokenSize)
{}

QPointF TokenPlacement::findFreePlace(const IsFree &isFree, const EnterRow &enterRow)
{
    for (int row = openRow;; ++row) {
        const qreal y = row * rowHeight;
        if (enterRow)
            enterRow(QRectF(0, y, lastX + tokenSize.width(), tokenSize.height()));
        for (qreal x = 0; x <= lastX; x += step) {
            if (isFree(QPointF(x, y))) {
                openRow = row;
                return {x, y};
            }
        }
    }
}

void TokenPlacement::released(const QRectF &sceneRect)
{
    // One unit of slack on every side: collisions are decided on stroked
    // shapes, and a row searched once too often costs little.
    constexpr qreal slack = 1.0;
    if (sceneRect.right() < -slack || sceneRect.left() > lastX + tokenSize.width() + slack)
        return;
    // The first row whose trial boxes (y .. y + height) reach down to the rect.
    const qreal reach = sceneRect.top() - slack - tokenSize.height();
    const int row = qMax(0, int(std::floor(reach / rowHeight)) + 1);
    openRow = qMin(openRow, row);
}
