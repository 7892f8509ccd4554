/*
 * Filters the mouse events of an editor's viewport and sets the text cursor itself for plain left
 * presses. A press taken here sets a flag, and while it is set, moves with the left button held
 * extend the selection and the release ends the drag. A timer continues the drag while the pointer
 * is outside the viewport. A double click clears the flag and hands the mouse back to the editor.
 */
#include "mainwindow/quickclicks.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

QuickClicks::QuickClicks(QPlainTextEdit *editor)
    : QObject(editor)
    , editor(editor)
{
    editor->viewport()->installEventFilter(this);
    // A pointer held still past the edge sends no moves, so the timer reads its position again.
    // Setting the cursor there makes the editor scroll to it.
    scrolling.setInterval(100);
    connect(&scrolling, &QTimer::timeout, this,
            [this] { extendTo(this->editor->viewport()->mapFromGlobal(QCursor::pos())); });
}

void QuickClicks::extendTo(QPoint at)
{
    QTextCursor cursor = editor->textCursor();
    // The anchor stays where the press put it; only the moving end follows the pointer.
    cursor.setPosition(editor->cursorForPosition(at).position(), QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
}

bool QuickClicks::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        // The editor selects words from here on, and drags word by word.
        sinceDoubleClick.start();
        // The moves that follow belong to the editor's word selection, so they must not be taken
        // below.
        tookPress = false;
        scrolling.stop();
        return false;
    }
    if (event->type() == QEvent::MouseMove && tookPress) {
        auto *move = static_cast<QMouseEvent *>(event);
        if (!(move->buttons() & Qt::LeftButton))
            return false;
        // Selecting by dragging, and past the edge scrolling on as the
        // editor does.
        const QPoint at = move->position().toPoint();
        extendTo(at);
        if (editor->viewport()->rect().contains(at))
            scrolling.stop();
        else if (!scrolling.isActive())
            scrolling.start();
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && tookPress) {
        // As the editor does after its own press: a selection made with
        // the mouse becomes the window system's selection.
        tookPress = false;
        scrolling.stop();
        QClipboard *clipboard = QGuiApplication::clipboard();
        const QTextCursor cursor = editor->textCursor();
        if (cursor.hasSelection() && clipboard->supportsSelection())
            clipboard->setText(cursor.selectedText().replace(QChar::ParagraphSeparator, '\n'),
                               QClipboard::Selection);
        return false;
    }
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    auto *press = static_cast<QMouseEvent *>(event);
    if (press->button() != Qt::LeftButton || (press->modifiers() & ~Qt::ShiftModifier) ||
        editor->isReadOnly() || !(editor->textInteractionFlags() & Qt::TextEditable))
        return false;
    // A press soon after a double click is the third of a triple click and goes to the editor. The
    // timer is invalid until the first double click.
    if (sinceDoubleClick.isValid() &&
        sinceDoubleClick.elapsed() < QApplication::doubleClickInterval())
        return false;
    QTextCursor cursor = editor->textCursor();
    if (!cursor.block().layout()->preeditAreaText().isEmpty())
        return false;
    const QPoint at = press->position().toPoint();
    const int hit = editor->cursorForPosition(at).position();
    // The end is exclusive: with characters 10 to 15 selected, a hit at 14 is left to the editor
    // and one at 15 is taken. Shift extends the selection instead, so it is not held back.
    if (cursor.hasSelection() && hit >= cursor.selectionStart() && hit < cursor.selectionEnd() &&
        !(press->modifiers() & Qt::ShiftModifier))
        return false;
    cursor.setPosition(hit, press->modifiers() & Qt::ShiftModifier ? QTextCursor::KeepAnchor
                                                                   : QTextCursor::MoveAnchor);
    editor->setTextCursor(cursor);
    // The editor does not see this press, so the coming moves and release have to be handled
    // above.
    tookPress = true;
    press->accept();
    return true;
}
