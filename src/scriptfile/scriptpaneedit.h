#pragma once

#include "characters/character.h"
#include "scriptfile/scriptdocument.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

#include <functional>

class ScriptText;

// What the user changed by typing into the script pane, found by re-reading
// only the blocks the typing reached. The pane held the text a ScriptText
// wrote; the stretch of it that differs now is read with the character file
// reader and mapped back onto the records it was written from.
//
// A block whose header still names a record's script id is that record; when
// one block of the stretch changed its header and one record of it lost its
// own, the two are the same character, renamed. Every other block is a new
// character, every other record of the stretch a removed one.
//
// Records read from a file take the typed block as their text. A record made
// on the sheet stays one while its block is exactly what the sheet's writer
// makes of it (with "dynn_" taken off its dynasty); otherwise it keeps the
// typed text from then on, as a record read from a file does.
struct ScriptPaneEdit
{
    struct Block
    {
        // The record this block is, or null for a new character.
        const Character *existing = nullptr;
        // What the record becomes: for an existing one its own id, for a
        // new one an id that no open character has. Father, mother and
        // spouses are character ids where the text names an open character
        // (or one of this edit), else the reference as typed.
        Character record;
        // The block as it stands in the pane, comments and layout included;
        // ScriptText::blockText(record) gives it back, but for the names of
        // characters that this edit renames or removes.
        QString text;
        // The header changed: other blocks that name the record still name
        // its old script id until they are rewritten.
        bool renamed = false;
        // False for a block that was only read again because it stands next
        // to an edit; its record and text are as they were.
        bool changed = true;
    };

    // Set when the stretch does not read: offset, line and column in the
    // pane's current text; then only the stretch below is set besides.
    ScriptError error;

    // The stretch: blocks [firstBlock, firstBlock + blockCount) of the text
    // as it was, [start, start + length) of the text as it is now.
    int firstBlock = 0;
    int blockCount = 0;
    qint32 start = 0;
    qint32 length = 0;

    // What takes the stretch's place, in pane order.
    QList<Block> blocks;
    // Records of the stretch that no block is any more.
    QList<const Character *> removed;
    // Text of the stretch that no character holds: only when the pane keeps
    // text but no character block at all.
    QString leftover;

    bool ok() const { return !error.isError(); }
    // Nothing to apply: the pane shows what the records give.
    bool isEmpty() const { return ok() && blockCount == 0 && blocks.isEmpty(); }

    // Compares current, the whole pane, with what previous wrote. map is the
    // registry previous was written from.
    static ScriptPaneEdit read(const ScriptText &previous, QStringView current,
                               const CharacterMap &map);

    // Where the pane changed since previous wrote it, as a caller that
    // follows the pane's document (QTextDocument::contentsChange) knows it:
    // nothing before from differs, nor the last untouchedAtEnd characters.
    struct Changed
    {
        qsizetype from = 0;
        qsizetype untouchedAtEnd = 0;
    };
    // Text [from, to) of the pane as it is now.
    using TextOf = std::function<QString(qsizetype from, qsizetype to)>;
    // The same for a pane of length characters, without its whole text: the
    // blocks around the change are found from their lengths, and only their
    // text is asked for.
    static ScriptPaneEdit read(const ScriptText &previous, qsizetype length, const TextOf &textOf,
                               const Changed &changed, const CharacterMap &map);

    // The plain part of applying an edit to a registry: records changed in
    // place, new ones created and listed where their blocks stand, removed
    // ones taken out of the list and the map but not deleted (returned, for
    // the caller to delete once nothing points at them, or to keep for an
    // undo), and previous brought in line with the pane without any edit of
    // the pane's text. characters must be in the order previous wrote them.
    // References to removed records are left as they are.
    struct Applied
    {
        QList<Character *> added;
        QList<Character *> removed;
        // The records changed, added and removed: ScriptText::update() with
        // them rewrites what must follow (a block that names a renamed or
        // removed one), and nothing else of the pane.
        QSet<const Character *> touched;
    };
    Applied applyTo(QList<Character *> &characters, CharacterMap &map, ScriptText &previous) const;
};
