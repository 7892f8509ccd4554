#include "layout/ordering.h"

#include "layout/familygraph.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace TreeLayout {

namespace {

constexpr int sweeps = 6;
constexpr double passageSlots = 0.3;

struct Work
{
    const FamilyGraph &graph;
    const QList<int> &layers;
    Rows rows;
    std::vector<double> position; // person -> slot centre within its row
    std::vector<int> rowOf;
    QHash<qint64, double> passagePosition; // (owner, row) -> slot centre
    std::vector<int> parents;              // person -> number of its pair of parents, or -1
    std::vector<int> localFamily;          // scratch: pair of parents -> family in a row
    std::vector<int> touched;
    std::vector<int> born; // person -> rank in order of birth
    FamilyLinks links;     // the graph's, for the sweeps

    Work(const FamilyGraph &g, const QList<int> &l)
        : graph(g)
        , layers(l)
        , position(g.size(), 0)
        , rowOf(l.begin(), l.end())
        , parents(g.size(), -1)
        , born(g.size(), 0)
        , links(g)
    {
        const qint64 n = g.size();
        // Every pair of parents gets a number of its own.
        QHash<qint64, int> numbers;
        for (int person = 0; person < n; ++person) {
            if (g.father(person) < 0 && g.mother(person) < 0)
                continue;
            const qint64 pair = (g.father(person) + 1) * (n + 1) + g.mother(person) + 1;
            parents[person] =
                numbers.insert(pair, numbers.value(pair, int(numbers.size()))).value();
        }
        localFamily.assign(numbers.size(), -1);
        // Birth order as a rank, so that comparing is cheap.
        std::vector<FamilyGraph::BirthKey> keys(n);
        for (int person = 0; person < n; ++person)
            keys[person] = FamilyGraph::birthKey(g.birth(person));
        std::vector<int> byBirth(n);
        std::iota(byBirth.begin(), byBirth.end(), 0);
        std::stable_sort(byBirth.begin(), byBirth.end(),
                         [&](int a, int b) { return keys[a] < keys[b]; });
        for (int rank = 0; rank < n; ++rank)
            born[byBirth[rank]] = rank;
    }

    static qint64 passageKey(int owner, int row) { return qint64(owner) * 1000003 + row; }

    // Positions run from 0 to 1 across every row, so that rows of different
    // lengths compare.
    void place(int row)
    {
        double total = 0;
        for (const RowUnit &unit : std::as_const(rows[row]))
            total += unit.isPassage() ? passageSlots : unit.persons.size();
        const double scale = total > 0 ? 1 / total : 1;
        double slot = 0;
        for (const RowUnit &unit : std::as_const(rows[row])) {
            if (unit.isPassage()) {
                passagePosition.insert(passageKey(unit.passageOf, row),
                                       (slot + passageSlots / 2) * scale);
                slot += passageSlots;
                continue;
            }
            for (int person : unit.persons)
                position[person] = (slot++ + 0.5) * scale;
        }
    }

    // Where a person's parent line comes from, if it has one.
    bool parentSource(int person, double &x) const
    {
        const int father = links.father(person);
        const int mother = links.mother(person);
        if (father >= 0 && mother >= 0)
            x = (position[father] + position[mother]) / 2;
        else if (father >= 0 || mother >= 0)
            x = position[father >= 0 ? father : mother];
        else
            return false;
        return true;
    }

    // Mean position of a person's links in the row above (upward) or below.
    bool personKey(int person, bool upward, double &key) const
    {
        double sum = 0;
        int count = 0;
        if (upward) {
            double x;
            if (parentSource(person, x)) {
                sum += x;
                ++count;
            }
        } else {
            for (int child : links.children(person)) {
                sum += position[child];
                ++count;
            }
        }
        for (int spouse : links.spouses(person)) {
            if ((upward && rowOf[spouse] < rowOf[person]) ||
                (!upward && rowOf[spouse] > rowOf[person])) {
                sum += position[spouse];
                ++count;
            }
        }
        if (count == 0)
            return false;
        key = sum / count;
        return true;
    }

