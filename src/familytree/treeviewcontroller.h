#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <functional>

class QAction;
class QGraphicsItem;
class QGraphicsObject;
class QGraphicsView;
class QLabel;
class QWidget;

// Zoom, fit, export and find for the family-tree view. The view keeps its
// own behaviour (scroll-hand drag, the tokens' menus); this adds Ctrl+wheel
// and Ctrl +/-/0 zoom about the pointer, a menu on the empty background,
// Ctrl+F, F3 and Shift+F3 to find characters, and feedback while a token is
// dragged onto another.
//
// The view's scene rect is kept here: it covers the scene and whatever the
// view shows, so the scene growing (a token dragged or placed beyond its
// edge) never moves what is under the pointer.
class TreeViewController : public QObject
{
    Q_OBJECT

public:
    // The tokens of the characters matching what a user typed, best first.
    using Finder = std::function<QList<QGraphicsItem *>(const QString &text)>;

    TreeViewController(QGraphicsView *view, Finder finder, QObject *parent = nullptr);

    // What Fit to View shows; without it, the bounds of all the scene's items.
    using Bounds = std::function<QRectF()>;
    void setTreeBounds(Bounds bounds) { treeBounds = std::move(bounds); }
    // Every place the tree has covered, which the view scrolls over; without
    // it, the scene's rect.
    void setTreeExtent(Bounds extent);
    // The extent has grown: the view's rect follows, keeping what it shows.
    void extentGrew() { sceneGrew(); }

    static constexpr double minimumZoom = 0.05;
    static constexpr double maximumZoom = 8.0;
    static constexpr double zoomStep = 1.25;

    // Offered on the background menu after the other entries.
    void setArrangeAction(QAction *action) { arrangeAction = action; }

    double zoom() const;
    // Scales by factor (within the limits) keeping the scene point under
    // anchor, in viewport coordinates, where it is.
    void zoomBy(double factor, const QPoint &anchor);
    void resetZoom();
    // Centres the tree and shows all of it, at most at actual size; a tree
    // too large for the zoom limit gets the zoom it needs.
    void fitToView();
    void exportPng();
    void exportSvg();
    // Asks for a text and shows the first match.
    void find();
    // The next or previous match of the last text, round the end; asks for a
    // text when there is none yet.
    void findNext();
    void findPrevious();

    // Centres and selects the item and draws it as found; false when there
    // is none.
    bool reveal(QGraphicsItem *item);

    // The token a dragged token is over, while one is dragged; else null.
    QGraphicsItem *dropTarget() const;

signals:
    void message(const QString &text);
    // A search showed the token of this character.
    void characterFound(QString id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPoint zoomAnchor() const;
    void exportTo(bool svg);
    void showBackgroundMenu(const QPoint &globalPos);
    void step(int direction);
    void markFound(QGraphicsItem *item);
    void selectionChanged();
    void showDropFeedback(QGraphicsItem *dragged, const QPoint &pointer);
    void clearDropFeedback();
    QRectF visibleArea() const;
    QRectF areaCentredOn(const QPointF &centre) const;
    void show(const QRectF &area);
    void sceneGrew();

    QGraphicsView *view;
    // The widget the filter watches. Compared by address only: while the view
    // is being destroyed its viewport still sends events here, and the half
    // destroyed view must not be asked for anything then.
    QWidget *viewport;
    Finder finder;
    QAction *arrangeAction = nullptr;
    QString lastSearch;
    QPointer<QGraphicsObject> found;
    QPointer<QGraphicsObject> target;
    QLabel *dropHint;
    bool growthPending = false;
    Bounds treeBounds;
    Bounds treeExtent;
    QRectF extent() const;
};
