/*
 * Turns placed persons into connector lines, then measures how much those lines interfere with
 * each other and with the tokens. A placement gives rise to routes, and the two measures read
 * those routes in different ways. Crossings are counted by cutting routes into horizontal and
 * vertical pieces, sweeping one set over the other and then looking for pieces that share a
 * stretch. Token hits come from looking up each piece among tokens sorted by row and left edge.
 * Coordinates are compared exactly throughout, with no tolerance.
 */
#include "layout/linegeometry.h"

#include "familytree/lineroutes.h"
#include "layout/familygraph.h"

#include <QRectF>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <queue>
#include <vector>

namespace TreeLayout {

namespace {

// The sign test comes first because an absent parent has a negative number, which must not reach
// at(). Testing x alone is enough, since placementOf leaves both coordinates NaN together.
bool placed(const Placement &topLeft, int person)
{
    return person >= 0 && !std::isnan(topLeft.at(person).x());
}

struct Piece
{
    qreal at;   // y of a horizontal piece, x of a vertical one
    qreal from; // smaller end
    qreal to;   // larger end
    qint64 source;
};

// Sorts route segments by direction and orders their ends so that from < to. Repeated points and
// slanted segments yield no piece, so they add nothing to the crossing count.
void splitIntoPieces(const QList<ConnectorLine> &lines, std::vector<Piece> &across,
                     std::vector<Piece> &upright)
{
    for (const ConnectorLine &line : lines) {
        for (qsizetype i = 1; i < line.route.size(); ++i) {
            const QPointF a = line.route.at(i - 1);
            const QPointF b = line.route.at(i);
            if (a.y() == b.y() && a.x() != b.x())
                across.push_back(
                    {a.y(), std::min(a.x(), b.x()), std::max(a.x(), b.x()), line.source});
            else if (a.x() == b.x() && a.y() != b.y())
                upright.push_back(
                    {a.x(), std::min(a.y(), b.y()), std::max(a.y(), b.y()), line.source});
        }
    }
}

// Horizontal pieces crossing vertical ones strictly inside both: a sweep from
// left to right with the heights of the open horizontal pieces in a Fenwick
// tree.
qint64 properCrossings(const std::vector<Piece> &across, const std::vector<Piece> &upright)
{
    // The distinct heights in rising order: a horizontal piece is counted in the tree under the
    // rank of its y, so the tree's size depends on the number of heights and not on their values.
    std::vector<qreal> heights;
    heights.reserve(across.size());
    for (const Piece &piece : across)
        heights.push_back(piece.at);
    std::sort(heights.begin(), heights.end());
    heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
    std::vector<int> tree(heights.size() + 1, 0);
    // y has to be one of the collected heights. Tree slots start at 1, and i & (~i + 1) is the
    // lowest set bit of i: from slot 6 the next one updated is 6 + 2 = 8.
    const auto add = [&](qreal y, int delta) {
        for (std::size_t i =
                 std::lower_bound(heights.begin(), heights.end(), y) - heights.begin() + 1;
             i < tree.size(); i += i & (~i + 1))
            tree[i] += delta;
    };
    // Number of open pieces among the first end heights. For end = 6 it adds slots 6 and 4, which
    // cover ranks 5 to 6 and 1 to 4.
    const auto countBelow = [&](std::size_t end) { // heights[0, end)
        qint64 sum = 0;
        for (std::size_t i = end; i > 0; i -= i & (~i + 1))
            sum += tree[i];
        return sum;
    };

    // At one x: pieces ending there leave first, then vertical pieces are
    // counted, then pieces starting there join.
    struct Event
    {
        qreal x;
        // The numbers are the sort order for events at equal x, so renumbering them would change
        // which touching pieces count.
        int kind; // 0 leave, 1 count, 2 join
        std::size_t piece;
    };
    std::vector<Event> events;
    events.reserve(across.size() * 2 + upright.size());
    for (std::size_t i = 0; i < across.size(); ++i) {
        events.push_back({across[i].to, 0, i});
        events.push_back({across[i].from, 2, i});
    }
    for (std::size_t i = 0; i < upright.size(); ++i)
        events.push_back({upright[i].at, 1, i});
    // With this order a horizontal piece from x = 0 to 50 does not count against a vertical one at
    // x = 50: it has already left. One starting at 50 has not joined yet.
    std::sort(events.begin(), events.end(), [](const Event &a, const Event &b) {
        return a.x < b.x || (a.x == b.x && a.kind < b.kind);
    });
    qint64 crossings = 0;
    for (const Event &event : events) {
        if (event.kind == 0) {
            add(across[event.piece].at, -1);
        } else if (event.kind == 2) {
            add(across[event.piece].at, +1);
        } else {
            const Piece &piece = upright[event.piece];
            // upper_bound here and lower_bound for the other end leave out heights equal to either
            // end. With heights 10, 20 and 30 and a vertical piece from 10 to 30, above is 1 and
            // below is 2, so only the piece at 20 can count.
            const std::size_t above =
                std::upper_bound(heights.begin(), heights.end(), piece.from) - heights.begin();
            const std::size_t below =
                std::lower_bound(heights.begin(), heights.end(), piece.to) - heights.begin();
            if (below > above)
                crossings += countBelow(below) - countBelow(above);
        }
    }
    return crossings;
}

// Pairs of pieces on one line (same y, or same x) that share some length,
// pieces of one source merged first.
qint64 overlaps(std::vector<Piece> pieces)
{
    // Pieces on one line become neighbours, within them those of one source, and within those the
    // leftmost or topmost first. Both the grouping and the merging below need this order.
    std::sort(pieces.begin(), pieces.end(), [](const Piece &a, const Piece &b) {
        if (a.at != b.at)
            return a.at < b.at;
        if (a.source != b.source)
            return a.source < b.source;
        return a.from < b.from;
    });
    qint64 count = 0;
    std::vector<std::pair<qreal, qreal>> merged;
    std::size_t start = 0;
    while (start < pieces.size()) {
        std::size_t end = start;
        while (end < pieces.size() && pieces[end].at == pieces[start].at)
            ++end;
        merged.clear();
        for (std::size_t i = start; i < end; ++i) {
            // Pieces of one source that overlap or just touch become one run, so that shared
            // stretches within a source are not counted. Runs separated by a gap stay apart.
            // merged cannot be empty here, because i > start means an earlier piece was added.
            const bool sameRun = i > start && pieces[i].source == pieces[i - 1].source &&
                                 pieces[i].from <= merged.back().second;
            if (sameRun)
                merged.back().second = std::max(merged.back().second, pieces[i].to);
            else
                merged.push_back({pieces[i].from, pieces[i].to});
        }
        if (merged.size() > 1) {
            std::sort(merged.begin(), merged.end());
            // Ends of the runs still open, smallest on top. Each new run overlaps exactly those
            // left after the finished ones are popped: for 0 to 20, 15 to 30 and 20 to 40 the
            // count grows by 0, 1 and 1, as a run ending at 20 only touches one starting there.
            std::priority_queue<qreal, std::vector<qreal>, std::greater<qreal>> openEnds;
            for (const auto &[from, to] : merged) {
                while (!openEnds.empty() && openEnds.top() <= from)
                    openEnds.pop();
                count += qint64(openEnds.size());
                openEnds.push(to);
            }
        }
        start = end;
    }
    return count;
}

} // namespace

Placement placementOf(const FamilyGraph &graph, const QHash<QString, QPointF> &topLeft)
{
    // Everyone starts out as NaN, so a person missing from the hash keeps the mark that placed()
    // looks for.
    Placement placement(graph.size(), QPointF(qQNaN(), qQNaN()));
    for (int person = 0; person < graph.size(); ++person) {
        const auto found = topLeft.constFind(graph.id(person));
        if (found != topLeft.constEnd())
            placement[person] = found.value();
    }
    return placement;
}

QList<ConnectorLine> connectorLines(const FamilyGraph &graph, const Placement &topLeft)
{
    using namespace LineRoutes;
    const QSizeF size = graph.tokenSize();
    // 64 bits wide so that the product in the source number below is not computed in int.
    const qint64 n = graph.size();
    QList<ConnectorLine> lines;
    lines.reserve(graph.size() * 2);
    for (int child = 0; child < graph.size(); ++child) {
        if (!placed(topLeft, child))
            continue;
        const int father = graph.father(child);
        const int mother = graph.mother(child);
        const bool hasFather = placed(topLeft, father);
        const bool hasMother = placed(topLeft, mother);
        // The view draws no line when one of two named parents has no token.
        if ((father >= 0 && !hasFather) || (mother >= 0 && !hasMother) ||
            (!hasFather && !hasMother))
            continue;
        ConnectorLine line;
        const QPointF end = topCentre(topLeft.at(child), size);
        if (hasFather && hasMother) {
            line.route = parentRoute(coupleStart(bottomCentre(topLeft.at(father), size),
                                                 bottomCentre(topLeft.at(mother), size)),
                                     end);
        } else {
            line.route =
                parentRoute(bottomCentre(topLeft.at(hasFather ? father : mother), size), end);
        }
        // With one known parent the other entry stays negative, so readers of ends must check
        // before using it as an index.
        line.ends[0] = father;
        line.ends[1] = mother;
        line.ends[2] = child;
        // A number in base n + 1 made of both parents, so children share it only when both parents
        // match. With n = 9, father 2 and mother 4 give 3 * 10 + 5 + 1 = 36, and mother 4 alone
        // gives 6.
        line.source = (father + 1) * (n + 1) + (mother + 1) + 1;
        lines.append(line);
    }
    qint64 pair = 0;
    for (int person = 0; person < graph.size(); ++person) {
        for (int spouse : graph.spouses(person)) {
            // A pair is drawn from the list of its lower-numbered spouse, so one listed under both
            // persons still gets a single line.
            if (spouse < person || !placed(topLeft, person) || !placed(topLeft, spouse))
                continue;
            ConnectorLine line;
            line.route = spouseRoute(bottomCentre(topLeft.at(person), size),
                                     bottomCentre(topLeft.at(spouse), size));
            line.ends[0] = person;
            line.ends[1] = spouse;
            // Negative numbers keep spouse lines apart from parent lines, whose sources are
            // positive, and each pair has its own.
            line.source = -(++pair);
            lines.append(line);
        }
    }
    return lines;
}

int countCrossings(const QList<ConnectorLine> &lines)
{
    std::vector<Piece> across, upright;
    splitIntoPieces(lines, across, upright);
    // Summed in 64 bits and capped at the largest int, so a very tangled layout still compares as
    // bad instead of wrapping round.
    const qint64 total = properCrossings(across, upright) + overlaps(across) + overlaps(upright);
    return int(std::min<qint64>(total, std::numeric_limits<int>::max()));
}

int countCrossings(const FamilyGraph &graph, const QHash<QString, QPointF> &topLeft)
{
    return countCrossings(connectorLines(graph, placementOf(graph, topLeft)));
}

QList<TokenHit> linesThroughTokens(const FamilyGraph &graph, const Placement &topLeft,
                                   const QList<ConnectorLine> &lines)
{
    const qreal width = graph.tokenSize().width();
    const qreal height = graph.tokenSize().height();
    // Tokens by the exact height of their top edge, each row sorted by x.
    std::map<qreal, std::vector<std::pair<qreal, int>>> rows;
    for (int person = 0; person < graph.size(); ++person) {
        if (placed(topLeft, person))
            rows[topLeft.at(person).y()].push_back({topLeft.at(person).x(), person});
    }
    for (auto &[top, row] : rows)
        std::sort(row.begin(), row.end());

    QList<TokenHit> hits;
    // Tokens with top in (topFrom, topTo) and left in (leftFrom, leftTo).
    const auto visit = [&](qreal topFrom, qreal topTo, qreal leftFrom, qreal leftTo,
                           const std::function<void(int)> &hit) {
        for (auto row = rows.upper_bound(topFrom); row != rows.end() && row->first < topTo; ++row) {
            const auto &tokens = row->second;
            // INT_MAX as the person makes the search skip tokens whose left edge is exactly
            // leftFrom, which keeps that bound exclusive.
            auto token = std::upper_bound(tokens.begin(), tokens.end(),
                                          std::pair<qreal, int>(leftFrom, INT_MAX));
            for (; token != tokens.end() && token->first < leftTo; ++token)
                hit(token->second);
        }
    };
    for (int index = 0; index < lines.size(); ++index) {
        const qsizetype first = hits.size();
        const QPolygonF &route = lines.at(index).route;
        for (qsizetype i = 1; i < route.size(); ++i) {
            const QPointF a = route.at(i - 1);
            const QPointF b = route.at(i);
            if (a.x() == b.x() && a.y() != b.y()) {
                // For a vertical piece at x = 100 from y = 50 to 90 and tokens 40 by 20, this asks
                // for left edges between 60 and 100 and tops between 30 and 90. A token at left 60
                // ends at x = 100 and only touches the piece.
                visit(std::min(a.y(), b.y()) - height, std::max(a.y(), b.y()), a.x() - width, a.x(),
                      [&](int person) {
                          hits.append({index, person, a.x()});
                      });
            } else if (a.y() == b.y() && a.x() != b.x()) {
                const qreal right = std::max(a.x(), b.x());
                // The same test turned round: the token's top must be less than one height above
                // the piece, and its left edge less than one width before the piece's left end.
                visit(a.y() - height, a.y(), std::min(a.x(), b.x()) - width, right,
                      [&](int person) {
                          hits.append({index, person, right});
                      });
            }
        }
        // One hit per token, however many pieces of the line cross it.
        for (qsizetype i = hits.size() - 1; i > first; --i) {
            // Hits of one line lie together from first on. Going backwards, a repeat is folded
            // into an earlier hit and removed without shifting those still to be checked. The
            // larger clearX wins, so hits at 100 and 140 leave 140, which clears both pieces.
            for (qsizetype j = first; j < i; ++j) {
                if (hits[j].person == hits[i].person) {
                    hits[j].clearX = std::max(hits[j].clearX, hits[i].clearX);
                    hits.remove(i);
                    break;
                }
            }
        }
    }
    return hits;
}

// Counts pairs of line and token: a token crossed by two lines counts twice, and a line through
// three tokens counts three times.
int countLinesThroughTokens(const FamilyGraph &graph, const QHash<QString, QPointF> &topLeft)
{
    const Placement placement = placementOf(graph, topLeft);
    return int(linesThroughTokens(graph, placement, connectorLines(graph, placement)).size());
}

} // namespace TreeLayout
