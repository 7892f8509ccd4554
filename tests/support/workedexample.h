#pragma once

#include "characters/character.h"

#include <QList>
#include <QString>

// The three-character family whose script text is known byte for byte:
// Brenic and Orlaine, married, and their son Tovald, with the ids the
// registry hands out (character_1, artois_2, character_3).
namespace WorkedExample {

QList<Character> records();
// Their blocks, in order, as the writer must give them.
QString text();

} // namespace WorkedExample
