#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPolygonF>
#include <QString>
#include <QStringList>

class CharacterToken;
class MainWindow;
class QGraphicsPathItem;
struct Character;

// Family-tree helpers: records registered the way Add Character does, and a
// pointer that drags and clicks tokens on the view like a user.
namespace TreeFixture {

// Registers a record (index, id "<dynasty>_<index>" or "character_<index>")
// and gives it its token.
Character *addCharacter(MainWindow &window, int index, const QString &dynasty = QString(),
                        const QString &sex = QString(), const QString &name = QString());
CharacterToken *tokenOf(MainWindow &window, const Character *record);

// Shows the window on the family-tree page; false when it never appears.
bool showTree(MainWindow &window);

// Presses the left button on the token at grip (item coordinates), drags it
// to the scene point to and releases it there.
void drag(MainWindow &window, CharacterToken *token, QPointF to, QPointF grip = QPointF(50, 25));
// The drag in steps: the press on the token at grip, moves with the button
// held to scene points, the release at one; each returns the viewport point.
QPoint pressOn(MainWindow &window, CharacterToken *token, QPointF grip = QPointF(50, 25));
QPoint moveHeldTo(MainWindow &window, QPointF to);
QPoint releaseAt(MainWindow &window, QPointF at);
// Presses and releases the given button at the scene point without moving.
void click(MainWindow &window, QPointF at, Qt::MouseButton button);

// Answers the next popup menus in turn: for each, the entry to choose, or an
// empty text to dismiss it. seen holds the entries of every menu answered.
class MenuAnswers : public QObject
{
    Q_OBJECT

public:
    explicit MenuAnswers(const QStringList &choices);
    QList<QStringList> seen;

private:
    void answerNext();
    QStringList remaining;
};

// The points of a line's path, in order.
QPolygonF pointsOf(const QGraphicsPathItem *line);

} // namespace TreeFixture
