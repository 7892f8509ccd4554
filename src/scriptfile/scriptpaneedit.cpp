#include "scriptfile/scriptpaneedit.h"

#include "characters/characterregistry.h"
#include "characters/linkrules.h"
#include "characters/scripttext.h"
#include "characters/scriptwriter.h"
#include "scriptfile/characterfile.h"
#include "scriptfile/charactersource.h"
#include "scriptfile/scriptlexer.h"

#include <QHash>

#include <algorithm>
#include <deque>
#include <limits>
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

// Past at most limit blank lines that start at from, when from starts a line.
qsizetype pastBlankLines(QStringView text, qsizetype from, int limit)
{
    if (!isCut(text, from))
        return from;
    qsizetype at = from;
    for (int lines = 0; lines < limit && at < text.size(); ++lines) {
        qsizetype i = at;
        while (i < text.size() && ScriptLexer::isBlank(text.at(i)))
            ++i;
        if (i >= text.size() || text.at(i) != u'\n')
            break;
        at = i + 1;
    }
    return at;
}

// How many blank lines start the text.
int leadingBlankLines(QStringView text)
{
    int lines = 0;
    qsizetype at = 0;
    for (;;) {
        qsizetype i = at;
        while (i < text.size() && ScriptLexer::isBlank(text.at(i)))
            ++i;
        if (i >= text.size() || text.at(i) != u'\n')
            return lines;
        ++lines;
        at = i + 1;
    }
}

// How many blank lines end the text.
int trailingBlankLines(QStringView text)
{
    int lines = 0;
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == u'\n') {
        const qsizetype start = text.lastIndexOf(u'\n', end - 2) + 1;
        for (qsizetype i = start; i < end - 1; ++i) {
            if (!ScriptLexer::isBlank(text.at(i)))
                return lines;
        }
        if (start == 0)
            return lines; // the text is blank lines only
        ++lines;
        end = start;
    }
    return lines;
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
    const QString read = CharacterFile::asRead(*record.source).dynasty;
    return !read.isEmpty() && !read.startsWith(dynastyPrefix) &&
           record.source->text().contains(QStringLiteral("= ") + dynastyPrefix + read);
}

// The pane holds line feeds only. A block typed over one whose file ends
// its lines with CR LF keeps that ending, so that a save changes only the
// statements typed; offsets into the text move with the carriage returns.
void endLinesWithCrLf(CharacterSource &source)
{
    const QString text = source.text();
    const auto moved = [&](qint32 offset) {
        return offset < 0 ? offset : offset + qint32(QStringView(text).left(offset).count(u'\n'));
    };
    source.closeBrace = moved(source.closeBrace);
    source.positionStart = moved(source.positionStart);
    source.positionEnd = moved(source.positionEnd);
    QString withCr = text;
    withCr.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    source.setText(withCr);
    source.crLf = true;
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
    StretchReader(const ScriptText &previous, QStringView whole, qsizetype size,
                  const ScriptPaneEdit::TextOf &textOf, const ScriptPaneEdit::Changed *changed,
                  const CharacterMap &map)
        : previous(previous)
        , whole(whole)
        , size(size)
        , textOf(textOf)
        , changed(changed)
        , map(map)
    {}

    ScriptPaneEdit read();

private:
    bool isCut(qsizetype at) const
    {
        if (at <= 0 || at >= size)
            return true;
        return textBetween(at - 1, at) == QLatin1String("\n");
    }
    QString textBetween(qsizetype from, qsizetype to) const;
    bool findStretch();
    void fetchStretch();
    bool findChangedBlocks();
    void widenToCuts();
    bool widenForCharacter();
    bool widenForNextBlock();
    void widenForTextAbove();
    void reportError(const ScriptError &error);
    void cutChunks();
    void placeChunks();
    void matchRecords();
    void assignNewIds();
    QString resolve(const QString &reference);
    const Character *firstOutside(const QString &script);
    QString birthOf(const QString &id) const;
    ScriptPaneEdit::Block build(const Chunk &chunk);
    Character sheetRecord(const Character &typed, const QString &text, const Character &old,
                          const QSet<QString> &linked);

    const ScriptText &previous;
    // The pane's text: whole, or pieces of it from textOf.
    const QStringView whole;
    const qsizetype size;
    const ScriptPaneEdit::TextOf &textOf;
    const ScriptPaneEdit::Changed *changed;
    const CharacterMap &map;

    ScriptPaneEdit edit;
    int first = 0; // blocks [first, last) of previous
    int last = 0;
    qsizetype start = 0; // [start, end) of current
    qsizetype end = 0;

    QString stretch;
    qsizetype fetchedStart = 0; // [fetchedStart, fetchedEnd) is what stretch holds
    qsizetype fetchedEnd = -1;
    CharacterFile file;
    QList<const Character *> olds;
    QSet<const Character *> inStretch;
    std::vector<Chunk> chunks;
    QHash<QString, int> chunkByScriptId; // the first chunk with that header
    QHash<QString, int> chunkById;
    QSet<QString> newIds;
};

