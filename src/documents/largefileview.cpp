/*
 * Paints, scrolls and selects in a text by laying out just the part of a row near the viewport,
 * afresh for each paint or position query. anchor and cursor are offsets into the whole text;
 * topLine and leftColumn say what is in the top left corner. Keys and mouse set the cursor, and
 * ensureCursorVisible moves the corner and writes it to the scroll bars; user scrolling runs the
 * other way, through scrollContentsBy, and settingBars keeps the two apart.
 */
#include "documents/largefileview.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <limits>
#include <memory>
#include <new>

namespace {

// Scroll bars hold int values; longer ranges are counted in steps.
constexpr qsizetype barLimit = std::numeric_limits<int>::max() / 2;

// How many lines or columns one scroll bar step stands for, rounded up so that range / unit stays
// within barLimit. A range of 3,000,000,000 gives a unit of 3 and a bar maximum of 1,000,000,000;
// up to barLimit the unit is 1 and bar values are exact.
qsizetype unitFor(qsizetype range)
{
    return range > barLimit ? (range + barLimit - 1) / barLimit : 1;
}

// Marks count so that a combining accent does not cut a word in two.
bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c.isMark();
}

} // namespace

struct LargeFileView::Row
{
    qsizetype column = 0; // of the first laid-out unit on its line
    qsizetype length = 0;
    std::unique_ptr<QTextLayout> layout;
};

LargeFileView::LargeFileView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    updateScrollBars();
}

LargeFileView::~LargeFileView() = default;

// Old offsets mean nothing in the new text, so they are reset, and before updateScrollBars, which
// takes the bar values from topLine and leftColumn.
void LargeFileView::setLines(TextLines lines)
{
    const bool hadSelection = anchor != cursor;
    text = std::move(lines);
    cursor = anchor = 0;
    wantedColumn = -1;
    topLine = leftColumn = 0;
    updateScrollBars();
    viewport()->update();
    selectionChanged(hadSelection);
}

void LargeFileView::clear()
{
    setLines(TextLines());
}

// Rounded up to count a row cut off at the bottom: a height of 100 with a spacing of 16 gives 7,
// while updateScrollBars and ensureCursorVisible reckon with the 6 whole rows.
int LargeFileView::visibleLines() const
{
    return int(std::max<qsizetype>(1, (viewport()->height() + lineSpacing() - 1) / lineSpacing()));
}

qsizetype LargeFileView::lineSpacing() const
{
    return std::max(1, fontMetrics().lineSpacing());
}

// Lays out line from leftColumn on, taking more units until the text fills the viewport or the
// line ends. With a width of 800 and an average of 8 it starts with 208 units, then tries 416, 832
// and so on.
LargeFileView::Row LargeFileView::layRow(qsizetype line) const
{
    Row row;
    const qreal width = viewport()->width();
    // Enough units for the width at half the average character width; more
    // when the characters turn out narrower.
    const qreal average = std::max(1, fontMetrics().averageCharWidth());
    qsizetype count = std::max<qsizetype>(64, qsizetype(2 * width / average) + 8);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(25.0);
    while (true) {
        const TextLines::Piece piece = text.piece(line, leftColumn, count);
        row.column = piece.column;
        row.length = piece.text.size();
        // Callers use columns as indexes into this layout, which needs shown() to return one unit
        // for each unit of the piece.
        row.layout = std::make_unique<QTextLayout>(TextLines::shown(piece.text), font());
        row.layout->setTextOption(option);
        row.layout->setCacheEnabled(true);
        row.layout->beginLayout();
        QTextLine laid = row.layout->createLine();
        if (laid.isValid())
            laid.setLineWidth(std::numeric_limits<int>::max() / 4);
        row.layout->endLayout();
        const bool lineEnds = piece.column + piece.text.size() >= text.lineLength(line);
        // The limit on count ends the doubling for text with hardly any width, such as a long run
        // of zero-width characters.
        if (lineEnds || !laid.isValid() || laid.naturalTextWidth() + margin() >= width ||
            count > (qsizetype(1) << 24))
            break;
        count *= 2;
    }
    return row;
}

