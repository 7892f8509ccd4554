#pragma once

#include "characters/character.h"
#include "checks/problem.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QVarLengthArray>

#include <memory>
#include <vector>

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
    using IdGroup = QVarLengthArray<QString, 2>;

    // A few slots in no particular order. Most have one or two, kept inline.
    class SlotGroup
    {
    public:
        bool isEmpty() const { return m_first < 0; }
        bool contains(int slot) const;
        void append(int slot);
        void removeOne(int slot);
        template <typename Visit> void forEach(Visit visit) const
        {
            if (m_first >= 0)
                visit(m_first);
            if (m_second >= 0)
                visit(m_second);
            if (m_rest) {
                for (const int slot : *m_rest)
                    visit(slot);
            }
        }

    private:
        int m_first = -1;
        int m_second = -1;
        std::unique_ptr<std::vector<int>> m_rest; // only while there are more than two
    };

    // One id the checker has met: a record's, or one that a record names.
    // Each has a slot, its index in the node table, for as long as anything
    // refers to it.
    struct Node
    {
        QString id;
        // What the checker last saw of the record, while there is one.
        bool present = false;
        bool birthGiven = false;
        bool living = false; // no death date
        bool female = false;
        bool oldAlive = false;       // reported as old and alive, under scriptId
        bool datesMarriages = false; // its text gives dates for its add_spouse
        int father = -1;             // slots, or -1
        int mother = -1;
        const Character *record = nullptr; // looked up through the map outside checkAll()
        QString scriptId;
        SlotGroup spouses; // without repeats
        qint64 birth = -1; // GameCalendar::dateValue, or invalid
        qint64 death = -1;
        // The marriage dates the record's block writes; its birth and death
        // are counted from the fields above.
        Dates marriages;
        // The problems that come from the record's own fields and the
        // characters it names.
        QList<Problem> owned;
        // Who names this id as father or mother, and who names it as spouse.
        SlotGroup children;
        SlotGroup spousedBy;
    };

    struct TraitInfo
    {
        QString name; // as written in the script
        bool education = false;
        QString family; // beauty, intellect, ... for graded congenital traits
    };

    int slotOf(const QString &id) const;
    void indexSlot(int slot);
    void unindexSlot(int slot);
    void reserveSlots(size_t count);
    int slotFor(const QString &id);
    Node &node(int slot) { return m_chunks[size_t(slot) >> chunkBits][slot & chunkMask]; }
    const Node &node(int slot) const
    {
        return m_chunks[size_t(slot) >> chunkBits][slot & chunkMask];
    }
    QString idOf(int slot) const { return slot >= 0 ? node(slot).id : QString(); }
    void releaseIfUnused(int slot);
    template <typename Visit> void forEachNode(Visit visit) const
    {
        for (int slot = 0; slot < m_nodeCount; ++slot)
            visit(slot, node(slot));
    }

    const Character *find(const QString &id) const;
    const Node *known(const QString &id) const;
    QString nameOf(const QString &id) const;
    TraitInfo traitInfo(const QString &key) const;
    void countDate(qint64 date, int step);
    void countDates(const Dates &dates, int step);
    void add(const Problem &problem);
    void remove(const Problem &problem);
    void replace(const Problem *before, const Problem *after);

    void take(const QString &id, const Character *character);
    void refreshOwn(const QString &id);
    QList<Problem> ownProblems(int slot, const Character &character, Dates *dates) const;
    void addScriptId(const QString &scriptId, const QString &id);
    void removeScriptId(const QString &scriptId, const QString &id);
    bool holdsOwnId(const QString &scriptId) const;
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
    // The nodes live in chunks that never move, so that a reference to one
    // stays good while others are added.
    static constexpr int chunkBits = 10;
    static constexpr int chunkMask = (1 << chunkBits) - 1;
    std::vector<std::unique_ptr<Node[]>> m_chunks;
    int m_nodeCount = 0;
    std::vector<int> m_freeSlots;
    // The slots by id: open addressing over the ids the nodes hold, with
    // linear probing and at least half the buckets free (-1).
    std::vector<int> m_slotBuckets;
    size_t m_indexedSlots = 0;

    // Who has a script id: most have it alone, and only the others need a
    // group of their own. A record whose script id is its own id holds it
    // without an entry; the holder of any other script id is named here.
    QHash<QString, QString> m_scriptIdHolder;
    QHash<QString, IdGroup> m_sharedScriptIds;
    QHash<QString, Problem> m_duplicates;

    // Characters on a loop of parent links, keyed by the smallest id of the
    // loop's strongly connected group.
    QHash<QString, QString> m_cycleOf;
    QHash<QString, Problem> m_cycles;

    // Every date the text carries, counted, for the latest one.
    QMap<qint64, int> m_dates;
    // The slots of the living, by birth.
    QMap<qint64, QList<int>> m_livingByBirth;
    qint64 m_oldBirthLimit;

    // The words problems name, translated once for each pass rather than
    // once for each problem, which then shares them.
    struct Words
    {
        QString father, mother, spouse, birth, death, marriage;
        static Words translated();
    };
    Words m_words;

    int m_errors = 0;
    int m_warnings = 0;
    Changes m_changes;
    mutable QHash<QString, TraitInfo> m_traits;
};
