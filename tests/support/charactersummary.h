#pragma once

#include "characters/character.h"

#include <QList>
#include <QString>
#include <QStringList>

// One line per character with everything the script says of it, references
// by script id as the text writes them, for comparing what a window or a
// registry holds with what reading its script text back gives.
namespace CharacterSummary {

// The records as held: a sheet-made record writes no line for a reference
// to no one, so such a reference is left out.
QStringList held(const QList<Character *> &characters, const CharacterMap &map);
// One record as it is, its references as the record holds them.
QString of(const Character &character);
// What reading the whole text gives.
QStringList readBack(const QString &text);

} // namespace CharacterSummary
