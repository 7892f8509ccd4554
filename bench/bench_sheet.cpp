// Cost of everyday edits in a large sheet, against the cost of the same
// keystroke in a bare QPlainTextEdit holding the same text.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_sheet [--quick]
//
// DYNAST_BENCH_QUICK=1 is the same as --quick; DYNAST_BENCH_SIZE=N measures
// a sheet of N characters only.
//
// Prints one line per figure: the median in milliseconds and its ratio to
// the baseline of the same size.

#include "familytree/charactertoken.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/ui_mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

namespace {

void settle()
{
    // Two passes so that layout and painting are part of what is measured.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

double medianMs(int runs, const std::function<void()> &operation)
{
    std::vector<double> samples;
    samples.reserve(size_t(runs));
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        operation();
        settle();
        samples.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// A sheet of count characters in which every second one has a parent or a
// spouse, built straight into the registry.
void fill(MainWindow &window, int count)
{
    for (int i = 2; i <= count; ++i) {
        auto *record = new Character();
        record->index = i;
        record->id = QStringLiteral("capet_%1").arg(i);
        record->dynasty = QStringLiteral("capet");
        record->name = QStringLiteral("Name%1").arg(i);
        record->culture = QStringLiteral("french");
        record->religion = QStringLiteral("catholic");
        record->birth = QStringLiteral("%1.3.4").arg(1000 + i % 300);
        record->traits = {QStringLiteral("brave"), QStringLiteral("d_e_3")};
        Character *previous = window.characters.last();
        if (i % 2 == 0) {
            if (i % 4 == 0) {
                record->fatherId = previous->id;
            } else {
                record->spouseIds << previous->id;
                previous->spouseIds << record->id;
            }
        }
        window.characters.append(record);
        window.characterMap.insert(record->id, record);
        window.addCharacterToken(record);
        if (!record->fatherId.isEmpty())
            QMetaObject::invokeMethod(&window, "drawParentLine", Q_ARG(QString, record->id),
                                      Q_ARG(QString, record->fatherId));
        else if (!record->spouseIds.isEmpty())
            QMetaObject::invokeMethod(&window, "drawSpouseLine", Q_ARG(QString, record->id),
                                      Q_ARG(QString, previous->id));
    }
    QMetaObject::invokeMethod(&window, "updateAllCharacterText");
    settle();
}

void report(const char *what, int count, double ms, double baseline)
{
    std::printf("%-28s n=%-6d median %9.3f ms  ratio %8.1f\n", what, count, ms, ms / baseline);
    std::fflush(stdout);
}

void run(int count, int runs)
{
    MainWindow window;
    window.resize(1200, 800);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return;
    fill(window, count);

    QLineEdit *name = window.ui->nameField;
    name->setFocus();
    const double keystroke = medianMs(runs, [&] { QTest::keyClick(name, Qt::Key_A); });
    const double add =
        medianMs(runs, [&] { QTest::mouseClick(window.ui->addCharacter, Qt::LeftButton); });

    // One mouse-move step while dragging a token that has lines.
    window.ui->tabWidget->setCurrentWidget(window.ui->tab_2);
    settle();
    QGraphicsView *view = window.ui->familyTreeView;
    const QString dragged = QStringLiteral("capet_%1").arg(count - (count % 2 ? 1 : 0));
    double drag = 0;
    if (QGraphicsItem *token = window.tokenMap.value(dragged)) {
        view->centerOn(token);
        settle();
        const QPoint grip = view->mapFromScene(token->sceneBoundingRect().center());
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, grip);
        int step = 0;
        drag = medianMs(runs, [&] {
            const QPoint to = grip + QPoint(++step % 2 ? 4 : 0, 0);
            QMouseEvent move(QEvent::MouseMove, to, view->viewport()->mapToGlobal(to), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &move);
        });
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, grip);
    }

    // The peak so far is the program's own: the comparison editor comes next.
    struct rusage usage
    {
    };
    getrusage(RUSAGE_SELF, &usage);
    const double peakMb = double(usage.ru_maxrss) / 1024.0;

    // The baseline: a bare editor with the same text.
    QPlainTextEdit plain;
    plain.setPlainText(window.ui->characterSheet->toPlainText());
    plain.resize(400, 600);
    plain.show();
    settle();
    plain.moveCursor(QTextCursor::End);
    const double baseline = medianMs(runs, [&] { QTest::keyClick(&plain, Qt::Key_A); });

    report("baseline keystroke", count, baseline, baseline);
    report("keystroke in nameField", count, keystroke, baseline);
    report("Add Character", count, add, baseline);
    report("drag step", count, drag, baseline);
    std::printf("%-28s n=%-6d peak %9.1f MB\n", "memory", count, peakMb);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const bool quick = app.arguments().contains(QStringLiteral("--quick")) ||
                       qEnvironmentVariableIsSet("DYNAST_BENCH_QUICK");
    QList<int> sizes = quick ? QList<int>{100} : QList<int>{100, 1000, 10000};
    if (const int only = qEnvironmentVariableIntValue("DYNAST_BENCH_SIZE"); only > 0)
        sizes = {only};
    for (int count : sizes)
        run(count, quick ? 5 : 31);
    return 0;
}
