#pragma once

#include <QHash>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <atomic>

class FamilyGraph;

namespace TreeLayout {

// The proportions (width over height) a tree is packed to when the caller
// has no view to give: a common window's.
constexpr qreal defaultAspect = 1.6;

// Lays the whole tree out: each family (persons joined by any link) in
// generation rows (assignLayers), ordered for few crossings (orderRows),
// placed (assignCoordinates) and cleared of lines through tokens
// (clearLines); then the families, each as it was laid out, packed into
// rows (packRows) so that the whole is about aspect times as wide as it is
// high, and persons without any link in a block of their own after them.
// Returns the top-left corner of every person's token by character id.
// Families are laid out on a few threads at once. When stop is given
// and turns true, the work ends soon and nothing is returned.
QHash<QString, QPointF> arrange(const FamilyGraph &graph, const std::atomic<bool> *stop = nullptr,
                                qreal aspect = defaultAspect);

// Where boxes of the given sizes go, gap apart: rows from the top, each
// filled left to right, the tallest boxes first (in their order among
// equals) but for the last lastCount, which follow in their order; the rows
// as wide as makes the whole closest to aspect times as wide as it is high.
// With rowPitch, every row starts at a multiple of it. Returns the top-left
// corner of every box.
QList<QPointF> packRows(const QList<QSizeF> &boxes, qreal aspect, qreal gap, qreal rowPitch = 0,
                        qsizetype lastCount = 0);

// A layout made ahead of time, perhaps on another thread: the places
// arrange() gave, and the ids of the persons it was given, in their order,
// so that whoever uses it can tell that it is a layout of the same records.
struct Arranged
{
    QStringList ids;
    QHash<QString, QPointF> places;
};

} // namespace TreeLayout
