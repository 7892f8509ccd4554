#include "documents/textfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringConverter>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("TextFile", text);
}

} // namespace

TextFile::ReadResult TextFile::read(const QString &path)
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
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.errorMessage = file.errorString();
        return result;
    }

    const QStringConverter::Encoding encoding =
        QStringConverter::encodingForData(data).value_or(QStringConverter::Utf8);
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
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    result.text = text;
    result.ok = true;
    return result;
}

TextFile::WriteResult TextFile::write(const QString &path, const QString &text)
{
    QStringEncoder encoder(QStringConverter::Utf8); // no byte-order mark by default
    // Text mode writes CR LF line ends on Windows and leaves them alone elsewhere.
    return writeBytes(path, encoder(text), true);
}

TextFile::WriteResult TextFile::writeBytes(const QString &path, const QByteArray &data,
                                           bool textMode)
{
    WriteResult result;
    QSaveFile file(path);
    // Unbuffered, so that a short write is seen by the loop below, whose next
    // write then reports the system's reason (a buffered flush would not).
    QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered;
    if (textMode)
        mode |= QIODevice::Text;
    if (!file.open(mode)) {
        result.errorMessage = file.errorString();
        return result;
    }

    // commit() may report success although the last flush failed, so every
    // step is checked here and the temporary file dropped on the first error.
    const char *next = data.constData();
    qint64 remaining = data.size();
    bool written = true;
    while (remaining > 0) {
        const qint64 count = file.write(next, remaining);
        if (count <= 0) {
            written = false;
            break;
        }
        next += count;
        remaining -= count;
    }
    if (written)
        written = file.flush() && file.error() == QFileDevice::NoError;
    if (!written) {
        result.errorMessage = file.errorString();
        file.cancelWriting();
        return result;
    }
    if (!file.commit()) {
        result.errorMessage = file.errorString();
        return result;
    }
    result.ok = true;
    return result;
}