ScriptPaneEdit StretchReader::read()
{
    if (!findStretch())
        return edit;
    widenToCuts();
    widenForTextAbove();
    for (;;) {
        edit.firstBlock = first;
        edit.blockCount = last - first;
        edit.start = qint32(start);
        edit.length = qint32(end - start);
        fetchStretch();
        file = CharacterFile::fromText(stretch);
        if (!file.ok()) {
            reportError(file.error);
            return edit;
        }
        if (widenForCharacter())
            continue;
        olds.clear();
        inStretch.clear();
        for (int block = first; block < last; ++block) {
            olds.append(previous.characterOfBlock(block));
            inStretch.insert(olds.last());
        }
        if (file.characters.isEmpty()) {
            edit.removed = olds;
            edit.leftover = stretch;
            return edit;
        }
        cutChunks();
        matchRecords();
        if (!widenForNextBlock())
            break;
    }
    placeChunks();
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
    // Typed and typed back, or text that the change only came near.
    const bool same =
        edit.removed.isEmpty() &&
        std::all_of(edit.blocks.cbegin(), edit.blocks.cend(),
                    [](const ScriptPaneEdit::Block &b) { return b.existing && !b.changed; });
    if (same) {
        edit.blocks.clear();
        edit.firstBlock = edit.blockCount = 0;
        edit.start = edit.length = 0;
    }
    return edit;
}

