// Cost of opening and saving large character files: reading the bytes into
// records (parse and model build), and writing them back untouched, with a
// few edited, and with every token moved.
//
//   build/bench/bench_characterfile [--quick]
//
// DYNAST_BENCH_QUICK=1 is the same as --quick; DYNAST_BENCH_SIZE=N measures
// a file of N characters only.
//
// Prints one line per figure: the median in milliseconds.

#include "characters/character.h"
#include "scriptfile/characterfile.h"
#include "scriptfile/characterfilewriter.h"
#include "scriptfile/scriptdocument.h"
#include "support/timing.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace {

double medianMs(int runs, const std::function<void()> &operation)
{
    return Bench::time(runs, operation).median;
}

long peakRssKb()
{
#ifdef Q_OS_UNIX
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
#else
    return 0;
#endif
}

// A file like the ones users keep: numeric ids, a dynasty per family,
// parents, marriages, a few deaths with reasons, comments and positions.
QByteArray generate(int count)
{
    static const char *const traits[] = {"brave", "education_martial_3",  "shy",
                                         "just",  "education_intrigue_2", "lifestyle_hunter"};
    QString text;
    text.reserve(qsizetype(count) * 160);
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
        text +=
            QStringLiteral("\t# dynast: pos %1 %2\n}\n").arg((i % 100) * 150).arg((i / 100) * 120);
    }
    return text.toUtf8();
}

struct Open
{
    CharacterFile file;
    std::vector<std::unique_ptr<Character>> owned;
    QList<Character *> list;
    CharacterMap map;

    explicit Open(const QByteArray &bytes)
        : file(CharacterFile::read(bytes))
    {
        owned.reserve(size_t(file.characters.size()));
        list.reserve(file.characters.size());
        for (const Character &character : std::as_const(file.characters)) {
            owned.push_back(std::make_unique<Character>(character));
            list.append(owned.back().get());
            map.insert(character.id, owned.back().get());
        }
    }

    CharacterFileWriter::Layout layout() const
    {
        CharacterFileWriter::Layout layout;
        layout.tail = file.tail;
        layout.byteOrderMark = file.byteOrderMark;
        layout.lineEnding = file.lineEnding;
        return layout;
    }
};

void measure(int count, int runs)
{
    const QByteArray bytes = generate(count);
    std::printf("%d characters, %.2f MB\n", count, double(bytes.size()) / 1e6);

    const QString text = QString::fromUtf8(bytes);
    std::printf("  parse only               %8.1f ms\n",
                medianMs(runs, [&] { (void)ScriptDocument::parse(text); }));
    std::printf("  read into records        %8.1f ms\n",
                medianMs(runs, [&] { (void)CharacterFile::read(bytes); }));
    std::printf("  read, then registry      %8.1f ms\n", medianMs(runs, [&] { Open open(bytes); }));

    Open open(bytes);
    if (!open.file.ok() || open.list.size() != count) {
        std::printf("  read failed: %s\n", qPrintable(open.file.error.text()));
        std::exit(1);
    }
    QByteArray saved;
    std::printf("  save untouched           %8.1f ms\n", medianMs(runs, [&] {
                    saved = CharacterFileWriter::fileBytes(open.list, open.map, open.file.positions,
                                                           open.layout());
                }));
    if (saved != bytes) {
        std::printf("  save changed the file\n");
        std::exit(1);
    }

    // One character in a hundred edited, and every token moved.
    for (qsizetype i = 0; i < open.list.size(); i += 100) {
        open.list[i]->name += QStringLiteral(" II");
        open.list[i]->traits.append(QStringLiteral("d_e_4"));
    }
    std::printf("  save, 1%% edited          %8.1f ms\n", medianMs(runs, [&] {
                    saved = CharacterFileWriter::fileBytes(open.list, open.map, open.file.positions,
                                                           open.layout());
                }));
    QHash<QString, QPointF> moved = open.file.positions;
    for (auto it = moved.begin(); it != moved.end(); ++it)
        it.value() += QPointF(0.5, 10);
    std::printf("  save, every token moved  %8.1f ms\n", medianMs(runs, [&] {
                    saved =
                        CharacterFileWriter::fileBytes(open.list, open.map, moved, open.layout());
                }));
    std::printf("  peak memory so far       %8.1f MB\n", double(peakRssKb()) / 1024);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool quick = qEnvironmentVariableIntValue("DYNAST_BENCH_QUICK") == 1 ||
                       QCoreApplication::arguments().contains(QStringLiteral("--quick"));
    std::vector<int> sizes = quick ? std::vector<int>{200, 1000} : std::vector<int>{10000, 50000};
    const int only = qEnvironmentVariableIntValue("DYNAST_BENCH_SIZE");
    if (only > 0)
        sizes = {only};
    for (const int size : sizes)
        measure(size, quick ? 1 : 5);
    return 0;
}
