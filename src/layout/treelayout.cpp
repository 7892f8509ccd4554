#include "layout/treelayout.h"

#include "layout/coordinates.h"
#include "layout/familygraph.h"
#include "layout/layering.h"
#include "layout/ordering.h"

#include <QList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace TreeLayout {

namespace {

// The persons of one family as a graph of their own.
FamilyGraph familyGraph(const FamilyGraph &graph, const QList<int> &members)
{
    FamilyGraph family(graph.tokenSize());
    for (int person : members)
        family.addPerson(graph.id(person), graph.birth(person));
    const auto idOf = [&](int person) { return person >= 0 ? graph.id(person) : QString(); };
    for (int person : members) {
        family.setParents(graph.id(person), idOf(graph.father(person)), idOf(graph.mother(person)));
        for (int spouse : graph.spouses(person))
            family.addSpouses(graph.id(person), graph.id(spouse));
    }
    return family;
}

} // namespace

QHash<QString, QPointF> arrange(const FamilyGraph &graph)
{
    const QSizeF size = graph.tokenSize();
    const QList<int> family = families(graph);
    QList<QList<int>> members;
    for (int person = 0; person < graph.size(); ++person) {
        if (family[person] >= members.size())
            members.resize(family[person] + 1);
        members[family[person]].append(person);
    }

    QHash<QString, QPointF> positions;
    positions.reserve(graph.size());
    qreal left = 0;
    QList<int> loners;
    for (const QList<int> &persons : std::as_const(members)) {
        if (persons.size() == 1) {
            loners.append(persons.first());
            continue;
        }
        const FamilyGraph one = familyGraph(graph, persons);
        const QList<int> layers = assignLayers(one);
        Placement placement = assignCoordinates(one, orderRows(one, layers));
        clearLines(one, placement);
        qreal minX = std::numeric_limits<qreal>::max();
        qreal maxX = std::numeric_limits<qreal>::lowest();
        for (const QPointF &point : std::as_const(placement)) {
            minX = std::min(minX, point.x());
            maxX = std::max(maxX, point.x() + size.width());
        }
        for (int person = 0; person < one.size(); ++person)
            positions.insert(one.id(person), placement[person] + QPointF(left - minX, 0));
        left += maxX - minX + familyGap;
    }

    // Characters without links: a block about as wide as it is tall.
    const int columns = std::max(1, int(std::ceil(std::sqrt(double(loners.size())))));
    for (int i = 0; i < loners.size(); ++i) {
        positions.insert(graph.id(loners[i]),
                         QPointF(left + (i % columns) * (size.width() + unitGap),
                                 (i / columns) * (size.height() + unitGap)));
    }
    return positions;
}

} // namespace TreeLayout
