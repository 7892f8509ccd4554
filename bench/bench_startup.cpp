// Start-up to the first painted window, against a bare Qt Widgets window:
// each run starts a fresh process of this program and times it from the
// start until the process reports that its window has been painted (the
// paint and the flush that follows it). The program's window is built as
// main() builds it: theme, MainWindow inside the WindowFrame, shown.
//
//   scripts/bench.sh bench_startup
//   QT_QPA_PLATFORM=offscreen build-bench/bench/bench_startup [--quick]

#include "support/benchwindow.h"

#include "app/startup.h"
#include "app/windowframe.h"
#include "mainwindow/mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Reports on stdout once the watched window's first paint is done.
class FirstPaint : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !seen) {
            seen = true;
            // After the paint of the whole window and its flush.
            QTimer::singleShot(0, [] {
                std::printf("painted\n");
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool seen = false;
};

// With DYNAST_BENCH_STAGES=1 the child lists on stderr how long each stage
// of its start took (ms since main() began).
class Stages
{
public:
    Stages() { timer.start(); }
    bool enabled() const { return listed; }
    void reached(const char *stage)
    {
        if (listed)
            std::fprintf(stderr, "  %-28s %8.2f ms\n", stage, double(timer.nsecsElapsed()) / 1e6);
    }

private:
    QElapsedTimer timer;
    const bool listed = qEnvironmentVariableIntValue("DYNAST_BENCH_STAGES") == 1;
};

int childProgram(int argc, char *argv[])
{
    Stages stages;
    QApplication app(argc, argv);
    stages.reached("application");
    Startup::applyTheme(app);
    stages.reached("theme");
    WindowFrame frame;
    stages.reached("frame");
    auto *mainWindow = new MainWindow(frame.contentParent());
    stages.reached("main window");
    mainWindow->frame = &frame;
    frame.setContent(mainWindow);
    FirstPaint watcher;
    frame.installEventFilter(&watcher);
    frame.show();
    stages.reached("shown");
    if (stages.enabled())
        QTimer::singleShot(0, [&stages] { stages.reached("first pass of the loop"); });
    const int status = app.exec();
    stages.reached("painted");
    return status;
}

int childBare(int argc, char *argv[])
{
    Stages stages;
    QApplication app(argc, argv);
    stages.reached("application");
    QWidget window;
    window.resize(857, 563);
    FirstPaint watcher;
    window.installEventFilter(&watcher);
    window.show();
    stages.reached("shown");
    const int status = app.exec();
    stages.reached("painted");
    return status;
}

// Starts this program as a child in mode, and times it until it reports
// its first paint; -1 when it never does.
double startUp(const QString &mode)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode});
    double ms = -1;
    while (child.waitForReadyRead(30000)) {
        if (child.readAll().contains("painted")) {
            ms = double(timer.nsecsElapsed()) / 1e6;
            break;
        }
    }
    child.waitForFinished(30000);
    return ms;
}

Bench::Figure startUps(const QString &name, const QString &mode, int runs)
{
    Bench::Figure figure;
    figure.name = name;
    startUp(mode); // warm the file cache
    for (int run = 0; run < runs; ++run) {
        const double ms = startUp(mode);
        if (ms < 0) {
            std::fprintf(stderr, "%s: the child never painted\n", qPrintable(name));
            return figure;
        }
        figure.ms.push_back(ms);
        figure.paints.push_back(1);
    }
    std::sort(figure.ms.begin(), figure.ms.end());
    return figure;
}

} // namespace

int main(int argc, char *argv[])
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--child") != 0)
            continue;
        if (qstrcmp(argv[i + 1], "program") == 0)
            return childProgram(argc, argv);
        if (qstrcmp(argv[i + 1], "bare") == 0)
            return childBare(argc, argv);
    }

    Bench::Application app(argc, argv, "bench_startup", {1}, {1});
    const int runs = app.settings().runs;
    const Bench::Figure bare =
        startUps(QStringLiteral("bare Qt Widgets window"), QStringLiteral("bare"), runs);
    const Bench::Figure program =
        startUps(QStringLiteral("program's window"), QStringLiteral("program"), runs);

    std::printf("\nstart-up to the first painted window, %s\n",
                qPrintable(QGuiApplication::platformName()));
    std::printf("  %-44s %10s %10s %10s %9s\n", "figure", "min ms", "median ms", "max ms",
                "x bare");
    for (const Bench::Figure *figure : {&bare, &program}) {
        std::printf("  %-44s %10.3f %10.3f %10.3f %9.2f\n", qPrintable(figure->name), figure->min(),
                    figure->median(), figure->max(),
                    bare.median() > 0 ? figure->median() / bare.median() : 0);
    }
    std::fflush(stdout);
    return 0;
}
