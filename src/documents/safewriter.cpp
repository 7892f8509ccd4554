/*
 * Writes bytes to a file in one of two ways. write() resolves links, turns away what is not a
 * regular file and compares the expected fingerprint, then tries to fill a temporary file and put
 * it in the old one's place. When that cannot be started, or would lose the file's identity,
 * writeInPlace() overwrites the file itself after making a backup, and restores from it on
 * failure. A DiskState read before writing carries the old owner, group, mode and link count into
 * both ways.
 */
#include "documents/safewriter.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <memory>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr qint64 chunkSize = 1 << 20;

QString tr(const char *text)
{
    return QCoreApplication::translate("SafeWriter", text);
}

QByteArray hashOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, FileFingerprint::hashAlgorithm);
}

// One write() may take fewer bytes than it is given, so the rest is offered again. A count of 0 is
// a failure too, or the loop could spin for ever. With size 0 it succeeds without writing.
bool writeAll(QFileDevice &file, const char *data, qint64 size)
{
    while (size > 0) {
        const qint64 count = file.write(data, size);
        if (count <= 0)
            return false;
        data += count;
        size -= count;
    }
    return true;
}

// Flushes and waits for the disk; on failure, reason says why.
bool syncToDisk(QFileDevice &file, QString *reason)
{
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        *reason = file.errorString();
        return false;
    }
#ifdef Q_OS_UNIX
    // flush() only hands the bytes to the system; fsync() waits until they are stored. Its error
    // is in errno, not in the file object.
    if (::fsync(file.handle()) != 0) {
        *reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
#endif
    return true;
}

// Copies size bytes from the start of one file to the start of the other.
bool copyContent(QFileDevice &from, QFileDevice &to, qint64 size)
{
    if (!from.seek(0) || !to.seek(0))
        return false;
    QByteArray buffer;
    // A size of 2.5 MiB is copied as 1, 1 and 0.5 MiB. An empty read before size is reached is a
    // failure, so that a source that has shrunk does not pass for a full copy.
    while (size > 0) {
        buffer = from.read(qMin(size, chunkSize));
        if (buffer.isEmpty())
            return false;
        if (!writeAll(to, buffer.constData(), buffer.size()))
            return false;
        size -= buffer.size();
    }
    return true;
}

// Whether file holds exactly bytes, read back in chunks.
bool holds(QFileDevice &file, const QByteArray &bytes)
{
    // The sizes are compared first, so that a longer file that merely begins with bytes does not
    // count as equal.
    if (file.size() != bytes.size() || !file.seek(0))
        return false;
    qint64 offset = 0;
    while (offset < bytes.size()) {
        const QByteArray chunk = file.read(qMin(bytes.size() - offset, chunkSize));
        if (chunk.isEmpty() ||
            std::memcmp(chunk.constData(), bytes.constData() + offset, size_t(chunk.size())) != 0)
            return false;
        // Goes on by what was really read, which may be less than was asked for.
        offset += chunk.size();
    }
    return true;
}

// The defaults describe a path with nothing there: no problem and one link, which lets write() try
// a new file through QSaveFile.
struct DiskState
{
    bool exists = false;
    QString problem; // why it must not be written, when it is no regular file
    qint64 links = 1;
#ifdef Q_OS_UNIX
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
#endif
};

DiskState diskState(const QString &path)
{
    DiskState state;
#ifdef Q_OS_UNIX
    struct stat info;
    // stat() follows links, so the target is described. A failure of any kind is reported as a
    // file that does not exist.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return state;
    state.exists = true;
    if (S_ISDIR(info.st_mode))
        state.problem = tr("It is a folder, not a file.");
    else if (S_ISFIFO(info.st_mode))
        state.problem = tr("It is a named pipe (FIFO), not a regular file.");
    else if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        state.problem = tr("It is a device, not a regular file.");
    else if (!S_ISREG(info.st_mode))
        state.problem = tr("It is not a regular file.");
    state.links = qint64(info.st_nlink);
    state.owner = info.st_uid;
    state.group = info.st_gid;
    // Keeps the permission, set-id and sticky bits and drops the file type: 0100644 becomes 0644.
    state.mode = info.st_mode & 07777;
#else
    const QFileInfo info(path);
    state.exists = info.exists();
    if (info.isDir())
        state.problem = tr("It is a folder, not a file.");
    else if (state.exists && !info.isFile())
        state.problem = tr("It is not a regular file.");
#endif
    return state;
}

