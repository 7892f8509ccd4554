#include "documents/textlines.h"

#include <algorithm>

DocumentLimits &DocumentLimits::current()
{
    // One object for the whole process: a changed limit stays changed until it is set back.
    static DocumentLimits limits;
    return limits;
}

TextLines::TextLines()
    : starts{0}
{}

TextLines::TextLines(QString text)
    : whole(std::move(text))
{
    starts.push_back(0);
    const QStringView view(whole);
    qsizetype start = 0;
    while (true) {
        const qsizetype end = view.indexOf(QLatin1Char('\n'), start);
        if (end < 0) {
            longest = std::max(longest, view.size() - start);
            break;
        }
        longest = std::max(longest, end - start);
        start = end + 1;
        // A feed at the very end still opens a line: "a\n" gives starts 0 and 2, the second line
        // being empty.
        starts.push_back(start);
    }
}

qsizetype TextLines::lineLength(qsizetype line) const
{
    const qsizetype end = line + 1 < lineCount() ? lineStart(line + 1) - 1 : whole.size();
    return end - lineStart(line);
}

qsizetype TextLines::lineAt(qsizetype position) const
{
    const auto after = std::upper_bound(starts.begin(), starts.end(), position);
    return std::max<qsizetype>(0, qsizetype(after - starts.begin()) - 1);
}

qsizetype TextLines::position(qsizetype line, qsizetype column) const
{
    // The line is clamped first because lineLength() indexes the table unchecked.
    line = std::clamp<qsizetype>(line, 0, lineCount() - 1);
    return lineStart(line) + std::clamp<qsizetype>(column, 0, lineLength(line));
}

TextLines::Piece TextLines::piece(qsizetype line, qsizetype first, qsizetype count) const
{
    const qsizetype start = lineStart(line);
    const qsizetype length = lineLength(line);
    first = std::clamp<qsizetype>(first, 0, length);
    if (first > 0 && first < length && whole.at(start + first).isLowSurrogate())
        --first;
    // Counted from the adjusted start, so a count of 1 on a surrogate pair gives an empty piece.
    qsizetype end = first + std::clamp<qsizetype>(count, 0, length - first);
    if (end > first && end < length && whole.at(start + end).isLowSurrogate())
        --end;
    return {first, QStringView(whole).mid(start + first, end - first)};
}

qsizetype TextLines::nextPosition(qsizetype position) const
{
    if (position >= whole.size())
        return whole.size();
    ++position;
    // Both halves are checked, so an unpaired surrogate remains a stop of its own.
    if (position < whole.size() && whole.at(position).isLowSurrogate() &&
        whole.at(position - 1).isHighSurrogate())
        ++position;
    return position;
}

qsizetype TextLines::previousPosition(qsizetype position) const
{
    if (position <= 0)
        return 0;
    --position;
    if (position > 0 && whole.at(position).isLowSurrogate() &&
        whole.at(position - 1).isHighSurrogate())
        --position;
    return position;
}

QString TextLines::shown(QStringView text)
{
    QString row = text.toString();
    for (QChar &c : row) {
        const char16_t u = c.unicode();
        if (u < 0x20 && u != u'\t')
            c = QChar(char16_t(0x2400 + u)); // the control pictures: ␍ for CR
        else if (u == 0x7F)
            c = QChar(char16_t(0x2421));
        else if (u == 0x2028 || u == 0x2029 || u == 0x85)
            c = QChar(char16_t(0x21B5)); // ↵
    }
    return row;
}
