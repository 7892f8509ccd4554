// The family-tree view of the program's window, at every size: one drag step
// of a token whose lines are short and of one whose parent is far away (so
// its parent line is a long L), 40 px each through real mouse moves; a pan
// of 40 px by dragging the background, at actual size and zoomed far out;
// one zoom step (Ctrl + wheel), at actual size and from the fitted tree; and
// Fit to View of the whole tree. Each figure runs
// until the view has painted.
//
//   scripts/bench.sh bench_familytree
//   QT_QPA_PLATFORM=offscreen build-bench/bench/bench_familytree [--quick]
//
// Figures are in ms and in K, a keystroke in a bare editor with the sheet's
// text in the same run (see support/benchwindow.h).
//
// DYNAST_BENCH_SHOTS=<folder> also saves what the screen shows of the window
// at actual size, on both sides of the zoom where the far view takes over,
// and fitted, and with a token moved and moved back, to look at.

#include "support/benchwindow.h"

#include "app/windowframe.h"
#include "familytree/charactertoken.h"
#include "familytree/treeviewcontroller.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/ui_mainwindow.h"

#include <QDir>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>

#include <array>
#include <cstdio>

namespace {

// Drags token by 40 px at every step, round a square, and back home.
Bench::Figure dragStep(QGraphicsView *view, CharacterToken *token, const QString &name, int runs)
{
    view->centerOn(token);
    Bench::settle();
    QWidget *viewport = view->viewport();
    const QPointF home = token->pos();
    const QPoint grip = view->mapFromScene(token->sceneBoundingRect().center());
    static const std::array<QPoint, 4> corners{QPoint(40, 0), QPoint(40, 40), QPoint(0, 40),
                                               QPoint(0, 0)};
    Bench::press(viewport, grip);
    Bench::settle();
    bool followed = false;
    Bench::Figure figure = Bench::measure(name, runs, [&](int step) {
        Bench::move(viewport, grip + corners[size_t(step) % 4]);
        followed = followed || token->pos() != home;
    });
    Bench::move(viewport, grip);
    Bench::settle();
    Bench::release(viewport, grip);
    Bench::settle();
    if (!followed || token->pos() != home)
        std::fprintf(stderr, "%s: the token did not follow the pointer\n", qPrintable(name));
    return figure;
}

// A point of the viewport with no token under it, from where a drag pans.
QPoint background(QGraphicsView *view)
{
    const QRect area = view->viewport()->rect();
    for (int y = area.center().y(); y < area.bottom(); y += 10) {
        for (int x = area.center().x(); x < area.right(); x += 10) {
            const QList<QGraphicsItem *> under = view->items(QPoint(x, y));
            if (std::none_of(under.cbegin(), under.cend(), [](const QGraphicsItem *item) {
                    return item->type() == CharacterToken::Type;
                }))
                return QPoint(x, y);
        }
    }
    return area.center();
}

// Drags the background by 40 px up and down at every step.
Bench::Figure panStep(QGraphicsView *view, const QString &name, int runs)
{
    QWidget *viewport = view->viewport();
    const QPoint from = background(view);
    QScrollBar *bar = view->verticalScrollBar();
    const int top = bar->value();
    Bench::press(viewport, from);
    Bench::settle();
    bool scrolled = false;
    Bench::Figure figure = Bench::measure(name, runs, [&](int step) {
        Bench::move(viewport, from + QPoint(0, step % 2 ? 0 : 40));
        scrolled = scrolled || bar->value() != top;
    });
    Bench::move(viewport, from);
    Bench::release(viewport, from);
    Bench::settle();
    if (!scrolled)
        figure.name += QStringLiteral(" (nothing to scroll)");
    return figure;
}

// What the screen shows of the window, saved as <folder>/tree-<count>-<platform>-<label>.png.
void saveShot(const Bench::ProgramWindow &window, int count, const QString &label)
{
    const QString folder = qEnvironmentVariable("DYNAST_BENCH_SHOTS");
    if (folder.isEmpty())
        return;
    Bench::settle();
    QWidget &frame = window.frame();
    const QPixmap shot = frame.screen()->grabWindow(frame.winId());
    const QString path = QDir(folder).filePath(
        QStringLiteral("tree-%1-%2-%3.png").arg(count).arg(QGuiApplication::platformName(), label));
    if (!shot.save(path))
        std::fprintf(stderr, "Could not save %s\n", qPrintable(path));
}

void saveShots(const Bench::ProgramWindow &window, QGraphicsView *view,
               TreeViewController *controller, CharacterToken *centre, int count)
{
    if (qEnvironmentVariable("DYNAST_BENCH_SHOTS").isEmpty())
        return;
    controller->resetZoom();
    view->centerOn(centre);
    saveShot(window, count, QStringLiteral("actual"));
    for (const double zoom : {0.4, 0.3, 0.1}) {
        view->setTransform(QTransform::fromScale(zoom, zoom));
        view->centerOn(centre);
        saveShot(window, count, QStringLiteral("zoom%1").arg(zoom));
    }
    controller->fitToView();
    saveShot(window, count, QStringLiteral("fitted"));
    controller->resetZoom();
    view->centerOn(centre);
    saveShot(window, count, QStringLiteral("actual-again"));
    // The lines of a moved token where their new routes are, and where
    // they were repainted as background.
    const QPointF home = centre->pos();
    centre->setPos(home + QPointF(37, 23));
    saveShot(window, count, QStringLiteral("moved"));
    centre->setPos(home);
    saveShot(window, count, QStringLiteral("moved-back"));
}

void run(const Bench::Settings &settings, int count)
{
    const int runs = settings.runs;
    Bench::Report report(QStringLiteral("family tree"), count);

    Bench::ProgramWindow window;
    MainWindow &main = window.main();
    const double opened = Bench::openFamily(window, count);
    window.showFamilyTree();
    QGraphicsView *view = main.ui->familyTreeView;
    auto *controller = main.findChild<TreeViewController *>();
    CharacterToken *shortLines =
        main.tokenMap.value(Bench::characterId(Bench::withShortLines(count)));
    CharacterToken *longLines =
        main.tokenMap.value(Bench::characterId(Bench::withLongLines(count)));
    if (!controller || !shortLines || !longLines) {
        std::fprintf(stderr, "The family tree is not as expected\n");
        return;
    }

    saveShots(window, view, controller, shortLines, count);
    report.add(dragStep(view, shortLines, QStringLiteral("drag step, short lines"), runs));
    report.add(dragStep(view, longLines, QStringLiteral("drag step, long lines"), runs));

    view->centerOn(shortLines);
    Bench::settle();
    report.add(panStep(view, QStringLiteral("pan 40 px at actual size"), runs));

    const QPoint middle = view->viewport()->rect().center();
    report.add(Bench::measure(QStringLiteral("zoom step (Ctrl + wheel)"), runs, [&](int step) {
        Bench::wheel(view->viewport(), middle, step % 2 ? -120 : 120, Qt::ControlModifier);
    }));

    report.add(Bench::measure(
        QStringLiteral("Fit to View"), runs, [&](int) { controller->fitToView(); },
        [&](int) {
            controller->resetZoom();
            view->centerOn(shortLines);
        }));
    report.note(QStringLiteral("zoom when fitted"), QString::number(controller->zoom(), 'f', 3));
    report.add(Bench::measure(
        QStringLiteral("zoom step in from fitted"), runs,
        [&](int) { Bench::wheel(view->viewport(), middle, 120, Qt::ControlModifier); },
        [&](int) { controller->fitToView(); }));

    constexpr double farZoom = 0.1;
    view->setTransform(QTransform::fromScale(farZoom, farZoom));
    view->centerOn(shortLines);
    Bench::settle();
    report.add(panStep(view, QStringLiteral("pan 40 px at zoom %1").arg(farZoom), runs));

    report.setBaseline(Bench::measureKeystrokeBaseline(main.ui->characterSheet->toPlainText(),
                                                       window.size(), runs));
    report.note(QStringLiteral("open the character file"),
                opened < 0 ? QStringLiteral("failed")
                           : QStringLiteral("%1 ms").arg(opened, 0, 'f', 0));
    report.note(QStringLiteral("window"), QStringLiteral("%1 x %2, view %3 x %4")
                                              .arg(window.size().width())
                                              .arg(window.size().height())
                                              .arg(view->viewport()->width())
                                              .arg(view->viewport()->height()));
    report.print();
}

} // namespace

int main(int argc, char *argv[])
{
    Bench::Application app(argc, argv, "bench_familytree");
    for (int count : app.settings().sizes)
        run(app.settings(), count);
    return 0;
}
