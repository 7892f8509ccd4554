#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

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
        DotInScriptId,
        YoungParent,
        OldAtDeath,
        OldAlive,
        OneSidedMarriage,
        EmptyName,
    };
    Q_ENUM(Kind)

    Kind kind = Kind::EmptyName;
    // The character ids involved; the first is the one to select when the
    // problem is picked.
    QStringList characterIds;
    // What the sentence names besides its kind, in its order: script ids as
    // they were when the problem was found, dates as written, trait names.
    QStringList details;

    // One English sentence naming the characters by script id, built when
    // it is asked for.
    QString message() const;

    Severity severity() const { return severityOf(kind); }
    static Severity severityOf(Kind kind);

    friend bool operator==(const Problem &a, const Problem &b)
    {
        return a.kind == b.kind && a.characterIds == b.characterIds && a.details == b.details;
    }
    friend bool operator!=(const Problem &a, const Problem &b) { return !(a == b); }
    // Errors first, then by the characters involved.
    friend bool operator<(const Problem &a, const Problem &b);
};

Q_DECLARE_METATYPE(Problem)
Q_DECLARE_TYPEINFO(Problem, Q_RELOCATABLE_TYPE);
