#include "scripttext.h"

#include "scriptwriter.h"

namespace {

bool namesAny(const Character &character, const QSet<QString> &ids)
{
    if (ids.contains(character.fatherId) || ids.contains(character.motherId))
        return true;
    for (const QString &spouse : character.spouseIds) {
        if (ids.contains(spouse))
            return true;
    }
    return false;
}

// The smallest edit that turns before into after, placed at offset.
ScriptText::Edit minimalEdit(int offset, const QString &before, const QString &after)
{
    const int shorter = qMin(before.size(), after.size());
    int prefix = 0;
    while (prefix < shorter && before.at(prefix) == after.at(prefix))
        ++prefix;
    int suffix = 0;
    while (suffix < shorter - prefix &&
           before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix))
        ++suffix;
    return {offset + prefix, int(before.size()) - prefix - suffix,
            after.mid(prefix, after.size() - prefix - suffix)};
}

} // namespace

void ScriptText::clear()
{
    order.clear();
    blocks.clear();
}

void ScriptText::rebuildAll(const QList<Character *> &characters, const CharacterMap &map)
{
    order.clear();
    blocks.clear();
    order.reserve(characters.size());
    blocks.reserve(characters.size());
    for (const Character *character : characters) {
        order.append(character);
        blocks.append(ScriptWriter::buildCharacterBlock(*character, character->index, map));
    }
}

ScriptText::Update ScriptText::update(const QList<Character *> &characters, const CharacterMap &map,
                                      const QSet<const Character *> &changed)
{
    // The registry only grows between resets; anything else is a new sheet.
    bool sameRecords = !changed.isEmpty() && order.size() <= characters.size();
    for (int i = 0; sameRecords && i < order.size(); ++i)
        sameRecords = order.at(i) == characters.at(i);

    if (!sameRecords) {
        rebuildAll(characters, map);
        return {true, {}};
    }

    QSet<QString> changedIds;
    for (const Character *character : changed)
        changedIds.insert(character->id);

    QList<Edit> edits;
    int offset = 0;
    const int known = int(order.size());
    for (int i = 0; i < known; ++i) {
        const Character *character = characters.at(i);
        const QString &before = blocks.at(i);
        const int beforeLength = int(before.size());
        if (changed.contains(character) || namesAny(*character, changedIds)) {
            QString after = ScriptWriter::buildCharacterBlock(*character, character->index, map);
            if (after != before) {
                edits.prepend(minimalEdit(offset, before, after));
                blocks[i] = std::move(after);
            }
        }
        offset += beforeLength;
    }

    QString appended;
    for (int i = known; i < characters.size(); ++i) {
        const Character *character = characters.at(i);
        order.append(character);
        blocks.append(ScriptWriter::buildCharacterBlock(*character, character->index, map));
        appended += blocks.last();
    }
    if (!appended.isEmpty())
        edits.prepend({offset, 0, appended});
    return {false, edits};
}
