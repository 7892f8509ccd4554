#include "mainwindow/panedocument.h"

#include "mainwindow/scripthighlighter.h"
#include "mainwindow/sheetlayout.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextFrame>
#include <QThread>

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

PaneDocument::PaneDocument(QPlainTextEdit *pane, std::function<QString()> text)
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
    // Made here, not on the thread, where the document may not have children.
    made->rootFrame();

    QThread *main = QThread::currentThread();
    worker.reset(QThread::create([this, made, main, text = std::move(text)] {
        QString filled = text();
        made->setPlainText(filled);
        made->setModified(false);
        made->moveToThread(main);
        filledWith = std::move(filled);
    }));
    made->moveToThread(worker.get());
    worker->start();
}

PaneDocument::~PaneDocument()
{
    finish();
    delete document.data();
}

const QString &PaneDocument::finish()
{
    if (!finished) {
        worker->wait();
        finished = true;
    }
    return filledWith;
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
