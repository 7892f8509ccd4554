/*
 * Numbers new characters, forms ids that are free in the map, looks ids up, and makes a character
 * for a file by parsing an empty block.
 */
#include "characters/characterregistry.h"

#include "scriptfile/characterfile.h"

QString scriptId(const Character &character)
{
    if (!character.fixedScriptId.isEmpty())
        return character.fixedScriptId;
    if (character.dynasty.isEmpty())
        return QStringLiteral("character_%1").arg(character.index);
    // Both values go in with one arg call, so a percent sign in the dynasty is not taken for a
    // placeholder.
    return QStringLiteral("%1_%2").arg(character.dynasty, QString::number(character.index));
}

namespace CharacterRegistry {

qint32 nextIndex(const QList<Character *> &characters)
{
    qint32 greatest = 0;
    for (const Character *character : characters) {
        if (character && character->index > greatest)
            greatest = character->index;
    }
    return greatest + 1;
}

QString newCharacterId(const QString &dynasty, qint32 index, const CharacterMap &taken)
{
    const QString prefix = dynasty.isEmpty() ? QStringLiteral("character") : dynasty;
    qint64 number = index;
    QString id = QStringLiteral("%1_%2").arg(prefix, QString::number(number));
    // With index 3 and both tirsk_3 and tirsk_4 taken, the loop ends at tirsk_5; counting in 64
    // bits lets it pass the largest qint32.
    while (taken.contains(id))
        id = QStringLiteral("%1_%2").arg(prefix, QString::number(++number));
    return id;
}

Character inFile(const QString &id, const QString &lineEnding)
{
    CharacterFile read = CharacterFile::fromText(lineEnding + id + QStringLiteral(" = {") +
                                                 lineEnding + QLatin1Char('}') + lineEnding);
    return read.characters.isEmpty() ? Character() : std::move(read.characters.first());
}

Character *find(const CharacterMap &map, const QString &id)
{
    const auto it = map.constFind(id);
    return it == map.constEnd() ? nullptr : it.value();
}

} // namespace CharacterRegistry
