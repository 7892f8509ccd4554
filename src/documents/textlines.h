#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// When a document is too big for the editing pane: the size from which it
// is shown read-only, and the line lengths at which the pane stops wrapping
// and at which it is no longer used at all. Tests lower them to reach the
// read-only view with small files.
struct DocumentLimits
{
    // Files above this size are opened only after the user agreed, and
    // read-only. The pane takes about a second to lay out every fifty
    // megabytes once it holds them, with the window frozen meanwhile.
    qint64 largeFileBytes = qint64(16) << 20;
    // Up to this size the user may choose the pane anyway.
    qint64 editableFileBytes = qint64(64) << 20;
    // A pane holding a longer line does not wrap: wrapping lays a line out
    // again and again as it grows, in time that grows with its square.
    qsizetype longLineChars = 5000;
    // Even unwrapped, the pane lays out a whole line at once, and again after
    // every edit in it, at about two seconds per million characters; a file
    // with a longer line is shown read-only.
    qsizetype veryLongLineChars = 1000000;

    static DocumentLimits &current();
};

// A whole text with the start of every line found once, so that a view can
// show a few lines, and a few columns of a long line, without looking at the
// rest. Lines end at line feeds (CR LF has become LF on reading); any other
// character, a lone CR or a line separator too, is part of its line.
// Positions and columns count UTF-16 units.
class TextLines
{
public:
    TextLines();
    // Finds the lines; throws std::bad_alloc when memory runs out.
    explicit TextLines(QString text);

    const QString &text() const { return whole; }
    qsizetype size() const { return whole.size(); }
    qsizetype lineCount() const { return qsizetype(starts.size()); }
    qsizetype lineStart(qsizetype line) const { return starts[size_t(line)]; }
    // Without its line feed.
    qsizetype lineLength(qsizetype line) const;
    qsizetype longestLine() const { return longest; }
    // The line that holds position (a line feed belongs to the line it ends).
    qsizetype lineAt(qsizetype position) const;
    // The position of column on line, both brought into the text.
    qsizetype position(qsizetype line, qsizetype column) const;

    // A run of one line: at most count units from column first, neither
    // starting nor ending between the two halves of a surrogate pair (it
    // starts one unit earlier instead, and ends one earlier).
    struct Piece
    {
        qsizetype column = 0; // where text starts on its line
        QStringView text;
    };
    Piece piece(qsizetype line, qsizetype first, qsizetype count) const;

    // The next and the previous place a cursor can take, a character away,
    // not between the halves of a surrogate pair.
    qsizetype nextPosition(qsizetype position) const;
    qsizetype previousPosition(qsizetype position) const;

    // Text as one row shows it: characters that would break the row or draw
    // nothing visible (line and paragraph separators, control characters
    // other than tab) become visible stand-ins, one for one, so that
    // positions in the row stay those in the text.
    static QString shown(QStringView text);

private:
    QString whole;
    std::vector<qsizetype> starts;
    qsizetype longest = 0;
};
