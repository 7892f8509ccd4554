// Everyday edits of the character sheet in the program's window, at every
// size: a keystroke in a sheet field ("a" and Backspace), Add Character with
// the free-place search warm and right after a token was moved, and the peak
// memory of a window of that size (measured in a process of its own).
//
//   scripts/bench.sh bench_sheet
//   QT_QPA_PLATFORM=offscreen build-bench/bench/bench_sheet [--quick]
//
// Figures are in ms and in K, a keystroke in a bare editor with the sheet's
// text in the same run (see support/benchwindow.h). DYNAST_BENCH_PAINTS=1
// adds which widgets each step repaints.

#include "support/benchwindow.h"

#include "familytree/charactertoken.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/ui_mainwindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QMap>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cstdio>
#include <functional>

namespace {

// With DYNAST_BENCH_PAINTS=1, after a figure a few more of its steps are
// made: the paint events of each, then those of one more by the widget they
// went to (=2: with the area of each), so that one sees which widgets a step
// repaints, and how often.
class PaintsByWidget : public QObject
{
public:
    explicit PaintsByWidget(const QString &figure)
        : figure(figure)
    {
        QApplication::instance()->installEventFilter(this);
    }
    ~PaintsByWidget() override
    {
        QApplication::instance()->removeEventFilter(this);
        std::printf("  paints of one step of %s:\n", qPrintable(figure));
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            std::printf("    %4d  %s\n", it.value(), qPrintable(it.key()));
        std::fflush(stdout);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (qEnvironmentVariableIsSet("SS_TRACE") && watched->isWidgetType() &&
            (event->type() == QEvent::Resize || event->type() == QEvent::Move ||
             event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show ||
             event->type() == QEvent::Hide || event->type() == QEvent::StyleChange))
            std::printf("      event %d to %s\n", int(event->type()),
                        qPrintable(watched->objectName()));
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            const QString name = watched->objectName();
            const QRect area = static_cast<QPaintEvent *>(event)->region().boundingRect();
            if (qEnvironmentVariableIntValue("DYNAST_BENCH_PAINTS") == 2)
                std::printf("      %s %s: %d,%d %dx%d\n", watched->metaObject()->className(),
                            qPrintable(name), area.x(), area.y(), area.width(), area.height());
            counts[QStringLiteral("%1 %2 (%3)")
                       .arg(QString::fromLatin1(watched->metaObject()->className()),
                            name.isEmpty() ? QStringLiteral("-") : name,
                            watched->parent() ? watched->parent()->objectName()
                                              : QStringLiteral("-"))] += 1;
        }
        return false;
    }

private:
    QString figure;
    QMap<QString, int> counts;
};

void showPaints(const QString &figure, const std::function<void()> &step)
{
    if (qEnvironmentVariableIntValue("DYNAST_BENCH_PAINTS") < 1)
        return;
    Bench::settle();
    std::printf("  paints of consecutive steps of %s:", qPrintable(figure));
    for (int i = 0; i < 1; ++i) {
        const int start = Bench::paintEvents();
        step();
        Bench::settle();
        std::printf(" %d", Bench::paintEvents() - start);
    }
    std::printf("\n");
    const int before = Bench::paintEvents();
    {
        PaintsByWidget counter(figure);
        step();
        Bench::settle();
    }
    std::printf("    %4d  in all, as the harness counts them\n", Bench::paintEvents() - before);
}

// Builds a window of count characters, shows both pages and types into the
// sheet, then prints the peak memory: for a process of its own, since the
// peak of one process only grows.
int printPeakMemory(int count)
{
    Bench::ProgramWindow window;
    Bench::openFamily(window, count);
    Bench::printPeakMemoryAfterUse(window);
    return 0;
}

void run(const Bench::Settings &settings, int count)
{
    const int runs = settings.runs;
    Bench::Report report(QStringLiteral("sheet"), count);

    Bench::ProgramWindow window;
    MainWindow &main = window.main();
    const double opened = Bench::openFamily(window, count);
    window.showSheet();

    QLineEdit *name = main.ui->nameField;
    Bench::focus(name);
    const QString before = name->text();
    report.add(Bench::measure(QStringLiteral("keystroke a in nameField"), runs,
                              [&](int) { Bench::key(name, Qt::Key_A); }));
    const bool typed = name->text() == before + QString(runs + 1, QLatin1Char('a'));
    showPaints(QStringLiteral("keystroke a"), [&] { Bench::key(name, Qt::Key_A); });
    showPaints(QStringLiteral("keystroke Backspace"), [&] { Bench::key(name, Qt::Key_Backspace); });
    report.add(Bench::measure(QStringLiteral("keystroke Backspace in nameField"), runs,
                              [&](int) { Bench::key(name, Qt::Key_Backspace); }));
    if (!typed || name->text() != before)
        std::fprintf(stderr, "nameField did not receive the keystrokes\n");

    QPushButton *add = main.ui->addCharacter;
    const qsizetype registered = main.characters.size();
    report.add(
        Bench::measure(QStringLiteral("Add Character"), runs, [&](int) { Bench::click(add); }));

    showPaints(QStringLiteral("Add Character"), [&] { Bench::click(add); });
    // Any moved token sends the search back to the first rows.
    CharacterToken *moved = main.tokenMap.value(Bench::characterId(2));
    const QPointF home = moved ? moved->pos() : QPointF();
    report.add(Bench::measure(
        QStringLiteral("Add Character after a token moved"), runs, [&](int) { Bench::click(add); },
        [&](int step) {
            if (moved)
                moved->setPos(home + QPointF(0, step % 2 ? 6 : 0));
        }));
    if (main.characters.size() !=
        registered + 2 * (runs + 1) +
            2 * (qEnvironmentVariableIntValue("DYNAST_BENCH_PAINTS") >= 1))
        std::fprintf(stderr, "Add Character did not add a character at every click\n");

    report.setBaseline(Bench::measureKeystrokeBaseline(main.ui->characterSheet->toPlainText(),
                                                       window.size(), runs));

    const QByteArray peak = Bench::runChild({QStringLiteral("--child"), QStringLiteral("--memory"),
                                             QString::number(count)})
                                .trimmed();
    report.note(QStringLiteral("peak memory (own process)"),
                peak.isEmpty() ? QStringLiteral("failed") : QString::fromLatin1(peak) + " MB");
    report.note(QStringLiteral("open the character file"),
                opened < 0 ? QStringLiteral("failed")
                           : QStringLiteral("%1 ms").arg(opened, 0, 'f', 0));
    report.note(QStringLiteral("window"),
                QStringLiteral("%1 x %2").arg(window.size().width()).arg(window.size().height()));
    report.print();
}

} // namespace

int main(int argc, char *argv[])
{
    Bench::Application app(argc, argv, "bench_sheet");
    if (app.hasArgument(QStringLiteral("--memory")))
        return printPeakMemory(app.argumentValue(QStringLiteral("--memory")).toInt());
    for (int count : app.settings().sizes)
        run(app.settings(), count);
    return 0;
}
