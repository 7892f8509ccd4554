#pragma once

#include <QFrame>
#include <QPoint>

class Ui_WindowFrame;

// The program's only top-level window: frameless, with a title bar of its
// own above a body that holds the main window.
class WindowFrame : public QFrame
{
    Q_OBJECT

public:
    explicit WindowFrame(QWidget *parent = nullptr, QWidget *child = nullptr);
    ~WindowFrame() override;

    void setTitle(const QString &text);

private:
    QWidget *mainBody = nullptr;
};
