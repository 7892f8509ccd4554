#include "mainwindow/sheetlayout.h"

#include <QFontMetrics>
#include <QHash>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <climits>

namespace {

// A change of up to this many blocks is laid out at once.
constexpr int laidOutAtOnce = 64;

// A line longer than this wraps anywhere: wrapping at word boundaries looks
// for the end of a long word again for every line it fills, in time growing
// with the square of the word's length.
constexpr int longLineLength = 5000;
// Of a longer line only the start is laid out, and shown; the document
// keeps the whole text (what is copied, read back and saved).
constexpr int shownLength = 50000;

} // namespace

SheetLayout::SheetLayout(QTextDocument *document)
    : QPlainTextDocumentLayout(document)
{}

void SheetLayout::setEditor(QPlainTextEdit *editor)
{
    viewport = editor ? editor->viewport() : nullptr;
}

qreal SheetLayout::lineRoom() const
{
    // The editor lays its document out to its viewport's width.
    return viewport ? qreal(viewport->width()) : 0;
}

void SheetLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    QTextDocument *document = this->document();
    // The whole text replaced: the widths seen so far are gone with it.
    if (from == 0 && charsAdded >= document->characterCount() - 1) {
        widest = 0;
        widestBlock = -1;
        glyphsKept.clear();
        keptHeights.clear();
    }
    // The base class finds the last changed block from the removed and the
    // added length together, and answers any change of more than one block
    // by laying them out again as they are painted and repainting the whole
    // view. With as many blocks as before, the blocks the new text lies in
    // are all that changed (a keystroke, a highlighter's recolouring of the
    // lines next to it): they are laid out here, as the base class would,
    // and only they are repainted unless a height changed.
    if (document->blockCount() == knownBlocks) {
        const QTextBlock first = document->findBlock(from);
        const QTextBlock last = document->findBlock(qMax(from, from + charsAdded - 1));
        if (first.isValid() && last.isValid() &&
            last.blockNumber() - first.blockNumber() < laidOutAtOnce) {
            bool sameHeights = true;
            QList<int> changed;
            QHash<int, qreal> heights;
            for (QTextBlock block = first;; block = block.next()) {
                const int number = block.blockNumber();
                // A recoloured block has lost its lines, and with them the
                // height it had: a line being typed in is known to have the
                // height the last keystroke gave it; any other block counts,
                // as for the base class, as keeping its height (a change in
                // its number of lines still resizes the document).
                const auto known = keptHeights.constFind(number);
                qreal heightBefore = -1;
                if (block.layout()->lineCount() > 0)
                    heightBefore = blockBoundingRect(block).height();
                else if (known != keptHeights.cend())
                    heightBefore = known.value();
                // The lines being typed in are painted right after: they
                // keep their glyphs, so that painting does not shape them
                // again.
                block.layout()->setCacheEnabled(true);
                layOut(block);
                changed.append(number);
                const qreal height = blockBoundingRect(block).height();
                heights.insert(number, height);
                sameHeights = sameHeights && (heightBefore < 0 || height == heightBefore);
                if (block == last)
                    break;
            }
            releaseGlyphs(changed);
            keptHeights = heights;
            if (!sameHeights) {
                emit update(QRectF(0., -document->documentMargin(), 1000000000., 1000000000.));
                return;
            }
            for (const int number : std::as_const(changed))
                emit updateBlock(document->findBlockByNumber(number));
            return;
        }
    }
    // With blocks added or removed, the numbers of the blocks whose glyphs
    // were kept may name other blocks now: they are forgotten, and those few
    // blocks go on keeping their glyphs.
    glyphsKept.clear();
    keptHeights.clear();
    QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
    // The base class now counts as many blocks.
    knownBlocks = document->blockCount();
}

