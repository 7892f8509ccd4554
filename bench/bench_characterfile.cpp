// Opening and saving large character files in the program's window: "Open
// Characters…" through the file dialog until the window has painted what the
// file brought, Save Characters through its key, and the peak memory of a
// window holding the file (measured in a process of its own). Files are
// generated here, one as Dynast saves them (every token's place in a comment)
// and one as users keep them (no places: the tokens are laid out on opening).
// The parts of the core (parse, read into records, write the bytes) follow as
// notes, to tell where the time goes.
//
//   scripts/bench.sh bench_characterfile
//   QT_QPA_PLATFORM=offscreen build-bench/bench/bench_characterfile [--quick]
//
// DYNAST_BENCH_SIZES=10000 picks the sizes; DYNAST_BENCH_RUNS=N the
// repetitions (opening takes a new window each time, so it runs at most 3
// times unless N asks for more).
//   bench_characterfile --child --open N [--unplaced]
// opens one file of N characters and prints the time (for a profiler).

#include "support/benchwindow.h"
#include "support/timing.h"

#include "characters/character.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/ui_mainwindow.h"
#include "scriptfile/characterfile.h"
#include "scriptfile/characterfilewriter.h"
#include "scriptfile/scriptdocument.h"

#include <QFile>
#include <QFileInfo>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// A file like the ones users keep: numeric ids, a dynasty per family,
// parents, marriages, a few deaths with reasons, comments, and with placed
// the token positions Dynast writes. Written to path a character at a time,
// so that this process never holds the file (a child measuring the
// program's peak memory must hold what the program holds, nothing more).
bool writeGenerated(const QString &path, int count, bool placed)
{
    static const char *const traits[] = {"brave", "education_martial_3",  "shy",
                                         "just",  "education_intrigue_2", "lifestyle_hunter"};
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QString text;
    const auto flush = [&] {
        const QByteArray bytes = text.toUtf8();
        text.clear();
        return file.write(bytes) == bytes.size();
    };
    text += QStringLiteral("# generated family file\n\n");
    for (int i = 0; i < count; ++i) {
        const int id = 900000 + i;
        if (i % 50 == 0)
            text += QStringLiteral("# family %1\n").arg(i / 50);
        text += QStringLiteral("%1 = {\n\tname = \"Name%2\"\n\tdynasty = %3\n")
                    .arg(id)
                    .arg(i)
                    .arg(800000 + i / 50);
        text += QStringLiteral("\tculture = english\n\treligion = catholic\n");
        if (i % 2 == 1)
            text += QStringLiteral("\tfemale = yes\n");
        if (i % 50 >= 2)
            text += QStringLiteral("\tfather = %1\n").arg(id - 2 + (i % 2));
        text += QStringLiteral("\ttrait = %1\n").arg(QLatin1String(traits[i % 6]));
        text += QStringLiteral("\t%1.%2.%3 = { birth = yes }\n")
                    .arg(1000 + i % 300)
                    .arg(1 + i % 12)
                    .arg(1 + i % 28);
        if (i % 2 == 1)
            text +=
                QStringLiteral("\t%1.1.1 = { add_spouse = %2 }\n").arg(1020 + i % 300).arg(id - 1);
        if (i % 10 == 0)
            text += QStringLiteral("\t%1.1.1 = { death = { death_reason = death_battle } }\n")
                        .arg(1060 + i % 300);
        if (placed)
            text +=
                QStringLiteral("\t# dynast: pos %1 %2\n").arg((i % 100) * 150).arg((i / 100) * 120);
        text += QStringLiteral("}\n");
        if (text.size() > 32 * 1024 && !flush())
            return false;
    }
    return flush() && file.flush();
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString kind(bool placed)
{
    return placed ? QStringLiteral("saved by Dynast") : QStringLiteral("without places");
}

// One file of count characters in a folder of its own; only its path is
// kept (bytes() reads it when a comparison needs it).
struct GeneratedFile
{
    QTemporaryDir folder;
    QString path;

    GeneratedFile(int count, bool placed)
        : path(folder.filePath(QStringLiteral("characters.txt")))
    {
        if (!folder.isValid() || !writeGenerated(path, count, placed))
            qFatal("Could not write %s", qPrintable(path));
    }

    QByteArray bytes() const { return fileBytes(path); }
    qint64 size() const { return QFileInfo(path).size(); }
};

// A window with the file open, both pages shown, then the peak memory of
// this process (a child of its own: the peak of one process only grows).
int printPeakMemory(int count, bool placed)
{
    const GeneratedFile file(count, placed);
    Bench::ProgramWindow window;
    if (Bench::openCharacterFile(window, file.path) < 0)
        return 1;
    Bench::printPeakMemoryAfterUse(window);
    return 0;
}

int printOpenTime(int count, bool placed)
{
    const GeneratedFile file(count, placed);
    Bench::ProgramWindow window;
    const double ms = Bench::openCharacterFile(window, file.path);
    std::printf("%.1f ms\n", ms);
    return ms < 0 ? 1 : 0;
}

// Opening in a new window each time; the figure's paints are not counted.
Bench::Figure measureOpen(const QString &name, int runs, const QString &path)
{
    Bench::Figure figure;
    figure.name = name;
    for (int run = 0; run < runs; ++run) {
        Bench::ProgramWindow window;
        const double ms = Bench::openCharacterFile(window, path);
        if (ms < 0)
            break;
        figure.ms.push_back(ms);
    }
    std::sort(figure.ms.begin(), figure.ms.end());
    return figure;
}

QString peakMemoryNote(int count, bool placed)
{
    QStringList arguments{QStringLiteral("--child"), QStringLiteral("--memory"),
                          QString::number(count)};
    if (!placed)
        arguments << QStringLiteral("--unplaced");
    const QByteArray peak = Bench::runChild(arguments).trimmed();
    return peak.isEmpty() ? QStringLiteral("failed") : QString::fromLatin1(peak) + " MB";
}

// The core's parts of opening and saving, without a window.
void noteParts(Bench::Report &report, const QByteArray &bytes, int runs)
{
    const auto ms = [&](const std::function<void()> &operation) {
        return QStringLiteral("%1 ms").arg(Bench::time(runs, operation).median, 0, 'f', 1);
    };
    const QString text = QString::fromUtf8(bytes);
    report.note(QStringLiteral("part: parse only"), ms([&] { (void)ScriptDocument::parse(text); }));
    report.note(QStringLiteral("part: read into records"),
                ms([&] { (void)CharacterFile::read(bytes); }));

    const CharacterFile file = CharacterFile::read(bytes);
    std::vector<std::unique_ptr<Character>> owned;
    QList<Character *> list;
    CharacterMap map;
    for (const Character &character : file.characters) {
        owned.push_back(std::make_unique<Character>(character));
        list.append(owned.back().get());
        map.insert(character.id, owned.back().get());
    }
    CharacterFileWriter::Layout layout{file.tail, file.byteOrderMark, file.lineEnding};
    QByteArray saved;
    report.note(QStringLiteral("part: file bytes, untouched"), ms([&] {
                    saved = CharacterFileWriter::fileBytes(list, map, file.positions, layout);
                }));
    if (saved != bytes)
        std::fprintf(stderr, "Writing the characters back changed the file\n");
    for (qsizetype i = 0; i < list.size(); i += 100) {
        list[i]->name += QStringLiteral(" II");
        list[i]->traits.append(QStringLiteral("d_e_4"));
    }
    QHash<QString, QPointF> moved = file.positions;
    for (auto it = moved.begin(); it != moved.end(); ++it)
        it.value() += QPointF(0.5, 10);
    report.note(QStringLiteral("part: file bytes, 1% edited, every token moved"),
                ms([&] { saved = CharacterFileWriter::fileBytes(list, map, moved, layout); }));
}

void run(const Bench::Settings &settings, int count)
{
    const int openRuns = qEnvironmentVariableIntValue("DYNAST_BENCH_RUNS") > 0
                             ? settings.runs
                             : std::min(settings.runs, 3);
    const int saveRuns = std::min(settings.runs, 5);
    Bench::Report report(QStringLiteral("character file"), count);

    const GeneratedFile placed(count, true);
    const GeneratedFile unplaced(count, false);
    const QByteArray placedBytes = placed.bytes();
    report.note(QStringLiteral("file sizes"), QStringLiteral("%1 MB saved by Dynast, %2 MB without")
                                                  .arg(double(placed.size()) / 1e6, 0, 'f', 2)
                                                  .arg(double(unplaced.size()) / 1e6, 0, 'f', 2));
    for (const GeneratedFile *file : {&placed, &unplaced}) {
        report.add(measureOpen(QStringLiteral("open, %1").arg(kind(file == &placed)), openRuns,
                               file->path));
    }

    // Saving and opening again in one window that holds the file.
    Bench::ProgramWindow window;
    MainWindow &main = window.main();
    if (Bench::openCharacterFile(window, placed.path) < 0)
        return;
    QWidget *tree = main.ui->familyTreeView;
    window.showFamilyTree();
    Bench::focus(tree);
    report.add(Bench::measure(QStringLiteral("save untouched (Ctrl+Alt+S)"), saveRuns, [&](int) {
        Bench::key(tree, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    }));
    if (fileBytes(placed.path) != placedBytes)
        std::fprintf(stderr, "Saving the untouched characters changed the file\n");
    QLineEdit *name = main.ui->nameField;
    report.add(Bench::measure(
        QStringLiteral("save after a keystroke in nameField"), saveRuns,
        [&](int) { Bench::key(name, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier); },
        [&](int) {
            window.showSheet();
            Bench::focus(name);
            Bench::key(name, Qt::Key_A);
        }));
    if (main.charactersModified)
        std::fprintf(stderr, "Save Characters left the characters modified\n");

    Bench::Figure again;
    again.name = QStringLiteral("open again over the same characters");
    for (int run = 0; run < openRuns; ++run) {
        const double ms = Bench::openCharacterFile(window, placed.path);
        if (ms >= 0)
            again.ms.push_back(ms);
    }
    std::sort(again.ms.begin(), again.ms.end());
    report.add(again);

    report.setBaseline(Bench::measureKeystrokeBaseline(main.ui->characterSheet->toPlainText(),
                                                       window.size(), settings.runs));
    for (const bool withPlaces : {true, false})
        report.note(QStringLiteral("peak memory, %1 (own process)").arg(kind(withPlaces)),
                    peakMemoryNote(count, withPlaces));
    noteParts(report, placedBytes, saveRuns);
    report.print();
}

} // namespace

int main(int argc, char **argv)
{
    Bench::Application app(argc, argv, "bench_characterfile", {10000, 50000}, {200});
    const bool placed = !app.hasArgument(QStringLiteral("--unplaced"));
    if (app.hasArgument(QStringLiteral("--memory")))
        return printPeakMemory(app.argumentValue(QStringLiteral("--memory")).toInt(), placed);
    if (app.hasArgument(QStringLiteral("--open")))
        return printOpenTime(app.argumentValue(QStringLiteral("--open")).toInt(), placed);
    for (int count : app.settings().sizes)
        run(app.settings(), count);
    return 0;
}
