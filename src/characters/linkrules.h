#pragma once

#include "characters/character.h"

#include <QString>

// The rules every link between two characters keeps, wherever it is made:
// a spouse is listed once, nobody becomes their own ancestor, and a parent
// already set is replaced only when the caller has asked.
namespace LinkRules {

enum class ParentRole { Father, Mother };

// The field a link to parent sets: the mother for a woman, else the father.
ParentRole roleOf(const Character &parent);

struct ParentLink
{
    enum Outcome {
        Sets,      // the field was empty
        Unchanged, // parent is set there already
        Replaces,  // another parent is set there: ask first
        MakesLoop, // child is parent, or one of its ancestors: refuse
    };
    Outcome outcome = Sets;
    ParentRole role = ParentRole::Father;
    // For Replaces: the id of the parent set now.
    QString replaced;
};

// What making parent a parent of child would do. Ancestors are followed
// through records (ids it lacks end a line of descent).
ParentLink checkParent(const CharacterMap &records, const Character &child,
                       const Character &parent);

// Whether ancestorId is an ancestor of id (through any number of fathers
// and mothers), or id itself.
bool isAncestorOrSelf(const CharacterMap &records, const QString &ancestorId, const QString &id);

// Sets parent as child's father or mother by its sex.
void setParent(Character &child, const Character &parent);

// Lists each in the other's spouses where it is missing; false when both
// already listed each other (nothing changed).
bool marry(Character &one, Character &other);

// Every spouse listed once, where it first stood; false when none was
// listed twice.
bool keepSpousesOnce(QStringList &spouseIds);

// A character as a message names it: its script id, with its name when it
// has one; an id that records lack (a character from outside) as it is.
QString nameOf(const CharacterMap &records, const QString &id);

} // namespace LinkRules
