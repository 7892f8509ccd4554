#include "mainwindow/panedocument.h"

#include "characters/scripttext.h"

#include "mainwindow/scripthighlighter.h"
#include "mainwindow/sheetlayout.h"

#include <QEvent>
#include <QMutex>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QThread>

#include <atomic>
#include <future>
#include <optional>

namespace {

// On a layout whose view is the stand-in, not the pane: the text width the
// stand-in last gave it.
constexpr char standInWidth[] = "dynastStandInWidth";

// The hidden view inside the pane that documents made here count as theirs.
QPlainTextEdit *standInOf(QPlainTextEdit *pane)
{
    const QString name = QStringLiteral("paneLayoutStandIn");
    auto *standIn = pane->findChild<QPlainTextEdit *>(name, Qt::FindDirectChildrenOnly);
    if (!standIn) {
        standIn = new QPlainTextEdit(pane);
        standIn->setObjectName(name);
        standIn->setFocusPolicy(Qt::NoFocus);
        standIn->hide();
    }
    return standIn;
}

// Lays the document out to the pane's viewport width through the stand-in,
// the layout's view: it takes the document, which sets the layout's text
// width to its own viewport's width, and lets it go at once, so nothing of
// it stays connected to the document.
void setWidthThroughStandIn(QPlainTextEdit *pane, QTextDocument *document)
{
    QPlainTextEdit *standIn = standInOf(pane);
    // As the pane's, so that taking the document changes none of its options.
    standIn->setLineWrapMode(pane->lineWrapMode());
    standIn->setWordWrapMode(pane->wordWrapMode());
    // A hidden widget's size is taken as it is set.
    const int width = pane->viewport()->width();
    standIn->viewport()->resize(width, pane->viewport()->height());
    standIn->setDocument(document);
    standIn->setDocument(nullptr);
    document->documentLayout()->setProperty(standInWidth, width);
}

// Follows the pane's viewport width on the layouts of documents made here,
// as the pane does on a layout that counts it as its view. Runs before the
// pane's own handling, which then finds the width set and leaves it.
class WidthFollower : public QObject
{
public:
    explicit WidthFollower(QPlainTextEdit *pane)
        : QObject(pane)
        , pane(pane)
    {
        setObjectName(name());
        pane->viewport()->installEventFilter(this);
    }

    static QString name() { return QStringLiteral("paneWidthFollower"); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize && watched == pane->viewport())
            PaneDocument::followWidth(pane);
        return QObject::eventFilter(watched, event);
    }

private:
    QPlainTextEdit *pane;
};

} // namespace

void PaneDocument::followWidth(QPlainTextEdit *pane)
{
    QTextDocument *document = pane->document();
    const QVariant width = document->documentLayout()->property(standInWidth);
    if (width.isValid() && width.toInt() != pane->viewport()->width())
        setWidthThroughStandIn(pane, document);
}

// What the thread and its owner share: the bytes once they come, whether
// the owner still wants the document, and the decoded slices of text on
// their way to it. The thread makes plain text only: the document, its
// layout and the fonts that laying it out loads belong to the GUI thread,
// which takes the slices in between its other events (see takeSlice()) and
// whatever is left when the document is asked for.
struct PaneDocument::Filling
{
    std::promise<std::optional<QByteArray>> bytes;
    std::atomic<bool> given{false};
    std::atomic<bool> stopped{false};

    QMutex mutex;
    QList<QString> slices; // decoded, not in the document yet
    bool queued = false;   // a call to take them is on its way
    // Set by the thread as it ends: the whole text was decoded.
    std::atomic<bool> complete{false};

    // On the GUI thread: puts the next slice into document; false when
    // there was none.
    bool takeSlice(QTextDocument *document);
    // From the thread, under the mutex: has the slices taken into document
    // one per turn of the event loop, so that the window's other events
    // come in between.
    static void queueTaking(QTextDocument *document, const std::shared_ptr<Filling> &filling);
};

bool PaneDocument::Filling::takeSlice(QTextDocument *document)
{
    QString slice;
    {
        const QMutexLocker lock(&mutex);
        if (slices.isEmpty())
            return false;
        slice = slices.takeFirst();
    }
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(slice);
    return true;
}

void PaneDocument::Filling::queueTaking(QTextDocument *document,
                                        const std::shared_ptr<Filling> &filling)
{
    QMetaObject::invokeMethod(
        document,
        [document, filling] {
            filling->takeSlice(document);
            const QMutexLocker lock(&filling->mutex);
            if (filling->slices.isEmpty())
                filling->queued = false;
            else
                queueTaking(document, filling);
        },
        Qt::QueuedConnection);
}

namespace {

// Where the part of the file that the pane shows of its characters ends
// (see PaneDocument::fill): after the last line that is a lone '}'. The
// text starts at start (after a byte-order mark); every character looked
// for is ASCII, which in UTF-8 is one byte that no other character uses.
qsizetype charactersEnd(const QByteArray &text, qsizetype start)
{
    const qsizetype size = text.size();
    qsizetype end = size;
    while (end > start) {
        const qsizetype brace = text.lastIndexOf("\n}", end - 1);
        if (brace < start)
            return size > start && text.at(start) == '}' ? start + 1 : start;
        const qsizetype after = brace + 2;
        if (after == size || text.at(after) == '\n')
            return std::min(size, after + 1);
        if (after + 1 < size && text.at(after) == '\r' && text.at(after + 1) == '\n')
            return after + 2;
        end = brace;
    }
    return start;
}

// Whether c ends a block when QTextCursor::insertText() meets it.
bool breaksBlock(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar(0xfdd0) ||
           c == QChar(0xfdd1);
}

// Text goes into the document in slices that end at a line break, so that
// a stop is heard soon and no slice holds up the window for long.
constexpr qsizetype sliceLength = 256 * 1024;

} // namespace

