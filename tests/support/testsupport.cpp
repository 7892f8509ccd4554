/*
 * Drives dialogs, menus and text fields from a test as a user would. A modal dialog or menu blocks
 * the code that opened it, so the answer is set up first: WidgetAnswer polls by timer, finds the
 * widget from inside its event loop and passes it to a handler. ModalAnswer and PopupAnswer choose
 * which widget to look for, press() and chooseFile() make ready handlers, and DialogQueue chains
 * several answers. The remaining functions send key and mouse events straight to a widget.
 */
#include "support/testsupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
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
    // The first look waits for the event loop, so the test can still open the dialog after making
    // this object. With this as the context, no poll comes after the object is destroyed.
    QTimer::singleShot(0, this, &WidgetAnswer::poll);
}

void WidgetAnswer::poll()
{
    if (done)
        return;
    if (QWidget *widget = find()) {
        done = true;
        // The handler may delete the widget; the guarded pointer is then null and the check below
        // is skipped.
        const QPointer<QWidget> answered(widget);
        handler(widget);
        // A handler that returned early (a failed check) or forgot its dialog
        // would leave the test blocked in the dialog's event loop until the
        // test runner's time-out, and lose every later result: close it and
        // fail now instead.
        if (answered && answered->isVisible()) {
            const QString name = answered->metaObject()->className() + QStringLiteral(" \"") +
                                 answered->windowTitle() + QLatin1Char('"');
            if (auto *dialog = qobject_cast<QDialog *>(answered.data()))
                dialog->reject();
            else
                answered->close();
            // A failure the handler has already reported is kept as the only one.
            if (!QTest::currentTestFailed())
                QTest::qFail(
                    qPrintable(QStringLiteral("%1 was still open after its handler").arg(name)),
                    __FILE__, __LINE__);
        }
        return;
    }
    // Counts the planned waits, not the time that really passed. A time-out of 25 leaves 15, 5 and
    // then -5, so there are three looks, after which polling ends without a failure.
    remainingMs -= pollMs;
    if (remainingMs > 0)
        QTimer::singleShot(pollMs, this, &WidgetAnswer::poll);
}

ModalAnswer::ModalAnswer(std::function<void(QWidget *)> handler, int timeoutMs)
    : WidgetAnswer([] { return QApplication::activeModalWidget(); }, std::move(handler), timeoutMs)
{}

// A popup of another kind, such as a combo box's list, casts to null, so polling goes on until a
// menu is open. That also makes the static_cast in the handler valid.
PopupAnswer::PopupAnswer(std::function<void(QMenu *)> handler, int timeoutMs)
    : WidgetAnswer(
          []() -> QWidget * { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); },
          [handler = std::move(handler)](QWidget *menu) { handler(static_cast<QMenu *>(menu)); },
          timeoutMs)
{}

void dismiss(QWidget *modal)
{
    if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->reject();
    else
        modal->close();
}

ModalAnswer::Handler press(int button)
{
    // A failed QVERIFY2 returns from this lambda only, with the dialog still open;
    // WidgetAnswer::poll() then closes it.
    return [button](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY2(box, "expected a message box");
        QAbstractButton *choice = box->button(QMessageBox::StandardButton(button));
        QVERIFY2(choice, "the message box has no such button");
        choice->click();
    };
}

ModalAnswer::Handler chooseFile(const QString &path)
{
    return [path](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY2(dialog, "expected a file dialog");
        dialog->selectFile(path);
        // selectFile() leaves the file name field alone while it has the
        // focus, which a dialog shown for a while has.
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (name && !dialog->selectedFiles().contains(path))
            name->setText(path);
        // accept() is protected in QFileDialog and public in QDialog; being virtual, it still runs
        // the file dialog's version.
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog's own, which checks the path
    };
}

void DialogQueue::answer(QList<ModalAnswer::Handler> handlers)
{
    // Replaces any handlers left from an earlier call.
    pending = std::move(handlers);
    watch();
}

void DialogQueue::watch()
{
    // Earlier answers stay in the list, because the one whose handler is running now must not be
    // destroyed under it.
    answers.push_back(std::make_unique<ModalAnswer>([this](QWidget *modal) {
        seenTitles << modal->windowTitle();
        auto *box = qobject_cast<QMessageBox *>(modal);
        // Adds an entry for other dialogs too, so that titles and texts keep the same index.
        seenTexts << (box ? box->text() : QString());
        const ModalAnswer::Handler handler =
            pending.isEmpty() ? ModalAnswer::Handler(dismiss) : pending.takeFirst();
        // The next watcher is set before the handler runs, since the handler's click may open
        // another dialog and not return until that one is answered.
        watch();
        handler(modal);
    }));
}

void retype(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    // Needed for an empty text, where keyClicks() sends nothing and the old content would stay.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

void typeText(QWidget *widget, const QString &text)
{
    widget->setFocus();
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character beyond U+FFFF takes two units and must arrive in one event. The length is
        // then 2, and the loop steps over the second unit.
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, character, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, character, Qt::NoModifier);
        i += length - 1;
    }
}

bool triggerMenuEntry(QMenu *menu, const QString &text)
{
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        // Mnemonic marks are ignored, so "&Open" is found as "Open". Entries of submenus are not
        // searched.
        if (action->text().remove(QLatin1Char('&')) == text) {
            // A real click, so QMenu::exec() returns the action as it would for a user.
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return true;
        }
    }
    // Without this, the exec() that opened the menu would go on waiting after a failed search.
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

void clickInPane(QPlainTextEdit *pane, int position)
{
    QTextCursor cursor(pane->document());
    cursor.setPosition(position);
    // Brings the place into view without moving the text cursor.
    const QTextCursor kept = pane->textCursor();
    // ensureCursorVisible() follows the pane's own cursor, so that is moved for a moment. The
    // rectangle is read after the scrolling, as it is relative to the viewport.
    pane->setTextCursor(cursor);
    pane->ensureCursorVisible();
    const QRect place = pane->cursorRect(cursor);
    pane->setTextCursor(kept);
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, place.center() + QPoint(1, 0));
}

} // namespace TestSupport
