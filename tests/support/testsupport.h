#pragma once

#include <QObject>
#include <QString>
#include <QWidget>
#include <functional>

class QLineEdit;
class QMenu;

namespace TestSupport {

// Waits, from a timer inside the event loop that a dialog or menu runs, for
// the widget that find() returns, then calls handler with it once, so that a
// test can answer it without blocking. Gives up after timeoutMs; answered()
// tells whether it ran.
class WidgetAnswer : public QObject
{
    Q_OBJECT

public:
    WidgetAnswer(std::function<QWidget *()> find, std::function<void(QWidget *)> handler,
                 int timeoutMs = 5000);
    bool answered() const { return done; }

private:
    void poll();
    std::function<QWidget *()> find;
    std::function<void(QWidget *)> handler;
    int remainingMs;
    bool done = false;
};

// The next modal widget (dialog, message box).
class ModalAnswer : public WidgetAnswer
{
public:
    explicit ModalAnswer(std::function<void(QWidget *)> handler, int timeoutMs = 5000);
};

// The next popup menu.
class PopupAnswer : public WidgetAnswer
{
public:
    explicit PopupAnswer(std::function<void(QMenu *)> handler, int timeoutMs = 5000);
};

// Replaces a line edit's text the way a user does: focus, select all, erase,
// type.
void retype(QLineEdit *field, const QString &text);

// Triggers the entry of menu whose text (without '&') is text; closes the
// menu and returns false when there is none.
bool triggerMenuEntry(QMenu *menu, const QString &text);

// The texts of a menu's entries, "-" for a separator, '&' removed.
QStringList menuTexts(QMenu *menu);

} // namespace TestSupport
