#include "support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace TestSupport {

namespace {
constexpr int pollMs = 10;
}

WidgetAnswer::WidgetAnswer(std::function<QWidget *()> find, std::function<void(QWidget *)> handler,
                           int timeoutMs)
    : find(std::move(find))
    , handler(std::move(handler))
    , remainingMs(timeoutMs)
{
    QTimer::singleShot(0, this, &WidgetAnswer::poll);
}

void WidgetAnswer::poll()
{
    if (done)
        return;
    if (QWidget *widget = find()) {
        done = true;
        handler(widget);
        return;
    }
    remainingMs -= pollMs;
    if (remainingMs > 0)
        QTimer::singleShot(pollMs, this, &WidgetAnswer::poll);
}

ModalAnswer::ModalAnswer(std::function<void(QWidget *)> handler, int timeoutMs)
    : WidgetAnswer([] { return QApplication::activeModalWidget(); }, std::move(handler), timeoutMs)
{}

PopupAnswer::PopupAnswer(std::function<void(QMenu *)> handler, int timeoutMs)
    : WidgetAnswer(
          []() -> QWidget * { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); },
          [handler = std::move(handler)](QWidget *menu) { handler(static_cast<QMenu *>(menu)); },
          timeoutMs)
{}

void retype(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

bool triggerMenuEntry(QMenu *menu, const QString &text)
{
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        if (action->text().remove(QLatin1Char('&')) == text) {
            // A real click, so QMenu::exec() returns the action as it would for a user.
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return true;
        }
    }
    menu->close();
    return false;
}

QStringList menuTexts(QMenu *menu)
{
    QStringList texts;
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions)
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text().remove('&'));
    return texts;
}

} // namespace TestSupport
