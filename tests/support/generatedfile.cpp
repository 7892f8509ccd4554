/*
 * Makes up character files from a random generator and turns them into bytes and back. A test
 * draws a Shape, passes it to text() for the script with plain line feeds, and to encode() for the
 * bytes on disk. decode() reverses encode() and is strict: bytes that break the shape's encoding
 * or line ending give a null string instead of a repaired text. The caller owns the generator, and
 * each draw advances it, so adding or reordering draws changes what a given seed produces.
 */
#include "support/generatedfile.h"

#include "documents/textencoding.h"

#include <QRandomGenerator>

#include <QStringDecoder>
#include <QStringList>
#include <cmath>
#include <iterator>

namespace GeneratedFile {

namespace {

const QByteArray byteOrderMark("\xEF\xBB\xBF");

QString pick(QRandomGenerator &random, const QStringList &from)
{
    // The list must not be empty, as there would be no valid index to draw.
    return from.at(random.bounded(int(from.size())));
}

} // namespace

QString name(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return QStringLiteral("UTF-8");
    case Encoding::Utf8WithByteOrderMark:
        return QStringLiteral("UTF-8 with byte-order mark");
    case Encoding::Windows1252:
        return QStringLiteral("Windows-1252");
    }
    return QString();
}

QString describe(const Shape &shape)
{
    return QStringLiteral("%1 characters, %2, %3%4")
        .arg(shape.characters)
        .arg(shape.crlf ? QStringLiteral("CR LF") : QStringLiteral("LF"), name(shape.encoding),
             shape.lastLineBreak ? QString() : QStringLiteral(", no last line break"));
}

Shape randomShape(QRandomGenerator &random, int maxCharacters)
{
    Shape shape;
    // Small and large files alike: the size's logarithm is spread evenly.
    const double scale = std::log(double(maxCharacters));
    // With maxCharacters 1000 and a draw of 0.5 this is exp(3.45), cut down to 31, so about half
    // the files have at most 31 characters. qMax() keeps the count at one or more.
    shape.characters = qMax(1, int(std::exp(random.generateDouble() * scale)));
    shape.crlf = random.bounded(2) == 1;
    shape.encoding = encodings[random.bounded(int(std::size(encodings)))];
    shape.lastLineBreak = random.bounded(2) > 0;
    return shape;
}

