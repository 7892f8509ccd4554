#pragma once

#include <QList>

class FamilyGraph;

namespace TreeLayout {

// What stands side by side in a row: one person, spouses sharing a row (left
// to right), or a passage kept free for a line that runs down through the row.
struct RowUnit
{
    QList<int> persons;
    // For a passage (no persons): the person above whose spouse line passes.
    int passageOf = -1;

    bool isPassage() const { return persons.isEmpty(); }
};

using Rows = QList<QList<RowUnit>>;

// Orders every row left to right so that few lines cross: a few sweeps down
// and up the rows, each placing a unit at the mean position of its links in
// the row just done (parents going down, children going up), keeping the
// best order seen. Spouses stay together as one unit; brothers and sisters
// keep the order of their births.
Rows orderRows(const FamilyGraph &graph, const QList<int> &layers);

} // namespace TreeLayout