// Gives the temporary file of an atomic replacement the owner, group and
// mode of the file it replaces; false when the process may not.
bool takeOverIdentity(QSaveFile &file, const DiskState &old)
{
#ifdef Q_OS_UNIX
    const int fd = file.handle();
    // An id equal to the process's own becomes -1, which fchown() leaves unchanged. When both are
    // -1 the call is skipped.
    const uid_t owner = old.owner == ::geteuid() ? uid_t(-1) : old.owner;
    const gid_t group = old.group == ::getegid() ? gid_t(-1) : old.group;
    if ((owner != uid_t(-1) || group != gid_t(-1)) && ::fchown(fd, owner, group) != 0)
        return false;
    // After fchown, which clears set-user-id bits.
    return ::fchmod(fd, old.mode) == 0;
#else
    Q_UNUSED(file)
    Q_UNUSED(old)
    return true;
#endif
}

// A copy of the old content, in the first place where one can be made.
std::unique_ptr<QTemporaryFile> makeBackup(QFile &file, const QString &path, QString *failure)
{
    const QFileInfo info(path);
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // The file's own folder is tried first, then the cache folder. QTemporaryFile fills in the
    // X's, so notes.txt may give .notes.txt.a1B2c3.backup.
    const QStringList templates{info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                    QStringLiteral(".XXXXXX.backup"),
                                cache + QStringLiteral("/backups/") + info.fileName() +
                                    QStringLiteral(".XXXXXX.backup")};
    const qint64 size = file.size();
    QString reason;
    for (const QString &name : templates) {
        QDir().mkpath(QFileInfo(name).absolutePath());
        auto backup = std::make_unique<QTemporaryFile>(name);
        if (!backup->open()) {
            reason = backup->errorString();
            continue;
        }
        // copyContent() rewinds both files, so a second attempt starts afresh after a half-made
        // copy. The failed temporary file is removed when its object goes out of scope.
        if (!copyContent(file, *backup, size)) {
            reason = backup->error() != QFileDevice::NoError ? backup->errorString()
                                                             : file.errorString();
            continue;
        }
        // Only a backup that has been synced is handed back, because the caller overwrites the old
        // content next. If the sync fails, reason is set and the next place is tried.
        if (syncToDisk(*backup, &reason))
            return backup;
    }
    *failure = tr("No backup of the old content could be made, beside the file or in %1 (%2), "
                  "so the file was left as it was.")
                   .arg(QDir::toNativeSeparators(cache), reason);
    return nullptr;
}

SafeWriter::Result failed(const QString &message)
{
    SafeWriter::Result result;
    result.errorMessage = message;
    return result;
}

// A write by anyone but root clears the set-user-id and set-group-id bits of
// a file; its owner may set them again. Nothing to be done for anyone else.
void keepMode(QFileDevice &file, const DiskState &old)
{
#ifdef Q_OS_UNIX
    struct stat info;
    if (::fstat(file.handle(), &info) == 0 && (info.st_mode & 07777) != old.mode)
        (void)::fchmod(file.handle(), old.mode);
#else
    Q_UNUSED(file)
    Q_UNUSED(old)
#endif
}

SafeWriter::Result writeInPlace(const QString &path, const QByteArray &bytes, const DiskState &old)
{
    QFile file(path);
    // ReadWrite does not truncate: the old content must still be there for makeBackup() to read.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return failed(file.errorString());
    // Taken before the first write, since the restore below must cut the file back to this length.
    const qint64 oldSize = file.size();
    QString failure;
    std::unique_ptr<QTemporaryFile> backup = makeBackup(file, path, &failure);
    if (!backup)
        return failed(failure);

    QString reason;
    // Overwrites from the start, then sets the length: when 4 bytes replace 10, resize() drops the
    // 6 stale ones. The first step to fail stops the chain, so errorString() tells of that step.
    bool done = file.seek(0) && writeAll(file, bytes.constData(), bytes.size()) &&
                file.resize(bytes.size());
    if (!done)
        reason = file.errorString();
    else
        done = syncToDisk(file, &reason);
    // Done on success and failure alike, as the write may have cleared mode bits before it failed.
    keepMode(file, old);
    if (done && !holds(file, bytes)) {
        done = false;
        reason = tr("The file did not read back as it was written.");
    }
    if (done) {
        SafeWriter::Result result;
        result.outcome = SafeWriter::Outcome::Written;
        result.inPlace = true;
        result.fingerprint = FileFingerprint::written(path, bytes);
        return result; // the backup goes with its object
    }

    // Puts the old content back; the backup stays if that fails too.
    file.unsetError();
    QString ignored;
    // resize() cuts off what a longer new text left behind the old end. A failure here goes to
    // ignored, because the user is told why the new content could not be written.
    const bool restored = copyContent(*backup, file, oldSize) && file.resize(oldSize) &&
                          syncToDisk(file, &ignored) && file.size() == oldSize;
    keepMode(file, old);
    SafeWriter::Result result = failed(reason);
    if (!restored) {
        // Without this, the backup would be deleted with its object on return, and the old content
        // with it.
        backup->setAutoRemove(false);
        result.keptBackup = backup->fileName();
        result.errorMessage = tr("%1 The file may be damaged; its old content is kept in \"%2\".")
                                  .arg(reason, QDir::toNativeSeparators(result.keptBackup));
    }
    return result;
}

} // namespace

