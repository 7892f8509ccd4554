/*
 * Drives the program's window from a benchmark and times what it does. Application installs an
 * event filter that feeds two process-wide counters; settle() compares readings of one to learn
 * when the event loop has gone quiet, and measure() calls it inside the timed span so that layout
 * and painting count. The input helpers and the generated family supply the steps, and Report
 * divides their medians by the keystroke baseline. An Application must exist before settle(),
 * measure() or showAndWait() is used, because without its filter the counters stand still.
 */
#include "support/benchwindow.h"

#include "app/startup.h"
#include "app/windowframe.h"
#include "characters/character.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/ui_mainwindow.h"
#include "scriptfile/characterfilewriter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace Bench {

namespace {

// Both counters only grow and are never reset: readers take the difference between two readings.
// Plain ints suffice because a filter on the application object sees events of the main thread
// only.
int eventsDelivered = 0;
int paintsDelivered = 0;

// Sees every event of the GUI thread on its way to its receiver.
class EventCounter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        ++eventsDelivered;
        if (event->type() == QEvent::Paint)
            ++paintsDelivered;
        // The base filter returns false, so a counted event still reaches its receiver.
        return QObject::eventFilter(watched, event);
    }
};

// Keeps the positive numbers in the order given and drops the rest silently: "1000, x,-5,,200"
// gives 1000 and 200. An empty result tells the caller to keep its default sizes.
QList<int> sizesFrom(const QString &text)
{
    QList<int> sizes;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int size = part.trimmed().toInt(&ok);
        if (ok && size > 0)
            sizes.append(size);
    }
    return sizes;
}

// The handle is null until the native window has been created, so the window must have been shown
// before input is sent to it.
QWindow *windowOf(QWidget *widget)
{
    return widget->window()->windowHandle();
}

QPoint inWindow(QWidget *widget, QPoint pos)
{
    return widget->mapTo(widget->window(), pos);
}

// Picks the nearest sample without interpolating; sorted must be ascending. With 15 samples and
// fraction 0.5 the index is int(7.5) = 7, the eighth; with 4 it is int(2.0) = 2, the upper of the
// middle two.
double at(const std::vector<double> &sorted, double fraction)
{
    if (sorted.empty())
        return 0;
    return sorted[size_t(fraction * double(sorted.size() - 1) + 0.5)];
}

// Under perf record -D -1 --control fifo:<path>,<path>.ack, DYNAST_BENCH_PERF_CTL=<path>
// samples only the timed steps of the figures whose name contains
// DYNAST_BENCH_PROFILE (all figures when it is empty).
class Profiler
{
public:
    Profiler()
    {
        const QString path = qEnvironmentVariable("DYNAST_BENCH_PERF_CTL");
        if (!path.isEmpty()) {
            // Opening a FIFO for writing blocks until its other end is opened for reading, so the
            // run waits here for perf.
            control = std::fopen(QFile::encodeName(path).constData(), "w");
            // perf takes one command per read: wait for each to be taken.
            ack = std::fopen(QFile::encodeName(path + QStringLiteral(".ack")).constData(), "r");
        }
        wanted = qEnvironmentVariable("DYNAST_BENCH_PROFILE");
    }
    ~Profiler()
    {
        if (control)
            std::fclose(control);
        if (ack)
            std::fclose(ack);
    }
    void enable(const QString &figure, bool on)
    {
        // An empty wanted is contained in any name, which is how an unset filter selects all
        // figures.
        if (!control || !figure.contains(wanted))
            return;
        std::fputs(on ? "enable\n" : "disable\n", control);
        // Without the flush the command would stay in the stdio buffer, and the read below would
        // wait for an answer to a command not yet sent.
        std::fflush(control);
        char line[16];
        if (ack)
            std::fgets(line, sizeof line, ack);
    }

private:
    std::FILE *control = nullptr;
    std::FILE *ack = nullptr;
    QString wanted;
};