void SheetLayout::releaseGlyphs(const QList<int> &keep)
{
    for (const int number : std::as_const(glyphsKept)) {
        if (keep.contains(number))
            continue;
        const QTextBlock block = document()->findBlockByNumber(number);
        if (!block.isValid() || !block.layout()->cacheEnabled())
            continue;
        block.layout()->setCacheEnabled(false);
        // Laid out again without the cache, it lets them go.
        layOut(block);
    }
    glyphsKept = keep;
}

QRectF SheetLayout::blockBoundingRect(const QTextBlock &block) const
{
    if (block.isValid() && block.layout()->lineCount() == 0)
        const_cast<SheetLayout *>(this)->layOut(block);
    return QPlainTextDocumentLayout::blockBoundingRect(block);
}

QSizeF SheetLayout::documentSize() const
{
    const QSizeF size = QPlainTextDocumentLayout::documentSize();
    return QSizeF(qMax(size.width(), widest), size.height());
}

// As QPlainTextDocumentLayout lays a block out.
void SheetLayout::layOut(const QTextBlock &block)
{
    QTextDocument *document = this->document();
    const qreal margin = document->documentMargin();
    QTextLayout *layout = block.layout();
    const QTextOption option = document->defaultTextOption();
    const bool longLine = block.length() > longLineLength;
    if (longLine && option.wrapMode() != QTextOption::NoWrap) {
        QTextOption anywhere = option;
        anywhere.setWrapMode(QTextOption::WrapAnywhere);
        layout->setTextOption(anywhere);
    } else {
        layout->setTextOption(option);
    }

    int extraMargin = 0;
    if (option.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators) {
        const QFontMetrics metrics(block.charFormat().font());
        extraMargin += metrics.horizontalAdvance(QChar(0x21B5));
    }
    qreal available = lineRoom();
    if (available <= 0)
        available = qreal(INT_MAX);
    available -= 2 * margin + extraMargin;

    qreal width = 0;
    qreal height = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLeadingIncluded(true);
        if (longLine && option.wrapMode() == QTextOption::NoWrap)
            line.setNumColumns(shownLength);
        else
            line.setLineWidth(available);
        line.setPosition(QPointF(margin, height));
        height += line.height();
        if (line.leading() < 0)
            height += qCeil(line.leading());
        width = qMax(width, line.naturalTextWidth() + 2 * margin);
        if (longLine && line.textStart() + line.textLength() >= shownLength)
            break;
    }
    layout->endLayout();

    const int linesBefore = document->lineCount();
    const_cast<QTextBlock &>(block).setLineCount(block.isVisible() ? layout->lineCount() : 0);
    bool sizeChanged = linesBefore != document->lineCount();

    const int number = block.blockNumber();
    // Laid out again for any reason, a line being typed in has this height.
    if (const auto kept = keptHeights.find(number); kept != keptHeights.end())
        kept.value() = QPlainTextDocumentLayout::blockBoundingRect(block).height();
    if (width > widest) {
        sizeChanged = sizeChanged || width > QPlainTextDocumentLayout::documentSize().width();
        widest = width;
        widestBlock = number;
    } else if (number == widestBlock && width < widest &&
               (option.wrapMode() == QTextOption::NoWrap || widest > lineRoom())) {
        // Lines within the text width make no scroll range: only a line
        // wider than that (or any line, without wrapping) is looked for.
        findWidest();
        sizeChanged = true;
    }
    if (sizeChanged)
        emit documentSizeChanged(documentSize());
}

qreal SheetLayout::widthOf(const QTextBlock &block) const
{
    const QTextLayout *layout = block.layout();
    qreal width = 0;
    for (int i = 0; i < layout->lineCount(); ++i)
        width =
            qMax(width, layout->lineAt(i).naturalTextWidth() + 2 * document()->documentMargin());
    return width;
}

void SheetLayout::findWidest()
{
    widest = 0;
    widestBlock = -1;
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next()) {
        const qreal width = widthOf(block);
        if (width > widest) {
            widest = width;
            widestBlock = block.blockNumber();
        }
    }
}
