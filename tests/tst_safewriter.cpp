/*
 * Drives SafeWriter::write against real files, links, FIFOs, devices and a full tmpfs, and checks
 * both the returned Result and what is left on disk. A scenario builds its starting state, notes
 * what must survive, writes, and compares. Where another user or a private mount is needed, the
 * write runs in a forked child that reports back as text, because a test macro used there would
 * not reach the parent's results. Result::inPlace tells a file that was overwritten under its own
 * inode from one that was replaced, and several tests set up ownership or links just to force one
 * of the two.
 */
#include "documents/safewriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <functional>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// The marker for a file that cannot be opened differs from the texts stored here, so a lost or
// locked file fails a comparison instead of passing for an empty one.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// WriteOnly truncates an existing file but keeps its inode, owner and other names, so this also
// plays the other program that edits a file in place. A short write counts as failure.
bool store(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Hidden entries are listed so that a leftover with a leading dot counts too, and the order by
// name lets a test compare the whole list. A folder that does not exist gives an empty list.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden,
                                  QDir::Name);
}

#ifdef Q_OS_UNIX
// stat() follows links, so for a link this gives the inode and mode of its target. For a path that
// cannot be reached the zeroed struct comes back, and two such results compare equal.
struct stat statOf(const QString &path)
{
    struct stat info = {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info;
}

// Serves as user id and as group id, in setuid, setgid and chown alike.
const uid_t nobody = 65534;

// Runs body in a child process (for a change of user or of mount namespace
// that must not touch the test); returns what body returned: empty when
// all was well, else what went wrong, or "SKIP: why".
QString inChild(const std::function<QString()> &body)
{
    // The child writes to pipeEnds[1] and the parent reads from pipeEnds[0]. The parent has to
    // close its own copy of the write end, or its read loop would never see the end of the data.
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return QStringLiteral("pipe() failed");
    const pid_t child = ::fork();
    // The child leaves through _exit and never returns into the test. Returning would destroy its
    // copy of the test's QTemporaryDir and so delete the folder that the parent still has to
    // check.
    if (child == 0) {
        ::close(pipeEnds[0]);
        // The body works on the child's copy of the memory: it can read what it captured by
        // reference, but changes to it stay in the child. Only this text and the files on disk get
        // back to the parent.
        const QByteArray report = body().toUtf8();
        [[maybe_unused]] ssize_t n = ::write(pipeEnds[1], report.constData(), report.size());
        ::close(pipeEnds[1]);
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    QByteArray report;
    char buffer[512];
    ssize_t count;
    // The pipe is read to its end before waitpid, since a child whose report is larger than the
    // pipe holds would block in write until somebody reads.
    while ((count = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        report.append(buffer, count);
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that crashed may have sent nothing, and an empty report means success, so its exit
    // status has to be checked as well. A child that merely found a problem still exits with 0.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("the child process failed");
    return QString::fromUtf8(report);
}

// In a child: becomes the user nobody, with a cache folder of its own.
QString becomeNobody(const QString &cache)
{
    // Set before any cache path is looked up in the child; Qt takes the cache location from this
    // variable on Unix systems other than macOS.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    // The group goes first: once setuid has given up root, setgid to another group would be
    // refused. There is no way back, which is why this belongs in a child process.
    if (::setgid(nobody) != 0 || ::setuid(nobody) != 0)
        return QStringLiteral("SKIP: could not become the user nobody");
    return QString();
}
#endif

} // namespace

// Qt Test calls initTestCase first and then the other slots in the order of their declaration; a
// slot with a _data partner runs once for each row.
class TestSafeWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refusesWhatIsNoRegularFile_data();
    void refusesWhatIsNoRegularFile();
    void replacesKeepingIdentity_data();
    void replacesKeepingIdentity();
    void writesThroughLink();
    void hardLinksKeepTheirNames();
    void unwritableFolder_data();
    void unwritableFolder();
    void inPlaceKeepsTheMode_data();
    void inPlaceKeepsTheMode();
    void fullFileSystem_data();
    void fullFileSystem();
    void changedOnDisk();

private:
    // Used by replacesKeepingIdentity, whose rows share one file name in it. The other tests make
    // a folder of their own, so that a listing shows their files alone.
    QTemporaryDir tmp;
};

void TestSafeWriter::initTestCase()
{
    // The application name becomes part of the cache path: the tests look for backups in
    // tst_safewriter/backups below the cache folder, so a change here must be made there too.
    QCoreApplication::setApplicationName(QStringLiteral("tst_safewriter"));
    QVERIFY(tmp.isValid());
}

void TestSafeWriter::refusesWhatIsNoRegularFile_data()
{
    QTest::addColumn<QString>("kind");
    // An empty message means that the wording is left open: the test then asks only for some error
    // text.
    QTest::addColumn<QString>("message");
    QTest::newRow("folder") << "folder"
                            << "It is a folder, not a file.";
    QTest::newRow("path under a regular file") << "under file"
                                               << "";
#ifdef Q_OS_UNIX
    QTest::newRow("FIFO") << "fifo"
                          << "It is a named pipe (FIFO), not a regular file.";
    QTest::newRow("link to a FIFO") << "link to fifo"
                                    << "It is a named pipe (FIFO), not a regular file.";
    QTest::newRow("device") << "device"
                            << "It is a device, not a regular file.";
    QTest::newRow("the null device") << "/dev/null"
                                     << "It is a device, not a regular file.";
#endif
}

void TestSafeWriter::refusesWhatIsNoRegularFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QString path = dir.filePath("target");
    if (kind == "folder")
        QVERIFY(QDir().mkdir(path));
    if (kind == "under file") {
        // The target is a regular file here, so child.txt below it can neither exist nor be
        // created. Both stat results for that path stay zeroed, and the check that counts is the
        // one on the parent file's content.
        QVERIFY(store(path, "kept"));
        path += "/child.txt";
    }
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(dir.filePath("target"));
    if (kind == "fifo")
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    if (kind == "link to fifo") {
        // The FIFO gets a name of its own and target becomes the link to it, so SafeWriter has to
        // judge what the link leads to and not the link itself.
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("fifo")).constData(), 0600), 0);
        QVERIFY(QFile::link(dir.filePath("fifo"), path));
    }
    // Making a device node takes a privilege that even root may lack in a container, so only this
    // row is skipped when mknod fails.
    if (kind == "device" && ::mknod(native.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        QSKIP("Cannot make a device node here (mknod needs CAP_MKNOD).");
    // The system's own device is used, so nothing is created in the temporary folder for this row.
    if (kind == "/dev/null")
        path = kind;
#endif
#ifdef Q_OS_UNIX
    // Taken with stat, which opens nothing: opening a FIFO for reading would block until a writer
    // came.
    const struct stat before = statOf(path);
#endif

    const SafeWriter::Result result = SafeWriter::write(path, "new text");
    QCOMPARE(result.outcome, SafeWriter::Outcome::Failed);
    if (message.isEmpty())
        QVERIFY(!result.errorMessage.isEmpty());
    else
        QCOMPARE(result.errorMessage, message);
#ifdef Q_OS_UNIX
    // Nothing replaced it and nothing was left beside it.
    const struct stat after = statOf(path);
    // A replacement by rename would show as a new inode, a change of the file type or the
    // permissions as a new mode.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
#endif
    if (kind == "under file")
        QCOMPARE(contents(dir.filePath("target")), "kept");
    // Two is what the row with the link needs, the FIFO and the link to it. The other rows put one
    // entry into the folder, or none for /dev/null.
    QVERIFY(entries(dir.path()).size() <= 2);
}

// Mode, owner and group stay those of the old file, also when root saves a
// file of another user; the mode with its set-user-id and set-group-id bits,
// which the permissions Qt knows of leave out.
void TestSafeWriter::replacesKeepingIdentity_data()
{
    // The modes are octal: 02750 is the set-group-id bit 02000 plus the permissions 0750, and
    // 04755 is the set-user-id bit 04000 plus 0755.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("otherOwner");
    QTest::newRow("0640") << 0640 << false;
    QTest::newRow("0640, another owner") << 0640 << true;
    QTest::newRow("set-group-id 2750") << 02750 << false;
    QTest::newRow("set-group-id 2750, another owner") << 02750 << true;
    QTest::newRow("set-user-id 4755") << 04755 << false;
    QTest::newRow("set-user-id 4755, another owner") << 04755 << true;
    QTest::newRow("sticky 1644") << 01644 << false;
}

void TestSafeWriter::replacesKeepingIdentity()
{
#ifndef Q_OS_UNIX
    QSKIP("Owners and modes are Unix matters.");
#else
    QFETCH(int, mode);
    QFETCH(bool, otherOwner);
    // Only root may give a file away with chown, so the rows with another owner need it; the
    // others run as any user.
    if (otherOwner && ::geteuid() != 0)
        QSKIP("Run as root to save a file of another user.");
    const QString path = tmp.filePath("owned.txt");
    // The rows share this path, so the file of the row before, with its owner and mode, has to go
    // first. On the first row there is nothing to remove, and the result is not checked for that
    // reason.
    QFile::remove(path);
    QVERIFY(store(path, "old"));
    const QByteArray native = QFile::encodeName(path);
    if (otherOwner)
        QCOMPARE(::chown(native.constData(), nobody, nobody), 0);
    // The mode is set after the owner because chown may clear the set-user-id and set-group-id
    // bits.
    QCOMPARE(::chmod(native.constData(), mode_t(mode)), 0);
    const struct stat before = statOf(path);
    // Makes sure that the system took the mode in full, since chmod can drop the set-group-id bit
    // without an error. The mask 07777 keeps the permissions and the three special bits and cuts
    // off the file type.
    QCOMPARE(before.st_mode & 07777, mode_t(mode));

    const SafeWriter::Result result = SafeWriter::write(path, "new content");
    QVERIFY2(result.ok(), qPrintable(result.errorMessage));
    QCOMPARE(contents(path), "new content");
    const struct stat after = statOf(path);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    // "new content" is 3 + 1 + 7 = 11 bytes. The fingerprint must describe the file as it is after
    // the write, so that a caller can hand it to the next one.
    QCOMPARE(result.fingerprint.size, qint64(11));
    QVERIFY(result.fingerprint.matchesDisk(path));
    // With a single name and a folder that can be written, the file is expected to be replaced and
    // not overwritten.
    QVERIFY(!result.inPlace);
#endif
}

void TestSafeWriter::writesThroughLink()
{
    QTemporaryDir dir;
    const QString target = dir.filePath("real.txt");
    const QString link = dir.filePath("link.txt");
    QVERIFY(store(target, "old"));
    QVERIFY(QFile::link(target, link));
    QVERIFY(SafeWriter::write(link, "new").ok());
    // Renaming a new file over the path as given would turn the link into a regular file and leave
    // real.txt with its old text.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(contents(target), "new");
}

// A file with a second name must be overwritten under its inode: a replacement would move one name
// to a new file and leave the other with the old content.
void TestSafeWriter::hardLinksKeepTheirNames()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("one.txt");
    const QString other = dir.filePath("other.txt");
    QVERIFY(store(path, "shared old content"));
#ifdef Q_OS_UNIX
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
    const ino_t inode = statOf(path).st_ino;
#else
    QSKIP("Hard links are made with link(2) here.");
#endif
    const SafeWriter::Result result = SafeWriter::write(path, "new");
    QVERIFY2(result.ok(), qPrintable(result.errorMessage));
    QVERIFY(result.inPlace);
    QCOMPARE(contents(path), "new");
    QCOMPARE(contents(other), "new");
#ifdef Q_OS_UNIX
    QCOMPARE(statOf(path).st_ino, inode);
    // Two links to the same inode show that neither name was cut off and made again as a separate
    // file.
    QCOMPARE(statOf(path).st_nlink, nlink_t(2));
#endif
    // The backup is gone once the write was checked.
    QCOMPARE(entries(dir.path()), (QStringList{"one.txt", "other.txt"}));
}

