#pragma once

#include <QHash>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <atomic>

class FamilyGraph;

namespace TreeLayout {

// Lays the whole tree out: each family (persons joined by any link) in
// generation rows (assignLayers), ordered for few crossings (orderRows),
// placed (assignCoordinates) and cleared of lines through tokens
// (clearLines); families side by side from x = 0, their top rows at y = 0,
// and persons without any link in a block of rows to the right of them.
// Returns the top-left corner of every person's token by character id.
// Families are laid out side by side on a few threads. When stop is given
// and turns true, the work ends soon and nothing is returned.
QHash<QString, QPointF> arrange(const FamilyGraph &graph, const std::atomic<bool> *stop = nullptr);

// A layout made ahead of time, perhaps on another thread: the places
// arrange() gave, and the ids of the persons it was given, in their order,
// so that whoever uses it can tell that it is a layout of the same records.
struct Arranged
{
    QStringList ids;
    QHash<QString, QPointF> places;
};

} // namespace TreeLayout
