/*
 * Colours script text by scanning each line alone into words, quoted strings and punctuation. Once
 * tied to an editor it works on demand: user data on a text block marks it as coloured, and a
 * paint event for the viewport first colours the unmarked lines in view. Small edits are coloured
 * at once, while large ones only lose their marks and wait for the next paint. A flag keeps
 * changes reported during colouring from being handled as edits.
 */
#include "mainwindow/scripthighlighter.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include <utility>

namespace {

// Marks a line as coloured since its text last changed.
class Coloured : public QTextBlockUserData
{
};

// Edits of up to this many lines are coloured at once, wherever they are.
constexpr int colouredAtOnce = 400;

bool isDate(QStringView word)
{
    // Digits and at least one dot: 1066.9.15 passes, a plain 1066 does not. The dots are not
    // counted, so 0.5 passes as well.
    if (word.isEmpty() || !word.front().isDigit() || !word.contains(QLatin1Char('.')))
        return false;
    for (const QChar ch : word) {
        if (!ch.isDigit() && ch != QLatin1Char('.'))
            return false;
    }
    return true;
}

bool isWordEnd(QChar ch)
{
    // A quote does not end a word, so one in the middle of a word stays part of it.
    return ch.isSpace() || ch == QLatin1Char('=') || ch == QLatin1Char('{') ||
           ch == QLatin1Char('}');
}

} // namespace

ScriptHighlighter::ScriptHighlighter(QTextDocument *document)
    : QSyntaxHighlighter(document)
{
    auto make = [](const QColor &colour, bool bold = false) {
        QTextCharFormat format;
        format.setForeground(colour);
        if (bold)
            format.setFontWeight(QFont::Bold);
        return format;
    };
    // The array is indexed by Role, so its size must follow the enum. Value and Brace keep an
    // empty format.
    formats[int(Role::Header)] = make(QColor(0x8c, 0xc8, 0xff), true);
    formats[int(Role::Key)] = make(QColor(0x9c, 0xdc, 0xfe));
    formats[int(Role::Quoted)] = make(QColor(0xe6, 0xb0, 0x7a));
    formats[int(Role::Date)] = make(QColor(0xa8, 0xd8, 0x8c));
    formats[int(Role::Yes)] = make(QColor(0xd2, 0xa6, 0xf0));
}

void ScriptHighlighter::highlightShownIn(QPlainTextEdit *editor)
{
    shownIn = editor;
    shownViewport = editor->viewport();
    // Instead of QSyntaxHighlighter's own colouring of every changed line.
    disconnect(document(), SIGNAL(contentsChange(int, int, int)), this,
               SLOT(_q_reformatBlocks(int, int, int)));
    connect(document(), &QTextDocument::contentsChange, this, &ScriptHighlighter::documentEdited);
    editor->viewport()->installEventFilter(this);
    // After holdOff() no line has been coloured, so the walk over the whole document is skipped.
    // Otherwise old marks are dropped and each line is coloured again when it is shown.
    if (!std::exchange(heldOff, false)) {
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
            block.setUserData(nullptr);
    }
    editor->viewport()->update();
}

void ScriptHighlighter::holdOff()
{
    // The slot is private to QSyntaxHighlighter and can only be reached by name, hence the string
    // form.
    disconnect(document(), SIGNAL(contentsChange(int, int, int)), this,
               SLOT(_q_reformatBlocks(int, int, int)));
    heldOff = true;
}

void ScriptHighlighter::documentEdited(int from, int charsRemoved, int charsAdded)
{
    Q_UNUSED(charsRemoved)
    if (highlighting)
        return;
    const QTextBlock first = document()->findBlock(from);
    // The block of the last character added. A pure removal adds none and would give the position
    // before the edit, so it is held at from.
    const QTextBlock last = document()->findBlock(qMax(from, from + charsAdded - 1));
    if (last.blockNumber() - first.blockNumber() < colouredAtOnce) {
        // What QSyntaxHighlighter itself does with every change, but for
        // the line after a removal, which it colours again too (and so lays
        // out and repaints): a line's colours depend on its own text only.
        const QScopedValueRollback<bool> busy(highlighting, true);
        // Called directly, so the colouring is finished before the busy flag is restored. The
        // removed count is passed as 0 to leave out the extra line.
        QMetaObject::invokeMethod(this, "_q_reformatBlocks", Qt::DirectConnection, Q_ARG(int, from),
                                  Q_ARG(int, 0), Q_ARG(int, charsAdded));
        return;
    }
    // Too many lines to colour now. Dropping the marks is enough, as highlightShown() colours each
    // one when it comes into view.
    for (QTextBlock block = first; block.isValid() && block.position() <= from + charsAdded;
         block = block.next())
        block.setUserData(nullptr);
    if (shownIn)
        shownIn->viewport()->update();
}