// A writable file in a folder the user cannot write: written in place, with
// the backup in the cache folder; without a place for a backup, not at all.
void TestSafeWriter::unwritableFolder_data()
{
    QTest::addColumn<bool>("cacheWritable");
    QTest::newRow("backup in the cache folder") << true;
    QTest::newRow("no place for a backup") << false;
}

void TestSafeWriter::unwritableFolder()
{
#ifndef Q_OS_UNIX
    QSKIP("Needs a change of user (setuid) in a child process.");
#else
    QFETCH(bool, cacheWritable);
    if (::geteuid() != 0)
        QSKIP("Needs root, to let a child process become another user.");
    QTemporaryDir dir; // root's, 0700: opened up for reading below
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString folder = dir.filePath("folder");
    const QString cache = dir.filePath("cache");
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(QDir().mkdir(cache));
    const QString path = folder + "/doc.txt";
    QVERIFY(store(path, "old content of the file"));
    // The file belongs to nobody while its folder stays root's, so the child may change the
    // content but cannot create, rename or delete anything beside it.
    QCOMPARE(::chown(QFile::encodeName(path).constData(), nobody, nobody), 0);
    // Without this the cache folder stays root's too, and the child finds no place for its backup.
    if (cacheWritable)
        QCOMPARE(::chown(QFile::encodeName(cache).constData(), nobody, nobody), 0);

    const QString failure = inChild([&]() -> QString {
        const QString skip = becomeNobody(cache);
        if (!skip.isEmpty())
            return skip;
        // Asks the system instead of trusting the mode bits; if nobody can write here after all,
        // the case under test does not arise and the row is skipped.
        if (::access(QFile::encodeName(folder).constData(), W_OK) == 0)
            return QStringLiteral("SKIP: the folder is writable even for nobody");
        const SafeWriter::Result result = SafeWriter::write(path, "new");
        if (cacheWritable && (!result.ok() || !result.inPlace))
            return "not written in place: " + result.errorMessage;
        // Refusing is the right result here: a write in place that broke off halfway could not be
        // undone without a backup.
        if (!cacheWritable &&
            (result.ok() || !result.errorMessage.startsWith("No backup of the old content")))
            return "written without a backup: " + result.errorMessage;
        return QString();
    });
    // The child cannot skip the test itself, so the parent does it; mid(6) cuts off the six
    // characters of "SKIP: ".
    if (failure.startsWith("SKIP: "))
        QSKIP(qPrintable(failure.mid(6)));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(contents(path), cacheWritable ? "new" : "old content of the file");
    QCOMPARE(statOf(path).st_uid, nobody);
    QCOMPARE(entries(folder), QStringList{"doc.txt"});
    // The cache folder's backups are gone.
    const QStringList backups = entries(cache + "/tst_safewriter/backups");
    // In the row without a writable cache this folder was never made, and entries() gives an empty
    // list for it.
    QVERIFY2(backups.isEmpty(), qPrintable(backups.join(' ')));
#endif
}

