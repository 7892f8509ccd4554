#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>

// Which connector lines involve which characters: a line (by its key in the
// line store) is listed under every character whose token its route depends
// on, so that moving one token re-routes only the lines that touch it.
class LineIndex
{
public:
    // Replaces what was known of the line key: it now depends on members.
    void setMembers(const QString &key, const QStringList &members);
    void remove(const QString &key);
    void clear();

    // Each line once, in no particular order.
    QStringList linesOf(const QString &characterId) const;

private:
    // Held in place: a line has two to four members, and most characters
    // one or two lines; a list of their own would cost an allocation each.
    using Members = QVarLengthArray<QString, 2>;
    using Lines = QVarLengthArray<QString, 1>;

    // The members of the line key, as they were set.
    Members membersOf(const QString &key) const;
    static bool isPairKey(const QString &key, const QStringList &members);

    // A line keyed by its first member (a child's line to its parents) keeps
    // only its other members, and is not listed under its key: the key tells
    // both.
    QHash<QString, Members> othersByOwnLine;
    // Any other line but those whose key is their two members joined by a
    // line feed (a spouse line's), which are not listed here either.
    QHash<QString, Members> membersByLine;
    // The lines that depend on a character and do not tell it by their key.
    QHash<QString, Lines> linesByMember;
};
