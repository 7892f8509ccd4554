#pragma once

#include <QByteArray>
#include <QString>

class QRandomGenerator;

// Character files made up for tests that open, edit and save many of them:
// of a given size, line ending and encoding, with names outside ASCII where
// the encoding holds them.
namespace GeneratedFile {

// A new encoding goes here, in encode() and decode(), and in name().
enum class Encoding { Utf8, Utf8WithByteOrderMark, Windows1252 };
inline constexpr Encoding encodings[] = {Encoding::Utf8, Encoding::Utf8WithByteOrderMark,
                                         Encoding::Windows1252};

struct Shape
{
    int characters = 1;
    bool crlf = false;
    Encoding encoding = Encoding::Utf8;
    bool lastLineBreak = true;
};

QString name(Encoding encoding);
QString describe(const Shape &shape);
// A random shape: up to maxCharacters characters, any line ending and
// encoding, now and then without a line break at the end.
Shape randomShape(QRandomGenerator &random, int maxCharacters);

// The text of a file of shape.characters characters, with plain line feeds:
// ids from firstId on, fathers, mothers and spouses among them, empty
// blocks and strings, blocks on one line and on two, names with letters
// such as ö ð å ø.
QString text(const Shape &shape, QRandomGenerator &random, int firstId);

// The file's bytes: text with the shape's line ending, in its encoding.
QByteArray encode(const QString &text, const Shape &shape);
// Back to text with plain line feeds; a null string when bytes are not in
// the shape's encoding and line ending.
QString decode(const QByteArray &bytes, const Shape &shape);

} // namespace GeneratedFile
