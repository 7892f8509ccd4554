#include "scriptfile/scriptpaneedit.h"

#include "characters/characterregistry.h"
#include "characters/scripttext.h"
#include "characters/scriptwriter.h"
#include "scriptfile/characterfile.h"
#include "scriptfile/charactersource.h"
#include "scriptfile/scriptlexer.h"

#include <QHash>

#include <deque>
#include <memory>

namespace {

const QLatin1String dynastyPrefix("dynn_");

// A place where reading can start or stop as if the text were cut there: the
// start of a line, or an end of the text. Every block the pane was written
// with reads on its own, so the text before such a place leaves the reader at
// the top level, and nothing after it can run into a word or comment before.
bool isCut(QStringView text, qsizetype at)
{
    return at <= 0 || at >= text.size() || text.at(at - 1) == u'\n';
}

// Past the blank lines that start at from, when from starts a line. A block
// keeps the blank lines after it, as the sheet's writer makes it; comments
// go with the block they stand before.
qsizetype pastBlankLines(QStringView text, qsizetype from)
{
    if (!isCut(text, from))
        return from;
    qsizetype at = from;
    while (at < text.size()) {
        qsizetype i = at;
        while (i < text.size() && ScriptLexer::isBlank(text.at(i)))
            ++i;
        if (i >= text.size() || text.at(i) != u'\n')
            break;
        at = i + 1;
    }
    return at;
}

QString withoutPrefix(const QString &dynasty)
{
    return dynasty.startsWith(dynastyPrefix) ? dynasty.mid(dynastyPrefix.size()) : dynasty;
}

// Whether the record's dynasty is held without the "dynn_" its text writes:
// made on the sheet, or made there and typed over since.
bool holdsBareDynasty(const Character &record)
{
    if (!record.source)
        return true;
    const QString &read = record.source->read.dynasty;
    return !read.isEmpty() && !read.startsWith(dynastyPrefix) &&
           record.source->text.contains(QStringLiteral("= ") + dynastyPrefix + read);
}

// One character block of the stretch as read, before it is matched.
struct Chunk
{
    const Character *read = nullptr; // into the CharacterFile
    QString header;
    qsizetype start = 0; // in the stretch
    qsizetype end = 0;
    qsizetype readStart = 0; // where the file reader's text for it starts
    int matched = -1;        // index among the stretch's old records
    bool renamed = false;
    QString id;
};

class StretchReader
{
public:
    StretchReader(const ScriptText &previous, QStringView current, const CharacterMap &map)
        : previous(previous)
        , current(current)
        , map(map)
    {}

    ScriptPaneEdit read();

private:
    bool findStretch();
    void widenToCuts();
    bool widenForCharacter();
    void reportError(const ScriptError &error);
    void cutChunks();
    void matchRecords();
    void assignNewIds();
    QString resolve(const QString &reference);
    const Character *firstOutside(const QString &script);
    QString birthOf(const QString &id) const;
    ScriptPaneEdit::Block build(const Chunk &chunk);
    Character sheetRecord(const Character &typed, const QString &text, const Character &old,
                          const QSet<QString> &linked);

    const ScriptText &previous;
    const QStringView current;
    const CharacterMap &map;

    ScriptPaneEdit edit;
    int first = 0; // blocks [first, last) of previous
    int last = 0;
    qsizetype start = 0; // [start, end) of current
    qsizetype end = 0;

