/*
 * Finds contradictions in a map of characters and keeps the findings current while single records
 * change. Each id that exists or is merely named gets a slot, whose Node holds what the checks of
 * other records need and who names it as parent or spouse. checkAll indexes every record before it
 * derives any problem; recheck does the same for the touched ids and those who name them. Findings
 * pass through add and remove, which keep the two counters and, outside a full pass, collect the
 * changes handed to the caller.
 */
#include "checks/problemchecker.h"

#include "characters/scriptwriter.h"
#include "checks/gamecalendar.h"
#include "scriptfile/charactersource.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

using Kind = Problem::Kind;

namespace {

// Lies below every date value, so while no date is known no birth is under the limit and nobody
// counts as too old.
constexpr qint64 noLimit = std::numeric_limits<qint64>::min();
const QString femaleSex = QStringLiteral("female");

// "a", "a and b", "a, b and c"; long lists end in "and N others".
QString nameList(const QStringList &names)
{
    constexpr int shown = 5;
    if (names.size() == 1)
        return names.first();
    // Six names are still written out, because cutting there would leave "1 others"; seven become
    // five names "and 2 others". The list needs at least one name, as the last one is always
    // taken.
    if (names.size() > shown + 1) {
        return QCoreApplication::translate("ProblemChecker", "%1 and %2 others")
            .arg(names.mid(0, shown).join(QStringLiteral(", ")))
            .arg(names.size() - shown);
    }
    return QCoreApplication::translate("ProblemChecker", "%1 and %2")
        .arg(names.mid(0, names.size() - 1).join(QStringLiteral(", ")), names.last());
}

// beauty_good_1 -> beauty; empty for traits without grades.
QString congenitalFamily(const QString &trait)
{
    const QStringList parts = trait.split(QLatin1Char('_'));
    // Exactly three parts are accepted: education_martial_3 fails on its middle word below, and a
    // name with a further underscore splits into four and has no family.
    if (parts.size() != 3 || parts.at(0).isEmpty())
        return {};
    if (parts.at(1) != QLatin1String("good") && parts.at(1) != QLatin1String("bad"))
        return {};
    bool number = false;
    parts.at(2).toInt(&number);
    return number ? parts.at(0) : QString();
}

// The answer is kept in the node as datesMarriages, which spares ownProblems a search through the
// source of a spouse that has no marriages there.
bool writesMarriages(const Character &record)
{
    return record.source && !record.source->marriages.isEmpty();
}

// The date of the block that holds the record's add_spouse for a spouse
// written as spouseId or as its script id; null when its text has none.
QString writtenMarriageDate(const Character &record, const QString &spouseId,
                            const QString *spouseScriptId)
{
    if (!record.source)
        return {};
    for (const CharacterSource::Marriage &marriage : record.source->marriages) {
        // The first match decides, even when a later block names the same spouse with another
        // date.
        if (marriage.spouse == spouseId || (spouseScriptId && marriage.spouse == *spouseScriptId))
            return marriage.date;
    }
    return {};
}

} // namespace

ProblemChecker::ProblemChecker(const CharacterMap &characters)
    : m_characters(characters)
    , m_oldBirthLimit(noLimit)
    , m_words(Words::translated())
{}

// Free places hold a negative number, so the slot asked for must not be negative itself, or a
// group with a free place would seem to contain it.
bool ProblemChecker::SlotGroup::contains(int slot) const
{
    return m_first == slot || m_second == slot ||
           (m_rest && std::find(m_rest->cbegin(), m_rest->cend(), slot) != m_rest->cend());
}

// The places fill from front to back, and the vector is made only for a third slot. Most of the
// cost of a group with one or two slots is thus saved. Duplicates are not refused here; callers
// test with contains first.
void ProblemChecker::SlotGroup::append(int slot)
{
    if (m_first < 0) {
        m_first = slot;
    } else if (m_second < 0) {
        m_second = slot;
    } else {
        if (!m_rest)
            m_rest = std::make_unique<std::vector<int>>();
        m_rest->push_back(slot);
    }
}

// Order is not kept. Removing 4 from 4, 7, 9 takes 9 off the end and writes it over the 4, which
// leaves 9, 7. Shrinking at the end keeps the filled places without a gap.
void ProblemChecker::SlotGroup::removeOne(int slot)
{
    // The last one fills the gap.
    int last = -1;
    if (m_rest) {
        last = m_rest->back();
        m_rest->pop_back();
        // A vector that exists is never empty; the back() above depends on it.
        if (m_rest->empty())
            m_rest.reset();
    } else if (m_second >= 0) {
        last = std::exchange(m_second, -1);
    } else {
        last = std::exchange(m_first, -1);
    }
    if (last == slot || last < 0)
        return;
    if (m_first == slot) {
        m_first = last;
        return;
    }
    if (m_second == slot) {
        m_second = last;
        return;
    }
    if (m_rest) {
        const auto found = std::find(m_rest->begin(), m_rest->end(), slot);
        if (found != m_rest->end()) {
            *found = last;
            return;
        }
    }
    append(last); // not in the group after all: put the last one back
}

// Linear probing in a table whose size is a power of two, so the mask stands in for a modulo. At
// most half the buckets are taken, so the walk meets an empty one in the end, and its -1 is also
// the answer for an unknown id.
int ProblemChecker::slotOf(const QString &id) const
{
    if (m_slotBuckets.empty())
        return -1;
    const size_t mask = m_slotBuckets.size() - 1;
    for (size_t at = qHash(id) & mask;; at = (at + 1) & mask) {
        const int slot = m_slotBuckets[at];
        if (slot < 0 || node(slot).id == id)
            return slot;
    }
}

void ProblemChecker::reserveSlots(size_t count)
{
    size_t size = 16;
    // For 100 slots the size doubles from 16 to 256, the first power of two that is not below 200.
    // The table never gets smaller here.
    while (size < 2 * count)
        size *= 2;
    if (size <= m_slotBuckets.size())
        return;
    // An entry's bucket depends on the mask, so a larger table has to be filled anew. indexSlot
    // counts the entries again from 0 and cannot start another growth, because they filled at most
    // half of the smaller table.
    std::vector<int> old = std::exchange(m_slotBuckets, std::vector<int>(size, -1));
    m_indexedSlots = 0;
    for (const int slot : old) {
        if (slot >= 0)
            indexSlot(slot);
    }
}

