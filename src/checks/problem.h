#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <initializer_list>

// One thing in the characters that the game would get wrong or that looks
// like a slip. Problems never block anything; they are only shown.
struct Problem
{
    Q_GADGET

public:
    enum class Severity { Error, Warning };
    Q_ENUM(Severity)

    enum class Kind {
        // errors
        DuplicateScriptId,
        UnknownReference,
        InvalidDate,
        DeathBeforeBirth,
        BornBeforeParent,
        BornAfterFatherDeath,
        BornAfterMotherDeath,
        OwnAncestor,
        FemaleFather,
        MaleMother,
        TwoEducations,
        TwoCongenitalGrades,
        MarriageAfterDeath,
        UndatedMarriage,
        // warnings
        YoungParent,
        OldAtDeath,
        OldAlive,
        EmptyName,
    };
    Q_ENUM(Kind)

    Problem() = default;
    // `ids`: the character ids involved, the first being the one to select
    // when the problem is picked. `details`: what the sentence names besides
    // its kind, in its order: script ids as they were when the problem was
    // found, dates as written, trait names.
    Problem(Kind kind, std::initializer_list<QString> ids, std::initializer_list<QString> details);
    Problem(Kind kind, const QStringList &ids, std::initializer_list<QString> details);

    Kind kind = Kind::EmptyName;

private:
    // Next to the kind, in the room the list leaves.
    int m_idCount = 0;

public:
    qsizetype idCount() const { return m_idCount; }
    const QString &characterId(qsizetype n) const { return m_strings.at(n); }
    const QString *idsBegin() const { return m_strings.constData(); }
    const QString *idsEnd() const { return m_strings.constData() + m_idCount; }
    QStringList characterIds() const { return m_strings.mid(0, m_idCount); }
    // Empty past the last one.
    QString detail(qsizetype n) const { return m_strings.value(m_idCount + n); }
    QStringList details() const { return m_strings.mid(m_idCount); }

    // One English sentence naming the characters by script id, built when
    // it is asked for.
    QString message() const;

    Severity severity() const { return severityOf(kind); }
    static Severity severityOf(Kind kind);

    friend bool operator==(const Problem &a, const Problem &b)
    {
        return a.kind == b.kind && a.m_idCount == b.m_idCount && a.m_strings == b.m_strings;
    }
    friend bool operator!=(const Problem &a, const Problem &b) { return !(a == b); }
    // Errors first, then by the characters involved.
    friend bool operator<(const Problem &a, const Problem &b);

private:
    // The ids and then the details, in one list: most problems are kept for
    // as long as their characters are, and one allocation each is plenty.
    QStringList m_strings;
};

Q_DECLARE_METATYPE(Problem)
Q_DECLARE_TYPEINFO(Problem, Q_RELOCATABLE_TYPE);