FileFingerprint FileFingerprint::of(const QString &path)
{
    FileFingerprint fingerprint;
    QFile file(path);
    const QFileInfo info(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return fingerprint;
    QCryptographicHash hash(FileFingerprint::hashAlgorithm);
    // The fields are filled in only after the whole file has been hashed, so a failed read leaves
    // exists false.
    if (!hash.addData(&file))
        return fingerprint;
    fingerprint.exists = true;
    fingerprint.size = info.size();
    fingerprint.modified = info.lastModified();
    fingerprint.contentHash = hash.result();
    return fingerprint;
}

// Size and hash come from bytes in memory; only the modification time is asked of the disk.
FileFingerprint FileFingerprint::written(const QString &path, const QByteArray &bytes)
{
    FileFingerprint fingerprint;
    fingerprint.exists = true;
    fingerprint.size = bytes.size();
    fingerprint.modified = QFileInfo(path).lastModified();
    fingerprint.contentHash = hashOf(bytes);
    return fingerprint;
}

bool FileFingerprint::matchesDisk(const QString &path) const
{
    const QFileInfo info(path);
    // Two absent files match; one present and one absent do not.
    if (!info.exists() || !exists)
        return info.exists() == exists;
    if (info.size() != size)
        return false;
    // An edit in place that puts the old time back keeps size and time
    // alike: only the content tells.
    return FileFingerprint::of(path).contentHash == contentHash;
}

SafeWriter::Result SafeWriter::write(const QString &path, const QByteArray &bytes,
                                     const std::optional<FileFingerprint> &expected)
{
    // Through a link, the file it points to is written; the link stays.
    QString target = path;
    const QFileInfo info(path);
    // exists() follows the link, so a link to nothing is not resolved and keeps its own path.
    if (info.isSymLink() && info.exists())
        target = info.canonicalFilePath();

    const DiskState old = diskState(target);
    if (!old.problem.isEmpty())
        return failed(old.problem);
    // A file that has gone is no conflict and is created again. A file that is there conflicts
    // with an expected that says there was none.
    if (expected && old.exists && !expected->matchesDisk(target)) {
        Result result;
        result.outcome = Outcome::ChangedOnDisk;
        result.errorMessage = tr("The file was changed by another program.");
        return result;
    }

    // Replacing one name of several would leave the others on the old content, so a file with more
    // links goes straight to writeInPlace().
    if (old.links <= 1) {
        QSaveFile file(target);
        // Unbuffered, so that a short write is seen at once with its reason.
        if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            if (!writeAll(file, bytes.constData(), bytes.size()) || !file.flush() ||
                file.error() != QFileDevice::NoError) {
                const QString reason = file.errorString();
                file.cancelWriting();
                return failed(reason);
            }
            // Owner and mode are set before commit(), so that the new file has them when it takes
            // over the name.
            if (!old.exists || takeOverIdentity(file, old)) {
                if (!file.commit())
                    return failed(file.errorString());
                Result result;
                result.outcome = Outcome::Written;
                result.fingerprint = FileFingerprint::written(target, bytes);
                return result;
            }
            // A replacement would change the owner: written in place instead.
            file.cancelWriting();
        } else if (!old.exists) {
            // An existing file may still be writable where its folder is not, so only a new one
            // fails here.
            return failed(file.errorString());
        }
    }
    return writeInPlace(target, bytes, old);
}
