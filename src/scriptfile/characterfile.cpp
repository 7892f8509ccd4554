#include "scriptfile/characterfile.h"

#include "characters/scriptwriter.h"
#include "scriptfile/charactersource.h"
#include "scriptfile/positioncomment.h"
#include "scriptfile/scriptlexer.h"

#include <QThread>

#include <functional>

#include <thread>
#include <vector>

namespace {

// One string for each value written alike: the records of a file share
// their cultures, religions, traits, dates and the ids they name instead of
// holding a copy each. Keyed by the text as written, which the document
// keeps while it is read.
class SharedValues
{
public:
    explicit SharedValues(const ScriptDocument &doc)
        : doc(doc)
    {}

    QString value(const ScriptNode &node) { return shared(doc.rawValue(node), node, false); }
    QString key(const ScriptNode &node) { return shared(doc.key(node), node, true); }
    // The sheet's key of a trait value.
    QString trait(const ScriptNode &node)
    {
        const QStringView written = doc.rawValue(node);
        const auto found = traits.constFind(written);
        if (found != traits.cend())
            return found.value();
        const QString key = CharacterFile::traitKey(value(node));
        traits.insert(written, key);
        return key;
    }
    // One list for each set of traits records have alike, most records
    // sharing theirs with others.
    QStringList traitList(const QStringList &list)
    {
        if (list.isEmpty())
            return list;
        const auto found = traitLists.constFind(list);
        if (found != traitLists.cend())
            return *found;
        traitLists.insert(list, list);
        return list;
    }

private:
    QString shared(QStringView written, const ScriptNode &node, bool key)
    {
        // A quoted key and a quoted value that are written alike read alike.
        const auto found = values.constFind(written);
        if (found != values.cend())
            return found.value();
        const QString read = key ? doc.keyText(node) : doc.value(node);
        values.insert(written, read);
        return read;
    }

    const ScriptDocument &doc;
    QHash<QStringView, QString> values;
    QHash<QStringView, QString> traits;
    QHash<QStringList, QStringList> traitLists;
};

bool isYes(const ScriptDocument &doc, const ScriptNode &node)
{
    return !node.isBlock() && doc.rawValue(node) == QLatin1String("yes");
}

// Fills a record from the statements of one character block. Only plain
// "key = value" statements count; the rest is left to the block's text.
// marriages, when given, gets each add_spouse with its block's date.
void readFields(const ScriptDocument &doc, const ScriptNode &block, Character *character,
                SharedValues &shared, QList<CharacterSource::Marriage> *marriages = nullptr)
{
    for (qint32 i = block.firstChild; i >= 0; i = doc.nodes.at(i).nextSibling) {
        const ScriptNode &node = doc.nodes.at(i);
        if (!doc.isAssignment(node) || node.keyQuoted)
            continue;
        const QStringView key = doc.key(node);
        if (node.isBlock()) {
            if (!CharacterFile::isDateKey(key))
                continue;
            for (qint32 j = node.firstChild; j >= 0; j = doc.nodes.at(j).nextSibling) {
                const ScriptNode &event = doc.nodes.at(j);
                if (!doc.isAssignment(event) || event.keyQuoted)
                    continue;
                const QStringView what = doc.key(event);
                if (what == QLatin1String("birth") && character->birth.isEmpty()) {
                    if (event.isBlock() || doc.rawValue(event) != QLatin1String("no"))
                        character->birth = shared.key(node);
                } else if (what == QLatin1String("death") && character->death.isEmpty()) {
                    if (event.isBlock() || doc.rawValue(event) != QLatin1String("no"))
                        character->death = shared.key(node);
                } else if (what == QLatin1String("add_spouse") && !event.isBlock()) {
                    character->spouseIds.append(shared.value(event));
                    if (marriages)
                        marriages->append({character->spouseIds.last(), shared.key(node)});
                }
            }
            continue;
        }
        // Values are copied out only for the keys the record holds.
        QString *field = nullptr;
        if (key == QLatin1String("name"))
            field = &character->name;
        else if (key == QLatin1String("dynasty"))
            field = &character->dynasty;
        else if (key == QLatin1String("dynasty_house"))
            field = &character->house;
        else if (key == QLatin1String("dna"))
            field = &character->dna;
        else if (key == QLatin1String("culture"))
            field = &character->culture;
        else if (key == QLatin1String("religion"))
            field = &character->religion;
        else if (key == QLatin1String("father"))
            field = &character->fatherId;
        else if (key == QLatin1String("mother"))
            field = &character->motherId;
        if (field)
            *field = shared.value(node);
        else if (key == QLatin1String("female"))
            character->sex = isYes(doc, node) ? QStringLiteral("female") : QString();
        else if (key == QLatin1String("disallow_random_traits"))
            character->disallowRandomTraits = isYes(doc, node);
        else if (key == QLatin1String("trait")) {
            const QString traitKey = shared.trait(node);
            if (!character->traits.contains(traitKey))
                character->traits.append(traitKey);
        }
    }
    character->traits = shared.traitList(character->traits);
}

} // namespace

