#include "layout/coordinates.h"

#include "layout/familygraph.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace TreeLayout {

namespace {

constexpr int passes = 8;
constexpr double passageWeight = 1000;
constexpr double floatingWeight = 0.01;

struct Slot
{
    const RowUnit *unit;
    qreal width;
    qreal x; // centre
};

class Solver
{
public:
    Solver(const FamilyGraph &g, const Rows &r)
        : graph(g)
        , links(g)
        , rows(r)
        , width(g.tokenSize().width())
        , centre(g.size(), 0)
        , offset(g.size(), 0)
        , unitOf(g.size(), nullptr)
        , rowOf(g.size(), 0)
    {
        places.resize(rows.size());
        for (int row = 0; row < rows.size(); ++row) {
            qreal x = 0;
            for (const RowUnit &unit : rows[row]) {
                const qreal w = unit.isPassage() ? passageWidth
                                                 : unit.persons.size() * width +
                                                       (unit.persons.size() - 1) * spouseGap;
                places[row].push_back({&unit, w, x + w / 2});
                x += w + unitGap;
                for (int i = 0; i < unit.persons.size(); ++i) {
                    const int person = unit.persons[i];
                    offset[person] = -w / 2 + i * (width + spouseGap) + width / 2;
                    unitOf[person] = &unit;
                    rowOf[person] = row;
                }
            }
            // Rows start centred on one another.
            for (Slot &slot : places[row])
                slot.x -= x / 2;
            updateCentres(row);
        }
    }

    void run()
    {
        const int count = int(rows.size());
        for (int pass = 0; pass < passes; ++pass) {
            for (int row = 1; row < count; ++row)
                solveRow(row, true, true);
            for (int row = count - 2; row >= 0; --row)
                solveRow(row, false, true);
        }
        // Rows widen going down, so the last word goes to the children:
        // every couple over the middle of its children.
        for (int row = count - 2; row >= 0; --row)
            solveRow(row, false, false);
    }

    Placement placement() const
    {
        const QSizeF size = graph.tokenSize();
        Placement topLeft(graph.size(), QPointF(qQNaN(), qQNaN()));
        for (int person = 0; person < graph.size(); ++person) {
            if (unitOf[person])
                topLeft[person] = QPointF(centre[person] - size.width() / 2,
                                          rowOf[person] * (size.height() + rowGap));
        }
        return topLeft;
    }

private:
    void updateCentres(int row)
    {
        for (const Slot &slot : places[row]) {
            for (int person : slot.unit->persons)
                centre[person] = slot.x + offset[person];
        }
    }

    bool inUnit(int person, const RowUnit *unit) const
    {
        return person >= 0 && unitOf[person] == unit;
    }

    // Where the unit's links on one side want its centre: sum of targets and
    // their number.
    void targets(const Slot &slot, bool upward, double &sum, double &weight) const
    {
        const RowUnit &unit = *slot.unit;
        if (unit.isPassage()) {
            sum += passageWeight * centre[unit.passageOf];
            weight += passageWeight;
            return;
        }
        for (int person : unit.persons) {
            if (upward) {
                const int father = links.father(person);
                const int mother = links.mother(person);
                if (father >= 0 || mother >= 0) {
                    const double source = father >= 0 && mother >= 0
                                              ? (centre[father] + centre[mother]) / 2
                                              : centre[father >= 0 ? father : mother];
                    sum += source - offset[person];
                    weight += 1;
                }
            } else {
                for (int child : links.children(person)) {
                    const int other =
                        links.father(child) == person ? links.mother(child) : links.father(child);
                    if (inUnit(other, &unit)) {
                        if (other < person)
                            continue;
                        sum += centre[child] - (offset[person] + offset[other]) / 2;
                    } else {
                        sum += centre[child] - offset[person];
                    }
                    weight += 1;
                }
            }
            for (int spouse : links.spouses(person)) {
                if (upward ? rowOf[spouse] < rowOf[person] : rowOf[spouse] > rowOf[person]) {
                    sum += centre[spouse] - offset[person];
                    weight += 1;
                }
            }
        }
    }

    // Positions nearest (least squares) to the wanted ones that keep the
    // order and the gaps: pool adjacent violators on the positions with the
    // gaps taken out.
    void solveRow(int row, bool upward, bool bothSides)
    {
        std::vector<Slot> &units = places[row];
        const std::size_t n = units.size();
        if (n == 0)
            return;
        // Scratch kept between rows: the solver runs for every row many times.
        std::vector<double> &wanted = scratch.wanted, &weight = scratch.weight,
                            &shift = scratch.shift;
        wanted.assign(n, 0);
        weight.assign(n, 0);
        shift.assign(n, 0);
        for (std::size_t i = 0; i < n; ++i) {
            double sum = 0, w = 0;
            targets(units[i], upward, sum, w);
            if (w == 0 || bothSides)
                targets(units[i], !upward, sum, w);
            if (w == 0) {
                sum = units[i].x * floatingWeight;
                w = floatingWeight;
            }
            wanted[i] = sum / w;
            weight[i] = w;
            if (i > 0) {
                const bool narrow = units[i].unit->isPassage() || units[i - 1].unit->isPassage();
                shift[i] = shift[i - 1] + (units[i - 1].width + units[i].width) / 2 +
                           (narrow ? lineClearance : unitGap);
            }
        }
        std::vector<Block> &blocks = scratch.blocks;
        blocks.clear();
        for (std::size_t i = 0; i < n; ++i) {
            blocks.push_back({weight[i], weight[i] * (wanted[i] - shift[i]), 1});
            while (blocks.size() > 1 && blocks[blocks.size() - 2].mean() >= blocks.back().mean()) {
                const Block last = blocks.back();
                blocks.pop_back();
                blocks.back().weight += last.weight;
                blocks.back().weighted += last.weighted;
                blocks.back().count += last.count;
            }
        }
        std::size_t i = 0;
        for (const Block &block : blocks) {
            const double base = block.mean();
            for (std::size_t k = 0; k < block.count; ++k, ++i)
                units[i].x = base + shift[i];
        }
        updateCentres(row);
    }

