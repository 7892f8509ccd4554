#pragma once

#include "characters/character.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

// A digest of the fields the writer compares (see CharacterSource): two
// 64-bit lanes, each a chain of bijective steps over the fields' lengths and
// code units, so that two field lists that differ in one word always differ
// here, and others agree by chance about once in 2^128.
struct ReadFingerprint
{
    quint64 first = 0;
    quint64 second = 0;

    bool operator==(const ReadFingerprint &other) const
    {
        return first == other.first && second == other.second;
    }
    bool operator!=(const ReadFingerprint &other) const { return !(*this == other); }
};

// The text a character was read from, kept unchanged for as long as the
// character lives, and what the record was as read from it. The writer
// compares the live record with that: an unchanged character writes its text
// back byte for byte, an edited one rewrites only the statements whose value
// changed. Shared between copies of the record, never modified.
struct CharacterSource
{
    // The top-level statement with its trivia: the comments and blank lines
    // before it, header to closing brace, and the rest of that last line.
    QString text() const { return QString::fromUtf8(utf8); }
    // Its length in UTF-16 code units, as text() gives it.
    qint32 textLength() const { return length; }
    void setText(QStringView text)
    {
        utf8 = text.toUtf8();
        // Encoding leaves room for three bytes a code unit.
        utf8.squeeze();
        length = qint32(text.size());
    }
    QString lineEnding() const { return crLf ? QStringLiteral("\r\n") : QStringLiteral("\n"); }

    // The text is kept as UTF-8: a file's text is mostly ASCII, and held
    // decoded it would take twice the room for as long as the character
    // lives. Offsets below are into text(), which gives the text back as it
    // was set (a lone surrogate, which no UTF-8 file can hold, comes back
    // replaced, one code unit for one, as saving would write it).
    QByteArray utf8;
    qint32 length = 0;
    // The record as read is not kept (it would be as large as the record):
    // CharacterFile::asRead() reads it from text again, and this digest of
    // its fields (see fingerprintOf()) tells whether a record still is as
    // read.
    ReadFingerprint fingerprint;
    // Set for a record whose dynasty is held otherwise than its text writes
    // it: the dynasty asRead() gives.
    bool dynastyHeld = false;
    QString heldDynasty;
    // The text began a line of its file; false when it followed the block
    // before it on that block's last line ("}2 = {").
    bool startsLine = true;
    bool crLf = false;         // the text's line ending is "\r\n", not "\n"
    qint32 closeBrace = -1;    // offset of the block's '}' in text
    qint32 positionStart = -1; // the position comment's span, when it has one
    qint32 positionEnd = -1;
    bool hasPosition = false;
    double x = 0;
    double y = 0;
    // Each add_spouse of the text, in order: the spouse as written and the
    // key of the dated block that holds it, the marriage date the file gives.
    struct Marriage
    {
        QString spouse;
        QString date;
    };
    QList<Marriage> marriages;
};

// The digest of the fields of character that the writer compares with the
// record as read, its references named through reference (which gives them
// as the text would write them).
template <typename Reference>
ReadFingerprint fingerprintOf(const Character &character, Reference reference);

// The digest of a record as read: its references are as the text writes them.
ReadFingerprint fingerprintOf(const Character &read);

namespace ReadDigest {

class Builder
{
public:
    void add(QStringView text);
    void add(bool flag) { mix(flag ? 0x2ull : 0x1ull); }
    // Before the items of a list: with every text led by its length, the
    // words then spell out the fields one way only.
    void addCount(qsizetype count) { mix(quint64(count)); }
    ReadFingerprint result() const { return {first, second}; }

private:
    void mix(quint64 word)
    {
        // Each step is a bijection of the lane: xor a word in, multiply by
        // an odd constant, fold the high half down.
        first = (first ^ word) * 0x9E3779B97F4A7C15ull;
        first ^= first >> 32;
        second = (second ^ (word << 17 | word >> 47)) * 0xC2B2AE3D27D4EB4Full;
        second ^= second >> 29;
    }

    quint64 first = 0x243F6A8885A308D3ull;
    quint64 second = 0x13198A2E03707344ull;
};

} // namespace ReadDigest

template <typename Reference>
ReadFingerprint fingerprintOf(const Character &character, Reference reference)
{
    ReadDigest::Builder digest;
    for (const QString *field : {&character.name, &character.dynasty, &character.house,
                                 &character.dna, &character.culture, &character.religion})
        digest.add(*field);
    digest.add(character.sex == QLatin1String("female"));
    digest.add(character.disallowRandomTraits);
    digest.addCount(character.traits.size());
    for (const QString &trait : character.traits)
        digest.add(trait);
    digest.add(character.birth);
    digest.add(character.death);
    digest.add(reference(character.fatherId));
    digest.add(reference(character.motherId));
    digest.addCount(character.spouseIds.size());
    for (const QString &spouse : character.spouseIds)
        digest.add(reference(spouse));
    return digest.result();
}
