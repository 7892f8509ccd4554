#include "layout/treelayout.h"

#include "layout/coordinates.h"
#include "layout/familygraph.h"
#include "layout/layering.h"
#include "layout/linegeometry.h"
#include "layout/ordering.h"

#include <QList>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <mutex>
#include <numeric>
#include <system_error>
#include <thread>
#include <vector>

namespace TreeLayout {

namespace {

constexpr int judgedFamilySize = 3000;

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

// One family laid out on its own: its places, and the span they take.
struct FamilyPlaces
{
    Placement placement;
    qreal left = 0;
    qreal width = 0;
};

FamilyPlaces arrangeFamily(const FamilyGraph &one)
{
    const QList<int> layers = assignLayers(one);
    // Up to a few thousand persons, candidate orders are placed and their
    // real lines counted; beyond that the count on the order alone has to
    // do, to keep within time.
    RowsJudge judge;
    if (one.size() <= judgedFamilySize)
        judge = [&one](const Rows &rows) {
            return qint64(countCrossings(connectorLines(one, assignCoordinates(one, rows))));
        };
    FamilyPlaces result;
    result.placement = assignCoordinates(one, orderRows(one, layers, judge));
    clearLines(one, result.placement);
    qreal minX = std::numeric_limits<qreal>::max();
    qreal maxX = std::numeric_limits<qreal>::lowest();
    for (const QPointF &point : std::as_const(result.placement)) {
        minX = std::min(minX, point.x());
        maxX = std::max(maxX, point.x() + one.tokenSize().width());
    }
    result.left = minX;
    result.width = maxX - minX;
    return result;
}

} // namespace

QHash<QString, QPointF> arrange(const FamilyGraph &graph, const std::atomic<bool> *stop)
{
    const QSizeF size = graph.tokenSize();
    const QList<int> family = families(graph);
    QList<QList<int>> members;
    for (int person = 0; person < graph.size(); ++person) {
        if (family[person] >= members.size())
            members.resize(family[person] + 1);
        members[family[person]].append(person);
    }

    QList<int> loners;
    QList<int> linked; // families of more than one, in order
    for (int number = 0; number < members.size(); ++number) {
        if (members[number].size() == 1)
            loners.append(members[number].first());
        else
            linked.append(number);
    }

    // Families do not touch one another: each is laid out on its own, a few
    // side by side, the largest first so that no thread is left with one
    // long family at the end.
    std::vector<FamilyPlaces> laid(linked.size());
    std::vector<int> byWork(linked.size());
    std::iota(byWork.begin(), byWork.end(), 0);
    std::stable_sort(byWork.begin(), byWork.end(), [&](int a, int b) {
        return members[linked[a]].size() > members[linked[b]].size();
    });
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure; // the first, rethrown here
    std::mutex failureLock;
    const auto work = [&] {
        try {
            for (std::size_t at; (at = next++) < byWork.size();) {
                if (failed || (stop && *stop))
                    return;
                const int index = byWork[at];
                laid[index] = arrangeFamily(familyGraph(graph, members[linked[index]]));
            }
        } catch (...) {
            const std::lock_guard<std::mutex> locked(failureLock);
            if (!failed.exchange(true))
                failure = std::current_exception();
        }
    };
    const int helpers =
        std::min<int>(std::min(8, QThread::idealThreadCount()), int(linked.size())) - 1;
    std::vector<std::thread> threads;
    try {
        for (int i = 0; i < helpers; ++i)
            threads.emplace_back(work);
    } catch (const std::system_error &) {
        // Fewer threads, then: the ones there are share the families.
    }
    work();
    for (std::thread &thread : threads)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
    if (stop && *stop)
        return {};

    QHash<QString, QPointF> positions;
    positions.reserve(graph.size());
    qreal left = 0;
    for (int index = 0; index < linked.size(); ++index) {
        const QList<int> &persons = members[linked[index]];
        const Placement &placement = laid[index].placement;
        for (int i = 0; i < persons.size(); ++i)
            positions.insert(graph.id(persons[i]),
                             placement[i] + QPointF(left - laid[index].left, 0));
        left += laid[index].width + familyGap;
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
