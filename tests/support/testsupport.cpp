#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace TestSupport {

namespace {
constexpr int pollMs = 10;
}

ModalAnswer::ModalAnswer(std::function<void(QWidget *)> handler, int timeoutMs)
    : handler(std::move(handler))
    , remainingMs(timeoutMs)
{
    QTimer::singleShot(0, this, &ModalAnswer::poll);
}

void ModalAnswer::poll()
{
    if (done)
        return;
    if (QWidget *modal = QApplication::activeModalWidget()) {
        done = true;
        handler(modal);
        return;
    }
    remainingMs -= pollMs;
    if (remainingMs > 0)
        QTimer::singleShot(pollMs, this, &ModalAnswer::poll);
}

PopupAnswer::PopupAnswer(std::function<void(QMenu *)> handler, int timeoutMs)
    : handler(std::move(handler))
    , remainingMs(timeoutMs)
{
    QTimer::singleShot(0, this, &PopupAnswer::poll);
}

void PopupAnswer::poll()
{
    if (done)
        return;
    if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
        done = true;
        handler(menu);
        return;
    }
    remainingMs -= pollMs;
    if (remainingMs > 0)
        QTimer::singleShot(pollMs, this, &PopupAnswer::poll);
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
