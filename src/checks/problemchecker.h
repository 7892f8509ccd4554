#pragma once

#include "characters/character.h"
#include "checks/problem.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QVarLengthArray>

// Keeps the problems of a set of characters current. checkAll() looks at
// everything; recheck() takes the ids of the records an edit changed and
// looks again only at what those records can affect, with the same result as
// checking everything anew.
//
// The checker reads the map it was given whenever it runs and keeps copies of
// what it needs to undo its own bookkeeping, so a record may be changed or
// deleted (and its entry removed) before the recheck that names its id.
class ProblemChecker
{
    Q_DECLARE_TR_FUNCTIONS(ProblemChecker)

public:
    // What one step changed; a list model can apply it without a reset.
    struct Changes
    {
        QList<Problem> removed;
        QList<Problem> added;
        bool isEmpty() const { return removed.isEmpty() && added.isEmpty(); }
    };

    // `characters` maps character ids to records and must outlive the checker.
    explicit ProblemChecker(const CharacterMap &characters);

    // Ids that refer to characters defined outside the open files: references
    // to them are expected, not typing slips.
    Changes setOutsideIds(const QSet<QString> &ids);
    const QSet<QString> &outsideIds() const { return m_outside; }

    void checkAll();
    // `touchedIds`: every record that was added, removed or changed since the
    // last step (its fields or its links). The characters that refer to them
    // are looked at again without being named.
    Changes recheck(const QStringList &touchedIds);

    // All current problems, errors first, then by the characters involved.
    QList<Problem> problems() const;
    int errorCount() const { return m_errors; }
    int warningCount() const { return m_warnings; }

private:
    // A QList: as a QVarLengthArray, dates copied from one record's state to
    // the next leaked once they outgrew the inline room (LeakSanitizer, Qt 6.4).
    using Dates = QList<qint64>;
    // Most ids have one or two others in each index: kept inline, unallocated.
    using IdGroup = QVarLengthArray<QString, 2>;

    // What the checker last saw of one record.
    struct Known
    {
        const Character *record = nullptr; // looked up through the map outside checkAll()
        QString scriptId;
        QString fatherId;
        QString motherId;
        QStringList spouseIds; // without repeats
        qint64 birth = -1;     // GameCalendar::dateValue, or invalid
        qint64 death = -1;
        bool birthGiven = false;
        bool living = false; // no death date
        bool female = false;
        int slot = -1; // scratch for the loop search of checkAll()
        // The dates the record's block writes.
        Dates dates;
    };

    struct TraitInfo
    {
        QString name; // as written in the script
        bool education = false;
        QString family; // beauty, intellect, ... for graded congenital traits
    };

    const Character *find(const QString &id) const;
    const Known *known(const QString &id) const;
    QString nameOf(const QString &id) const;
    TraitInfo traitInfo(const QString &key) const;
    void countDates(const Dates &dates, int step);
    void add(const Problem &problem);
    void remove(const Problem &problem);
    void replace(const Problem *before, const Problem *after);

    void take(const QString &id, const Character *character);
    void refreshOwn(const QString &id);
    QList<Problem> ownProblems(const QString &id, const Character &character, const Known &own,
                               Dates *dates) const;
    void addScriptId(const QString &scriptId, const QString &id);
    void removeScriptId(const QString &scriptId, const QString &id);
    void refreshDuplicate(const QString &scriptId);
    void refreshCycles(const QSet<QString> &touched, const QSet<QString> &linkChanged);
    void findAllCycles();
    QStringList cycleThrough(const QString &id) const;
    Problem cycleProblem(const QStringList &members) const;
    void setCycle(const QStringList &members);
    void dropCycle(const QString &key);
    void refreshOldAlive(const QSet<QString> &touched);
    static Problem oldAliveProblem(const QString &id, const QString &scriptId);
    void clear();

    const CharacterMap &m_characters;
    QSet<QString> m_outside;

    bool m_fullPass = false;
    QHash<QString, Known> m_known;
    // The problems that come from a record's own fields and the characters it
    // names, for the records that have any.
    QHash<QString, QList<Problem>> m_owned;
    // Who names an id as father or mother, and who names it as spouse.
    QHash<QString, IdGroup> m_children;
    QHash<QString, IdGroup> m_spousedBy;

    // Who has a script id: most have it alone, and only the others need a
    // group of their own.
    QHash<QString, QString> m_scriptIdHolder;
    QHash<QString, IdGroup> m_sharedScriptIds;
    QHash<QString, Problem> m_duplicates;

    // Characters on a loop of parent links, keyed by the smallest id of the
    // loop's strongly connected group.
    QHash<QString, QString> m_cycleOf;
    QHash<QString, Problem> m_cycles;

    // Every date the text carries, counted, for the latest one.
    QMap<qint64, int> m_dates;
    QMap<qint64, IdGroup> m_livingByBirth;
    qint64 m_oldBirthLimit;
    // Who is reported as old and alive, with the script id the report names:
    // the problem itself is made again whenever it is handed out.
    QHash<QString, QString> m_oldAlive;

    // The words problems name, translated once for each pass rather than
    // once for each problem, which then shares them.
    struct Words
    {
        QString father, mother, spouse, birth, death;
        static Words translated();
    };
    Words m_words;

    int m_errors = 0;
    int m_warnings = 0;
    Changes m_changes;
    mutable QHash<QString, TraitInfo> m_traits;
};