QString CharacterFile::traitKey(const QString &traitName)
{
    struct LongName
    {
        const char *prefix;
        const char *code;
    };
    // The prowess prefix starts like the martial one, so it comes first.
    static const LongName names[] = {
        {"education_martial_prowess_", "e_m_p_"}, {"education_intrigue_", "i_e_"},
        {"education_diplomacy_", "d_e_"},         {"education_stewardship_", "s_e_"},
        {"education_martial_", "m_e_"},           {"education_learning_", "l_e_"},
    };
    if (!traitName.startsWith(QLatin1String("education_")))
        return traitName;
    for (const LongName &entry : names) {
        const QLatin1String prefix(entry.prefix);
        if (!traitName.startsWith(prefix))
            continue;
        const QStringView level = QStringView(traitName).mid(prefix.size());
        // The sheet has buttons for levels 1 to 5 only.
        if (level.size() != 1 || level[0] < u'1' || level[0] > u'5')
            return traitName;
        const QString key = QLatin1String(entry.code) + level.toString();
        return ScriptWriter::traitName(key) == traitName ? key : traitName;
    }
    return traitName;
}

bool CharacterFile::isDateKey(QStringView key)
{
    if (key.isEmpty() || !key.front().isDigit() || !key.contains(u'.'))
        return false;
    for (const QChar ch : key) {
        if (!ch.isDigit() && ch != u'.')
            return false;
    }
    return true;
}

qint32 CharacterFile::indexOf(const QString &id)
{
    qsizetype digits = id.size();
    while (digits > 0 && id.at(digits - 1).isDigit())
        --digits;
    if (digits == id.size() || (digits > 0 && id.at(digits - 1) != u'_'))
        return 0;
    bool ok = false;
    const qint32 number = QStringView(id).mid(digits).toInt(&ok);
    return ok ? number : 0;
}

Character CharacterFile::asRead(const CharacterSource &source)
{
    Character read;
    const ScriptDocument doc = ScriptDocument::parse(source.text());
    if (const qint32 block = doc.lastTopLevelBlock(); block >= 0) {
        SharedValues shared(doc);
        const ScriptNode &node = doc.nodes.at(block);
        const QString written = shared.key(node);
        readFields(doc, node, &read, shared);
        read.fixedScriptId = written;
        read.index = indexOf(written);
        read.id = written;
    }
    if (source.dynastyHeld)
        read.dynasty = source.heldDynasty;
    return read;
}