// Built on first use, which is in measure() before the timer starts, so opening the FIFOs is not
// part of a measured time.
Profiler &profiler()
{
    static Profiler instance;
    return instance;
}

} // namespace

Application::Application(int &argc, char **argv, const char *benchName, const QList<int> &fullSizes,
                         const QList<int> &quickSizes)
    : app(std::make_unique<QApplication>(argc, argv))
{
    Startup::applyTheme(*app);
    // The counter is a child of the application object and is deleted with it.
    app->installEventFilter(new EventCounter(app.get()));

    runSettings.quick = hasArgument(QStringLiteral("--quick")) ||
                        qEnvironmentVariableIntValue("DYNAST_BENCH_QUICK") == 1;
    runSettings.runs = runSettings.quick ? 3 : 15;
    // A positive DYNAST_BENCH_RUNS overrides both defaults, quick or not. Unset or non-numeric
    // text reads as 0 and leaves them alone.
    if (const int runs = qEnvironmentVariableIntValue("DYNAST_BENCH_RUNS"); runs > 0)
        runSettings.runs = runs;
    runSettings.sizes = runSettings.quick ? quickSizes : fullSizes;
    // Sizes from the environment replace the list even in a quick run, which then still keeps its
    // lower number of runs.
    const QList<int> chosen = sizesFrom(qEnvironmentVariable("DYNAST_BENCH_SIZES"));
    if (!chosen.isEmpty())
        runSettings.sizes = chosen;

    // Child modes print only what their parent reads.
    if (!hasArgument(QStringLiteral("--child"))) {
        std::printf("%s on %s, Qt %s, %d runs per figure%s\n", benchName,
                    qPrintable(QGuiApplication::platformName()), qVersion(), runSettings.runs,
                    runSettings.quick ? " (quick)" : "");
        std::fflush(stdout);
    }
}

// Defined here because the header only forward-declares QApplication, and unique_ptr needs the
// complete type to delete it.
Application::~Application() = default;

bool Application::hasArgument(const QString &argument) const
{
    return QCoreApplication::arguments().contains(argument);
}

// Looks at the first occurrence only. An argument that comes last has no value and gives an empty
// string, the same as one that is absent.
QString Application::argumentValue(const QString &argument) const
{
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype at = arguments.indexOf(argument);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
}

// Reads the first element, which is the smallest only because measure() sorts ms before returning.
// Code that fills a Figure by hand must sort ms too. No samples gives 0.
double Figure::min() const
{
    return ms.empty() ? 0 : ms.front();
}

double Figure::median() const
{
    return at(ms, 0.5);
}

double Figure::max() const
{
    return ms.empty() ? 0 : ms.back();
}

// Sorts a copy: paints stays in the order of the runs while ms is sorted, so equal positions in
// the two vectors need not belong to the same run.
int Figure::medianPaints() const
{
    if (paints.empty())
        return 0;
    std::vector<int> sorted = paints;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
}

int paintEvents()
{
    return paintsDelivered;
}

void settle()
{
    // A pass can post what the next pass delivers (the scene's dirty pass
    // posts the viewport's update request, which posts the paint).
    for (int pass = 0; pass < 10000; ++pass) {
        // The count is compared across a whole pass, so one event of any kind asks for another
        // pass. A timer that is not yet due is not waited for. The limit of 10000 passes ends the
        // loop when something posts a new event in each pass.
        const int before = eventsDelivered;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (eventsDelivered == before)
            return;
    }
}

