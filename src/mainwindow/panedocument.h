#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <memory>

class QPlainTextEdit;
class ScriptText;
class QTextDocument;
class QThread;

// A document for the script pane, shaped as the pane's own (font, text
// options, margin, layout) and filled while the window does other work; the
// pane then takes it without laying out every line again. A thread of its
// own decodes the file into slices of plain text; the document takes them
// on the GUI thread, one slice per turn of the event loop, since a
// document's layout and the fonts it loads belong to that thread.
//
// QPlainTextEdit::setDocument() lays the whole document out anew, giving
// every line a text layout of its own (tens of megabytes and seconds for a
// large file), unless the document's layout already belongs to another view
// and is as wide as the pane. Such a view is kept here, hidden, inside the
// pane: it takes the empty document once, so the layout counts it as its
// view, and lets go of it before the filling starts. The width the pane
// would set is set on the layout, and kept as the pane's viewport changes
// (see PaneDocument::followWidth).
class PaneDocument
{
public:
    // Makes a new document and a thread that decodes the text for it once
    // fill() hands it the bytes.
    explicit PaneDocument(QPlainTextEdit *pane);
    // Stops the filling, and deletes the document unless it was taken.
    ~PaneDocument();
    PaneDocument(const PaneDocument &) = delete;
    PaneDocument &operator=(const PaneDocument &) = delete;

    // From any thread, once: the bytes of a character file, known to be
    // UTF-8 text (with or without a byte-order mark). The document gets
    // what the pane shows of the file's characters when the file is as
    // Dynast writes it: the text up to the end of the last line that is a
    // lone '}', with CR LF as one line break. Whether that is what the pane
    // is to show is for the caller to compare (see holds()).
    //
    // The thread decodes the bytes a slice at a time: held while the
    // document fills, they take half the memory of the decoded text.
    void fill(QByteArray fileBytes);
    // On the GUI thread: waits until the text is decoded and puts what is
    // left of it into the document; then whether the document holds all of
    // it (false when fill() was never called or the filling stopped).
    bool finish();
    // After finish(): whether the document holds what setPlainText() of the
    // script's text would give it, block for block.
    bool holds(const ScriptText &script);
    // After finish(): the document, for the caller to own. Null when taken
    // already.
    QTextDocument *take();

    // Shows a document taken from here in the pane, in place of the one it
    // shows (which the caller deletes).
    static void show(QPlainTextEdit *pane, QTextDocument *document);
    // Sets the text width of a document made here to the pane's viewport
    // width, as the pane does for a layout that counts it as its view.
    static void followWidth(QPlainTextEdit *pane);

private:
    struct Filling;
    QPointer<QTextDocument> document;
    std::unique_ptr<QThread> worker;
    std::shared_ptr<Filling> filling;
    bool finished = false;
    bool filled = false;
};
