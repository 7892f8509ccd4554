// Working on any character in the program's window, at every size:
// selecting one by a click on its token and by a click into its block in the
// script pane, and one undo and one redo of a field edit by their keys.
//
//   scripts/bench.sh bench_undo
//   QT_QPA_PLATFORM=offscreen build-bench/bench/bench_undo [--quick]
//
// Figures are in ms and in K, a keystroke in a bare editor with the sheet's
// text in the same run (see support/benchwindow.h).

#include "support/benchwindow.h"

#include "characters/character.h"
#include "familytree/charactertoken.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/ui_mainwindow.h"

#include <QGraphicsView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <cstdio>

namespace {

// Two characters whose tokens lie side by side in the view.
QList<CharacterToken *> neighbours(MainWindow &main)
{
    QList<CharacterToken *> tokens;
    for (const QString &id : {Bench::characterId(2), Bench::characterId(3)}) {
        if (CharacterToken *token = main.tokenMap.value(id))
            tokens << token;
    }
    return tokens;
}

void run(const Bench::Settings &settings, int count)
{
    const int runs = settings.runs;
    Bench::Report report(QStringLiteral("undo"), count);

    Bench::ProgramWindow window;
    MainWindow &main = window.main();
    Bench::addCharacters(main, count);

    // Selecting by a click on the token, alternately of two characters.
    window.showFamilyTree();
    QGraphicsView *view = main.ui->familyTreeView;
    const QList<CharacterToken *> tokens = neighbours(main);
    if (tokens.size() == 2) {
        view->centerOn(tokens.first());
        Bench::settle();
        bool followed = true;
        report.add(
            Bench::measure(QStringLiteral("select by a click on a token"), runs, [&](int step) {
                CharacterToken *token = tokens.at(step % 2);
                Bench::click(view->viewport(),
                             view->mapFromScene(token->sceneBoundingRect().center()));
                followed = followed && main.activeCharacter() == token->character;
            }));
        if (!followed)
            std::fprintf(stderr, "a click on a token did not select its character\n");
    }

    // Selecting by a click into a block of the script pane, alternately the
    // first and the second block in view.
    window.showSheet();
    QPlainTextEdit *pane = main.ui->characterSheet;
    const QTextBlock top = pane->cursorForPosition(QPoint(4, 4)).block();
    const QString text = pane->toPlainText();
    const int firstEnd = int(text.indexOf(QStringLiteral("}\n"), top.position()));
    QList<QPoint> places;
    for (int position : {top.position() + 1, firstEnd + 4}) {
        QTextCursor cursor(pane->document());
        cursor.setPosition(qMin(position, int(text.size())));
        places << pane->cursorRect(cursor).center();
    }
    const Character *before = main.activeCharacter();
    bool moved = false;
    report.add(
        Bench::measure(QStringLiteral("select by a click into a block"), runs, [&](int step) {
            Bench::click(pane->viewport(), places.at(step % 2));
            moved = moved || main.activeCharacter() != before;
        }));
    if (!moved)
        std::fprintf(stderr, "a click into the pane did not select another character\n");

    // One field edit, undone and redone by its keys from the field. An edit
    // of another field comes first, so that the steps measured stay clear of
    // the saved state (reaching it changes the sheet's title, a relayout).
    QLineEdit *culture = main.ui->cultureField;
    Bench::focus(culture);
    Bench::key(culture, Qt::Key_B);
    QLineEdit *name = main.ui->nameField;
    Bench::focus(name);
    Bench::key(name, Qt::Key_A);
    Bench::settle();
    const QString edited = name->text();
    report.add(Bench::measure(
        QStringLiteral("undo of a field edit (Ctrl+Z)"), runs,
        [&](int) { Bench::key(name, Qt::Key_Z, Qt::ControlModifier); },
        [&](int step) {
            if (step > 0)
                Bench::key(name, Qt::Key_Y, Qt::ControlModifier);
        }));
    const bool undone = name->text() != edited;
    report.add(Bench::measure(
        QStringLiteral("redo of a field edit (Ctrl+Y)"), runs,
        [&](int) { Bench::key(name, Qt::Key_Y, Qt::ControlModifier); },
        [&](int step) {
            if (step > 0)
                Bench::key(name, Qt::Key_Z, Qt::ControlModifier);
        }));
    if (!undone || name->text() != edited)
        std::fprintf(stderr, "the keys did not undo and redo the field edit\n");

    report.setBaseline(Bench::measureKeystrokeBaseline(pane->toPlainText(), window.size(), runs));
    report.note(QStringLiteral("window"),
                QStringLiteral("%1 x %2").arg(window.size().width()).arg(window.size().height()));
    report.print();
}

} // namespace

int main(int argc, char *argv[])
{
    Bench::Application app(argc, argv, "bench_undo");
    for (int count : app.settings().sizes)
        run(app.settings(), count);
    return 0;
}
