/*
 * Keeps the sheet's text as one block per record and turns changed records into small edits for a
 * text document. order, blocks, lengths and lineBreaks run in parallel, one entry per block;
 * positions and referencedBy point into them by block number, so whatever moves a block has to
 * correct all of them. update() uses the two indexes to find the blocks to write again, compares
 * each with its former text and appends new records at the end. When the known records no longer
 * lead the list in the same order, it falls back to rebuildAll(). replaceBlocks() takes in text
 * the document already shows.
 */
#include "characters/scripttext.h"

#include "characters/scriptwriter.h"
#include "scriptfile/characterfilewriter.h"
#include "scriptfile/charactersource.h"

#include <algorithm>

namespace {

// The smallest edit that turns before into after, placed at offset.
ScriptText::Edit minimalEdit(int offset, const QString &before, const QString &after)
{
    const int shorter = qMin(before.size(), after.size());
    int prefix = 0;
    while (prefix < shorter && before.at(prefix) == after.at(prefix))
        ++prefix;
    // The suffix may not reach into the prefix: "aa" becoming "aaa" has prefix 2 and suffix 0,
    // which inserts one "a" at 2 and removes nothing. Without the bound the suffix would be 2 and
    // the removed count negative.
    int suffix = 0;
    while (suffix < shorter - prefix &&
           before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix))
        ++suffix;
    return {offset + prefix, int(before.size()) - prefix - suffix,
            after.mid(prefix, after.size() - prefix - suffix)};
}

} // namespace

void ScriptText::clear()
{
    order.clear();
    blocks.clear();
    lengths.clear();
    lineBreaks.clear();
    positions.clear();
    referencedBy.clear();
}

void ScriptText::indexReferences(int block, const Character &character)
{
    auto add = [&](const QString &id) {
        if (id.isEmpty())
            return;
        QList<int> &referrers = referencedBy[id];
        // A record may name the same id twice, say as mother and as spouse. Its links are added in
        // one go, so looking at the last entry is enough to list the block once.
        if (referrers.isEmpty() || referrers.last() != block)
            referrers.append(block);
    };
    add(character.fatherId);
    add(character.motherId);
    for (const QString &spouse : character.spouseIds)
        add(spouse);
}

