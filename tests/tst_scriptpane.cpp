/*
 * Compares editors that use QuickClicks, SheetLayout and ScriptHighlighter with reference editors
 * given the same text, size and input. Clicks are compared by the resulting cursor, layouts by
 * block heights, scroll ranges and a pixel image of the viewport. The repaint test records the
 * paint events of a coloured pane during one edit and then compares it with a freshly built pane.
 * Gestures and edits are passed as functions in the data rows, so both sides get exactly the same
 * treatment.
 */
#include "mainwindow/quickclicks.h"
#include "mainwindow/scripthighlighter.h"
#include "mainwindow/sheetlayout.h"

#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <functional>
#include <memory>

namespace {

QString sampleText()
{
    QString text;
    // Each round adds five lines, the last one blank, so the text has 300 lines and an empty block
    // at the end. arg() fills in every %1 of the pattern at once.
    for (int i = 1; i <= 60; ++i)
        text += QStringLiteral("house_%1 = {\n\tname = Name%1\n\tdna = house_%1\n}\n\n").arg(i);
    return text;
}

// Two editors with the same text, side by side in size and font.
struct EditorPair
{
    // The reference: it stays a bare QPlainTextEdit, and only ours gets the part under test.
    std::unique_ptr<QPlainTextEdit> plain = std::make_unique<QPlainTextEdit>();
    std::unique_ptr<QPlainTextEdit> ours = std::make_unique<QPlainTextEdit>();

    void show(const QString &text)
    {
        // Both get the same size, since wrapping and scroll ranges depend on it and the images
        // could not match otherwise.
        for (QPlainTextEdit *editor : {plain.get(), ours.get()}) {
            editor->setPlainText(text);
            editor->resize(300, 240);
            editor->show();
        }
        QVERIFY(QTest::qWaitForWindowExposed(plain.get()));
        QVERIFY(QTest::qWaitForWindowExposed(ours.get()));
    }
};

QString cursorText(const QPlainTextEdit &editor)
{
    // The anchor is included because the same selection made in the other direction reacts
    // differently to the next shift click.
    const QTextCursor cursor = editor.textCursor();
    return QStringLiteral("%1-%2 \"%3\"")
        .arg(cursor.anchor())
        .arg(cursor.position())
        .arg(cursor.selectedText());
}

} // namespace

// The script pane's own handling: plain clicks placed without the editor's
// walk over every block, and the layout of its blocks. Both must behave
// exactly as a bare QPlainTextEdit does.
class TestScriptPane : public QObject
{
    Q_OBJECT

private slots:
    void clicksAsTheEditorDoes_data();
    void clicksAsTheEditorDoes();
    void layoutAsTheEditorDoes_data();
    void layoutAsTheEditorDoes();
    void editRepaintsItsLine_data();
    void editRepaintsItsLine();
};

using Gesture = std::function<void(QWidget *viewport, QPoint at, QPoint other)>;
// Allows the std::function to be a column of test data.
Q_DECLARE_METATYPE(Gesture)

void TestScriptPane::clicksAsTheEditorDoes_data()
{
    QTest::addColumn<Gesture>("gesture");
    // Each starts with the cursor placed on another line by a click.
    QTest::newRow("click") << Gesture([](QWidget *viewport, QPoint at, QPoint) {
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    });
    QTest::newRow("shift click") << Gesture([](QWidget *viewport, QPoint at, QPoint) {
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, at);
    });
    QTest::newRow("drag") << Gesture([](QWidget *viewport, QPoint at, QPoint other) {
        QTest::mousePress(viewport, Qt::LeftButton, {}, at);
        // The stop halfway makes the drag more than one jump, so the selection has to follow while
        // it grows.
        QTest::mouseMove(viewport, (at + other) / 2);
        QTest::mouseMove(viewport, other);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, other);
    });
    QTest::newRow("double click") << Gesture([](QWidget *viewport, QPoint at, QPoint) {
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    });
    QTest::newRow("triple click") << Gesture([](QWidget *viewport, QPoint at, QPoint) {
        // Qt takes a press soon after a double click, at the same place, as the third click, which
        // selects the whole block.
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    });
    QTest::newRow("click into the selection")
        << Gesture([](QWidget *viewport, QPoint at, QPoint other) {
               QTest::mousePress(viewport, Qt::LeftButton, {}, at);
               QTest::mouseMove(viewport, other);
               QTest::mouseRelease(viewport, Qt::LeftButton, {}, other);
               // Waits until the next press can no longer count as part of a double click. That
               // press falls halfway between the ends of the drag, inside the selection, where an
               // editor must not move the cursor at once because a drag of the text might begin.
               QTest::qWait(QApplication::doubleClickInterval() + 50);
               QTest::mouseClick(viewport, Qt::LeftButton, {}, (at + other) / 2);
           });
    QTest::newRow("right press") << Gesture([](QWidget *viewport, QPoint at, QPoint) {
        QTest::mousePress(viewport, Qt::RightButton, {}, at);
        QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
    });
}

