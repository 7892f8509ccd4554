#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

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
    QHash<QString, QStringList> membersByLine;
    // Plain lists: most characters have one or two lines, and a QSet of one
    // costs a whole hash table.
    QHash<QString, QStringList> linesByMember;
};
