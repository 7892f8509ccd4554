#pragma once

#include "documents/safewriter.h"
#include "documents/textencoding.h"

#include <QString>

#include <functional>

// Reads and writes a whole plain-text document. Reading decodes UTF-8, or the
// encoding named by a leading byte-order mark, or Windows-1252 for a file
// without one that is not UTF-8, and turns CR LF into LF. Writing encodes
// UTF-8 without byte-order mark, or Windows-1252 for a file read so (CR LF
// line ends on Windows), through SafeWriter, so a failed write leaves the
// old file as it was.
class TextFile
{
public:
    struct ReadResult
    {
        bool ok = false;
        bool cancelled = false;
        QString text;
        QString errorMessage; // the reason when !ok
        QString encoding;     // name of the encoding used, e.g. "UTF-8"
        // How a save writes the file: Windows-1252 when it was read so.
        TextEncoding::Encoding fileEncoding = TextEncoding::Encoding::Utf8;
        bool invalidBytes = false; // some bytes did not decode and became U+FFFD
        // Characters that a plain-text pane turns into line ends or spaces
        // (see changedByPane()), so that a save after an edit changes them.
        qsizetype changedByPane = 0;
        qsizetype longestLine = 0;   // in UTF-16 units
        FileFingerprint fingerprint; // of the bytes read
    };

    // Called now and then while reading with the bytes read so far and the
    // file's size; returning false cancels the read.
    using Progress = std::function<bool(qint64 done, qint64 total)>;

    // Safe to call from any thread.
    static ReadResult read(const QString &path, const Progress &progress = {});
    // A character that encoding cannot hold is written as '?': ask first
    // (EncodingQuestion).
    static SafeWriter::Result write(const QString &path, const QString &text,
                                    const std::optional<FileFingerprint> &expected = std::nullopt,
                                    TextEncoding::Encoding encoding = TextEncoding::Encoding::Utf8);

    static QByteArray encode(const QString &text,
                             TextEncoding::Encoding encoding = TextEncoding::Encoding::Utf8);
    // How many characters of text a QPlainTextEdit does not keep as they
    // are: carriage returns (left alone after CR LF became LF), U+2028,
    // U+2029 and the noncharacters U+FDD0 and U+FDD1 become line ends,
    // non-breaking spaces become spaces in its plain text.
    static qsizetype changedByPane(const QString &text);
    static qsizetype longestLine(const QString &text);
};
