// Opening hostile but ordinary files in the document pane of the real
// window (frame, theme, shown): a large file of short lines, one very long
// line, and a long line of 250 KB.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_documents
//   xvfb-run -a env QT_QPA_PLATFORM=xcb build/bench/bench_documents
//
// DYNAST_BENCH_QUICK=1 opens small files only (what CI runs).
//
// For each file one line: the time from the Open command until the opened
// file is painted in the window, the longest time the event loop went
// without a turn meanwhile (how long the window was frozen), and the peak
// memory of the process while opening; then the time of steps in what
// opened, painted: a keystroke and a page down in the editing pane, or, in
// the read-only view that files too big for it get, scroll steps, a cursor
// step and a jump to the end and back.
#include "app/windowframe.h"
#include "documents/largefileview.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/ui_mainwindow.h"
#include "support/benchwindow.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// The peak resident size since the last reset, in MB (Linux).
long peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong() / 1024;
    }
    return -1;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void writeFile(const QString &path, qint64 size, bool oneLine)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    const QByteArray line = oneLine ? QByteArray(1 << 20, 'y') : QByteArray(59, 'x') + '\n';
    qint64 left = size;
    while (left > 0) {
        const qint64 count = qMin<qint64>(left, line.size());
        file.write(line.constData(), count);
        left -= count;
    }
}

// Answers every dialog the Open command shows: the file dialog with path,
// questions with Yes; the progress dialog is left to run.
class Answerer : public QObject
{
public:
    explicit Answerer(const QString &path)
        : path(path)
    {
        timer.setInterval(5);
        connect(&timer, &QTimer::timeout, this, &Answerer::poll);
        timer.start();
    }

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == last)
            return;
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            last = modal;
            Bench::chooseFile(dialog, path);
            static_cast<QDialog *>(dialog)->accept();
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            last = modal;
            if (QAbstractButton *yes = box->button(QMessageBox::Yes))
                yes->click();
            else
                box->accept();
        }
    }

    QString path;
    QTimer timer;
    QWidget *last = nullptr;
};

// Measures the longest gap between turns of the event loop.
class StallMeter : public QObject
{
public:
    StallMeter()
    {
        timer.setInterval(1);
        connect(&timer, &QTimer::timeout, this,
                [this] { longest = qMax(longest, clock.restart()); });
        clock.start();
        timer.start();
    }
    qint64 longest = 0;

private:
    QTimer timer;
    QElapsedTimer clock;
};

QString megabytes(double mb)
{
    return QString::number(mb, 'f', 0) + QStringLiteral(" MB");
}

void printFigure(const Bench::Figure &figure)
{
    std::printf("    %-34s median %8.1f ms  (min %8.1f, max %8.1f)\n", qPrintable(figure.name),
                figure.median(), figure.min(), figure.max());
}