    double unitKey(const RowUnit &unit, int row, bool upward) const
    {
        if (unit.isPassage()) {
            if (upward)
                return position[unit.passageOf];
            double sum = 0;
            int count = 0;
            for (int spouse : links.spouses(unit.passageOf)) {
                if (rowOf[spouse] >= row) {
                    sum += position[spouse];
                    ++count;
                }
            }
            return count ? sum / count : passagePosition.value(passageKey(unit.passageOf, row));
        }
        double sum = 0;
        int count = 0;
        for (int person : unit.persons) {
            double key;
            if (personKey(person, upward, key)) {
                sum += key;
                ++count;
            }
        }
        if (count)
            return sum / count;
        // Nothing on this side: follow the other side, or stay.
        for (int person : unit.persons) {
            double key;
            if (personKey(person, !upward, key)) {
                sum += key;
                ++count;
            }
        }
        if (count)
            return sum / count;
        return position[unit.persons.first()];
    }

    void orderMembers(RowUnit &unit, bool upward) const
    {
        QList<int> &persons = unit.persons;
        if (persons.size() < 2)
            return;
        std::vector<std::pair<int, double>> key;
        for (int person : std::as_const(persons)) {
            double value;
            if (!personKey(person, upward, value) && !personKey(person, !upward, value))
                value = position[person];
            key.push_back({person, value});
        }
        const auto keyOf = [&](int person) {
            for (const auto &[who, value] : key) {
                if (who == person)
                    return value;
            }
            return 0.0;
        };
        // Someone married to all the others stands in the middle of them.
        int hub = -1;
        if (persons.size() > 2) {
            for (int person : std::as_const(persons)) {
                int married = 0;
                for (int spouse : links.spouses(person))
                    married += persons.contains(spouse) ? 1 : 0;
                if (married == persons.size() - 1)
                    hub = person;
            }
        }
        QList<int> others = persons;
        if (hub >= 0)
            others.removeOne(hub);
        std::stable_sort(others.begin(), others.end(),
                         [&](int a, int b) { return keyOf(a) < keyOf(b); });
        if (hub >= 0)
            others.insert(others.size() / 2, hub);
        persons = others;
    }

    // The family a unit belongs to in its row: of its members with parents,
    // the one standing nearest to its parents' line brings the unit into its
    // own family; none (-1) when no member has parents.
    int familyOf(const RowUnit &unit, int &member) const
    {
        member = -1;
        double best = 0;
        for (int person : unit.persons) {
            if (parents[person] < 0)
                continue;
            double source = 0;
            parentSource(person, source);
            const double distance = std::abs(source - position[person]);
            if (member < 0 || distance < best) {
                member = person;
                best = distance;
            }
        }
        return member >= 0 ? parents[member] : -1;
    }

    // Scratch of sortRow and transpose, kept from row to row so that a deep
    // tree of short rows is not spent allocating.
    struct Family
    {
        double sum = 0;
        int count = 0;
        int first = 0; // of its members in `members`
        int size = 0;
    };
    std::vector<Family> families;
    std::vector<int> familyOfUnit;                // unit index -> family number
    std::vector<std::pair<int, int>> members;     // unit index, eldest member; by family
    mutable std::vector<double> upEnds, downEnds; // by family, in the order given
    mutable std::vector<std::size_t> upFirst, downFirst;

