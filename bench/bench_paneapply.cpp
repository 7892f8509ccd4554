// Typing into the script pane of the program's window, at every size: a
// keystroke in the pane (the window only notes where the text changed), and
// a one-value edit applied when the focus leaves the pane (the edited block
// read back, the record, its token and the sheet changed, one undo step, the
// blocks that name it rewritten, everything painted).
//
//   scripts/bench.sh bench_paneapply
//   QT_QPA_PLATFORM=offscreen build-bench/bench/bench_paneapply [--quick]
//
// Figures are in ms and in K, a keystroke in a bare editor with the pane's
// text in the same run (see support/benchwindow.h). The budget of an applied
// edit is 20 K.

#include "support/benchwindow.h"

#include "characters/characterregistry.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/ui_mainwindow.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <cstdio>

namespace {

void run(const Bench::Settings &settings, int count)
{
    const int runs = settings.runs;
    Bench::Report report(QStringLiteral("pane apply"), count);

    Bench::ProgramWindow window;
    MainWindow &main = window.main();
    const double opened = Bench::openFamily(window, count);
    window.showSheet();
    QPlainTextEdit *pane = main.ui->characterSheet;
    QLineEdit *away = main.ui->nameField;

    // The end of the name line of a character in the middle of the pane.
    const Character *edited =
        CharacterRegistry::find(main.characterMap, Bench::characterId(count / 2));
    const QString text = pane->toPlainText();
    const qsizetype header =
        edited ? text.indexOf(QLatin1Char('\n') + scriptId(*edited) + " = {") : -1;
    const qsizetype nameLine = text.indexOf(QStringLiteral("\tname = "), header);
    const qsizetype at = header < 0 || nameLine < 0 ? -1 : text.indexOf('\n', nameLine);
    if (at < 0) {
        std::fprintf(stderr, "no character block to edit in the pane\n");
        return;
    }
    const QString nameBefore = edited->name;
    const auto putCursor = [&](int after) {
        QTextCursor cursor(pane->document());
        cursor.setPosition(int(at) + after);
        pane->setTextCursor(cursor);
    };

    Bench::focus(pane);
    putCursor(0);
    report.add(
        Bench::measure(QStringLiteral("keystroke a in the script pane"), runs, [&](int step) {
            Bench::key(pane, step % 2 ? Qt::Key_Backspace : Qt::Key_A);
        }));
    // The warm-up typed too: with an even count of runs one 'a' is left.
    if (runs % 2 == 0)
        Bench::key(pane, Qt::Key_Backspace);
    Bench::focus(away);
    Bench::settle();

    // Each step applies one changed name: an 'a' typed at its end, or taken
    // away again.
    report.add(Bench::measure(
        QStringLiteral("apply a one-value edit (focus leaves the pane)"), runs,
        [&](int) { Bench::focus(away); },
        [&](int step) {
            Bench::focus(pane);
            putCursor(step % 2);
            Bench::key(pane, step % 2 ? Qt::Key_Backspace : Qt::Key_A);
        }));
    const Character *now =
        CharacterRegistry::find(main.characterMap, Bench::characterId(count / 2));
    const QString expected = runs % 2 ? nameBefore : nameBefore + QLatin1Char('a');
    if (!now || now->name != expected)
        std::fprintf(stderr, "the pane edits were not applied (name \"%s\", expected \"%s\")\n",
                     now ? qPrintable(now->name) : "-", qPrintable(expected));
    report.note(QStringLiteral("undo steps"), QString::number(main.history.stack().count()));

    report.setBaseline(Bench::measureKeystrokeBaseline(pane->toPlainText(), window.size(), runs));
    report.note(QStringLiteral("open the character file"),
                opened < 0 ? QStringLiteral("failed")
                           : QStringLiteral("%1 ms").arg(opened, 0, 'f', 0));
    report.print();
}

} // namespace

int main(int argc, char *argv[])
{
    Bench::Application app(argc, argv, "bench_paneapply", {1000, 10000}, {100});
    for (int count : app.settings().sizes)
        run(app.settings(), count);
    return 0;
}