    struct Block
    {
        double weight;
        double weighted;
        std::size_t count;
        double mean() const { return weighted / weight; }
    };
    struct Scratch
    {
        std::vector<double> wanted, weight, shift;
        std::vector<Block> blocks;
    };

    const FamilyGraph &graph;
    FamilyLinks links; // the graph's, for the passes over every row
    const Rows &rows;
    qreal width;
    Scratch scratch;
    std::vector<std::vector<Slot>> places;
    std::vector<double> centre;
    std::vector<double> offset;
    std::vector<const RowUnit *> unitOf;
    std::vector<int> rowOf;
};

} // namespace

Placement assignCoordinates(const FamilyGraph &graph, const Rows &rows)
{
    Solver solver(graph, rows);
    solver.run();
    return solver.placement();
}

namespace {

bool ownEnd(const ConnectorLine &line, int person)
{
    return person == line.ends[0] || person == line.ends[1] || person == line.ends[2];
}

// Tokens by the height of their top edge, each row sorted by x.
std::map<qreal, std::vector<std::pair<qreal, int>>> rowsOf(const Placement &topLeft)
{
    std::map<qreal, std::vector<std::pair<qreal, int>>> rows;
    for (int person = 0; person < topLeft.size(); ++person) {
        if (!std::isnan(topLeft.at(person).x()))
            rows[topLeft.at(person).y()].push_back({topLeft.at(person).x(), person});
    }
    for (auto &[y, row] : rows)
        std::sort(row.begin(), row.end());
    return rows;
}

// Pushes the row's tokens right, each at least as far as the place it
// needs, keeping the gaps to the tokens before it.
void push(std::vector<std::pair<qreal, int>> &row, const QHash<int, qreal> &need,
          Placement &topLeft)
{
    qreal shift = 0;
    for (auto &[x, person] : row) {
        const auto wanted = need.constFind(person);
        if (wanted != need.constEnd() && x + shift < wanted.value())
            shift = wanted.value() - x;
        x += shift;
        topLeft[person].rx() = x;
    }
}

} // namespace

bool clearLines(const FamilyGraph &graph, Placement &topLeft)
{
    const qreal width = graph.tokenSize().width();
    const qreal height = graph.tokenSize().height();
    auto rows = rowsOf(topLeft);

    // Lines down through a row come from the rows above it, so one pass from
    // the top settles them: each row steps its tokens over the lines that
    // run down through it, and the rows below then see the lines as moved.
    // The lines are drawn again only after a row has moved.
    QList<ConnectorLine> lines;
    bool linesStale = true;
    for (auto &[top, row] : rows) {
        if (linesStale) {
            lines = connectorLines(graph, topLeft);
            linesStale = false;
        }
        std::vector<qreal> through;
        for (const ConnectorLine &line : std::as_const(lines)) {
            for (qsizetype i = 1; i < line.route.size(); ++i) {
                const QPointF a = line.route.at(i - 1);
                const QPointF b = line.route.at(i);
                if (a.x() == b.x() && std::min(a.y(), b.y()) < top + height &&
                    std::max(a.y(), b.y()) > top)
                    through.push_back(a.x());
            }
        }
        if (through.empty())
            continue;
        std::sort(through.begin(), through.end());
        qreal shift = 0;
        auto next = through.begin();
        for (auto &[x, person] : row) {
            // Step over the first line inside the token until none is left.
            for (;;) {
                const qreal left = x + shift;
                while (next != through.end() && *next <= left)
                    ++next;
                if (next == through.end() || *next >= left + width)
                    break;
                shift = *next + lineClearance - x;
            }
            x += shift;
            topLeft[person].rx() = x;
        }
        if (shift != 0)
            linesStale = true;
    }

    // Whatever is left comes from odd data (lines running up, or across a
    // row): a few rounds of stepping tokens past them.
    for (int round = 0; round < 10; ++round) {
        if (linesStale)
            lines = connectorLines(graph, topLeft);
        linesStale = true;
        QHash<int, qreal> need; // person -> least left edge
        for (const TokenHit &hit : linesThroughTokens(graph, topLeft, lines)) {
            if (ownEnd(lines.at(hit.line), hit.person))
                continue;
            const qreal least = hit.clearX + lineClearance;
            auto found = need.find(hit.person);
            if (found == need.end())
                need.insert(hit.person, least);
            else
                found.value() = std::max(found.value(), least);
        }
        if (need.isEmpty())
            return true;
        for (auto &[y, row] : rows)
            push(row, need, topLeft);
    }
    lines = connectorLines(graph, topLeft);
    for (const TokenHit &hit : linesThroughTokens(graph, topLeft, lines)) {
        if (!ownEnd(lines.at(hit.line), hit.person))
            return false;
    }
    return true;
}

} // namespace TreeLayout
