#pragma once

#include "characters/character.h"
#include "familytree/lineindex.h"
#include "familytree/tokenplacement.h"
#include "familytree/treecells.h"

#include <QHash>
#include <QMap>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <functional>

class CharacterToken;
class TreeOverview;
class QGraphicsItem;
class QGraphicsPathItem;
class QGraphicsScene;
class QGraphicsView;
class QPainterPath;

// The family tree's state and rules: the tokens and connector lines of the
// characters, where new tokens go, and how every line is routed.
//
// Every stored line always has the route that follows from the records and
// the token positions: a parent line from the child's father or mother, the
// one whose token is there, or from the middle of both parents' bar (drawn
// with the line when no spouse line joins them); a spouse line from the
// pair's first member to the other. Link fields change only through the tokens'
// link steps and the two removals here, each of which re-routes what it
// changes, so a move needs to re-route only the lines that touch the moved
// token; the line indexes say which.
class FamilyTree
{
public:
    explicit FamilyTree(const CharacterMap &records);
    ~FamilyTree();
    FamilyTree(const FamilyTree &) = delete;
    FamilyTree &operator=(const FamilyTree &) = delete;

    // The scene the tokens and lines live in; set once, before any token.
    void setScene(QGraphicsScene *scene);
    // The tree whose tokens live in scene, if any.
    static const FamilyTree *of(const QGraphicsScene *scene);
    // The records of the characters the tokens show.
    const CharacterMap &characters() const { return records; }
    // Shows the scene in view, which scrolls over everything the tree covers.
    void showIn(QGraphicsView *view);
    // The area the tokens and lines cover now, without asking every item.
    QRectF bounds() const;
    // Every place a token or line has covered: what views scroll over.
    QRectF extent() const { return sceneExtent; }
    // Told whenever the extent grows.
    std::function<void()> extentGrown;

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

    // After a link: moves the child to a free place in the row below its
    // parents, under their middle, or a spouse that was put on top of
    // another token (a spouse from before) beside the pair instead.
    void placeBelowParents(const QString &childId);
    void placeBesideSpouse(const QString &movedId, const QString &spouseId);

    // Moves every token named in topLeft there, in one go, and re-routes the
    // lines; tokens not named stay where they are.
    void applyPositions(const QHash<QString, QPointF> &topLeft);

    void drawSpouseLine(const QString &char1Id, const QString &char2Id);
    void drawParentLine(const QString &char1Id, const QString &char2Id);
    // After a move of movingToken (when set), or of anything at all.
    void updateAllLines();
    void tokenMoved(CharacterToken *token);
    void removeSpouses(const QString &characterId);
    void removeParents(const QString &characterId);
    // Takes the character's token and every line that touches it out of the
    // scene, and deletes them. The caller has already taken the character out
    // of every other record's links: a child's line then hangs from the
    // parent left, or goes too.
    void removeCharacter(const QString &characterId);
    // The keys of the spouse lines that touch the character, sorted.
    QStringList spouseLinesOf(const QString &characterId) const;
    // Deletes the character's own parent line and every spouse line that
    // touches it; the records stay as they are.
    void removeLinesOf(const QString &characterId);

    // Forgets every token and line; the caller clears the scene, which owns
    // them.
    void clear();

    // The tokens of the characters whose script id, id or name holds text,
    // ignoring case: those that match it whole first, then the others, each
    // in the order of characters.
    QList<QGraphicsItem *> findTokens(const QList<Character *> &characters,
                                      const QString &text) const;

    static QString pairKey(const QString &first, const QString &second);

private:
    QString storedPairKey(const QString &oneId, const QString &otherId) const;
    bool isClear(const QRectF &box, const CharacterToken *except, qreal clearance) const;
    QPointF clearPlaceInRow(QPointF wanted, const CharacterToken *except, qreal clearance) const;
    bool placeIsFree(CharacterToken *probe, QPointF place,
                     const QList<QGraphicsItem *> &near) const;
    void tokenWasMoved(CharacterToken *token);
    void rerouteLinesOf(const QString &characterId);
    void rerouteAllLines();
    void routeParentLine(const QString &childId);
    void routeParentLineFrom(const QString &childId, const QString &parentId);
    void rerouteChildLinesOf(const QString &oneId, const QString &otherId);
    void routeSpouseLine(const QString &pairKey);
    void setLinePath(QGraphicsPathItem *line, const QPainterPath &path);
    void deleteLine(QGraphicsPathItem *line);
    void coverInScene(const QGraphicsItem *item);
    void fitIndexDepth();
    QGraphicsPathItem *addLine(const QPainterPath &path);

    const CharacterMap &records;
    QGraphicsScene *scene = nullptr;
    // The items of the scene that hold the tokens and lines.
    TreeCells cells;
    // What the view shows when zoomed far out.
    QPointer<TreeOverview> overview;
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
    void cover(const QRectF &rect);
    // The scene's own rect, sceneExtent with room to grow into.
    QRectF indexedRect;
    static constexpr qreal minimumMargin = 2000;
    // The depth of the scene's index (0: Qt's choice, until the tree grows).
    int indexDepth = 0;
    static constexpr int minimumIndexDepth = 5;
    static constexpr int maximumIndexDepth = 16;
    static constexpr int itemsPerLeaf = 8;
};