    QString stretch;
    CharacterFile file;
    QList<const Character *> olds;
    QSet<const Character *> inStretch;
    std::vector<Chunk> chunks;
    QHash<QString, int> chunkByScriptId; // the first chunk with that header
    QHash<QString, int> chunkById;
    QSet<QString> newIds;
    bool outsideIndexed = false;
    QHash<QString, const Character *> outsideByScriptId;
};

ScriptPaneEdit StretchReader::read()
{
    if (!findStretch())
        return edit;
    widenToCuts();
    for (;;) {
        edit.firstBlock = first;
        edit.blockCount = last - first;
        edit.start = qint32(start);
        edit.length = qint32(end - start);
        stretch = current.mid(start, end - start).toString();
        file = CharacterFile::fromText(stretch);
        if (!file.ok()) {
            reportError(file.error);
            return edit;
        }
        if (!widenForCharacter())
            break;
    }
    for (int block = first; block < last; ++block) {
        olds.append(previous.characterAt(block));
        inStretch.insert(olds.last());
    }
    if (file.characters.isEmpty()) {
        edit.removed = olds;
        edit.leftover = stretch;
        return edit;
    }
    cutChunks();
    matchRecords();
    assignNewIds();
    edit.blocks.reserve(qsizetype(chunks.size()));
    for (const Chunk &chunk : chunks)
        edit.blocks.append(build(chunk));
    QList<bool> kept(olds.size(), false);
    for (const Chunk &chunk : chunks) {
        if (chunk.matched >= 0)
            kept[chunk.matched] = true;
    }
    for (int i = 0; i < olds.size(); ++i) {
        if (!kept.at(i))
            edit.removed.append(olds.at(i));
    }
    return edit;
}

// The blocks at either end that the pane still shows as they were written
// bound the stretch. False when nothing changed.
bool StretchReader::findStretch()
{
    const int count = previous.blockCount();
    while (first < count) {
        const QString &block = previous.blockAt(first);
        if (current.size() - start < block.size() || current.mid(start, block.size()) != block)
            break;
        start += block.size();
        ++first;
    }
    last = count;
    end = current.size();
    while (last > first) {
        const QString &block = previous.blockAt(last - 1);
        if (end - block.size() < start || current.mid(end - block.size(), block.size()) != block)
            break;
        end -= block.size();
        --last;
    }
    return !(first == last && start == end);
}

void StretchReader::widenToCuts()
{
    while (!isCut(current, start) && first > 0)
        start -= previous.blockAt(--first).size();
    while (!isCut(current, end) && last < previous.blockCount())
        end += previous.blockAt(last++).size();
}

// Text with no character block in it joins a neighbour's, as the reader of a
// whole file would attach it. True when the stretch grew.
bool StretchReader::widenForCharacter()
{
    if (!file.characters.isEmpty() || start == end)
        return false;
    if (last < previous.blockCount())
        end += previous.blockAt(last++).size();
    else if (first > 0)
        start -= previous.blockAt(--first).size();
    else
        return false;
    widenToCuts();
    return true;
}

void StretchReader::reportError(const ScriptError &error)
{
    int linesBefore = 0;
    for (int block = 0; block < first; ++block)
        linesBefore += previous.blockLineBreaks(block);
    edit.error = error;
    edit.error.offset = qint32(start) + error.offset;
    // The stretch starts a line, so only lines shift. Messages that name a
    // line are read again in place to name the pane's.
    edit.error.line = error.line + linesBefore;
    if (linesBefore > 0 && error.message.contains(QLatin1String("line "))) {
        const ScriptDocument shifted = ScriptDocument::parse(QString(linesBefore, u'\n') + stretch);
        edit.error.message = shifted.error.message;
    }
    if (end < current.size())
        edit.error.message.replace(QLatin1String("before end of file"),
                                   QLatin1String("before the next character's block"));
}

// Splits the stretch into one text per character. The file reader gives each
// one the text from the end of the one before; here blank lines stay with the
// block above them, and the last one takes the rest of the stretch, so the
// texts tile it.
void StretchReader::cutChunks()
{
    chunks.resize(size_t(file.characters.size()));
    qsizetype readStart = 0;
    qsizetype chunkStart = 0;
    for (qsizetype k = 0; k < file.characters.size(); ++k) {
        Chunk &chunk = chunks[size_t(k)];
        const Character &read = file.characters.at(k);
        chunk.read = &read;
        chunk.header = read.fixedScriptId;
        chunk.readStart = readStart;
        const qsizetype readEnd = readStart + read.source->text.size();
        chunk.start = chunkStart;
        chunk.end =
            k + 1 == file.characters.size() ? stretch.size() : pastBlankLines(stretch, readEnd);
        readStart = readEnd;
        chunkStart = chunk.end;
    }
    for (int k = int(chunks.size()) - 1; k >= 0; --k)
        chunkByScriptId.insert(chunks[size_t(k)].header, k);
}

void StretchReader::matchRecords()
{
    QHash<QString, QList<int>> oldByScriptId;
    for (int i = 0; i < olds.size(); ++i)
        oldByScriptId[scriptId(*olds.at(i))].append(i);
    QList<bool> taken(olds.size(), false);
    for (Chunk &chunk : chunks) {
        auto found = oldByScriptId.find(chunk.header);
        if (found == oldByScriptId.end() || found->isEmpty())
            continue;
        chunk.matched = found->takeFirst();
        taken[chunk.matched] = true;
    }
    // One block renamed in place of one record: the same character.
    int lostOld = -1, lostCount = 0;
    for (int i = 0; i < olds.size(); ++i) {
        if (!taken.at(i)) {
            lostOld = i;
            ++lostCount;
        }
    }
    Chunk *newChunk = nullptr;
    int newCount = 0;
    for (Chunk &chunk : chunks) {
        if (chunk.matched < 0) {
            newChunk = &chunk;
            ++newCount;
        }
    }
    if (lostCount == 1 && newCount == 1) {
        newChunk->matched = lostOld;
        newChunk->renamed = true;
    }
}

void StretchReader::assignNewIds()
{
    for (int k = 0; k < int(chunks.size()); ++k) {
        Chunk &chunk = chunks[size_t(k)];
        if (chunk.matched >= 0) {
            chunk.id = olds.at(chunk.matched)->id;
        } else {
            chunk.id = chunk.header;
            for (int n = 2; map.contains(chunk.id) || newIds.contains(chunk.id); ++n)
                chunk.id = chunk.header + QStringLiteral("#%1").arg(n);
            newIds.insert(chunk.id);
        }
        chunkById.insert(chunk.id, k);
    }
}

const Character *StretchReader::firstOutside(const QString &script)
{
    if (!outsideIndexed) {
        outsideIndexed = true;
        for (int block = 0; block < previous.blockCount(); ++block) {
            if (block == first)
                block = last;
            if (block >= previous.blockCount())
                break;
            const Character *character = previous.characterAt(block);
            const QString id = scriptId(*character);
            if (!outsideByScriptId.contains(id))
                outsideByScriptId.insert(id, character);
        }
    }
    return outsideByScriptId.value(script);
}

// The character a reference typed in the stretch names, as the reader of the
// whole pane would find it: the first block with that header. Null when it
// names none.
QString StretchReader::resolve(const QString &reference)
{
    if (reference.isEmpty())
        return QString();
    const int inside = chunkByScriptId.value(reference, -1);
    const Character *outside = CharacterRegistry::find(map, reference);
    if (!outside || inStretch.contains(outside) || scriptId(*outside) != reference)
        outside = firstOutside(reference);
    if (outside && (inside < 0 || previous.blockOf(outside) < first))
        return outside->id;
    if (inside >= 0)
        return chunks[size_t(inside)].id;
    return QString();
}

QString StretchReader::birthOf(const QString &id) const
{
    const int inside = chunkById.value(id, -1);
    if (inside >= 0)
        return chunks[size_t(inside)].read->birth;
    const Character *found = CharacterRegistry::find(map, id);
    return found ? found->birth : QString();
}

// The record a sheet-made character becomes: still sheet-made when the text
// is what the sheet's writer gives for it, else one that keeps the text.
Character StretchReader::sheetRecord(const Character &typed, const QString &text,
                                     const Character &old, const QSet<QString> &linked)
{
    Character record = typed;
    record.dynasty = withoutPrefix(typed.dynasty);
    const qint32 number = CharacterFile::indexOf(typed.fixedScriptId);
    record.index = number > 0 ? number : old.index;
    record.fixedScriptId.clear();
    record.source.reset();

    // The writer names linked characters by their script ids and dates a
    // marriage from the spouse's birth; stand-ins give it both as typed.
    std::deque<Character> standIns;
    CharacterMap links;
    const Character &written = typed.source->read;
    auto standIn = [&](const QString &id, const QString &as) {
        // A reference to no one writes no line: such a block keeps its text.
        if (!linked.contains(id))
            return;
        standIns.emplace_back();
        standIns.back().id = id;
        standIns.back().fixedScriptId = as;
        standIns.back().birth = birthOf(id);
        links.insert(id, &standIns.back());
    };
    standIn(record.fatherId, written.fatherId);
    standIn(record.motherId, written.motherId);
    for (qsizetype i = 0; i < record.spouseIds.size(); ++i)
        standIn(record.spouseIds.at(i), written.spouseIds.at(i));
    if (ScriptWriter::buildCharacterBlock(record, record.index, links) == text)
        return record;

    record.fixedScriptId = typed.fixedScriptId;
    auto source = std::make_shared<CharacterSource>(*typed.source);
    source->read.dynasty = record.dynasty;
    record.source = std::move(source);
    return record;
}

ScriptPaneEdit::Block StretchReader::build(const Chunk &chunk)
{
    ScriptPaneEdit::Block block;
    const Character &read = *chunk.read;
    block.text = stretch.mid(chunk.start, chunk.end - chunk.start);

    Character typed = read;
    typed.id = chunk.id;
    QSet<QString> linked;
    auto link = [&](const QString &reference) {
        const QString id = resolve(reference);
        if (id.isNull())
            return reference;
        linked.insert(id);
        return id;
    };
    typed.fatherId = link(read.fatherId);
    typed.motherId = link(read.motherId);
    for (QString &spouse : typed.spouseIds)
        spouse = link(spouse);
    // The reader's text for the block starts where the one before it ended;
    // this one tiles the stretch.
    auto source = std::make_shared<CharacterSource>(*read.source);
    const qint32 shift = qint32(chunk.start - chunk.readStart);
    source->text = block.text;
    source->closeBrace -= shift;
    if (source->positionStart >= 0) {
        source->positionStart -= shift;
        source->positionEnd -= shift;
    }
    typed.source = source;

    if (chunk.matched < 0) {
        block.record = std::move(typed);
        return block;
    }
    const Character &old = *olds.at(chunk.matched);
    block.existing = &old;
    block.renamed = chunk.renamed;
    block.changed = chunk.renamed || block.text != previous.blockAt(first + chunk.matched);
    if (holdsBareDynasty(old)) {
        block.record = sheetRecord(typed, block.text, old, linked);
        return block;
    }
    const qint32 number = CharacterFile::indexOf(typed.fixedScriptId);
    typed.index = number > 0 ? number : old.index;
    block.record = std::move(typed);
    return block;
}

} // namespace

