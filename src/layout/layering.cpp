/*
 * Gives every person a row, with parents above children and spouses side by side where the links
 * allow it. assignLayers merges spouses into groups, takes apart groups that lie on a cycle of
 * parent links, and places the rest by their longest chain of kept parent links. Persons left too
 * far below their own parents are marked as alone and another round starts with those marks, which
 * are not taken back. families finds the connected sets whose rows are counted separately.
 */
#include "layout/layering.h"

#include "layout/familygraph.h"

#include <QHash>

#include <algorithm>
#include <numeric>

namespace TreeLayout {

namespace {

// Sets of persons merged under a root. The root is the smallest number in its set, because join
// hangs the larger root under the smaller.
class UnionFind
{
public:
    explicit UnionFind(int size)
        : parent(size)
    {
        std::iota(parent.begin(), parent.end(), 0);
    }

    int find(int item)
    {
        while (parent[item] != item) {
            // Halves the path while walking it, so later searches get shorter; the root stays the
            // same.
            parent[item] = parent[parent[item]];
            item = parent[item];
        }
        return item;
    }

    void join(int a, int b)
    {
        a = find(a);
        b = find(b);
        if (a != b)
            parent[std::max(a, b)] = std::min(a, b);
    }

private:
    std::vector<int> parent;
};

// Groups of persons that must share a row, and the parent links between them.
struct GroupGraph
{
    std::vector<int> groupOf;              // person -> group
    std::vector<std::vector<int>> members; // group -> persons
    std::vector<std::vector<int>> down;    // group -> child groups, with repeats
};

// Persons marked alone each get a group of their own. A group can appear in its own down list, for
// example when someone is married to their own parent.
GroupGraph buildGroups(const FamilyGraph &graph, const std::vector<char> &alone)
{
    const int n = graph.size();
    UnionFind spouses(n);
    for (int person = 0; person < n; ++person) {
        if (alone[person])
            continue;
        for (int spouse : graph.spouses(person)) {
            // A marriage is listed with both partners, so both marks are checked; otherwise the
            // unmarked partner would pull the marked one back in.
            if (!alone[spouse])
                spouses.join(person, spouse);
        }
    }
    GroupGraph groups;
    groups.groupOf.assign(n, -1);
    std::vector<int> groupOfRoot(n, -1);
    for (int person = 0; person < n; ++person) {
        const int root = spouses.find(person);
        if (groupOfRoot[root] < 0) {
            groupOfRoot[root] = int(groups.members.size());
            groups.members.emplace_back();
        }
        groups.groupOf[person] = groupOfRoot[root];
        groups.members[groupOfRoot[root]].push_back(person);
    }
    // Waits until every person has a group, as a parent can have a higher number than the child.
    groups.down.assign(groups.members.size(), {});
    for (int person = 0; person < n; ++person) {
        for (int parent : {graph.father(person), graph.mother(person)}) {
            if (parent >= 0)
                groups.down[groups.groupOf[parent]].push_back(groups.groupOf[person]);
        }
    }
    return groups;
}

// Tarjan's strongly connected components without recursion; returns the
// component of every node.
std::vector<int> strongComponents(const std::vector<std::vector<int>> &edges)
{
    const int n = int(edges.size());
    std::vector<int> index(n, -1), low(n, 0), component(n, -1), stack;
    std::vector<std::pair<int, int>> calls; // node, next edge
    int counter = 0;
    int components = 0;
    for (int start = 0; start < n; ++start) {
        if (index[start] >= 0)
            continue;
        calls.push_back({start, 0});
        index[start] = low[start] = counter++;
        stack.push_back(start);
        while (!calls.empty()) {
            // These refer into calls, so they end with a push or pop: the branch that pushes goes
            // straight to the next turn, and finished keeps a copy of node for after the pop.
            auto &[node, next] = calls.back();
            if (next < int(edges[node].size())) {
                const int to = edges[node][next++];
                if (index[to] < 0) {
                    index[to] = low[to] = counter++;
                    stack.push_back(to);
                    calls.push_back({to, 0});
                } else if (component[to] < 0) {
                    // The target is still on the stack, so it can reach this node. With 0 -> 1 and
                    // 1 -> 0, low[1] drops to 0, node 1 stays on the stack, and node 0 then takes
                    // both into one component.
                    low[node] = std::min(low[node], index[to]);
                }
                continue;
            }
            if (low[node] == index[node]) {
                int member;
                do {
                    member = stack.back();
                    stack.pop_back();
                    component[member] = components;
                } while (member != node);
                ++components;
            }
            const int finished = node;
            calls.pop_back();
            if (!calls.empty())
                low[calls.back().first] = std::min(low[calls.back().first], low[finished]);
        }
    }
    return component;
}

// Depth-first order that drops the edges closing a cycle; returns the groups
// in an order where every kept edge points forward, and marks kept edges.
std::vector<int> topologicalOrder(const std::vector<std::vector<int>> &edges,
                                  std::vector<std::vector<char>> &kept)
{
    const int n = int(edges.size());
    kept.assign(n, {});
    for (int node = 0; node < n; ++node)
        kept[node].assign(edges[node].size(), 1);
    std::vector<char> state(n, 0); // 0 new, 1 on the path, 2 done
    std::vector<int> finished;
    finished.reserve(n);
    std::vector<std::pair<int, int>> calls;
    for (int start = 0; start < n; ++start) {
        if (state[start])
            continue;
        calls.push_back({start, 0});
        state[start] = 1;
        while (!calls.empty()) {
            auto &[node, next] = calls.back();
            if (next < int(edges[node].size())) {
                const int edge = next++;
                const int to = edges[node][edge];
                // An edge back onto the current path closes a cycle, a group's edge to itself
                // included. From 0 -> 1 -> 2 -> 0 the last edge is dropped and the order is 0, 1,
                // 2.
                if (state[to] == 1)
                    kept[node][edge] = 0;
                else if (state[to] == 0) {
                    state[to] = 1;
                    calls.push_back({to, 0});
                }
                continue;
            }
            state[node] = 2;
            finished.push_back(node);
            calls.pop_back();
        }
    }
    // Along kept edges a node finishes after everything it leads to, so the reverse puts parents
    // before children.
    std::reverse(finished.begin(), finished.end());
    return finished;
}

} // namespace

QList<int> families(const FamilyGraph &graph)
{
    const int n = graph.size();
    UnionFind links(n);
    for (int person = 0; person < n; ++person) {
        for (int parent : {graph.father(person), graph.mother(person)}) {
            if (parent >= 0)
                links.join(person, parent);
        }
        for (int spouse : graph.spouses(person))
            links.join(person, spouse);
    }
    QList<int> family(n, -1);
    QHash<int, int> numberOfRoot;
    for (int person = 0; person < n; ++person) {
        const int root = links.find(person);
        const auto found = numberOfRoot.constFind(root);
        // The size is read before the insert, so families are numbered 0, 1, 2 in the order of
        // their first person.
        family[person] = found != numberOfRoot.constEnd()
                             ? found.value()
                             : numberOfRoot.insert(root, int(numberOfRoot.size())).value();
    }
    return family;
}

QList<int> assignLayers(const FamilyGraph &graph)
{
    const int n = graph.size();
    std::vector<char> alone(n, 0);
    std::vector<int> row(n, 0);

    // A handful of rounds: each one only takes persons out of their spouse
    // groups, so it settles quickly; the cap keeps odd data from looping.
    for (int round = 0; round < 8; ++round) {
        GroupGraph groups = buildGroups(graph, alone);

        // Married to one's own ancestor: the group cannot share a row, so its
        // members are placed one by one.
        const std::vector<int> strong = strongComponents(groups.down);
        std::vector<int> componentSize(groups.members.size(), 0);
        for (int component : strong)
            ++componentSize[component];
        bool split = false;
        for (int group = 0; group < int(groups.members.size()); ++group) {
            // A component of one group does not reveal an edge to itself, so that case is looked
            // for separately.
            const bool selfLoop = std::find(groups.down[group].begin(), groups.down[group].end(),
                                            group) != groups.down[group].end();
            // Groups of one stay as they are: there is nobody to split off, and topologicalOrder
            // cuts the cycle instead.
            if ((componentSize[strong[group]] > 1 || selfLoop) &&
                groups.members[group].size() > 1) {
                for (int person : groups.members[group])
                    alone[person] = 1;
                split = true;
            }
        }
        // The old groups still hold the couples just split. After the rebuild, any cycle left runs
        // through single persons.
        if (split)
            groups = buildGroups(graph, alone);

        const int groupCount = int(groups.members.size());
        std::vector<std::vector<char>> kept;
        const std::vector<int> order = topologicalOrder(groups.down, kept);
        std::vector<int> layer(groupCount, 0);
        std::vector<int> parentsKept(groupCount, 0);
        for (int group : order) {
            for (std::size_t edge = 0; edge < groups.down[group].size(); ++edge) {
                if (!kept[group][edge])
                    continue;
                const int child = groups.down[group][edge];
                // Parents come first in the order, so layer[group] is final here. Parents in rows
                // 0 and 3 put their child in row 4.
                layer[child] = std::max(layer[child], layer[group] + 1);
                ++parentsKept[child];
            }
        }
        // Groups without parents in the file hang just above their children.
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            const int group = *it;
            if (parentsKept[group] > 0)
                continue;
            // Kept edges lead to groups that have a parent, which this loop skips, so the child
            // rows read here no longer change. With children in rows 4 and 6 the group moves from
            // 0 to 3; without children it stays at 0.
            int lowest = -1;
            for (std::size_t edge = 0; edge < groups.down[group].size(); ++edge) {
                if (!kept[group][edge])
                    continue;
                const int childLayer = layer[groups.down[group][edge]];
                lowest = lowest < 0 ? childLayer : std::min(lowest, childLayer);
            }
            if (lowest > 0)
                layer[group] = std::max(layer[group], lowest - 1);
        }
        for (int person = 0; person < n; ++person)
            row[person] = layer[groups.groupOf[person]];

        // A spouse pulled below the row under its parents leaves the group.
        bool stretched = false;
        for (int person = 0; person < n; ++person) {
            if (alone[person] || groups.members[groups.groupOf[person]].size() < 2)
                continue;
            // Becomes the lower of the parents' rows; a person with no known parents stays with
            // the spouse.
            int source = -1;
            for (int parent : {graph.father(person), graph.mother(person)}) {
                if (parent >= 0)
                    source = std::max(source, row[parent]);
            }
            // With parents in row 0 and a spouse whose parents are in row 3, the couple shares row
            // 4. The person is marked here, and the next round can place them in row 1.
            if (source >= 0 && row[person] > source + 1) {
                alone[person] = 1;
                stretched = true;
            }
        }
        if (!stretched)
            break;
    }

    // Every family starts at row 0.
    const QList<int> family = families(graph);
    QHash<int, int> top;
    for (int person = 0; person < n; ++person) {
        auto found = top.find(family[person]);
        if (found == top.end())
            top.insert(family[person], row[person]);
        else
            found.value() = std::min(found.value(), row[person]);
    }
    QList<int> layers(n);
    // The smallest row of the family is taken off, so no result is negative and one family's depth
    // does not affect another's rows.
    for (int person = 0; person < n; ++person)
        layers[person] = row[person] - top.value(family[person]);
    return layers;
}

} // namespace TreeLayout