// The block as a saved file has it, with plain line feeds: the pane's text
// document keeps no carriage returns.
QString ScriptText::blockText(const Character &character, const CharacterMap &map)
{
    QString text = CharacterFileWriter::characterText(character, map);
    if (character.source && text.contains(QLatin1Char('\r')))
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

QString ScriptText::sourceBlock(const CharacterSource &source)
{
    QString text = source.text();
    // Only CR LF pairs are folded; a lone CR stays in the text, as it does in blockText().
    if (text.contains(QLatin1Char('\r')))
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

QString ScriptText::blockOf(const Character &character, const CharacterMap &map, Block *held)
{
    // An unedited record writes its source's text (characterText() without
    // a position), which the block need not hold.
    if (character.source && !CharacterFileWriter::isEdited(character, map)) {
        *held = {QString(), character.source};
        // The length recorded for the block is that of this folded text, so textOf() has to fold
        // the source in the same way later.
        return sourceBlock(*character.source);
    }
    QString text = blockText(character, map);
    *held = heldText(text);
    return text;
}

QString ScriptText::blockAt(int block) const
{
    return textOf(blocks.at(block));
}

QString ScriptText::text() const
{
    QString all;
    all.reserve(shape().length);
    for (const Block &block : blocks)
        all += textOf(block);
    return all;
}

void ScriptText::appendBlock(const Character *character, const CharacterMap &map)
{
    // Taken before the lists grow, this is the number the new block will have.
    const int block = int(blocks.size());
    order.append(character);
    Block held;
    const QString text = blockOf(*character, map, &held);
    blocks.append(std::move(held));
    lengths.append(int(text.size()));
    lineBreaks.append(int(text.count(QLatin1Char('\n'))));
    positions.insert(character, block);
    indexReferences(block, *character);
}

void ScriptText::rebuildAll(const QList<Character *> &characters, const CharacterMap &map)
{
    clear();
    order.reserve(characters.size());
    blocks.reserve(characters.size());
    lengths.reserve(characters.size());
    lineBreaks.reserve(characters.size());
    for (const Character *character : characters)
        appendBlock(character, map);
}

bool ScriptText::isText(QStringView text) const
{
    qsizetype at = 0;
    for (const Block &held : blocks) {
        const QString block = textOf(held);
        // The length is tested first, so a text that ends inside a block fails here.
        if (text.size() - at < block.size() || text.mid(at, block.size()) != block)
            return false;
        at += block.size();
    }
    // Text left over after the last block is a difference too; with no blocks only an empty text
    // matches.
    return at == text.size();
}

ScriptText::Shape ScriptText::shape() const
{
    Shape total;
    for (int length : std::as_const(lengths))
        total.length += length;
    for (int breaks : std::as_const(lineBreaks))
        total.lineBreaks += breaks;
    return total;
}

QPair<int, int> ScriptText::spanOf(const Character *character) const
{
    const auto found = positions.constFind(character);
    if (found == positions.cend())
        return {-1, 0};
    // Blocks stand end to end, so the start is the sum of the lengths before: with lengths 10, 20
    // and 5, block 2 gives {30, 5}.
    int start = 0;
    for (int block = 0; block < found.value(); ++block)
        start += lengths.at(block);
    return {start, lengths.at(found.value())};
}

const Character *ScriptText::characterAt(int position) const
{
    if (position < 0)
        return nullptr;
    int end = 0;
    for (int block = 0; block < lengths.size(); ++block) {
        end += lengths.at(block);
        // The end is exclusive: with lengths 10 and 20, position 10 belongs to the second block
        // and position 30 to none. A block of length 0 is never the answer.
        if (position < end)
            return order.at(block);
    }
    return nullptr;
}

ScriptText::Update ScriptText::update(const QList<Character *> &characters, const CharacterMap &map,
                                      const QSet<const Character *> &changed)
{
    // The registry only grows between resets; anything else is a new sheet.
    bool sameRecords = !changed.isEmpty() && order.size() <= characters.size();
    // Records are compared by address. The size test above keeps characters.at(i) in range.
    for (int i = 0; sameRecords && i < order.size(); ++i)
        sameRecords = order.at(i) == characters.at(i);
    if (!sameRecords) {
        rebuildAll(characters, map);
        return {true, {}, {}};
    }

    // The blocks to rebuild: the changed records' own and those naming them.
    QList<int> touched;
    for (const Character *character : changed) {
        // A record new to the list has no block yet; it is appended further down, but blocks that
        // already name its id are still written again.
        const auto own = positions.constFind(character);
        if (own != positions.constEnd())
            touched.append(own.value());
        touched.append(referencedBy.value(character->id));
    }
    // A block can be touched both by its own record and by several it names. Sorting and dropping
    // repeats gives one edit per block, and the ascending order that the offsets below rely on.
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());

    Update result;
    result.before = shape();
    const int previousLength = result.before.length;
    // Offsets in the previous text, taken before any block changes length.
    QList<int> offsets;
    offsets.reserve(touched.size());
    int offset = 0;
    int summedUpTo = 0;
    // The sum carries on from one touched block to the next: with lengths 10, 20 and 5, touched
    // blocks 0 and 2 get offsets 0 and 30.
    for (int block : std::as_const(touched)) {
        while (summedUpTo < block)
            offset += lengths.at(summedUpTo++);
        offsets.append(offset);
    }
    for (int i = 0; i < touched.size(); ++i) {
        const int block = touched.at(i);
        const Character *character = order.at(block);
        Block held;
        const QString after = blockOf(*character, map, &held);
        const QString before = textOf(blocks.at(block));
        if (after == before) {
            // Equal text needs no edit, but what is held may differ: a record can have taken
            // another source, or have gone from held text to a source or back.
            blocks[block] = std::move(held);
            continue;
        }
        // Prepended so that the last place in the text comes first: applying an edit then leaves
        // the offsets of those still to come valid.
        result.edits.prepend(minimalEdit(offsets.at(i), before, after));
        blocks[block] = std::move(held);
        lengths[block] = int(after.size());
        lineBreaks[block] = int(after.count(QLatin1Char('\n')));
    }

    const int known = int(order.size());
    QString appended;
    for (int i = known; i < characters.size(); ++i) {
        appendBlock(characters.at(i), map);
        appended += textOf(blocks.last());
    }
    // The new blocks go in at the end of the previous text, so this edit has to come before all
    // others.
    if (!appended.isEmpty())
        result.edits.prepend({previousLength, 0, appended});
    return result;
}

void ScriptText::replaceBlocks(int first, int count, const QList<const Character *> &replacements,
                               QStringList texts)
{
    // With as many blocks in as out, no later block changes its number. References of the replaced
    // records stay in the index; a stale one only makes update() compare a block that comes out
    // the same.
    if (count == replacements.size()) {
        for (int i = 0; i < count; ++i) {
            const int block = first + i;
            positions.remove(order.at(block));
            order[block] = replacements.at(i);
            lengths[block] = int(texts.at(i).size());
            lineBreaks[block] = int(texts.at(i).count(QLatin1Char('\n')));
            blocks[block] = heldText(std::move(texts[i]));
        }
        // A record may move between two of the replaced blocks.
        for (int i = 0; i < count; ++i) {
            positions.insert(replacements.at(i), first + i);
            indexReferences(first + i, *replacements.at(i));
        }
        return;
    }

    // Blocks after the span move by the difference; references from the
    // replaced blocks go, those of their replacements come.
    const int shift = int(replacements.size()) - count;
    // Done while order still holds the replaced records, which are the keys to remove.
    for (int block = first; block < first + count; ++block)
        positions.remove(order.at(block));
    auto splice = [&](auto &list, const auto &inserted) {
        auto spliced = list.mid(0, first);
        spliced.reserve(list.size() + shift);
        spliced.append(inserted);
        spliced.append(list.mid(first + count));
        list = std::move(spliced);
    };
    QList<int> newLengths, newLineBreaks;
    QList<Block> newBlocks;
    for (QString &text : texts) {
        // Measured before the text is moved into its block.
        newLengths.append(int(text.size()));
        newLineBreaks.append(int(text.count(QLatin1Char('\n'))));
        newBlocks.append(heldText(std::move(text)));
    }
    splice(order, replacements);
    splice(blocks, newBlocks);
    splice(lengths, newLengths);
    splice(lineBreaks, newLineBreaks);
    // Read from the spliced order, where the blocks after the span already stand at their new
    // numbers.
    for (int block = first + int(replacements.size()); block < order.size(); ++block)
        positions[order.at(block)] = block;
    for (auto it = referencedBy.begin(); it != referencedBy.end(); ++it) {
        QList<int> &referrers = it.value();
        // Dropping has to come before shifting. With first 2, count 2 and one replacement the
        // shift is -1: block 4 becomes 3, which lies in the old span and would be dropped if
        // tested afterwards.
        referrers.removeIf([&](int block) { return block >= first && block < first + count; });
        for (int &block : referrers) {
            if (block >= first + count)
                block += shift;
        }
    }
    // Indexed last, as these numbers are already the new ones and the loop above would drop or
    // shift them.
    for (int i = 0; i < replacements.size(); ++i) {
        positions.insert(replacements.at(i), first + i);
        indexReferences(first + i, *replacements.at(i));
    }
}