void ProblemChecker::indexSlot(int slot)
{
    // With 16 buckets the ninth entry is the first to grow the table: 18 is more than 16, and room
    // for 18 slots means 64 buckets. The spare room puts off the next rebuild.
    if (2 * (m_indexedSlots + 1) > m_slotBuckets.size())
        reserveSlots(2 * (m_indexedSlots + 1));
    const size_t mask = m_slotBuckets.size() - 1;
    size_t at = qHash(node(slot).id) & mask;
    while (m_slotBuckets[at] >= 0)
        at = (at + 1) & mask;
    m_slotBuckets[at] = slot;
    ++m_indexedSlots;
}

// The slot must be in the table, or the search for it would not end, and its node must still have
// the id that it was entered with.
void ProblemChecker::unindexSlot(int slot)
{
    const size_t mask = m_slotBuckets.size() - 1;
    size_t gap = qHash(node(slot).id) & mask;
    while (m_slotBuckets[gap] != slot)
        gap = (gap + 1) & mask;
    // Later entries of the run move up into the gap unless their own bucket
    // lies after the gap, cyclically, up to where they are.
    for (size_t at = (gap + 1) & mask; m_slotBuckets[at] >= 0; at = (at + 1) & mask) {
        const size_t home = qHash(node(m_slotBuckets[at]).id) & mask;
        // An empty bucket between an entry's home and its place would end slotOf too early. With
        // the gap at 3 and an entry at 5, home 4 stays and home 3 moves up. The second form covers
        // a run that wraps: with the gap at 15 and an entry at 1, home 0 stays and home 14 moves.
        const bool stays = gap < at ? gap < home && home <= at : gap < home || home <= at;
        if (stays)
            continue;
        m_slotBuckets[gap] = m_slotBuckets[at];
        gap = at;
    }
    m_slotBuckets[gap] = -1;
    --m_indexedSlots;
}

int ProblemChecker::slotFor(const QString &id)
{
    if (const int found = slotOf(id); found >= 0)
        return found;
    int slot;
    if (!m_freeSlots.empty()) {
        slot = m_freeSlots.back();
        m_freeSlots.pop_back();
    } else {
        slot = m_nodeCount++;
        // Nodes live in chunks of fixed size, so a new one leaves the earlier ones at their
        // addresses. take relies on this: it holds a reference to its own node while it calls
        // slotFor for parents and spouses.
        if (size_t(slot >> chunkBits) == m_chunks.size())
            m_chunks.push_back(std::make_unique<Node[]>(size_t(chunkMask) + 1));
    }
    // The id goes in first, since indexSlot hashes the id it finds in the node.
    node(slot).id = id;
    indexSlot(slot);
    return slot;
}

// Gives the slot of an id back once nothing refers to it any more.
void ProblemChecker::releaseIfUnused(int slot)
{
    // take can list one slot twice, as a former parent and as a former spouse. The second call
    // stops at the empty id, so the slot does not enter m_freeSlots twice.
    Node &unused = node(slot);
    // A slot already given back has no id.
    if (unused.id.isEmpty() || unused.present || !unused.children.isEmpty() ||
        !unused.spousedBy.isEmpty())
        return;
    // Has to come before the node is reset, because the bucket is searched by the node's id.
    unindexSlot(slot);
    unused = Node();
    m_freeSlots.push_back(slot);
}

const Character *ProblemChecker::find(const QString &id) const
{
    // In a full check every record has just been taken, and the hash finds
    // it faster than the ordered map.
    if (m_fullPass) {
        const int slot = slotOf(id);
        return slot >= 0 ? node(slot).record : nullptr;
    }
    return m_characters.value(id, nullptr);
}

// Outside a full pass the map and the index must both have the record. An id that is only named
// has a slot but is not present, so it counts as unknown. After a result that is not null,
// ownProblems uses find on the same id without a test.
const ProblemChecker::Node *ProblemChecker::known(const QString &id) const
{
    if (!m_fullPass && !m_characters.value(id, nullptr))
        return nullptr;
    const int slot = slotOf(id);
    return slot >= 0 && node(slot).present ? &node(slot) : nullptr;
}

// Prefers the script id kept by take, then the one of the record in the map; an id without either
// stands for itself.
QString ProblemChecker::nameOf(const QString &id) const
{
    const int slot = slotOf(id);
    if (slot >= 0 && node(slot).present)
        return node(slot).scriptId;
    const Character *character = find(id);
    return character ? scriptId(*character) : id;
}

ProblemChecker::TraitInfo ProblemChecker::traitInfo(const QString &key) const
{
    // clear() leaves this cache alone, so a key worked out once is not split again in later
    // checks.
    const auto found = m_traits.constFind(key);
    if (found != m_traits.cend())
        return *found;
    TraitInfo info;
    info.name = ScriptWriter::traitName(key);
    info.education = info.name.startsWith(QLatin1String("education_"));
    info.family = congenitalFamily(info.name);
    m_traits.insert(key, info);
    return info;
}

void ProblemChecker::add(const Problem &problem)
{
    (problem.severity() == Problem::Severity::Error ? m_errors : m_warnings)++;
    if (!m_fullPass)
        m_changes.added.append(problem);
}

void ProblemChecker::remove(const Problem &problem)
{
    (problem.severity() == Problem::Severity::Error ? m_errors : m_warnings)--;
    if (!m_fullPass)
        m_changes.removed.append(problem);
}

// A null `before` is a new finding, a null `after` one that is gone. Equal problems return early,
// so the caller sees no removal and addition of the same thing.
void ProblemChecker::replace(const Problem *before, const Problem *after)
{
    if (before && after && *before == *after)
        return;
    if (before)
        remove(*before);
    if (after)
        add(*after);
}

