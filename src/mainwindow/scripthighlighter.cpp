#include "mainwindow/scripthighlighter.h"

namespace {

bool isDate(QStringView word)
{
    if (word.isEmpty() || !word.front().isDigit() || !word.contains(QLatin1Char('.')))
        return false;
    for (const QChar ch : word) {
        if (!ch.isDigit() && ch != QLatin1Char('.'))
            return false;
    }
    return true;
}

bool isWordEnd(QChar ch)
{
    return ch.isSpace() || ch == QLatin1Char('=') || ch == QLatin1Char('{') ||
           ch == QLatin1Char('}');
}

} // namespace

ScriptHighlighter::ScriptHighlighter(QTextDocument *document)
    : QSyntaxHighlighter(document)
{
    auto make = [](const QColor &colour, bool bold = false) {
        QTextCharFormat format;
        format.setForeground(colour);
        if (bold)
            format.setFontWeight(QFont::Bold);
        return format;
    };
    formats[int(Role::Header)] = make(QColor(0x8c, 0xc8, 0xff), true);
    formats[int(Role::Key)] = make(QColor(0x9c, 0xdc, 0xfe));
    formats[int(Role::Quoted)] = make(QColor(0xe6, 0xb0, 0x7a));
    formats[int(Role::Date)] = make(QColor(0xa8, 0xd8, 0x8c));
    formats[int(Role::Yes)] = make(QColor(0xd2, 0xa6, 0xf0));
}

QTextCharFormat ScriptHighlighter::formatFor(Role role) const
{
    return formats[int(role)];
}

void ScriptHighlighter::highlightBlock(const QString &text)
{
    const int length = int(text.size());
    const bool header = length > 0 && !text.front().isSpace() && text.front() != QLatin1Char('}');
    bool afterEquals = false;
    int i = 0;
    while (i < length) {
        const QChar ch = text.at(i);
        if (ch.isSpace()) {
            ++i;
            continue;
        }
        if (ch == QLatin1Char('{') || ch == QLatin1Char('}') || ch == QLatin1Char('=')) {
            if (ch == QLatin1Char('='))
                afterEquals = true;
            else
                afterEquals = false;
            ++i;
            continue;
        }
        if (ch == QLatin1Char('"')) {
            int end = i + 1;
            while (end < length && text.at(end) != QLatin1Char('"')) {
                if (text.at(end) == QLatin1Char('\\'))
                    ++end;
                ++end;
            }
            end = qMin(end + 1, length);
            setFormat(i, end - i, formats[int(Role::Quoted)]);
            i = end;
            afterEquals = false;
            continue;
        }
        int end = i;
        while (end < length && !isWordEnd(text.at(end)))
            ++end;
        const QStringView word = QStringView(text).mid(i, end - i);
        Role role = afterEquals ? Role::Value : Role::Key;
        if (isDate(word))
            role = Role::Date;
        else if (word == QLatin1String("yes") && afterEquals)
            role = Role::Yes;
        else if (header && i == 0)
            role = Role::Header;
        if (role != Role::Value)
            setFormat(i, end - i, formats[int(role)]);
        afterEquals = false;
        i = end;
    }
}
