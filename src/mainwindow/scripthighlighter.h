#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

// Colours the generated script for the dark theme: block names, keys,
// values, dates, braces and "yes". Only the display changes; the text stays
// exactly as written. Every line is coloured on its own, so an edit never
// recolours more than the lines it touched.
class ScriptHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    explicit ScriptHighlighter(QTextDocument *document);

    enum class Role { Header, Key, Value, Quoted, Date, Brace, Yes };
    QTextCharFormat formatFor(Role role) const;

protected:
    void highlightBlock(const QString &text) override;

private:
    QTextCharFormat formats[7];
};
