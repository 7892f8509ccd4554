// Arranging a whole tree: our layered layout against Graphviz's dot on the
// same made-up histories of 100, 1000 and 10,000 characters. Both layouts
// are judged the same way: the family-tree view's own line routes drawn from
// the resulting token positions, then their crossings counted, the lines
// running through a token counted, and the width of the tree measured.
//
//   build/bench/bench_layout [--quick]
//
// DYNAST_BENCH_QUICK=1 is the same as --quick: 100 characters only. dot is
// compared when the bench was built with Graphviz (libgvc found by
// pkg-config).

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

} // namespace

int main(int argc, char **argv)
{
    const bool quick =
        qgetenv("DYNAST_BENCH_QUICK") == "1" || (argc > 1 && std::strcmp(argv[1], "--quick") == 0);
    const std::vector<int> counts =
        quick ? std::vector<int>{100} : std::vector<int>{100, 1000, 10000};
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
    return 0;
}