Figure measure(const QString &name, int runs, const Step &step, const Step &prepare)
{
    Figure figure;
    figure.name = name;
    settle();
    // Runs from 0 to runs inclusive: with runs = 3 the step is called four times, as 0, 1, 2 and
    // 3, and the last three are recorded.
    for (int number = 0; number <= runs; ++number) {
        if (prepare) {
            prepare(number);
            settle();
        }
        // Read after prepare has settled, so the paints it caused are not charged to the step.
        const int paintsBefore = paintsDelivered;
        // Profiling is switched on before the timer starts and off after the time is read, which
        // keeps the exchange with perf out of the measured time.
        if (number > 0)
            profiler().enable(name, true);
        QElapsedTimer timer;
        timer.start();
        step(number);
        settle();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (number > 0)
            profiler().enable(name, false);
        if (number > 0) {
            figure.ms.push_back(ms);
            figure.paints.push_back(paintsDelivered - paintsBefore);
        }
    }
    std::sort(figure.ms.begin(), figure.ms.end());
    return figure;
}

bool showAndWait(QWidget *window)
{
    // Taken before show(), so that a paint delivered during either wait below already counts as
    // the window's first.
    const int paintsBefore = paintsDelivered;
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return false;
    settle();
    // Some platforms expose before the first paint can be delivered.
    QElapsedTimer waited;
    waited.start();
    // Gives the first paint up to five seconds. The counter covers the whole process, so a paint
    // in another window would satisfy it as well.
    while (paintsDelivered == paintsBefore && waited.elapsed() < 5000) {
        QTest::qWait(10);
        settle();
    }
    return paintsDelivered > paintsBefore;
}

// A window that fails to come up is reported but still constructed; callers that depend on it must
// check ready().
ProgramWindow::ProgramWindow()
{
    // As main() does it; the frame is owned here instead of by main().
    windowFrame = new WindowFrame();
    mainWindow = new MainWindow(windowFrame->contentParent());
    mainWindow->frame = windowFrame;
    windowFrame->setContent(mainWindow);
    isReady = showAndWait(windowFrame);
    if (!isReady)
        std::fprintf(stderr, "The program's window did not come up exposed, active and painted\n");
}

ProgramWindow::~ProgramWindow()
{
    // Only the frame is deleted here. The settle() afterwards delivers what the destruction
    // posted, so that it does not fall into the next measurement.
    delete windowFrame;
    settle();
}

QSize ProgramWindow::size() const
{
    return windowFrame->size();
}

void ProgramWindow::showSheet() const
{
    mainWindow->ui->tabWidget->setCurrentWidget(mainWindow->ui->tab);
    settle();
}

void ProgramWindow::showFamilyTree() const
{
    mainWindow->ui->tabWidget->setCurrentWidget(mainWindow->ui->tab_2);
    settle();
}

// Activates the window first, since a widget gets the keyboard focus only in the active window. A
// failed activation is printed and the call carries on.
void focus(QWidget *widget)
{
    widget->window()->activateWindow();
    if (!QTest::qWaitForWindowActive(widget->window()))
        std::fprintf(stderr, "The window did not become active\n");
    widget->setFocus(Qt::OtherFocusReason);
    settle();
}

// The key goes to the window and from there to whichever widget has the focus; widget only
// identifies the window. Call focus() first. Like the mouse helpers, this does not settle, so
// measure() or the caller has to.
void key(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(windowOf(widget), key, modifiers);
}

void click(QWidget *widget)
{
    click(widget, widget->rect().center());
}

void click(QWidget *widget, QPoint pos)
{
    QTest::mouseClick(windowOf(widget), Qt::LeftButton, Qt::NoModifier, inWindow(widget, pos));
}

// Together with move() and release() this makes up a drag, with room for a settle() or a
// measurement between the stages.
void press(QWidget *widget, QPoint pos)
{
    QTest::mousePress(windowOf(widget), Qt::LeftButton, Qt::NoModifier, inWindow(widget, pos));
}

void move(QWidget *widget, QPoint pos)
{
    QTest::mouseMove(windowOf(widget), inWindow(widget, pos));
}

void release(QWidget *widget, QPoint pos)
{
    QTest::mouseRelease(windowOf(widget), Qt::LeftButton, Qt::NoModifier, inWindow(widget, pos));
}

