#pragma once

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

} // namespace ExampleCharacters
