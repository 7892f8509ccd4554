/*
 * Turns a token position into its marker comment and finds such a comment in script text again.
 * The numbers are printed in their shortest exact form, so a position read back equals the one
 * written. The search works on raw characters, and the span it reports is what format() would
 * produce, without indentation or line ending.
 */
#include "scriptfile/positioncomment.h"

#include "scriptfile/scriptlexer.h"

#include <QLocale>

#include <algorithm>

namespace {

const QLatin1String positionMarker("# dynast: pos ");

} // namespace

namespace PositionComment {

namespace {

QString number(double value)
{
    // Whole numbers are the common case and much cheaper to print.
    if (value == double(qint64(value)) && qAbs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Reads what number() writes. Plain decimals with few digits are exact as
// one division (both operands are exact doubles) and much cheaper than the
// general conversion, which takes the rest.
double toNumber(QStringView text, bool *ok)
{
    qsizetype i = 0;
    const bool negative = i < text.size() && text[i] == u'-';
    if (negative)
        ++i;
    qint64 mantissa = 0;
    int digits = 0, decimals = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch == u'.' && !point) {
            point = true;
        } else if (ch >= u'0' && ch <= u'9' && digits < 15) {
            mantissa = mantissa * 10 + (ch.unicode() - u'0');
            ++digits;
            if (point)
                ++decimals;
        } else {
            return text.toDouble(ok);
        }
    }
    // Catches an empty text, "-" and ".", which leave the loop without a digit.
    if (digits == 0)
        return text.toDouble(ok);
    static const double powers[] = {1,   1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    *ok = true;
    // At most 15 digits are counted, so decimals stays inside the table and the mantissa below
    // 2^53.
    const double value = double(mantissa) / powers[decimals];
    return negative ? -value : value;
}

} // namespace

QString format(const QPointF &position)
{
    return positionMarker + number(position.x()) + QLatin1Char(' ') + number(position.y());
}

// The first well-formed comment wins; the outputs are written only on success.
bool find(QStringView text, qint32 from, qint32 to, qint32 *start, qint32 *end, QPointF *position)
{
    const QChar *data = text.data();
    to = std::min(to, qint32(text.size()));
    for (qint32 at = from; at < to; ++at) {
        if (data[at] != u'#' || !text.mid(at, to - at).startsWith(positionMarker))
            continue;
        // May step back before from, so that text ahead of the range on the same line still
        // counts.
        qint32 lineStart = at;
        while (lineStart > 0 && ScriptLexer::isBlank(data[lineStart - 1]))
            --lineStart;
        qint32 lineEnd = at;
        while (lineEnd < to && data[lineEnd] != u'\n')
            ++lineEnd;
        qint32 commentEnd = lineEnd;
        if (data[commentEnd - 1] == u'\r')
            --commentEnd;
        const bool ownLine = lineStart == 0 || data[lineStart - 1] == u'\n';
        const QStringView numbers =
            text.mid(at + positionMarker.size(), commentEnd - at - positionMarker.size());
        // With no space, or one in front, both flags stay false and the line is passed over.
        const qsizetype space = numbers.indexOf(u' ');
        bool xOk = false, yOk = false;
        const double x = space > 0 ? toNumber(numbers.left(space), &xOk) : 0;
        const double y = space > 0 ? toNumber(numbers.mid(space + 1), &yOk) : 0;
        if (ownLine && xOk && yOk) {
            *start = at;
            *end = commentEnd;
            *position = QPointF(x, y);
            return true;
        }
        at = lineEnd;
    }
    return false;
}

} // namespace PositionComment
