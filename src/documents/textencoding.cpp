/*
 * Checks UTF-8 and converts text to and from Windows-1252 through one table: decoding indexes it
 * by byte, encoding searches it for the code unit. encode() picks the encoding by its argument.
 * For a message about characters that would be lost, notInWindows1252() collects them and listed()
 * puts them into words.
 */
#include "documents/textencoding.h"

#include <QCoreApplication>
#include <QSet>

namespace {

// Bytes 0x80 to 0x9F; the rest of Windows-1252 is Latin-1.
constexpr char16_t high[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The byte for a code unit, or -1.
int windows1252Byte(char16_t unit)
{
    // Units 0x80 to 0x9F do not pass straight through but are looked up: 0x20AC is entry 0 and
    // gives 0x80, while 0x0081 is entry 1 and gives 0x81. A unit such as 0x0080, which is not in
    // the table, gives -1.
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return unit;
    for (int i = 0; i < 32; ++i) {
        if (high[i] == unit)
            return 0x80 + i;
    }
    return -1;
}

} // namespace

namespace TextEncoding {

qsizetype firstInvalidUtf8(QByteArrayView bytes)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        const unsigned char c = data[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int follow = 0;
        // The range the first continuation byte must lie in: narrower after
        // E0 (overlong), ED (surrogates), F0 (overlong) and F4 (too large).
        unsigned char low = 0x80, top = 0xBF;
        // C0 and C1 could only begin overlong forms, so they fall through to the last branch, as
        // do stray continuation bytes.
        if (c >= 0xC2 && c <= 0xDF) {
            follow = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            follow = 2;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                top = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            follow = 3;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                top = 0x8F;
        } else {
            return i;
        }
        // The length is tested first, so that data[i + 1] is not read past the end. A sequence cut
        // off there is reported at its first byte. E2 82 AC passes: follow is 2, 82 is in range,
        // AC is checked below, and i moves on by 3.
        if (i + follow >= size || data[i + 1] < low || data[i + 1] > top)
            return i;
        for (int k = 2; k <= follow; ++k) {
            if ((data[i + k] & 0xC0) != 0x80)
                return i;
        }
        i += follow + 1;
    }
    return -1;
}

QString fromWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.data());
    for (qsizetype i = 0, size = bytes.size(); i < size; ++i) {
        const unsigned char c = in[i];
        out[i] = c >= 0x80 && c < 0xA0 ? high[c - 0x80] : char16_t(c);
    }
    return text;
}

QByteArray toWindows1252(QStringView text, bool *ok)
{
    // A unit gives at most one byte, so this is enough room; truncate() drops what surrogate pairs
    // leave over.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char *out = bytes.data();
    bool all = true;
    qsizetype n = 0;
    for (qsizetype i = 0, size = text.size(); i < size; ++i) {
        const char16_t unit = text[i].unicode();
        const int byte = windows1252Byte(unit);
        if (byte < 0) {
            all = false;
            // One '?' for a whole surrogate pair.
            if (QChar::isHighSurrogate(unit) && i + 1 < size && text[i + 1].isLowSurrogate())
                ++i;
        }
        out[n++] = char(byte < 0 ? '?' : byte);
    }
    bytes.truncate(n);
    if (ok)
        *ok = all;
    return bytes;
}

QStringList notInWindows1252(QStringView text)
{
    QStringList found;
    QSet<char32_t> seen;
    for (qsizetype i = 0, size = text.size(); i < size; ++i) {
        const char16_t unit = text[i].unicode();
        if (windows1252Byte(unit) >= 0)
            continue;
        qsizetype length = 1;
        char32_t code = unit;
        if (QChar::isHighSurrogate(unit) && i + 1 < size && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(unit, text[i + 1].unicode());
            length = 2;
        }
        if (!seen.contains(code)) {
            seen.insert(code);
            found.append(text.mid(i, length).toString());
        }
        // Steps over the second half of a pair; the loop itself adds the other one.
        i += length - 1;
    }
    return found;
}

QByteArray encode(QStringView text, Encoding encoding, bool *ok)
{
    if (encoding == Encoding::Windows1252)
        return toWindows1252(text, ok);
    if (ok)
        *ok = true;
    return text.toUtf8();
}

QString name(Encoding encoding)
{
    return encoding == Encoding::Windows1252 ? QStringLiteral("Windows-1252")
                                             : QStringLiteral("UTF-8");
}

// With 8 characters and most at 6, six are shown, followed by "and 2 others".
QString listed(const QStringList &characters, int most)
{
    if (characters.isEmpty())
        return QString();
    QStringList shown;
    for (qsizetype i = 0; i < characters.size() && i < most; ++i) {
        // Entries are expected as notInWindows1252() makes them: one unit, or two for a surrogate
        // pair. An empty one would break at(0).
        const QString &character = characters.at(i);
        const char32_t code = character.size() == 2
                                  ? QChar::surrogateToUcs4(character.at(0), character.at(1))
                                  : char32_t(character.at(0).unicode());
        // Invisible and combining characters show nothing by themselves.
        const QChar first = character.at(0);
        const bool visible = first.isPrint() && !first.isMark() && !first.isSpace();
        // Pads to at least four hex digits: 0x142 becomes U+0142.
        const QString codeText =
            QStringLiteral("U+%1").arg(uint(code), 4, 16, QLatin1Char('0')).toUpper();
        shown.append(visible ? character + QStringLiteral(" (") + codeText + QLatin1Char(')')
                             : codeText);
    }
    const qsizetype others = characters.size() - shown.size();
    // Nothing was left out, so shown has at least one entry to take. A single one stands alone;
    // otherwise the last is joined by "and".
    if (others == 0) {
        const QString last = shown.takeLast();
        return shown.isEmpty() ? last
                               : QCoreApplication::translate("TextEncoding", "%1 and %2")
                                     .arg(shown.join(QStringLiteral(", ")), last);
    }
    const QString joined = shown.join(QStringLiteral(", "));
    if (others == 1)
        return QCoreApplication::translate("TextEncoding", "%1 and 1 other").arg(joined);
    return QCoreApplication::translate("TextEncoding", "%1 and %2 others").arg(joined).arg(others);
}

} // namespace TextEncoding
