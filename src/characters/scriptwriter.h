#pragma once

#include "characters/character.h"

// Writes characters in the brace-and-equals syntax of the game's history
// scripts. No widget in here: the window hands over a record and its registry.
namespace ScriptWriter {

// The script name of a trait key: the education short codes (d_e_3, e_m_p_2,
// ...) expand to their long form, every other key is written as it is.
QString traitName(const QString &key);

// Date of an add_spouse line: 16 years after the later of the two birth
// dates, or "wrong.date.format" when either has fewer than three parts.
QString marriageDate(const QString &ownBirth, const QString &spouseBirth);

// A value as the script must carry it: bare when it is a bare token, else a
// quoted string with '"' and '\' escaped, so that names with spaces, quotes
// or operators read back intact. The empty value is written as "".
QString scriptValue(const QString &value);

// True when the text can stand unquoted: not empty, and every character a
// letter (of any script), a decimal digit, '_', '.', '-', '\'' or ':'. The
// game's readers end a bare word at other characters (white space, ';', '#',
// braces, quotes) or read them as operators ('=', '!', '<', '>', '?'). Script
// ids are never quoted, so the dynasty field accepts only these.
bool isBareToken(const QString &value);

// The whole block of one character, header to closing brace and empty line.
QString buildCharacterBlock(const Character &character, int index, const CharacterMap &characters);

} // namespace ScriptWriter