void ProblemChecker::countDate(qint64 date, int step)
{
    // Invalid dates are negative and stay out, so the last key of m_dates is always a real date.
    if (date < 0)
        return;
    auto it = m_dates.find(date);
    if (it == m_dates.end())
        it = m_dates.insert(date, 0);
    *it += step;
    // An entry at zero has to go, or refreshOldAlive would go on taking a date that no record has
    // for the latest one.
    if (*it == 0)
        m_dates.erase(it);
}

void ProblemChecker::countDates(const Dates &dates, int step)
{
    for (const qint64 date : dates)
        countDate(date, step);
}

ProblemChecker::Changes ProblemChecker::setOutsideIds(const QSet<QString> &ids)
{
    QSet<QString> changed = ids;
    changed.unite(m_outside);
    // Leaves the ids that are in just one of the two sets: going from a, b to b, c leaves a and c.
    // For an id in both sets no answer changes.
    changed.subtract(QSet<QString>(ids).intersect(m_outside));
    m_outside = ids;

    m_words = Words::translated();
    m_changes = {};
    QSet<QString> owners;
    for (const QString &id : std::as_const(changed)) {
        const int slot = slotOf(id);
        if (slot < 0)
            continue;
        // The reports about an id belong to the records that name it, so those are refreshed and
        // not the id itself. The set keeps one that names several changed ids from being done
        // twice.
        const auto addOwner = [&](int owner) { owners.insert(node(owner).id); };
        node(slot).children.forEach(addOwner);
        node(slot).spousedBy.forEach(addOwner);
    }
    for (const QString &owner : std::as_const(owners))
        refreshOwn(owner);
    refreshOldAlive({});
    return std::exchange(m_changes, {});
}

void ProblemChecker::clear()
{
    // Drops the index and the findings but keeps m_outside, so the outside ids set earlier still
    // hold in the full check that follows.
    m_chunks.clear();
    m_nodeCount = 0;
    m_freeSlots.clear();
    m_slotBuckets.clear();
    m_slotBuckets.shrink_to_fit();
    m_indexedSlots = 0;
    m_scriptIdHolder.clear();
    m_sharedScriptIds.clear();
    m_duplicates.clear();
    m_cycleOf.clear();
    m_cycles.clear();
    m_dates.clear();
    m_livingByBirth.clear();
    m_oldBirthLimit = noLimit;
    m_errors = 0;
    m_warnings = 0;
    m_changes = {};
}

ProblemChecker::Words ProblemChecker::Words::translated()
{
    // Asked for again at the start of each check, so the words in new problems follow the language
    // installed at that time.
    return {tr("father"), tr("mother"), tr("spouse"), tr("birth"), tr("death"), tr("marriage")};
}

void ProblemChecker::checkAll()
{
    m_words = Words::translated();
    clear();
    m_fullPass = true;
    reserveSlots(size_t(m_characters.size()));
    m_chunks.reserve((size_t(m_characters.size()) >> chunkBits) + 1);
    // All records are taken before the first problem is derived. ownProblems looks for parents and
    // spouses among the nodes and would report one that is not yet taken as unknown.
    for (auto it = m_characters.cbegin(); it != m_characters.cend(); ++it) {
        if (it.value())
            take(it.key(), it.value());
    }

    std::vector<qint64> dates;
    dates.reserve(size_t(m_characters.size()) * 3);
    Dates own;
    for (int slot = 0; slot < m_nodeCount; ++slot) {
        Node &record = node(slot);
        if (!record.present)
            continue;
        own.clear();
        QList<Problem> problems = ownProblems(slot, *record.record, &own);
        // Kept for as long as the record is: without room to grow.
        if (!own.isEmpty())
            record.marriages = Dates(own.cbegin(), own.cend());
        for (const qint64 date : {record.birth, record.death}) {
            if (date >= 0)
                dates.push_back(date);
        }
        dates.insert(dates.end(), own.cbegin(), own.cend());
        for (const Problem &problem : std::as_const(problems))
            add(problem);
        record.owned = std::move(problems);
    }
    // Sorted first, the counts go in at the end of the map without searching.
    std::sort(dates.begin(), dates.end());
    // Equal neighbours form one run with its length as the count: 8670101, 8670101, 9000101 gives
    // two entries, with the counts 2 and 1.
    for (size_t i = 0; i < dates.size();) {
        size_t next = i + 1;
        while (next < dates.size() && dates[next] == dates[i])
            ++next;
        m_dates.insert(m_dates.cend(), dates[i], int(next - i));
        i = next;
    }

    for (auto it = m_sharedScriptIds.cbegin(); it != m_sharedScriptIds.cend(); ++it)
        refreshDuplicate(it.key());
    // m_fullPass is still set for these two steps, so their findings are counted but not recorded
    // as changes. The old age step also needs m_dates complete, as its last key sets the limit.
    findAllCycles();
    refreshOldAlive({});
    m_fullPass = false;
}

ProblemChecker::Changes ProblemChecker::recheck(const QStringList &touchedIds)
{
    m_words = Words::translated();
    m_changes = {};
    QSet<QString> touched;
    for (const QString &id : touchedIds) {
        if (!id.isEmpty())
            touched.insert(id);
    }

    QSet<QString> linkChanged;
    QSet<QString> scriptIds;
    for (const QString &id : std::as_const(touched)) {
        const Character *character = find(id);
        const int slot = slotOf(id);
        // Must be read before take() below overwrites the node, which until then holds the former
        // links and script id.
        const Node *before = slot >= 0 && node(slot).present ? &node(slot) : nullptr;
        // Both the former and the new script id are collected: the one given up may no longer be
        // shared, and the new one may have become so.
        if (before)
            scriptIds.insert(before->scriptId);
        // A record that appears or vanishes counts as a changed link too, because the loops
        // through it come and go with it.
        if (bool(before) != bool(character) ||
            (character && (idOf(before->father) != character->fatherId ||
                           idOf(before->mother) != character->motherId)))
            linkChanged.insert(id);
        take(id, character);
        if (character)
            scriptIds.insert(node(slotOf(id)).scriptId);
    }

    // A record's own problems read only the record and the characters it
    // names, so those who name a touched id are the only others to look at.
    QSet<QString> owners = touched;
    const auto addOwner = [&](int owner) { owners.insert(node(owner).id); };
    for (const QString &id : std::as_const(touched)) {
        const int slot = slotOf(id);
        if (slot < 0)
            continue;
        // These lists are already the new ones. A record that has stopped naming the id was
        // changed itself and is therefore among the touched.
        node(slot).children.forEach(addOwner);
        node(slot).spousedBy.forEach(addOwner);
    }
    // Starts only after every touched id is taken, so each check sees the new state of all the
    // characters it names.
    for (const QString &owner : std::as_const(owners))
        refreshOwn(owner);

    for (const QString &scriptId : std::as_const(scriptIds))
        refreshDuplicate(scriptId);
    refreshCycles(touched, linkChanged);
    refreshOldAlive(touched);
    return std::exchange(m_changes, {});
}

