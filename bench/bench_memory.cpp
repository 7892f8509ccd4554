// What the program's memory consists of, against windows that hold nothing
// of it: each line is a process of its own (the peak of a process only
// grows), started afresh and measured once its window has painted.
//
//   bare      a QApplication with one plain QWidget shown
//   themed    the theme and the frameless frame, holding a QPlainTextEdit
//             with a few lines: what Qt, the style sheet and the fonts cost
//   program   the program's window as main() builds it, nothing opened
//   file N    the program's window after opening a character file of N
//             characters (tokens laid out on opening), both pages shown
//             and a key typed
//
// For each: the peak resident memory (VmHWM), the resident memory at the end
// (VmRSS) and the heap in use at the end (what malloc handed out and has not
// had back), all in MB.
//
//   scripts/bench.sh bench_memory
//   QT_QPA_PLATFORM=offscreen build-bench/bench/bench_memory [--quick]
//
// For profiling one case on its own: --write N PATH writes the family file
// of N characters, and --child file N PATH measures the window that opens it
// (with DYNAST_BENCH_ARENAS=1 it also lists the heap of each malloc arena on
// stderr, with DYNAST_BENCH_MAPS=1 every mapping and what of it is resident).

#include "support/benchwindow.h"

#include "app/startup.h"
#include "app/windowframe.h"
#include "mainwindow/mainwindow.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <malloc.h>

namespace {

double statusFieldMb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (!line.startsWith(field))
            continue;
        const QList<QByteArray> parts = line.mid(qstrlen(field)).simplified().split(' ');
        bool ok = false;
        const double kb = parts.value(0).toDouble(&ok);
        return ok ? kb / 1024.0 : -1;
    }
    return -1;
}

void printFigures()
{
    Bench::settle();
    const struct mallinfo2 heap = mallinfo2();
    std::printf("%.1f %.1f %.1f\n", statusFieldMb("VmHWM:"), statusFieldMb("VmRSS:"),
                double(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0));
    std::fflush(stdout);
    // Which thread's heap holds what: glibc's figures for each of its arenas.
    if (qEnvironmentVariableIntValue("DYNAST_BENCH_ARENAS") == 1)
        malloc_stats();
    // What is resident beside the heap: each mapping's share, for profiling.
    if (qEnvironmentVariableIntValue("DYNAST_BENCH_MAPS") == 1) {
        QFile maps(QStringLiteral("/proc/self/smaps"));
        if (maps.open(QIODevice::ReadOnly | QIODevice::Text))
            std::fputs(maps.readAll().constData(), stderr);
    }
}

// Shows a window that stands for what a program shows, and measures once
// it has painted.
int measureShown(QWidget &window)
{
    window.resize(857, 563);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    QTest::qWait(200);
    printFigures();
    return 0;
}

int childBare(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    return measureShown(window);
}

int childThemed(int argc, char **argv)
{
    QApplication app(argc, argv);
    Startup::applyTheme(app);
    WindowFrame frame;
    auto *editor = new QPlainTextEdit(frame.contentParent());
    editor->setPlainText(QStringLiteral("1 = {\n\tname = \"Name\"\n\tdynasty = 1\n}\n"));
    frame.setContent(editor);
    return measureShown(frame);
}

// The file, when there is one, was written by the parent: this process
// holds what the program holds, nothing of the benchmark's making.
int childProgram(int argc, char **argv, int characters, const QString &path = {})
{
    Bench::Application app(argc, argv, "bench_memory");
    Bench::ProgramWindow window;
    if (!window.ready())
        return 1;
    if (characters > 0) {
        if (Bench::openCharacterFile(window, path) < 0)
            return 1;
        if (window.main().characters.size() != characters) {
            std::fprintf(stderr, "The family file brought %d characters, not %d\n",
                         int(window.main().characters.size()), characters);
            return 1;
        }
        window.showFamilyTree();
        window.showSheet();
        QWidget *name = window.main().findChild<QWidget *>(QStringLiteral("nameField"));
        Bench::focus(name);
        Bench::key(name, Qt::Key_A);
    }
    printFigures();
    return 0;
}

QString figuresOf(const QStringList &arguments)
{
    const QList<QByteArray> parts = Bench::runChild(arguments).simplified().split(' ');
    if (parts.size() != 3)
        return QStringLiteral("failed");
    return QStringLiteral("%1 %2 %3")
        .arg(QString::fromLatin1(parts[0]), 10)
        .arg(QString::fromLatin1(parts[1]), 10)
        .arg(QString::fromLatin1(parts[2]), 10);
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i + 2 < argc; ++i) {
        if (qstrcmp(argv[i], "--write") == 0) {
            QCoreApplication app(argc, argv);
            return Bench::writeFamilyFile(QString::fromLocal8Bit(argv[i + 2]),
                                          QByteArray(argv[i + 1]).toInt())
                       ? 0
                       : 1;
        }
    }
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--child") != 0)
            continue;
        if (qstrcmp(argv[i + 1], "bare") == 0)
            return childBare(argc, argv);
        if (qstrcmp(argv[i + 1], "themed") == 0)
            return childThemed(argc, argv);
        if (qstrcmp(argv[i + 1], "program") == 0)
            return childProgram(argc, argv, 0);
        if (qstrcmp(argv[i + 1], "file") == 0 && i + 3 < argc)
            return childProgram(argc, argv, QByteArray(argv[i + 2]).toInt(),
                                QString::fromLocal8Bit(argv[i + 3]));
    }

    Bench::Application app(argc, argv, "bench_memory", {10000, 50000}, {200});
    std::printf("\nmemory of a process, %s, MB\n", qPrintable(QGuiApplication::platformName()));
    std::printf("  %-44s %10s %10s %10s\n", "process", "peak RSS", "end RSS", "end heap");
    const auto line = [](const QString &name, const QStringList &arguments) {
        std::printf("  %-44s %s\n", qPrintable(name), qPrintable(figuresOf(arguments)));
        std::fflush(stdout);
    };
    line(QStringLiteral("bare Qt Widgets window"),
         {QStringLiteral("--child"), QStringLiteral("bare")});
    line(QStringLiteral("theme, frame and a text editor"),
         {QStringLiteral("--child"), QStringLiteral("themed")});
    line(QStringLiteral("program's window, nothing open"),
         {QStringLiteral("--child"), QStringLiteral("program")});
    for (int count : app.settings().sizes) {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("family.txt"));
        if (!folder.isValid() || !Bench::writeFamilyFile(path, count)) {
            std::fprintf(stderr, "Could not write the family file\n");
            return 1;
        }
        line(QStringLiteral("program's window, file of %1 opened").arg(count),
             {QStringLiteral("--child"), QStringLiteral("file"), QString::number(count), path});
    }
    return 0;
}
