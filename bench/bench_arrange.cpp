// Arrange Tree in the program's window: the whole tree of 100, 1000 and
// 10,000 characters (the made-up histories the layout bench compares with
// dot: several dynasties, marriages across them, second marriages) laid
// out anew from the Characters menu, from tokens heaped where the free-place
// search put them, until the view has painted. Also given: the layout alone,
// and the crossings, lines through tokens and size of the tree the window
// ends up with.
//
//   scripts/bench.sh bench_arrange
//   QT_QPA_PLATFORM=offscreen build-bench/bench/bench_arrange [--quick]

#include "support/benchwindow.h"

#include "characters/character.h"
#include "familytree/charactertoken.h"
#include "layout/familygraph.h"
#include "layout/linegeometry.h"
#include "layout/samplefamilies.h"
#include "layout/treelayout.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/ui_mainwindow.h"

#include <QAction>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QPlainTextEdit>

#include <cstdio>

namespace {

void call(MainWindow &window, const char *slot, const QString &first, const QString &second)
{
    if (!QMetaObject::invokeMethod(&window, slot, Q_ARG(QString, first), Q_ARG(QString, second)))
        qFatal("MainWindow has no slot %s", slot);
}

// The window's characters become the sample history of count (the example
// character stays, unlinked), registered, given tokens and linked as the
// window does it.
void addSampleFamilies(MainWindow &window, int count)
{
    const FamilyGraph graph = TreeLayout::sampleFamilies(count - 1);
    for (int person = 0; person < graph.size(); ++person) {
        auto *record = new Character();
        record->index = int(window.characters.size()) + 1;
        record->id = graph.id(person);
        record->dynasty = QStringLiteral("house");
        record->name = QStringLiteral("Name%1").arg(person);
        record->birth = graph.birth(person);
        if (graph.father(person) >= 0)
            record->fatherId = graph.id(graph.father(person));
        if (graph.mother(person) >= 0) {
            record->motherId = graph.id(graph.mother(person));
        }
        for (int spouse : graph.spouses(person))
            record->spouseIds << graph.id(spouse);
        window.characters.append(record);
        window.characterMap.insert(record->id, record);
    }
    // Mothers are women, as the link menu would have made them.
    for (const Character *record : std::as_const(window.characters)) {
        if (Character *mother = window.characterMap.value(record->motherId))
            mother->sex = QStringLiteral("female");
    }
    for (int i = 1; i < window.characters.size(); ++i)
        window.addCharacterToken(window.characters.at(i));
    for (int i = 1; i < window.characters.size(); ++i) {
        const Character *record = window.characters.at(i);
        const QString &parent = !record->fatherId.isEmpty() ? record->fatherId : record->motherId;
        if (!parent.isEmpty())
            call(window, "drawParentLine", record->id, parent);
        for (const QString &spouse : record->spouseIds)
            call(window, "drawSpouseLine", record->id, spouse);
    }
    if (!QMetaObject::invokeMethod(&window, "updateAllCharacterText"))
        qFatal("MainWindow has no slot updateAllCharacterText()");
    Bench::settle();
}

QHash<QString, QPointF> positionsOf(const MainWindow &window)
{
    QHash<QString, QPointF> positions;
    for (auto it = window.tokenMap.cbegin(); it != window.tokenMap.cend(); ++it)
        positions.insert(it.key(), it.value()->pos());
    return positions;
}

void run(const Bench::Settings &settings, int count)
{
    const int runs = settings.runs;
    Bench::Report report(QStringLiteral("arrange"), count);

    Bench::ProgramWindow window;
    MainWindow &main = window.main();
    addSampleFamilies(main, count);
    window.showFamilyTree();
    const QHash<QString, QPointF> heap = positionsOf(main);

    report.add(Bench::measure(
        QStringLiteral("Arrange Tree (Characters menu)"), runs,
        [&](int) { main.ui->actionArrange_Tree->trigger(); },
        [&](int) { main.familyTree.applyPositions(heap); }));

    const FamilyGraph graph = FamilyGraph::fromCharacters(main.characters);
    report.add(Bench::measure(QStringLiteral("of which the layout alone"), runs,
                              [&](int) { TreeLayout::arrange(graph); }));

    const QHash<QString, QPointF> arranged = positionsOf(main);
    QRectF extent;
    for (const QPointF &place : arranged)
        extent |= QRectF(place, QSizeF(100, 50));
    report.note(QStringLiteral("line crossings"),
                QString::number(TreeLayout::countCrossings(graph, arranged)));
    report.note(QStringLiteral("lines through a token"),
                QString::number(TreeLayout::countLinesThroughTokens(graph, arranged)));
    report.note(
        QStringLiteral("tree size"),
        QStringLiteral("%1 x %2").arg(extent.width(), 0, 'f', 0).arg(extent.height(), 0, 'f', 0));

    report.setBaseline(Bench::measureKeystrokeBaseline(main.ui->characterSheet->toPlainText(),
                                                       window.size(), runs));
    report.print();
}

} // namespace

int main(int argc, char *argv[])
{
    Bench::Application app(argc, argv, "bench_arrange", {100, 1000, 10000}, {100});
    for (int count : app.settings().sizes)
        run(app.settings(), count);
    return 0;
}
