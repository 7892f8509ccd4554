// Cost of applying what the user typed into the script pane, in a pane of
// 10,000 characters held in a QTextDocument as the window holds it: the
// blocks around the change the document reports are read and mapped onto the
// records, the records change, and the blocks that name a changed one are
// rewritten in the document (ScriptPaneEdit::read, applyTo, ScriptText::update).
//
//   build/bench/bench_paneedit [--quick]
//
// DYNAST_BENCH_QUICK=1 is the same as --quick (fewer runs, same pane);
// DYNAST_BENCH_SIZE=N makes a pane of N characters instead of 10,000.
//
// Prints one line per figure: median and worst in milliseconds. The budget
// of one applied edit is 20 keystrokes in a bare editor holding the same
// text; bench_sheet gives that keystroke (K) in ms. One figure reads the
// whole pane instead (QTextDocument::toPlainText), for comparison.

#include "characters/characterregistry.h"
#include "characters/scripttext.h"
#include "scriptfile/characterfile.h"
#include "scriptfile/scriptpaneedit.h"
#include "support/timing.h"

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The registry, its script text and the pane's document, kept as the window
// keeps them.
struct Pane
{
    std::vector<std::unique_ptr<Character>> owned;
    QList<Character *> list;
    CharacterMap map;
    ScriptText script;
    QTextDocument document;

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
        document.setPlainText(script.text());
    }

    QString textOf(qsizetype from, qsizetype to)
    {
        QTextCursor cursor(&document);
        cursor.setPosition(int(from));
        cursor.setPosition(int(to), QTextCursor::KeepAnchor);
        return cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    }

    // Types inserted over [at, at + removed) of the pane, then times what
    // the window does on the pause: read the edit where the document says
    // it changed, apply it, rewrite the blocks that name what changed. -1
    // when it did not read.
    double type(qsizetype at, qsizetype removed, const QString &inserted, bool wholeText = false)
    {
        QTextCursor cursor(&document);
        cursor.setPosition(int(at));
        cursor.setPosition(int(at + removed), QTextCursor::KeepAnchor);
        cursor.insertText(inserted);
        const qsizetype length = document.characterCount() - 1;
        const ScriptPaneEdit::Changed changed{at, length - (at + inserted.size())};

        QElapsedTimer timer;
        timer.start();
        const ScriptPaneEdit edit =
            wholeText ? ScriptPaneEdit::read(script, document.toPlainText(), map)
                      : ScriptPaneEdit::read(
                            script, length,
                            [this](qsizetype from, qsizetype to) { return textOf(from, to); },
                            changed, map);
        if (!edit.ok())
            return -1;
        const ScriptPaneEdit::Applied applied = edit.applyTo(list, map, script);
        for (Character *added : applied.added)
            owned.emplace_back(added);
        const ScriptText::Update update = script.update(list, map, applied.touched);
        cursor.beginEditBlock();
        for (const ScriptText::Edit &change : update.edits) {
            cursor.setPosition(change.position);
            cursor.setPosition(change.position + change.removed, QTextCursor::KeepAnchor);
            cursor.insertText(change.inserted);
        }
        cursor.endEditBlock();
        for (Character *gone : applied.removed) {
            for (auto it = owned.begin(); it != owned.end(); ++it) {
                if (it->get() == gone) {
                    owned.erase(it);
                    break;
                }
            }
        }
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        return ms;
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
// applies one edit.
Bench::Timing toggle(Pane &pane, int runs, const QString &before, const QString &after,
                     bool wholeText = false, qsizetype from = -1)
{
    const QString text = pane.script.text();
    qsizetype at = text.indexOf(before, from < 0 ? text.size() / 2 : from);
    if (at < 0) {
        std::printf("  (no '%s' in the pane)\n", qPrintable(before));
        return {};
    }
    // The blocks before may be rewritten (those that name a renamed or
    // removed character): the place is found again by what follows it.
    const QString context = text.mid(at + before.size(), 40);
    std::vector<double> samples;
    bool failed = false;
    for (int run = 0; run < runs; ++run) {
        const bool forth = run % 2 == 0;
        const QString &replaced = forth ? before : after;
        at = pane.script.text().indexOf(replaced + context, std::max<qsizetype>(0, at - 20000));
        if (at < 0) {
            std::printf("  (lost the place)\n");
            break;
        }
        const double ms = pane.type(at, replaced.size(), forth ? after : before, wholeText);
        failed = failed || ms < 0;
        samples.push_back(ms);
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
                qint64(sheet.document.characterCount()));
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
        const QString text = sheet.script.text();
        const qsizetype at = text.indexOf("= {", text.size() / 2);
        const qsizetype from = text.lastIndexOf("\n\n", at) + 2;
        const qsizetype to = text.indexOf("\n\n", at) + 2;
        print("a whole block deleted and typed back",
              toggle(sheet, runs, text.mid(from, to - from), QString(), false, from));
    }
    {
        const QString text = sheet.script.text();
        const qsizetype at = text.indexOf("name = ", text.size() / 2) + 7;
        const QString broken = text.left(at) + '=' + text.mid(at);
        print("an edit that does not read", Bench::time(runs, [&] {
                  ScriptPaneEdit::read(
                      sheet.script, broken.size(),
                      [&](qsizetype from, qsizetype to) { return broken.mid(from, to - from); },
                      {at, text.size() - at}, sheet.map);
              }));
    }
    print("one value, reading the whole pane (toPlainText)",
          toggle(sheet, quick ? 4 : 40, "name = Name", "name = Nam", true));

    Pane file;
    for (const Character &c : CharacterFile::fromText(fileText(size)).characters)
        file.add(c);
    file.write();
    std::printf("pane of a file: %d characters, %lld characters of text\n", size,
                qint64(file.document.characterCount()));
    print("one value (martial) in a block", toggle(file, runs, "martial = 4", "martial = 5"));
    print("a father outside the file", toggle(file, runs, "father = 9", "father = 7"));
    return 0;
}
