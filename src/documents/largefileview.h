#pragma once

#include "documents/textlines.h"

#include <QAbstractScrollArea>

#include <optional>

class QTextLayout;

// A read-only view of a text too big for the editing pane. It paints only
// the lines in sight and, of a long line, only the columns in sight: it does
// not wrap, and scrolls sideways by columns, so that a line of millions of
// characters costs no more than a short one. The cursor moves with the
// keys and the mouse; a selection can be copied.
class LargeFileView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit LargeFileView(QWidget *parent = nullptr);
    ~LargeFileView() override;

    void setLines(TextLines lines);
    const TextLines &lines() const { return text; }
    // Empties the view and frees its text.
    void clear();

    qsizetype cursorPosition() const { return cursor; }
    qsizetype anchorPosition() const { return anchor; }
    // Moves the cursor to position; with keepAnchor the selection grows
    // from where it was, else it is emptied. Scrolls the cursor into sight.
    void setCursorPosition(qsizetype position, bool keepAnchor = false);
    QString selectedText() const;
    void selectAll();
    // Puts the selection on the clipboard; false when there was none or
    // memory ran out.
    bool copy();

    qsizetype firstLine() const { return topLine; }
    qsizetype firstColumn() const { return leftColumn; }
    // Lines that fit in the viewport, whole or in part.
    int visibleLines() const;
    // Where position is painted, in viewport coordinates (the top of its
    // row); null when it is out of sight.
    std::optional<QPoint> pointOf(qsizetype position) const;
    // The position nearest to point, in viewport coordinates.
    qsizetype positionAt(QPoint point) const;

signals:
    void copyAvailable(bool available);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct Row;
    // The laid-out columns of line from the first column in sight: enough
    // of them to fill the viewport's width.
    Row layRow(qsizetype line) const;
    // The first column to show so that column lies x pixels into the row.
    qsizetype columnBefore(qsizetype line, qsizetype column, qreal x) const;
    void updateScrollBars();
    void ensureCursorVisible();
    void moveCursor(qsizetype position, bool keepAnchor);
    qsizetype lineSpacing() const;
    int margin() const { return 4; }
    void selectionChanged(bool hadSelection);

    TextLines text;
    qsizetype cursor = 0;
    qsizetype anchor = 0;
    // The column that up and down keep, when the lines between are shorter.
    qsizetype wantedColumn = -1;
    qsizetype topLine = 0;
    qsizetype leftColumn = 0;
    // Scroll bars count in these steps, so that their int ranges hold any text.
    qsizetype lineUnit = 1;
    qsizetype columnUnit = 1;
    bool settingBars = false;
    bool selecting = false;
};
