#include "checks/problemchecker.h"

#include "characters/scriptwriter.h"
#include "checks/gamecalendar.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

using Kind = Problem::Kind;

namespace {

constexpr qint64 noLimit = std::numeric_limits<qint64>::min();
const QString femaleSex = QStringLiteral("female");

using Parents = QVarLengthArray<QString, 2>;

Parents parentsOf(const QString &fatherId, const QString &motherId)
{
    Parents parents;
    if (!fatherId.isEmpty())
        parents.append(fatherId);
    if (!motherId.isEmpty() && motherId != fatherId)
        parents.append(motherId);
    return parents;
}

using IdGroup = QVarLengthArray<QString, 2>;

void unlink(QHash<QString, IdGroup> &index, const QString &target, const QString &id)
{
    auto it = index.find(target);
    if (it == index.end())
        return;
    it->removeOne(id);
    if (it->isEmpty())
        index.erase(it);
}

// Moves `id` in a reverse index from the targets it named to those it names.
template <typename Ids>
void relink(QHash<QString, IdGroup> &index, const QString &id, const Ids &before, const Ids &after)
{
    for (const QString &target : before) {
        if (!after.contains(target))
            unlink(index, target, id);
    }
    for (const QString &target : after) {
        if (!before.contains(target))
            index[target].append(id);
    }
}

template <typename Ids> void insertAll(QSet<QString> &set, const Ids &ids)
{
    for (const QString &id : ids)
        set.insert(id);
}

// "a", "a and b", "a, b and c"; long lists end in "and N others".
QString nameList(const QStringList &names)
{
    constexpr int shown = 5;
    if (names.size() == 1)
        return names.first();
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
    if (parts.size() != 3 || parts.at(0).isEmpty())
        return {};
    if (parts.at(1) != QLatin1String("good") && parts.at(1) != QLatin1String("bad"))
        return {};
    bool number = false;
    parts.at(2).toInt(&number);
    return number ? parts.at(0) : QString();
}

} // namespace

ProblemChecker::ProblemChecker(const CharacterMap &characters)
    : m_characters(characters)
    , m_oldBirthLimit(noLimit)
    , m_words(Words::translated())
{}

const Character *ProblemChecker::find(const QString &id) const
{
    // In a full check every record has just been taken, and the hash finds
    // it faster than the ordered map.
    if (m_fullPass) {
        const auto known = m_known.constFind(id);
        return known != m_known.cend() ? known->record : nullptr;
    }
    return m_characters.value(id, nullptr);
}

const ProblemChecker::Known *ProblemChecker::known(const QString &id) const
{
    if (!m_fullPass && !m_characters.value(id, nullptr))
        return nullptr;
    const auto found = m_known.constFind(id);
    return found != m_known.cend() ? &*found : nullptr;
}

QString ProblemChecker::nameOf(const QString &id) const
{
    const auto known = m_known.constFind(id);
    if (known != m_known.cend())
        return known->scriptId;
    const Character *character = find(id);
    return character ? scriptId(*character) : id;
}