// On a file system with no room: a failed replacement leaves the old file;
// a failed write in place (a file with a second name) puts it back, with the
// backup in the cache folder since there is no room beside it either.
// Written in place by its owner, who is not root, a file would lose its
// set-user-id and set-group-id bits with the write (the system clears them).
void TestSafeWriter::inPlaceKeepsTheMode_data()
{
    // 06775 is both bits at once, 04000 + 02000, with the permissions 0775.
    QTest::addColumn<int>("mode");
    QTest::newRow("set-user-id 4755") << 04755;
    QTest::newRow("set-group-id 2750") << 02750;
    QTest::newRow("both 6775") << 06775;
}

void TestSafeWriter::inPlaceKeepsTheMode()
{
#ifndef Q_OS_UNIX
    QSKIP("Needs a change of user (setuid) in a child process.");
#else
    QFETCH(int, mode);
    if (::geteuid() != 0)
        QSKIP("Needs root, to let a child process become another user.");
    QTemporaryDir dir;
    // 0755 lets the child reach the file and the cache folder, but not create anything in this
    // folder of root's. That is what forces the write in place.
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString cache = dir.filePath("cache");
    QVERIFY(QDir().mkdir(cache));
    QCOMPARE(::chown(QFile::encodeName(cache).constData(), nobody, nobody), 0);
    const QString path = dir.filePath("tool.txt");
    QVERIFY(store(path, "old content"));
    const QByteArray native = QFile::encodeName(path);
    QCOMPARE(::chown(native.constData(), nobody, nobody), 0);
    QCOMPARE(::chmod(native.constData(), mode_t(mode)), 0);

    const QString failure = inChild([&]() -> QString {
        const QString skip = becomeNobody(cache);
        if (!skip.isEmpty())
            return skip;
        const SafeWriter::Result result = SafeWriter::write(path, "new");
        if (!result.ok() || !result.inPlace)
            return "not written in place: " + result.errorMessage;
        return QString();
    });
    if (failure.startsWith("SKIP: "))
        QSKIP(qPrintable(failure.mid(6)));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(contents(path), "new");
    // Compared with the special bits included, so the mode has to be set again after the last
    // write to the file.
    QCOMPARE(statOf(path).st_mode & 07777, mode_t(mode));
#endif
}