// Colours the lines in view that are not coloured yet.
void ScriptHighlighter::highlightShown()
{
    QTextBlock block = shownIn->cursorForPosition(QPoint(0, 0)).block();
    // Two lines more than the height divides into, for those cut off at the top and bottom: 600
    // high at 17 a line gives 35 and 2. Wrapped lines only make fewer blocks fit.
    const int lines =
        shownIn->viewport()->height() / qMax(1, shownIn->fontMetrics().lineSpacing()) + 2;
    highlighting = true;
    for (int i = 0; block.isValid() && i < lines; ++i, block = block.next()) {
        // highlightBlock() sets the mark, so the next paint passes over this line.
        if (!block.userData())
            rehighlightBlock(block);
    }
    highlighting = false;
}

bool ScriptHighlighter::eventFilter(QObject *watched, QEvent *event)
{
    // Compared by address first: while the editor is being destroyed its
    // viewport still sends events here, and it must not be asked for anything.
    if (event->type() == QEvent::Paint && watched == shownViewport && shownIn)
        highlightShown();
    // The paint event goes on to the viewport, which then draws with the formats just set.
    return QSyntaxHighlighter::eventFilter(watched, event);
}

QTextCharFormat ScriptHighlighter::formatFor(Role role) const
{
    return formats[int(role)];
}

void ScriptHighlighter::highlightBlock(const QString &text)
{
    // Marks are needed only when colouring on demand. The block owns its mark and deletes it when
    // it is replaced.
    if (shownIn && !currentBlockUserData())
        setCurrentBlockUserData(new Coloured);
    const int length = int(text.size());
    // A line starting in its first column, other than with a closing brace, opens with a block
    // name.
    const bool header = length > 0 && !text.front().isSpace() && text.front() != QLatin1Char('}');
    bool afterEquals = false;
    int i = 0;
    while (i < length) {
        const QChar ch = text.at(i);
        if (ch.isSpace()) {
            ++i;
            continue;
        }
        if (ch == QLatin1Char('{') || ch == QLatin1Char('}') || ch == QLatin1Char('=')) {
            // Only the next word or string after "=" is a value. A brace ends that, so the first
            // word inside "= {" is a key again.
            if (ch == QLatin1Char('='))
                afterEquals = true;
            else
                afterEquals = false;
            ++i;
            continue;
        }
        if (ch == QLatin1Char('"')) {
            int end = i + 1;
            while (end < length && text.at(end) != QLatin1Char('"')) {
                // A backslash takes the next character with it, so an escaped quote does not end
                // the string.
                if (text.at(end) == QLatin1Char('\\'))
                    ++end;
                ++end;
            }
            // Includes the closing quote. A string left open is coloured to the end of the line,
            // and the limit also catches a final backslash, which steps past it.
            end = qMin(end + 1, length);
            setFormat(i, end - i, formats[int(Role::Quoted)]);
            i = end;
            afterEquals = false;
            continue;
        }
        int end = i;
        while (end < length && !isWordEnd(text.at(end)))
            ++end;
        const QStringView word = QStringView(text).mid(i, end - i);
        // Later tests override this first choice, and a date comes before a block name: 1066.9.15
        // in the first column is coloured as a date. In "male = yes" the last word gets its own
        // colour, while a "yes" without "=" before it does not.
        Role role = afterEquals ? Role::Value : Role::Key;
        if (isDate(word))
            role = Role::Date;
        else if (word == QLatin1String("yes") && afterEquals)
            role = Role::Yes;
        else if (header && i == 0)
            role = Role::Header;
        if (role != Role::Value)
            setFormat(i, end - i, formats[int(role)]);
        // The value is used up, so in "a = b c" the word c counts as a key.
        afterEquals = false;
        i = end;
    }
}
