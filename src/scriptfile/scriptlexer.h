#pragma once

#include <QString>

// Splits brace-and-equals script text into tokens. Blanks, line breaks,
// comments and a leading byte-order mark are trivia: the lexer steps over
// them, and whatever lies between two tokens is exactly the trivia between
// them, so no byte of the text is lost. Tokens are offsets into the text.
class ScriptLexer
{
public:
    enum class Kind : quint8 {
        End,
        Word,   // a bare word: 1066.1.1, normandy_1, @var, yes
        String, // a quoted string, quotes included
        Operator,
        Open,
        Close,
        UnterminatedString,
    };

    struct Token
    {
        Kind kind = Kind::End;
        qint32 start = 0;
        qint32 end = 0;
    };

    explicit ScriptLexer(QStringView text, qint32 from = 0);

    Token next();
    qint32 position() const { return pos; }

    // Offset just past the trivia on the rest of the line that ends at `from`:
    // blanks, one comment and the line break. Stops before blanks that lead to
    // another token on the same line, which belong to that token instead.
    static qint32 endOfTrailingTrivia(QStringView text, qint32 from);

    static bool isBlank(QChar ch) { return ch == u' ' || ch == u'\t' || ch == u'\r'; }

private:
    void skipTrivia();

    const QChar *data;
    qint32 size;
    qint32 pos;
};
