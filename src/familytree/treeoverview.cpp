#include "familytree/treeoverview.h"

#include "familytree/tokenhalo.h"
#include "familytree/treecells.h"

#include <QGraphicsView>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The colours the items paint themselves with.
const QRgb lineColour = qRgb(255, 255, 255);
const QRgb fillColour = qRgb(78, 78, 78);
const QRgb edgeColour = qRgb(54, 54, 54);
const QRgb highlightColour = qRgb(238, 238, 238);
const QRgb dropColour = qRgb(80, 170, 255);
const QRgb foundColour = qRgb(255, 176, 0);

// Fills the pixels rect covers, at least one in each direction, so that
// nothing vanishes however far out the view is.
class Canvas
{
public:
    Canvas(QImage &image, const QTransform &transform)
        : image(image)
        , scale(transform.m11())
        , dx(transform.dx())
        , dy(transform.dy())
        , width(image.width())
        , height(image.height())
    {}

    QRect pixels(const QRectF &scene) const
    {
        return QRect(QPoint(start(scene.left() * scale + dx, scene.right() * scale + dx),
                            start(scene.top() * scale + dy, scene.bottom() * scale + dy)),
                     QPoint(end(scene.left() * scale + dx, scene.right() * scale + dx),
                            end(scene.top() * scale + dy, scene.bottom() * scale + dy)));
    }

    void fill(const QRect &rect, QRgb colour)
    {
        const int left = std::max(rect.left(), 0);
        const int right = std::min(rect.right(), width - 1);
        const int top = std::max(rect.top(), 0);
        const int bottom = std::min(rect.bottom(), height - 1);
        if (left > right || top > bottom)
            return;
        for (int y = top; y <= bottom; ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            std::fill(line + left, line + right + 1, colour);
        }
    }

    bool meets(const QRectF &scene) const
    {
        const QRect rect = pixels(scene);
        return rect.right() >= 0 && rect.left() < width && rect.bottom() >= 0 &&
               rect.top() < height;
    }

private:
    // The first and last pixel of the span from a to b (a <= b).
    static int start(qreal a, qreal b)
    {
        return b - a < 1 ? int(std::floor((a + b) / 2)) : int(std::lround(a));
    }
    static int end(qreal a, qreal b)
    {
        return b - a < 1 ? int(std::floor((a + b) / 2))
                         : std::max(int(std::lround(b)) - 1, int(std::lround(a)));
    }

    QImage &image;

public:
    const qreal scale;

private:
    const qreal dx;
    const qreal dy;
    const int width;
    const int height;
};

void drawToken(Canvas &canvas, const TreeCell::Drawing::Token &token)
{
    const QRect box = canvas.pixels(token.box);
    // The rings of a drop target and of a found token, behind it, at least
    // two pixels wide so that they show at any zoom.
    const auto ring = [&](qreal width, QRgb colour) {
        const int grow = std::max(2, int(std::lround(width * canvas.scale)));
        canvas.fill(box.adjusted(-grow, -grow, grow, grow), colour);
    };
    if (token.marks & TreeCell::Drawing::DropTarget)
        ring(7, dropColour);
    if (token.marks & TreeCell::Drawing::Found)
        ring(4, foundColour);
    if (box.width() < 3 || box.height() < 3) {
        canvas.fill(box,
                    token.marks & TreeCell::Drawing::Highlighted ? highlightColour : fillColour);
        return;
    }
    canvas.fill(box, edgeColour);
    if (token.marks & TreeCell::Drawing::Highlighted) {
        canvas.fill(box.adjusted(1, 1, -1, -1), highlightColour);
        const int outline = std::max(1, int(std::lround(3 * canvas.scale)));
        canvas.fill(box.adjusted(1 + outline, 1 + outline, -1 - outline, -1 - outline), fillColour);
    } else {
        canvas.fill(box.adjusted(1, 1, -1, -1), fillColour);
    }
}

} // namespace

TreeOverview::TreeOverview(QGraphicsView *view, const TreeCells *cells)
    : QObject(view)
    , view(view)
    , viewport(view->viewport())
    , cells(cells)
{
    view->viewport()->installEventFilter(this);
}

bool TreeOverview::isShown() const
{
    return cells && view->transform().m11() < maximumZoom;
}

bool TreeOverview::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != viewport || event->type() != QEvent::Paint)
        return QObject::eventFilter(watched, event);
    const bool shown = isShown();
    follow(shown);
    if (!shown)
        return QObject::eventFilter(watched, event);
    paint(static_cast<QPaintEvent *>(event));
    return true;
}

// While the overview is shown the view paints no items, so it cannot know
// where it drew them; any change of the tree repaints the whole picture.
void TreeOverview::follow(bool shown)
{
    if (shown == showing)
        return;
    showing = shown;
    if (shown) {
        updateMode = view->viewportUpdateMode();
        view->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    } else {
        view->setViewportUpdateMode(QGraphicsView::ViewportUpdateMode(updateMode));
        picture = QImage();
    }
}

void TreeOverview::paint(QPaintEvent *event)
{
    const QSize size = view->viewport()->size();
    const QTransform transform = view->viewportTransform();
    if (picture.size() != size || pictureTransform != transform ||
        pictureChanges != TreeCell::changes()) {
        if (picture.size() != size)
            picture = QImage(size, QImage::Format_RGB32);
        render(picture);
        pictureTransform = transform;
        pictureChanges = TreeCell::changes();
    }
    QPainter painter(view->viewport());
    painter.drawImage(event->rect(), picture, event->rect());
}

void TreeOverview::render(QImage &image) const
{
    image.fill(view->backgroundBrush().color());
    if (!cells)
        return;
    Canvas canvas(image, view->viewportTransform());
    const QList<TreeCell *> all = cells->all();
    QList<const TreeCell::Drawing *> shown;
    shown.reserve(all.size());
    for (const TreeCell *cell : all) {
        const TreeCell::Drawing &drawing = cell->drawing();
        if (!drawing.bounds.isEmpty() && canvas.meets(drawing.bounds))
            shown.append(&drawing);
    }
    // Lines first, the tokens over them.
    for (const TreeCell::Drawing *drawing : std::as_const(shown)) {
        for (const QRectF &strip : drawing->strips)
            canvas.fill(canvas.pixels(strip), lineColour);
    }
    for (const TreeCell::Drawing *drawing : std::as_const(shown)) {
        for (const TreeCell::Drawing::Token &token : drawing->tokens)
            drawToken(canvas, token);
    }
}
