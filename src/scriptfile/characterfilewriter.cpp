/*
 * Turns characters back into script text, leaving what did not change as the file had it. A
 * character without a source is written afresh, one whose fingerprint still matches its source is
 * copied out, and another has its source text parsed again and the differing statements rewritten.
 * That rewriting queues edits as offsets into the unmodified text, holds back insertions and event
 * removals until the replacements are known, and applies everything in one pass. A moved token's
 * position comment is swapped last, because the other edits shift its offsets. Whole files are
 * these blocks joined in order, followed by the tail.
 */
#include "scriptfile/characterfilewriter.h"

#include "characters/characterregistry.h"
#include "characters/scriptwriter.h"
#include "scriptfile/characterfile.h"
#include "scriptfile/charactersource.h"
#include "scriptfile/positioncomment.h"
#include "scriptfile/scriptdocument.h"
#include "scriptfile/scriptlexer.h"
#include "scriptfile/tokenplaces.h"

#include <QSet>

#include <algorithm>

namespace {

// How a record's field refers to another character in the text: by its
// script id when it is open, else as the file wrote it.
QString reference(const QString &id, const CharacterMap &map)
{
    if (const Character *found = CharacterRegistry::find(map, id))
        return scriptId(*found);
    // An id the map does not hold goes out unchanged, so a reference to a character that is not
    // open survives saving.
    return id;
}

bool isFemale(const Character &character)
{
    // Every other value, the empty one included, counts as not female, so a change between two
    // such values writes nothing.
    return character.sex == QLatin1String("female");
}

// The order in which the sheet's writer puts the fields, used to place a
// statement that the block does not have yet next to its neighbours.
enum Rank {
    // The values from here to TraitRank double as indexes into the key table in rankOf, so the two
    // must be changed together. The later ones stand for events inside dated blocks and have no
    // entry there.
    NameRank,
    DnaRank,
    DynastyRank,
    HouseRank,
    CultureRank,
    ReligionRank,
    FemaleRank,
    FatherRank,
    MotherRank,
    DisallowRank,
    TraitRank,
    BirthRank,
    SpouseRank,
    DeathRank,
    // Has to stay the largest value: rankOf lowers it with std::min, and insert must never find it
    // below the rank it is placing.
    NoRank,
};

// Replaces the range [start, end) of the unmodified text. An empty text deletes the range, and
// start equal to end inserts.
struct Edit
{
    qint32 start;
    qint32 end;
    QString text;
};

// Rewrites the changed statements of one character block.
class BlockEditor
{
public:
    // The character must have a source, which is dereferenced here. Members are initialised in the
    // order they are declared, so block has to stay declared after doc. The character and the map
    // are held by reference and must outlive the editor.
    BlockEditor(const Character &character, const CharacterMap &map)
        : character(character)
        , read(CharacterFile::asRead(*character.source))
        , map(map)
        , doc(ScriptDocument::parse(character.source->text()))
        , lineEnding(character.source->lineEnding())
        , block(doc.lastTopLevelBlock())
    {}

    // Meant to be called once per editor, since children, edits and insertions only grow and a
    // second call would queue everything again.
    QString result()
    {
        if (block < 0)
            return doc.text;
        const ScriptNode &blockNode = doc.nodes.at(block);
        for (qint32 i = blockNode.firstChild; i >= 0; i = doc.nodes.at(i).nextSibling)
            children.append(i);
        indent = indentation();

        // Removals and replacements first, so that insertions can avoid
        // anchoring on a statement that goes.
        scalar(QStringLiteral("name"), NameRank, read.name, character.name);
        scalar(QStringLiteral("dna"), DnaRank, read.dna, character.dna);
        scalar(QStringLiteral("dynasty"), DynastyRank, read.dynasty, character.dynasty);
        scalar(QStringLiteral("dynasty_house"), HouseRank, read.house, character.house);
        scalar(QStringLiteral("culture"), CultureRank, read.culture, character.culture);
        scalar(QStringLiteral("religion"), ReligionRank, read.religion, character.religion);
        flag(QStringLiteral("female"), FemaleRank, isFemale(read), isFemale(character));
        parent(QStringLiteral("father"), FatherRank, read.fatherId, character.fatherId);
        parent(QStringLiteral("mother"), MotherRank, read.motherId, character.motherId);
        flag(QStringLiteral("disallow_random_traits"), DisallowRank, read.disallowRandomTraits,
             character.disallowRandomTraits);
        traits();
        event(QStringLiteral("birth"), BirthRank, read.birth, character.birth);
        spouses();
        event(QStringLiteral("death"), DeathRank, read.death, character.death);
        // Has to wait for birth, spouses and death, because only then is it known whether a dated
        // block loses all it holds. It also has to come before the insertions, which skip the
        // blocks it removes.
        finishEventRemovals();
        for (const Insertion &insertion : std::as_const(insertions))
            insert(insertion.rank, insertion.statement);
        return applied();
    }

private:
    // A new statement still without a place. insert() picks the place once all removals are known.
    struct Insertion
    {
        Rank rank;
        QString statement;
    };