    // Orders a row by the keys of its units, keeping each family's children
    // together and in order of birth: the family stands at the mean key of
    // its units. With `stay`, the keys are the current places, so only the
    // order within families changes.
    void sortRow(int row, bool upward, bool stay = false)
    {
        QList<RowUnit> &units = rows[row];
        if (units.size() == 1) {
            // One family of one unit: only its members' order can change.
            orderMembers(units.first(), upward);
            place(row);
            return;
        }
        families.clear();
        familyOfUnit.resize(units.size());
        std::vector<int> eldest(units.size());
        for (int index = 0; index < units.size(); ++index) {
            const RowUnit &unit = units[index];
            const double key =
                stay ? (unit.isPassage() ? passagePosition.value(passageKey(unit.passageOf, row))
                                         : position[unit.persons.first()])
                     : unitKey(unit, row, upward);
            int member = -1;
            const int family = unit.isPassage() ? -1 : familyOf(unit, member);
            int number = family >= 0 ? localFamily[family] : -1;
            if (number < 0) {
                number = int(families.size());
                families.emplace_back();
                if (family >= 0) {
                    localFamily[family] = number;
                    touched.push_back(family);
                }
            }
            Family &entry = families[number];
            // Going down, a family follows its own parents' line; the
            // spouses married into it do not pull it away.
            double own;
            if (!stay && upward && member >= 0 && parentSource(member, own))
                entry.sum += own;
            else
                entry.sum += key;
            ++entry.count;
            familyOfUnit[index] = number;
            eldest[index] = member;
        }
        for (int family : touched)
            localFamily[family] = -1;
        touched.clear();
        // Each family's members together, in the order of their units.
        int next = 0;
        for (Family &family : families) {
            family.first = next;
            next += family.count;
        }
        members.resize(units.size());
        for (int index = 0; index < units.size(); ++index) {
            Family &family = families[familyOfUnit[index]];
            members[family.first + family.size++] = {index, eldest[index]};
        }
        for (const Family &family : families) {
            std::stable_sort(
                members.begin() + family.first, members.begin() + family.first + family.size,
                [&](const auto &a, const auto &b) {
                    return a.second >= 0 && b.second >= 0 && born[a.second] < born[b.second];
                });
        }
        std::vector<int> order(families.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return families[a].sum / families[a].count < families[b].sum / families[b].count;
        });
        if (!stay)
            transpose(units, order);
        QList<RowUnit> sorted;
        sorted.reserve(units.size());
        for (int number : order) {
            const Family &family = families[number];
            for (int at = family.first; at < family.first + family.size; ++at)
                sorted.append(units[members[at].first]);
        }
        units = sorted;
        for (RowUnit &unit : units)
            orderMembers(unit, upward);
        place(row);
    }

    // Positions of the other ends of a unit's lines: in the row above (its
    // members' parents) and in the row below (their children).
    void ends(const RowUnit &unit, std::vector<double> &up, std::vector<double> &down) const
    {
        if (unit.isPassage()) {
            up.push_back(position[unit.passageOf]);
            return;
        }
        for (int person : unit.persons) {
            double x;
            if (parentSource(person, x))
                up.push_back(x);
            for (int child : links.children(person))
                down.push_back(position[child]);
        }
    }

    // Pairs (a, b) with a > b; both sorted.
    static qint64 pairsAbove(const double *a, const double *aEnd, const double *b,
                             const double *bEnd)
    {
        qint64 count = 0;
        const double *at = b;
        for (; a != aEnd; ++a) {
            while (at != bEnd && *at < *a)
                ++at;
            count += qint64(at - b);
        }
        return count;
    }

