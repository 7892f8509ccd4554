#include "scriptfile/scriptdocument.h"

#include "scriptfile/scriptlexer.h"

namespace {

using Kind = ScriptLexer::Kind;
using Token = ScriptLexer::Token;

QString describe(QStringView text, const Token &token)
{
    switch (token.kind) {
    case Kind::End:
        return QStringLiteral("end of file");
    case Kind::Open:
        return QStringLiteral("'{'");
    case Kind::Close:
        return QStringLiteral("'}'");
    default:
        break;
    }
    QStringView shown = text.mid(token.start, token.end - token.start);
    const qsizetype lineBreak = shown.indexOf(u'\n');
    if (lineBreak >= 0)
        shown = shown.left(lineBreak);
    if (shown.size() > 40)
        return QLatin1Char('\'') + shown.left(40).toString() + QStringLiteral("...'");
    return QLatin1Char('\'') + shown.toString() + QLatin1Char('\'');
}

// Where a file whose braces do not pair went wrong, by its indentation: the
// first line, in [from, to), indented otherwise than the lines before it
// indent the blocks open there. A statement indented deeper than its block
// says a '{' is missing on the line above; a '}' so, that it is one too many
// (or a '{' is missing further up); a line indented as an outer block, that
// a '}' is missing before it. Lines that continue a statement, and
// indentation that neither contains the expected one nor is contained in it,
// tell nothing. An offset of -1 when no line stands out.
ScriptError misalignedLine(const ScriptDocument &doc, QStringView text, qint32 from, qint32 to)
{
    ScriptError found;
    QList<qint32> open;          // offsets of the '{' still open
    QList<QStringView> indentOf; // by depth, as first seen
    QList<qint32> lineStarts;    // statements that begin a line
    ScriptLexer lexer(text, from);
    Kind before = Kind::End;
    for (;;) {
        const Token token = lexer.next();
        if (token.kind == Kind::End || token.start >= to)
            break;
        qint32 lineStart = token.start;
        while (lineStart > doc.bodyStart && ScriptLexer::isBlank(text[lineStart - 1]))
            --lineStart;
        const bool startsLine = lineStart == doc.bodyStart || text[lineStart - 1] == u'\n';
        const qsizetype depth = token.kind == Kind::Close ? open.size() - 1 : open.size();
        if (startsLine && before != Kind::Operator && token.kind != Kind::Operator && depth >= 0) {
            const QStringView indent = text.mid(lineStart, token.start - lineStart);
            if (depth < indentOf.size() && indent != indentOf.at(depth)) {
                const QStringView known = indentOf.at(depth);
                int line, column;
                if (indent.startsWith(known) && token.kind == Kind::Close) {
                    // No deeper line came before: more likely one '}' too
                    // many than a '{' missing.
                    doc.locate(open.last(), &line, &column);
                    found.offset = token.start;
                    found.message = QStringLiteral("this '}' closes the block opened on line %1 "
                                                   "but is indented as inside it: one '}' too "
                                                   "many, or a '{' missing above it")
                                        .arg(line);
                    return found;
                } else if (indent.startsWith(known) && !lineStarts.isEmpty()) {
                    found.offset = lineStarts.last();
                    found.message = QStringLiteral(
                        "expected '{' on this line: the next line is indented as inside a block");
                    return found;
                } else if (known.startsWith(indent) && !open.isEmpty()) {
                    doc.locate(open.last(), &line, &column);
                    found.offset = token.start;
                    found.message = QStringLiteral("expected '}' before this line, to close the "
                                                   "'{' on line %1, column %2")
                                        .arg(line)
                                        .arg(column);
                    return found;
                }
            } else if (depth == indentOf.size()) {
                indentOf.append(indent);
            }
            lineStarts.append(token.start);
        }
        if (token.kind == Kind::Open) {
            open.append(token.start);
        } else if (token.kind == Kind::Close) {
            if (open.isEmpty())
                break;
            open.removeLast();
        }
        before = token.kind;
    }
    return found;
}

// Recursive descent over the lexer with one token of look-ahead. Each block
// nests one call deeper; nesting is bounded so that a hostile file cannot
// exhaust the stack.
class Parser
{
public:
    // Reads text, a leading part of the document's text.
    Parser(ScriptDocument &document, QStringView text)
        : doc(document)
        , text(text)
        , lexer(text, document.bodyStart)
        , topLevelStart(document.bodyStart)
    {
        advance();
    }

    void parseDocument() { doc.firstTopLevel = parseStatements(doc.bodyStart, false, nullptr); }

private:
    static constexpr int maxDepth = 500;

    void advance() { current = lexer.next(); }

    void fail(qint32 offset, const QString &message)
    {
        if (doc.error.isError())
            return;
        doc.error.offset = offset;
        doc.error.message = message;
    }

