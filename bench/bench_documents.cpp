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
// memory of the process while opening; then the time of one keystroke in
// the opened file, painted.
#include "app/startup.h"
#include "app/windowframe.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/ui_mainwindow.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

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
            dialog->selectFile(path);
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

void measure(const char *name, const QString &path)
{
    auto *main = new MainWindow();
    WindowFrame frame(nullptr, main);
    main->frame = &frame;
    frame.resize(1280, 800);
    frame.show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    resetPeak();
    QElapsedTimer clock;
    clock.start();
    {
        Answerer answerer(path);
        StallMeter stalls;
        main->ui->actionOpen->trigger();
        // Painted, with the event loop run once more.
        main->ui->openFileEdit->viewport()->repaint();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        const double usable = double(clock.nsecsElapsed()) / 1e6;
        const bool opened = main->currentFile == path;
        const long peak = peakMegabytes();

        // One keystroke at the start of the text, painted.
        QPlainTextEdit *pane = main->ui->openFileEdit;
        pane->setFocus();
        QElapsedTimer keyClock;
        keyClock.start();
        QTest::keyClick(pane, Qt::Key_A);
        pane->viewport()->repaint();
        QCoreApplication::processEvents();
        const double keystroke = double(keyClock.nsecsElapsed()) / 1e6;
        std::printf("%-24s usable after %9.1f ms, longest freeze %7lld ms, peak %6ld MB, "
                    "keystroke %7.1f ms%s\n",
                    name, usable, stalls.longest, peak, keystroke, opened ? "" : "  (NOT OPENED)");
        std::fflush(stdout);
    }
    main->ui->openFileEdit->document()->setModified(false);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    Startup::applyTheme(app);
    const bool quick = qEnvironmentVariableIntValue("DYNAST_BENCH_QUICK") == 1 ||
                       app.arguments().contains(QStringLiteral("--quick"));

    QTemporaryDir dir;
    struct Case
    {
        const char *name;
        qint64 size;
        bool oneLine;
    };
    const QList<Case> cases =
        quick ? QList<Case>{{"250 KB single line", 250 << 10, true},
                            {"1 MB single line", 1 << 20, true},
                            {"4 MB of short lines", 4 << 20, false}}
              : QList<Case>{{"250 KB single line", 250 << 10, true},
                            {"50 MB single line", qint64(50) << 20, true},
                            {"200 MB of short lines", qint64(200) << 20, false}};
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name).replace(' ', '_'));
        writeFile(path, c.size, c.oneLine);
        measure(c.name, path);
        QFile::remove(path);
    }
    return 0;
}