    // Swaps neighbouring families while that makes fewer of their lines
    // cross, a few times over the row.
    void transpose(const QList<RowUnit> &units, std::vector<int> &order) const
    {
        const std::size_t n = order.size();
        if (n < 2)
            return;
        // The ends of the family at order[i] are upEnds[upFirst[i]] up to
        // upEnds[upFirst[i + 1]], and the same down, sorted.
        upEnds.clear();
        downEnds.clear();
        upFirst.assign(n + 1, 0);
        downFirst.assign(n + 1, 0);
        for (std::size_t i = 0; i < n; ++i) {
            const Family &family = families[order[i]];
            for (int at = family.first; at < family.first + family.size; ++at)
                ends(units[members[at].first], upEnds, downEnds);
            upFirst[i + 1] = upEnds.size();
            downFirst[i + 1] = downEnds.size();
            std::sort(upEnds.begin() + upFirst[i], upEnds.end());
            std::sort(downEnds.begin() + downFirst[i], downEnds.end());
        }
        const auto above = [&](std::size_t a, std::size_t b) {
            const double *up = upEnds.data();
            const double *down = downEnds.data();
            return pairsAbove(up + upFirst[a], up + upFirst[a + 1], up + upFirst[b],
                              up + upFirst[b + 1]) +
                   pairsAbove(down + downFirst[a], down + downFirst[a + 1], down + downFirst[b],
                              down + downFirst[b + 1]);
        };
        std::vector<std::size_t> at(n);
        std::iota(at.begin(), at.end(), 0);
        for (int pass = 0; pass < 4; ++pass) {
            bool swapped = false;
            for (std::size_t i = 0; i + 1 < n; ++i) {
                const std::size_t a = at[i], b = at[i + 1];
                const qint64 keep = above(a, b);
                const qint64 swap = above(b, a);
                if (swap < keep) {
                    std::swap(at[i], at[i + 1]);
                    std::swap(order[i], order[i + 1]);
                    swapped = true;
                }
            }
            if (!swapped)
                break;
        }
    }

    // Crossings of parent lines between neighbouring rows, as inversions.
    qint64 crossings() const
    {
        std::vector<std::vector<std::pair<double, double>>> between(rows.size());
        for (int child = 0; child < graph.size(); ++child) {
            double x;
            if (!parentSource(child, x))
                continue;
            const int row = rowOf[child];
            if (row > 0)
                between[row - 1].push_back({x, position[child]});
        }
        qint64 total = 0;
        for (auto &edges : between) {
            std::sort(edges.begin(), edges.end());
            std::vector<double> lower;
            lower.reserve(edges.size());
            for (const auto &edge : edges)
                lower.push_back(edge.second);
            total += inversions(lower, edges);
        }
        return total;
    }

    // Pairs i < j with lower[i] > lower[j] whose upper ends differ.
    static qint64 inversions(const std::vector<double> &lower,
                             const std::vector<std::pair<double, double>> &edges)
    {
        std::vector<double> values = lower;
        std::sort(values.begin(), values.end());
        values.erase(std::unique(values.begin(), values.end()), values.end());
        std::vector<int> tree(values.size() + 1, 0);
        qint64 total = 0;
        qint64 seen = 0;
        std::size_t groupStart = 0;
        for (std::size_t i = 0; i < lower.size(); ++i) {
            // Edges from one source never cross: add a whole group at once.
            if (i > groupStart && edges[i].first != edges[groupStart].first) {
                for (std::size_t j = groupStart; j < i; ++j) {
                    for (std::size_t k = std::upper_bound(values.begin(), values.end(), lower[j]) -
                                         values.begin();
                         k < tree.size(); k += k & (~k + 1))
                        ++tree[k];
                    ++seen;
                }
                groupStart = i;
            }
            qint64 notAbove = 0;
            for (std::size_t k =
                     std::upper_bound(values.begin(), values.end(), lower[i]) - values.begin();
                 k > 0; k -= k & (~k + 1))
                notAbove += tree[k];
            total += seen - notAbove;
        }
        return total;
    }
};

} // namespace