// Brings the indexes up to date with one record (null once it is gone). Its
// own problems and marriage dates follow in refreshOwn.
void ProblemChecker::take(const QString &id, const Character *character)
{
    int slot = slotOf(id);
    const bool wasThere = slot >= 0 && node(slot).present;
    if (!character && !wasThere)
        return;
    if (slot < 0)
        slot = slotFor(id);
    Node &self = node(slot);

    const QString beforeScriptId = self.scriptId;
    const int beforeFather = self.father;
    const int beforeMother = self.mother;
    // Moved out and not copied, so the node has no spouses until the new group is stored near the
    // end.
    const SlotGroup beforeSpouses = std::move(self.spouses);
    const bool wasListed = wasThere && self.living && self.birth >= 0;
    const qint64 beforeBirth = self.birth;
    const qint64 beforeDeath = self.death;

    QString afterScriptId;
    int afterFather = -1;
    int afterMother = -1;
    SlotGroup afterSpouses;
    if (character) {
        afterScriptId = scriptId(*character);
        // slotFor makes a slot even for a parent without a record, so the link back to this child
        // has a place. If such a record is added later, its children are found through it.
        if (!character->fatherId.isEmpty())
            afterFather = slotFor(character->fatherId);
        if (!character->motherId.isEmpty())
            afterMother = slotFor(character->motherId);
        for (const QString &spouseId : character->spouseIds) {
            if (spouseId.isEmpty())
                continue;
            const int spouse = slotFor(spouseId);
            // A spouse listed twice is entered once, so this slot also stands only once in the
            // spouse's spousedBy and a single removeOne clears it.
            if (!afterSpouses.contains(spouse))
                afterSpouses.append(spouse);
        }
    }

    // Moves this slot in the reverse indexes from the targets it named to
    // those it names. Targets are given back only once every link is made.
    QVarLengthArray<int, 4> unlinked;
    const auto relink = [&](SlotGroup Node::*index, const auto &before, const auto &after) {
        // Targets in both groups are left alone: when the spouses change from 2, 5 to 5, 8, only 2
        // loses this slot and only 8 gains it.
        before.forEach([&](int target) {
            if (!after.contains(target)) {
                (node(target).*index).removeOne(slot);
                unlinked.append(target);
            }
        });
        after.forEach([&](int target) {
            if (!before.contains(target))
                (node(target).*index).append(slot);
        });
    };
    SlotGroup parentsBefore;
    SlotGroup parentsAfter;
    for (const auto &[father, mother, parents] :
         {std::tuple(beforeFather, beforeMother, &parentsBefore),
          std::tuple(afterFather, afterMother, &parentsAfter)}) {
        if (father >= 0)
            parents->append(father);
        // One person named as both father and mother gets a single entry, so that children lists
        // this slot once.
        if (mother >= 0 && mother != father)
            parents->append(mother);
    }
    relink(&Node::children, parentsBefore, parentsAfter);
    relink(&Node::spousedBy, beforeSpouses, afterSpouses);

    if (wasThere && (!character || beforeScriptId != afterScriptId))
        removeScriptId(beforeScriptId, id);
    if (character && (!wasThere || beforeScriptId != afterScriptId))
        addScriptId(afterScriptId, id);
    // A report of old age names the script id: it is made again with the new one.
    if (self.oldAlive && (!character || beforeScriptId != afterScriptId)) {
        remove(oldAliveProblem(id, beforeScriptId));
        self.oldAlive = false;
    }

    const qint64 afterBirth = character ? GameCalendar::dateValue(character->birth) : -1;
    const qint64 afterDeath = character ? GameCalendar::dateValue(character->death) : -1;
    // A full pass counts every record's dates at once.
    if (!m_fullPass && (beforeBirth != afterBirth || beforeDeath != afterDeath)) {
        countDate(beforeBirth, -1);
        countDate(beforeDeath, -1);
        countDate(afterBirth, +1);
        countDate(afterDeath, +1);
    }
    // Living goes by the text: a death date that is written but invalid still takes the record off
    // this list. A birth that is missing or invalid does so too, as there is no age to work out.
    const bool listed = character && character->death.isEmpty() && afterBirth >= 0;
    // The list is found by birth, so a changed birth means leaving the old entry here and joining
    // another one below. The condition for wasListed has to match the one for listed, or the
    // lookup would find no entry.
    if (wasListed && (!listed || beforeBirth != afterBirth)) {
        auto it = m_livingByBirth.find(beforeBirth);
        it->removeOne(slot);
        if (it->isEmpty())
            m_livingByBirth.erase(it);
    }
    if (listed && (!wasListed || beforeBirth != afterBirth))
        m_livingByBirth[afterBirth].append(slot);

    if (character) {
        self.present = true;
        self.record = character;
        self.scriptId = afterScriptId;
        self.father = afterFather;
        self.mother = afterMother;
        self.spouses = std::move(afterSpouses);
        self.birth = afterBirth;
        self.death = afterDeath;
        self.birthGiven = !character->birth.isEmpty();
        self.living = character->death.isEmpty();
        // Any other text, an empty one included, counts as not female.
        self.female = character->sex == femaleSex;
        self.datesMarriages = writesMarriages(*character);
    } else {
        // refreshOwn skips a record that is gone, so its problems and the counts of its marriage
        // dates are withdrawn here.
        for (const Problem &problem : std::as_const(self.owned))
            remove(problem);
        countDates(self.marriages, -1);
        // Whoever names the id still finds it, as one no record has.
        Node named;
        named.id = self.id;
        named.children = std::move(self.children);
        named.spousedBy = std::move(self.spousedBy);
        self = std::move(named);
    }
    for (const int target : unlinked)
        releaseIfUnused(target);
    // The slot stays while another record names the id, and is otherwise free for the next new id.
    if (!character)
        releaseIfUnused(slot);
}

