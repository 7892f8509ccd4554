/*
 * Parses script text with ScriptDocument::parse() and checks the resulting tree, its offsets, the
 * decoded values, the comments and the error reports. The tree is a flat list of nodes linked by
 * index through firstChild and nextSibling, and the helpers walk it from firstTopLevel. One helper
 * turns the tree into a string to compare, the other checks that the statements' spans leave no
 * gap. The table-driven tests get their rows from the matching _data() slot, so the column names
 * there and the names in QFETCH must agree.
 */
#include "scriptfile/scriptdocument.h"

#include <QTest>

namespace {

// The tree in one line: statements as key, operator and value as written,
// blocks in braces, separated by single spaces.
QString printed(const ScriptDocument &doc, qint32 first)
{
    QStringList parts;
    // A negative index ends a sibling chain, so an empty document gives an empty string and "a =
    // {}" comes out as "a={}".
    for (qint32 i = first; i >= 0; i = doc.nodes.at(i).nextSibling) {
        const ScriptNode &node = doc.nodes.at(i);
        QString part;
        // List items have neither key nor operator: "{ 1 }" inside a block prints as its value
        // alone.
        if (node.hasKey())
            part = doc.key(node).toString() + doc.op(node).toString();
        // A block's children hang off firstChild, so the recursion goes as deep as the blocks
        // nest. A plain value is taken raw, with its quotes and backslashes, which lets a row tell
        // a quoted word from a bare one.
        if (node.isBlock())
            part += QLatin1Char('{') + printed(doc, node.firstChild) + QLatin1Char('}');
        else
            part += doc.rawValue(node).toString();
        parts.append(part);
    }
    return parts.join(QLatin1Char(' '));
}

// Statements tile the text: each starts where the one before it ended, the
// first right after the '{' (or the byte-order mark), so that writing the
// spans back gives the text again.
bool tiles(const ScriptDocument &doc, qint32 first, qint32 from, qint32 to, QString *where)
{
    qint32 cursor = from;
    for (qint32 i = first; i >= 0; i = doc.nodes.at(i).nextSibling) {
        const ScriptNode &node = doc.nodes.at(i);
        // A span may run past its value, since the blanks and comments up to the next statement
        // have to belong to some statement; it may not end before the value does.
        if (node.start != cursor || node.end < node.valueEnd || node.end > to) {
            *where = QStringLiteral("statement at %1 starts at %2, expected %3")
                         .arg(node.valueStart)
                         .arg(node.start)
                         .arg(cursor);
            return false;
        }
        // Children lie between the braces: valueStart is at the '{' and valueEnd is one past the
        // '}'. In "a = {}" these are 4 and 6, so the children get the empty range from 5 to 5. A
        // failing inner call has already filled in the message.
        if (node.isBlock() &&
            !tiles(doc, node.firstChild, node.valueStart + 1, node.valueEnd - 1, where))
            return false;
        cursor = node.end;
    }
    // Text between the last statement's end and the limit is not checked here; parsesTree() takes
    // it from the input when it rebuilds the text.
    return true;
}

} // namespace

class TestScriptParser : public QObject
{
    Q_OBJECT

private slots:
    void parsesTree_data();
    void parsesTree();
    void reportsError_data();
    void reportsError();
    void readsQuotedValues();
    void collectsComments();
};

// Rows pair an input with its tree in the form printed() gives. An empty tree still has to parse
// without error.
void TestScriptParser::parsesTree_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("tree");

    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("only a comment") << "# nothing here\n"
                                    << "";
    QTest::newRow("assignment") << "a = b"
                                << "a=b";
    QTest::newRow("every operator") << "a < 1 b <= 2 c > 3 d >= 4 e != 5 f ?= 6 g = 7 h == 8"
                                    << "a<1 b<=2 c>3 d>=4 e!=5 f?=6 g=7 h==8";
    // Operators need no blanks around them, so a word must stop where one begins: "z!=w" is three
    // parts. The row with "b!c" further down is the counterpart, where '!' has no '=' after it and
    // stays in the word.
    QTest::newRow("operators glued to words") << "age>=40 x?=y z!=w q==4"
                                              << "age>=40 x?=y z!=w q==4";
    QTest::newRow("no blanks at all") << "a=b c={d=e}"
                                      << "a=b c={d=e}";
    QTest::newRow("block over many lines") << "a = {\n\tb = {\n\t\tc = d\n\t}\n}\n"
                                           << "a={b={c=d}}";
    QTest::newRow("several statements on one line") << "a = { b = c d = e } f = g"
                                                    << "a={b=c d=e} f=g";
    QTest::newRow("quoted value with escapes") << "name = \"Jean \\\"le\\\" \\\\ Bon\""
                                               << "name=\"Jean \\\"le\\\" \\\\ Bon\"";
    QTest::newRow("quoted key") << "\"a b\" = c"
                                << "\"a b\"=c";
    QTest::newRow("string across lines") << "a = \"x\ny\""
                                         << "a=\"x\ny\"";
    QTest::newRow("comment after value") << "a = b # c = d\ne = f"
                                         << "a=b e=f";
    QTest::newRow("hash ends a word") << "a = b#c\nd = e"
                                      << "a=b d=e";
    // The first '}' belongs to the comment and the block is closed by the one on the next line.
    QTest::newRow("comment holding braces") << "a = { # }\n b = c }"
                                            << "a={b=c}";
    // The mark is built from its code point because it would be invisible in a literal. It must
    // not become part of the key "a".
    QTest::newRow("byte-order mark") << QString(QChar(0xFEFF)) + "a = b"
                                     << "a=b";
    QTest::newRow("CR LF") << "a = {\r\n\tb = c # x\r\n}\r\n"
                           << "a={b=c}";
    QTest::newRow("list block") << "color = { 255 128 0 }"
                                << "color={255 128 0}";
    QTest::newRow("list of blocks") << "a = { { 1 } { 2 } }"
                                    << "a={{1} {2}}";
    QTest::newRow("empty block") << "a = {}"
                                 << "a={}";
    QTest::newRow("date keys") << "1066.1.1 = { birth = yes }"
                               << "1066.1.1={birth=yes}";
    QTest::newRow("signed numbers and scripted values") << "x = -1.5 y = @value z = scope:target"
                                                        << "x=-1.5 y=@value z=scope:target";
    QTest::newRow("bang inside a word") << "a = b!c"
                                        << "a=b!c";
    QTest::newRow("no line break at the end") << "a = { b = c }   # done"
                                              << "a={b=c}";
}

