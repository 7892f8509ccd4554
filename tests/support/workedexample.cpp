/*
 * Supplies one small family twice, as records and as the script text that belongs to them. The two
 * must be changed together: a field set in records() has its line in text(), and the blocks stand
 * in the order of the list. The records use internal ids and short trait keys, while the text has
 * script ids and full trait names, so a comparison of the two also covers those translations.
 */
#include "support/workedexample.h"

namespace WorkedExample {

namespace {

// The fields not set here keep the defaults of Character, and the callers fill in what they need.
Character named(const QString &id, qint32 index, const QString &name)
{
    Character character;
    character.id = id;
    character.index = index;
    character.name = name;
    return character;
}

} // namespace

QList<Character> records()
{
    Character brenic = named("character_1", 1, "Brenic");
    // The id stays character_1, but dynasty and index together name the block normandy_1 in the
    // text, and the dynasty's own line reads dynn_normandy.
    brenic.dynasty = "normandy";
    brenic.dna = "normandy_1";
    brenic.culture = "english";
    brenic.religion = "catholic";
    // i_e_3 is the short key of education_intrigue_3; brave has no other form.
    brenic.traits = QStringList{"brave", "i_e_3"};
    brenic.birth = "1068.8.20";
    brenic.death = "1135.12.1";
    brenic.spouseIds = QStringList{"artois_2"};

    Character orlaine = named("artois_2", 2, "Orlaine");
    orlaine.dynasty = "artois";
    orlaine.culture = "french";
    orlaine.religion = "catholic";
    orlaine.sex = "female";
    orlaine.disallowRandomTraits = true;
    orlaine.traits = QStringList{"e_m_p_2", "beauty_good_1"};
    orlaine.birth = "1080.3.5";
    orlaine.spouseIds = QStringList{"character_1"};

    Character tovald = named("character_3", 3, "Tovald");
    tovald.culture = "english";
    tovald.religion = "catholic";
    // Links hold the ids of the records, not the names of their blocks: character_1 here is
    // "father = normandy_1" in the text.
    tovald.fatherId = "character_1";
    tovald.motherId = "artois_2";
    tovald.birth = "1101.6.2";

    return {brenic, orlaine, tovald};
}

QString text()
{
    // The records hold no marriage date. The 1096.3.5 in both spouses' blocks is sixteen years
    // after 1080.3.5, the later of the two births. An empty line follows each block, the last one
    // included.
    return QStringLiteral("normandy_1 = {\n"
                          "\tname = Brenic\n"
                          "\tdna = normandy_1\n"
                          "\tdynasty = dynn_normandy\n"
                          "\tculture = english\n"
                          "\treligion = catholic\n"
                          "\ttrait = brave\n"
                          "\ttrait = education_intrigue_3\n"
                          "\t1068.8.20 = { birth = yes }\n"
                          "\t1096.3.5 = { add_spouse = artois_2 }\n"
                          "\t1135.12.1 = { death = yes }\n"
                          "}\n"
                          "\n"
                          "artois_2 = {\n"
                          "\tname = Orlaine\n"
                          "\tdynasty = dynn_artois\n"
                          "\tculture = french\n"
                          "\treligion = catholic\n"
                          "\tfemale = yes\n"
                          "\tdisallow_random_traits = yes\n"
                          "\ttrait = education_martial_prowess_2\n"
                          "\ttrait = beauty_good_1\n"
                          "\t1080.3.5 = { birth = yes }\n"
                          "\t1096.3.5 = { add_spouse = normandy_1 }\n"
                          "}\n"
                          "\n"
                          "character_3 = {\n"
                          "\tname = Tovald\n"
                          "\tculture = english\n"
                          "\treligion = catholic\n"
                          "\tfather = normandy_1\n"
                          "\tmother = artois_2\n"
                          "\t1101.6.2 = { birth = yes }\n"
                          "}\n"
                          "\n");
}

} // namespace WorkedExample
