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
    qreal top = 0;
    qreal height = 0;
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
    qreal minY = minX;
    qreal maxY = maxX;
    for (const QPointF &point : std::as_const(result.placement)) {
        minX = std::min(minX, point.x());
        maxX = std::max(maxX, point.x() + one.tokenSize().width());
        minY = std::min(minY, point.y());
        maxY = std::max(maxY, point.y() + one.tokenSize().height());
    }
    result.left = minX;
    result.width = maxX - minX;
    result.top = minY;
    result.height = maxY - minY;
    return result;
}

// The boxes in rows of at most width (a box wider than that has a row of
// its own): the place of each, and the size of the whole.
struct Shelves
{
    QList<QPointF> places;
    QSizeF size;
};

Shelves shelve(const QList<QSizeF> &boxes, const std::vector<int> &order, qreal width, qreal gap,
               qreal rowPitch)
{
    Shelves result;
    result.places.resize(boxes.size());
    qreal x = 0;
    qreal y = 0;
    qreal rowHeight = 0;
    qreal widest = 0;
    for (const int box : order) {
        const QSizeF size = boxes.at(box);
        if (x > 0 && x + size.width() > width) {
            y += rowHeight + gap;
            if (rowPitch > 0)
                y = std::ceil(y / rowPitch) * rowPitch;
            x = 0;
            rowHeight = 0;
        }
        result.places[box] = QPointF(x, y);
        widest = std::max(widest, x + size.width());
        x += size.width() + gap;
        rowHeight = std::max(rowHeight, size.height());
    }
    result.size = QSizeF(widest, y + rowHeight);
    return result;
}

} // namespace

QList<QPointF> packRows(const QList<QSizeF> &boxes, qreal aspect, qreal gap, qreal rowPitch,
                        qsizetype lastCount)
{
    if (boxes.isEmpty())
        return {};
    aspect = std::isfinite(aspect) && aspect > 0 ? std::clamp(aspect, 1e-3, 1e3) : defaultAspect;
    // Tallest first, so that the boxes of a row are of much the same height.
    std::vector<int> order(boxes.size());
    std::iota(order.begin(), order.end(), 0);
    const auto sorted = order.end() - std::clamp<qsizetype>(lastCount, 0, boxes.size());
    std::stable_sort(order.begin(), sorted,
                     [&](int a, int b) { return boxes.at(a).height() > boxes.at(b).height(); });

    // The row width runs from the widest box (a column) to all in one row;
    // the whole grows wider and lower with it, by steps. Halving the range
    // finds where it passes aspect; the best width seen is kept.
    qreal narrowest = 0;
    qreal oneRow = 0;
    for (const QSizeF &box : boxes) {
        narrowest = std::max(narrowest, box.width());
        oneRow += box.width() + gap;
    }
    const auto misfit = [aspect](const Shelves &shelves) {
        const qreal height = std::max<qreal>(shelves.size.height(), 1);
        return std::abs(std::log(shelves.size.width() / height / aspect));
    };
    Shelves best = shelve(boxes, order, oneRow, gap, rowPitch);
    qreal bestMisfit = misfit(best);
    qreal low = narrowest;
    qreal high = oneRow;
    for (int step = 0; step < 48 && high - low > 1; ++step) {
        const qreal width = step == 0 ? narrowest : (low + high) / 2;
        Shelves tried = shelve(boxes, order, width, gap, rowPitch);
        const qreal off = misfit(tried);
        const bool tooWide = tried.size.width() / std::max<qreal>(tried.size.height(), 1) > aspect;
        if (off < bestMisfit) {
            bestMisfit = off;
            best = std::move(tried);
        }
        if (step > 0)
            (tooWide ? high : low) = width;
    }
    return best.places;
}

QHash<QString, QPointF> arrange(const FamilyGraph &graph, const std::atomic<bool> *stop,
                                qreal aspect)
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

    // Characters without links make a block about as wide as it is tall,
    // packed after the families.
    const int columns = std::max(1, int(std::ceil(std::sqrt(double(loners.size())))));
    const int lonerRows = (int(loners.size()) + columns - 1) / columns;
    QList<QSizeF> boxes;
    boxes.reserve(linked.size() + 1);
    for (const FamilyPlaces &one : laid)
        boxes.append(QSizeF(one.width, one.height));
    if (!loners.isEmpty())
        boxes.append(
            QSizeF(std::min<int>(columns, loners.size()) * (size.width() + unitGap) - unitGap,
                   lonerRows * (size.height() + unitGap) - unitGap));
    // Every family's rows on the rows of the others.
    const QList<QPointF> corners =
        packRows(boxes, aspect, familyGap, size.height() + rowGap, loners.isEmpty() ? 0 : 1);

    QHash<QString, QPointF> positions;
    positions.reserve(graph.size());
    for (int index = 0; index < linked.size(); ++index) {
        const QList<int> &persons = members[linked[index]];
        const Placement &placement = laid[index].placement;
        const QPointF shift = corners.at(index) - QPointF(laid[index].left, laid[index].top);
        for (int i = 0; i < persons.size(); ++i)
            positions.insert(graph.id(persons[i]), placement[i] + shift);
    }
    for (int i = 0; i < loners.size(); ++i) {
        positions.insert(graph.id(loners[i]),
                         corners.value(linked.size()) +
                             QPointF((i % columns) * (size.width() + unitGap),
                                     (i / columns) * (size.height() + unitGap)));
    }
    return positions;
}

} // namespace TreeLayout