ScriptPaneEdit ScriptPaneEdit::read(const ScriptText &previous, QStringView current,
                                    const CharacterMap &map)
{
    return StretchReader(previous, current, map).read();
}

ScriptPaneEdit::Applied ScriptPaneEdit::applyTo(QList<Character *> &characters, CharacterMap &map,
                                                ScriptText &previous) const
{
    Applied applied;
    if (!ok() || isEmpty())
        return applied;
    QList<Character *> replacements;
    QStringList texts;
    replacements.reserve(blocks.size());
    texts.reserve(blocks.size());
    for (const Block &block : blocks) {
        texts.append(block.text);
        if (block.existing) {
            // The records are the caller's; the edit only names them.
            auto *live = const_cast<Character *>(block.existing);
            if (block.changed) {
                *live = block.record;
                applied.touched.insert(live);
            }
            replacements.append(live);
        } else {
            auto *added = new Character(block.record);
            map.insert(added->id, added);
            applied.added.append(added);
            applied.touched.insert(added);
            replacements.append(added);
        }
    }
    for (const Character *gone : removed) {
        auto *live = const_cast<Character *>(gone);
        if (map.value(live->id) == live)
            map.remove(live->id);
        applied.removed.append(live);
        applied.touched.insert(live);
    }
    QList<Character *> now = characters.mid(0, firstBlock);
    now.append(replacements);
    now.append(characters.mid(firstBlock + blockCount));
    characters = std::move(now);
    previous.replaceBlocks(firstBlock, blockCount,
                           QList<const Character *>(replacements.cbegin(), replacements.cend()),
                           std::move(texts));
    return applied;
}
