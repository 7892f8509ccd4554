#pragma once

#include "characters/character.h"

#include <QString>

// The five characters a fresh sheet starts with, one picked at random.
struct ExampleCharacter
{
    const char *name;
    const char *dynasty;
    const char *religion;
    const char *culture;
    const char *dna;
    const char *birth;
    const char *death;
    bool female;
};

namespace ExampleCharacters {

constexpr int count = 5;
const ExampleCharacter &at(int k);
// The record of row as a fresh sheet starts with it: index 1, and no DNA or
// death date where those fields are hidden.
Character record(const ExampleCharacter &row, bool withDna, bool withDeath);

} // namespace ExampleCharacters
