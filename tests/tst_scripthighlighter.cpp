/*
 * Checks ScriptHighlighter by reading the format ranges it leaves in the layouts of text blocks.
 * The role tests colour a single line in a bare QTextDocument and look up the range of one part of
 * it. The last test attaches the highlighter to a visible editor and checks which blocks have been
 * coloured so far, so it needs a window on screen and a running event loop.
 */
#include "mainwindow/scripthighlighter.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

// Colours of the generated script: which part of a line gets which role.
class TestScriptHighlighter : public QObject
{
    Q_OBJECT

private slots:
    void roles_data();
    void roles();
    void textIsUntouched();
    void colorsOnlyWhatIsShown();
};

using Role = ScriptHighlighter::Role;
// Lets a Role travel through a test data column and QFETCH.
Q_DECLARE_METATYPE(Role)

void TestScriptHighlighter::roles_data()
{
    QTest::addColumn<QString>("line");
    // The part is searched from the left, so its first occurrence in the line must be the one that
    // is meant.
    QTest::addColumn<QString>("part");
    QTest::addColumn<Role>("role");
    QTest::newRow("header name") << "normandy_1 = {"
                                 << "normandy_1" << Role::Header;
    QTest::newRow("header brace") << "normandy_1 = {"
                                  << "{" << Role::Brace;
    QTest::newRow("key") << "\tname = Brenic"
                         << "name" << Role::Key;
    QTest::newRow("value") << "\tname = Brenic"
                           << "Brenic" << Role::Value;
    QTest::newRow("equals") << "\tname = Brenic"
                            << "=" << Role::Brace;
    // The line holds backslashes before its inner quotes, and the range must run from the outer
    // opening quote to the outer closing one.
    QTest::newRow("quoted value") << "\tname = \"Jean \\\"de\\\" Vries\""
                                  << "\"Jean \\\"de\\\" Vries\"" << Role::Quoted;
    QTest::newRow("yes") << "\tfemale = yes"
                         << "yes" << Role::Yes;
    QTest::newRow("birth date") << "\t1068.8.20 = { birth = yes }"
                                << "1068.8.20" << Role::Date;
    QTest::newRow("inner key") << "\t1068.8.20 = { birth = yes }"
                               << "birth" << Role::Key;
    QTest::newRow("wrong date text") << "\twrong.date.format = { add_spouse = artois_2 }"
                                     << "artois_2" << Role::Value;
    QTest::newRow("closing brace") << "}"
                                   << "}" << Role::Brace;
}

void TestScriptHighlighter::roles()
{
    QFETCH(QString, line);
    QFETCH(QString, part);
    QFETCH(Role, role);
    QTextDocument document;
    document.setPlainText(line);
    ScriptHighlighter highlighter(&document);
    // Colours at once; left alone, a syntax highlighter does its first pass later from the event
    // loop, which does not run here.
    highlighter.rehighlight();

    const int start = int(line.indexOf(part));
    QVERIFY(start >= 0);
    const QList<QTextLayout::FormatRange> ranges = document.firstBlock().layout()->formats();
    // These two roles have no range of their own to find. For Brenic, at 8 with length 6, a range
    // must end at 8 or before, or start at 14 or after.
    if (role == Role::Value || role == Role::Brace) {
        // Plain text: no range reaches into it.
        for (const QTextLayout::FormatRange &range : ranges)
            QVERIFY(range.start + range.length <= start || range.start >= start + part.size());
        return;
    }
    // Start and length must both fit, so a range that takes in a neighbouring space or splits the
    // part is not accepted. For the key name that is start 1, after the tab, and length 4.
    const auto range = std::find_if(ranges.cbegin(), ranges.cend(), [&](const auto &r) {
        return r.start == start && r.length == part.size();
    });
    QVERIFY2(range != ranges.cend(), qPrintable(part));
    // Compared with the highlighter's own format, so the colours can change without touching the
    // test.
    QCOMPARE(range->format.foreground(), highlighter.formatFor(role).foreground());
    QCOMPARE(range->format.fontWeight(), highlighter.formatFor(role).fontWeight());
}

void TestScriptHighlighter::textIsUntouched()
{
    const QString text = "a_1 = {\n\tname = \"x y\"\n\t1.2.3 = { birth = yes }\n}\n\n";
    QTextDocument document;
    document.setPlainText(text);
    ScriptHighlighter highlighter(&document);
    highlighter.rehighlight();
    QCOMPARE(document.toPlainText(), text);
}

namespace {

// Any range counts, whatever its colour. The test lines contain a key and a quoted value, so a
// block without ranges has not been coloured yet.
bool coloured(const QTextBlock &block)
{
    return !block.layout()->formats().isEmpty();
}

} // namespace

// In an editor, a rewrite of the whole text colours the lines in view and
// leaves the rest until they are scrolled to; a small edit out of view is
// coloured at once.
void TestScriptHighlighter::colorsOnlyWhatIsShown()
{
    QPlainTextEdit editor;
    editor.resize(400, 300);
    ScriptHighlighter *highlighter = new ScriptHighlighter(editor.document());
    highlighter->highlightShownIn(&editor);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));

    QString text;
    for (int i = 0; i < 3000; ++i)
        text += QStringLiteral("\tname = \"Name%1\"\n").arg(i);
    // Gives blocks 0 to 2999 with text and an empty block 3000 after the last line break.
    editor.setPlainText(text);
    QTRY_VERIFY(coloured(editor.document()->firstBlock()));
    QTextDocument *document = editor.document();
    // Block 2000 is the witness throughout: it lies far from the top, from the edit at 2500 and
    // from the end, so it must never be coloured.
    QVERIFY(!coloured(document->findBlockByNumber(2000)));

    QTextCursor far(document->findBlockByNumber(2500));
    far.insertText(QStringLiteral("\tculture = french\n"));
    // No event loop runs between the edit and this check, so the colouring must happen within the
    // edit. The inserted line is now block 2500 itself.
    QVERIFY(coloured(document->findBlockByNumber(2500)));
    QVERIFY(!coloured(document->findBlockByNumber(2000)));

    editor.verticalScrollBar()->setValue(editor.verticalScrollBar()->maximum());
    // The last block is empty and would never have a range, so the one before it is checked.
    QTRY_VERIFY(coloured(document->lastBlock().previous()));
    QVERIFY(!coloured(document->findBlockByNumber(2000)));
}

QTEST_MAIN(TestScriptHighlighter)
#include "tst_scripthighlighter.moc"