ProblemChecker::TraitInfo ProblemChecker::traitInfo(const QString &key) const
{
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

void ProblemChecker::replace(const Problem *before, const Problem *after)
{
    if (before && after && *before == *after)
        return;
    if (before)
        remove(*before);
    if (after)
        add(*after);
}

void ProblemChecker::countDates(const Dates &dates, int step)
{
    for (const qint64 date : dates) {
        auto it = m_dates.find(date);
        if (it == m_dates.end())
            it = m_dates.insert(date, 0);
        *it += step;
        if (*it == 0)
            m_dates.erase(it);
    }
}

ProblemChecker::Changes ProblemChecker::setOutsideIds(const QSet<QString> &ids)
{
    QSet<QString> changed = ids;
    changed.unite(m_outside);
    changed.subtract(QSet<QString>(ids).intersect(m_outside));
    m_outside = ids;

    m_words = Words::translated();
    m_changes = {};
    QSet<QString> owners;
    for (const QString &id : std::as_const(changed)) {
        insertAll(owners, m_children.value(id));
        insertAll(owners, m_spousedBy.value(id));
    }
    for (const QString &owner : std::as_const(owners))
        refreshOwn(owner);
    refreshOldAlive({});
    return std::exchange(m_changes, {});
}

void ProblemChecker::clear()
{
    m_known.clear();
    m_owned.clear();
    m_children.clear();
    m_spousedBy.clear();
    m_scriptIdHolder.clear();
    m_sharedScriptIds.clear();
    m_duplicates.clear();
    m_cycleOf.clear();
    m_cycles.clear();
    m_dates.clear();
    m_livingByBirth.clear();
    m_oldBirthLimit = noLimit;
    m_oldAlive.clear();
    m_errors = 0;
    m_warnings = 0;
    m_changes = {};
}

ProblemChecker::Words ProblemChecker::Words::translated()
{
    return {tr("father"), tr("mother"), tr("spouse"), tr("birth"), tr("death")};
}

void ProblemChecker::checkAll()
{
    m_words = Words::translated();
    clear();
    m_fullPass = true;
    m_known.reserve(m_characters.size());
    m_children.reserve(m_characters.size());
    m_spousedBy.reserve(m_characters.size());
    m_scriptIdHolder.reserve(m_characters.size());
    for (auto it = m_characters.cbegin(); it != m_characters.cend(); ++it) {
        if (it.value())
            take(it.key(), it.value());
    }

    // The reverse indexes hold one entry for each character named, usually
    // far fewer than the records: kept for as long as the records are, they
    // give back the room reserved for the pass.
    m_children.squeeze();
    m_spousedBy.squeeze();

    std::vector<qint64> dates;
    dates.reserve(size_t(m_known.size()) * 3);
    Dates own;
    for (auto it = m_known.begin(); it != m_known.end(); ++it) {
        own.clear();
        const QList<Problem> problems = ownProblems(it.key(), *it->record, *it, &own);
        // Kept for as long as the record is: without room to grow.
        if (!own.isEmpty())
            it->dates = Dates(own.cbegin(), own.cend());
        dates.insert(dates.end(), own.cbegin(), own.cend());
        if (problems.isEmpty())
            continue;
        for (const Problem &problem : problems)
            add(problem);
        m_owned.insert(it.key(), problems);
    }
    // Sorted first, the counts go in at the end of the map without searching.
    std::sort(dates.begin(), dates.end());
    for (size_t i = 0; i < dates.size();) {
        size_t next = i + 1;
        while (next < dates.size() && dates[next] == dates[i])
            ++next;
        m_dates.insert(m_dates.cend(), dates[i], int(next - i));
        i = next;
    }

    for (auto it = m_sharedScriptIds.cbegin(); it != m_sharedScriptIds.cend(); ++it)
        refreshDuplicate(it.key());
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
        const auto known = m_known.constFind(id);
        const bool existed = known != m_known.cend();
        if (existed)
            scriptIds.insert(known->scriptId);
        if (existed != bool(character) || (character && (known->fatherId != character->fatherId ||
                                                         known->motherId != character->motherId)))
            linkChanged.insert(id);
        take(id, character);
        if (character)
            scriptIds.insert(m_known.constFind(id)->scriptId);
    }

    // A record's own problems read only the record and the characters it
    // names, so those who name a touched id are the only others to look at.
    QSet<QString> owners = touched;
    for (const QString &id : std::as_const(touched)) {
        insertAll(owners, m_children.value(id));
        insertAll(owners, m_spousedBy.value(id));
    }
    for (const QString &owner : std::as_const(owners))
        refreshOwn(owner);

    for (const QString &scriptId : std::as_const(scriptIds))
        refreshDuplicate(scriptId);
    refreshCycles(touched, linkChanged);
    refreshOldAlive(touched);
    return std::exchange(m_changes, {});
}

