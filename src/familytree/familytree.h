#pragma once

#include "characters/character.h"
#include "familytree/lineindex.h"
#include "familytree/tokenplacement.h"

#include <QHash>
#include <QMap>
#include <QPointF>
#include <QRectF>
#include <QString>

class CharacterToken;
class QGraphicsItem;
class QGraphicsPathItem;
class QGraphicsScene;
class QGraphicsView;
class QPainterPath;

// The family tree's state and rules: the tokens and connector lines of the
// characters, where new tokens go, and how every line is routed.
//
// Every stored line always has the route that follows from the records and
// the token positions: a parent line from the child's father (else mother),
// or from the middle of both parents' bar; a spouse line from the pair's
// first member to the other. Link fields change only through the tokens'
// link steps and the two removals here, each of which re-routes what it
// changes, so a move needs to re-route only the lines that touch the moved
// token; the line indexes say which.
class FamilyTree
{
public:
    explicit FamilyTree(const CharacterMap &records);

    // The scene the tokens and lines live in; set once, before any token.
    void setScene(QGraphicsScene *scene) { this->scene = scene; }
    // Shows the scene in view, which scrolls over everything the tree covers.
    void showIn(QGraphicsView *view);
    // The area the tokens and lines cover now, without asking every item.
    QRectF bounds() const;

    QMap<QString, CharacterToken *> tokenMap;
    QMap<QString, QGraphicsPathItem *> parentLines;
    // One line per married pair, under pairKey(first, second), the first
    // being the character that was dropped when the pair was first linked.
    QMap<QString, QGraphicsPathItem *> spouseLines;

    // Puts token (of a registered character) into the scene at the first free
    // place.
    void placeToken(CharacterToken *token);
    // Puts token into the scene at place, wherever that is.
    void placeTokenAt(CharacterToken *token, QPointF place);

    void drawSpouseLine(const QString &char1Id, const QString &char2Id);
    void drawParentLine(const QString &char1Id, const QString &char2Id);
    // After a move of movingToken (when set), or of anything at all.
    void updateAllLines();
    void tokenMoved(CharacterToken *token);
    void removeSpouses(const QString &characterId);
    void removeParents(const QString &characterId);

    // Forgets every token and line; the caller clears the scene, which owns
    // them.
    void clear();

    // The token of the character whose script id, id or name (in this order
    // of preference, ignoring case) is text; null when there is none.
    QGraphicsItem *findToken(const QList<Character *> &characters, const QString &text) const;

    static QString pairKey(const QString &first, const QString &second);

private:
    QString storedPairKey(const QString &oneId, const QString &otherId) const;
    bool placeIsFree(CharacterToken *probe, QPointF place,
                     const QList<QGraphicsItem *> &near) const;
    void tokenWasMoved(CharacterToken *token);
    void rerouteLinesOf(const QString &characterId);
    void rerouteAllLines();
    void routeParentLine(const QString &childId);
    void routeParentLineFrom(const QString &childId, const QString &parentId);
    void routeSpouseLine(const QString &pairKey);
    void setLinePath(QGraphicsPathItem *line, const QPainterPath &path);
    void deleteLine(QGraphicsPathItem *line);
    void coverInScene(const QGraphicsItem *item);
    void fitIndexDepth();
    QGraphicsPathItem *addLine(const QPainterPath &path);

    const CharacterMap &records;
    QGraphicsScene *scene = nullptr;
    // Lines by the characters whose tokens they depend on.
    LineIndex parentLineIndex;
    LineIndex spouseLineIndex;
    // Where each registered token was when its lines were last routed.
    QHash<QString, QPointF> tokenPlaces;
    TokenPlacement placement;
    // The token whose move is being handled, while updateAllLines() runs for it.
    CharacterToken *movingToken = nullptr;
    // Every place an item of the scene has covered: the views' scene rect.
    QRectF sceneExtent;
    // The scene's own rect, sceneExtent with room to grow into.
    QRectF indexedRect;
    static constexpr qreal minimumMargin = 2000;
    // The depth of the scene's index (0: Qt's choice, until the tree grows).
    int indexDepth = 0;
    static constexpr int minimumIndexDepth = 5;
    static constexpr int maximumIndexDepth = 16;
    static constexpr int itemsPerLeaf = 8;
};
