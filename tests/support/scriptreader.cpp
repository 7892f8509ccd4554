/*
 * Parses script text into a tree of entries by recursive descent, stopping at the first error.
 * next() cuts one token at a time from the text, and readEntries() puts key, '=' and value
 * together, calling itself for each nested block. Both work on the same read position and error
 * text, so a fault found deep in a block also ends the loops of the blocks around it. The entries
 * read up to then are still returned, so callers need to check ok() before they rely on them.
 */
#include "support/scriptreader.h"

namespace ScriptReader {

namespace {

enum class TokenType { End, Equals, Operator, Separator, Open, Close, Bare, Quoted };

struct Token
{
    TokenType type = TokenType::End;
    QString text;
    qsizetype position = 0;
};

bool isOperator(QChar ch)
{
    return ch == u'=' || ch == u'!' || ch == u'<' || ch == u'>' || ch == u'?';
}

bool isDelimiter(QChar ch)
{
    return ch.isSpace() || ch == u'"' || ch == u'{' || ch == u'}' || ch == u'#' || ch == u';' ||
           isOperator(ch);
}

class Reader
{
public:
    explicit Reader(const QString &text)
        : text(text)
    {}

    Result readAll()
    {
        Result result;
        result.entries = readEntries(false);
        // Taken after readEntries(), which is what sets it.
        result.error = error;
        return result;
    }

private:
    // Reads key/value pairs up to the end of the text, or up to the closing
    // brace of the block when inBlock.
    QList<Entry> readEntries(bool inBlock)
    {
        QList<Entry> entries;
        // Also ends the loop when a nested block or a quoted string has failed; the entry being
        // read at that point is still appended.
        while (error.isEmpty()) {
            Token key = next();
            // Separators are skipped only where a key may stand. In "a = ; b = 1" the ';' comes
            // where a value belongs and is an error.
            while (key.type == TokenType::Separator)
                key = next();
            if (key.type == TokenType::End) {
                if (inBlock)
                    fail(key.position, QStringLiteral("unclosed block"));
                break;
            }
            if (key.type == TokenType::Close) {
                if (!inBlock)
                    fail(key.position, QStringLiteral("unexpected '}'"));
                break;
            }
            if (key.type != TokenType::Bare && key.type != TokenType::Quoted) {
                fail(key.position, QStringLiteral("expected a key"));
                break;
            }
            // A key without '=' is refused, so a plain list such as "{ 1 2 }" does not read: it
            // fails with "expected '=' after 1".
            const Token equals = next();
            if (equals.type == TokenType::Operator) {
                fail(equals.position,
                     QStringLiteral("operator %1 after %2").arg(equals.text, key.text));
                break;
            }
            if (equals.type != TokenType::Equals) {
                fail(equals.position, QStringLiteral("expected '=' after ") + key.text);
                break;
            }
            const Token value = next();
            Entry entry;
            entry.key = key.text;
            if (value.type == TokenType::Open) {
                entry.isBlock = true;
                // The inner call takes the block's closing brace with it, so this loop goes on
                // with the token after it.
                entry.children = readEntries(true);
            } else if (value.type == TokenType::Bare || value.type == TokenType::Quoted) {
                entry.value = value.text;
                entry.valueQuoted = value.type == TokenType::Quoted;
            } else {
                fail(value.position, QStringLiteral("expected a value for ") + key.text);
                break;
            }
            entries.append(entry);
        }
        return entries;
    }

    Token next()
    {
        skipSpaceAndComments();
        Token token;
        token.position = pos;
        // A new token has type End, and its position is the text's length, which is where an
        // unclosed block is reported.
        if (pos >= text.size())
            return token;
        const QChar ch = text.at(pos);
        if (ch == u'{' || ch == u'}' || ch == u';') {
            ++pos;
            token.type = ch == u'{' ? TokenType::Open
                                    : (ch == u'}' ? TokenType::Close : TokenType::Separator);
            return token;
        }
        if (isOperator(ch)) {
            // "=", or one of "==", "!=", "<", "<=", ">", ">=", "?=" and a lone '!' or '?'.
            token.text += text.at(pos++);
            if (pos < text.size() && text.at(pos) == u'=')
                token.text += text.at(pos++);
            // Two equals signs make one Operator token, so "a == b" is reported as an operator and
            // not as a missing value.
            token.type = token.text == u"=" ? TokenType::Equals : TokenType::Operator;
            return token;
        }
        if (ch == u'"')
            return quoted();
        // Every delimiter has been dealt with by now, so the loop takes at least one character and
        // reading always moves forward.
        token.type = TokenType::Bare;
        while (pos < text.size() && !isDelimiter(text.at(pos)))
            token.text += text.at(pos++);
        return token;
    }

    Token quoted()
    {
        Token token;
        token.type = TokenType::Quoted;
        // The position stays on the opening quote, for the unterminated error, while reading goes
        // on behind it.
        token.position = pos++;
        while (pos < text.size()) {
            const QChar ch = text.at(pos++);
            if (ch == u'"')
                return token;
            if (ch == u'\\') {
                // Only the two escapes the format knows; anything else is a
                // writer fault worth seeing.
                if (pos >= text.size() || (text.at(pos) != u'"' && text.at(pos) != u'\\')) {
                    // pos is already past the backslash, so pos - 1 points at the backslash
                    // itself.
                    fail(pos - 1, QStringLiteral("bad escape in quoted string"));
                    return token;
                }
                token.text += text.at(pos++);
                continue;
            }
            token.text += ch;
        }
        fail(token.position, QStringLiteral("unterminated quoted string"));
        return token;
    }

    void skipSpaceAndComments()
    {
        while (pos < text.size()) {
            if (text.at(pos).isSpace()) {
                ++pos;
            } else if (text.at(pos) == u'#') {
                // The line feed is left for the outer loop, which skips it as white space.
                while (pos < text.size() && text.at(pos) != u'\n')
                    ++pos;
            } else {
                break;
            }
        }
    }

    void fail(qsizetype at, const QString &message)
    {
        // The first error is the one kept. For the text: a "b the open string is reported at
        // offset 2, and the missing '=' that readEntries() then notices is dropped.
        if (error.isEmpty())
            error = QStringLiteral("offset %1: %2").arg(at).arg(message);
    }

    // Only a reference, so the text must outlive the Reader; read() uses its Reader up within one
    // expression.
    const QString &text;
    qsizetype pos = 0;
    QString error;
};

} // namespace

Result read(const QString &text)
{
    return Reader(text).readAll();
}

const Entry *child(const QList<Entry> &entries, const QString &key)
{
    // Looks at this level only; for a nested entry, call it again with the children. The pointer
    // leads into the caller's list and lasts only as long as that list is left unchanged.
    for (const Entry &entry : entries) {
        if (entry.key == key)
            return &entry;
    }
    return nullptr;
}

} // namespace ScriptReader
