#pragma once

#include "documents/safewriter.h"

#include <QObject>
#include <QString>

class QFileSystemWatcher;

// Tells when another program changed a file that is open. The watcher's
// signal only starts a look, a moment later (other programs often write a
// file in several steps); the look hashes the content off the event loop
// and compares it with what was last read or written, so that a touch alone
// is no change. A change the user chose to keep is told once.
class DiskWatch : public QObject
{
    Q_OBJECT

public:
    explicit DiskWatch(QObject *parent = nullptr);

    // Watches path, whose content is now as known says; an empty path
    // watches nothing.
    void watch(const QString &path, const FileFingerprint &known);
    // Stops watching until watch() or resume(): the program's own write is
    // no change from outside.
    void pause();
    // Watches the same file again, with what was known of it.
    void resume();
    // The user kept their own over what the file holds now: that is not
    // told again (the next save still asks before it overwrites).
    void decline(const FileFingerprint &now) { declined = now; }

    QString path() const { return watched; }
    const FileFingerprint &known() const { return onDisk; }

    // While one lives, a change seen is looked at only after the last ends
    // (a command of the file's own runs, or its question is open).
    class Busy
    {
    public:
        explicit Busy(DiskWatch &watch);
        ~Busy();
        Busy(const Busy &) = delete;
        Busy &operator=(const Busy &) = delete;

    private:
        DiskWatch &watch;
    };

signals:
    // The file holds something else than known (and than declined): now.
    void changed(const FileFingerprint &now);

private:
    void seen();
    void look();

    QFileSystemWatcher *watcher = nullptr;
    QString watched;
    FileFingerprint onDisk;
    FileFingerprint declined;
    int busy = 0;
    bool pending = false;
};