    // Parses statements up to the end of the text, or up to and including
    // the '}' of the enclosing block. Returns the first one's index.
    qint32 parseStatements(qint32 cursor, bool inBlock, qint32 *closeEnd)
    {
        qint32 first = -1;
        qint32 previous = -1;
        const qint32 openAt = inBlock ? cursor - 1 : -1;
        while (!doc.error.isError()) {
            if (current.kind == Kind::End) {
                if (inBlock) {
                    // Reported where the brace went missing when the lines
                    // show it, else at the brace left open.
                    const ScriptError cause =
                        misalignedLine(doc, text, topLevelStart, current.start);
                    if (cause.isError())
                        fail(cause.offset, cause.message);
                    else
                        fail(openAt, QStringLiteral("expected '}' before end of file to close "
                                                    "the block this '{' opens"));
                }
                break;
            }
            if (current.kind == Kind::Close) {
                if (!inBlock) {
                    // The block before it was closed too early: by its lines,
                    // where a '{' went missing.
                    const ScriptError cause =
                        misalignedLine(doc, text, topLevelStart, current.start);
                    int line, column;
                    doc.locate(current.start, &line, &column);
                    if (cause.isError())
                        fail(cause.offset,
                             cause.message +
                                 QStringLiteral(" (the '}' on line %1 then closes no block)")
                                     .arg(line));
                    else
                        fail(current.start,
                             QStringLiteral(
                                 "expected a key or end of file, found '}' with no block open"));
                    break;
                }
                *closeEnd = current.end;
                advance();
                break;
            }
            // A '}' with no block open is looked for in the last block
            // read, a block left open in the one being read.
            const qint32 lastBlockStart = topLevelStart;
            if (!inBlock)
                topLevelStart = current.start;
            const qint32 index = parseStatement(cursor);
            if (index < 0)
                break;
            if (!inBlock && !doc.nodes.at(index).isBlock())
                topLevelStart = lastBlockStart;
            if (previous < 0)
                first = index;
            else
                doc.nodes[previous].nextSibling = index;
            previous = index;
            cursor = doc.nodes[index].end;
        }
        return first;
    }

    // Reads a value at the current token into node; false after an error.
    // op is the operator before the value, or null where a key may stand.
    bool parseValue(ScriptNode &node, qint32 index, const Token *op)
    {
        switch (current.kind) {
        case Kind::Word:
        case Kind::String:
            node.valueKind = current.kind == Kind::Word ? ScriptNode::ValueKind::Word
                                                        : ScriptNode::ValueKind::String;
            node.valueStart = current.start;
            node.valueEnd = current.end;
            advance();
            return true;
        case Kind::Open: {
            if (++depth > maxDepth) {
                fail(current.start, QStringLiteral("blocks nested too deeply"));
                return false;
            }
            node.valueKind = ScriptNode::ValueKind::Block;
            node.valueStart = current.start;
            const qint32 inside = current.end;
            advance();
            qint32 closeEnd = -1;
            // The node may move when the list grows: write through the index.
            const qint32 firstChild = parseStatements(inside, true, &closeEnd);
            --depth;
            if (doc.error.isError())
                return false;
            doc.nodes[index].firstChild = firstChild;
            doc.nodes[index].valueEnd = closeEnd;
            return true;
        }
        case Kind::UnterminatedString:
            fail(current.start,
                 QStringLiteral("expected '\"' to close this string before end of file"));
            return false;
        default:
            fail(current.start, QStringLiteral("expected a value %1, found %2")
                                    .arg(op ? QStringLiteral("after ") + describe(text, *op)
                                            : QStringLiteral("or a key"),
                                         describe(text, current)));
            return false;
        }
    }

    qint32 parseStatement(qint32 cursor)
    {
        if (current.kind == Kind::Operator) {
            fail(current.start,
                 QStringLiteral("expected a key before %1").arg(describe(text, current)));
            return -1;
        }
        const qint32 index = qint32(doc.nodes.size());
        doc.nodes.append(ScriptNode());
        doc.nodes[index].start = cursor;

        if (current.kind == Kind::Word || current.kind == Kind::String) {
            const Token first = current;
            advance();
            if (current.kind == Kind::Operator) {
                ScriptNode &node = doc.nodes[index];
                node.keyStart = first.start;
                node.keyEnd = first.end;
                node.keyQuoted = first.kind == Kind::String;
                node.opStart = current.start;
                node.opEnd = current.end;
                const Token op = current;
                advance();
                ScriptNode copy = node;
                if (!parseValue(copy, index, &op))
                    return -1;
                keepValue(index, copy);
            } else {
                ScriptNode &node = doc.nodes[index];
                node.valueKind = first.kind == Kind::Word ? ScriptNode::ValueKind::Word
                                                          : ScriptNode::ValueKind::String;
                node.valueStart = first.start;
                node.valueEnd = first.end;
            }
        } else {
            ScriptNode copy = doc.nodes[index];
            if (!parseValue(copy, index, nullptr))
                return -1;
            keepValue(index, copy);
        }
        ScriptNode &node = doc.nodes[index];
        node.end = ScriptLexer::endOfTrailingTrivia(text, node.valueEnd);
        return index;
    }

