#pragma once

#include "characters/character.h"
#include "documents/textencoding.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>

// Writes characters back as a script file. A character read from a file and
// not edited is written as the exact text it was read from; an edited one has
// only the statements of the changed fields rewritten, in place, and keeps
// every other statement and comment where it stood; a character made on the
// sheet is written as ScriptWriter::buildCharacterBlock writes it.
namespace CharacterFileWriter {

// How the file around the characters looks; CharacterFile gives it on read.
struct Layout
{
    QString tail; // text after the last character
    bool byteOrderMark = false;
    QString lineEnding = QStringLiteral("\n"); // for characters made on the sheet
    TextEncoding::Encoding encoding = TextEncoding::Encoding::Utf8;
};

// True when the record no longer matches the text it was read from (a field,
// or the script id of a character it names, changed). Sheet-made: false.
bool isEdited(const Character &character, const CharacterMap &characters);

// The text of one character. A block that holds a position comment has it
// updated in place when position (the token's) is elsewhere; none is ever
// added (the places of the others are kept beside the file, TokenPlaces).
QString characterText(const Character &character, const CharacterMap &characters,
                      const QPointF *position = nullptr,
                      const QString &lineEnding = QStringLiteral("\n"));

// The whole file, characters in list order. positions holds token positions
// by character id, for the position comments the blocks hold.
QString fileText(const QList<Character *> &characters, const CharacterMap &map,
                 const QHash<QString, QPointF> &positions, const Layout &layout);
// fileText() in the layout's encoding. A character that the encoding cannot
// hold is written as '?': ask first (TextEncoding::notInWindows1252()).
QByteArray fileBytes(const QList<Character *> &characters, const CharacterMap &map,
                     const QHash<QString, QPointF> &positions, const Layout &layout);

} // namespace CharacterFileWriter
