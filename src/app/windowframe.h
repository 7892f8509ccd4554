#pragma once

#include <QFrame>
#include <QPoint>
#include <QString>

class QCloseEvent;
class QEvent;
class QMouseEvent;
class QPixmap;
class Ui_WindowFrame;

// The program's only top-level window: frameless and translucent, with a
// title bar of its own (icon, title, minimise, maximise/restore and close)
// above a body that holds exactly one embedded widget. The title strip moves
// the window, a double click on it toggles maximised, a right press opens a
// menu with Exit. The edges resize the window: on Windows through the native
// hit test, elsewhere through the window system's interactive resize.
class WindowFrame : public QFrame
{
    Q_OBJECT

public:
    explicit WindowFrame(QWidget *parent = nullptr, QWidget *child = nullptr);
    ~WindowFrame() override;

    // The one embedded widget: child, made the body's content. A child
    // built with contentParent() as its parent (and only then made a plain
    // widget, if it was a window) is not moved, which is quicker: moving a
    // filled widget into the frame styles all of it again.
    void setContent(QWidget *child);
    QWidget *contentParent() const;

    void setTitle(const QString &text);
    void enableMinimum(bool enable);
    void enableMaximum(bool enable);
    void enableClose(bool enable);
    void setTitleIcon(const QString &path);
    // pos is in frame coordinates.
    void showHeaderMenu(const QPoint &pos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;

private slots:
    void on_close_clicked();
    void on_maximum_clicked();
    void on_minimum_clicked();

private:
    void showTitlePicture(const QPixmap &picture);
    void toggleMaximized();
    bool isTitleStrip(const QWidget *widget) const;
    // Shows the title in the title label, elided in the middle when the
    // strip has too little room for all of it; the full text is then the
    // label's tooltip (and always the window title).
    void fitTitle();
    // The width the title label may take without pushing the strip's other
    // items out of it.
    int titleRoom() const;
    // Resize cursor and interactive resize at the edges, for every mouse
    // event in this window (the children cover the frame up to its edges).
    // Returns true when it took the event.
    bool handleEdgeEvent(QObject *watched, QEvent *event);

    Ui_WindowFrame *ui;
    QWidget *mainBody;
    // The title as last set, before any eliding.
    QString fullTitle;
    // Press position in frame coordinates while the title strip is dragged;
    // (0, 0) when no drag is in progress.
    QPoint dragPosition;
    // Width of the resize border at the window's edges, in pixels.
    int borderWidth;
    // Whether the current drag was offered to the window system's move.
    bool systemMoveAsked = false;
};
