#pragma once

#include <QObject>
#include <QString>
#include <QWidget>
#include <functional>

class QMenu;

namespace TestSupport {

// Calls handler with the next modal widget (dialog, message box) as soon as
// it is shown, from inside its event loop, so a test can answer it without
// blocking. Gives up after timeoutMs; answered() tells whether it ran.
class ModalAnswer : public QObject
{
    Q_OBJECT

public:
    explicit ModalAnswer(std::function<void(QWidget *)> handler, int timeoutMs = 5000);
    bool answered() const { return done; }

private:
    void poll();
    std::function<void(QWidget *)> handler;
    int remainingMs;
    bool done = false;
};

// Same for the next popup menu: handler receives the open QMenu.
class PopupAnswer : public QObject
{
    Q_OBJECT

public:
    explicit PopupAnswer(std::function<void(QMenu *)> handler, int timeoutMs = 5000);
    bool answered() const { return done; }

private:
    void poll();
    std::function<void(QMenu *)> handler;
    int remainingMs;
    bool done = false;
};

// Triggers the entry of menu whose text (without '&') is text; closes the
// menu and returns false when there is none.
bool triggerMenuEntry(QMenu *menu, const QString &text);

// The texts of a menu's entries, "-" for a separator, '&' removed.
QStringList menuTexts(QMenu *menu);

} // namespace TestSupport