void LargeFileView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().base());
    painter.setPen(palette().text().color());
    const qsizetype spacing = lineSpacing();
    const qsizetype from = std::min(anchor, cursor);
    const qsizetype to = std::max(anchor, cursor);
    QTextCharFormat selected;
    selected.setBackground(palette().highlight());
    selected.setForeground(palette().highlightedText());
    const int firstRow = int(event->rect().top() / spacing);
    const int lastRow = int(event->rect().bottom() / spacing);
    for (int r = firstRow; r <= lastRow; ++r) {
        const qsizetype line = topLine + r;
        if (line >= text.lineCount())
            break;
        const Row row = layRow(line);
        const qsizetype start = text.lineStart(line) + row.column;
        const qsizetype end = start + row.length;
        QList<QTextLayout::FormatRange> selections;
        // The selection is cut to this row and made relative to it: with from 95, to 130 and a row
        // of 100 to 120, a is 0 and b is 20.
        if (from < end && to > start) {
            const qsizetype a = std::max(from, start) - start;
            const qsizetype b = std::min(to, end) - start;
            selections.append({int(a), int(b - a), selected});
        }
        const QPointF origin(margin(), qreal(r * spacing));
        row.layout->draw(&painter, origin, selections);
        // A selection that goes on past the line's end takes its line feed.
        const qsizetype lineEnd = text.lineStart(line) + text.lineLength(line);
        // A line of 5 units starting at 10 ends at 15, so the strip is drawn once to is 16 or
        // more.
        if (end == lineEnd && from <= lineEnd && to > lineEnd) {
            const qreal x = margin() + row.layout->lineAt(0).naturalTextWidth();
            painter.fillRect(QRectF(x, origin.y(), fontMetrics().averageCharWidth(), spacing),
                             palette().highlight());
        }
        if (hasFocus() && cursor >= start && cursor <= end)
            row.layout->drawCursor(&painter, origin, int(cursor - start), 1);
    }
}

// Gives nothing for a position scrolled out of view. A row may be laid out wider than the
// viewport, so x is checked as well as the column.
std::optional<QPoint> LargeFileView::pointOf(qsizetype position) const
{
    const qsizetype line = text.lineAt(position);
    if (line < topLine || line >= topLine + visibleLines())
        return std::nullopt;
    const Row row = layRow(line);
    const qsizetype column = position - text.lineStart(line);
    if (column < row.column || column > row.column + row.length)
        return std::nullopt;
    const qreal x = margin() + row.layout->lineAt(0).cursorToX(int(column - row.column));
    if (x > viewport()->width())
        return std::nullopt;
    return QPoint(int(x), int((line - topLine) * lineSpacing()));
}

// Also maps points outside the viewport, which a drag delivers. The clamp to the text's lines
// needs a lineCount() of at least 1.
qsizetype LargeFileView::positionAt(QPoint point) const
{
    // Division rounds toward zero, so negative y is handled apart: with a spacing of 16, -1 to -16
    // give row -1 and -17 gives -2. Plain division would make -1 row 0.
    const qsizetype row =
        point.y() < 0 ? -1 - (-point.y() - 1) / lineSpacing() : point.y() / lineSpacing();
    const qsizetype line = std::clamp<qsizetype>(topLine + row, 0, text.lineCount() - 1);
    // Left of the viewport the answer is one column before the first shown, so that a drag past
    // the left edge makes ensureCursorVisible scroll back.
    if (point.x() < 0 && leftColumn > 0)
        return text.lineStart(line) + std::min(leftColumn - 1, text.lineLength(line));
    const Row laid = layRow(line);
    qsizetype column = laid.column;
    if (laid.length > 0) {
        const int index = laid.layout->lineAt(0).xToCursor(point.x() - margin());
        column += std::clamp<qsizetype>(index, 0, laid.length);
    }
    return text.position(line, column);
}

// Must run again when the text, the viewport size or the font changes. settingBars is set
// throughout, because scrollContentsBy would otherwise write rounded values back: with a lineUnit
// of 3, topLine 10 becomes bar value 3, which reads back as 9.
void LargeFileView::updateScrollBars()
{
    settingBars = true;
    const qsizetype fullRows = std::max<qsizetype>(1, viewport()->height() / lineSpacing());
    const qsizetype lineRange = std::max<qsizetype>(0, text.lineCount() - fullRows);
    lineUnit = unitFor(lineRange);
    verticalScrollBar()->setRange(0, int(lineRange / lineUnit));
    verticalScrollBar()->setPageStep(int(std::max<qsizetype>(1, fullRows / lineUnit)));
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setValue(int(topLine / lineUnit));

    const qsizetype columns =
        std::max<qsizetype>(1, viewport()->width() / std::max(1, fontMetrics().averageCharWidth()));
    const qsizetype columnRange = std::max<qsizetype>(0, text.longestLine() - columns + 2);
    columnUnit = unitFor(columnRange);
    horizontalScrollBar()->setRange(0, int(columnRange / columnUnit));
    horizontalScrollBar()->setPageStep(int(std::max<qsizetype>(1, columns / columnUnit)));
    horizontalScrollBar()->setSingleStep(int(std::max<qsizetype>(1, 4 / columnUnit)));
    horizontalScrollBar()->setValue(int(leftColumn / columnUnit));
    settingBars = false;
}