void TestScriptParser::parsesTree()
{
    QFETCH(QString, input);
    QFETCH(QString, tree);

    const ScriptDocument doc = ScriptDocument::parse(input);
    QVERIFY2(doc.ok(), qPrintable(doc.error.text()));
    QCOMPARE(printed(doc, doc.firstTopLevel), tree);

    QString where;
    QVERIFY2(tiles(doc, doc.firstTopLevel, doc.bodyStart, qint32(input.size()), &where),
             qPrintable(where));
    // Puts the input together again from three parts: what precedes the body, the statements' own
    // spans, and what follows the last statement. With no statements at all, as for a lone
    // comment, "last" stays at bodyStart and the tail supplies the rest.
    QString rebuilt = input.left(doc.bodyStart);
    qint32 last = doc.bodyStart;
    for (qint32 i = doc.firstTopLevel; i >= 0; i = doc.nodes.at(i).nextSibling) {
        rebuilt += doc.source(doc.nodes.at(i));
        last = doc.nodes.at(i).end;
    }
    rebuilt += input.mid(last);
    QCOMPARE(rebuilt, input);

    // The same statements as a part of a longer text, read in place: the
    // text around them is not read, and the offsets are the longer text's.
    if (input.startsWith(QChar(0xFEFF)))
        return; // a byte-order mark leads only a whole text
    // Both neighbours would show if they were read: the first would add a statement to the tree,
    // and the second starts with a '}' that closes no block. The prefix is 15 characters long, so
    // the first statement of the part must start at 15 and not at 0.
    const QString before = QStringLiteral("before = { 1 }\n");
    const QString longer = before + input + QStringLiteral("\n} not = { read");
    const auto from = qint32(before.size());
    const auto to = qint32(before.size() + input.size());
    const ScriptDocument part = ScriptDocument::parse(longer, from, to);
    QVERIFY2(part.ok(), qPrintable(part.error.text()));
    QCOMPARE(printed(part, part.firstTopLevel), tree);
    QVERIFY2(tiles(part, part.firstTopLevel, from, to, &where), qPrintable(where));
}

