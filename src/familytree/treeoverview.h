#pragma once

#include <QImage>
#include <QObject>
#include <QTransform>

class QGraphicsView;
class QPaintEvent;
class TreeCells;

// Draws the family tree in place of its view when zoomed far out. There the
// view would paint every token and every strip of every line as an item of
// its own, thousands of them for a frame in which a token is a few pixels
// wide; this fills the boxes and strips the cells keep straight into one
// picture of the viewport instead. The items stay as they are: clicks,
// drags and menus find them as at any other zoom.
class TreeOverview : public QObject
{
public:
    TreeOverview(QGraphicsView *view, const TreeCells *cells);

    // Below this zoom the view shows the overview (the tokens' text is left
    // out there already).
    static constexpr qreal maximumZoom = 0.35;
    bool isShown() const;

    // The cells are gone; the view paints itself from now on.
    void detach() { cells = nullptr; }

    // Draws the viewport's picture into image (of the viewport's size).
    void render(QImage &image) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void paint(QPaintEvent *event);
    void follow(bool shown);

    QGraphicsView *view;
    QObject *viewport;
    const TreeCells *cells;
    bool showing = false;
    int updateMode = 0;

    // The last picture, and what it was drawn from.
    QImage picture;
    QTransform pictureTransform;
    quint64 pictureChanges = 0;
};