void ProblemChecker::refreshOwn(const QString &id)
{
    const int slot = slotOf(id);
    const Character *character = find(id);
    if (slot < 0 || !node(slot).present || !character)
        return;
    Node &own = node(slot);

    Dates marriages;
    QList<Problem> problems = ownProblems(slot, *character, &marriages);
    // The list is exchanged as a whole. When one problem of a record changes, its others appear in
    // both `removed` and `added`, so a caller should apply both lists.
    if (problems != own.owned) {
        for (const Problem &problem : std::as_const(own.owned))
            remove(problem);
        for (const Problem &problem : std::as_const(problems))
            add(problem);
        own.owned = std::move(problems);
    }
    if (marriages != own.marriages) {
        countDates(own.marriages, -1);
        countDates(marriages, +1);
        own.marriages = Dates(marriages.cbegin(), marriages.cend());
    }
}

// Reads the record itself and, for the characters it names, only what the
// checker keeps of them.
QList<Problem> ProblemChecker::ownProblems(int slot, const Character &character,
                                           Dates *marriages) const
{
    const Node &own = node(slot);
    const QString &id = own.id;
    const QString &self = own.scriptId;
    QList<Problem> problems;
    const auto report = [&](Kind kind, std::initializer_list<QString> ids,
                            std::initializer_list<QString> details) {
        problems.append(Problem(kind, ids, details));
    };

    if (character.name.trimmed().isEmpty())
        report(Kind::EmptyName, {id}, {self});

    const auto dateOf = [&](const QString &text, qint64 value, bool isBirth) {
        // A missing date is no problem, a written one that does not parse is reported. Both come
        // back as invalid, and the comparisons below skip them.
        if (text.isEmpty())
            return GameCalendar::invalid;
        if (value == GameCalendar::invalid)
            report(Kind::InvalidDate, {id}, {isBirth ? m_words.birth : m_words.death, text, self});
        return value;
    };
    const qint64 birth = dateOf(character.birth, own.birth, true);
    const qint64 death = dateOf(character.death, own.death, false);
    if (birth >= 0 && death >= 0) {
        // Born on 800.1.1, the bound is 8000101 + 1100000 = 9100101: a death on 910.1.1 passes,
        // one on 910.1.2 is reported.
        if (death < birth) {
            report(Kind::DeathBeforeBirth, {id}, {self, character.death, character.birth});
        } else if (death > birth + GameCalendar::years(110)) {
            report(Kind::OldAtDeath, {id}, {self});
        }
    }

    const auto unknown = [&](const QString &other, const QString &role) {
        if (m_outside.contains(other))
            return;
        report(Kind::UnknownReference, {id}, {self, other, role});
    };

    for (const bool isFather : {true, false}) {
        const QString &parentId = isFather ? character.fatherId : character.motherId;
        if (parentId.isEmpty())
            continue;
        const auto role = [this, isFather] { return isFather ? m_words.father : m_words.mother; };
        const Node *parent = known(parentId);
        if (!parent) {
            unknown(parentId, role());
            continue;
        }
        if (parentId == id)
            continue; // a loop of one, reported with the other loops
        const auto other = [parent] { return parent->scriptId; };
        const bool female = parent->female;
        if (isFather && female) {
            report(Kind::FemaleFather, {id, parentId}, {self, other()});
        } else if (!isFather && !female) {
            report(Kind::MaleMother, {id, parentId}, {self, other()});
        }
        if (birth < 0)
            continue;
        const qint64 parentBirth = parent->birth;
        if (parentBirth >= 0) {
            // A child older than its parent is not reported as having a young one as well. For a
            // parent born on 800.5.1, a birth on 814.4.30 is too early and one on 814.5.1 is fine.
            if (birth < parentBirth) {
                report(Kind::BornBeforeParent, {id, parentId}, {self, role(), other()});
            } else if (birth < parentBirth + GameCalendar::years(14)) {
                report(Kind::YoungParent, {id, parentId}, {self, role(), other()});
            }
        }
        const qint64 parentDeath = parent->death;
        if (parentDeath < 0)
            continue;
        // A father may have been dead for up to a year: if he died on 850.3.1, a birth on 851.3.1
        // passes and 851.3.2 does not. A mother may die on the day of the birth but not before it.
        if (isFather && birth > parentDeath + GameCalendar::years(1)) {
            report(Kind::BornAfterFatherDeath, {id, parentId}, {self, other()});
        } else if (!isFather && birth > parentDeath) {
            report(Kind::BornAfterMotherDeath, {id, parentId}, {self, other()});
        }
    }

    QStringList educations;
    // Sorted by family, so an unchanged record yields its problems in the same order each time, as
    // the comparison of lists in refreshOwn needs.
    QMap<QString, QStringList> grades;
    for (const QString &key : character.traits) {
        const TraitInfo trait = traitInfo(key);
        if (trait.education) {
            // Names are compared, not keys, so a trait that is listed twice does not count as two.
            // The same holds for grades: beauty_good_1 twice is fine, while beauty_good_1 with
            // beauty_bad_2 is reported.
            if (!educations.contains(trait.name))
                educations.append(trait.name);
        } else if (!trait.family.isEmpty() && !grades[trait.family].contains(trait.name)) {
            grades[trait.family].append(trait.name);
        }
    }
    if (educations.size() > 1) {
        report(Kind::TwoEducations, {id}, {self, educations.join(QStringLiteral(", "))});
    }
    for (auto it = grades.cbegin(); it != grades.cend(); ++it) {
        if (it->size() > 1) {
            report(Kind::TwoCongenitalGrades, {id},
                   {self, it.key(), it->join(QStringLiteral(", "))});
        }
    }

    QStringList badMarriageDates;
    for (qsizetype i = 0; i < character.spouseIds.size(); ++i) {
        const QString &spouseId = character.spouseIds.at(i);
        // A repeated spouse is handled at its first place only, or each report about the marriage
        // would come twice.
        if (spouseId.isEmpty() || character.spouseIds.indexOf(spouseId) < i)
            continue;
        const Node *spouse = known(spouseId);
        // The file's own date, where the record's text has the add_spouse:
        // the writer keeps that line as it is.
        const QString written =
            own.datesMarriages
                ? writtenMarriageDate(character, spouseId, spouse ? &spouse->scriptId : nullptr)
                : QString();
        qint64 married = GameCalendar::invalid;
        // Null means that no date was found in the text. An empty date that was written is not
        // null, so it is parsed and reported as invalid.
        if (!written.isNull()) {
            married = GameCalendar::dateValue(written);
            // One wrong date can stand for several spouses and is then reported once for the
            // record.
            if (married < 0 && !badMarriageDates.contains(written)) {
                badMarriageDates.append(written);
                report(Kind::InvalidDate, {id}, {m_words.marriage, written, self});
            }
        }
        if (!spouse) {
            // The date still counts towards the latest one of all, though without a spouse record
            // nothing more can be checked.
            if (married >= 0)
                marriages->append(married);
            unknown(spouseId, m_words.spouse);
            continue;
        }
        const auto other = [spouse] { return spouse->scriptId; };

        // Otherwise the date the writer puts on a new add_spouse line: 16
        // years after the later birth, worked out here when both births are
        // plain dates.
        const auto date = [&] {
            return !written.isNull()
                       ? written
                       : ScriptWriter::marriageDate(character.birth, find(spouseId)->birth);
        };
        if (written.isNull()) {
            constexpr qint64 plain = GameCalendar::years(200000);
            const qint64 spouseBirth = spouse->birth;
            // Births on 867.1.15 and 870.3.1 give 8700301 + 160000 = 8860301, which is 886.3.1.
            // Other births, from the year 200000 on or without a valid value, go through the
            // writer's text.
            married = birth >= 0 && spouseBirth >= 0 && birth < plain && spouseBirth < plain
                          ? std::max(birth, spouseBirth) + GameCalendar::years(16)
                          : GameCalendar::dateValue(date());
        }
        // Counted before a marriage named from both sides is skipped, so each record adds the date
        // for itself and can take back exactly its own count.
        if (married >= 0)
            marriages->append(married);

        // When both blocks carry the marriage with one date, report it once.
        if (spouseId < id && spouse->spouses.contains(slot) &&
            (spouse->datesMarriages ? writtenMarriageDate(*find(spouseId), id, &self)
                                    : QString()) == written)
            continue;
        // If a and b name each other with the same date text, b has been skipped above and only a
        // reports. birthGiven looks at the text, not the value: a birth that is written but
        // invalid goes on to the next test, since it has its own report.
        if (written.isNull() && (character.birth.isEmpty() || !spouse->birthGiven)) {
            const QString reason =
                character.birth.isEmpty() && !spouse->birthGiven
                    ? tr("neither has a birth date")
                    : tr("%1 has no birth date").arg(character.birth.isEmpty() ? self : other());
            report(Kind::UndatedMarriage, {id, spouseId}, {self, other(), reason});
            continue;
        }
        if (married < 0)
            continue; // a date is wrong, and that is reported already
        const qint64 spouseDeath = spouse->death;
        // Only a later date counts, so a marriage on the day of death passes.
        const bool afterOwn = death >= 0 && married > death;
        const bool afterSpouse = spouseDeath >= 0 && married > spouseDeath;
        if (afterOwn || afterSpouse) {
            const QString dead = afterOwn && afterSpouse ? tr("both have died")
                                 : afterOwn              ? tr("%1 has died").arg(self)
                                                         : tr("%1 has died").arg(other());
            report(Kind::MarriageAfterDeath, {id, spouseId}, {self, other(), date(), dead});
        }
    }
    // Kept for as long as the record has them: without room to grow.
    problems.squeeze();
    return problems;
}

