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
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Reports on stdout once the window's first paint is done, with the
// window's size. A paint of the window alone does not count: until its
// content is painted too (a window first shown at another size can be
// painted without it), the user has not seen the window.
class FirstPaint : public QObject
{
public:
    FirstPaint(QWidget *window, QWidget *content)
        : window(window)
        , unpainted({window, content})
    {
        for (QObject *part : std::as_const(unpainted))
            part->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && unpainted.remove(watched) && unpainted.isEmpty()) {
            // After the paint of the whole window and its flush.
            QTimer::singleShot(0, [size = window->size()] {
                std::printf("painted %dx%d\n", size.width(), size.height());
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *window;
    QSet<QObject *> unpainted;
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
    FirstPaint watcher(&frame, mainWindow);
    frame.show();
    stages.reached("shown");
    if (stages.enabled())
        QTimer::singleShot(0, [&stages] { stages.reached("first pass of the loop"); });
    const int status = app.exec();
    stages.reached("painted");
    return status;
}

// The baseline: an empty main window of the program's size, shown and
// painted on the same platform, with Qt's default style and no style sheet.
int childBare(int argc, char *argv[], const QSize &size)
{
    Stages stages;
    QApplication app(argc, argv);
    stages.reached("application");
    QMainWindow window;
    window.resize(size);
    FirstPaint watcher(&window, &window);
    window.show();
    stages.reached("shown");
    const int status = app.exec();
    stages.reached("painted");
    return status;
}

// Two references between the bare window and the program's, shown at the
// same size: the bare window with one line of text (what finding and loading
// a font costs: the bare window draws none), and the theme with the frame
// holding a plain text editor (what Qt, the style sheet and the frame cost).
int childReference(int argc, char *argv[], const QSize &size, bool themed)
{
    QApplication app(argc, argv);
    QWidget *window = nullptr;
    QWidget *content = nullptr;
    std::unique_ptr<QWidget> owner;
    if (themed) {
        Startup::applyTheme(app);
        auto *frame = new WindowFrame;
        owner.reset(frame);
        auto *editor = new QPlainTextEdit(frame->contentParent());
        editor->setPlainText(QStringLiteral("1 = {\n\tname = \"Name\"\n\tdynasty = 1\n}\n"));
        frame->setContent(editor);
        window = frame;
        content = editor;
    } else {
        auto *bare = new QMainWindow;
        owner.reset(bare);
        bare->setCentralWidget(new QLabel(QStringLiteral("Character sheet")));
        window = bare;
        content = bare->centralWidget();
    }
    window->resize(size);
    FirstPaint watcher(window, content);
    window->show();
    return app.exec();
}

// Starts this program as a child in mode, and times it until it reports
// its first paint; -1 when it never does. The size the child's window had
// goes to windowSize.
double startUp(const QStringList &mode, QSize *windowSize = nullptr)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(),
                QStringList{QStringLiteral("--child")} + mode);
    double ms = -1;
    QByteArray said;
    while (child.waitForReadyRead(30000)) {
        said += child.readAll();
        if (said.contains("painted")) {
            ms = double(timer.nsecsElapsed()) / 1e6;
            break;
        }
    }
    child.waitForFinished(30000);
    said += child.readAll();
    int width = 0;
    int height = 0;
    if (windowSize && std::sscanf(said.constData(), "painted %dx%d", &width, &height) == 2)
        *windowSize = QSize(width, height);
    return ms;
}

Bench::Figure startUps(const QString &name, const QStringList &mode, int runs)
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
        int width = 0;
        int height = 0;
        if (qstrcmp(argv[i + 1], "bare") == 0 && i + 2 < argc &&
            std::sscanf(argv[i + 2], "%dx%d", &width, &height) == 2)
            return childBare(argc, argv, QSize(width, height));
        if ((qstrcmp(argv[i + 1], "text") == 0 || qstrcmp(argv[i + 1], "themed") == 0) &&
            i + 2 < argc && std::sscanf(argv[i + 2], "%dx%d", &width, &height) == 2)
            return childReference(argc, argv, QSize(width, height),
                                  qstrcmp(argv[i + 1], "themed") == 0);
    }

    Bench::Application app(argc, argv, "bench_startup", {1}, {1});
    const int runs = app.settings().runs;
    // The bare window takes the size of the program's.
    QSize size;
    if (startUp({QStringLiteral("program")}, &size) < 0 || size.isEmpty()) {
        std::fprintf(stderr, "bench_startup: the program's window never painted\n");
        return 1;
    }
    const QString sizeText = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    const Bench::Figure bare = startUps(QStringLiteral("bare Qt Widgets window"),
                                        {QStringLiteral("bare"), sizeText}, runs);
    const Bench::Figure text = startUps(QStringLiteral("bare window with a line of text"),
                                        {QStringLiteral("text"), sizeText}, runs);
    const Bench::Figure themed = startUps(QStringLiteral("theme, frame and a text editor"),
                                          {QStringLiteral("themed"), sizeText}, runs);
    const Bench::Figure program =
        startUps(QStringLiteral("program's window"), {QStringLiteral("program")}, runs);

    std::printf("\nstart-up to the first painted window (%s), %s\n", qPrintable(sizeText),
                qPrintable(QGuiApplication::platformName()));
    std::printf("  %-44s %10s %10s %10s %9s\n", "figure", "min ms", "median ms", "max ms",
                "x bare");
    for (const Bench::Figure *figure : {&bare, &text, &themed, &program}) {
        std::printf("  %-44s %10.3f %10.3f %10.3f %9.2f\n", qPrintable(figure->name), figure->min(),
                    figure->median(), figure->max(),
                    bare.median() > 0 ? figure->median() / bare.median() : 0);
    }
    std::fflush(stdout);
    return 0;
}
