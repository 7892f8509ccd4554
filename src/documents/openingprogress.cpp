/*
 * Keeps the application responsive while slow work goes on: the calling thread alternates short
 * waits with turns of the event loop, and a worker thread does the work. The turns share one
 * dialog, one clock and the cancelled flag. Cancelling only sets the flag; the wait goes on until
 * the worker has ended.
 */
#include "documents/openingprogress.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <limits>
#include <memory>

namespace {

constexpr int progressSteps = 1000;

} // namespace

OpeningProgress::OpeningProgress(QWidget *parent, const QString &title, const QString &label)
    : dialog(label, QCoreApplication::translate("MainWindow", "Cancel"), 0, progressSteps, parent)
{
    dialog.setWindowTitle(title);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    // Keeps the dialog from showing by itself: turn() decides that by its own clock.
    dialog.setMinimumDuration(std::numeric_limits<int>::max());
    dialog.cancel(); // stops the dialog's own timer; shown below instead
    // Clears the cancelled state that cancel() leaves in the dialog.
    dialog.reset();
    QObject::connect(&dialog, &QProgressDialog::canceled, [this] { cancelled = true; });
    clock.start();
}

bool OpeningProgress::turn(double fraction, bool wait)
{
    if (!dialog.isVisible() && clock.elapsed() >= delayMs() && !cancelled)
        dialog.show();
    // A fraction of 0.25 sets the bar to 250.
    if (dialog.isVisible())
        dialog.setValue(int(fraction * progressSteps));
    QEventLoop::ProcessEventsFlags flags =
        dialog.isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
    if (wait)
        flags |= QEventLoop::WaitForMoreEvents;
    QCoreApplication::processEvents(flags);
    return !cancelled;
}

int &OpeningProgress::delayMs()
{
    static int delay = 500;
    return delay;
}

void OpeningProgress::postLabel(const QString &label)
{
    // Delivered on the dialog's thread; dropped with the dialog.
    QMetaObject::invokeMethod(
        &dialog, [this, label] { dialog.setLabelText(label); }, Qt::QueuedConnection);
}

bool OpeningProgress::runOnThread(const std::function<void()> &work,
                                  const std::function<double()> &fraction)
{
    std::unique_ptr<QThread> worker(QThread::create(work));
    worker->start();
    // Waits up to 20 ms between turns, and returns at once when the worker ends. Without fraction
    // the bar stays at 0.
    while (!worker->wait(QDeadlineTimer(20)))
        turn(fraction ? fraction() : 0, false);
    return !cancelled;
}

ThreadedWork::ThreadedWork(std::function<void()> work)
    : worker(QThread::create(std::move(work)))
{
    worker->start();
}

ThreadedWork::~ThreadedWork()
{
    join();
}

// A second call, such as the destructor's after an explicit join, finds the thread finished and
// returns at once.
void ThreadedWork::join()
{
    worker->wait();
}
