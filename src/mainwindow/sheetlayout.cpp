#include "mainwindow/sheetlayout.h"

#include <QTextBlock>
#include <QTextDocument>

SheetLayout::SheetLayout(QTextDocument *document)
    : QPlainTextDocumentLayout(document)
{}

void SheetLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    // The base class finds the last changed block from the removed and the
    // added length together. When the new text lies within one block, that
    // block is all that changed (a change of the block count is still caught
    // by the base class, which compares it).
    const QTextBlock block = document()->findBlock(from);
    if (charsAdded > 0 && block.isValid() &&
        from + charsAdded <= block.position() + block.length()) {
        QPlainTextDocumentLayout::documentChanged(from, 0, charsAdded);
        return;
    }
    QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
}
