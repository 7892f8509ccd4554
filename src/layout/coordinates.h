#pragma once

#include "layout/linegeometry.h"
#include "layout/ordering.h"

#include <QtGlobal>

class FamilyGraph;

namespace TreeLayout {

// Room between tokens, in scene units.
constexpr qreal spouseGap = 20; // short enough for the couple's line to read as one
constexpr qreal unitGap = 40;   // between neighbours that are not married
constexpr qreal passageWidth = 10;
constexpr qreal rowGap = 100; // from the bottom of one row to the top of the next
constexpr qreal familyGap = 120;
constexpr qreal lineClearance = 20; // least room between a line and a token beside it

// Top-left corners for every person in the rows (row i at y = i times the
// row pitch). Each unit is drawn to the middle of its parents' line and each
// couple to the middle of its children, in passes down and up the rows; the
// last pass goes up, putting every couple over the middle of its children.
// Every row is solved exactly for the positions nearest to what its units
// are drawn to, keeping the order and the gaps, so nothing overlaps.
Placement assignCoordinates(const FamilyGraph &graph, const Rows &rows);

// Moves tokens right along their rows until no parent or spouse line runs
// through a token, keeping each row's order and gaps. Lines through the
// tokens at their own ends (only bad data, such as a child placed above
// its parent, makes these) are left alone. Gives up after a bounded number
// of rounds; returns whether every line is clear.
bool clearLines(const FamilyGraph &graph, Placement &topLeft);

} // namespace TreeLayout
