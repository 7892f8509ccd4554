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
    // One English sentence naming the characters by script id.
    QString message;

    Severity severity() const { return severityOf(kind); }
    static Severity severityOf(Kind kind);

    friend bool operator==(const Problem &a, const Problem &b)
    {
        return a.kind == b.kind && a.characterIds == b.characterIds && a.message == b.message;
    }
    friend bool operator!=(const Problem &a, const Problem &b) { return !(a == b); }
    // Errors first, then by the characters involved.
    friend bool operator<(const Problem &a, const Problem &b);
};

Q_DECLARE_METATYPE(Problem)
