#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// One statement of a script: "key op value", or a lone value inside a list
// block ("{ 1 2 3 }"). All positions are offsets into ScriptDocument::text.
// The span [start, end) covers the statement with its trivia: the comments
// and blank lines before it and the rest of its last line, so consecutive
// statements tile the text without gaps.
struct ScriptNode
{
    enum class ValueKind : quint8 { Word, String, Block };

    qint32 start = 0;
    qint32 keyStart = -1; // -1 for a lone value
    qint32 keyEnd = -1;
    qint32 opStart = -1;
    qint32 opEnd = -1;
    qint32 valueStart = 0; // a block runs from its '{' to just past its '}'
    qint32 valueEnd = 0;
    qint32 end = 0;
    qint32 firstChild = -1; // of a block, into ScriptDocument::nodes
    qint32 nextSibling = -1;
    ValueKind valueKind = ValueKind::Word;
    bool keyQuoted = false;

    bool hasKey() const { return keyStart >= 0; }
    bool isBlock() const { return valueKind == ValueKind::Block; }
};

struct ScriptError
{
    qint32 offset = -1; // -1: no error
    int line = 0;       // 1-based
    int column = 0;     // 1-based, in UTF-16 units, a byte-order mark not counted
    QString message;

    bool isError() const { return offset >= 0; }
    // "line 12, column 5: expected '}' before end of file"
    QString text() const;
};

// The full-fidelity tree of one script text. Nodes are kept in one flat list
// in document order; a block's children are linked through nextSibling.
class ScriptDocument
{
public:
    static ScriptDocument parse(const QString &text);
    // Only the statements in [from, to) of text, as though the rest were not
    // there (a byte-order mark counts only at 0); the text is shared, not
    // copied, and every offset is one into the whole of it.
    static ScriptDocument parse(const QString &text, qint32 from, qint32 to);

    QString text;
    QList<ScriptNode> nodes;
    qint32 firstTopLevel = -1;
    qint32 bodyStart = 0; // past a byte-order mark, or where a part parsed starts
    ScriptError error;

    bool ok() const { return !error.isError(); }
    bool hasByteOrderMark() const { return !text.isEmpty() && text.front() == QChar(0xFEFF); }

    QStringView span(qint32 start, qint32 end) const
    {
        return QStringView(text).mid(start, end - start);
    }
    QStringView key(const ScriptNode &node) const { return span(node.keyStart, node.keyEnd); }
    QStringView op(const ScriptNode &node) const { return span(node.opStart, node.opEnd); }
    // The value as written, quotes and escapes included.
    QStringView rawValue(const ScriptNode &node) const
    {
        return span(node.valueStart, node.valueEnd);
    }
    // A word as written, a string without its quotes and escapes.
    QString value(const ScriptNode &node) const;
    // The key likewise.
    QString keyText(const ScriptNode &node) const;
    QStringView source(const ScriptNode &node) const { return span(node.start, node.end); }

    bool isAssignment(const ScriptNode &node) const
    {
        return node.hasKey() && node.opEnd - node.opStart == 1 && text.at(node.opStart) == u'=';
    }

    // The last top-level "key = { ... }" statement, or -1: in a character's
    // text, its block (whatever came before it rode along).
    qint32 lastTopLevelBlock() const;

    // Every comment, '#' included, in text order.
    QList<QStringView> comments() const;

    // Line and column of an offset.
    void locate(qint32 offset, int *line, int *column) const;

    static QString unquote(QStringView quoted);
};
