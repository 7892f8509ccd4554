#pragma once

#include <QHash>
#include <QPointF>
#include <QString>

class FamilyGraph;

namespace TreeLayout {

// Lays the whole tree out: each family (persons joined by any link) in
// generation rows (assignLayers), ordered for few crossings (orderRows),
// placed (assignCoordinates) and cleared of lines through tokens
// (clearLines); families side by side from x = 0, their top rows at y = 0,
// and persons without any link in a block of rows to the right of them.
// Returns the top-left corner of every person's token by character id.
QHash<QString, QPointF> arrange(const FamilyGraph &graph);

} // namespace TreeLayout
