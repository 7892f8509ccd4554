#include "familytree/lineindex.h"

void LineIndex::setMembers(const QString &key, const QStringList &members)
{
    if (membersByLine.value(key) == members)
        return;
    remove(key);
    membersByLine.insert(key, members);
    for (const QString &member : members) {
        QStringList &lines = linesByMember[member];
        if (!lines.contains(key))
            lines.append(key);
    }
}

void LineIndex::remove(const QString &key)
{
    const auto found = membersByLine.constFind(key);
    if (found == membersByLine.cend())
        return;
    for (const QString &member : *found) {
        auto lines = linesByMember.find(member);
        if (lines == linesByMember.end())
            continue;
        lines->removeOne(key);
        if (lines->isEmpty())
            linesByMember.erase(lines);
    }
    membersByLine.erase(found);
}

void LineIndex::clear()
{
    membersByLine.clear();
    linesByMember.clear();
}

QStringList LineIndex::linesOf(const QString &characterId) const
{
    return linesByMember.value(characterId);
}