    const ScriptNode &node(qint32 index) const { return doc.nodes.at(index); }

    // A quoted key never matches, so a statement written that way is neither edited nor used as an
    // anchor.
    bool isPlain(qint32 index, QLatin1String key) const
    {
        const ScriptNode &n = node(index);
        return doc.isAssignment(n) && !n.keyQuoted && doc.key(n) == key;
    }

    Rank rankOf(qint32 index) const
    {
        static const QLatin1String keys[] = {
            QLatin1String("name"),    QLatin1String("dna"),
            QLatin1String("dynasty"), QLatin1String("dynasty_house"),
            QLatin1String("culture"), QLatin1String("religion"),
            QLatin1String("female"),  QLatin1String("father"),
            QLatin1String("mother"),  QLatin1String("disallow_random_traits"),
            QLatin1String("trait"),
        };
        const ScriptNode &n = node(index);
        if (!doc.isAssignment(n) || n.keyQuoted)
            return NoRank;
        const QStringView key = doc.key(n);
        if (n.isBlock()) {
            if (!CharacterFile::isDateKey(key))
                return NoRank;
            // A dated block takes the lowest rank among its events: one with both death and
            // add_spouse ends as SpouseRank. A block with none of the three keeps NoRank and never
            // serves as an anchor.
            Rank rank = NoRank;
            for (qint32 j = n.firstChild; j >= 0; j = node(j).nextSibling) {
                if (isPlain(j, QLatin1String("birth")))
                    rank = std::min(rank, BirthRank);
                else if (isPlain(j, QLatin1String("add_spouse")))
                    rank = std::min(rank, SpouseRank);
                else if (isPlain(j, QLatin1String("death")))
                    rank = std::min(rank, DeathRank);
            }
            return rank;
        }
        // The index found is the rank itself: "culture" stands at index 4, which is CultureRank.
        for (int r = 0; r < int(std::size(keys)); ++r) {
            if (key == keys[r])
                return Rank(r);
        }
        return NoRank;
    }

    // Copies the blanks before the first statement that begins its own line, so new lines match
    // the block's style. In a block written on one line, such as "1 = { name = A }", no statement
    // does, and a tab is used.
    QString indentation() const
    {
        for (const qint32 child : children) {
            const ScriptNode &n = node(child);
            const qint32 first = n.hasKey() ? n.keyStart : n.valueStart;
            qint32 lineStart = first;
            while (lineStart > 0 && ScriptLexer::isBlank(doc.text.at(lineStart - 1)))
                --lineStart;
            if (lineStart == 0 || doc.text.at(lineStart - 1) == u'\n')
                return doc.text.mid(lineStart, first - lineStart);
        }
        return QStringLiteral("\t");
    }

    // When a key repeats, the last statement is the one to edit. Statements of that key that open
    // a block are passed over, and -1 means there is none.
    qint32 lastScalar(const QString &key) const
    {
        qint32 found = -1;
        for (const qint32 child : children) {
            if (isPlain(child, QLatin1String(key.toLatin1())) && !node(child).isBlock())
                found = child;
        }
        return found;
    }

