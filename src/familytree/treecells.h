#pragma once

#include <QGraphicsItem>
#include <QHash>
#include <QList>
#include <QRectF>

class QGraphicsScene;
class TreeCells;

// Tokens and lines are not top-level items of the scene: each lives in an
// invisible cell item, one per area of the tree. After every change Qt
// visits each top-level item to find what needs repainting, so with tens of
// thousands of top-level items every drag step and every click paid for
// all of them; now it visits the cells and looks inside only those that
// hold a changed item.
//
// An item that fits in one area goes to that area's cell. A long line
// would draw every member of such a cell into every look-up along its
// bounds, so it goes instead to a cell of lines that span the same areas.
//
// A cell sits at the origin with no transform, so a member's position is
// its scene position. Its bounds are the areas it stands for (with the
// reach of their members), and Qt is told that its members lie within
// them: only cells are in the scene's index, and a look-up or a repaint
// passes over every cell away from the point or area at hand instead of
// testing its members one by one. A cell of lines fills its lines' strips
// (Qt paints no line itself); a cell of tokens draws nothing. No cell takes
// input or has a shape, so nothing collides with it; look-ups of the items at a
// point or meeting an area list cells too (skip them with isCell()). Two
// of Qt's look-ups cannot see through cells: the items an area contains
// (ContainsItemShape, ContainsItemBoundingRect) and collidingItems();
// ask for the items that intersect an area and test those instead.
//
// Which cell an item is in decides nothing but how quickly it is found
// (and, for items that overlap, which of them lies on top: members of a
// later cell lie above those of an earlier one). Lines have cells of their
// own, which lie above the cells of tokens: a line is drawn over the
// tokens it crosses, as lines made after a token are.
class TreeCell : public QGraphicsItem
{
public:
    enum { Type = UserType + 3 };

    // bounds must hold every member the cell will have.
    explicit TreeCell(const QRectF &bounds);

    int type() const override { return Type; }
    QRectF boundingRect() const override { return bounds; }
    QPainterPath shape() const override { return QPainterPath(); }
    // Where a look-up must look inside the cell; nothing else asks.
    bool contains(const QPointF &point) const override { return bounds.contains(point); }
    bool collidesWithPath(const QPainterPath &path, Qt::ItemSelectionMode mode) const override;
    // A cell of lines fills the strips of its lines; other cells draw nothing.
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *) override;
    void setPaintsLines();

    // Cells made later lie above those made earlier.
    quint64 serial = 0;
    TreeCells *owner = nullptr;

    // A member has moved: it goes to the cell of its new place.
    static void memberMoved(QGraphicsItem *member);

    // What a far view of the tree draws of the members: plain boxes and
    // strips, kept until a member changes.
    struct Drawing
    {
        enum Mark : quint8 { Highlighted = 1, DropTarget = 2, Found = 4 };
        struct Token
        {
            QRectF box;
            quint8 marks = 0;
        };
        QList<QRectF> strips; // of the lines
        QList<Token> tokens;
        QRectF bounds;      // of everything drawn
        QRectF tokenBounds; // of the tokens' boxes alone
    };
    const Drawing &drawing() const;

    // A member has moved, taken a new route or changed its marks.
    static void memberChanged(const QGraphicsItem *member);
    // Counts every change to any cell's members.
    static quint64 changes() { return changeCount; }

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    void changed() const;

    const QRectF bounds;
    bool paintsLines = false;
    mutable Drawing cache;
    mutable bool stale = true;
    static inline quint64 changeCount = 0;
};

class TreeCells
{
public:
    TreeCells() = default;
    ~TreeCells();
    TreeCells(const TreeCells &) = delete;
    TreeCells &operator=(const TreeCells &) = delete;

    void setScene(QGraphicsScene *scene);
    // The cells of the tree shown in scene, if any.
    static const TreeCells *of(const QGraphicsScene *scene);

    // Puts item (not yet in the scene) into the scene, in the cell of its place.
    void add(QGraphicsItem *item);
    // After item has moved or changed its shape: moves it to the cell of its
    // new place.
    void moved(QGraphicsItem *item);
    // Takes item out of the scene (without deleting it); its cell stays
    // unless it was the tree's last member.
    void remove(QGraphicsItem *item);
    // Forgets every cell; the caller clears the scene, which deletes them.
    void clear()
    {
        cells.clear();
        keys.clear();
        memberCount = 0;
    }

    static bool isCell(const QGraphicsItem *item) { return item->type() == TreeCell::Type; }

    QList<TreeCell *> all() const { return cells.values(); }
    // The tokens whose boxes meet the pixel at point, topmost first: the
    // tokens of the scene's look-up of the items whose bounds hold point,
    // in its order, without walking every line there.
    QList<QGraphicsItem *> tokensAt(QPointF point) const;
    // The first of tokensAt(point) but except; null when there is none.
    QGraphicsItem *topTokenAt(QPointF point, const QGraphicsItem *except) const;
    // The union of the tokens' boxes.
    QRectF tokenBounds() const;

    // The area of the tree one cell stands for.
    static constexpr qreal cellWidth = 2000;
    static constexpr qreal cellHeight = 1000;

    // The share of a neighbouring area an item of an area may reach into.
    static constexpr qreal reach = 0.25;

    // Lines that span areas are told apart by their first and last row, and
    // by their first and last column counted in this many areas: finer keys
    // would make thousands of cells of a line or two.
    static constexpr int spanColumns = 4;

    // The area an item fits in, or for a long line the areas it spans
    // (first and last column and row).
    struct Key
    {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        bool span = false;
        bool lines = false;
        friend bool operator==(const Key &a, const Key &b)
        {
            return a.left == b.left && a.top == b.top && a.right == b.right &&
                   a.bottom == b.bottom && a.span == b.span && a.lines == b.lines;
        }
        friend size_t qHash(const Key &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.left, key.top, key.right, key.bottom, key.span, key.lines);
        }
    };
    static Key keyOf(const QRectF &bounds, bool line);
    static Key keyOf(const QGraphicsItem *item);
    // The bounds of the cell of key: whatever keyOf() gives key lies inside.
    static QRectF boundsOf(const Key &key);

private:
    TreeCell *cellAt(const Key &key);
    void leave();

    QGraphicsScene *scene = nullptr;
    QHash<Key, TreeCell *> cells;
    QHash<const TreeCell *, Key> keys;
    qsizetype memberCount = 0;
    quint64 made = 0;
};
