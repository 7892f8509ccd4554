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

// Fills the pixels rects cover, at least one in each direction, so that
// nothing vanishes however far out the view is. Tens of thousands of rects
// make a far view, so this works on the picture's bytes directly.
class Canvas
{
public:
    Canvas(QImage &image, const QTransform &transform)
        : scale(transform.m11())
        , bits(reinterpret_cast<QRgb *>(image.bits()))
        , stride(image.bytesPerLine() / int(sizeof(QRgb)))
        , dx(transform.dx())
        , dy(transform.dy())
        , width(image.width())
        , height(image.height())
    {}

    // The pixels scene covers; empty when it lies outside the picture (with
    // room for the rings around tokens).
    QRect pixels(const QRectF &scene) const
    {
        qreal left = scene.left() * scale + dx;
        qreal right = scene.right() * scale + dx;
        qreal top = scene.top() * scale + dy;
        qreal bottom = scene.bottom() * scale + dy;
        if (right < -margin || left > width + margin || bottom < -margin || top > height + margin)
            return QRect();
        left = std::max(left, -margin);
        right = std::min(right, width + margin);
        top = std::max(top, -margin);
        bottom = std::min(bottom, height + margin);
        return QRect(QPoint(first(left, right), first(top, bottom)),
                     QPoint(last(left, right), last(top, bottom)));
    }

    void fill(const QRect &rect, QRgb colour)
    {
        const int left = std::max(rect.left(), 0);
        const int right = std::min(rect.right(), width - 1);
        const int top = std::max(rect.top(), 0);
        const int bottom = std::min(rect.bottom(), height - 1);
        if (left > right || top > bottom)
            return;
        QRgb *line = bits + qsizetype(top) * stride;
        for (int y = top; y <= bottom; ++y, line += stride)
            std::fill(line + left, line + right + 1, colour);
    }

    // Fills the one pixel of scene when it is less than a pixel across both
    // ways, as fill(pixels(scene)) would, and says so; far out, nearly every
    // box and strip is, and this spares them the general case.
    bool dot(const QRectF &scene, QRgb colour)
    {
        const qreal left = scene.left() * scale + dx;
        const qreal right = scene.right() * scale + dx;
        const qreal top = scene.top() * scale + dy;
        const qreal bottom = scene.bottom() * scale + dy;
        if (right - left >= 1 || bottom - top >= 1)
            return false;
        const qreal x = (left + right) / 2;
        const qreal y = (top + bottom) / 2;
        if (x >= 0 && y >= 0 && x < width && y < height)
            bits[qsizetype(int(y)) * stride + int(x)] = colour;
        return true;
    }

    bool meets(const QRectF &scene) const { return !pixels(scene).isEmpty(); }

    const qreal scale;

private:
    static constexpr qreal margin = 8;
    // Rounding and flooring of values no lower than -margin, without the
    // library's calls.
    static int nearest(qreal value) { return int(value + margin + 0.5) - int(margin); }
    static int below(qreal value) { return int(value + margin) - int(margin); }
    // The first and last pixel of the span from a to b (a <= b).
    static int first(qreal a, qreal b) { return b - a < 1 ? below((a + b) / 2) : nearest(a); }
    static int last(qreal a, qreal b)
    {
        return b - a < 1 ? below((a + b) / 2) : std::max(nearest(b) - 1, nearest(a));
    }

    QRgb *const bits;
    const qsizetype stride;
    const qreal dx;
    const qreal dy;
    const int width;
    const int height;
};

void drawToken(Canvas &canvas, const TreeCell::Drawing::Token &token)
{
    if (!token.marks && canvas.dot(token.box, fillColour))
        return;
    const QRect box = canvas.pixels(token.box);
    if (box.isEmpty())
        return;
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
        for (const QRectF &strip : drawing->strips) {
            if (!canvas.dot(strip, lineColour))
                canvas.fill(canvas.pixels(strip), lineColour);
        }
    }
    for (const TreeCell::Drawing *drawing : std::as_const(shown)) {
        for (const TreeCell::Drawing::Token &token : drawing->tokens)
            drawToken(canvas, token);
    }
}