// The offsets passed in count bar steps, not pixels, so the whole viewport is repainted instead of
// shifted.
void LargeFileView::scrollContentsBy(int, int)
{
    if (settingBars)
        return;
    topLine = qsizetype(verticalScrollBar()->value()) * lineUnit;
    leftColumn = qsizetype(horizontalScrollBar()->value()) * columnUnit;
    viewport()->update();
}

void LargeFileView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void LargeFileView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateScrollBars();
}

// Finds the column about x pixels left of column, for use as the new leftColumn, by measuring the
// text before it. Font, tab stops and wrapping must match layRow, or the caret would end up
// elsewhere. With column 1000, x 200 and characters 8 wide, the 64 units from 936 measure 512;
// index 39 lies at 312, giving 975.
qsizetype LargeFileView::columnBefore(qsizetype line, qsizetype column, qreal x) const
{
    const qreal average = std::max(1, fontMetrics().averageCharWidth());
    qsizetype count = std::max<qsizetype>(64, qsizetype(2 * x / average) + 8);
    while (true) {
        const qsizetype first = std::max<qsizetype>(0, column - count);
        const TextLines::Piece piece = text.piece(line, first, column - first);
        QTextLayout layout(TextLines::shown(piece.text), font());
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        option.setTabStopDistance(25.0);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine laid = layout.createLine();
        if (!laid.isValid()) {
            layout.endLayout();
            return piece.column;
        }
        laid.setLineWidth(std::numeric_limits<int>::max() / 4);
        layout.endLayout();
        const qreal width = laid.naturalTextWidth();
        if (width >= x || first == 0 || count > (qsizetype(1) << 24))
            return piece.column + std::max(0, laid.xToCursor(width - x));
        count *= 2;
    }
}

void LargeFileView::ensureCursorVisible()
{
    const qsizetype line = text.lineAt(cursor);
    const qsizetype fullRows = std::max<qsizetype>(1, viewport()->height() / lineSpacing());
    if (line < topLine)
        topLine = line;
    else if (line >= topLine + fullRows)
        topLine = line - fullRows + 1;

    const qsizetype column = cursor - text.lineStart(line);
    const qreal width = viewport()->width() - margin();
    if (column < leftColumn) {
        leftColumn = columnBefore(line, column, width / 4);
    } else {
        const Row row = layRow(line);
        const bool beyond = column > row.column + row.length ||
                            margin() + row.layout->lineAt(0).cursorToX(int(column - row.column)) >
                                viewport()->width() - 2 * margin();
        if (beyond)
            leftColumn = columnBefore(line, column, width * 3 / 4);
    }
    // The update below stands in for the repaint that scrollContentsBy skips under settingBars.
    settingBars = true;
    verticalScrollBar()->setValue(int(topLine / lineUnit));
    horizontalScrollBar()->setValue(int(leftColumn / columnUnit));
    settingBars = false;
    viewport()->update();
}

// Announces only a change between having and not having a selection; growing it from 3 to 5
// characters emits nothing. Callers must therefore read hadSelection before they touch anchor or
// cursor.
void LargeFileView::selectionChanged(bool hadSelection)
{
    const bool has = anchor != cursor;
    if (has != hadSelection)
        emit copyAvailable(has);
}

// Leaves wantedColumn alone, so that moves by line can keep it; setCursorPosition is for moves
// that should forget it.
void LargeFileView::moveCursor(qsizetype position, bool keepAnchor)
{
    const bool hadSelection = anchor != cursor;
    cursor = std::clamp<qsizetype>(position, 0, text.size());
    if (!keepAnchor)
        anchor = cursor;
    ensureCursorVisible();
    selectionChanged(hadSelection);
}

void LargeFileView::setCursorPosition(qsizetype position, bool keepAnchor)
{
    wantedColumn = -1;
    moveCursor(position, keepAnchor);
}

QString LargeFileView::selectedText() const
{
    const qsizetype from = std::min(anchor, cursor);
    return text.text().mid(from, std::max(anchor, cursor) - from);
}

// Unlike moveCursor, this leaves the scroll position where it is.
void LargeFileView::selectAll()
{
    const bool hadSelection = anchor != cursor;
    anchor = 0;
    cursor = text.size();
    viewport()->update();
    selectionChanged(hadSelection);
}