// The rows differ in one hard link, which decides whether SafeWriter tries to replace the file or
// to write it in place.
void TestSafeWriter::fullFileSystem_data()
{
    QTest::addColumn<bool>("hardLink");
    QTest::newRow("replacement") << false;
    QTest::newRow("in place") << true;
}

void TestSafeWriter::fullFileSystem()
{
#ifndef Q_OS_LINUX
    QSKIP("Needs a small tmpfs mounted in a mount namespace of its own (Linux).");
#else
    QFETCH(bool, hardLink);
    QTemporaryDir dir;
    const QString mountPoint = dir.filePath("small");
    const QString cache = dir.filePath("cache");
    QVERIFY(QDir().mkdir(mountPoint));
    // The sizes matter: 20000 bytes fit into the 64 KiB file system (65536 bytes), but the 60000
    // new ones do not fit beside them, as that would take 80000.
    const QByteArray old(20000, 'o');
    const QString failure = inChild([&]() -> QString {
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
        // The order counts: first a mount namespace of its own, then all mounts made private so
        // that nothing spreads to the parent's, and only then the tmpfs. The mount vanishes with
        // the child.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("dynast-test", QFile::encodeName(mountPoint).constData(), "tmpfs", 0,
                    "size=64k") != 0)
            return QStringLiteral("SKIP: cannot mount a tmpfs in a new mount namespace "
                                  "(needs CAP_SYS_ADMIN)");
        const QString path = mountPoint + "/doc.txt";
        if (!store(path, old))
            return QStringLiteral("could not write the old file");
        if (hardLink && ::link(QFile::encodeName(path).constData(),
                               QFile::encodeName(mountPoint + "/second.txt").constData()) != 0)
            return QStringLiteral("could not link");
        // Fill what is left, so that not even a backup fits beside the file.
        QFile filler(mountPoint + "/filler");
        if (!filler.open(QIODevice::WriteOnly))
            return QStringLiteral("could not fill");
        const QByteArray block(4096, 'f');
        // QFile buffers, so write alone could report success for data that never reached the disk;
        // flush makes the lack of room show up. The loop ends at the first block that fails.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();

        const SafeWriter::Result result = SafeWriter::write(path, QByteArray(60000, 'n'));
        // The problems are gathered and not returned one by one, so a single run shows everything
        // that went wrong.
        QString problems;
        if (result.ok())
            problems += "written; ";
        // The user must be told the real reason, so the system's own text for ENOSPC has to appear
        // in the message.
        if (!result.errorMessage.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
            problems += "message: " + result.errorMessage + "; ";
        if (contents(path) != old)
            problems += "old content lost; ";
        if (hardLink && contents(mountPoint + "/second.txt") != old)
            problems += "second name lost its content; ";
        const QStringList left = entries(mountPoint);
        // Expected are doc.txt and filler, and second.txt as a third in the row with the hard
        // link.
        if (left.size() != (hardLink ? 3 : 2))
            problems += "left behind: " + left.join(' ') + "; ";
        if (!entries(cache + "/tst_safewriter/backups").isEmpty())
            problems += "backup left in the cache folder; ";
        return problems;
    });
    if (failure.startsWith("SKIP: "))
        QSKIP(qPrintable(failure.mid(6)));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
