#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

// Colours the generated script for the dark theme: block names, keys,
// quoted values, dates and "yes"; plain values, braces and "=" keep the pane's
// own colour. Only the display changes; the text stays exactly as written.
// Every line is coloured on its own, so an edit never recolours more than the
// lines it touched. Few ranges per line keep the memory of 100000-line
// sheets down: every highlighted line stores its ranges.
class ScriptHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    explicit ScriptHighlighter(QTextDocument *document);

    // Value and Brace stand for text left in the pane's colour (no format).
    enum class Role { Header, Key, Value, Quoted, Date, Brace, Yes };
    QTextCharFormat formatFor(Role role) const;

protected:
    void highlightBlock(const QString &text) override;

private:
    QTextCharFormat formats[7];
};
