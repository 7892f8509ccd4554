// Cost of applying what the user typed into the script pane: the stretch that
// changed is found, read and mapped onto the records, the records change and
// the script text takes the typed blocks (ScriptPaneEdit::read, applyTo and
// the ScriptText::update that follows), in a pane of 10,000 characters.
//
//   build/bench/bench_paneedit [--quick]
//
// DYNAST_BENCH_QUICK=1 is the same as --quick (fewer runs, same pane);
// DYNAST_BENCH_SIZE=N makes a pane of N characters instead of 10,000.
//
// Prints one line per figure: median and worst in milliseconds. The budget
// of one applied edit is 20 keystrokes in a bare editor holding the same
// text; the window's own figures (bench_sheet) give that keystroke in ms.
// Also printed: what the window pays to get the pane's text out of its
// document, QTextDocument::toPlainText().

#include "characters/characterregistry.h"
#include "characters/scripttext.h"
#include "scriptfile/characterfile.h"
#include "scriptfile/scriptpaneedit.h"
#include "support/timing.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

struct Pane
{
    std::vector<std::unique_ptr<Character>> owned;
    QList<Character *> list;
    CharacterMap map;
    ScriptText script;
    QString text;

    Character *add(const Character &character)
    {
        owned.push_back(std::make_unique<Character>(character));
        list.append(owned.back().get());
        map.insert(character.id, owned.back().get());
        return owned.back().get();
    }

    void write()
    {
        script.update(list, map, {});
        text = script.text();
    }

    // Applies the typed text as the window does; false when it did not read.
    bool type(const QString &typed)
    {
        const ScriptPaneEdit edit = ScriptPaneEdit::read(script, typed, map);
        if (!edit.ok())
            return false;
        const ScriptPaneEdit::Applied applied = edit.applyTo(list, map, script);
        for (Character *added : applied.added)
            owned.emplace_back(added);
        const ScriptText::Update update = script.update(list, map, applied.touched);
        text = typed;
        for (const ScriptText::Edit &change : update.edits)
            text.replace(change.position, change.removed, change.inserted);
        for (Character *gone : applied.removed) {
            for (auto it = owned.begin(); it != owned.end(); ++it) {
                if (it->get() == gone) {
                    owned.erase(it);
                    break;
                }
            }
        }
        return true;
    }
};

// Sheet-made families in 100 dynasties: fathers, mothers and marriages, so
// that blocks name each other by script id.
void addSheetCharacters(Pane &pane, int count)
{
    for (int i = 0; i < count; ++i) {
        Character c;
        c.index = i + 1;
        c.dynasty = QStringLiteral("dyn%1").arg(i % 100);
        c.id = CharacterRegistry::newCharacterId(c.dynasty, c.index, pane.map);
        c.name = QStringLiteral("Name%1").arg(i);
        c.culture = QStringLiteral("french");
        c.religion = QStringLiteral("catholic");
        c.sex = i % 2 ? QStringLiteral("female") : QString();
        c.birth = QStringLiteral("%1.3.4").arg(1000 + i / 20);
        c.traits = QStringList{QStringLiteral("brave"), QStringLiteral("d_e_3")};
        if (i >= 200) {
            c.fatherId = pane.list.at(i - 200 + (i % 2 ? 1 : 0) - (i % 2))->id;
            c.motherId = pane.list.at(i - 199)->id;
        }
        Character *added = pane.add(c);
        if (i % 2) {
            Character *spouse = pane.list.at(i - 1);
            added->spouseIds.append(spouse->id);
            spouse->spouseIds.append(added->id);
        }
    }
}

// The same kind of file a user opens: numeric ids, comments, keys the sheet
// does not know, fathers outside the file.
QString fileText(int count)
{
    QString text;
    text.reserve(count * 160);
    for (int i = 0; i < count; ++i) {
        text += QStringLiteral("# house of %1\n%2 = {\n\tname = Name%3\n\tdynasty = %4\n"
                               "\tmartial = %5\n\tfather = %6\n\t%7.2.2 = { birth = yes }\n}\n\n")
                    .arg(i % 100)
                    .arg(900000 + i)
                    .arg(i)
                    .arg(930000 + i % 100)
                    .arg(i % 9)
                    .arg(i >= 100 ? QString::number(900000 + i - 100) : QStringLiteral("700001"))
                    .arg(1000 + i / 20);
    }
    return text;
}

