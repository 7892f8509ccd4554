/*
 * Puts character records into a MainWindow and plays mouse and menu input on its family-tree view.
 * Scene points go through onView to viewport pixels and the mouse events go to the view's
 * viewport, so the pointer helpers need the view shown and laid out first, as showTree does.
 * pressOn, moveHeldTo and releaseAt are one drag in steps and are called in that order, while drag
 * does the whole in one call. MenuAnswers has to exist before the click that opens its first menu.
 */
#include "support/treefixture.h"

#include "characters/character.h"
#include "familytree/charactertoken.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/ui_mainwindow.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QGraphicsPathItem>
#include <QGraphicsView>
#include <QMenu>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTest>

namespace TreeFixture {

namespace {

QPoint onView(MainWindow &window, QPointF scenePoint)
{
    return window.ui->familyTreeView->mapFromScene(scenePoint);
}

// The event names no button as changed and the left one as held. sendEvent delivers it at once, so
// the move has been handled when this returns.
void moveHeld(QWidget *viewport, QPoint to)
{
    // QTest::mouseMove does not carry a held button; the item drag needs it.
    QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
}

} // namespace

// Dynasty "artois" with index 2 gives the id artois_2, an empty dynasty with index 3 gives
// character_3. The record is in the list and in the map before its token is made, and it is not
// deleted here.
Character *addCharacter(MainWindow &window, int index, const QString &dynasty, const QString &sex,
                        const QString &name)
{
    auto *record = new Character();
    record->index = index;
    record->dynasty = dynasty;
    record->sex = sex;
    record->name = name;
    record->id = (dynasty.isEmpty() ? QStringLiteral("character") : dynasty) +
                 QStringLiteral("_%1").arg(index);
    window.characters.append(record);
    window.characterMap.insert(record->id, record);
    window.addCharacterToken(record);
    return record;
}

CharacterToken *tokenOf(MainWindow &window, const Character *record)
{
    return window.tokenMap.value(record->id);
}

bool showTree(MainWindow &window)
{
    window.resize(1100, 800);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    window.ui->tabWidget->setCurrentWidget(window.ui->tab_2);
    window.ui->familyTreeView->ensureVisible(QRectF(0, 0, 500, 300), 0, 0);
    return window.ui->familyTreeView->isVisible();
}

void drag(MainWindow &window, CharacterToken *token, QPointF to, QPointF grip)
{
    QWidget *viewport = window.ui->familyTreeView->viewport();
    const QPoint from = pressOn(window, token, grip);
    const QPoint target = onView(window, to);
    // Two moves, the first halfway: a drag from (100, 100) to (300, 200) passes (200, 150).
    moveHeld(viewport, (from + target) / 2);
    moveHeld(viewport, target);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, target);
}

QPoint pressOn(MainWindow &window, CharacterToken *token, QPointF grip)
{
    const QPoint from = onView(window, token->mapToScene(grip));
    QTest::mousePress(window.ui->familyTreeView->viewport(), Qt::LeftButton, {}, from);
    return from;
}

QPoint moveHeldTo(MainWindow &window, QPointF to)
{
    const QPoint point = onView(window, to);
    moveHeld(window.ui->familyTreeView->viewport(), point);
    return point;
}

QPoint releaseAt(MainWindow &window, QPointF at)
{
    const QPoint point = onView(window, at);
    QTest::mouseRelease(window.ui->familyTreeView->viewport(), Qt::LeftButton, {}, point);
    return point;
}

void click(MainWindow &window, QPointF at, Qt::MouseButton button)
{
    QWidget *viewport = window.ui->familyTreeView->viewport();
    const QPoint point = onView(window, at);
    QTest::mousePress(viewport, button, {}, point);
    QTest::mouseRelease(viewport, button, {}, point);
}

MenuAnswers::MenuAnswers(const QStringList &choices)
    : remaining(choices)
{
    answerNext();
}

// Each handler takes its own choice off the list and arms the next answer before it acts on the
// menu, because the chosen entry may itself open a popup that blocks until it is answered. An
// empty list ends the chain.
void MenuAnswers::answerNext()
{
    if (remaining.isEmpty())
        return;
    auto *answer = new TestSupport::PopupAnswer([this](QMenu *menu) {
        seen << TestSupport::menuTexts(menu);
        const QString choice = remaining.takeFirst();
        answerNext();
        if (choice.isEmpty())
            menu->close();
        else
            TestSupport::triggerMenuEntry(menu, choice);
    });
    // Owned by this object, so an answer still waiting goes with it and the captured this stays
    // valid.
    answer->setParent(this);
}

// Lists the path's elements: one moveTo and two lineTo give three points, an empty path gives
// none.
QPolygonF pointsOf(const QGraphicsPathItem *line)
{
    QPolygonF points;
    const QPainterPath path = line->path();
    for (int i = 0; i < path.elementCount(); ++i)
        points << QPointF(path.elementAt(i));
    return points;
}

} // namespace TreeFixture
