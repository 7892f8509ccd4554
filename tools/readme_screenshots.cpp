// Builds a small sheet and family tree through the same widgets, drags and
// menus a user would use, in the program's own frame and theme, and saves
// screenshots of the whole screen for the README:
//   readme_screenshots <folder>
// Run it on a real display server (scripts/screenshots.sh uses Xvfb).
#include "app/startup.h"
#include "app/windowframe.h"
#include "characters/character.h"
#include "familytree/charactertoken.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/problemspanel.h"
#include "mainwindow/ui_mainwindow.h"
#include "support/testsupport.h"
#include "support/treefixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGraphicsView>
#include <QInputDialog>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

using namespace TreeFixture;
using TestSupport::retype;

namespace {

// Set once from the first argument before any shoot() call. It sits at file scope with ok so that
// the captureless lambdas run inside an open menu or dialog can take shots as well.
QString folder;
// Only ever and-ed with save results, so one failed shot keeps it false while the later shots are
// still tried; main() then returns 3.
bool ok = true;

void shoot(const QString &name)
{
    // Runs the event loop so that pending layout and painting reach the screen; without it the
    // grab could show the state before the last action.
    QTest::qWait(200);
    // Window 0 stands for the whole screen, so open menus and dialogs, which are windows of their
    // own, get into the picture.
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    // The crop starts at the screen's top left corner, which is why main() moves the frame to 0,0.
    ok &= screen.copy(0, 0, 1100, 680).save(QDir(folder).filePath(name));
}

// Types into whichever character the sheet shows at the time, so the wanted one has to be active
// before the call.
void fillSheet(Ui_MainWindow *ui, const QString &name, const QString &dynasty, const QString &birth,
               bool female)
{
    retype(ui->nameField, name);
    retype(ui->dynField, dynasty);
    retype(ui->bdayField, birth);
    // Space toggles the box, so it is pressed only when the state differs; pressing it for a woman
    // whose box is already ticked would clear it.
    if (ui->female_checkBox->isChecked() != female)
        QTest::keyClick(ui->female_checkBox, Qt::Key_Space);
}

void link(MainWindow &window, Character *dropped, Character *onto, const QString &entry)
{
    // Read before the drag, which leaves the token lying on the other one.
    const QPointF home = tokenOf(window, dropped)->pos();
    // Has to exist before the drag, because the menu opened by the drop waits for an answer while
    // drag() is still running.
    MenuAnswers answers({entry});
    drag(window, tokenOf(window, dropped), tokenOf(window, onto)->sceneBoundingRect().center());
    // A child goes back to its own row, so it can be dragged again to its second parent; after any
    // other entry the position is left alone.
    if (entry == QLatin1String("Set as parent"))
        tokenOf(window, dropped)->setPos(home);
}

} // namespace