    // Queues the deletion and notes the index, so that insert() does not anchor on a statement
    // that is going. It works for whole dated blocks as well as for single statements.
    void remove(qint32 index)
    {
        removed.insert(index);
        const ScriptNode &n = node(index);
        const QString &text = doc.text;
        const qint32 first = n.hasKey() ? n.keyStart : n.valueStart;
        qint32 lineStart = first;
        while (lineStart > 0 && ScriptLexer::isBlank(text.at(lineStart - 1)))
            --lineStart;
        const bool aloneBefore = lineStart == 0 || text.at(lineStart - 1) == u'\n';
        const bool endsLine = n.end > n.valueEnd || n.end == text.size();
        const bool comment = doc.span(n.valueEnd, n.end).contains(u'#');
        // A statement alone on its line takes its indentation and line break along, so no empty
        // line is left. A comment behind it rules this out, because the comment must stay: from
        // "\tname = A # x" only "name = A " goes, leaving "\t# x".
        if (aloneBefore && endsLine && !comment) {
            edits.append({lineStart, n.end, QString()});
            return;
        }
        // On a shared line the blanks after the statement go with it. In "name = A dna = B dynasty
        // = 3", removing dna takes "dna = B ", while removing dynasty takes " dynasty = 3" with
        // the blank in front.
        qint32 stop = n.valueEnd;
        while (stop < text.size() && (text.at(stop) == u' ' || text.at(stop) == u'\t'))
            ++stop;
        // The last statement of a line takes the blanks before it along, so
        // the line does not end in them.
        const bool lastOfLine =
            stop == text.size() || text.at(stop) == u'\n' || text.at(stop) == u'\r';
        edits.append({lastOfLine && !aloneBefore ? lineStart : first, stop, QString()});
    }

    // dropComment: the comment after the old value, to the end of its line,
    // goes with it.
    void replaceValue(qint32 index, const QString &value, bool dropComment = false)
    {
        const ScriptNode &n = node(index);
        qint32 end = n.valueEnd;
        // The search starts behind the value, so a # inside a quoted value is not mistaken for a
        // comment. The loop below stops before the line break, which therefore survives.
        const qsizetype hash = dropComment ? doc.span(n.valueEnd, n.end).indexOf(u'#') : -1;
        if (hash >= 0) {
            end = n.valueEnd + qint32(hash);
            while (end < n.end && doc.text.at(end) != u'\n' && doc.text.at(end) != u'\r')
                ++end;
        }
        edits.append({n.valueStart, end, value});
    }

    // A father or mother line: a comment after it speaks of the parent it
    // names, so one set in place of another drops it (a parent only
    // renamed keeps it).
    void parent(const QString &key, Rank rank, const QString &before, const QString &id)
    {
        const QString now = reference(id, map);
        const qint32 at = lastScalar(key);
        // Take a text with father = 5. If character 5 now has script id 7, id is still 5 while now
        // is 7, so the comment stays; if fatherId becomes 9, id differs and the comment goes. The
        // remaining cases (nothing changed, no line yet, parent cleared) fall to scalar, which
        // here writes the reference without quoting.
        if (before != now && at >= 0 && !now.isEmpty())
            replaceValue(at, now, id != before);
        else
            scalar(key, rank, before, now, false);
    }

    // Here before is what the source text reads as, so a value that still reads the same keeps its
    // spelling and quotes in the text. An empty now means the statement should not exist.
    void scalar(const QString &key, Rank rank, const QString &before, const QString &now,
                bool quoteAsNeeded = true)
    {
        if (before == now)
            return;
        const qint32 at = lastScalar(key);
        const QString value = quoteAsNeeded ? ScriptWriter::scriptValue(now) : now;
        if (at >= 0) {
            if (now.isEmpty())
                remove(at);
            else
                replaceValue(at, value);
        } else if (!now.isEmpty()) {
            insertions.append({rank, key + QStringLiteral(" = ") + value});
        }
    }

    // Off is written as absence: clearing the flag deletes the statement. Setting it turns an
    // existing "female = no" into "female = yes" rather than adding a second line.
    void flag(const QString &key, Rank rank, bool before, bool now)
    {
        if (before == now)
            return;
        const qint32 at = lastScalar(key);
        if (now) {
            if (at >= 0)
                replaceValue(at, QStringLiteral("yes"));
            else
                insertions.append({rank, key + QStringLiteral(" = yes")});
        } else if (at >= 0) {
            remove(at);
        }
    }

    void traits()
    {
        // The lists are compared with their order, but both loops below test membership only, so a
        // mere reordering changes no text.
        if (read.traits == character.traits)
            return;
        for (const qint32 child : std::as_const(children)) {
            if (!isPlain(child, QLatin1String("trait")) || node(child).isBlock())
                continue;
            // The text may hold the long name of an education trait where the record holds the
            // short code, so both sides are compared as codes.
            const QString key = CharacterFile::traitKey(doc.value(node(child)));
            if (!character.traits.contains(key))
                remove(child);
        }
        for (const QString &key : character.traits) {
            if (!read.traits.contains(key))
                insertions.append(
                    {TraitRank, QStringLiteral("trait = ") + ScriptWriter::traitName(key)});
        }
    }