// Lines and columns count from 1. The position is part of what is tested, because several errors
// are reported away from the place where the parser runs out of text.
void TestScriptParser::reportsError_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("message");

    // Braces that do not pair are reported where the lines' indentation
    // shows the brace missing, else at the brace left open.
    const QString unclosed = "expected '}' before end of file to close the block this '{' opens";
    QTest::newRow("unclosed block") << "a = {\n\tb = c\n" << 1 << 5 << unclosed;
    QTest::newRow("unclosed inner block")
        << "a = {\n\tb = { c = d\n}" << 3 << 1
        << "expected '}' before this line, to close the '{' on line 2, column 6";
    QTest::newRow("unclosed block before the next")
        << "a = {\n\tb = c\n\nd = {\n\te = f\n}\n"
        << 4 << 1 << "expected '}' before this line, to close the '{' on line 1, column 5";
    QTest::newRow("'{' inside a comment")
        << "1 = {\n\tname = a\n\t790 # note.1.1 = {\n\t\tbirth = yes\n\t}\n}\n2 = {\n\tname = "
           "b\n}\n"
        << 3 << 2
        << "expected '{' on this line: the next line is indented as inside a block (the '}' on "
           "line 6 then closes no block)";
    QTest::newRow("one '}' too many")
        << "a = {\n\tb = c\n\t}\n\td = e\n}\nf = { }\n"
        << 3 << 2
        << "this '}' closes the block opened on line 1 but is indented as inside it: one '}' too "
           "many, or a '{' missing above it (the '}' on line 5 then closes no block)";
    QTest::newRow("value on a line of its own tells nothing") << "a = {\n\tb =\n\t\tc\n"
                                                              << 1 << 5 << unclosed;
    QTest::newRow("spaces among tabs tell nothing") << "a = {\n\tb = {\n\t\tc = d\n    }\n"
                                                    << 1 << 5 << unclosed;
    QTest::newRow("stray closing brace")
        << "a = b\n}" << 2 << 1 << "expected a key or end of file, found '}' with no block open";
    // The position is one past the last character: the text has three columns and the error is at
    // the fourth.
    QTest::newRow("value missing at the end")
        << "a =" << 1 << 4 << "expected a value after '=', found end of file";
    QTest::newRow("operator as value")
        << "a = = b" << 1 << 5 << "expected a value after '=', found '='";
    QTest::newRow("closing brace as value")
        << "a = { b = }" << 1 << 11 << "expected a value after '=', found '}'";
    QTest::newRow("key missing") << "= b" << 1 << 1 << "expected a key before '='";
    QTest::newRow("key missing after a list block")
        << "{ 1 } >= 2" << 1 << 7 << "expected a key before '>='";
    QTest::newRow("unterminated string")
        << "a = \"abc\nb = c" << 1 << 5 << "expected '\"' to close this string before end of file";
    QTest::newRow("escaped quote does not close")
        << "a = \"x\\\"" << 1 << 5 << "expected '\"' to close this string before end of file";
    QTest::newRow("column after a byte-order mark")
        << QString(QChar(0xFEFF)) + "}" << 1 << 1
        << "expected a key or end of file, found '}' with no block open";
    QTest::newRow("CR LF lines") << "a = b\r\nc = \r\n}" << 3 << 1
                                 << "expected a value after '=', found '}'";
    QTest::newRow("tabs count one column") << "\t\t= x" << 1 << 3 << "expected a key before '='";
    // The first '{' is in column 3, so column 503 is the 501st brace: 500 levels are accepted and
    // the next one is refused. The limit also bounds the recursion of code that walks the tree,
    // such as printed().
    QTest::newRow("nesting too deep")
        << "a=" + QString(600, QLatin1Char('{')) << 1 << 503 << "blocks nested too deeply";
}

void TestScriptParser::reportsError()
{
    QFETCH(QString, input);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, message);

    const ScriptDocument doc = ScriptDocument::parse(input);
    QVERIFY(!doc.ok());
    QCOMPARE(doc.error.message, message);
    QCOMPARE(doc.error.line, line);
    QCOMPARE(doc.error.column, column);
    QCOMPARE(doc.error.text(),
             QStringLiteral("line %1, column %2: %3").arg(line).arg(column).arg(message));
    // A failed parse hands out no partial tree, so callers cannot mistake the statements before
    // the error for the whole text.
    QVERIFY(doc.nodes.isEmpty());
}

void TestScriptParser::readsQuotedValues()
{
    // The parser sees a backslash followed by the letter n, not a line break, since the C++
    // literal doubles the backslash. The second statement follows on the same line and has a
    // quoted key.
    const ScriptDocument doc =
        ScriptDocument::parse("a = \"say \\\"hi\\\" \\\\ back\\n\" \"b c\" = plain");
    QVERIFY(doc.ok());
    const ScriptNode &first = doc.nodes.at(doc.firstTopLevel);
    const ScriptNode &second = doc.nodes.at(first.nextSibling);
    // Only \" and \\ are escapes; any other backslash stays.
    QCOMPARE(doc.value(first), QStringLiteral("say \"hi\" \\ back\\n"));
    QCOMPARE(doc.keyText(second), QStringLiteral("b c"));
    QCOMPARE(doc.value(second), QStringLiteral("plain"));
}

void TestScriptParser::collectsComments()
{
    // The quoted "#not" is a key and no comment. "#e }" takes the brace with it, so the block
    // closes on the next line, and "# d" must come back without the carriage return that follows
    // it.
    const ScriptDocument doc = ScriptDocument::parse("# a\nb = c # d\r\n\"#not\" = { #e }\n} #f");
    QVERIFY(doc.ok());
    // The views refer to text they do not own, so doc has to stay alive until they are copied into
    // strings below.
    const QList<QStringView> comments = doc.comments();
    QStringList texts;
    for (const QStringView comment : comments)
        texts.append(comment.toString());
    QCOMPARE(texts, QStringList({"# a", "# d", "#e }", "#f"}));
}

// No widgets or fonts are needed here, so the test runs on a core application without a display.
QTEST_GUILESS_MAIN(TestScriptParser)
#include "tst_scriptparser.moc"
