// Arranging a whole tree: our layered layout against Graphviz's dot on the
// same made-up histories of 100, 1000 and 10,000 characters. Both layouts
// are judged the same way: the family-tree view's own line routes drawn from
// the resulting token positions, then their crossings counted, the lines
// running through a token counted, and the width of the tree measured.
//
//   build/bench/bench_layout [--quick | --deep]
//
// DYNAST_BENCH_QUICK=1 is the same as --quick: 100 characters only. dot is
// compared when the bench was built with Graphviz (libgvc found by
// pkg-config).
//
// Then one deep family of 10,000 and 50,000 (the family tree benchmarks'
// file: each character hangs from the one before, every tenth from the one
// at half its index, some marry), laid out by ours alone, with a
// fingerprint of the positions so that a faster layout can be shown to
// place everyone exactly where it did before. --deep runs this part alone.

#include "layout/coordinates.h"
#include "layout/familygraph.h"
#include "layout/linegeometry.h"
#include "layout/samplefamilies.h"
#include "layout/treelayout.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QPointF>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#ifdef DYNAST_HAVE_GVC
#include <graphviz/gvc.h>
#endif

namespace {

struct Result
{
    double ms = 0;
    int crossings = 0;
    int throughTokens = 0;
    double width = 0;
};

double medianMs(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

Result judge(const FamilyGraph &graph, const QHash<QString, QPointF> &positions, double ms)
{
    Result result;
    result.ms = ms;
    result.crossings = TreeLayout::countCrossings(graph, positions);
    result.throughTokens = TreeLayout::countLinesThroughTokens(graph, positions);
    double left = std::numeric_limits<double>::max();
    double right = std::numeric_limits<double>::lowest();
    for (const QPointF &point : positions) {
        left = std::min(left, point.x());
        right = std::max(right, point.x() + graph.tokenSize().width());
    }
    result.width = right - left;
    return result;
}

void print(const char *engine, int count, const Result &result)
{
    std::printf("%-6s n=%-6d time %10.1f ms  crossings %7d  through tokens %5d  width %10.0f\n",
                engine, count, result.ms, result.crossings, result.throughTokens, result.width);
    std::fflush(stdout);
}

#ifdef DYNAST_HAVE_GVC
char *text(const char *value)
{
    return const_cast<char *>(value);
}

// dot gets what our layout gets: boxes of the token size with the same
// gaps, an edge from each parent to the child, and spouses on one rank
// joined by an edge.
QHash<QString, QPointF> dotLayout(const FamilyGraph &graph)
{
    const QSizeF size = graph.tokenSize();
    const auto inches = [](qreal units) { return QByteArray::number(units / 72.0, 'f', 4); };
    GVC_t *context = gvContext();
    Agraph_t *g = agopen(text("tree"), Agdirected, nullptr);
    agattr(g, AGRAPH, text("nodesep"), text(inches(TreeLayout::unitGap).constData()));
    agattr(g, AGRAPH, text("ranksep"), text(inches(TreeLayout::rowGap).constData()));
    agattr(g, AGNODE, text("shape"), text("box"));
    agattr(g, AGNODE, text("fixedsize"), text("true"));
    agattr(g, AGNODE, text("width"), text(inches(size.width()).constData()));
    agattr(g, AGNODE, text("height"), text(inches(size.height()).constData()));
    agattr(g, AGNODE, text("label"), text(""));
    agattr(g, AGEDGE, text("dir"), text("forward"));
    std::vector<Agnode_t *> nodes(graph.size());
    for (int person = 0; person < graph.size(); ++person)
        nodes[person] = agnode(g, graph.id(person).toUtf8().data(), 1);
    int pairs = 0;
    for (int person = 0; person < graph.size(); ++person) {
        for (int parent : {graph.father(person), graph.mother(person)}) {
            if (parent >= 0)
                agedge(g, nodes[parent], nodes[person], nullptr, 1);
        }
        for (int spouse : graph.spouses(person)) {
            if (spouse < person)
                continue;
            Agraph_t *couple =
                agsubg(g, QByteArray("couple").append(QByteArray::number(pairs++)).data(), 1);
            agsafeset(couple, text("rank"), text("same"), text(""));
            agsubnode(couple, nodes[person], 1);
            agsubnode(couple, nodes[spouse], 1);
            Agedge_t *edge = agedge(g, nodes[person], nodes[spouse], nullptr, 1);
            agsafeset(edge, text("dir"), text("none"), text("forward"));
        }
    }
    gvLayout(context, g, text("dot"));
    QHash<QString, QPointF> positions;
    for (int person = 0; person < graph.size(); ++person) {
        const pointf centre = ND_coord(nodes[person]);
        // dot's y grows upwards.
        positions.insert(graph.id(person),
                         QPointF(centre.x - size.width() / 2, -centre.y - size.height() / 2));
    }
    gvFreeLayout(context, g);
    agclose(g);
    gvFreeContext(context);
    return positions;
}
#endif

// The family of the family tree benchmarks (bench/support/benchwindow.cpp),
// reduced to its links: who marries whom and who hangs from whom.
FamilyGraph deepFamily(int count)
{
    FamilyGraph graph;
    std::vector<bool> female(count + 1), married(count + 1);
    const auto id = [](int index) { return QStringLiteral("c%1").arg(index); };
    for (int index = 1; index <= count; ++index) {
        graph.addPerson(id(index), QStringLiteral("%1.3.4").arg(1000 + index % 300));
        female[index] = index % 2 == 0;
        if (index < 2)
            continue;
        const int previous = index - 1;
        if (index % 10 != 0 && index % 3 == 0 && !married[previous] && index > 2) {
            graph.addSpouses(id(index), id(previous));
            married[index] = married[previous] = true;
            continue;
        }
        const int parent = index % 10 == 0 ? index / 2 : previous;
        graph.setParents(id(index), female[parent] ? QString() : id(parent),
                         female[parent] ? id(parent) : QString());
    }
    return graph;
}

// The same positions give the same fingerprint, to the last bit.
quint64 fingerprint(const QHash<QString, QPointF> &positions)
{
    QList<QString> ids = positions.keys();
    std::sort(ids.begin(), ids.end());
    quint64 hash = 1469598103934665603ULL;
    const auto mix = [&](const void *data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            hash ^= static_cast<const unsigned char *>(data)[i];
            hash *= 1099511628211ULL;
        }
    };
    for (const QString &id : std::as_const(ids)) {
        const QPointF point = positions.value(id);
        const double x = point.x(), y = point.y();
        mix(id.constData(), std::size_t(id.size()) * sizeof(QChar));
        mix(&x, sizeof x);
        mix(&y, sizeof y);
    }
    return hash;
}

} // namespace