// Brings the indexes up to date with one record (null once it is gone). Its
// own problems and dates follow in refreshOwn.
void ProblemChecker::take(const QString &id, const Character *character)
{
    const auto found = m_known.find(id);
    const bool wasThere = found != m_known.end();
    if (!character && !wasThere)
        return;
    Known before;
    if (wasThere)
        before = std::move(*found);

    Known after;
    if (character) {
        after.record = character;
        after.scriptId = scriptId(*character);
        after.fatherId = character->fatherId;
        after.motherId = character->motherId;
        // Shared with the record unless it has blanks or repeats to drop.
        after.spouseIds = character->spouseIds;
        for (qsizetype i = 0; i < after.spouseIds.size(); ++i) {
            const QString &spouseId = after.spouseIds.at(i);
            if (spouseId.isEmpty() || after.spouseIds.indexOf(spouseId) < i)
                after.spouseIds.removeAt(i--);
        }
        after.birth = GameCalendar::dateValue(character->birth);
        after.death = GameCalendar::dateValue(character->death);
        after.birthGiven = !character->birth.isEmpty();
        after.living = character->death.isEmpty();
        after.female = character->sex == femaleSex;
        after.dates = before.dates;
    }

    relink(m_children, id, parentsOf(before.fatherId, before.motherId),
           parentsOf(after.fatherId, after.motherId));
    relink(m_spousedBy, id, before.spouseIds, after.spouseIds);

    if (wasThere && (!character || before.scriptId != after.scriptId))
        removeScriptId(before.scriptId, id);
    if (character && (!wasThere || before.scriptId != after.scriptId))
        addScriptId(after.scriptId, id);

    const bool wasListed = wasThere && before.living && before.birth >= 0;
    const bool listed = character && after.living && after.birth >= 0;
    if (wasListed && (!listed || before.birth != after.birth)) {
        auto it = m_livingByBirth.find(before.birth);
        it->removeOne(id);
        if (it->isEmpty())
            m_livingByBirth.erase(it);
    }
    if (listed && (!wasListed || before.birth != after.birth))
        m_livingByBirth[after.birth].append(id);

    if (character) {
        if (wasThere)
            *found = std::move(after);
        else
            m_known.emplace(id, std::move(after));
        return;
    }
    const auto owned = m_owned.find(id);
    if (owned != m_owned.end()) {
        for (const Problem &problem : std::as_const(*owned))
            remove(problem);
        m_owned.erase(owned);
    }
    countDates(before.dates, -1);
    m_known.erase(found);
}

void ProblemChecker::refreshOwn(const QString &id)
{
    const auto known = m_known.find(id);
    const Character *character = find(id);
    if (known == m_known.end() || !character)
        return;

    Dates dates;
    QList<Problem> problems = ownProblems(id, *character, *known, &dates);
    const auto owned = m_owned.find(id);
    const bool had = owned != m_owned.end();
    if (had ? problems != *owned : !problems.isEmpty()) {
        if (had) {
            for (const Problem &problem : std::as_const(*owned))
                remove(problem);
            m_owned.erase(owned);
        }
        for (const Problem &problem : std::as_const(problems))
            add(problem);
        if (!problems.isEmpty())
            m_owned.insert(id, std::move(problems));
    }
    if (dates != known->dates) {
        countDates(known->dates, -1);
        countDates(dates, +1);
        known->dates = Dates(dates.cbegin(), dates.cend());
    }
}

