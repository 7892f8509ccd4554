/*
 * Walks the text from left to right and yields tokens as offset pairs, copying no characters. Each
 * next() call moves the position past trivia, picks a kind from the first character and leaves the
 * position just past the token. endOfTrailingTrivia() works apart from that position, on the text
 * and offset it is given.
 */
#include "scriptfile/scriptlexer.h"

namespace {

bool isSpace(QChar ch)
{
    const char16_t c = ch.unicode();
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v' ||
           c == 0xFEFF || (c > 0x7f && ch.isSpace());
}

// Ends a bare word. '!' and '?' end one only in front of '=' (checked apart).
// The operators are =, ==, <, <=, >, >=, != and ?=.
bool endsWord(QChar ch)
{
    switch (ch.unicode()) {
    case u'"':
    case u'{':
    case u'}':
    case u'=':
    case u'<':
    case u'>':
    case u'#':
        return true;
    default:
        return isSpace(ch);
    }
}

} // namespace

// Keeps only a pointer into the text, which must outlive the lexer.
ScriptLexer::ScriptLexer(QStringView text, qint32 from)
    : data(text.data())
    , size(qint32(text.size()))
    , pos(from)
{}

void ScriptLexer::skipTrivia()
{
    while (pos < size) {
        const QChar ch = data[pos];
        if (ch == u'#') {
            while (pos < size && data[pos] != u'\n')
                ++pos;
        } else if (isSpace(ch)) {
            ++pos;
        } else {
            return;
        }
    }
}

ScriptLexer::Token ScriptLexer::next()
{
    skipTrivia();
    Token token;
    token.start = pos;
    if (pos >= size) {
        token.end = pos;
        return token;
    }
    const QChar ch = data[pos];
    const bool nextIsEquals = pos + 1 < size && data[pos + 1] == u'=';
    switch (ch.unicode()) {
    case u'{':
        token.kind = Kind::Open;
        ++pos;
        break;
    case u'}':
        token.kind = Kind::Close;
        ++pos;
        break;
    case u'=':
    case u'<':
    case u'>':
        token.kind = Kind::Operator;
        pos += nextIsEquals ? 2 : 1;
        break;
    case u'"':
        // Holds until a closing quote is found; line breaks do not end a string.
        token.kind = Kind::UnterminatedString;
        for (++pos; pos < size; ++pos) {
            // Steps over the escaped character, so \" does not close the string.
            if (data[pos] == u'\\' && pos + 1 < size) {
                ++pos;
            } else if (data[pos] == u'"') {
                ++pos;
                token.kind = Kind::String;
                break;
            }
        }
        break;
    default:
        if ((ch == u'!' || ch == u'?') && nextIsEquals) {
            token.kind = Kind::Operator;
            pos += 2;
            break;
        }
        token.kind = Kind::Word;
        // Taken unchecked, so a lone '!' becomes a word and the lexer still advances.
        ++pos;
        while (
            pos < size && !endsWord(data[pos]) &&
            !((data[pos] == u'!' || data[pos] == u'?') && pos + 1 < size && data[pos + 1] == u'='))
            ++pos;
        break;
    }
    token.end = pos;
    return token;
}

qint32 ScriptLexer::endOfTrailingTrivia(QStringView text, qint32 from)
{
    const qint32 size = qint32(text.size());
    qint32 pos = from;
    while (pos < size && isBlank(text[pos]))
        ++pos;
    if (pos < size && text[pos] == u'#') {
        while (pos < size && text[pos] != u'\n')
            ++pos;
    }
    if (pos >= size)
        return size;
    if (text[pos] == u'\n')
        return pos + 1;
    // Another token follows on this line: for "a = b c" from 5 this gives 5, while "a = b # x"
    // plus a line feed gives 10.
    return from;
}
