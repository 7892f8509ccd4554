#pragma once

#include <QHash>
#include <QList>
#include <QPlainTextDocumentLayout>
#include <QPointer>

class QPlainTextEdit;

// The layout of the script pane.
//
// QSyntaxHighlighter reports a recoloured block as a change of twice the
// block's length, which QPlainTextDocumentLayout reads as reaching into the
// next block and answers by repainting the whole view. Passed on as what it
// is, a change within the one block, a keystroke repaints only the lines it
// touched.
//
// QPlainTextDocumentLayout keeps the widest line's width for the horizontal
// scroll range; whenever the block it counts as the widest is laid out
// narrower, it walks every block of the document to find the next widest
// (and gives each a text layout on the way). A rewrite of the lines in view
// lays them out again while they are painted, and a sheet of 100000 lines
// was walked at every keystroke. Blocks laid out for painting are laid out
// here instead, with the same rules, and the widest width is kept here: it
// is looked for again only when a shrinking line could change the scroll
// range: without wrapping, or when the widest line is wider than the text
// width (a word too long to wrap).
//
// A very long line (one long value) wraps anywhere, and only its start is
// laid out and shown, so that no line takes longer than a frame or so to lay
// out however long it is; the document holds the whole line.
class SheetLayout : public QPlainTextDocumentLayout
{
    Q_OBJECT

public:
    explicit SheetLayout(QTextDocument *document);
    // The editor that shows the document, whose width its lines fill.
    void setEditor(QPlainTextEdit *editor);

    QRectF blockBoundingRect(const QTextBlock &block) const override;
    QSizeF documentSize() const override;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    void layOut(const QTextBlock &block);
    qreal widthOf(const QTextBlock &block) const;
    void findWidest();
    qreal lineRoom() const;
    // Lets the blocks whose glyphs were kept, other than keep, drop them.
    void releaseGlyphs(const QList<int> &keep);

    QPointer<QWidget> viewport;

    // The blocks the base class counted when it last saw a change.
    int knownBlocks = -1;
    qreal widest = 0;
    int widestBlock = -1;
    // Numbers of the blocks laid out with their glyphs kept, and the heights
    // they were laid out to.
    QList<int> glyphsKept;
    QHash<int, qreal> keptHeights;
};