#endif
}

// The steps build on each other: each continues with the file and often with the fingerprint that
// the step before left, so they cannot be reordered.
void TestSafeWriter::changedOnDisk()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.txt");
    QVERIFY(store(path, "as opened"));
    const FileFingerprint opened = FileFingerprint::of(path);
    QVERIFY(opened.exists);

    // Only touched: the content decides, so this is no change.
    QFile file(path);
    // setFileTime needs an open file, and ReadWrite opens it without truncating the content.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(opened.modified.addSecs(-100), QFileDevice::FileModificationTime));
    file.close();
    SafeWriter::Result result = SafeWriter::write(path, "saved once", opened);
    QVERIFY2(result.ok(), qPrintable(result.errorMessage));

    // Changed by someone else, same size: refused, and the file stays.
    QVERIFY(store(path, "theirs!!!!"));
    QFile theirs(path);
    QVERIFY(theirs.open(QIODevice::ReadWrite));
    // The time is moved on by 5 seconds explicitly, as two writes in quick succession could carry
    // the same time stamp.
    QVERIFY(theirs.setFileTime(result.fingerprint.modified.addSecs(5),
                               QFileDevice::FileModificationTime));
    theirs.close();
    result = SafeWriter::write(path, "saved twice", result.fingerprint);
    QCOMPARE(result.outcome, SafeWriter::Outcome::ChangedOnDisk);
    QCOMPARE(contents(path), "theirs!!!!");

    // Changed with its size and time kept (an edit in place, then the old
    // time put back): the content tells, and it is refused too.
    const FileFingerprint before = FileFingerprint::of(path);
    QVERIFY(store(path, "THEIRS!!!!"));
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadWrite));
    QVERIFY(kept.setFileTime(before.modified, QFileDevice::FileModificationTime));
    kept.close();
    // Makes sure the file system gave back the exact old time; otherwise the refusal below could
    // come from the time and not from the content.
    QCOMPARE(QFileInfo(path).lastModified(), before.modified);
    result = SafeWriter::write(path, "saved twice", before);
    QCOMPARE(result.outcome, SafeWriter::Outcome::ChangedOnDisk);
    QCOMPARE(contents(path), "THEIRS!!!!");

    // Deleted meanwhile: written anew.
    QVERIFY(QFile::remove(path));
    // The fingerprint is that of the first content, long outdated, yet with no file there is
    // nothing of anybody else's to overwrite.
    QVERIFY(SafeWriter::write(path, "again", opened).ok());
    QCOMPARE(contents(path), "again");
}

QTEST_GUILESS_MAIN(TestSafeWriter)
#include "tst_safewriter.moc"
