#include "documents/textfile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringConverter>

#include <new>

namespace {

constexpr qint64 chunkSize = 4 << 20;

QString tr(const char *text)
{
    return QCoreApplication::translate("TextFile", text);
}

TextFile::ReadResult finish(QString text, TextFile::ReadResult result)
{
    if (text.contains(QLatin1Char('\r'))) // a quick look spares a slow replace
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    result.changedByPane = TextFile::changedByPane(text);
    result.longestLine = TextFile::longestLine(text);
    result.text = std::move(text);
    result.ok = true;
    return result;
}

TextFile::ReadResult decode(const QByteArray &data)
{
    TextFile::ReadResult result;
    const std::optional<QStringConverter::Encoding> marked =
        QStringConverter::encodingForData(data);
    if (!marked && TextEncoding::firstInvalidUtf8(data) >= 0) {
        QString text = TextEncoding::fromWindows1252(data);
        result.encoding = TextEncoding::name(TextEncoding::Encoding::Windows1252);
        result.fileEncoding = TextEncoding::Encoding::Windows1252;
        return finish(std::move(text), std::move(result));
    }
    const QStringConverter::Encoding encoding = marked.value_or(QStringConverter::Utf8);
    // Skips the byte-order mark and replaces bad input by U+FFFD. The whole
    // file is one chunk, so Stateless makes a sequence cut off at the end an
    // error too, instead of input kept waiting for more.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    QString text = decoder(data);
    // Qt 6.4's UTF-16 decoder replaces a cut-off last unit without flagging it.
    qsizetype unitSize = 1;
    if (encoding == QStringConverter::Utf16LE || encoding == QStringConverter::Utf16BE)
        unitSize = 2;
    else if (encoding == QStringConverter::Utf32LE || encoding == QStringConverter::Utf32BE)
        unitSize = 4;
    result.invalidBytes = decoder.hasError() || data.size() % unitSize != 0;
    result.encoding = QString::fromLatin1(QStringConverter::nameForEncoding(encoding));
    return finish(std::move(text), std::move(result));
}

} // namespace

TextFile::ReadResult TextFile::read(const QString &path, const Progress &progress)
{
    ReadResult result;

    // Opening a FIFO or a device for reading can block until some other
    // process writes to it, so only regular files (or links to them) are opened.
    const QFileInfo info(path);
    if (!info.exists()) {
        result.errorMessage = tr("The file does not exist.");
        return result;
    }
    if (info.isDir()) {
        result.errorMessage = tr("It is a folder, not a file.");
        return result;
    }
    if (!info.isFile()) {
        result.errorMessage = tr("It is not a regular file.");
        return result;
    }

    // Binary mode: line ends are converted after decoding, so that a 0x0D byte
    // inside a UTF-16 or UTF-32 character stays intact.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.errorMessage = file.errorString();
        return result;
    }
    try {
        const qint64 size = file.size();
        QByteArray data;
        data.reserve(size);
        QCryptographicHash hash(FileFingerprint::hashAlgorithm);
        while (true) {
            if (progress && !progress(data.size(), size)) {
                result.cancelled = true;
                return result;
            }
            const QByteArray chunk = file.read(chunkSize);
            if (chunk.isEmpty())
                break;
            hash.addData(chunk);
            data.append(chunk);
        }
        if (file.error() != QFileDevice::NoError) {
            result.errorMessage = file.errorString();
            return result;
        }
        file.close();
        result = decode(data);
        result.fingerprint.exists = true;
        result.fingerprint.size = data.size();
        result.fingerprint.modified = info.lastModified();
        result.fingerprint.contentHash = hash.result();
    } catch (const std::bad_alloc &) {
        result = ReadResult();
        result.errorMessage = tr("There is not enough memory to open a file of %1.")
                                  .arg(QLocale().formattedDataSize(
                                      info.size(), 1, QLocale::DataSizeTraditionalFormat));
    }
    return result;
}

QByteArray TextFile::encode(const QString &text, TextEncoding::Encoding encoding)
{
    // UTF-8 without byte-order mark.
#ifdef Q_OS_WIN
    return TextEncoding::encode(QString(text).replace(QLatin1Char('\n'), QLatin1String("\r\n")),
                                encoding);
#else
    return TextEncoding::encode(text, encoding);
#endif
}

SafeWriter::Result TextFile::write(const QString &path, const QString &text,
                                   const std::optional<FileFingerprint> &expected,
                                   TextEncoding::Encoding encoding)
{
    try {
        return SafeWriter::write(path, encode(text, encoding), expected);
    } catch (const std::bad_alloc &) {
        SafeWriter::Result result;
        result.errorMessage = tr("There is not enough memory to save it.");
        return result;
    }
}

qsizetype TextFile::changedByPane(const QString &text)
{
    // Branch-free, so that the compiler can count many units at a time.
    const char16_t *units = reinterpret_cast<const char16_t *>(text.utf16());
    qsizetype count = 0;
    for (qsizetype i = 0, size = text.size(); i < size; ++i) {
        const char16_t u = units[i];
        count += (u == u'\r') | (u == 0x00A0) | ((u | 1) == 0x2029) | ((u | 1) == 0xFDD1);
    }
    return count;
}

qsizetype TextFile::longestLine(const QString &text)
{
    qsizetype longest = 0;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        longest = qMax(longest, end - start);
        start = end + 1;
    }
    return longest;
}