void TestScriptPane::clicksAsTheEditorDoes()
{
    QFETCH(Gesture, gesture);
    EditorPair editors;
    // The right press should only show what happens to the cursor; a context menu would open its
    // own event loop or take the mouse.
    editors.ours->setContextMenuPolicy(Qt::NoContextMenu);
    editors.plain->setContextMenuPolicy(Qt::NoContextMenu);
    // Installed on ours alone; plain goes on handling its clicks itself.
    new QuickClicks(editors.ours.get());
    editors.show(sampleText());

    for (QPlainTextEdit *editor : {editors.plain.get(), editors.ours.get()}) {
        QWidget *viewport = editor->viewport();
        const QPoint start(20, 10);
        // Measured in lines so that the points hit the same lines with any font: with a spacing of
        // 16, at lies at y = 84 and other at y = 132.
        const QPoint at(60, 5 * editor->fontMetrics().lineSpacing() + 4);
        const QPoint other(40, 8 * editor->fontMetrics().lineSpacing() + 4);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, start);
        // Without the pause the first press of the gesture could be taken for the second click of
        // a double click.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        gesture(viewport, at, other);
    }
    QCOMPARE(cursorText(*editors.ours), cursorText(*editors.plain));
    // Guards against a false match: if no event had reached the editors, both cursors would still
    // stand at 0 and compare equal.
    QVERIFY(editors.ours->textCursor().position() > 0);
}

using Edit = std::function<void(QTextDocument *document)>;
Q_DECLARE_METATYPE(Edit)

namespace {

// Replaces length characters at position with text, as one edit.
Edit replacing(int position, int length, const QString &text)
{
    // Captured by value, because the function is called long after the data row was built. The
    // positions count in the text of sampleText().
    return [=](QTextDocument *document) {
        QTextCursor cursor(document);
        cursor.setPosition(position);
        cursor.setPosition(position + length, QTextCursor::KeepAnchor);
        cursor.insertText(text);
    };
}

} // namespace

void TestScriptPane::layoutAsTheEditorDoes_data()
{
    QTest::addColumn<Edit>("edit");
    const QString text = sampleText();
    // The first match is in house 3, so name + 4 is the digit and name + 5 the end of that line.
    const int name = int(text.indexOf(QStringLiteral("Name3")));
    QTest::newRow("typing") << replacing(name + 5, 0, QStringLiteral("a"));
    QTest::newRow("backspace") << replacing(name + 4, 1, QString());
    // The ten characters run from the 3 over the line break to the h of house_3. One break goes
    // and one comes, so the number of blocks stays while two of them change.
    QTest::newRow("two lines, as many lines")
        << replacing(name + 4, 10, QStringLiteral("xx\n\tdnb"));
    QTest::newRow("a new line") << replacing(name + 5, 0, QStringLiteral("\n\tadded = yes"));
    // The 20 characters after Name3 hold four line breaks and end with the h of house_4, so the
    // document becomes four blocks shorter and two lines merge into one.
    QTest::newRow("a line less") << replacing(name + 5, 20, QString());
    // The space offers a place to break the line; the row with 400 letters has none, so there the
    // word itself must be broken.
    QTest::newRow("a line wraps") << replacing(name + 5, 0,
                                               QString(20, QLatin1Char('w')) + QLatin1Char(' ') +
                                                   QString(30, QLatin1Char('v')));
    QTest::newRow("a word too long") << replacing(name + 5, 0, QString(400, QLatin1Char('w')));
    QTest::newRow("everything") << Edit(
        [](QTextDocument *document) { document->setPlainText(QStringLiteral("short\ntext\n")); });
}

