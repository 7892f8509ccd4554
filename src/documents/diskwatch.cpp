#include "documents/diskwatch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {

// How long after the first sign of a change the file is looked at.
constexpr int settleMs = 100;

} // namespace

DiskWatch::DiskWatch(QObject *parent)
    : QObject(parent)
{}

void DiskWatch::watch(const QString &path, const FileFingerprint &known)
{
    watched = path;
    onDisk = known;
    declined = FileFingerprint();
    resume();
}

void DiskWatch::pause()
{
    if (watcher && !watcher->files().isEmpty())
        watcher->removePaths(watcher->files());
}

void DiskWatch::resume()
{
    pause();
    if (watched.isEmpty() || !QFileInfo(watched).isFile())
        return;
    // Made with the first file: a watcher takes a handle of the system's.
    if (!watcher) {
        watcher = new QFileSystemWatcher(this);
        connect(watcher, &QFileSystemWatcher::fileChanged, this, &DiskWatch::seen);
    }
    watcher->addPath(watched);
}

DiskWatch::Busy::Busy(DiskWatch &watch)
    : watch(watch)
{
    ++watch.busy;
}

DiskWatch::Busy::~Busy()
{
    if (--watch.busy == 0 && watch.pending) {
        watch.pending = false;
        QTimer::singleShot(0, &watch, &DiskWatch::look);
    }
}

void DiskWatch::seen()
{
    // A file replaced by a rename is no longer watched; the new one is.
    if (!watched.isEmpty() && !watcher->files().contains(watched) && QFileInfo(watched).isFile())
        watcher->addPath(watched);
    if (busy > 0 || pending) {
        pending = true;
        return;
    }
    pending = true;
    QTimer::singleShot(settleMs, this, &DiskWatch::look);
}

void DiskWatch::look()
{
    if (busy > 0) {
        pending = true;
        return;
    }
    pending = false;
    const QString path = watched;
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return; // gone: the next save writes it anew
    const Busy looking(*this);

    const FileFingerprint known = onDisk;
    const FileFingerprint kept = declined;
    bool unchanged = true;
    bool keptAgain = false;
    FileFingerprint now;
    // The content decides, whatever size and time say: another program may
    // have put them back.
    std::unique_ptr<QThread> checker(QThread::create([&] {
        now = FileFingerprint::of(path);
        unchanged = now.exists && known.exists && now.contentHash == known.contentHash;
        keptAgain = kept.exists && now.contentHash == kept.contentHash;
    }));
    checker->start();
    while (!checker->wait(QDeadlineTimer(20)))
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (unchanged || keptAgain || path != watched || !now.exists)
        return;
    emit changed(now);
}
