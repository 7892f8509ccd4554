/*
 * Flattens characters into lines of text joined with '|', so that tests can compare records held
 * in memory with records read back from script. All three entry points go through line(), which
 * fixes the order of the fields; they differ in where the script id and the references come from.
 */
#include "support/charactersummary.h"

#include "characters/characterregistry.h"
#include "scriptfile/characterfile.h"

namespace CharacterSummary {

namespace {

QString dynastyOf(const QString &dynasty)
{
    // Drops the five characters of the prefix, so "dynn_Foo" and "Foo" compare as equal.
    return dynasty.startsWith(QLatin1String("dynn_")) ? dynasty.mid(5) : dynasty;
}

QString line(const Character &c, const QString &script, const QString &father,
             const QString &mother, const QStringList &spouses)
{
    return QStringList({script, c.name, c.sex == QLatin1String("female") ? "female" : "",
                        dynastyOf(c.dynasty), c.dna, c.culture, c.religion,
                        c.disallowRandomTraits ? "no random traits" : "", c.traits.join(','),
                        c.birth, c.death, father, mother, spouses.join(',')})
        .join(QLatin1Char('|'));
}

} // namespace

QStringList held(const QList<Character *> &characters, const CharacterMap &map)
{
    QStringList out;
    for (const Character *c : characters) {
        // A reference that finds its character gives that character's script id. One that does not
        // is kept as it stands for a record with a source, and is empty otherwise.
        auto ref = [&](const QString &id) {
            if (const Character *target = CharacterRegistry::find(map, id))
                return scriptId(*target);
            return c->source ? id : QString();
        };
        QStringList spouses;
        for (const QString &spouse : c->spouseIds) {
            if (!ref(spouse).isEmpty())
                spouses.append(ref(spouse));
        }
        out.append(line(*c, scriptId(*c), ref(c->fatherId), ref(c->motherId), spouses));
    }
    return out;
}

QString of(const Character &c)
{
    return line(c, scriptId(c), c.fatherId, c.motherId, c.spouseIds);
}

QStringList readBack(const QString &text)
{
    const CharacterFile file = CharacterFile::fromText(text);
    QStringList out;
    for (const Character &c : file.characters)
        out.append(line(c, c.fixedScriptId, c.fatherId, c.motherId, c.spouseIds));
    return out;
}

} // namespace CharacterSummary
