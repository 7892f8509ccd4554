#pragma once

#include <QPlainTextDocumentLayout>

// The layout of the script pane. QSyntaxHighlighter reports a recoloured
// block as a change of twice the block's length, which QPlainTextDocumentLayout
// reads as reaching into the next block and answers by repainting the whole
// view. Passed on as what it is, a change within the one block, a keystroke
// repaints only the lines it touched.
class SheetLayout : public QPlainTextDocumentLayout
{
    Q_OBJECT

public:
    explicit SheetLayout(QTextDocument *document);

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;
};