void TestScriptPane::layoutAsTheEditorDoes()
{
    QFETCH(Edit, edit);
    EditorPair editors;
    auto *document = new QTextDocument(editors.ours.get());
    // The order matters: QPlainTextEdit accepts a document only if its layout is already a
    // QPlainTextDocumentLayout, so the layout is set before setDocument. The font is passed on by
    // hand because a document made separately does not start with the editor's.
    auto *layout = new SheetLayout(document);
    layout->setEditor(editors.ours.get());
    document->setDocumentLayout(layout);
    document->setDefaultFont(editors.ours->font());
    editors.ours->setDocument(document);
    editors.show(sampleText());

    // The long word first, so that the widest line is one to shrink later.
    for (int round = 0; round < 2; ++round) {
        for (QPlainTextEdit *editor : {editors.plain.get(), editors.ours.get()}) {
            edit(editor->document());
            // Scrolls to a third of the range, so that the view starts in the middle of the text
            // and the second round edits while scrolled.
            editor->verticalScrollBar()->setValue(editor->verticalScrollBar()->maximum() / 3);
        }
        QTest::qWait(20);
        QTextBlock mine = editors.ours->document()->firstBlock();
        QTextBlock theirs = editors.plain->document()->firstBlock();
        // Walks both documents in step, so a wrong height shows at its own block and not just in
        // the sum.
        for (; mine.isValid() && theirs.isValid(); mine = mine.next(), theirs = theirs.next()) {
            QCOMPARE(
                editors.ours->document()->documentLayout()->blockBoundingRect(mine).height(),
                editors.plain->document()->documentLayout()->blockBoundingRect(theirs).height());
        }
        // Both must run out together; a block left on one side would mean that the documents
        // differ in length.
        QVERIFY(!mine.isValid() && !theirs.isValid());
        // lineCount counts the lines after wrapping, not the blocks, so it shows a wrap that one
        // side missed.
        QCOMPARE(editors.ours->document()->lineCount(), editors.plain->document()->lineCount());
        QCOMPARE(editors.ours->verticalScrollBar()->maximum(),
                 editors.plain->verticalScrollBar()->maximum());
        // This range follows the widest line, which a layout has to find anew when that line
        // shrinks.
        QCOMPARE(editors.ours->horizontalScrollBar()->maximum(),
                 editors.plain->horizontalScrollBar()->maximum());
        const QImage mineShown = editors.ours->viewport()->grab().toImage();
        const QImage theirsShown = editors.plain->viewport()->grab().toImage();
        QCOMPARE(mineShown, theirsShown);
    }
}

// The area of the paints a widget gets.
class PaintedArea : public QObject
{
public:
    // Recording starts with the construction, so make it only after the widget has had its first
    // paints.
    explicit PaintedArea(QWidget *widget) { widget->installEventFilter(this); }
    QRegion area;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            area += static_cast<QPaintEvent *>(event)->region();
        // Returning false lets the event go on to the widget, which is therefore painted as usual.
        return false;
    }
};

void TestScriptPane::editRepaintsItsLine_data()
{
    QTest::addColumn<Edit>("edit");
    const QString text = sampleText();
    // The three edits stay within the line of Name3, the twelfth of the text, which has to be in
    // view for a paint to come at all.
    const int name = int(text.indexOf(QStringLiteral("Name3\n")));
    QTest::newRow("typing at the line's end") << replacing(name + 5, 0, QStringLiteral("a"));
    QTest::newRow("backspace at the line's end") << replacing(name + 4, 1, QString());
    QTest::newRow("backspace in the line") << replacing(name + 1, 1, QString());
}

// In the coloured pane an edit within a line lays out, colours and repaints
// that line only, and the pane shows what a fresh pane with the new text
// shows.
void TestScriptPane::editRepaintsItsLine()
{
    QFETCH(Edit, edit);
    // Follows the same order as in layoutAsTheEditorDoes: layout first, then font, then
    // setDocument. The document is a child of the pane and goes with it.
    const auto colouredPane = [] {
        auto pane = std::make_unique<QPlainTextEdit>();
        auto *document = new QTextDocument(pane.get());
        auto *layout = new SheetLayout(document);
        layout->setEditor(pane.get());
        document->setDocumentLayout(layout);
        document->setDefaultFont(pane->font());
        pane->setDocument(document);
        (new ScriptHighlighter(document))->highlightShownIn(pane.get());
        pane->resize(300, 240);
        return pane;
    };
    const std::unique_ptr<QPlainTextEdit> pane = colouredPane();
    pane->setPlainText(sampleText());
    pane->show();
    QVERIFY(QTest::qWaitForWindowExposed(pane.get()));
    // Lets the first colouring and its repaints finish, so that they are not counted as caused by
    // the edit.
    QTest::qWait(20);

    PaintedArea painted(pane->viewport());
    edit(pane->document());
    QTRY_VERIFY(!painted.area.isEmpty());
    // Gives a late second repaint the time to arrive and be added to the area before it is
    // measured.
    QTest::qWait(20);
    const int line = pane->fontMetrics().lineSpacing();
    // The bounding rectangle also spans the gap between separate paints, so a second strip further
    // down is noticed. With a line spacing of 16 the height must stay below 32, which leaves some
    // room around one line but not for two.
    QVERIFY2(painted.area.boundingRect().height() < 2 * line,
             qPrintable(QStringLiteral("%1 px repainted for lines of %2 px")
                            .arg(painted.area.boundingRect().height())
                            .arg(line)));

    const std::unique_ptr<QPlainTextEdit> fresh = colouredPane();
    fresh->setPlainText(pane->toPlainText());
    fresh->show();
    QVERIFY(QTest::qWaitForWindowExposed(fresh.get()));
    QTest::qWait(20);
    // Repainting too little would leave old pixels in the edited pane, and the fresh one, which
    // was painted as a whole, brings them to light.
    QCOMPARE(pane->viewport()->grab().toImage(), fresh->viewport()->grab().toImage());
}

QTEST_MAIN(TestScriptPane)
#include "tst_scriptpane.moc"