    // The dated blocks and their events of one kind, in text order.
    QList<QPair<qint32, qint32>> events(QLatin1String what) const
    {
        // In each pair the first index is the dated block and the second the event directly inside
        // it. A block with two add_spouse statements gives two pairs with the same first index.
        QList<QPair<qint32, qint32>> found;
        for (const qint32 child : children) {
            const ScriptNode &n = node(child);
            if (!doc.isAssignment(n) || n.keyQuoted || !n.isBlock() ||
                !CharacterFile::isDateKey(doc.key(n)))
                continue;
            for (qint32 j = n.firstChild; j >= 0; j = node(j).nextSibling) {
                if (isPlain(j, what))
                    found.append({child, j});
            }
        }
        return found;
    }

    void event(const QString &what, Rank rank, const QString &before, const QString &now)
    {
        if (before == now)
            return;
        // The reader took the first one that was not "= no".
        qint32 dated = -1, at = -1;
        for (const auto &[block, event] : events(QLatin1String(what.toLatin1()))) {
            const ScriptNode &n = node(event);
            if (n.isBlock() || doc.rawValue(n) != QLatin1String("no")) {
                dated = block;
                at = event;
                break;
            }
        }
        // A date shared with other statements (a marriage, an effect) stays
        // theirs: the event alone moves out to a block of its own.
        int statements = 0;
        if (dated >= 0) {
            for (qint32 j = node(dated).firstChild; j >= 0; j = node(j).nextSibling)
                ++statements;
        }
        // The removal is only noted here, since a change of spouses may yet empty the same block.
        if (dated >= 0 && (now.isEmpty() || statements > 1))
            eventRemovals[dated].append(at);
        // With the event alone in its block, changing the date means changing the block's key, so
        // whatever the event holds is kept. In "1066.1.1 = { birth = yes add_spouse = 5 }" the
        // count is 2, so a new birth date 1067.2.3 takes birth out and queues "1067.2.3 = { birth
        // = yes }".
        if (dated >= 0 && !now.isEmpty() && statements == 1) {
            edits.append({node(dated).keyStart, node(dated).keyEnd, now});
        } else if (!now.isEmpty()) {
            insertions.append(
                {rank, now + QStringLiteral(" = { ") + what + QStringLiteral(" = yes }")});
        }
    }

    void spouses()
    {
        const QList<QPair<qint32, qint32>> found = events(QLatin1String("add_spouse"));
        // Marks the spouses already paired with a statement, so that an id listed twice needs two
        // statements, and what stays unmarked is new.
        QList<bool> kept(character.spouseIds.size(), false);
        // found and read.spouseIds run in step: the reader took every one.
        for (qsizetype i = 0; i < found.size() && i < read.spouseIds.size(); ++i) {
            const QString &written = read.spouseIds.at(i);
            qsizetype match = -1;
            for (qsizetype k = 0; k < character.spouseIds.size(); ++k) {
                // A written 5 matches the spouse with id 5, even if its script id has changed
                // since, and also a spouse with id 5#2 whose script id is 5. In the first case the
                // statement is then rewritten to the new script id.
                if (!kept.at(k) && (character.spouseIds.at(k) == written ||
                                    reference(character.spouseIds.at(k), map) == written)) {
                    match = k;
                    break;
                }
            }
            if (match < 0) {
                eventRemovals[found.at(i).first].append(found.at(i).second);
                continue;
            }
            kept[match] = true;
            const QString now = reference(character.spouseIds.at(match), map);
            if (now != written)
                replaceValue(found.at(i).second, now);
        }
        for (qsizetype k = 0; k < character.spouseIds.size(); ++k) {
            if (kept.at(k))
                continue;
            // A spouse that is not in the map still gets a statement; its birth is then passed on
            // as empty when the date is chosen.
            const Character *spouse = CharacterRegistry::find(map, character.spouseIds.at(k));
            const QString date =
                ScriptWriter::marriageDate(character.birth, spouse ? spouse->birth : QString());
            insertions.append({SpouseRank, date + QStringLiteral(" = { add_spouse = ") +
                                               reference(character.spouseIds.at(k), map) +
                                               QStringLiteral(" }")});
        }
    }

