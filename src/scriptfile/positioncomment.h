#pragma once

#include <QPointF>
#include <QString>
#include <QStringView>

// The comment that keeps a token's place in the family tree; the game
// ignores it. One line of its own inside the block: "# dynast: pos 120 80".
// Files keep the ones they have; new places go to the places file instead.
namespace PositionComment {
QString format(const QPointF &position);
// Finds the comment in text[from, to); false when there is none.
bool find(QStringView text, qint32 from, qint32 to, qint32 *start, qint32 *end, QPointF *position);
} // namespace PositionComment
