#pragma once

#include "characters/character.h"

#include <QList>

// Rules for numbering and naming newly registered characters.
namespace CharacterRegistry {

// 1 plus the greatest index in the list (signed comparison starting from 0).
qint32 nextIndex(const QList<Character *> &characters);

// The id a record added with Add Character receives. Normally
// "<dynasty>_<index>" (or "character_<index>"); when an earlier record already
// holds that id, the lowest free number above the index is used instead, so
// that no registered record loses its map entries.
QString newCharacterId(const QString &dynasty, qint32 index, const CharacterMap &taken);

// A character for a character file, as if read from an empty block with
// this id (after a blank line, in the file's line ending): its fields, once
// set, are written into that block the way the file writes them.
Character inFile(const QString &id, const QString &lineEnding);

// Looks an id up the way every reader does: absent or null entries give null.
Character *find(const CharacterMap &map, const QString &id);

} // namespace CharacterRegistry