    // parseValue filled a copy; blocks already stored their children and end
    // through the index, scalars only in the copy.
    void keepValue(qint32 index, const ScriptNode &copy)
    {
        ScriptNode &node = doc.nodes[index];
        node.valueKind = copy.valueKind;
        node.valueStart = copy.valueStart;
        if (copy.valueKind != ScriptNode::ValueKind::Block)
            node.valueEnd = copy.valueEnd;
    }

    ScriptDocument &doc;
    QStringView text;
    ScriptLexer lexer;
    Token current;
    int depth = 0;
    qint32 topLevelStart; // the first token of the last top-level block statement
};

} // namespace

QString ScriptError::text() const
{
    return QStringLiteral("line %1, column %2: %3").arg(line).arg(column).arg(message);
}

ScriptDocument ScriptDocument::parse(const QString &text)
{
    return parse(text, 0, qint32(text.size()));
}

ScriptDocument ScriptDocument::parse(const QString &text, qint32 from, qint32 to)
{
    ScriptDocument doc;
    doc.text = text;
    doc.bodyStart = from;
    if (from == 0 && to > 0 && text.at(0) == QChar(0xFEFF))
        doc.bodyStart = 1;
    // A rough guess from typical character files keeps the list from
    // growing in many steps.
    doc.nodes.reserve((to - from) / 24 + 4);
    Parser parser(doc, QStringView(text).left(to));
    parser.parseDocument();
    if (doc.error.isError()) {
        doc.nodes.clear();
        doc.firstTopLevel = -1;
        doc.locate(doc.error.offset, &doc.error.line, &doc.error.column);
    }
    return doc;
}

void ScriptDocument::locate(qint32 offset, int *line, int *column) const
{
    int lines = 1;
    qint32 lineStart = 0;
    const QChar *data = text.constData();
    for (qint32 i = 0; i < offset && i < text.size(); ++i) {
        if (data[i] == u'\n') {
            ++lines;
            lineStart = i + 1;
        }
    }
    if (lineStart == 0 && hasByteOrderMark())
        lineStart = 1;
    *line = lines;
    *column = int(offset - lineStart) + 1;
}

QString ScriptDocument::unquote(QStringView quoted)
{
    QStringView inner = quoted.mid(1, quoted.size() - 2);
    if (!inner.contains(u'\\'))
        return inner.toString();
    QString result;
    result.reserve(inner.size());
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const QChar ch = inner[i];
        if (ch == u'\\' && i + 1 < inner.size() && (inner[i + 1] == u'"' || inner[i + 1] == u'\\'))
            result += inner[++i];
        else
            result += ch;
    }
    return result;
}

QString ScriptDocument::value(const ScriptNode &node) const
{
    if (node.valueKind == ScriptNode::ValueKind::String)
        return unquote(rawValue(node));
    return rawValue(node).toString();
}

QString ScriptDocument::keyText(const ScriptNode &node) const
{
    if (node.keyQuoted)
        return unquote(key(node));
    return key(node).toString();
}

QList<QStringView> ScriptDocument::comments() const
{
    // The lexer skips them; step from token to token and look in between.
    QList<QStringView> found;
    ScriptLexer lexer(text, bodyStart);
    qint32 gapStart = bodyStart;
    for (;;) {
        const ScriptLexer::Token token = lexer.next();
        const QStringView gap = span(gapStart, token.start);
        for (qsizetype i = 0; i < gap.size(); ++i) {
            if (gap[i] != u'#')
                continue;
            qsizetype end = gap.indexOf(u'\n', i);
            if (end < 0)
                end = gap.size();
            QStringView comment = gap.mid(i, end - i);
            if (comment.endsWith(u'\r'))
                comment.chop(1);
            found.append(comment);
            i = end;
        }
        if (token.kind == ScriptLexer::Kind::End ||
            token.kind == ScriptLexer::Kind::UnterminatedString)
            break;
        gapStart = token.end;
    }
    return found;
}

qint32 ScriptDocument::lastTopLevelBlock() const
{
    qint32 block = -1;
    for (qint32 i = firstTopLevel; i >= 0; i = nodes.at(i).nextSibling) {
        if (isAssignment(nodes.at(i)) && nodes.at(i).isBlock())
            block = i;
    }
    return block;
}
