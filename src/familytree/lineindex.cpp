/*
 * Keeps, for every connector line, the characters it depends on, and answers the reverse question
 * for a moved character. What a key already tells is not stored again, so membersOf() rebuilds the
 * list from whichever form holds it, and setMembers() and remove() both rely on that to find the
 * entries to change.
 */
#include "familytree/lineindex.h"

#include <algorithm>

bool LineIndex::isPairKey(const QString &key, const QStringList &members)
{
    // With a second line feed the split would be ambiguous, so such a key has its members stored
    // in full.
    if (members.size() != 2 || key.count(QLatin1Char('\n')) != 1)
        return false;
    const qsizetype split = key.indexOf(QLatin1Char('\n'));
    return QStringView(key).left(split) == members.at(0) &&
           QStringView(key).mid(split + 1) == members.at(1);
}

LineIndex::Members LineIndex::membersOf(const QString &key) const
{
    if (const auto own = othersByOwnLine.constFind(key); own != othersByOwnLine.cend()) {
        Members members;
        members.append(key);
        members.append(own->cbegin(), own->size());
        return members;
    }
    const auto found = membersByLine.constFind(key);
    if (found != membersByLine.cend())
        return *found;
    // A pair's line is known when its first member lists it.
    Members members;
    const qsizetype split = key.indexOf(QLatin1Char('\n'));
    if (split < 0)
        return members;
    const QString first = key.left(split);
    // The key's form alone proves nothing; only a listing under the first member shows that the
    // pair was set.
    const auto lines = linesByMember.constFind(first);
    if (lines == linesByMember.cend() || !lines->contains(key))
        return members;
    members.append(first);
    members.append(key.mid(split + 1));
    return members;
}

void LineIndex::setMembers(const QString &key, const QStringList &members)
{
    const Members known = membersOf(key);
    if (std::equal(known.cbegin(), known.cend(), members.cbegin(), members.cend()))
        return;
    remove(key);
    const bool ownLine = !members.isEmpty() && members.first() == key;
    // For key "c" with members c, f, m this keeps f, m and lists "c" under f and m only.
    if (ownLine)
        othersByOwnLine.insert(key, Members(members.cbegin() + 1, members.cend()));
    else if (!isPairKey(key, members))
        membersByLine.insert(key, Members(members.cbegin(), members.cend()));
    for (const QString &member : members) {
        if (ownLine && member == key)
            continue;
        Lines &lines = linesByMember[member];
        // A member named twice still lists the line once, so the single removeOne() in remove() is
        // enough.
        if (!lines.contains(key))
            lines.append(key);
    }
}

void LineIndex::remove(const QString &key)
{
    // Taken before the loop, since a pair's members can no longer be found once its listing is
    // gone.
    const Members members = membersOf(key);
    for (const QString &member : members) {
        auto lines = linesByMember.find(member);
        if (lines == linesByMember.end())
            continue;
        lines->removeOne(key);
        if (lines->isEmpty())
            linesByMember.erase(lines);
    }
    othersByOwnLine.remove(key);
    membersByLine.remove(key);
}

void LineIndex::clear()
{
    othersByOwnLine.clear();
    membersByLine.clear();
    linesByMember.clear();
}

QStringList LineIndex::linesOf(const QString &characterId) const
{
    QStringList lines;
    // A character's own line is not in linesByMember, so adding it here cannot repeat it.
    if (othersByOwnLine.contains(characterId))
        lines.append(characterId);
    if (const auto found = linesByMember.constFind(characterId); found != linesByMember.cend()) {
        for (const QString &line : *found)
            lines.append(line);
    }
    return lines;
}