// A script id held by nobody, or only by the record of that very id, has no entry. A single other
// holder is in m_scriptIdHolder, two or more are in m_sharedScriptIds, and no script id is in both
// maps.
void ProblemChecker::addScriptId(const QString &scriptId, const QString &id)
{
    const auto shared = m_sharedScriptIds.find(scriptId);
    if (shared != m_sharedScriptIds.end()) {
        shared->append(id);
        return;
    }
    const auto holder = m_scriptIdHolder.find(scriptId);
    QString holderId;
    // The second holder turns the entry into a group. If record 40 holds the script id 12 and
    // record 12 then takes it as well, 40 leaves the holders and both form the group.
    if (holder != m_scriptIdHolder.end()) {
        holderId = *holder;
        m_scriptIdHolder.erase(holder);
    } else if (scriptId != id && holdsOwnId(scriptId)) {
        holderId = scriptId;
    } else {
        if (scriptId != id)
            m_scriptIdHolder.insert(scriptId, id);
        return;
    }
    IdGroup &group = m_sharedScriptIds[scriptId];
    group.append(holderId);
    group.append(id);
}

void ProblemChecker::removeScriptId(const QString &scriptId, const QString &id)
{
    const auto shared = m_sharedScriptIds.find(scriptId);
    if (shared == m_sharedScriptIds.end()) {
        const auto holder = m_scriptIdHolder.find(scriptId);
        if (holder != m_scriptIdHolder.end() && *holder == id)
            m_scriptIdHolder.erase(holder);
        return;
    }
    shared->removeOne(id);
    // While two are left the script id is still shared and the group stays.
    if (shared->size() > 1)
        return;
    // The last one goes back among the holders, unless its own id is the script id: holdsOwnId
    // finds that one without an entry.
    if (shared->size() == 1 && shared->first() != scriptId)
        m_scriptIdHolder.insert(scriptId, shared->first());
    m_sharedScriptIds.erase(shared);
}