PaneDocument::PaneDocument(QPlainTextEdit *pane)
    : filling(std::make_shared<Filling>())
{
    const QTextDocument *shown = pane->document();
    auto *made = new QTextDocument;
    document = made;
    auto *layout = new SheetLayout(made);
    made->setDocumentLayout(layout);
    made->setDefaultFont(shown->defaultFont());
    made->setDefaultTextOption(shown->defaultTextOption());
    made->setDocumentMargin(shown->documentMargin());
    // While the document is empty: the layout keeps the stand-in as its
    // view, with the pane's width.
    setWidthThroughStandIn(pane, made);
    if (!pane->findChild<QObject *>(WidthFollower::name(), Qt::FindDirectChildrenOnly))
        new WidthFollower(pane);
    // Colours nothing until it is shown (see ScriptHighlighter::holdOff).
    (new ScriptHighlighter(made))->holdOff();

    made->setUndoRedoEnabled(false);

    worker.reset(QThread::create([made, filling = filling] {
        const std::optional<QByteArray> given = filling->bytes.get_future().get();
        bool complete = false;
        if (given && !filling->stopped) {
            // Slices of the file's own text, each decoded on its own: a cut
            // after a line feed splits no character (insertText() takes CR
            // LF as one line break).
            const QByteArray &bytes = *given;
            const qsizetype start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
            const qsizetype end = charactersEnd(bytes, start);
            qsizetype from = start;
            while (from < end && !filling->stopped) {
                qsizetype to = std::min(end, from + sliceLength);
                if (to < end) {
                    const qsizetype lineEnd = bytes.indexOf('\n', to);
                    to = lineEnd < 0 || lineEnd >= end ? end : lineEnd + 1;
                }
                QString slice = QString::fromUtf8(bytes.constData() + from, to - from);
                from = to;
                const QMutexLocker lock(&filling->mutex);
                filling->slices.append(std::move(slice));
                if (!std::exchange(filling->queued, true))
                    Filling::queueTaking(made, filling);
            }
            complete = from >= end && !filling->stopped;
        }
        filling->complete = complete;
    }));
    worker->start();
}

PaneDocument::~PaneDocument()
{
    filling->stopped = true;
    if (!filling->given.exchange(true))
        filling->bytes.set_value(std::nullopt);
    finish();
    delete document.data();
}

void PaneDocument::fill(QByteArray fileBytes)
{
    if (!filling->given.exchange(true))
        filling->bytes.set_value(std::move(fileBytes));
}

bool PaneDocument::finish()
{
    if (!filling->given.exchange(true))
        filling->bytes.set_value(std::nullopt);
    if (!finished) {
        worker->wait();
        finished = true;
        if (filling->complete && !filling->stopped && document) {
            while (filling->takeSlice(document))
                ;
            document->setUndoRedoEnabled(true);
            document->setModified(false);
            filled = true;
        }
        const QMutexLocker lock(&filling->mutex);
        filling->slices.clear();
    }
    return filled;
}

bool PaneDocument::holds(const ScriptText &script)
{
    if (!finish() || !document)
        return false;
    // Line by line, as insertText() breaks the script's text into blocks
    // (a CR LF is one break, even across two of the script's blocks).
    QTextBlock block = document->begin();
    QString line = block.text();
    qsizetype at = 0;
    bool afterCr = false;
    for (int i = 0; i < script.blockCount(); ++i) {
        const QString part = script.blockAt(i);
        if (part.isEmpty())
            continue;
        qsizetype from = 0;
        if (afterCr && part.startsWith(u'\n'))
            from = 1;
        afterCr = false;
        while (from < part.size()) {
            qsizetype to = from;
            while (to < part.size() && !breaksBlock(part.at(to)))
                ++to;
            const QStringView piece = QStringView(part).mid(from, to - from);
            if (line.size() - at < piece.size() || QStringView(line).mid(at, piece.size()) != piece)
                return false;
            at += piece.size();
            if (to == part.size())
                break;
            // A break: the line must end here, and another follow.
            if (at != line.size())
                return false;
            block = block.next();
            if (!block.isValid())
                return false;
            line = block.text();
            at = 0;
            from = to + 1;
            if (part.at(to) == u'\r') {
                if (from == part.size())
                    afterCr = true;
                else if (part.at(from) == u'\n')
                    ++from;
            }
        }
    }
    return at == line.size() && !block.next().isValid();
}

QTextDocument *PaneDocument::take()
{
    finish();
    QTextDocument *taken = document.data();
    document.clear();
    return taken;
}

void PaneDocument::show(QPlainTextEdit *pane, QTextDocument *document)
{
    // The marks hold cursors into the document that goes.
    pane->setExtraSelections({});
    document->setParent(pane);
    pane->setDocument(document);
    PaneDocument::followWidth(pane);
    if (auto *layout = qobject_cast<SheetLayout *>(document->documentLayout()))
        layout->setEditor(pane);
    if (auto *highlighter =
            document->findChild<ScriptHighlighter *>(QString(), Qt::FindDirectChildrenOnly))
        highlighter->highlightShownIn(pane);
}