CharacterFile CharacterFile::read(QByteArray bytes,
                                  const std::function<void(const QString &, QByteArray)> &decoded)
{
    using TextEncoding::Encoding;
    const bool byteOrderMark = bytes.startsWith("\xEF\xBB\xBF");
    const qsizetype invalid = TextEncoding::firstInvalidUtf8(bytes);
    // Reports where, in the text before the byte at offset.
    const auto failure = [&bytes, byteOrderMark](qsizetype offset, const QString &message) {
        CharacterFile file;
        ScriptDocument before;
        before.text = byteOrderMark ? QString::fromUtf8(bytes.left(offset))
                                    : TextEncoding::fromWindows1252(bytes.left(offset));
        if (before.text.startsWith(QChar(0xFEFF)))
            before.bodyStart = 1;
        file.error.offset = qint32(before.text.size());
        before.locate(file.error.offset, &file.error.line, &file.error.column);
        file.error.message = message;
        return file;
    };
    if (invalid >= 0 && byteOrderMark)
        return failure(invalid, QStringLiteral("the file starts with a UTF-8 byte-order mark but "
                                               "is not UTF-8 text"));
    // Read as Windows-1252, it would be text with a NUL after every letter.
    if (invalid >= 0 && (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")))
        return failure(0, QStringLiteral("the file is UTF-16 text; save it as UTF-8 to open it"));
    const Encoding encoding = invalid >= 0 ? Encoding::Windows1252 : Encoding::Utf8;
    QString text;
    if (encoding == Encoding::Windows1252) {
        text = TextEncoding::fromWindows1252(bytes);
        bytes = decoded ? text.toUtf8() : QByteArray();
    } else {
        // fromUtf8 drops a byte-order mark; kept apart, saving puts it back.
        text = byteOrderMark ? QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3)
                             : QString::fromUtf8(bytes);
    }
    if (decoded)
        decoded(text, std::move(bytes));
    bytes = QByteArray();
    CharacterFile file = byteOrderMark ? fromText(QChar(0xFEFF) + text) : fromText(text);
    file.encoding = encoding;
    return file;
}

namespace {

// What one stretch of a file gives: its characters, with their ids as
// written (a repeated one is made unique when the stretches are joined),
// and what follows the last of them.
struct Stretch
{
    QList<Character> characters;
    QString tail;
    ScriptError error;
};

// Reads [from, to) of text.
Stretch readStretch(const QString &text, qint32 from, qint32 to, const QString &lineEnding,
                    bool mixedLineEndings)
{
    Stretch stretch;
    const ScriptDocument doc = ScriptDocument::parse(text, from, to);
    if (!doc.ok()) {
        stretch.error = doc.error;
        return stretch;
    }
    const QStringView all(doc.text);
    qsizetype topLevel = 0;
    for (qint32 i = doc.firstTopLevel; i >= 0; i = doc.nodes.at(i).nextSibling)
        ++topLevel;
    stretch.characters.reserve(topLevel);
    SharedValues shared(doc);
    qint32 chunkStart = doc.bodyStart;
    for (qint32 i = doc.firstTopLevel; i >= 0; i = doc.nodes.at(i).nextSibling) {
        const ScriptNode &node = doc.nodes.at(i);
        // Anything else at the top (a scripted value, a stray word) rides
        // along with the character after it.
        if (!doc.isAssignment(node) || !node.isBlock())
            continue;

        Character character;
        // The id first: the references to it share its string.
        const QString written = shared.key(node);
        auto source = std::make_shared<CharacterSource>();
        readFields(doc, node, &character, shared, &source->marriages);
        character.fixedScriptId = written;
        character.index = CharacterFile::indexOf(written);
        character.id = written;

        const QStringView text = all.mid(chunkStart, node.end - chunkStart);
        source->setText(text);
        if (mixedLineEndings)
            source->crLf = text.contains(QLatin1String("\r\n"));
        else
            source->crLf = lineEnding == QLatin1String("\r\n");
        source->startsLine = chunkStart == doc.bodyStart || all.at(chunkStart - 1) == u'\n';
        source->closeBrace = node.valueEnd - 1 - chunkStart;
        QPointF position;
        if (PositionComment::find(text, node.valueStart + 1 - chunkStart, source->closeBrace,
                                  &source->positionStart, &source->positionEnd, &position)) {
            source->hasPosition = true;
            source->x = position.x();
            source->y = position.y();
        }
        character.source = std::move(source);
        stretch.characters.append(std::move(character));
        chunkStart = node.end;
    }
    stretch.tail = all.mid(chunkStart, to - chunkStart).toString();
    return stretch;
}

// Where a text of this length can be cut into pieces read side by side:
// after a line that is a lone '}' (which, at the start of a line, is in no
// comment), close to equal lengths apart. A cut that falls inside a block or
// a quoted string leaves a piece that does not read, and then the whole
// text is read in one.
QList<qsizetype> cutsOf(const QString &text, int pieces)
{
    QList<qsizetype> cuts{0};
    const qsizetype size = text.size();
    for (int piece = 1; piece < pieces; ++piece) {
        qsizetype at = std::max(cuts.last(), size * piece / pieces);
        for (;;) {
            at = text.indexOf(QLatin1String("\n}"), at);
            if (at < 0)
                break;
            at += 2;
            if (at < size && text.at(at) == u'\n')
                break;
            if (at + 1 < size && text.at(at) == u'\r' && text.at(at + 1) == u'\n') {
                ++at;
                break;
            }
        }
        if (at < 0 || at + 1 >= size)
            break;
        cuts.append(at + 1);
    }
    cuts.append(size);
    return cuts;
}

// Texts shorter than this are read in one piece.
constexpr qsizetype readInOneBelow = 256 * 1024;

} // namespace

CharacterFile CharacterFile::fromText(const QString &text)
{
    const int threads = std::min(4, QThread::idealThreadCount());
    return fromText(text, text.size() < readInOneBelow ? 1 : threads);
}

CharacterFile CharacterFile::fromText(const QString &text, int pieces)
{
    CharacterFile file;
    const qsizetype lineFeeds = text.count(u'\n');
    const qsizetype crLf = text.count(QLatin1String("\r\n"));
    file.lineEnding =
        crLf > 0 && crLf * 2 >= lineFeeds ? QStringLiteral("\r\n") : QStringLiteral("\n");
    const bool mixedLineEndings = crLf > 0 && crLf < lineFeeds;

    const QList<qsizetype> cuts = cutsOf(text, std::max(1, pieces));
    std::vector<Stretch> stretches(size_t(cuts.size() - 1));
    // Each piece reads its part of the one text, which none of them copies.
    const auto readPiece = [&](size_t piece) {
        stretches[piece] =
            readStretch(text, qint32(cuts.at(qsizetype(piece))),
                        qint32(cuts.at(qsizetype(piece) + 1)), file.lineEnding, mixedLineEndings);
    };
    {
        std::vector<std::thread> readers;
        for (size_t piece = 1; piece < stretches.size(); ++piece)
            readers.emplace_back(readPiece, piece);
        readPiece(0);
        for (std::thread &reader : readers)
            reader.join();
    }
    bool joined = true;
    for (size_t piece = 0; piece < stretches.size(); ++piece) {
        const Stretch &stretch = stretches[piece];
        if (stretch.error.isError() || (piece + 1 < stretches.size() && !stretch.tail.isEmpty()))
            joined = false;
    }
    if (!joined) {
        if (stretches.size() > 1)
            return fromText(text, 1);
        CharacterFile failed;
        failed.error = stretches.front().error;
        return failed;
    }
    file.byteOrderMark = text.startsWith(QChar(0xFEFF));

    qsizetype count = 0;
    for (const Stretch &stretch : stretches)
        count += stretch.characters.size();
    file.characters.reserve(count);
    QHash<QString, int> seen;
    seen.reserve(count);
    for (Stretch &stretch : stretches) {
        for (Character &character : stretch.characters) {
            const int repeat = ++seen[character.fixedScriptId];
            if (repeat > 1)
                character.id += QLatin1Char('#') + QString::number(repeat);
            // The source is this record's alone until now.
            auto source = std::const_pointer_cast<CharacterSource>(character.source);
            source->fingerprint = fingerprintOf(character);
            if (source->hasPosition)
                file.positions.insert(character.id, QPointF(source->x, source->y));
            file.characters.append(std::move(character));
        }
    }
    file.tail = std::move(stretches.back().tail);
    return file;
}
