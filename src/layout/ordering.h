#pragma once

#include <QList>

#include <functional>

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
    friend bool operator==(const RowUnit &a, const RowUnit &b)
    {
        return a.passageOf == b.passageOf && a.persons == b.persons;
    }
    friend bool operator!=(const RowUnit &a, const RowUnit &b) { return !(a == b); }
};

using Rows = QList<QList<RowUnit>>;

// How many crossings an order of the rows costs; fewer is better.
using RowsJudge = std::function<qint64(const Rows &)>;

// Orders every row left to right so that few lines cross: a few sweeps down
// and up the rows, each placing a unit at the mean position of its links in
// the row just done (parents going down, children going up) and then
// swapping neighbouring families where that uncrosses lines; the best order
// seen is kept. Spouses stay together as one unit; brothers and sisters keep
// the order of their births. Orders are judged by `score` when given, else
// by the crossings between neighbouring rows counted on the order alone.
Rows orderRows(const FamilyGraph &graph, const QList<int> &layers,
               const RowsJudge &score = RowsJudge());

} // namespace TreeLayout
