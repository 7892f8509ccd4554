#pragma once

#include <QPlainTextEdit>
#include <QPointer>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

// Colours the generated script for the dark theme: block names, keys,
// quoted values, dates and "yes"; plain values, braces and "=" keep the pane's
// own colour. Only the display changes; the text stays exactly as written.
// Every line is coloured on its own, so an edit never recolours more than the
// lines it touched. Few ranges per line keep the memory of 100000-line
// sheets down: every highlighted line stores its ranges.
//
// By default it colours the whole document, as QSyntaxHighlighter does.
// Shown in an editor (highlightShownIn), it colours only what the editor
// shows and what a small edit touches: every coloured line keeps a text
// layout and its formats, which for a sheet of 100000 lines is most of the
// window's memory and much of the time a rewrite takes.
class ScriptHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    explicit ScriptHighlighter(QTextDocument *document);

    // From now on colours the lines of editor's document (this highlighter's)
    // as they come into view; an edit of up to a few hundred lines is
    // coloured at once, wherever it is.
    void highlightShownIn(QPlainTextEdit *editor);
    // Colours nothing until highlightShownIn(): for a document filled
    // before it is shown (on another thread, say). Called while the
    // document is empty, so no line is coloured at all until it is shown.
    void holdOff();

    // Value and Brace stand for text left in the pane's colour (no format).
    enum class Role { Header, Key, Value, Quoted, Date, Brace, Yes };
    QTextCharFormat formatFor(Role role) const;

protected:
    void highlightBlock(const QString &text) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void documentEdited(int from, int charsRemoved, int charsAdded);
    void highlightShown();

    QTextCharFormat formats[7];
    QPointer<QPlainTextEdit> shownIn;
    const QObject *shownViewport = nullptr;
    bool highlighting = false;
    bool heldOff = false; // since holdOff(): no line is coloured yet
};