int main(int argc, char **argv)
{
    const bool quick =
        qgetenv("DYNAST_BENCH_QUICK") == "1" || (argc > 1 && std::strcmp(argv[1], "--quick") == 0);
    const bool deepOnly = argc > 1 && std::strcmp(argv[1], "--deep") == 0;
    const std::vector<int> counts = deepOnly ? std::vector<int>{}
                                    : quick  ? std::vector<int>{100}
                                             : std::vector<int>{100, 1000, 10000};
    for (const int count : counts) {
        const FamilyGraph graph = TreeLayout::sampleFamilies(count);
        QHash<QString, QPointF> ours;
        const double oursMs = medianMs(quick ? 1 : 5, [&] { ours = TreeLayout::arrange(graph); });
        print("ours", count, judge(graph, ours, oursMs));
#ifdef DYNAST_HAVE_GVC
        QHash<QString, QPointF> dot;
        const double dotMs =
            medianMs(quick || count >= 10000 ? 1 : 3, [&] { dot = dotLayout(graph); });
        print("dot", count, judge(graph, dot, dotMs));
#endif
    }
    for (const int count : quick ? std::vector<int>{1000} : std::vector<int>{10000, 50000}) {
        const FamilyGraph graph = deepFamily(count);
        QHash<QString, QPointF> ours;
        const double ms = medianMs(quick ? 1 : 3, [&] { ours = TreeLayout::arrange(graph); });
        std::printf("ours   n=%-6d one deep family, time %10.1f ms  positions %016llx\n", count, ms,
                    static_cast<unsigned long long>(fingerprint(ours)));
        std::fflush(stdout);
    }
    return 0;
}
