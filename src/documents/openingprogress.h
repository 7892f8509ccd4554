#pragma once

#include <QElapsedTimer>
#include <QProgressDialog>

#include <atomic>
#include <functional>

class QWidget;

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
    std::atomic<bool> cancelled{false};

private:
    QProgressDialog dialog;
    QElapsedTimer clock;
};
