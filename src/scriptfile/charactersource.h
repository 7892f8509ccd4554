#pragma once

#include "characters/character.h"

#include <QString>

// The text a character was read from, kept unchanged for as long as the
// character lives, and the record as it was read from it. The writer compares
// the live record with that one: an unchanged character writes its text back
// byte for byte, an edited one rewrites only the statements whose value
// changed. Shared between copies of the record, never modified.
struct CharacterSource
{
    // The top-level statement with its trivia: the comments and blank lines
    // before it, header to closing brace, and the rest of that last line.
    QString text;
    // The record as read; its fatherId, motherId and spouseIds hold the
    // references exactly as the text writes them.
    Character read;
    QString lineEnding;        // "\r\n" when the text uses it, else "\n"
    qint32 closeBrace = -1;    // offset of the block's '}' in text
    qint32 positionStart = -1; // the position comment's span, when it has one
    qint32 positionEnd = -1;
    bool hasPosition = false;
    double x = 0;
    double y = 0;
};
