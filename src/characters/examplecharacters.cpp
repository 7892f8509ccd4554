/*
 * Keeps a constant table of example people and turns one row of it into a Character, leaving out
 * the DNA or death date when the caller asks for that.
 */
#include "characters/examplecharacters.h"

namespace ExampleCharacters {

namespace {

constexpr ExampleCharacter examples[count] = {
    {"Quillan", "tirsk", "protestant", "swedish", "tirsk_1", "1594.12.9", "1632.11.6", false},
    {"Brenic", "normandy", "catholic", "english", "normandy_1", "1068.8.20", "1135.12.1", false},
    {"Orlaine", "artois", "catholic", "french", "artois_1", "1268.3.20", "1329.11.27", true},
    {"Tovald", "morlan", "catholic", "french", "morlan_1", "1268.4.4", "1314.11.29", false},
    {"Serano", "veronde", "catholic", "italian", "veronde_1", "1265.3.17", "1321.9.14", false},
};

} // namespace

const ExampleCharacter &at(int k)
{
    // There is no range check: k must lie between 0 and count - 1.
    return examples[k];
}

Character record(const ExampleCharacter &row, bool withDna, bool withDeath)
{
    Character record;
    record.index = 1;
    // The id comes from the index alone, so every row yields character_1, whatever its dynasty.
    record.id = QStringLiteral("character_%1").arg(1);
    record.name = QString::fromUtf8(row.name);
    record.dynasty = QString::fromUtf8(row.dynasty);
    record.religion = QString::fromUtf8(row.religion);
    record.culture = QString::fromUtf8(row.culture);
    // For the other rows sex keeps the value a new Character has.
    if (row.female)
        record.sex = QStringLiteral("female");
    if (withDna)
        record.dna = QString::fromUtf8(row.dna);
    record.birth = QString::fromUtf8(row.birth);
    if (withDeath)
        record.death = QString::fromUtf8(row.death);
    return record;
}

} // namespace ExampleCharacters
