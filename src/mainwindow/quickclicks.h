#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QTimer>

class QEvent;
class QPlainTextEdit;

// Places the text cursor for a plain left click into an editor. The editor's
// own press handling first looks for a list marker under the pointer by
// walking every block of the document from the first, whatever the click
// hits: a click into a sheet of 100000 lines cost 15 ms before it did
// anything. A plain click (or one with Shift, which extends the selection)
// is taken here and does what the editor would do; the editor still sees
// every other press: other buttons, a press into the selection (which may
// start a drag), the third click of a triple click, and presses while the
// input method is composing. Dragging after a press taken here selects as
// the editor would, scrolling on while the pointer is past the edge.
class QuickClicks : public QObject
{
    Q_OBJECT

public:
    explicit QuickClicks(QPlainTextEdit *editor);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPlainTextEdit *editor;
    void extendTo(QPoint at);

    QElapsedTimer sinceDoubleClick;
    QTimer scrolling;
    bool tookPress = false;
};
