#pragma once

#include <QByteArray>
#include <QString>

// Reads and writes a whole plain-text document. Reading decodes UTF-8, or the
// encoding named by a leading byte-order mark, and turns CR LF into LF.
// Writing encodes UTF-8 without byte-order mark (CR LF line ends on Windows)
// through a QSaveFile, so a failed write leaves the old file untouched.
class TextFile
{
public:
    struct ReadResult
    {
        bool ok = false;
        QString text;
        QString errorMessage;      // the reason when !ok
        QString encoding;          // name of the encoding used, e.g. "UTF-8"
        bool invalidBytes = false; // some bytes did not decode and became U+FFFD
    };

    struct WriteResult
    {
        bool ok = false;
        QString errorMessage; // the reason when !ok
    };

    static ReadResult read(const QString &path);
    static WriteResult write(const QString &path, const QString &text);
    // Writes the bytes as they are (textMode: with the platform's line ends).
    static WriteResult writeBytes(const QString &path, const QByteArray &data,
                                  bool textMode = false);
};
