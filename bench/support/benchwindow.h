#pragma once

// What every benchmark shares: the program's own window, input delivered
// through the window system as a desktop delivers it, timing that waits
// until everything an input caused has been painted, and K, the cost of one
// keystroke in a bare editor of the same run, as the unit of every figure.
//
// A benchmark's main() typically reads:
//
//     Bench::Application app(argc, argv, "bench_x");
//     for (int count : app.settings().sizes) {
//         Bench::ProgramWindow window;
//         Bench::openFamily(window, count);
//         Bench::Report report("x", count);
//         report.add(Bench::measure("some figure", app.settings().runs, [&](int) { ... }));
//         report.setBaseline(Bench::measureKeystrokeBaseline(sheetText, window.size(),
//                                                            app.settings().runs));
//         report.print();
//     }

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QFileDialog;
class MainWindow;
class QApplication;
class QWidget;
class QWindow;
class WindowFrame;

namespace Bench {

// The settings of one run, from the command line and the environment:
//   --quick or DYNAST_BENCH_QUICK=1   the short run CI makes to keep benchmarks working
//   DYNAST_BENCH_SIZES=1000,10000     the character counts to measure
//   DYNAST_BENCH_RUNS=N               the measured repetitions of every figure
//   DYNAST_BENCH_PERF_CTL=<fifo>      with perf record -D -1 --control fifo:<fifo>,<fifo>.ack
//   DYNAST_BENCH_PROFILE=<text>       samples only the timed steps of the figures
//                                     whose name contains text
struct Settings
{
    bool quick = false;
    int runs = 15;
    QList<int> sizes;
};

// The QApplication of a benchmark, themed as the program's start-up themes
// it, with the paint counter installed. Prints a header naming the platform.
class Application
{
public:
    Application(int &argc, char **argv, const char *benchName,
                const QList<int> &fullSizes = {1000, 10000, 50000},
                const QList<int> &quickSizes = {100});
    ~Application();

    const Settings &settings() const { return runSettings; }
    // Whether the command line holds argument (for the child modes of a benchmark).
    bool hasArgument(const QString &argument) const;
    // The value following argument on the command line, or an empty string.
    QString argumentValue(const QString &argument) const;

private:
    std::unique_ptr<QApplication> app;
    Settings runSettings;
};

// One figure: the measured repetitions, sorted, with the paint events each caused.
struct Figure
{
    QString name;
    std::vector<double> ms;
    std::vector<int> paints;

    double min() const;
    double median() const;
    double max() const;
    int medianPaints() const;
};

// Paint events delivered in this process so far.
int paintEvents();

// Runs the event loop until one pass of it delivers no event at all: the
// posted events, the scene's pass over dirty items, the update requests and
// the paint events they cause have all been delivered.
void settle();

// Times step `runs` times, after one warm-up step that is not counted; each
// time covers the step and the settle() after it, so layout and painting are
// part of it. The step receives its number, 0 for the warm-up. prepare, when
// given, runs untimed (and settled) ahead of every step.
using Step = std::function<void(int step)>;
Figure measure(const QString &name, int runs, const Step &step, const Step &prepare = {});

// The program's window built as main() builds it: the MainWindow inside the
// frameless, translucent WindowFrame, shown, exposed, active and painted.
class ProgramWindow
{
public:
    ProgramWindow();
    ~ProgramWindow();
    ProgramWindow(const ProgramWindow &) = delete;
    ProgramWindow &operator=(const ProgramWindow &) = delete;

    MainWindow &main() const { return *mainWindow; }
    WindowFrame &frame() const { return *windowFrame; }
    // The size of the frame, the top-level window.
    QSize size() const;
    // Whether the window came up exposed and active.
    bool ready() const { return isReady; }

    void showSheet() const;
    void showFamilyTree() const;

private:
    WindowFrame *windowFrame = nullptr;
    MainWindow *mainWindow = nullptr;
    bool isReady = false;
};

// Shows the top-level widget and waits until it is exposed, active and painted.
bool showAndWait(QWidget *window);

// Input through the window system to the window that holds widget, as the
// desktop sends it: the platform window's event path, focus, grabs and
// shortcuts included. Positions are in widget's coordinates.
void focus(QWidget *widget);
void key(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void click(QWidget *widget); // in its middle
void click(QWidget *widget, QPoint pos);
void press(QWidget *widget, QPoint pos);
void move(QWidget *widget, QPoint pos);
void release(QWidget *widget, QPoint pos);
// No public way leads a wheel through the window system, so it goes to the
// widget itself through the application (event filters included).
void wheel(QWidget *widget, QPoint pos, int angle, Qt::KeyboardModifiers modifiers);

// K: one keystroke "a" at the end of a bare QPlainTextEdit holding text, in
// a WindowFrame of frameSize under the same theme. The unit of the reports.
Figure measureKeystrokeBaseline(const QString &text, QSize frameSize, int runs);

// The family of the benchmarks: grows the window's registry from its one
// example character to count characters, each registered, given its token
// and linked the way the window links them, then rewrites the text once.
// Character i (2 and up) has the id characterId(i); every tenth hangs from
// character i / 2, far up the tree; every third other one marries the one
// before; the rest hang from the one before.
void addCharacters(MainWindow &window, int count);
QString characterId(int index);
// Characters of a family of count whose lines are short (parent and child
// added just before and after) and long (the parent far away).
int withShortLines(int count);
int withLongLines(int count);

// The same family as a generated character file (ids, parents, marriages;
// no token positions, so opening it places every token), written to path.
// False when the file could not be written.
bool writeFamilyFile(const QString &path, int count);
// Puts path into an open file dialog, as if typed, ready to be accepted.
void chooseFile(QFileDialog *dialog, const QString &path);
// Opens path through File > "Open Characters…" and the file dialog, as the
// user does. Returns the time from the dialog's acceptance until the window
// has painted what the file brought, in ms, or -1 when it did not open.
double openCharacterFile(ProgramWindow &window, const QString &path);
// The family of count characters, written to a file and opened in window:
// the window then holds exactly characters 1 .. count of addCharacters'
// family (ids characterId(i)). Returns what openCharacterFile() measured.
double openFamily(ProgramWindow &window, int count);

// Peak resident memory of this process in MB, or -1 where it is not known.
double peakMemoryMb();
// The same for the program this process runs, from its start: on Linux
// getrusage() reports at least the size of the parent a child was forked
// from, so a child's peakMemoryMb() can be the parent's. Falls back to
// peakMemoryMb() where the kernel does not tell.
double peakMemoryOfProgramMb();

// With the characters open in window: shows both pages, types a key into the
// name field and prints this program's peak memory in MB.
void printPeakMemoryAfterUse(ProgramWindow &window);

// Runs this benchmark's program again with arguments, in the same
// environment, and returns what it printed; empty after a failure.
QByteArray runChild(const QStringList &arguments, int timeoutMs = 600000);

// The lines of one benchmark at one size: every figure in ms (min, median,
// max of the repetitions) and as a multiple of K, with its paint events.
class Report
{
public:
    Report(const QString &title, int characters);
    void setBaseline(const Figure &keystroke) { baseline = keystroke; }
    void add(const Figure &figure) { figures.push_back(figure); }
    // A line of its own for a figure that is not a timing (memory, counts).
    void note(const QString &name, const QString &value) { notes.push_back({name, value}); }
    void print() const;

private:
    QString title;
    int characters;
    Figure baseline;
    std::vector<Figure> figures;
    std::vector<std::pair<QString, QString>> notes;
};

} // namespace Bench
