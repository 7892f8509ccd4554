#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QLineEdit;
class QMenu;
class QPlainTextEdit;

// Declares var as parent's child of type T* named name, failing the test
// when there is none.
#define FIND_CHILD(T, var, parent, name)                                                           \
    T *var = (parent)->findChild<T *>(name);                                                       \
    QVERIFY2(var, qPrintable(QStringLiteral("no %1 named %2").arg(#T, QString(name))))

// Invokes a slot or invokable by name, failing the test when it does not
// exist or does not take these arguments.
#define INVOKE(object, ...)                                                                        \
    QVERIFY2(QMetaObject::invokeMethod(object, __VA_ARGS__), "cannot invoke " #__VA_ARGS__)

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

// The next modal widget (dialog, message box). A widget still open after
// its handler is closed and the test failed.
class ModalAnswer : public WidgetAnswer
{
public:
    using Handler = std::function<void(QWidget *)>;
    explicit ModalAnswer(Handler handler, int timeoutMs = 5000);
};

// Rejects a dialog, closes any other modal widget.
void dismiss(QWidget *modal);
// A handler that clicks a message box's standard button.
ModalAnswer::Handler press(int button);

// A handler that picks path in a Qt file dialog and accepts it the way its
// own button does (the test must use Qt's dialogs, AA_DontUseNativeDialogs).
ModalAnswer::Handler chooseFile(const QString &path);

// Answers the modal widgets that come up, in order, with the given handlers,
// and records the title and text of each; any further one is dismissed and
// recorded too, so an unexpected dialog shows in titles() instead of blocking
// the test.
class DialogQueue
{
public:
    void answer(QList<ModalAnswer::Handler> handlers);
    QStringList titles() const { return seenTitles; }
    QString text(int index) const { return seenTexts.value(index); }

private:
    void watch();

    QList<ModalAnswer::Handler> pending;
    std::vector<std::unique_ptr<ModalAnswer>> answers;
    QStringList seenTitles;
    QStringList seenTexts;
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

// Types text into widget, given the focus, as key presses that carry it, one
// character (code point) each, as a keyboard layout sends them: unlike
// QTest::keyClicks, also characters beyond Latin-1.
void typeText(QWidget *widget, const QString &text);

// Triggers the entry of menu whose text (without '&') is text; closes the
// menu and returns false when there is none.
bool triggerMenuEntry(QMenu *menu, const QString &text);

// The texts of a menu's entries, "-" for a separator, '&' removed.
QStringList menuTexts(QMenu *menu);

// Clicks the text at position of pane with the mouse, scrolled into view
// first; the click places the text cursor.
void clickInPane(QPlainTextEdit *pane, int position);

} // namespace TestSupport
