// Draws a small family tree (three generations, two marriages) through the
// same drags and menus a user would use, and saves the window to a PNG:
//   tree_picture [file.png]   (default /tmp/tree.png)
#include "app/startup.h"
#include "characters/character.h"
#include "familytree/charactertoken.h"
#include "mainwindow/mainwindow.h"
#include "support/treefixture.h"

#include <QApplication>
#include <QPixmap>
#include <QTest>

using namespace TreeFixture;

namespace {

// Drops one character's token on the centre of another's and picks the entry from the menu that
// follows, with the answer set up before the drag starts. Token positions are looked up on each
// call, so it works wherever earlier links left them.
void link(MainWindow &window, Character *dropped, Character *onto, const QString &entry,
          QPointF backTo = QPointF(-1, -1))
{
    MenuAnswers answers({entry});
    drag(window, tokenOf(window, dropped), tokenOf(window, onto)->sceneBoundingRect().center());
    // The default (-1, -1) means the token stays where the drop left it, so that exact point
    // cannot be asked for.
    if (backTo != QPointF(-1, -1))
        tokenOf(window, dropped)->setPos(backTo);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Startup::applyTheme(app);
    const QString file =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/tree.png");
    MainWindow window;
    // Exit code 1 means the tree could not be shown, 2 that the picture could not be saved.
    if (!showTree(window))
        return 1;

    Character *grandfather = addCharacter(window, 2, "varen", QString(), "Odo");
    Character *grandmother = addCharacter(window, 3, "varen", "female", "Berta");
    Character *son = addCharacter(window, 4, "varen", QString(), "Aldo");
    Character *daughterInLaw = addCharacter(window, 5, "tessel", "female", "Mira");
    Character *grandson = addCharacter(window, 6, "varen", QString(), "Hugo");
    Character *granddaughter = addCharacter(window, 7, "varen", "female", "Elin");
    // The character the window starts with takes no part in the links, so it is set to the right
    // of the family.
    tokenOf(window, window.characters.first())->setPos(700, 0);
    tokenOf(window, grandfather)->setPos(250, 0);
    tokenOf(window, grandmother)->setPos(500, 0);
    tokenOf(window, son)->setPos(200, 160);
    tokenOf(window, daughterInLaw)->setPos(450, 160);
    tokenOf(window, grandson)->setPos(100, 320);
    tokenOf(window, granddaughter)->setPos(300, 320);

    link(window, grandmother, grandfather, "Set as spouse");
    // Back to the place set above, so that the next drag starts clear of the grandfather's token.
    link(window, son, grandfather, "Set as parent", QPointF(200, 160));
    link(window, son, grandmother, "Set as parent", QPointF(200, 160));
    link(window, son, daughterInLaw, "Set as spouse");
    for (Character *child : {grandson, granddaughter}) {
        // Read once before both links, since each drop moves the child onto a parent.
        const QPointF home = tokenOf(window, child)->pos();
        link(window, child, son, "Set as parent", home);
        link(window, child, daughterInLaw, "Set as parent", home);
    }
    QTest::qWait(50);
    // Renders the window itself rather than the screen, so other windows cannot cover it.
    return window.grab().save(file) ? 0 : 2;
}
