#pragma once

#include <QElapsedTimer>
#include <QProgressDialog>

#include <atomic>
#include <functional>
#include <memory>

class QThread;
class QWidget;

// Work that runs on a thread of its own while the caller goes on; the
// caller joins it before it uses what the work makes or reads.
class ThreadedWork
{
public:
    explicit ThreadedWork(std::function<void()> work);
    // Joins.
    ~ThreadedWork();
    ThreadedWork(const ThreadedWork &) = delete;
    ThreadedWork &operator=(const ThreadedWork &) = delete;

    void join();

private:
    std::unique_ptr<QThread> worker;
};

// Runs the event loop while a file is opened: for the first moment without
// user input (nothing can start another command), then, when it takes
// longer, with a modal progress dialog that can cancel.
class OpeningProgress
{
public:
    OpeningProgress(QWidget *parent, const QString &title, const QString &label);

    // Gives the event loop a turn; false once the user has cancelled.
    bool turn(double fraction, bool wait);
    // Runs work on a thread of its own, turning the event loop until it is
    // done; fraction tells how far it is (0 to 1), when it knows. False when
    // the user cancelled (work, which may watch cancelled, has ended anyway).
    bool runOnThread(const std::function<void()> &work,
                     const std::function<double()> &fraction = {});

    void setLabel(const QString &label) { dialog.setLabelText(label); }
    // From the work's thread: the dialog shows label from the next turn on.
    void postLabel(const QString &label);
    std::atomic<bool> cancelled{false};

    // How long opening may take before the progress dialog shows.
    static int &delayMs();

private:
    QProgressDialog dialog;
    QElapsedTimer clock;
};
