#pragma once

#include <QList>

class FamilyGraph;

namespace TreeLayout {

// Connected families: persons joined by any parent or spouse link share a
// number. Families are numbered in the order of their first person.
QList<int> families(const FamilyGraph &graph);

// The row (generation) of every person, 0 at the top of each family.
//
// A child sits one row below the lower of its parents, and spouses share a
// row. Where the two cannot both hold, the generation wins: a spouse whose
// own parents stand higher up than the family married into keeps the row
// under its parents, so that no parent line has to pass a row of tokens.
// Parents that are not in the file (a character with no parents) come down
// to the row above their first child. Links that close a cycle (a character
// its own ancestor, or married to its own ancestor) are ignored for placing
// rows, so bad data still ends.
QList<int> assignLayers(const FamilyGraph &graph);

} // namespace TreeLayout