// Whether the record of the id `scriptId` has it as its script id, which
// then needs no entry of its own among the holders.
bool ProblemChecker::holdsOwnId(const QString &scriptId) const
{
    const int slot = slotOf(scriptId);
    return slot >= 0 && node(slot).present && node(slot).scriptId == scriptId;
}

void ProblemChecker::refreshDuplicate(const QString &scriptId)
{
    const IdGroup ids = m_sharedScriptIds.value(scriptId);
    const auto found = m_duplicates.constFind(scriptId);
    const Problem *before = found != m_duplicates.cend() ? &*found : nullptr;
    if (ids.size() < 2) {
        if (before) {
            // `before` points into m_duplicates, so it has to be used before the entry is removed.
            replace(before, nullptr);
            m_duplicates.remove(scriptId);
        }
        return;
    }
    QStringList sorted(ids.cbegin(), ids.cend());
    // The group is in order of arrival. Sorting makes equal sets give equal problems, so replace
    // can tell that nothing changed, and makes the lowest id the one to select.
    sorted.sort();
    const Problem after{Kind::DuplicateScriptId, sorted, {scriptId}};
    replace(before, &after);
    m_duplicates.insert(scriptId, after);
}

Problem ProblemChecker::cycleProblem(const QStringList &members) const
{
    QStringList names;
    names.reserve(members.size());
    for (const QString &member : members)
        names.append(nameOf(member));
    return Problem{Kind::OwnAncestor, members, {nameList(names)}};
}

// Expects sorted members and at least one. The first is the key of the loop, and m_cycleOf leads
// from every member to it, so the members must not be on another loop that is still entered.
void ProblemChecker::setCycle(const QStringList &members)
{
    const Problem problem = cycleProblem(members);
    add(problem);
    m_cycles.insert(members.first(), problem);
    for (const QString &member : members)
        m_cycleOf.insert(member, members.first());
}

void ProblemChecker::dropCycle(const QString &key)
{
    const auto found = m_cycles.find(key);
    if (found == m_cycles.end())
        return;
    remove(*found);
    // The ids are read out of the entry itself, which is why it is erased last.
    for (auto member = found->idsBegin(); member != found->idsEnd(); ++member)
        m_cycleOf.remove(*member);
    m_cycles.erase(found);
}

// The loop group of `id`: everyone who is both its ancestor and its
// descendant (and itself), sorted; empty when it is on no loop.
QStringList ProblemChecker::cycleThrough(const QString &id) const
{
    const Character *start = find(id);
    // No one on a loop is without a child: spares the walk up the ancestry
    // of every new or relinked child.
    const int startSlot = slotOf(id);
    if (!start || startSlot < 0 || node(startSlot).children.isEmpty())
        return {};
    QSet<QString> ancestors;
    QStringList stack;
    const auto pushParents = [&](const Character &character) {
        for (const QString *parentId : {&character.fatherId, &character.motherId}) {
            // Parents without a record end the path here, so the loop below can use find(current)
            // without a test.
            if (!parentId->isEmpty() && !ancestors.contains(*parentId) && find(*parentId))
                stack.append(*parentId);
        }
    };
    pushParents(*start);
    while (!stack.isEmpty()) {
        const QString current = stack.takeLast();
        // Two children can push the same parent before it is visited, so it may come off the stack
        // twice.
        if (ancestors.contains(current))
            continue;
        ancestors.insert(current);
        pushParents(*find(current));
    }
    // The start was not put in at the beginning; it is among the ancestors only if some path
    // upwards leads back to it.
    if (!ancestors.contains(id))
        return {};

    // Walking down from `id` inside its ancestors finds exactly the group:
    // every step of such a path is an ancestor of an ancestor of `id`.
    QSet<QString> group{id};
    // Say a and b are each other's parent and c is another parent of a. The ancestors of a are a,
    // b and c, but walking down from a reaches only b, so c is not in the group.
    stack = {id};
    while (!stack.isEmpty()) {
        const QString current = stack.takeLast();
        const int slot = slotOf(current);
        if (slot < 0)
            continue;
        node(slot).children.forEach([&](int childSlot) {
            const QString &child = node(childSlot).id;
            if (ancestors.contains(child) && !group.contains(child)) {
                group.insert(child);
                stack.append(child);
            }
        });
    }
    QStringList members(group.cbegin(), group.cend());
    std::sort(members.begin(), members.end());
    return members;
}

void ProblemChecker::refreshCycles(const QSet<QString> &touched, const QSet<QString> &linkChanged)
{
    // Only a changed link can make or break a loop, and every loop it makes
    // or breaks runs through the record whose link changed.
    QSet<QString> seeds = linkChanged;
    for (const QString &id : linkChanged) {
        const QString key = m_cycleOf.value(id);
        if (key.isEmpty())
            continue;
        // A copy, because dropCycle erases the stored one. All members become seeds, since those
        // left after a broken link may still form a smaller loop.
        const Problem cycle = m_cycles.value(key);
        std::for_each(cycle.idsBegin(), cycle.idsEnd(),
                      [&](const QString &member) { seeds.insert(member); });
        dropCycle(key);
    }
    for (const QString &seed : std::as_const(seeds)) {
        // An earlier seed has already set the loop that this one is on.
        if (m_cycleOf.contains(seed))
            continue;
        const QStringList members = cycleThrough(seed);
        if (members.isEmpty())
            continue;
        // A new link can join an old loop into a larger one.
        for (const QString &member : members) {
            const QString key = m_cycleOf.value(member);
            if (!key.isEmpty())
                dropCycle(key);
        }
        setCycle(members);
    }

    // The other touched members of a loop may have a new script id to show.
    for (const QString &id : touched) {
        const QString key = m_cycleOf.value(id);
        // A loop through a changed link was made anew above, with the current script ids.
        if (key.isEmpty() || linkChanged.contains(id))
            continue;
        const auto found = m_cycles.find(key);
        const Problem after = cycleProblem(found->characterIds());
        // Compares with the stored problem, so it has to run before that is overwritten.
        replace(&*found, &after);
        *found = after;
    }
}