// Opens path in the program's window through File > Open, its dialog and
// its questions, and measures what the user waits for; then one step of
// work in what opened: a keystroke in the editing pane, scroll steps and a
// jump to the end in the read-only view.
void measure(const char *name, const QString &path, int runs, const QString &shots)
{
    Bench::ProgramWindow window;
    MainWindow &main = window.main();
    QCoreApplication::processEvents();

    resetPeak();
    QElapsedTimer clock;
    clock.start();
    qint64 freeze = 0;
    {
        Answerer answerer(path);
        StallMeter stalls;
        main.ui->actionOpen->trigger();
        // Painted, every event it caused delivered.
        Bench::settle();
        freeze = stalls.longest;
    }
    const double usable = double(clock.nsecsElapsed()) / 1e6;
    const bool opened = main.currentFile == path;
    const long peak = peakMegabytes();
    auto *view = main.findChild<LargeFileView *>(QStringLiteral("largeFileView"));
    const bool readOnly = view && view->isVisible();
    std::printf("%-24s usable after %9.1f ms, longest freeze %7lld ms, peak %s%s%s\n", name, usable,
                freeze, qPrintable(megabytes(peak)), readOnly ? ", read-only view" : "",
                opened ? "" : "  (NOT OPENED)");
    std::fflush(stdout);
    if (!opened)
        return;
    const auto shoot = [&](const char *suffix) {
        if (shots.isEmpty())
            return;
        Bench::settle();
        const QString file = QDir(shots).filePath(QString::fromLatin1(name).replace(' ', '_') +
                                                  QString::fromLatin1(suffix) + ".png");
        window.frame().screen()->grabWindow(0).save(file);
    };
    shoot("");

    if (readOnly) {
        Bench::focus(view);
        Bench::settle();
        printFigure(Bench::measure(QStringLiteral("scroll a page down (PageDown)"), runs,
                                   [&](int) { Bench::key(view, Qt::Key_PageDown); }));
        // One long line scrolls sideways.
        const bool oneLine = view->lines().lineCount() == 1;
        const QString wheelName =
            oneLine ? QStringLiteral("scroll sideways (wheel)") : QStringLiteral("scroll (wheel)");
        printFigure(Bench::measure(wheelName, runs, [&](int) {
            Bench::wheel(view->viewport(), view->viewport()->rect().center(), -120, Qt::NoModifier);
        }));
        printFigure(Bench::measure(QStringLiteral("cursor one column right"), runs,
                                   [&](int) { Bench::key(view, Qt::Key_Right); }));
        printFigure(Bench::measure(
            QStringLiteral("to the end and back (Ctrl+End/Home)"), runs, [&](int step) {
                Bench::key(view, step % 2 ? Qt::Key_Home : Qt::Key_End, Qt::ControlModifier);
            }));
        // The end of the text, its last characters selected.
        Bench::key(view, Qt::Key_End, Qt::ControlModifier);
        for (int i = 0; i < 12; ++i)
            Bench::key(view, Qt::Key_Left, Qt::ShiftModifier);
        shoot("_at_the_end");
    } else {
        QPlainTextEdit *pane = main.ui->openFileEdit;
        Bench::focus(pane);
        Bench::settle();
        printFigure(Bench::measure(QStringLiteral("keystroke in the pane"), runs,
                                   [&](int) { Bench::key(pane, Qt::Key_A); }));
        printFigure(Bench::measure(QStringLiteral("scroll a page down (PageDown)"), runs,
                                   [&](int) { Bench::key(pane, Qt::Key_PageDown); }));
        pane->document()->setModified(false);
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    Bench::Application app(argc, argv, "bench_documents");
    const int runs = app.settings().runs;
    // DYNAST_BENCH_SHOTS=<folder>: a picture of the screen after each file opened.
    const QString shots = qEnvironmentVariable("DYNAST_BENCH_SHOTS");

    struct Case
    {
        const char *name;
        qint64 size;
        bool oneLine;
    };
    const QList<Case> cases =
        app.settings().quick ? QList<Case>{{"250 KB single line", 250 << 10, true},
                                           {"2 MB single line", 2 << 20, true},
                                           {"4 MB of short lines", 4 << 20, false}}
                             : QList<Case>{{"250 KB single line", 250 << 10, true},
                                           {"50 MB single line", qint64(50) << 20, true},
                                           // The largest file the editing pane takes.
                                           {"16 MB of short lines", qint64(16) << 20, false},
                                           {"200 MB of short lines", qint64(200) << 20, false}};
    // Each file in a process of its own, so that its peak memory is its own.
    if (app.hasArgument(QStringLiteral("--child"))) {
        const Case &c = cases.value(app.argumentValue(QStringLiteral("--case")).toInt());
        QTemporaryDir dir;
        const QString path = dir.filePath(QString::fromLatin1(c.name).replace(' ', '_'));
        writeFile(path, c.size, c.oneLine);
        measure(c.name, path, runs, shots);
        QFile::remove(path);
        return 0;
    }
    for (int i = 0; i < cases.size(); ++i) {
        QStringList arguments{QStringLiteral("--child"), QStringLiteral("--case"),
                              QString::number(i)};
        if (app.settings().quick)
            arguments << QStringLiteral("--quick");
        const QByteArray printed = Bench::runChild(arguments);
        std::printf("%s", printed.isEmpty() ? "!! the benchmark of this file failed\n"
                                            : printed.constData());
        std::fflush(stdout);
    }
    return 0;
}
