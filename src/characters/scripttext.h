#pragma once

#include "characters/character.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

// The generated text of the whole sheet, kept block by block so that an edit
// of one character rebuilds only the blocks that can have changed: its own,
// and those that name it as father, mother or spouse. The result is always the
// text a full rebuild gives; what this saves is the work.
class ScriptText
{
public:
    struct Edit
    {
        int position = 0; // in the previous text
        int removed = 0;
        QString inserted;
    };

    // What a text document holding the text shows of it at no cost: its
    // characterCount() - 1 and blockCount() - 1. While these agree the edits'
    // offsets hold in the document; one that folded a CR LF into one break
    // has other offsets, one that broke a line at a lone CR other text.
    struct Shape
    {
        int length = 0;
        int lineBreaks = 0; // '\n' characters
        bool operator==(const Shape &other) const
        {
            return length == other.length && lineBreaks == other.lineBreaks;
        }
        bool operator!=(const Shape &other) const { return !(*this == other); }
    };

    struct Update
    {
        bool full = false; // everything was rebuilt: replace the whole text
        QList<Edit> edits; // otherwise these, back to front
        Shape before;      // of the text the edits apply to
    };

    // Brings the blocks up to date with the registry. changed lists the
    // records edited since the last call, whose links are as they were at
    // the last full rebuild; when it is empty everything is rebuilt, because
    // the caller does not know what changed (a link, say).
    Update update(const QList<Character *> &characters, const CharacterMap &map,
                  const QSet<const Character *> &changed);

    QString text() const;
    // Whether text is what text() gives, without putting it together.
    bool isText(QStringView text) const;

    // The blocks as the pane shows them, in list order: each one's text and
    // the record it was written from.
    int blockCount() const { return int(blocks.size()); }
    QString blockAt(int block) const;
    int blockLength(int block) const { return lengths.at(block); }
    const Character *characterOfBlock(int block) const { return order.at(block); }
    int blockLineBreaks(int block) const { return lineBreaks.at(block); }
    // The block of a record, or -1.
    int blockOf(const Character *character) const { return positions.value(character, -1); }

    // Puts records in place of blocks [first, first + count), with the texts
    // the pane shows for them, and without any edit for the pane: the user
    // typed them there. An update() that lists a record rewrites its block
    // where the text differs from what the record gives, and the blocks
    // that name it.
    void replaceBlocks(int first, int count, const QList<const Character *> &replacements,
                       QStringList texts);
    static QString blockText(const Character &character, const CharacterMap &map);
    Shape shape() const;
    void clear();

    // Where the character's block stands in the text (start and length);
    // a start of -1 when it has none.
    QPair<int, int> spanOf(const Character *character) const;
    // The character whose block holds position; null past the end.
    const Character *characterAt(int position) const;

private:
    void rebuildAll(const QList<Character *> &characters, const CharacterMap &map);
    void appendBlock(const Character *character, const CharacterMap &map);
    void indexReferences(int block, const Character &character);

    // A block as a file wrote it is not held twice: its record's source
    // gives it again. The source is kept with it, as the record may take
    // another one before the block is brought up to date.
    struct Block
    {
        QString text; // null while source gives it
        std::shared_ptr<const CharacterSource> source;
    };
    static QString sourceBlock(const CharacterSource &source);
    // The block's text, and what of it to hold.
    static QString blockOf(const Character &character, const CharacterMap &map, Block *held);
    static Block heldText(QString text) { return {std::move(text), nullptr}; }
    QString textOf(const Block &block) const
    {
        return block.source ? sourceBlock(*block.source) : block.text;
    }

    QList<const Character *> order;
    QList<Block> blocks;
    QList<int> lengths;    // of blocks, kept apart so offsets sum plain ints
    QList<int> lineBreaks; // of blocks
    QHash<const Character *, int> positions;
    // Character id -> the blocks that name it as father, mother or spouse.
    QHash<QString, QList<int>> referencedBy;
};