// An empty selection leaves the clipboard as it was and gives false, as does a failed allocation
// for a huge one.
bool LargeFileView::copy()
{
    if (anchor == cursor)
        return false;
    try {
        QGuiApplication::clipboard()->setText(selectedText());
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

bool LargeFileView::event(QEvent *event)
{
    // The view's own keys come before the window's shortcuts.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Accepting the override makes Qt deliver the key as an ordinary key press, which
        // keyPressEvent then handles; the sequences in both places must match.
        if (key == QKeySequence::Copy || key == QKeySequence::SelectAll) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void LargeFileView::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::Copy) {
        copy();
        return;
    }
    if (event == QKeySequence::SelectAll) {
        selectAll();
        return;
    }
    const bool keep = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    const qsizetype line = text.lineAt(cursor);
    const qsizetype column = cursor - text.lineStart(line);
    // Notes the starting column on the first of several moves by line and asks for it again each
    // time, so passing a short line does not lose it.
    const auto toLine = [&](qsizetype target) {
        if (wantedColumn < 0)
            wantedColumn = column;
        moveCursor(text.position(target, wantedColumn), keep);
    };
    // One row less than fit, so that a line of the old page stays in view.
    const qsizetype page = std::max<qsizetype>(1, viewport()->height() / lineSpacing() - 1);
    switch (event->key()) {
    case Qt::Key_Left:
        setCursorPosition(text.previousPosition(cursor), keep);
        break;
    case Qt::Key_Right:
        setCursorPosition(text.nextPosition(cursor), keep);
        break;
    case Qt::Key_Up:
        toLine(line - 1);
        break;
    case Qt::Key_Down:
        toLine(line + 1);
        break;
    case Qt::Key_PageUp:
        // The view moves by the same amount as the cursor, which keeps the cursor on its row away
        // from the text's ends; ensureCursorVisible alone would scroll just until the line shows.
        topLine = std::max<qsizetype>(0, topLine - page);
        toLine(line - page);
        break;
    case Qt::Key_PageDown:
        topLine = std::min(topLine + page, std::max<qsizetype>(0, text.lineCount() - page));
        toLine(line + page);
        break;
    case Qt::Key_Home:
        setCursorPosition(control ? 0 : text.lineStart(line), keep);
        break;
    case Qt::Key_End:
        setCursorPosition(control ? text.size() : text.lineStart(line) + text.lineLength(line),
                          keep);
        break;
    default:
        event->ignore();
        return;
    }
}

void LargeFileView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    selecting = true;
    setCursorPosition(positionAt(event->position().toPoint()),
                      event->modifiers() & Qt::ShiftModifier);
}

void LargeFileView::mouseMoveEvent(QMouseEvent *event)
{
    if (!selecting || !(event->buttons() & Qt::LeftButton))
        return;
    setCursorPosition(positionAt(event->position().toPoint()), true);
}

void LargeFileView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        selecting = false;
    QAbstractScrollArea::mouseReleaseEvent(event);
}

// Selects the word around the click, within its line: in "foo bar" a click at 5 gives 4 to 7.
// selecting is still false from the release before, so moving the mouse now does not change the
// selection.
void LargeFileView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const qsizetype at = positionAt(event->position().toPoint());
    const qsizetype line = text.lineAt(at);
    const qsizetype start = text.lineStart(line);
    const qsizetype end = start + text.lineLength(line);
    const QString &all = text.text();
    qsizetype from = at;
    qsizetype to = at;
    while (from > start && isWordCharacter(all.at(from - 1)))
        --from;
    while (to < end && isWordCharacter(all.at(to)))
        ++to;
    if (from == to)
        return;
    const bool hadSelection = anchor != cursor;
    anchor = from;
    cursor = to;
    wantedColumn = -1;
    ensureCursorVisible();
    selectionChanged(hadSelection);
}

void LargeFileView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *copyEntry = menu.addAction(tr("Copy"), this, &LargeFileView::copy);
    copyEntry->setShortcut(QKeySequence::Copy);
    copyEntry->setEnabled(anchor != cursor);
    QAction *all = menu.addAction(tr("Select All"), this, &LargeFileView::selectAll);
    all->setShortcut(QKeySequence::SelectAll);
    menu.exec(event->globalPos());
}

void LargeFileView::wheelEvent(QWheelEvent *event)
{
    // The wheel goes sideways with Shift, and when there is nothing to
    // scroll up and down (one long line).
    const QPoint angle = event->angleDelta();
    const bool sideways =
        angle.x() == 0 && angle.y() != 0 &&
        ((event->modifiers() & Qt::ShiftModifier) || verticalScrollBar()->maximum() == 0);
    if (!sideways) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // The vertical delta becomes a horizontal one. Shift is taken out because it would make the
    // scroll bar move by pages.
    QWheelEvent turned(event->position(), event->globalPosition(),
                       QPoint(event->pixelDelta().y(), 0), QPoint(angle.y(), 0), event->buttons(),
                       event->modifiers() & ~Qt::ShiftModifier, event->phase(), event->inverted(),
                       event->source());
    QCoreApplication::sendEvent(horizontalScrollBar(), &turned);
    event->setAccepted(turned.isAccepted());
}

// The caret is painted only with focus, so both gaining and losing it need a repaint.
void LargeFileView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void LargeFileView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}
