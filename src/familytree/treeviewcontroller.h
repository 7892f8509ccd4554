#pragma once

#include <QObject>
#include <QPoint>
#include <QRectF>
#include <functional>

class QAction;
class QGraphicsItem;
class QGraphicsView;
class QWidget;

// Zoom, fit, export and find for the family-tree view. The view keeps its
// own behaviour (scroll-hand drag, the tokens' menus); this adds Ctrl+wheel
// and Ctrl +/-/0 zoom about the pointer, a menu on the empty background, and
// Ctrl+F to find a character.
class TreeViewController : public QObject
{
    Q_OBJECT

public:
    // Finds the token of the character a user typed (script id, id or name).
    using Finder = std::function<QGraphicsItem *(const QString &text)>;

    TreeViewController(QGraphicsView *view, Finder finder, QObject *parent = nullptr);

    // What Fit to View shows; without it, the bounds of all the scene's items.
    using Bounds = std::function<QRectF()>;
    void setTreeBounds(Bounds bounds) { treeBounds = std::move(bounds); }

    static constexpr double minimumZoom = 0.05;
    static constexpr double maximumZoom = 8.0;
    static constexpr double zoomStep = 1.25;

    double zoom() const;
    // Scales by factor (within the limits) keeping the scene point under
    // anchor, in viewport coordinates, where it is.
    void zoomBy(double factor, const QPoint &anchor);
    void resetZoom();
    void fitToView();
    void exportPng();
    void exportSvg();
    void find();

    // Centres and selects the item; false when there is none.
    bool reveal(QGraphicsItem *item);

signals:
    void message(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPoint zoomAnchor() const;
    void exportTo(bool svg);
    void showBackgroundMenu(const QPoint &globalPos);

    QGraphicsView *view;
    // The widget the filter watches. Compared by address only: while the view
    // is being destroyed its viewport still sends events here, and the half
    // destroyed view must not be asked for anything then.
    QWidget *viewport;
    Finder finder;
    Bounds treeBounds;
};