void wheel(QWidget *widget, QPoint pos, int angle, Qt::KeyboardModifiers modifiers)
{
    // The pixel delta stays empty and angle becomes the vertical angle delta, in eighths of a
    // degree: 120 is one notch of a common mouse wheel.
    QWheelEvent event(QPointF(pos), QPointF(widget->mapToGlobal(pos)), QPoint(), QPoint(0, angle),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &event);
}

Figure measureKeystrokeBaseline(const QString &text, QSize frameSize, int runs)
{
    auto *editor = new QPlainTextEdit();
    editor->setPlainText(text);
    WindowFrame frame(nullptr, editor);
    frame.resize(frameSize);
    Figure figure;
    figure.name = QStringLiteral("K: keystroke in a bare editor");
    // On failure the figure has a name but no samples, so its median is 0 and Report prints 0 for
    // the multiples of K.
    if (!showAndWait(&frame))
        return figure;
    focus(editor);
    editor->moveCursor(QTextCursor::End);
    settle();
    figure = measure(figure.name, runs, [&](int) { key(editor, Qt::Key_A); });
    // The warm-up types a letter too: with runs = 3 the text must end in "aaaa". This catches a
    // run that timed keystrokes which went elsewhere.
    if (!editor->toPlainText().endsWith(QString(runs + 1, QLatin1Char('a'))))
        std::fprintf(stderr, "The bare editor did not receive the keystrokes\n");
    return figure;
}

QString characterId(int index)
{
    return QStringLiteral("house_%1").arg(index);
}

namespace {

// The window's own slots, by name: a missing one must not pass unnoticed.
void call(MainWindow &window, const char *slot, const QString &first, const QString &second)
{
    // The lookup is by name at run time, so renaming a slot or changing its parameters still
    // compiles and ends the benchmark here.
    if (!QMetaObject::invokeMethod(&window, slot, Q_ARG(QString, first), Q_ARG(QString, second)))
        qFatal("MainWindow has no slot %s(QString, QString)", slot);
}

} // namespace

namespace {

// Character index of the benchmarks' family, linked to those before it in
// characters (index - 1 of them): returns the spouse it marries, else sets
// its father or mother and returns null.
Character *familyMember(int index, const QList<Character *> &characters)
{
    // Each path returns this new record, which the caller then owns. The links are stored as ids,
    // and a marriage is also written into the previous record.
    auto *record = new Character();
    record->index = index;
    record->id = characterId(index);
    record->dynasty = QStringLiteral("house");
    record->name = QStringLiteral("Name%1").arg(index);
    record->dna = record->id;
    record->culture = QStringLiteral("french");
    record->religion = QStringLiteral("catholic");
    // Birth years cycle through 1000 to 1299: character 350 is born in 1050.
    record->birth = QStringLiteral("%1.3.4").arg(1000 + index % 300);
    record->traits = {QStringLiteral("brave"), QStringLiteral("d_e_3")};
    if (index % 2 == 0)
        record->sex = QStringLiteral("female");
    if (index < 2)
        return record;

    // Character n sits at position n - 1, so characters must hold 1 to index - 1 in order. By
    // these rules 2 hangs from 1, 3 marries 2, 4 hangs from 3, and 10 hangs from 5, found at
    // position 4. Multiples of 30 satisfy both rules and hang from index / 2 instead of marrying.
    Character *previous = characters.at(index - 2);
    const bool marries =
        index % 10 != 0 && index % 3 == 0 && previous->spouseIds.isEmpty() && index > 2;
    if (marries) {
        record->spouseIds << previous->id;
        previous->spouseIds << record->id;
        return record;
    }
    const Character *parent = index % 10 == 0 ? characters.at(index / 2 - 1) : previous;
    if (parent->sex == QLatin1String("female"))
        record->motherId = parent->id;
    else
        record->fatherId = parent->id;
    return record;
}

} // namespace

