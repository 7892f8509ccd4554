/*
 * Turns a character record into its block of script text. buildCharacterBlock() writes the header
 * and then one line for each value that is set, sending free text through scriptValue(), trait
 * keys through traitName() and each spouse through marriageDate(). Parents and spouses are stored
 * as ids and looked up in the map, since the script names them by script id. The functions keep no
 * state and change no record, so the same record, index and map give the same text.
 */
#include "characters/scriptwriter.h"

#include "characters/characterregistry.h"

#include <algorithm>

namespace ScriptWriter {

namespace {

// A short code, its long form and where the level stands in the key. part goes with the number of
// '_' in code: "d_e_" has two, so the level is part 3.
struct EducationCode
{
    const char *code;
    const char *prefix;
    int part; // 1-based position of the level among the '_'-separated parts
};

// Order matters: the first code found in the key decides.
constexpr EducationCode educationCodes[] = {
    {"i_e_", "education_intrigue_", 3},    {"d_e_", "education_diplomacy_", 3},
    {"s_e_", "education_stewardship_", 3}, {"m_e_", "education_martial_", 3},
    {"l_e_", "education_learning_", 3},    {"e_m_p_", "education_martial_prowess_", 4},
};

// Packs a date into one number that sorts by year, month and day: 1050.3.12 gives 10500312. parts
// needs at least three entries, which marriageDate() tests first; a part that is no number reads
// as 0.
qint32 dateValue(const QStringList &parts, qint32 *year, qint32 *month, qint32 *day)
{
    *year = parts.at(0).toInt();
    *month = parts.at(1).toInt();
    *day = parts.at(2).toInt();
    // Wraps like the 32-bit arithmetic it mirrors instead of overflowing.
    return qint32(quint32(*year) * 10000u + quint32(*month) * 100u + quint32(*day));
}

} // namespace

QString traitName(const QString &key)
{
    for (const EducationCode &entry : educationCodes) {
        if (!key.contains(QLatin1String(entry.code)))
            continue;
        const QStringList parts = key.split(QLatin1Char('_'));
        // "e_m_p_2" splits into e, m, p and 2; part 4 is index 3, which gives
        // "education_martial_prowess_2". value() returns an empty level where the key has too few
        // parts, while at() would need the index to exist.
        const QString level = parts.value(entry.part - 1);
        return QLatin1String(entry.prefix) + level;
    }
    return key;
}

QString marriageDate(const QString &ownBirth, const QString &spouseBirth)
{
    const QStringList spouse = spouseBirth.split(QLatin1Char('.'));
    const QStringList own = ownBirth.split(QLatin1Char('.'));
    if (spouse.size() < 3 || own.size() < 3)
        return QStringLiteral("wrong.date.format");

    qint32 spouseYear, spouseMonth, spouseDay, ownYear, ownMonth, ownDay;
    const qint32 spouseValue = dateValue(spouse, &spouseYear, &spouseMonth, &spouseDay);
    const qint32 ownValue = dateValue(own, &ownYear, &ownMonth, &ownDay);

    // On equal dates the own birth is used, which has the same value.
    const bool spouseLater = spouseValue > ownValue;
    const qint32 year = spouseLater ? spouseYear : ownYear;
    const qint32 month = spouseLater ? spouseMonth : ownMonth;
    const qint32 day = spouseLater ? spouseDay : ownDay;
    // Births 1050.3.12 and 1048.7.1 give 1066.3.12. The parts are written back as numbers, so "03"
    // comes out as 3. The addition is unsigned because signed overflow is undefined.
    return QStringLiteral("%1.%2.%3").arg(qint32(quint32(year) + 16u)).arg(month).arg(day);
}

bool isBareToken(const QString &value)
{
    // By code point, so that letters outside the basic plane count as letters;
    // a broken surrogate comes out as U+FFFD, which is not one. (toUcs4()
    // gives uint before Qt 6.5, char32_t after.)
    const auto codePoints = value.toUcs4();
    // all_of() is true for an empty range, so the empty value needs its own test; scriptValue()
    // relies on it to write "" in quotes.
    return !codePoints.isEmpty() &&
           std::all_of(codePoints.cbegin(), codePoints.cend(), [](char32_t ch) {
               return QChar::isLetter(ch) || QChar::isDigit(ch) || ch == U'_' || ch == U'.' ||
                      ch == U'-' || ch == U'\'' || ch == U':';
           });
}

QString scriptValue(const QString &value)
{
    if (isBareToken(value))
        return value;
    QString quoted;
    quoted.reserve(value.size() + 8);
    quoted += QLatin1Char('"');
    for (const QChar ch : value) {
        // An unescaped quote would end the string early, and an unescaped backslash would join
        // with the character after it.
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += ch;
    }
    quoted += QLatin1Char('"');
    return quoted;
}

QString buildCharacterBlock(const Character &character, int index, const CharacterMap &characters)
{
    QString block;
    block.reserve(256);

    // Both values go into one arg() call: in a chain, a "%2" inside the dynasty would be taken for
    // the next place to fill.
    if (!character.dynasty.isEmpty())
        block += QStringLiteral("%1_%2 = {\n").arg(character.dynasty, QString::number(index));
    else
        block += QStringLiteral("character_%1 = {\n").arg(index);

    if (!character.name.isEmpty())
        block += QStringLiteral("\tname = %1\n").arg(scriptValue(character.name));
    if (!character.dna.isEmpty())
        block += QStringLiteral("\tdna = %1\n").arg(scriptValue(character.dna));
    if (!character.dynasty.isEmpty())
        block += QStringLiteral("\tdynasty = %1\n")
                     .arg(scriptValue(QStringLiteral("dynn_") + character.dynasty));
    if (!character.house.isEmpty())
        block += QStringLiteral("\tdynasty_house = %1\n").arg(scriptValue(character.house));
    if (!character.culture.isEmpty())
        block += QStringLiteral("\tculture = %1\n").arg(scriptValue(character.culture));
    if (!character.religion.isEmpty())
        block += QStringLiteral("\treligion = %1\n").arg(scriptValue(character.religion));
    if (character.sex == QLatin1String("female"))
        block += QStringLiteral("\tfemale = yes\n");

    if (!character.fatherId.isEmpty()) {
        // An id that the map lacks gets no line, as there is no record to take a script id from.
        if (const Character *father = CharacterRegistry::find(characters, character.fatherId))
            block += QStringLiteral("\tfather = %1\n").arg(scriptId(*father));
    }
    if (!character.motherId.isEmpty()) {
        if (const Character *mother = CharacterRegistry::find(characters, character.motherId))
            block += QStringLiteral("\tmother = %1\n").arg(scriptId(*mother));
    }

    if (character.disallowRandomTraits)
        block += QStringLiteral("\tdisallow_random_traits = yes\n");
    for (const QString &key : character.traits)
        block += QStringLiteral("\ttrait = %1\n").arg(traitName(key));

    if (!character.birth.isEmpty())
        block += QStringLiteral("\t%1 = { birth = yes }\n").arg(character.birth);

    // Marriages follow the order of spouseIds, not their dates, and a spouse the map lacks is
    // skipped.
    for (const QString &spouseId : character.spouseIds) {
        const Character *spouse = CharacterRegistry::find(characters, spouseId);
        if (!spouse)
            continue;
        block += QStringLiteral("\t%2 = { add_spouse = %1 }\n")
                     .arg(scriptId(*spouse), marriageDate(character.birth, spouse->birth));
    }

    if (!character.death.isEmpty())
        block += QStringLiteral("\t%1 = { death = yes }\n").arg(character.death);

    // The empty line belongs to the block, so blocks can be joined without a separator.
    block += QStringLiteral("}\n\n");
    return block;
}

} // namespace ScriptWriter