// The blocks at either end that the pane still shows as they were written
// bound the stretch. False when nothing changed.
bool StretchReader::findStretch()
{
    if (changed)
        return findChangedBlocks();
    const QStringView current = whole;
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

// The blocks that lie wholly outside the changed part, at either end.
bool StretchReader::findChangedBlocks()
{
    const int count = previous.blockCount();
    const qsizetype from = std::clamp<qsizetype>(changed->from, 0, size);
    const qsizetype atEnd = std::clamp<qsizetype>(changed->untouchedAtEnd, 0, size - from);
    while (first < count && start + previous.blockLength(first) <= from)
        start += previous.blockLength(first++);
    last = count;
    end = size;
    while (last > first && end - previous.blockLength(last - 1) >= start &&
           size - (end - previous.blockLength(last - 1)) <= atEnd)
        end -= previous.blockLength(--last);
    return !(first == last && start == end);
}

QString StretchReader::textBetween(qsizetype from, qsizetype to) const
{
    return whole.isNull() ? textOf(from, to) : whole.mid(from, to - from).toString();
}

// The text of [start, end), asking only for what a wider stretch adds.
void StretchReader::fetchStretch()
{
    if (fetchedEnd < 0 || end < fetchedStart || start > fetchedEnd) {
        stretch = textBetween(start, end);
    } else {
        if (start < fetchedStart)
            stretch.prepend(textBetween(start, fetchedStart));
        if (end > fetchedEnd)
            stretch.append(textBetween(fetchedEnd, end));
    }
    fetchedStart = start;
    fetchedEnd = end;
}

void StretchReader::widenToCuts()
{
    while (!isCut(start) && first > 0)
        start -= previous.blockLength(--first);
    while (!isCut(end) && last < previous.blockCount())
        end += previous.blockLength(last++);
}

// Text with no character block in it joins a neighbour's, as the reader of a
// whole file would attach it. True when the stretch grew.
bool StretchReader::widenForCharacter()
{
    if (!file.characters.isEmpty() || start == end)
        return false;
    if (last < previous.blockCount())
        end += previous.blockLength(last++);
    else if (first > 0)
        start -= previous.blockLength(--first);
    else
        return false;
    widenToCuts();
    return true;
}

// What follows the stretch's last character block is shared with the block
// after the stretch as a read of both would share it: text that is not blank
// goes with the next character, blank lines with the block above as far as
// its text had them. True when that moves text across the stretch's end, so
// the stretch grew to take the next block in.
bool StretchReader::widenForNextBlock()
{
    if (last >= previous.blockCount())
        return false;
    const Chunk &lastChunk = chunks.back();
    const QStringView rest =
        QStringView(stretch).mid(lastChunk.readStart + lastChunk.read->source->textLength());
    const int blank = leadingBlankLines(rest);
    bool moves = pastBlankLines(rest, 0, blank) < rest.size();
    if (!moves && lastChunk.matched >= 0) {
        const int above = trailingBlankLines(previous.blockAt(first + lastChunk.matched));
        const int below = leadingBlankLines(previous.blockAt(last));
        moves = std::min(above, blank + below) != blank;
    }
    if (!moves)
        return false;
    end += previous.blockLength(last++);
    widenToCuts();
    return true;
}

// A block that ends in text no character holds (typed below the last block,
// before another was added) gives that text to the block after it when both
// are read: the stretch takes such a block in.
void StretchReader::widenForTextAbove()
{
    while (first > 0) {
        const CharacterFile above = CharacterFile::fromText(previous.blockAt(first - 1));
        if (!above.ok() || std::all_of(above.tail.cbegin(), above.tail.cend(), [](QChar ch) {
                return ch == u'\n' || ScriptLexer::isBlank(ch);
            }))
            return;
        start -= previous.blockLength(--first);
        widenToCuts();
    }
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
    if (end < size)
        edit.error.message.replace(QLatin1String("before end of file"),
                                   QLatin1String("before the next character's block"));
}

// Splits the stretch into one text per character. The file reader gives each
// one the text from the end of the one before; here blank lines stay with the
// block above them, and the last one takes the rest of the stretch, so the
// texts tile it.
void StretchReader::cutChunks()
{
    chunks.assign(size_t(file.characters.size()), Chunk());
    chunkByScriptId.clear();
    // A byte-order mark typed at the very start stays out of the first text
    // the reader gives.
    qsizetype readStart = file.byteOrderMark ? 1 : 0;
    for (qsizetype k = 0; k < file.characters.size(); ++k) {
        Chunk &chunk = chunks[size_t(k)];
        const Character &read = file.characters.at(k);
        chunk.read = &read;
        chunk.header = read.fixedScriptId;
        chunk.readStart = readStart;
        readStart += read.source->textLength();
    }
    for (int k = int(chunks.size()) - 1; k >= 0; --k)
        chunkByScriptId.insert(chunks[size_t(k)].header, k);
}

// The blank lines between two blocks go with the one above as far as its
// text had them before (as the sheet's writer ends a block), the rest with
// the one below (as a file keeps them before a block); a new block above
// leaves the one below as many as it had. So blocks that were only read
// again keep their text; the last one takes the rest of the stretch.
void StretchReader::placeChunks()
{
    qsizetype chunkStart = 0;
    for (size_t k = 0; k < chunks.size(); ++k) {
        Chunk &chunk = chunks[k];
        chunk.start = chunkStart;
        if (k + 1 == chunks.size()) {
            chunk.end = stretch.size();
        } else {
            const Chunk &next = chunks[k + 1];
            const qsizetype from = next.readStart;
            int above = std::numeric_limits<int>::max();
            if (chunk.matched >= 0) {
                above = trailingBlankLines(previous.blockAt(first + chunk.matched));
            } else if (next.matched >= 0) {
                const int blank = leadingBlankLines(QStringView(stretch).mid(from));
                above =
                    std::max(0, blank - leadingBlankLines(previous.blockAt(first + next.matched)));
            }
            chunk.end = pastBlankLines(stretch, from, above);
        }
        chunkStart = chunk.end;
    }
}

// Blocks at either end of the stretch that still have their record's header
// are that record, in order: a stretch read wider than the edit then finds
// the same records in the edit as a narrow one, even where headers repeat.
// The others go by header, the first record with it first.
void StretchReader::matchRecords()
{
    const int chunkCount = int(chunks.size());
    const int oldCount = int(olds.size());
    QList<bool> taken(olds.size(), false);
    auto align = [&](int chunk, int old) {
        if (chunks[size_t(chunk)].header != scriptId(*olds.at(old)))
            return false;
        chunks[size_t(chunk)].matched = old;
        taken[old] = true;
        return true;
    };
    int head = 0;
    while (head < chunkCount && head < oldCount && align(head, head))
        ++head;
    int tail = 0;
    while (head + tail < chunkCount && head + tail < oldCount &&
           align(chunkCount - 1 - tail, oldCount - 1 - tail))
        ++tail;
    QHash<QString, QList<int>> oldByScriptId;
    for (int i = head; i < oldCount - tail; ++i)
        oldByScriptId[scriptId(*olds.at(i))].append(i);
    for (int k = head; k < chunkCount - tail; ++k) {
        Chunk &chunk = chunks[size_t(k)];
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

// The first record outside the stretch that the script names, found without
// writing out every record's script id.
const Character *StretchReader::firstOutside(const QString &script)
{
    const qint32 number = CharacterFile::indexOf(script);
    const qsizetype digits = number > 0 ? QString::number(number).size() : 0;
    // Script ids are written without leading zeros.
    const bool computed = number > 0 && script.at(script.size() - digits) != u'0';
    const QStringView prefix = QStringView(script).left(script.size() - digits - 1);
    for (int block = 0; block < previous.blockCount(); ++block) {
        if (block == first)
            block = last;
        if (block >= previous.blockCount())
            break;
        const Character *character = previous.characterOfBlock(block);
        if (!character->fixedScriptId.isEmpty()) {
            if (character->fixedScriptId == script)
                return character;
        } else if (computed && character->index == number &&
                   (character->dynasty.isEmpty() ? prefix == QLatin1String("character")
                                                 : prefix == character->dynasty)) {
            return character;
        }
    }
    return nullptr;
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
    const Character written = CharacterFile::asRead(*typed.source);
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
    source->dynastyHeld = true;
    source->heldDynasty = record.dynasty;
    source->fingerprint = fingerprintOf(CharacterFile::asRead(*source));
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
    // A spouse typed twice is listed once, as a link on the tree makes it.
    LinkRules::keepSpousesOnce(typed.spouseIds);
    // The reader's text for the block starts where the one before it ended;
    // this one tiles the stretch.
    auto source = std::make_shared<CharacterSource>(*read.source);
    const qint32 shift = qint32(chunk.start - chunk.readStart);
    source->setText(block.text);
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
    if (old.source && old.source->crLf && !source->crLf)
        endLinesWithCrLf(*source);
    block.existing = &old;
    block.renamed = chunk.renamed;
    block.changed = chunk.renamed || block.text != previous.blockAt(first + chunk.matched);
    // A block only read again because it stands next to an edit is the
    // record as it was, whatever the edit did to the characters it names.
    if (!block.changed) {
        block.record = old;
        return block;
    }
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
    const TextOf none;
    return StretchReader(previous, current.isNull() ? QStringView(u"") : current, current.size(),
                         none, nullptr, map)
        .read();
}

ScriptPaneEdit ScriptPaneEdit::read(const ScriptText &previous, qsizetype length,
                                    const TextOf &textOf, const Changed &changed,
                                    const CharacterMap &map)
{
    return StretchReader(previous, QStringView(), length, textOf, &changed, map).read();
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
    if (replacements.size() == blockCount) {
        std::copy(replacements.cbegin(), replacements.cend(), characters.begin() + firstBlock);
    } else {
        QList<Character *> now = characters.mid(0, firstBlock);
        now.append(replacements);
        now.append(characters.mid(firstBlock + blockCount));
        characters = std::move(now);
    }
    previous.replaceBlocks(firstBlock, blockCount,
                           QList<const Character *>(replacements.cbegin(), replacements.cend()),
                           std::move(texts));
    return applied;
}