// Reads the record itself and, for the characters it names, only what the
// checker keeps of them.
QList<Problem> ProblemChecker::ownProblems(const QString &id, const Character &character,
                                           const Known &own, Dates *dates) const
{
    const QString &self = own.scriptId;
    QList<Problem> problems;
    const auto report = [&](Kind kind, QStringList ids, QStringList details) {
        problems.append(Problem{kind, std::move(ids), std::move(details)});
    };
    // The problems of this record alone share one list of ids.
    QStringList alone;
    const auto onlySelf = [&]() -> const QStringList & {
        if (alone.isEmpty())
            alone = QStringList{id}; // exactly one entry's room
        return alone;
    };

    if (self.contains(QLatin1Char('.'))) {
        report(Kind::DotInScriptId, onlySelf(), {self});
    }
    if (character.name.trimmed().isEmpty())
        report(Kind::EmptyName, onlySelf(), {self});

    const auto dateOf = [&](const QString &text, qint64 value, bool isBirth) {
        if (text.isEmpty())
            return GameCalendar::invalid;
        if (value == GameCalendar::invalid) {
            report(Kind::InvalidDate, onlySelf(),
                   {isBirth ? m_words.birth : m_words.death, text, self});
        } else {
            dates->append(value);
        }
        return value;
    };
    const qint64 birth = dateOf(character.birth, own.birth, true);
    const qint64 death = dateOf(character.death, own.death, false);
    if (birth >= 0 && death >= 0) {
        if (death < birth) {
            report(Kind::DeathBeforeBirth, onlySelf(), {self, character.death, character.birth});
        } else if (death > birth + GameCalendar::years(110)) {
            report(Kind::OldAtDeath, onlySelf(), {self});
        }
    }

    const auto unknown = [&](const QString &other, const QString &role) {
        if (m_outside.contains(other))
            return;
        report(Kind::UnknownReference, onlySelf(), {self, other, role});
    };

    for (const bool isFather : {true, false}) {
        const QString &parentId = isFather ? character.fatherId : character.motherId;
        if (parentId.isEmpty())
            continue;
        const auto role = [this, isFather] { return isFather ? m_words.father : m_words.mother; };
        const Known *parent = known(parentId);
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
            if (birth < parentBirth) {
                report(Kind::BornBeforeParent, {id, parentId}, {self, role(), other()});
            } else if (birth < parentBirth + GameCalendar::years(14)) {
                report(Kind::YoungParent, {id, parentId}, {self, role(), other()});
            }
        }
        const qint64 parentDeath = parent->death;
        if (parentDeath < 0)
            continue;
        if (isFather && birth > parentDeath + GameCalendar::years(1)) {
            report(Kind::BornAfterFatherDeath, {id, parentId}, {self, other()});
        } else if (!isFather && birth > parentDeath) {
            report(Kind::BornAfterMotherDeath, {id, parentId}, {self, other()});
        }
    }

    QStringList educations;
    QMap<QString, QStringList> grades;
    for (const QString &key : character.traits) {
        const TraitInfo trait = traitInfo(key);
        if (trait.education) {
            if (!educations.contains(trait.name))
                educations.append(trait.name);
        } else if (!trait.family.isEmpty() && !grades[trait.family].contains(trait.name)) {
            grades[trait.family].append(trait.name);
        }
    }
    if (educations.size() > 1) {
        report(Kind::TwoEducations, onlySelf(), {self, educations.join(QStringLiteral(", "))});
    }
    for (auto it = grades.cbegin(); it != grades.cend(); ++it) {
        if (it->size() > 1) {
            report(Kind::TwoCongenitalGrades, onlySelf(),
                   {self, it.key(), it->join(QStringLiteral(", "))});
        }
    }

    for (qsizetype i = 0; i < character.spouseIds.size(); ++i) {
        const QString &spouseId = character.spouseIds.at(i);
        if (spouseId.isEmpty() || character.spouseIds.indexOf(spouseId) < i)
            continue;
        const Known *spouse = known(spouseId);
        if (!spouse) {
            unknown(spouseId, m_words.spouse);
            continue;
        }
        const auto other = [spouse] { return spouse->scriptId; };
        const bool mutual = spouse->spouseIds.contains(id);
        if (!mutual) {
            report(Kind::OneSidedMarriage, {id, spouseId}, {self, other()});
        }

        // The date the writer puts on the add_spouse line: 16 years after the
        // later birth. Worked out here when both births are plain dates.
        const auto date = [&] {
            return ScriptWriter::marriageDate(character.birth, find(spouseId)->birth);
        };
        constexpr qint64 plain = GameCalendar::years(200000);
        const qint64 spouseBirth = spouse->birth;
        const qint64 married =
            birth >= 0 && spouseBirth >= 0 && birth < plain && spouseBirth < plain
                ? std::max(birth, spouseBirth) + GameCalendar::years(16)
                : GameCalendar::dateValue(date());
        if (married >= 0)
            dates->append(married);

        // Both blocks of a mutual marriage carry the date; report it once.
        if (mutual && spouseId < id)
            continue;
        if (character.birth.isEmpty() || !spouse->birthGiven) {
            const QString reason =
                character.birth.isEmpty() && !spouse->birthGiven
                    ? tr("neither has a birth date")
                    : tr("%1 has no birth date").arg(character.birth.isEmpty() ? self : other());
            report(Kind::UndatedMarriage, {id, spouseId}, {self, other(), reason});
            continue;
        }
        if (married < 0)
            continue; // a birth date is wrong, and that is reported already
        const qint64 spouseDeath = spouse->death;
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

void ProblemChecker::addScriptId(const QString &scriptId, const QString &id)
{
    const auto shared = m_sharedScriptIds.find(scriptId);
    if (shared != m_sharedScriptIds.end()) {
        shared->append(id);
        return;
    }
    const auto holder = m_scriptIdHolder.find(scriptId);
    if (holder == m_scriptIdHolder.end()) {
        m_scriptIdHolder.insert(scriptId, id);
        return;
    }
    IdGroup &group = m_sharedScriptIds[scriptId];
    group.append(*holder);
    group.append(id);
    m_scriptIdHolder.erase(holder);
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
    if (shared->size() > 1)
        return;
    if (shared->size() == 1)
        m_scriptIdHolder.insert(scriptId, shared->first());
    m_sharedScriptIds.erase(shared);
}

void ProblemChecker::refreshDuplicate(const QString &scriptId)
{
    const IdGroup ids = m_sharedScriptIds.value(scriptId);
    const auto found = m_duplicates.constFind(scriptId);
    const Problem *before = found != m_duplicates.cend() ? &*found : nullptr;
    if (ids.size() < 2) {
        if (before) {
            replace(before, nullptr);
            m_duplicates.remove(scriptId);
        }
        return;
    }
    QStringList sorted(ids.cbegin(), ids.cend());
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
    for (const QString &member : std::as_const(found->characterIds))
        m_cycleOf.remove(member);
    m_cycles.erase(found);
}

// The loop group of `id`: everyone who is both its ancestor and its
// descendant (and itself), sorted; empty when it is on no loop.
QStringList ProblemChecker::cycleThrough(const QString &id) const
{
    const Character *start = find(id);
    // No one on a loop is without a child: spares the walk up the ancestry
    // of every new or relinked child.
    if (!start || !m_children.contains(id))
        return {};
    QSet<QString> ancestors;
    QStringList stack;
    const auto pushParents = [&](const Character &character) {
        for (const QString *parentId : {&character.fatherId, &character.motherId}) {
            if (!parentId->isEmpty() && !ancestors.contains(*parentId) && find(*parentId))
                stack.append(*parentId);
        }
    };
    pushParents(*start);
    while (!stack.isEmpty()) {
        const QString current = stack.takeLast();
        if (ancestors.contains(current))
            continue;
        ancestors.insert(current);
        pushParents(*find(current));
    }
    if (!ancestors.contains(id))
        return {};

    // Walking down from `id` inside its ancestors finds exactly the group:
    // every step of such a path is an ancestor of an ancestor of `id`.
    QSet<QString> group{id};
    stack = {id};
    while (!stack.isEmpty()) {
        const QString current = stack.takeLast();
        for (const QString &child : m_children.value(current)) {
            if (ancestors.contains(child) && !group.contains(child)) {
                group.insert(child);
                stack.append(child);
            }
        }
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
        insertAll(seeds, m_cycles.value(key).characterIds);
        dropCycle(key);
    }
    for (const QString &seed : std::as_const(seeds)) {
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
        if (key.isEmpty() || linkChanged.contains(id))
            continue;
        const auto found = m_cycles.find(key);
        const Problem after = cycleProblem(found->characterIds);
        replace(&*found, &after);
        *found = after;
    }
}

void ProblemChecker::findAllCycles()
{
    // Tarjan's strongly connected components, without recursion, over the
    // records numbered in one walk of the index.
    const size_t count = size_t(m_known.size());
    std::vector<const QString *> ids;
    ids.reserve(count);
    for (auto it = m_known.begin(); it != m_known.end(); ++it) {
        it->slot = int(ids.size());
        ids.push_back(&it.key());
    }
    const auto slotOf = [&](const QString &id) {
        if (id.isEmpty())
            return -1;
        const auto known = m_known.constFind(id);
        return known != m_known.cend() ? known->slot : -1;
    };
    std::vector<std::array<int, 2>> parents(count);
    size_t node = 0;
    for (auto it = m_known.cbegin(); it != m_known.cend(); ++it, ++node) {
        parents[node][0] = slotOf(it->fatherId);
        parents[node][1] = it->motherId != it->fatherId ? slotOf(it->motherId) : -1;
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
            const auto first = std::find(stack.rbegin(), stack.rend(), current).base() - 1;
            const bool loop = first + 1 != stack.end() || parents[current][0] == current ||
                              parents[current][1] == current;
            QStringList members;
            for (auto it = first; it != stack.end(); ++it) {
                onStack[*it] = false;
                if (loop)
                    members.append(*ids[*it]);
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
    QSet<QString> candidates = touched;
    if (limit != m_oldBirthLimit) {
        const qint64 from = std::min(limit, m_oldBirthLimit);
        const qint64 to = std::max(limit, m_oldBirthLimit);
        for (auto it = m_livingByBirth.lowerBound(from);
             it != m_livingByBirth.cend() && it.key() < to; ++it)
            insertAll(candidates, *it);
        m_oldBirthLimit = limit;
    }
    for (const QString &id : std::as_const(candidates)) {
        const auto known = m_known.constFind(id);
        const bool old =
            known != m_known.cend() && known->living && known->birth >= 0 && known->birth < limit;
        const auto found = m_oldAlive.find(id);
        const bool had = found != m_oldAlive.end();
        if (!old) {
            if (had) {
                remove(oldAliveProblem(id, *found));
                m_oldAlive.erase(found);
            }
            continue;
        }
        if (had && *found == known->scriptId)
            continue;
        if (had) {
            remove(oldAliveProblem(id, *found));
            *found = known->scriptId;
        } else {
            m_oldAlive.insert(id, known->scriptId);
        }
        if (m_fullPass)
            ++m_warnings; // a full pass hands out no changes to make it for
        else
            add(oldAliveProblem(id, known->scriptId));
    }
}

Problem ProblemChecker::oldAliveProblem(const QString &id, const QString &scriptId)
{
    return Problem{Kind::OldAlive, {id}, {scriptId}};
}

QList<Problem> ProblemChecker::problems() const
{
    QList<Problem> all;
    all.reserve(m_errors + m_warnings);
    for (const QList<Problem> &owned : m_owned)
        all.append(owned);
    for (const QHash<QString, Problem> *group : {&m_duplicates, &m_cycles}) {
        for (const Problem &problem : *group)
            all.append(problem);
    }
    for (auto it = m_oldAlive.cbegin(); it != m_oldAlive.cend(); ++it)
        all.append(oldAliveProblem(it.key(), it.value()));
    std::sort(all.begin(), all.end());
    return all;
}