    // A dated block whose every event goes is removed whole.
    void finishEventRemovals()
    {
        // The hash gives the blocks in no fixed order, which does no harm because the edits are
        // sorted before they are applied.
        for (auto it = eventRemovals.cbegin(); it != eventRemovals.cend(); ++it) {
            int count = 0;
            for (qint32 j = node(it.key()).firstChild; j >= 0; j = node(j).nextSibling)
                ++count;
            // Comparing counts is enough because an event is queued at most once. With two
            // add_spouse statements in a block, losing both gives 2 of 2 and the block goes;
            // losing one gives 1 of 2 and only that statement goes.
            if (count == it.value().size()) {
                remove(it.key());
            } else {
                for (const qint32 event : it.value())
                    remove(event);
            }
        }
    }

    void insert(Rank rank, const QString &statement)
    {
        const QString &text = doc.text;
        // After the last statement of its kind, else after the last one the
        // sheet's writer would put before it.
        qint32 sameKind = -1, before = -1;
        for (const qint32 child : std::as_const(children)) {
            if (removed.contains(child))
                continue;
            const Rank r = rankOf(child);
            if (r == rank)
                sameKind = child;
            else if (r < rank)
                before = child;
        }
        // The fallback is the last statement in the text with a lower rank, not the one with the
        // highest such rank. Where culture stands before name, a new religion goes after name.
        const qint32 anchor = sameKind >= 0 ? sameKind : before;
        if (anchor >= 0) {
            const ScriptNode &n = node(anchor);
            // When the anchor ends its line, the statement gets a line of its own below, after any
            // comment on the anchor's line. Otherwise it joins the line straight after the value:
            // "1 = { name = A }" becomes "1 = { name = A dna = x }".
            if (n.end > n.valueEnd && text.at(n.end - 1) == u'\n')
                edits.append({n.end, n.end, indent + statement + lineEnding});
            else
                edits.append({n.valueEnd, n.valueEnd, QLatin1Char(' ') + statement});
            return;
        }
        // Nothing to anchor on, so the statement goes first in the block, just past the opening
        // brace, or on the next line when the brace ends its line.
        const qint32 inside = node(block).valueStart + 1;
        const qint32 lineEnd = ScriptLexer::endOfTrailingTrivia(text, inside);
        if (lineEnd > inside && text.at(lineEnd - 1) == u'\n') {
            edits.append({lineEnd, lineEnd, indent + statement + lineEnding});
            return;
        }
        // Keeps the statement apart from what follows: "7 = {}" becomes "7 = { name = A }", while
        // a blank already there is not doubled.
        const bool spaceAfter = inside < text.size() && !ScriptLexer::isBlank(text.at(inside));
        edits.append(
            {inside, inside,
             QLatin1Char(' ') + statement + (spaceAfter ? QStringLiteral(" ") : QString())});
    }

    QString applied() const
    {
        QList<Edit> sorted = edits;
        // Edits were queued field by field, not by position. The sort must be stable so that
        // insertions at one offset keep their queued order: with father and mother both anchored
        // on female, father comes first.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const Edit &a, const Edit &b) { return a.start < b.start; });
        const QString &text = doc.text;
        QString out;
        out.reserve(text.size() + 64);
        qint32 pos = 0;
        for (const Edit &edit : std::as_const(sorted)) {
            if (edit.start > pos)
                out += QStringView(text).mid(pos, edit.start - pos);
            out += edit.text;
            // Removals can overlap. Dropping dna and dynasty from "name = A dna = B dynasty = 3"
            // gives the ranges 9 to 17 and 16 to 28, which share the blank at 16. Taking the
            // larger end keeps pos from moving back and copying deleted text again.
            pos = std::max(pos, edit.end);
        }
        out += QStringView(text).mid(pos);
        return out;
    }

