#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

// The encodings text files are read and written in: UTF-8, and Windows-1252
// for older files that are not UTF-8. Qt has no Windows-1252 codec of its
// own, hence the small table here. Its five bytes that name no character
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the control characters of the
// same number, so that every byte decodes and encodes back as it was.
namespace TextEncoding {

enum class Encoding : quint8 { Utf8, Windows1252 };

// The offset of the first byte that is not well-formed UTF-8, or -1.
// Overlong forms, surrogates and code points past U+10FFFF are not: they
// would not come back as they were.
qsizetype firstInvalidUtf8(QByteArrayView bytes);

QString fromWindows1252(QByteArrayView bytes);
// ok, when given, is false if text holds a character that Windows-1252 has
// not (see notInWindows1252()); such a character is written as '?'.
QByteArray toWindows1252(QStringView text, bool *ok = nullptr);
// The characters of text that Windows-1252 cannot hold, each once, in the
// order they first come (a surrogate pair is one character).
QStringList notInWindows1252(QStringView text);

QByteArray encode(QStringView text, Encoding encoding, bool *ok = nullptr);
QString name(Encoding encoding);
// "ł, 天 and 3 others": a few characters for a message, each with its code.
QString listed(const QStringList &characters, int most = 6);

} // namespace TextEncoding