void ProblemChecker::findAllCycles()
{
    // Tarjan's strongly connected components, without recursion, over the
    // slots of the records.
    const size_t count = size_t(m_nodeCount);
    const auto recordSlot = [&](int slot) { return slot >= 0 && node(slot).present ? slot : -1; };
    std::vector<std::array<int, 2>> parents(count);
    for (int slot = 0; slot < m_nodeCount; ++slot) {
        const Node &child = node(slot);
        parents[slot][0] = recordSlot(child.father);
        // A father who is also the mother is visited once, and parents without a record become -1,
        // which the walk skips.
        parents[slot][1] = child.mother != child.father ? recordSlot(child.mother) : -1;
    }

    std::vector<int> order(count, -1);
    std::vector<int> low(count, 0);
    std::vector<bool> onStack(count, false);
    std::vector<int> stack;
    std::vector<std::pair<int, int>> calls; // node, next parent to visit
    int counter = 0;
    for (int root = 0; root < int(count); ++root) {
        if (order[root] >= 0)
            continue;
        calls.push_back({root, 0});
        while (!calls.empty()) {
            const int current = calls.back().first;
            // Refers into `calls`, so it is no longer valid after the push_back below. For that
            // reason it is advanced before, and the loop then starts over.
            int &next = calls.back().second;
            if (next == 0 && order[current] < 0) {
                order[current] = low[current] = counter++;
                stack.push_back(current);
                onStack[current] = true;
            }
            if (next < 2) {
                const int parent = parents[current][next++];
                if (parent < 0)
                    continue;
                // Let slots 0 and 1 be each other's father. From 0 the walk goes to 1, which finds
                // 0 on the stack and gets low 0. Its order is 1, so it closes nothing; back at 0,
                // low and order are both 0 and the two come off as one group.
                if (order[parent] < 0)
                    calls.push_back({parent, 0});
                else if (onStack[parent])
                    low[current] = std::min(low[current], order[parent]);
                continue;
            }
            calls.pop_back();
            if (!calls.empty())
                low[calls.back().first] = std::min(low[calls.back().first], low[current]);
            if (low[current] != order[current])
                continue;
            // The group of `current` is the top end of the stack, so searching from the top is
            // short. base() points one past the element found, hence the step back.
            const auto first = std::find(stack.rbegin(), stack.rend(), current).base() - 1;
            // A group of one is a loop only if the record is its own parent.
            const bool loop = first + 1 != stack.end() || parents[current][0] == current ||
                              parents[current][1] == current;
            QStringList members;
            for (auto it = first; it != stack.end(); ++it) {
                onStack[*it] = false;
                if (loop)
                    members.append(node(*it).id);
            }
            stack.erase(first, stack.end());
            if (loop) {
                std::sort(members.begin(), members.end());
                setCycle(members);
            }
        }
    }
}

void ProblemChecker::refreshOldAlive(const QSet<QString> &touched)
{
    // Alive and over 110 at the latest date: born more than 110 years before it.
    const qint64 limit = m_dates.isEmpty() ? noLimit : m_dates.lastKey() - GameCalendar::years(110);
    std::vector<int> candidates;
    for (const QString &id : touched) {
        const int slot = slotOf(id);
        if (slot >= 0)
            candidates.push_back(slot);
    }
    // Only births between the two limits change sides: when the limit moves from 840.1.1 to
    // 845.1.1, those from 840.1.1 to 844.12.31 become too old. After clear() the former limit is
    // noLimit, so a full check covers every listed birth below the new one.
    if (limit != m_oldBirthLimit) {
        const qint64 from = std::min(limit, m_oldBirthLimit);
        const qint64 to = std::max(limit, m_oldBirthLimit);
        for (auto it = m_livingByBirth.lowerBound(from);
             it != m_livingByBirth.cend() && it.key() < to; ++it)
            candidates.insert(candidates.end(), it->cbegin(), it->cend());
        m_oldBirthLimit = limit;
    }
    for (const int slot : std::as_const(candidates)) {
        Node &record = node(slot);
        // With 950.1.1 as the latest date the limit is 840.1.1: a birth on 839.12.31 is old, one
        // on the limit itself is not.
        const bool old =
            record.present && record.living && record.birth >= 0 && record.birth < limit;
        if (!old) {
            if (record.oldAlive) {
                remove(oldAliveProblem(record.id, record.scriptId));
                record.oldAlive = false;
            }
            continue;
        }
        // take() withdraws the report when the script id changes.
        if (record.oldAlive)
            continue;
        // A slot can be a candidate twice, as touched and by its birth. The flag keeps the second
        // round from reporting it again.
        record.oldAlive = true;
        if (m_fullPass)
            ++m_warnings; // a full pass hands out no changes to make it for
        else
            add(oldAliveProblem(record.id, record.scriptId));
    }
}

Problem ProblemChecker::oldAliveProblem(const QString &id, const QString &scriptId)
{
    return Problem{Kind::OldAlive, {id}, {scriptId}};
}

QList<Problem> ProblemChecker::problems() const
{
    QList<Problem> all;
    // Each finding was counted once when it was made, so the two counters add up to the length of
    // the list.
    all.reserve(m_errors + m_warnings);
    forEachNode([&](int, const Node &record) {
        all.append(record.owned);
        // Only the flag is stored for old age; the problem is made from it each time it is wanted.
        if (record.oldAlive)
            all.append(oldAliveProblem(record.id, record.scriptId));
    });
    for (const QHash<QString, Problem> *group : {&m_duplicates, &m_cycles}) {
        for (const Problem &problem : *group)
            all.append(problem);
    }
    // Slots and hashes follow no order of use to a reader, so the whole list is sorted at the end.
    std::sort(all.begin(), all.end());
    return all;
}