    const Character &character;
    const Character read;
    const CharacterMap &map;
    // Holds the text that every offset in edits refers to, so it must not change while edits are
    // being gathered.
    const ScriptDocument doc;
    const QString lineEnding;
    qint32 block = -1;
    QList<qint32> children;
    QString indent;
    QList<Edit> edits;
    QList<Insertion> insertions;
    QSet<qint32> removed;
    // Maps a dated block to those of its events that go, both as node indexes. event() and
    // spouses() fill it, and finishEventRemovals() turns it into edits.
    QHash<qint32, QList<qint32>> eventRemovals;
};

// Whether the token stands elsewhere than the block's position comment says,
// in the whole pixels the comment is written in.
bool movedFrom(const CharacterSource &source, const QPointF *position)
{
    // Without a given position, or without a position comment in the source, the token counts as
    // not moved, so a block that has no such comment is not given one.
    return position && source.hasPosition &&
           TokenPlaces::wholePixels(*position) !=
               TokenPlaces::wholePixels(QPointF(source.x, source.y));
}

// The text with its position comment at [start, end) replaced by position.
QString withPosition(const QString &text, qint32 start, qint32 end, const QPointF &position)
{
    const QString comment = PositionComment::format(TokenPlaces::wholePixels(position));
    const QStringView all(text);
    return all.left(start).toString() + comment + all.mid(end).toString();
}

QString readCharacterText(const Character &character, const CharacterMap &map,
                          const QPointF *position)
{
    const CharacterSource &source = *character.source;
    const bool moved = movedFrom(source, position);
    if (!CharacterFileWriter::isEdited(character, map)) {
        if (!moved)
            return source.text();
        // The offsets kept in the source fit only its own unedited text, which is why they are
        // used on this path alone.
        return withPosition(source.text(), source.positionStart, source.positionEnd, *position);
    }
    const QString edited = BlockEditor(character, map).result();
    if (!moved)
        return edited;
    // Find the comment again in the edited text.
    const ScriptDocument doc = ScriptDocument::parse(edited);
    const qint32 block = doc.lastTopLevelBlock();
    if (block < 0)
        return edited;
    const ScriptNode &n = doc.nodes.at(block);
    qint32 start = -1, end = -1;
    QPointF ignored;
    // Looks between the braces only. The position found is not needed, just its place; when there
    // is no comment to find, the edited text goes out as it is.
    if (!PositionComment::find(edited, n.valueStart + 1, n.valueEnd - 1, &start, &end, &ignored))
        return edited;
    return withPosition(edited, start, end, *position);
}

} // namespace

namespace CharacterFileWriter {

bool isEdited(const Character &character, const CharacterMap &characters)
{
    // There is no text to differ from; characterText builds such a character afresh whatever is
    // returned here.
    if (!character.source)
        return false;
    // References are taken as they would be written now, so giving a parent or spouse a new script
    // id makes this character edited although its own fields are the same.
    const ReadFingerprint now =
        fingerprintOf(character, [&](const QString &id) { return reference(id, characters); });
    return now != character.source->fingerprint;
}

QString characterText(const Character &character, const CharacterMap &characters,
                      const QPointF *position, const QString &lineEnding)
{
    if (character.source)
        return readCharacterText(character, characters, position);
    QString block = ScriptWriter::buildCharacterBlock(character, character.index, characters);
    // Applies to newly built blocks only. Text that came from a file keeps the line endings it was
    // read with.
    if (lineEnding != QLatin1String("\n"))
        block.replace(QLatin1Char('\n'), lineEnding);
    return block;
}

QString fileText(const QList<Character *> &characters, const CharacterMap &map,
                 const QHash<QString, QPointF> &positions, const Layout &layout)
{
    QString out;
    // Only an estimate to save reallocations; a longer result still comes out right.
    qsizetype guess = layout.tail.size() + 1;
    for (const Character *character : characters) {
        if (character && character->source)
            guess += character->source->textLength() + 32;
        else
            guess += 256;
    }
    out.reserve(guess);
    if (layout.byteOrderMark)
        out += QChar(0xFEFF);
    for (const Character *character : characters) {
        if (!character)
            continue;
        // A block that ended the file without a line break gets one before
        // anything follows it; one that the next block followed on its last
        // line ("}2 = {") is kept so.
        const bool followsOnLine =
            character->source && !character->source->startsLine && out.endsWith(u'}');
        // The byte-order mark counts as one character when present, so this asks whether anything
        // has been written after it. Without that, the first block would get a line break in
        // front.
        if (out.size() > qsizetype(layout.byteOrderMark) && !out.endsWith(u'\n') && !followsOnLine)
            out += layout.lineEnding;
        // Looked up by the record's unique id, not its script id, so two characters that share a
        // script id keep separate positions.
        const auto found = positions.constFind(character->id);
        const QPointF *position = found == positions.constEnd() ? nullptr : &found.value();
        out += characterText(*character, map, position, layout.lineEnding);
    }
    out += layout.tail;
    return out;
}

QByteArray fileBytes(const QList<Character *> &characters, const CharacterMap &map,
                     const QHash<QString, QPointF> &positions, const Layout &layout)
{
    // The byte-order mark is already the first character of the text when the layout asks for one,
    // so it is encoded along with the rest.
    return TextEncoding::encode(fileText(characters, map, positions, layout), layout.encoding);
}

} // namespace CharacterFileWriter