QString text(const Shape &shape, QRandomGenerator &random, int firstId)
{
    // Apart from Hugh, Alix and Tove, each name has a letter outside ASCII, which makes the
    // encodings differ in their bytes. A name added here must also fit Windows-1252.
    static const QStringList names = {
        QStringLiteral("Hugh"),   QStringLiteral("Alix"),  QStringLiteral("Björn"),
        QStringLiteral("Sigurð"), QStringLiteral("Åsa"),   QStringLiteral("Søren"),
        QStringLiteral("Jörð"),   QStringLiteral("Ørvar"), QStringLiteral("Eðna"),
        QStringLiteral("Tove"),
    };
    QString text;
    // A file in Windows-1252 holds a byte that UTF-8 has not, or it would be
    // read as UTF-8.
    if (shape.encoding == Encoding::Windows1252)
        text += QStringLiteral("# Hervé\n");
    if (random.bounded(3) == 0)
        text += QStringLiteral("# %1 characters\n\n").arg(shape.characters);
    for (int i = 0; i < shape.characters; ++i) {
        const int id = firstId + i;
        const bool last = i + 1 == shape.characters;
        // Now and then a whole character on one line (never the last: the
        // file ends with a block's closing brace).
        if (!last && random.bounded(8) == 0) {
            text += QStringLiteral("%1={name=\"%2\" %3.1.1={birth=yes}}\n")
                        .arg(id)
                        .arg(pick(random, names))
                        .arg(1000 + random.bounded(200));
            continue;
        }
        // Or on two, the brace alone on the second.
        if (random.bounded(8) == 0) {
            // Allowed for the last character too, because it ends with a closing brace and one
            // line feed, which the chop at the end relies on.
            text += QStringLiteral("%1 = { name = \"%2\" %3.1.1 = { birth = yes }\n}\n")
                        .arg(id)
                        .arg(pick(random, names))
                        .arg(1000 + random.bounded(200));
            continue;
        }
        text += QStringLiteral("%1 = {\n").arg(id);
        text += random.bounded(10) == 0 ? QStringLiteral("\tname = \"\"\n")
                                        : QStringLiteral("\tname = \"%1 %2\"\n")
                                              .arg(pick(random, names), pick(random, names));
        if (random.bounded(2) == 0)
            text += QStringLiteral("\tfemale = yes\n");
        // bounded(i) gives 0 to i - 1, so a father is always an earlier character and no one
        // descends from himself. With firstId 100 and i 3, the father is 100, 101 or 102. Mother
        // and spouse are drawn the same way, and may fall on the same character as the father.
        if (i > 0 && random.bounded(3) > 0)
            text += QStringLiteral("\tfather = %1\n").arg(firstId + random.bounded(i));
        if (i > 1 && random.bounded(3) == 0)
            text += QStringLiteral("\tmother = %1\n").arg(firstId + random.bounded(i));
        if (random.bounded(5) == 0)
            text += QStringLiteral("\t%1.2.2 = {}\n").arg(1000 + random.bounded(200));
        if (i > 0 && random.bounded(4) == 0)
            text += QStringLiteral("\t%1.3.3 = { add_spouse = %2 }\n")
                        .arg(1000 + random.bounded(200))
                        .arg(firstId + random.bounded(i));
        text += QStringLiteral("\t%1.1.1 = { birth = yes }\n}\n").arg(1000 + random.bounded(200));
        // No blank line after the last character, or the chop below would take that one and leave
        // the line break after the brace.
        if (!last && random.bounded(4) == 0)
            text += QLatin1Char('\n');
    }
    if (!shape.lastLineBreak)
        text.chop(1);
    return text;
}

QByteArray encode(const QString &text, const Shape &shape)
{
    QString lines = text;
    // Expects plain line feeds, as text() gives them; a text that already had CR LF would end up
    // with two carriage returns per line.
    if (shape.crlf)
        lines.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    switch (shape.encoding) {
    case Encoding::Utf8:
        return lines.toUtf8();
    case Encoding::Utf8WithByteOrderMark:
        return byteOrderMark + lines.toUtf8();
    case Encoding::Windows1252:
        // Every name the files hold is in Windows-1252.
        return TextEncoding::toWindows1252(lines);
    }
    return QByteArray();
}

QString decode(const QByteArray &bytes, const Shape &shape)
{
    QByteArray body = bytes;
    switch (shape.encoding) {
    case Encoding::Utf8:
        // Looked for in the raw bytes, because the UTF-8 decoder drops a leading mark by itself
        // and the difference between the two shapes would be lost.
        if (body.startsWith(byteOrderMark))
            return QString();
        break;
    case Encoding::Utf8WithByteOrderMark:
        if (!body.startsWith(byteOrderMark))
            return QString();
        body.remove(0, byteOrderMark.size());
        break;
    case Encoding::Windows1252:
        break;
    }
    QString text;
    if (shape.encoding == Encoding::Windows1252) {
        // Saved in Windows-1252 still: the bytes of any name beyond ASCII
        // make it not UTF-8.
        if (body.startsWith(byteOrderMark))
            return QString();
        text = TextEncoding::fromWindows1252(body);
    } else {
        // Stateless makes a sequence cut off at the end of the bytes an error, instead of being
        // held back for a next call.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = decoder(body);
        if (decoder.hasError())
            return QString();
    }
    const qsizetype lineFeeds = text.count(QLatin1Char('\n'));
    const qsizetype crlfs = text.count(QLatin1String("\r\n"));
    // Either all line feeds follow a carriage return or none does. With three line feeds of which
    // two are CR LF, 2 is neither 3 nor 0, so a mixed file fails for both line endings.
    if (crlfs != (shape.crlf ? lineFeeds : 0))
        return QString();
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Null tells the caller that decoding failed, so a null text that got this far is swapped for
    // one that is not null.
    return text.isNull() ? QString(QLatin1String("")) : text;
}

} // namespace GeneratedFile
