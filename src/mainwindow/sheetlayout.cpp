#include "mainwindow/sheetlayout.h"

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <climits>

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
    }
    // The base class finds the last changed block from the removed and the
    // added length together. With as many blocks as before, a change whose
    // new text lies within one block changed that block alone: a highlighter's
    // recolouring, a keystroke. It is laid out here, as the base class would,
    // and only that block is repainted unless its height changed.
    const QTextBlock block = document->findBlock(from);
    const bool withinBlock = block.isValid() && block.length() > 0 &&
                             from + charsAdded <= block.position() + block.length();
    if (withinBlock && document->blockCount() == knownBlocks) {
        const qreal heightBefore = blockBoundingRect(block).height();
        layOut(block);
        if (blockBoundingRect(block).height() == heightBefore)
            emit updateBlock(block);
        else
            emit update(QRectF(0., -document->documentMargin(), 1000000000., 1000000000.));
        return;
    }
    QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
    // The base class now counts as many blocks.
    knownBlocks = document->blockCount();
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
    layout->setTextOption(option);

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
        line.setLineWidth(available);
        line.setPosition(QPointF(margin, height));
        height += line.height();
        if (line.leading() < 0)
            height += qCeil(line.leading());
        width = qMax(width, line.naturalTextWidth() + 2 * margin);
    }
    layout->endLayout();

    const int linesBefore = document->lineCount();
    const_cast<QTextBlock &>(block).setLineCount(block.isVisible() ? layout->lineCount() : 0);
    bool sizeChanged = linesBefore != document->lineCount();

    const int number = block.blockNumber();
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
