#pragma once

#include "characters/character.h"
#include "documents/textencoding.h"
#include "scriptfile/scriptdocument.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>

#include <functional>

struct CharacterSource;

// A character script file read into records. Each top-level "id = { ... }"
// is one character; everything else in the file stays in the text the
// characters carry (CharacterSource), so writing them back loses nothing.
struct CharacterFile
{
    // The characters in file order. Each record's id is its id as written
    // (made unique with a "#2", "#3" ... suffix when the file repeats one),
    // fixedScriptId the id as written, source the text it came from.
    QList<Character> characters;
    // Token positions saved in the file, by character id.
    QHash<QString, QPointF> positions;
    // What follows the last character (closing comments, stray statements).
    QString tail;
    bool byteOrderMark = false;
    // UTF-8, or Windows-1252 for a file without byte-order mark that is not
    // UTF-8; saving writes the same.
    TextEncoding::Encoding encoding = TextEncoding::Encoding::Utf8;
    QString lineEnding = QStringLiteral("\n"); // the line ending the file uses most
    ScriptError error;                         // when set, characters is empty

    bool ok() const { return !error.isError(); }

    // Reads UTF-8 bytes, with or without a byte-order mark, or, without one,
    // bytes that are not UTF-8 as Windows-1252. Bytes moved in are let go of
    // as soon as they are decoded; decoded, when given, then has the text
    // (without a byte-order mark) before it is parsed, shared rather than
    // copied, and the file as UTF-8 (the bytes given, when they are).
    static CharacterFile
    read(QByteArray bytes,
         const std::function<void(const QString &text, QByteArray utf8)> &decoded = {});
    static CharacterFile fromText(const QString &text);
    // The same, reading a long text in up to pieces parts side by side
    // (one thread each); the result is the same in any number of parts.
    static CharacterFile fromText(const QString &text, int pieces);
    // Text without a byte-order mark: a whole file, or the text of a few
    // blocks typed into the script pane.

    // The record a character's text reads as: its fields, with its
    // references as the text writes them, and its id as written. The same
    // as the record was when its file was read, but for an id the file
    // repeats (without its suffix here) and a dynasty the source holds
    // otherwise.
    static Character asRead(const CharacterSource &source);

    // The trait key the sheet uses for a trait name: the long education
    // names map back to the buttons' short codes, everything else is kept.
    static QString traitKey(const QString &traitName);

    // The number an id ends in (930001, normandy_12), or 0.
    static qint32 indexOf(const QString &id);

    // A key such as 1066.1.1, which dates the block it opens.
    static bool isDateKey(QStringView key);
};