void addCharacters(MainWindow &window, int count)
{
    // Continues after the characters already present; when there are count or more, none is added
    // and only the text is rewritten.
    for (int index = int(window.characters.size()) + 1; index <= count; ++index) {
        Character *record = familyMember(index, window.characters);
        // The record enters the list and the map before its token is added and before its id is
        // passed to the drawing slots.
        window.characters.append(record);
        window.characterMap.insert(record->id, record);
        window.addCharacterToken(record);
        if (!record->spouseIds.isEmpty())
            call(window, "drawSpouseLine", record->id, record->spouseIds.constFirst());
        else if (!record->fatherId.isEmpty() || !record->motherId.isEmpty())
            call(window, "drawParentLine", record->id,
                 record->fatherId.isEmpty() ? record->motherId : record->fatherId);
    }
    if (!QMetaObject::invokeMethod(&window, "updateAllCharacterText"))
        qFatal("MainWindow has no slot updateAllCharacterText()");
    settle();
}

bool writeFamilyFile(const QString &path, int count)
{
    QList<Character *> characters;
    CharacterMap map;
    for (int index = 1; index <= count; ++index) {
        Character *record = familyMember(index, characters);
        characters.append(record);
        map.insert(record->id, record);
    }
    const QByteArray bytes =
        CharacterFileWriter::fileBytes(characters, map, {}, CharacterFileWriter::Layout{});
    // The records belong to this function and are needed only until the bytes exist. From here on
    // the pointers in characters and map dangle.
    qDeleteAll(characters);
    QFile file(path);
    // A short write counts as failure, and flush() brings out errors that buffering would hide
    // until the file closes.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

void chooseFile(QFileDialog *dialog, const QString &path)
{
    dialog->selectFile(path);
    // selectFile() leaves the file name field alone while it has the focus,
    // which a dialog shown for a while has.
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    // Without a line edit of that name in the dialog, the selection made above is all there is.
    if (name && !dialog->selectedFiles().contains(path))
        name->setText(path);
}

double openCharacterFile(ProgramWindow &window, const QString &path)
{
    MainWindow &main = window.main();
    QElapsedTimer timer;
    bool answered = false;
    // The file dialog is modal: answer it from its own event loop.
    QTimer watcher;
    watcher.setInterval(10);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || answered)
            return;
        // Marked as answered and stopped before accept(), so that an event loop running during the
        // opening cannot answer a second dialog.
        answered = true;
        watcher.stop();
        chooseFile(dialog, path);
        // The clock starts after the path is in place, leaving the dialog's own opening and the
        // wait for the watcher out of the time.
        timer.start();
        // QFileDialog declares accept() protected; the call through QDialog is allowed and still
        // reaches the override.
        static_cast<QDialog *>(dialog)->accept();
    });
    watcher.start();
    // Returns only after the dialog has closed and the action's handler has run, while the watcher
    // fires in the dialog's nested loop.
    main.ui->actionOpen_Characters->trigger();
    settle();
    const double ms = answered ? double(timer.nsecsElapsed()) / 1e6 : -1;
    watcher.stop();
    // The paths are compared as text, so path must be spelled the way the dialog returns it.
    if (!answered || main.charactersFile != path) {
        std::fprintf(stderr, "%s did not open\n", qPrintable(path));
        return -1;
    }
    return ms;
}

double openFamily(ProgramWindow &window, int count)
{
    // The folder and the file in it are removed on return, while the window's charactersFile still
    // names that file. A wrong character count is only printed; the time is returned all the same.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("family.txt"));
    if (!folder.isValid() || !writeFamilyFile(path, count)) {
        std::fprintf(stderr, "Could not write the family file\n");
        return -1;
    }
    const double ms = openCharacterFile(window, path);
    if (window.main().characters.size() != count)
        std::fprintf(stderr, "The family file brought %d characters, not %d\n",
                     int(window.main().characters.size()), count);
    return ms;
}