int main(int argc, char **argv)
{
    // Qt's own dialogs are widgets that the answers below can find and press, unlike the
    // platform's file dialog.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    // Checked after QApplication is built, since that removes the options it knows: with
    // "-platform xcb out", argv[1] is "out" by now.
    if (argc < 2)
        return 2;
    folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    Startup::applyTheme(app);

    auto *window = new MainWindow();
    WindowFrame frame(nullptr, window);
    window->frame = &frame;
    frame.move(0, 0);
    frame.show();
    if (!QTest::qWaitForWindowExposed(&frame))
        return 1;
    Ui_MainWindow *ui = window->ui;

    // The sheet: six characters over three generations.
    retype(ui->dnaField, QString());
    retype(ui->cultureField, "english");
    retype(ui->religionField, "catholic");
    retype(ui->deathdayField, QString());
    // The first person goes into the character the window starts with; the other five each need a
    // click on the add button first.
    fillSheet(ui, "Brenic", "normandy", "1068.8.20", false);
    const struct
    {
        const char *name, *dynasty, *birth;
        bool female;
    } people[] = {{"Orlaine", "artois", "1080.3.5", true},
                  {"Tovald", "normandy", "1101.6.2", false},
                  {"Ilse", "valois", "1105.2.14", true},
                  {"Aldric", "normandy", "1125.9.1", false},
                  {"Mathilde", "normandy", "1128.1.3", true}};
    for (const auto &person : people) {
        QTest::mouseClick(ui->addCharacter, Qt::LeftButton);
        fillSheet(ui, person.name, person.dynasty, person.birth, person.female);
    }
    QTest::keyClick(ui->rtraits_checkBox, Qt::Key_Space);
    // The page is brought to the front before its buttons are clicked, as mouse events are meant
    // for visible widgets.
    ui->traitTabs->setCurrentWidget(ui->personalityTraitTab);
    for (QPushButton *trait : {ui->brave, ui->just, ui->diligent})
        QTest::mouseClick(trait, Qt::LeftButton);
    ui->traitTabs->setCurrentWidget(ui->educationTraitTab);
    QTest::mouseClick(ui->l_e_4, Qt::LeftButton);
    shoot("character-sheet.png");

    // The family tree, linked by dropping tokens on each other.
    ui->tabWidget->setCurrentWidget(ui->tab_2);
    QTest::qWait(100);
    // The indexes follow the order of entry above. These pointers are used only until a character
    // file is opened further down.
    Character *brenic = window->characters.at(0), *orlaine = window->characters.at(1),
              *tovald = window->characters.at(2), *ilse = window->characters.at(3),
              *aldric = window->characters.at(4), *mathilde = window->characters.at(5);
    // One row per generation, at y 0, 170 and 340, spaced out so that each drag picks up and hits
    // a single token.
    tokenOf(*window, brenic)->setPos(420, 0);
    tokenOf(*window, orlaine)->setPos(640, 0);
    tokenOf(*window, tovald)->setPos(360, 170);
    tokenOf(*window, ilse)->setPos(620, 170);
    tokenOf(*window, aldric)->setPos(230, 340);
    tokenOf(*window, mathilde)->setPos(450, 340);
    link(*window, orlaine, brenic, "Set as spouse");
    // The dropped token is the child and the one beneath it the parent: Tovald gets Brenic here
    // and Orlaine next.
    link(*window, tovald, brenic, "Set as parent");
    link(*window, tovald, orlaine, "Set as parent");
    link(*window, ilse, tovald, "Set as spouse");
    for (Character *child : {aldric, mathilde}) {
        link(*window, child, tovald, "Set as parent");
        link(*window, child, ilse, "Set as parent");
    }
    ui->familyTreeView->scene()->clearSelection();
    ui->familyTreeView->centerOn(tokenOf(*window, tovald));
    shoot("family-tree.png");

    // The background menu, open.
    QGraphicsView *view = ui->familyTreeView;
    // In viewport coordinates, so what lies there depends on the centring above and the token
    // positions; moving either can put a token under this point.
    const QPoint empty(160, 380);
    // Installed before the event is sent, because the open menu holds up sendEvent(); the shot is
    // taken meanwhile, and close() lets the call return.
    TestSupport::PopupAnswer menu([](QMenu *open) {
        shoot("tree-menu.png");
        open->close();
    });
    QContextMenuEvent context(QContextMenuEvent::Mouse, empty,
                              view->viewport()->mapToGlobal(empty));
    QApplication::sendEvent(view->viewport(), &context);

    // Zoomed out: the whole tree small, tokens without text.
    const QPoint middle = view->viewport()->rect().center();
    // Six wheel notches of -120 with Ctrl held, sent straight to the viewport at its centre.
    for (int i = 0; i < 6; ++i) {
        QWheelEvent wheel(middle, view->viewport()->mapToGlobal(middle), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &wheel);
    }
    shoot("tree-zoomed-out.png");
    // Drops the zoom so that the later tree shots are at normal size again.
    view->resetTransform();
    view->centerOn(tokenOf(*window, tovald));

    // Find a character by name.
    TestSupport::ModalAnswer find([](QWidget *dialog) {
        auto *input = qobject_cast<QInputDialog *>(dialog);
        QTest::keyClicks(input->findChild<QLineEdit *>(), "mathilde");
        shoot("tree-find.png");
        input->accept();
    });
    // The action is looked up by its standard shortcut, Ctrl+F on Linux. Triggering it opens the
    // dialog that the answer above fills in and accepts.
    for (QAction *action : view->actions()) {
        if (action->shortcut() == QKeySequence(QKeySequence::Find))
            action->trigger();
    }

    // A character file opened: its characters in the sheet, the pane and the tree.
    TestSupport::DialogQueue dialogs;
    // Queued before the trigger and in the order the dialogs appear: first No to the question,
    // then the file to open.
    dialogs.answer({TestSupport::press(QMessageBox::No),
                    TestSupport::chooseFile(QStringLiteral(DYNAST_SAMPLE_CHARACTERS))});
    ui->actionOpen_Characters->trigger();
    ui->tabWidget->setCurrentWidget(ui->tab);
    shoot("character-file.png");
    ui->tabWidget->setCurrentWidget(ui->tab_2);
    // Taken from the window again, as opening the file may have replaced the characters fetched
    // earlier.
    view->centerOn(tokenOf(*window, window->characters.first()));
    shoot("character-file-tree.png");

    // Slips in the active character: a 30 February and no name, listed at once.
    ui->tabWidget->setCurrentWidget(ui->tab);
    retype(ui->bdayField, "1101.2.30");
    retype(ui->nameField, QString());
    ui->problemsPanel->list()->setCurrentIndex(ui->problemsPanel->list()->model()->index(0, 0));
    shoot("problems.png");

    // A file of houses: the House field, and the traits without a button
    // listed on their own page.
    dialogs.answer({TestSupport::press(QMessageBox::No),
                    TestSupport::chooseFile(QStringLiteral(DYNAST_SAMPLE_HOUSES))});
    ui->actionOpen_Characters->trigger();
    ui->traitTabs->setCurrentWidget(ui->otherTraitTab);
    shoot("character-houses.png");

    // Cleared before close(), where a question about unsaved changes would find no queued answer
    // and hold up the run.
    window->charactersModified = false; // nothing of this is to be saved
    frame.close();
    return ok ? 0 : 3;
}