void print(const char *what, const Bench::Timing &figure)
{
    std::printf("%-52s median %8.3f ms   worst %8.3f ms\n", what, figure.median, figure.worst);
}

// Types after in place of before, then before back, and so on: every run
// applies one edit. Only applying it is timed, not making the typed text.
Bench::Timing toggle(Pane &pane, int runs, const QString &before, const QString &after)
{
    const qsizetype at = pane.text.indexOf(before, pane.text.size() / 2);
    if (at < 0) {
        std::printf("  (no '%s' in the pane)\n", qPrintable(before));
        return {};
    }
    std::vector<double> samples;
    bool failed = false;
    for (int run = 0; run < runs; ++run) {
        const bool forth = run % 2 == 0;
        QString typed = pane.text;
        typed.replace(at, (forth ? before : after).size(), forth ? after : before);
        QElapsedTimer timer;
        timer.start();
        failed = !pane.type(typed) || failed;
        samples.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    if (failed)
        std::printf("  (an edit did not read)\n");
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples.back()};
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const bool quick =
        qEnvironmentVariableIsSet("DYNAST_BENCH_QUICK") || app.arguments().contains("--quick");
    const int size = qEnvironmentVariableIsSet("DYNAST_BENCH_SIZE")
                         ? qEnvironmentVariableIntValue("DYNAST_BENCH_SIZE")
                         : 10000;
    const int runs = quick ? 10 : 200;

    Pane sheet;
    addSheetCharacters(sheet, size);
    sheet.write();
    std::printf("sheet-made pane: %d characters, %lld characters of text\n", size,
                qint64(sheet.text.size()));
    print("one value (name) in a block", toggle(sheet, runs, "name = Name", "name = Nam"));
    print("one trait line added",
          toggle(sheet, runs, "\ttrait = brave\n", "\ttrait = brave\n\ttrait = shy\n"));
    print("a comment added (block keeps its text)",
          toggle(sheet, runs, "\tculture = french\n", "\tculture = french # check\n"));
    print("a father changed (by script id)", toggle(sheet, runs, "father = dyn", "father = dyn1"));
    print("a header renamed (referrers rewritten)", toggle(sheet, runs, "\ndyn57_", "\ndyn57x_"));
    print("a new block typed in the middle",
          toggle(sheet, runs, "\ndyn42_", "\nnew_1 = {\n\tname = New\n}\n\ndyn42_"));
    {
        const qsizetype at = sheet.text.indexOf("= {", sheet.text.size() / 2);
        const qsizetype from = sheet.text.lastIndexOf("\n\n", at) + 2;
        const qsizetype to = sheet.text.indexOf("\n\n", at) + 2;
        print("a whole block deleted and typed back",
              toggle(sheet, runs, sheet.text.mid(from, to - from), QString()));
    }
    print("an edit that does not read", Bench::time(runs, [&] {
              QString broken = sheet.text;
              broken.insert(broken.indexOf("name = ", broken.size() / 2) + 7, QLatin1Char('='));
              ScriptPaneEdit::read(sheet.script, broken, sheet.map);
          }));

    Pane file;
    for (const Character &c : CharacterFile::fromText(fileText(size)).characters)
        file.add(c);
    file.write();
    std::printf("pane of a file: %d characters, %lld characters of text\n", size,
                qint64(file.text.size()));
    print("one value (martial) in a block", toggle(file, runs, "martial = 4", "martial = 5"));
    print("a father outside the file", toggle(file, runs, "father = 9", "father = 7"));

    QTextDocument document;
    document.setPlainText(sheet.text);
    print("QTextDocument::toPlainText (sheet-made pane)",
          Bench::time(quick ? 3 : 50, [&] { (void)document.toPlainText(); }));
    return 0;
}
