#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QString>

#include <optional>

// What a file on disk was at one moment: enough to tell later whether some
// other program has changed it. Size and modification time are the quick
// test; a hash of the content decides, so that a file only touched does
// not count as changed.
struct FileFingerprint
{
    bool exists = false;
    qint64 size = 0;
    QDateTime modified;
    QByteArray contentHash;

    // BLAKE2b: as safe against chance collisions as SHA-256, and several
    // times faster in Qt, which matters for files of hundreds of megabytes.
    static constexpr QCryptographicHash::Algorithm hashAlgorithm = QCryptographicHash::Blake2b_256;

    // Reads the whole file; exists is false when it cannot be read.
    static FileFingerprint of(const QString &path);
    // The fingerprint of bytes just written to path (size and time from disk).
    static FileFingerprint written(const QString &path, const QByteArray &bytes);

    // Whether the file at path still holds the same content, read and hashed
    // unless its size already tells it does not.
    bool matchesDisk(const QString &path) const;
};

// Writes a whole file so that a failure never leaves it half written, and so
// that the file keeps its identity: mode, owner and group, and its other
// names when it has hard links.
//
// Only regular files (or links to them) are written. A new file, or one with
// a single name in a folder that can take a temporary file, is replaced
// atomically (QSaveFile), keeping mode, owner and group; when that cannot be
// done (the folder is not writable, the file has other hard links, or its
// owner could not be kept) the file is written in place after its old
// content has been copied to a backup, beside it or in the user's cache
// folder. The backup is removed once the new content has been read back.
class SafeWriter
{
public:
    enum class Outcome {
        Written,
        ChangedOnDisk, // the file was not what expected said; nothing written
        Failed,        // nothing written, or the old content restored
    };

    struct Result
    {
        Outcome outcome = Outcome::Failed;
        QString errorMessage;        // a sentence for the user when Failed
        FileFingerprint fingerprint; // of the file as written
        bool inPlace = false;        // written in place through a backup
        QString keptBackup;          // when the old content could not be put back: where it is
        bool ok() const { return outcome == Outcome::Written; }
    };

    // Writes bytes to path. With expected given, the file must still match
    // it (or be gone); otherwise the result is ChangedOnDisk.
    static Result write(const QString &path, const QByteArray &bytes,
                        const std::optional<FileFingerprint> &expected = std::nullopt);
};
