/*
 * Decides what a parent link would do to the records, and makes parent and spouse links. Parents
 * and spouses are held as ids, so ancestors are followed by looking each id up in the map.
 * checkParent() changes nothing and only reports an outcome; setParent() and marry() write to the
 * records they are given without asking it, so a caller that cares about loops or a replaced
 * parent has to check first.
 */
#include "characters/linkrules.h"

#include "characters/characterregistry.h"

#include <QSet>

namespace LinkRules {

namespace {

const QString femaleSex = QStringLiteral("female");

QString &fieldOf(Character &child, ParentRole role)
{
    return role == ParentRole::Mother ? child.motherId : child.fatherId;
}

} // namespace

ParentRole roleOf(const Character &parent)
{
    // Anything but "female" counts as male, as everywhere else.
    return parent.sex == femaleSex ? ParentRole::Mother : ParentRole::Father;
}

bool isAncestorOrSelf(const CharacterMap &records, const QString &ancestorId, const QString &id)
{
    // Walked breadth first with every id seen once: a file may hold loops
    // of its own already.
    QList<QString> pending{id};
    QSet<QString> seen{id};
    // Walked by index because the list grows inside the loop, where append() could invalidate an
    // iterator.
    for (qsizetype at = 0; at < pending.size(); ++at) {
        const QString current = pending.at(at);
        // Compared before the lookup, so an ancestor whose id the records lack is still found.
        if (current == ancestorId)
            return true;
        const Character *record = CharacterRegistry::find(records, current);
        if (!record)
            continue;
        for (const QString &parent : {record->fatherId, record->motherId}) {
            if (!parent.isEmpty() && !seen.contains(parent)) {
                seen.insert(parent);
                pending.append(parent);
            }
        }
    }
    return false;
}

ParentLink checkParent(const CharacterMap &records, const Character &child, const Character &parent)
{
    ParentLink link;
    link.role = roleOf(parent);
    // The child above the parent: the parent's line of ancestors reaches it.
    if (isAncestorOrSelf(records, child.id, parent.id)) {
        // Tested before the field is read: a parent already set there but standing in a loop gives
        // MakesLoop, not Unchanged.
        link.outcome = ParentLink::MakesLoop;
        return link;
    }
    const QString &now = link.role == ParentRole::Mother ? child.motherId : child.fatherId;
    if (now == parent.id) {
        link.outcome = ParentLink::Unchanged;
    } else if (!now.isEmpty()) {
        link.outcome = ParentLink::Replaces;
        link.replaced = now;
    }
    return link;
}

void setParent(Character &child, const Character &parent)
{
    // Overwrites whatever the field holds.
    fieldOf(child, roleOf(parent)) = parent.id;
}

bool marry(Character &one, Character &other)
{
    // Each side is tested by itself, so a marriage listed by only one of the two is completed and
    // counts as a change.
    bool changed = false;
    if (!one.spouseIds.contains(other.id)) {
        one.spouseIds.append(other.id);
        changed = true;
    }
    if (!other.spouseIds.contains(one.id)) {
        other.spouseIds.append(one.id);
        changed = true;
    }
    return changed;
}

bool keepSpousesOnce(QStringList &spouseIds)
{
    return spouseIds.removeDuplicates() > 0;
}

QString nameOf(const CharacterMap &records, const QString &id)
{
    const Character *record = CharacterRegistry::find(records, id);
    if (!record)
        return id;
    const QString script = scriptId(*record);
    if (record->name.isEmpty())
        return script;
    return QStringLiteral("%1 (%2)").arg(script, record->name);
}

} // namespace LinkRules