int withShortLines(int count)
{
    // Hangs from the one before, and the one after hangs from it.
    int index = count / 2;
    // Steps down until neither index nor index + 1 is a multiple of 10 or 3. For count = 100 it
    // rejects 50, 49, 48 and 47 and returns 46, which hangs from 45 and has 47 hanging from it.
    // Counts of 8 and up give at least 4; smaller ones can give a character without a parent.
    while (index % 10 == 0 || index % 3 == 0 || (index + 1) % 10 == 0 || (index + 1) % 3 == 0)
        --index;
    return index;
}

int withLongLines(int count)
{
    // The last that hangs from character index / 2.
    return count - count % 10;
}

double peakMemoryMb()
{
#ifdef Q_OS_UNIX
    struct rusage usage
    {
    };
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return -1;
#ifdef Q_OS_MACOS
    // macOS reports ru_maxrss in bytes, Linux in kilobytes, hence the different divisors.
    return double(usage.ru_maxrss) / (1024.0 * 1024.0);
#else
    return double(usage.ru_maxrss) / 1024.0;
#endif
#else
    return -1;
#endif
}

double peakMemoryOfProgramMb()
{
    // The high-water mark of the address space the program runs in, which
    // exec starts afresh.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QList<QByteArray> lines = status.readAll().split('\n');
        for (const QByteArray &line : lines) {
            if (!line.startsWith("VmHWM:"))
                continue;
            // Skips the six characters of the label and collapses the padding: "VmHWM:   5120 kB"
            // becomes "5120" and "kB", giving 5.0.
            const QList<QByteArray> parts = line.mid(6).simplified().split(' ');
            bool ok = false;
            const double kb = parts.value(0).toDouble(&ok);
            if (ok)
                return kb / 1024.0;
        }
    }
    return peakMemoryMb();
}

QByteArray runChild(const QStringList &arguments, int timeoutMs)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    // Blocks without running this process's event loop. A child that exits with a non-zero code
    // still counts as finished normally, and its output is returned.
    if (!child.waitForFinished(timeoutMs) || child.exitStatus() != QProcess::NormalExit) {
        child.kill();
        // Waits again so that the killed process is gone before the QProcess is destroyed.
        child.waitForFinished();
        return QByteArray();
    }
    return child.readAllStandardOutput();
}

Report::Report(const QString &title, int characters)
    : title(title)
    , characters(characters)
{}

void Report::print() const
{
    // Ratios are worked out only here, so the baseline may be set after the figures are added.
    // With K = 2 ms, a median of 30 ms prints as 15.0.
    const double k = baseline.median();
    std::printf("\n%s, %d characters, %s; K = %.3f ms (min %.3f, max %.3f, %d paints)\n",
                qPrintable(title), characters, qPrintable(QGuiApplication::platformName()), k,
                baseline.min(), baseline.max(), baseline.medianPaints());
    std::printf("  %-44s %10s %10s %10s %9s %7s\n", "figure", "min ms", "median ms", "max ms",
                "median K", "paints");
    for (const Figure &figure : figures) {
        std::printf("  %-44s %10.3f %10.3f %10.3f %9.1f %7d\n", qPrintable(figure.name),
                    figure.min(), figure.median(), figure.max(), k > 0 ? figure.median() / k : 0,
                    figure.medianPaints());
    }
    for (const auto &[name, value] : notes)
        std::printf("  %-44s %s\n", qPrintable(name), qPrintable(value));
    std::fflush(stdout);
}

void printPeakMemoryAfterUse(ProgramWindow &window)
{
    window.showFamilyTree();
    window.showSheet();
    QLineEdit *name = window.main().ui->nameField;
    focus(name);
    key(name, Qt::Key_A);
    settle();
    // Prints the bare number for a parent process to read. The peak is a high-water mark, so it is
    // read last, after both pages and the keystroke have had their effect.
    std::printf("%.1f\n", peakMemoryOfProgramMb());
}

} // namespace Bench