Rows orderRows(const FamilyGraph &graph, const QList<int> &layers, const RowsJudge &score)
{
    const int n = graph.size();
    Work work(graph, layers);
    int rowCount = 0;
    for (int layer : layers)
        rowCount = std::max(rowCount, layer + 1);
    work.rows.resize(rowCount);

    // First order: families as they are met going through the links from
    // each person in turn, so that every family starts out in one piece.
    std::vector<int> seen(n, -1);
    int counter = 0;
    std::vector<int> queue;
    for (int start = 0; start < n; ++start) {
        if (seen[start] >= 0)
            continue;
        seen[start] = counter++;
        queue.assign(1, start);
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const int person = queue[head];
            const auto visit = [&](int other) {
                if (other >= 0 && seen[other] < 0) {
                    seen[other] = counter++;
                    queue.push_back(other);
                }
            };
            for (int spouse : graph.spouses(person))
                visit(spouse);
            visit(graph.father(person));
            visit(graph.mother(person));
            for (int child : graph.children(person))
                visit(child);
        }
    }

    // Spouses on one row form a unit.
    std::vector<int> unitOf(n, -1);
    std::vector<RowUnit> units;
    for (int person = 0; person < n; ++person) {
        if (unitOf[person] >= 0)
            continue;
        RowUnit unit;
        std::vector<int> stack{person};
        unitOf[person] = int(units.size());
        while (!stack.empty()) {
            const int member = stack.back();
            stack.pop_back();
            unit.persons.append(member);
            for (int spouse : graph.spouses(member)) {
                if (unitOf[spouse] < 0 && layers[spouse] == layers[member]) {
                    unitOf[spouse] = int(units.size());
                    stack.push_back(spouse);
                }
            }
        }
        units.push_back(unit);
    }
    QList<QList<std::pair<double, RowUnit>>> byRow(rowCount);
    for (RowUnit &unit : units) {
        int first = n;
        for (int person : std::as_const(unit.persons))
            first = std::min(first, seen[person]);
        std::sort(unit.persons.begin(), unit.persons.end(),
                  [&](int a, int b) { return seen[a] < seen[b]; });
        byRow[layers[unit.persons.first()]].append({double(first), unit});
    }
    // A spouse in a lower row: the line down to it passes every row between.
    QSet<qint64> passages;
    for (int person = 0; person < n; ++person) {
        for (int spouse : graph.spouses(person)) {
            if (layers[spouse] <= layers[person])
                continue;
            for (int row = layers[person] + 1; row <= layers[spouse]; ++row) {
                const qint64 key = Work::passageKey(person, row);
                if (passages.contains(key))
                    continue;
                passages.insert(key);
                RowUnit passage;
                passage.passageOf = person;
                byRow[row].append({seen[person] + 0.5, passage});
            }
        }
    }
    for (int row = 0; row < rowCount; ++row) {
        auto &list = byRow[row];
        std::stable_sort(list.begin(), list.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        for (const auto &entry : std::as_const(list))
            work.rows[row].append(entry.second);
        work.place(row);
    }

    // The first order has brothers and sisters in no particular order, so
    // a judge of finished rows only sees the orders after it. The rows are
    // all there is to the state of the sweeps (the positions follow from
    // them): an order judged before has the same count, and a sweep that
    // ends where the one before it ended would only repeat it.
    Rows judged;
    qint64 judgedCount = 0;
    const auto judge = [&] {
        if (!score)
            return work.crossings();
        if (work.rows != judged) {
            judged = work.rows;
            judgedCount = score(work.rows);
        }
        return judgedCount;
    };
    Rows best = work.rows;
    Rows swept;
    qint64 fewest = score ? std::numeric_limits<qint64>::max() : work.crossings();
    for (int sweep = 0; sweep < sweeps && fewest > 0; ++sweep) {
        for (int row = 1; row < rowCount; ++row)
            work.sortRow(row, true);
        qint64 now = judge();
        if (now < fewest) {
            fewest = now;
            best = work.rows;
        }
        for (int row = rowCount - 2; row >= 0; --row)
            work.sortRow(row, false);
        now = judge();
        if (now < fewest) {
            fewest = now;
            best = work.rows;
        }
        if (work.rows == swept)
            break;
        swept = work.rows;
    }
    work.rows = best;
    for (int row = 0; row < rowCount; ++row)
        work.place(row);
    for (int row = 0; row < rowCount; ++row)
        work.sortRow(row, true, true);
    return work.rows;
}

} // namespace TreeLayout
