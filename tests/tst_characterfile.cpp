/*
 * Checks that character script files survive being opened, edited and saved. Most tests take the
 * same path: CharacterFile parses bytes or text, Registry copies the records into the list and map
 * that the writer wants, an Edit changes them, and CharacterFileWriter gives the text to compare
 * with the original. Expected texts are mostly made from the original by replacing one piece, so a
 * change anywhere else fails too. Other tests cover text encodings, trait names, error messages
 * and the separate file of token places. The tests share the fixture file but no state, since each
 * builds its own Registry.
 */
#include "characters/characterregistry.h"
#include "characters/scriptwriter.h"
#include "scriptfile/characterfile.h"
#include "scriptfile/characterfilewriter.h"
#include "scriptfile/charactersource.h"
#include "scriptfile/scriptdocument.h"
#include "scriptfile/tokenplaces.h"
#include "support/workedexample.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <functional>
#include <memory>
#include <vector>

namespace {

// The records of an open file as the window keeps them: owned here, listed
// in order and mapped by id.
struct Registry
{
    // Held by pointer so that a record keeps its address when the vector grows; list and map point
    // at these same objects.
    std::vector<std::unique_ptr<Character>> owned;
    QList<Character *> list;
    CharacterMap map;

    // The records are copied, so an edit through the registry leaves file as it was read. The
    // copies are made in file order, which the writer's output follows. The default argument gives
    // an empty registry for records made by hand.
    explicit Registry(const CharacterFile &file = CharacterFile())
    {
        for (const Character &character : file.characters)
            add(character);
    }

    // The record is filed under the id it has at this moment. Changing its index or dynasty later
    // alters the name its block is written with, but not its key in the map.
    Character *add(const Character &character)
    {
        owned.push_back(std::make_unique<Character>(character));
        list.append(owned.back().get());
        map.insert(character.id, owned.back().get());
        return owned.back().get();
    }

    // The id must be in the map: value() gives a null pointer for a missing one, and that is
    // dereferenced here.
    Character &operator[](const QString &id) { return *map.value(id); }
};

// A fixture that cannot be opened gives empty bytes, which shows up as a failure in readsFixture,
// where three characters are expected.
QByteArray fixtureBytes()
{
    QFile file(QFINDTESTDATA("data/characters.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Gathers what belongs to the file as a whole and not to one character. Without it the writer
// could not know the closing comments, the byte-order mark, the encoding or the line ending of the
// file that was read.
CharacterFileWriter::Layout layoutOf(const CharacterFile &file)
{
    CharacterFileWriter::Layout layout;
    layout.tail = file.tail;
    layout.byteOrderMark = file.byteOrderMark;
    layout.encoding = file.encoding;
    layout.lineEnding = file.lineEnding;
    return layout;
}

// Works on its own copy of text. Each '\n' is replaced, whatever stands before it, so a "\r\n"
// already in the text becomes "\r\r\n".
QString crlf(QString text)
{
    return text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

// The parse tree without its trivia, one statement per line, nesting shown
// by indentation: what the game reads from a text.
QString tree(const ScriptDocument &doc, qint32 first, int depth = 0)
{
    QString out;
    // Statements of one level are chained through nextSibling, and a negative index ends the
    // chain. For "a = { b = c }" the outer call writes "a = {", the inner one " b = c" with one
    // blank for its depth, and the outer one then closes with "}".
    for (qint32 i = first; i >= 0; i = doc.nodes.at(i).nextSibling) {
        const ScriptNode &node = doc.nodes.at(i);
        out += QString(depth, QLatin1Char(' '));
        if (node.hasKey())
            out += doc.key(node).toString() + QLatin1Char(' ') + doc.op(node).toString() +
                   QLatin1Char(' ');
        if (node.isBlock())
            out += QStringLiteral("{\n") + tree(doc, node.firstChild, depth + 1) +
                   QString(depth, QLatin1Char(' ')) + QStringLiteral("}\n");
        else
            out += doc.rawValue(node).toString() + QLatin1Char('\n');
    }
    return out;
}

// A text that does not parse gives its error message in place of a tree, so a failed comparison
// shows the reason.
QString tree(const QString &text)
{
    const ScriptDocument doc = ScriptDocument::parse(text);
    return doc.ok() ? tree(doc, doc.firstTopLevel) : QStringLiteral("error: ") + doc.error.text();
}

QStringList comments(const QString &text)
{
    QStringList found;
    const ScriptDocument doc = ScriptDocument::parse(text);
    // The comments come as views, and doc ends with this function, so each is copied into a string
    // of its own.
    for (const QStringView comment : doc.comments())
        found.append(comment.toString());
    return found;
}

// The fields the sheet shows, in one comparable text.
QString fields(const Character &c)
{
    // Both the id and the script id are listed because they can differ: the second block named a_1
    // has the id a_1#2 and the script id a_1. Lists are joined by commas and fields by '|', so an
    // empty field still holds its place.
    return QStringList({c.id, scriptId(c), c.name, c.sex, c.dynasty, c.dna, c.culture, c.religion,
                        c.disallowRandomTraits ? "no random traits" : "", c.traits.join(','),
                        c.birth, c.death, c.fatherId, c.motherId, c.spouseIds.join(','),
                        QString::number(c.index)})
        .join(QLatin1Char('|'));
}

using Edit = std::function<void(Registry &)>;

// Everything a read file holds, in one comparable text.
QString everything(const CharacterFile &file)
{
    QStringList out{file.error.text(), file.tail, file.lineEnding,
                    file.byteOrderMark ? "BOM" : "no BOM"};
    // Each character needs a source here, which records read from a file have. Besides the fields,
    // this takes in the block's text, the record as read again from that text, the fingerprint,
    // and the places of the closing brace and of the position comment. A place that is off by one
    // therefore shows even when the fields agree.
    for (const Character &c : file.characters) {
        const CharacterSource &s = *c.source;
        out << fields(c) << c.fixedScriptId << s.text() << fields(CharacterFile::asRead(s))
            << QStringLiteral("%1 %2").arg(s.fingerprint.first).arg(s.fingerprint.second)
            << s.lineEnding()
            << QStringLiteral("%1 %2 %3").arg(s.closeBrace).arg(s.positionStart).arg(s.positionEnd)
            << QStringLiteral("%1 %2 %3").arg(s.hasPosition).arg(s.x).arg(s.y);
    }
    QStringList places;
    for (auto it = file.positions.cbegin(); it != file.positions.cend(); ++it)
        places << QStringLiteral("%1 %2 %3").arg(it.key()).arg(it.value().x()).arg(it.value().y());
    // The positions come from a hash, whose order says nothing, so they are sorted before two
    // files are compared.
    places.sort();
    return (out + places).join(QLatin1Char('\n'));
}

} // namespace

// Lets a std::function be stored in a column of test data, which QTest handles through Qt's
// meta-type system.
Q_DECLARE_METATYPE(Edit)

class TestCharacterFile : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs these slots as tests in the order of declaration. A slot whose name ends in _data
    // is not a test itself; it is called first to fill the rows for the slot it is named after.
    void readsFixture();
    void fixtureRoundTripsByteForByte();
    void movedTokensKeepTreeAndComments();
    void editChangesOnlyItsBlock_data();
    void editChangesOnlyItsBlock();
    void editKeepsTheBlockLayout_data();
    void editKeepsTheBlockLayout();
    void workedExampleUnchanged();
    void sheetCharactersJoinAnOpenFile();
    void repeatedIdsStayApart();
    void recordAsReadComesBackFromItsText_data();
    void recordAsReadComesBackFromItsText();
    void editUndoneIsNoEdit_data();
    void editUndoneIsNoEdit();
    void badFileOpensNothing_data();
    void badFileOpensNothing();
    void houseKeepsItsKey();
    void traitKeys_data();
    void traitKeys();
    void readingInPiecesGivesTheSame_data();
    void readingInPiecesGivesTheSame();
    void textBeyondAsciiKeepsItsPlaces_data();
    void textBeyondAsciiKeepsItsPlaces();
    void decodedTextIsHandedOutBeforeItIsRead_data();
    void decodedTextIsHandedOutBeforeItIsRead();
    void windows1252FileComesBackInWindows1252();
    void windows1252Codec();
    void notUtf8IsWindows1252_data();
    void notUtf8IsWindows1252();
    void keptAsWritten_data();
    void keptAsWritten();
    void positionCommentChangesOnlyWhenItsTokenMoves_data();
    void positionCommentChangesOnlyWhenItsTokenMoves();
    void placesFileNamesEachTokenOnce();
    void placesFileReadsWhatItWrites_data();
    void placesFileReadsWhatItWrites();
    void placesFileIsWrittenOnlyWhenItChanges();
};

// Pins down what the reader gives for the fixture, which many other tests here build on. When this
// test fails, look at it before the others.
void TestCharacterFile::readsFixture()
{
    const CharacterFile file = CharacterFile::read(fixtureBytes());
    QVERIFY2(file.ok(), qPrintable(file.error.text()));
    QCOMPARE(file.characters.size(), 3);
    QVERIFY(file.byteOrderMark);
    QCOMPARE(file.lineEnding, QStringLiteral("\r\n"));

    QStringList read;
    for (const Character &character : file.characters)
        read.append(fields(character));
    // Lines follow the field order of fields(). The index comes from the number in the id: 930001
    // gives 930001 and normandy_3 gives 3. Father 140 of the first record is not among the three
    // characters and stays as the plain id. Education traits appear under their short keys, such
    // as i_e_3, others under their own names.
    const QStringList expected = {
        "930001|930001|Brenic||930100|normandy_930001|english|catholic||"
        "brave,i_e_3,lifestyle_blademaster|1068.8.20|1135.12.1|140||930002|930001",
        "930002|930002|Orlaine|female|930101||french|catholic|no random traits|"
        "e_m_p_2,beauty_good_1|1080.3.5||||930001|930002",
        "normandy_3|normandy_3|Tovald the Younger||||english|catholic|||1101.6.2|1150.1.1|"
        "930001|930002||3",
    };
    QCOMPARE(read, expected);

    // Three characters but two positions: 930002 has no position comment and so no entry, which is
    // different from an entry at (0, 0).
    QCOMPARE(file.positions.size(), 2);
    QCOMPARE(file.positions.value("930001"), QPointF(120, 80));
    QCOMPARE(file.positions.value("normandy_3"), QPointF(300.5, -42));
    // The file's opening comments travel with its first character, its
    // closing ones stay at the end.
    QVERIFY(file.characters.first().source->text().startsWith("# Normandy and the Artois line"));
    QCOMPARE(file.tail, QStringLiteral("\r\n# end of the Normandy file\r\n"));
}

// Goes through bytes and not through text, so the byte-order mark, the encoding and the CR LF line
// ends are part of the comparison.
void TestCharacterFile::fixtureRoundTripsByteForByte()
{
    const QByteArray original = fixtureBytes();
    const CharacterFile file = CharacterFile::read(original);
    QVERIFY(file.ok());
    Registry registry(file);
    // An unedited record is written from its source text. This check comes first so that a record
    // wrongly taken for edited is named as the cause, before the byte comparison fails.
    for (const Character *character : std::as_const(registry.list))
        QVERIFY(!CharacterFileWriter::isEdited(*character, registry.map));

    const QByteArray saved =
        CharacterFileWriter::fileBytes(registry.list, registry.map, file.positions, layoutOf(file));
    QCOMPARE(saved, original);

    // And reading the saved file gives the same tree.
    const CharacterFile again = CharacterFile::read(saved);
    QVERIFY(again.ok());
    QCOMPARE(tree(QString::fromUtf8(saved)), tree(QString::fromUtf8(original)));
}

void TestCharacterFile::movedTokensKeepTreeAndComments()
{
    const QString original = QString::fromUtf8(fixtureBytes());
    const CharacterFile file = CharacterFile::fromText(original);
    Registry registry(file);
    // The values cover a fraction to round, a character without a position comment, and numbers
    // far outside any usual view, one of which is written with an exponent.
    const QHash<QString, QPointF> moved = {{"930001", QPointF(-10, 20.25)},
                                           {"930002", QPointF(40, 0.1)},
                                           {"normandy_3", QPointF(1e20, -123456.789)}};

    const QString saved =
        CharacterFileWriter::fileText(registry.list, registry.map, moved, layoutOf(file));
    QCOMPARE(tree(saved), tree(original));

    QStringList kept = comments(original);
    // Position comments are taken out of both lists, since those are the ones meant to change. The
    // others must match in text and in order.
    kept.removeIf([](const QString &c) { return c.startsWith("# dynast: pos"); });
    QStringList now = comments(saved);
    now.removeIf([](const QString &c) { return c.startsWith("# dynast: pos"); });
    QCOMPARE(now, kept);

    // The blocks that had a comment have it in whole pixels; the one-line
    // block, which had none, gets none and stays as it was.
    const CharacterFile reopened = CharacterFile::fromText(saved);
    // Rounding goes to the nearest whole number: 20.25 becomes 20 and -123456.789 becomes -123457.
    // 930002 is missing because its place was not written into the file.
    const QHash<QString, QPointF> whole = {{"930001", QPointF(-10, 20)},
                                           {"normandy_3", QPointF(1e20, -123457)}};
    QCOMPARE(reopened.positions, whole);
    QVERIFY(saved.contains("beauty_good_1\r\n\t1080.3.5 = { birth = yes } 1096.3.5 = { add_spouse "
                           "= 930001 }\r\n}\r\n"));
    // The strictest check comes last: apart from the two position comments the whole text is as it
    // was.
    QString expected = original;
    expected.replace("# dynast: pos 120 80", "# dynast: pos -10 20");
    expected.replace("# dynast: pos 300.5 -42", "# dynast: pos 1e+20 -123457");
    QCOMPARE(saved, expected);
}

// Each row names the character whose block changes, the edit, and the piece of that block before
// and after. The piece is written with LF and turned into CR LF by the test. It has to occur in
// the block, and its first occurrence is the one replaced.
void TestCharacterFile::editChangesOnlyItsBlock_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("before"); // in the target's block, LF line endings
    QTest::addColumn<QString>("after");

    // The new name needs no quotes and is written without them, though the old one had them. The
    // tab and the comment behind the value are left alone.
    QTest::newRow("renamed, keeping its comment")
        << "930001" << Edit([](Registry &r) { r["930001"].name = "Bren"; })
        << "\tname = \"Brenic\"\t# quoted"
        << "\tname = Bren\t# quoted";
    // A name with blanks stays in quotes, and the quotes inside it are written as \".
    QTest::newRow("name that needs quotes")
        << "normandy_3" << Edit([](Registry &r) { r["normandy_3"].name = "Tovald \"the\" Elder"; })
        << "\"Tovald the Younger\""
        << "\"Tovald \\\"the\\\" Elder\"";
    // The value goes into the file as the record holds it. A dynasty read from a file gets no
    // dynn_ in front, unlike the "normandy" of the worked example, which was made on the sheet.
    QTest::newRow("dynasty stays as written")
        << "930001" << Edit([](Registry &r) { r["930001"].dynasty = "930200"; })
        << "dynasty = 930100"
        << "dynasty = 930200";
    QTest::newRow("house added after the dynasty")
        << "930001" << Edit([](Registry &r) { r["930001"].house = "house_artois"; })
        << "dynasty = 930100\n"
        << "dynasty = 930100\n\tdynasty_house = house_artois\n";
    // An emptied field takes its whole line with it, the indentation and the line end included, so
    // no blank line is left behind.
    QTest::newRow("culture cleared")
        << "normandy_3" << Edit([](Registry &r) { r["normandy_3"].culture.clear(); })
        << "\tculture = english\n"
        << "";
    QTest::newRow("dna added after the name")
        << "normandy_3" << Edit([](Registry &r) { r["normandy_3"].dna = "tovald_dna"; })
        << "Younger\"\n"
        << "Younger\"\n\tdna = tovald_dna\n";
    QTest::newRow("flag added after the parents")
        << "normandy_3" << Edit([](Registry &r) { r["normandy_3"].disallowRandomTraits = true; })
        << "mother = 930002\n"
        << "mother = 930002\n\tdisallow_random_traits = yes\n";
    // The new trait is put on a line of its own below the last one, and its short key is turned
    // into the full name: s_e_4 becomes education_stewardship_4.
    QTest::newRow("trait added after the last trait")
        << "930001" << Edit([](Registry &r) { r["930001"].traits.append("s_e_4"); })
        << "blademaster\n"
        << "blademaster\n\ttrait = education_stewardship_4\n";
    QTest::newRow("education trait removed")
        << "930001" << Edit([](Registry &r) { r["930001"].traits.removeAll("i_e_3"); })
        << "\ttrait = education_intrigue_3\n"
        << "";
    // Only the date in front of the brace changes; what the dated block holds stays in place.
    QTest::newRow("birth moved") << "930001"
                                 << Edit([](Registry &r) { r["930001"].birth = "1068.9.1"; })
                                 << "1068.8.20 = { birth"
                                 << "1068.9.1 = { birth";
    // The reason and the killer belong to the death, so the whole dated block goes and not just
    // one statement in it.
    QTest::newRow("death cleared with its reasons")
        << "930001" << Edit([](Registry &r) { r["930001"].death.clear(); })
        << "\t1135.12.1 = {\n\t\tdeath = { death_reason = death_battle killer = 163 }\n\t}\n"
        << "";
    QTest::newRow("spouse removed with its dated block")
        << "930001" << Edit([](Registry &r) { r["930001"].spouseIds.clear(); })
        << "\t1096.3.5 = {\n\t\tadd_spouse = 930002\n\t}\n"
        << "";
    QTest::newRow("trait added to a crowded block")
        << "930002" << Edit([](Registry &r) { r["930002"].traits.append("shy"); })
        << "beauty_good_1\n"
        << "beauty_good_1\n\ttrait = shy\n";
    // The name shares its line with other statements here, so the new field is put between them
    // with single blanks and starts no line of its own.
    QTest::newRow("dna added inside a line")
        << "930002" << Edit([](Registry &r) { r["930002"].dna = "orl"; }) << "name = Orlaine female"
        << "name = Orlaine dna = orl female";
    QTest::newRow("value in a one-line block")
        << "930002" << Edit([](Registry &r) { r["930002"].culture = "norman"; })
        << "culture = french"
        << "culture = norman";
    // One of the two blanks around the statement goes with it, so that the neighbours end up one
    // blank apart.
    QTest::newRow("flag removed from a one-line block")
        << "930002" << Edit([](Registry &r) { r["930002"].sex.clear(); })
        << "Orlaine female = yes dynasty"
        << "Orlaine dynasty";
    // The record links to the id character_4, but the file gets the script id, which is made of
    // dynasty and index: artois and 4 give artois_4.
    QTest::newRow("father linked to a sheet character") << "normandy_3" << Edit([](Registry &r) {
        Character made;
        made.id = "character_4";
        made.index = 4;
        made.dynasty = "artois";
        r.add(made);
        r["normandy_3"].fatherId = "character_4";
    }) << "father = 930001"
                                                        << "father = artois_4";
    // No marriage date is known, so one is worked out. Tovald is born in 1101.6.2 and the spouse
    // in 1105.1.1; sixteen years after the later birth is 1121.1.1.
    QTest::newRow("spouse added after the birth")
        << "normandy_3" << Edit([](Registry &r) {
               Character made;
               made.id = "character_4";
               made.index = 4;
               made.birth = "1105.1.1";
               r.add(made);
               r["normandy_3"].spouseIds.append("character_4");
           })
        << "{ birth = yes }\n"
        << "{ birth = yes }\n\t1121.1.1 = { add_spouse = character_4 }\n";
    // The index changes after the link is made. motherId still holds character_4, which finds the
    // record in the map, and the script id follows the new index to character_9. The edited
    // record's own fields do not show this, which is why isEdited needs the map.
    QTest::newRow("linked character renamed on the sheet") << "normandy_3" << Edit([](Registry &r) {
        Character made;
        made.id = "character_4";
        made.index = 4;
        r.add(made);
        r["normandy_3"].motherId = "character_4";
        r["character_4"].index = 9;
    }) << "mother = 930002"
                                                           << "mother = character_9";
}

void TestCharacterFile::editChangesOnlyItsBlock()
{
    QFETCH(QString, target);
    QFETCH(Edit, edit);
    QFETCH(QString, before);
    QFETCH(QString, after);

    const QString original = QString::fromUtf8(fixtureBytes());
    const CharacterFile file = CharacterFile::fromText(original);
    Registry registry(file);
    edit(registry);
    const Character &edited = registry[target];
    QVERIFY(CharacterFileWriter::isEdited(edited, registry.map));

    const QString block = edited.source->text();
    // Guards the replacement below: without this check a piece that is not in the block would give
    // indexOf() -1 and a meaningless expected text.
    QVERIFY2(block.contains(crlf(before)), qPrintable(before));
    QString expectedBlock = block;
    // Replaced by place and length, so a second occurrence of the same piece is left alone. The
    // changed block is then put into the full text in the same way, which makes any change outside
    // the block a failure.
    expectedBlock.replace(expectedBlock.indexOf(crlf(before)), crlf(before).size(), crlf(after));
    QString expected = original;
    expected.replace(expected.indexOf(block), block.size(), expectedBlock);

    // Characters the edit added on the sheet are left out here.
    const QList<Character *> fromFile = registry.list.mid(0, file.characters.size());
    const QString saved =
        CharacterFileWriter::fileText(fromFile, registry.map, file.positions, layoutOf(file));
    QCOMPARE(saved, expected);

    // What was saved reads back as the records the window holds.
    const CharacterFile reopened = CharacterFile::fromText(saved);
    QVERIFY2(reopened.ok(), qPrintable(reopened.error.text()));
    QCOMPARE(reopened.characters.size(), fromFile.size());
    for (const Character &character : reopened.characters) {
        // A copy, because the links are changed below for the comparison and the registry must
        // stay as it is.
        Character held = registry[character.id];
        for (QString *reference : {&held.fatherId, &held.motherId}) {
            // The file names parents by script id while the window holds record ids, so
            // character_4 becomes artois_4 before comparing. An id that finds no record, such as
            // 140, stays as it is. Spouses need no such step in these rows: the one added has no
            // dynasty, so its script id equals its id character_4.
            if (const Character *found = CharacterRegistry::find(registry.map, *reference))
                *reference = scriptId(*found);
        }
        QCOMPARE(fields(character), fields(held));
    }
}

// Small blocks in unusual layouts, each with one edit to the first character and the exact text
// wanted. Spaces, tabs and line ends in the expected texts are part of what is tested.
void TestCharacterFile::editKeepsTheBlockLayout_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("after");

    const Edit name([](Registry &r) { r.list.first()->name = "X"; });
    // A one-line block stays on one line. The new field goes to the front, ahead of the martial
    // statement, which the record has no edit for.
    QTest::newRow("first field into a one-line block")
        << "a = { martial = 8 }" << name << "a = { name = X martial = 8 }";
    QTest::newRow("first field into an empty block") << "a = {}" << name << "a = { name = X }";
    // The comment belongs to the header line, so the field starts on the line below it and does
    // not push the comment away from the brace.
    QTest::newRow("first field below a comment on the header line")
        << "a = { # keep\n\tmartial = 8\n}\n"
        << name << "a = { # keep\n\tname = X\n\tmartial = 8\n}\n";
    // New lines copy the indentation found in the block, four blanks here, and do not bring in a
    // tab.
    QTest::newRow("indentation of the block")
        << "a = {\n    martial = 8\n}" << Edit([](Registry &r) { r.list.first()->traits << "shy"; })
        << "a = {\n    trait = shy\n    martial = 8\n}";
    QTest::newRow("cleared field leaves its comment")
        << "a = {\n\tname = Y # who\n}" << Edit([](Registry &r) { r.list.first()->name.clear(); })
        << "a = {\n\t# who\n}";
    // The blank between the two traits goes with the second, so no blank is left at the end of the
    // line.
    QTest::newRow("last trait of a line removed without its blank")
        << "a = {\n\ttrait = brave trait = shy\n}"
        << Edit([](Registry &r) { r.list.first()->traits.removeAll("shy"); })
        << "a = {\n\ttrait = brave\n}";
    // Only the birth is taken out; the nickname keeps the date block alive.
    QTest::newRow("birth cleared from a shared date")
        << "a = {\n\t1066.1.1 = { birth = yes give_nickname = nick_x }\n}"
        << Edit([](Registry &r) { r.list.first()->birth.clear(); })
        << "a = {\n\t1066.1.1 = { give_nickname = nick_x }\n}";
    const Edit born([](Registry &r) { r.list.first()->birth = "1070.1.1"; });
    QTest::newRow("birth moved on its own date")
        << "a = {\n\t1066.1.1 = { birth = yes } # born\n}" << born
        << "a = {\n\t1070.1.1 = { birth = yes } # born\n}";
    // The marriage must keep its date, so the birth cannot just rename the block as in the row
    // above. It gets a dated block of its own at 1070.1.1, placed after 1066.1.1.
    QTest::newRow("birth moved out of a date it shares with a marriage")
        << "a = {\n\t1066.1.1 = { birth = yes add_spouse = b }\n}" << born
        << "a = {\n\t1066.1.1 = { add_spouse = b }\n\t1070.1.1 = { birth = yes }\n}";
    // The same split in a block spread over several lines. The effect stays under 1100.1.1 with
    // its layout, and the new death is written on one line.
    QTest::newRow("death moved out of a date it shares with an effect")
        << "a = {\n\tname = Y\n\t1100.1.1 = {\n\t\tdeath = yes\n\t\teffect = { x = y }\n\t}\n}"
        << Edit([](Registry &r) { r.list.first()->death = "1101.2.3"; })
        << "a = {\n\tname = Y\n\t1100.1.1 = {\n\t\teffect = { x = y }\n\t}\n\t1101.2.3 = { death = "
           "yes }\n}";
    // A comment after a link speaks of the character linked.
    const Edit father([](Registry &r) { r.list.first()->fatherId = "20022"; });
    // The comment and the two blanks before it go with the old link. The line itself stays where
    // it was and gets the new id.
    QTest::newRow("new father drops the old one's comment")
        << "a = {\n\tfather = 10011  # the old king\n\tname = Y\n}" << father
        << "a = {\n\tfather = 20022\n\tname = Y\n}";
    QTest::newRow("new mother on a crowded line drops the comment")
        << "a = { name = Y mother = 10011 # the old queen\n}"
        << Edit([](Registry &r) { r.list.first()->motherId = "20022"; })
        << "a = { name = Y mother = 20022\n}";
    QTest::newRow("father kept keeps his comment")
        << "a = {\n\tfather = 10011  # the old king\n\tname = Y\n}" << name
        << "a = {\n\tfather = 10011  # the old king\n\tname = X\n}";
    // Here the linked person is the same and just has a new script id, b_2, so the comment is
    // still true and stays. The expected text ends with a line break because the line end after
    // the brace belongs to the first character's text.
    QTest::newRow("father renamed keeps his comment")
        << "a = {\n\tfather = b  # the old king\n}\nb = { name = K }"
        << Edit([](Registry &r) { r.map.value("b")->fixedScriptId = "b_2"; })
        << "a = {\n\tfather = b_2  # the old king\n}\n";
    // The statement already in the block is changed to yes; a second one is not added beside it.
    QTest::newRow("female = no turned to yes")
        << "a = {\n\tfemale = no\n}" << Edit([](Registry &r) { r.list.first()->sex = "female"; })
        << "a = {\n\tfemale = yes\n}";
    QTest::newRow("one of two spouses on a date removed")
        << "a = { 1090.1.1 = { add_spouse = b add_spouse = c } }"
        << Edit([](Registry &r) { r.list.first()->spouseIds.removeAll("b"); })
        << "a = { 1090.1.1 = { add_spouse = c } }";
    // With both marriages gone the date has nothing left to hold, so it goes as a whole. The row
    // above keeps the date because one spouse is left.
    QTest::newRow("both spouses on a date removed")
        << "a = { name = Y 1090.1.1 = { add_spouse = b add_spouse = c } }"
        << Edit([](Registry &r) { r.list.first()->spouseIds.clear(); }) << "a = { name = Y }";
}

void TestCharacterFile::editKeepsTheBlockLayout()
{
    QFETCH(QString, before);
    QFETCH(Edit, edit);
    QFETCH(QString, after);

    const CharacterFile file = CharacterFile::fromText(before);
    QVERIFY(file.ok());
    Registry registry(file);
    edit(registry);
    // Only the first character's text is compared; a second one in the input, as in the row with
    // the renamed father, is there to be linked to.
    QCOMPARE(CharacterFileWriter::characterText(*registry.list.first(), registry.map), after);
}

// Runs records that were made on the sheet, and so have no source text, through the writer, then
// opens and saves the result again. It covers both ways the writer works: building a block from
// the fields and copying one from its source.
void TestCharacterFile::workedExampleUnchanged()
{
    Registry registry;
    for (const Character &record : WorkedExample::records())
        registry.add(record);

    const QString workedExample = WorkedExample::text();
    const CharacterFileWriter::Layout layout;
    QCOMPARE(CharacterFileWriter::fileText(registry.list, registry.map, {}, layout), workedExample);

    // Saved with positions, then opened: the same tree, the same people under
    // the same script ids, the positions back from the places file, and a
    // second save identical. The places never enter the file.
    const QHash<QString, QPointF> positions = {{"character_1", QPointF(0, 0)},
                                               {"artois_2", QPointF(150, 0)},
                                               {"character_3", QPointF(75.4, 119.6)}};
    // The same call as before but with positions, and the same text is wanted: a block without a
    // position comment does not get one.
    const QString saved =
        CharacterFileWriter::fileText(registry.list, registry.map, positions, layout);
    QCOMPARE(saved, workedExample);
    const QByteArray places =
        TokenPlaces::bytes(TokenPlaces::outsideBlocks(registry.list, positions));
    // Places are listed under script ids, so character_1 appears as normandy_1, and in whole
    // numbers: 75.4 becomes 75 and 119.6 becomes 120.
    QCOMPARE(places, "# Dynast token places: id, x, y (tab-separated)\n"
                     "normandy_1\t0\t0\nartois_2\t150\t0\ncharacter_3\t75\t120\n");

    const CharacterFile reopened = CharacterFile::fromText(saved);
    QVERIFY(reopened.ok());
    Registry again(reopened);
    QCOMPARE(again.list.size(), 3);
    QCOMPARE(scriptId(*again.list.at(0)), QStringLiteral("normandy_1"));
    // Once read from the file, the dynasty is kept as it is written there, with dynn_ in front,
    // while traits come back to their short keys. The script id stays normandy_1 because it is now
    // the one read with the block and is no longer put together from the dynasty.
    QCOMPARE(again.list.at(0)->dynasty, QStringLiteral("dynn_normandy"));
    QCOMPARE(again.list.at(2)->fatherId, QStringLiteral("normandy_1"));
    QCOMPARE(again.list.at(1)->traits, QStringList({"e_m_p_2", "beauty_good_1"}));
    const QHash<QString, QPointF> placed = TokenPlaces::parse(places);
    QCOMPARE(placed.value("normandy_1"), QPointF(0, 0));
    QCOMPARE(placed.value("artois_2"), QPointF(150, 0));
    QCOMPARE(placed.value("character_3"), QPointF(75, 120));
    // The reopened records are unedited, so the save has to copy their text, and the places come
    // out the same under ids that are now the records' own.
    QCOMPARE(CharacterFileWriter::fileText(again.list, again.map, placed, layoutOf(reopened)),
             saved);
    QCOMPARE(TokenPlaces::bytes(TokenPlaces::outsideBlocks(again.list, placed)), places);
}

void TestCharacterFile::sheetCharactersJoinAnOpenFile()
{
    // The file ends without a line break and uses CR LF: a character added
    // on the sheet starts on a line of its own, in the same line ending, and
    // its id is free.
    const CharacterFile file = CharacterFile::fromText("character_1 = {\r\n\tname = A\r\n}");
    Registry registry(file);
    Character made;
    // The index comes first because the id is made from it: character_1 is in the list, so the
    // next index is 2 and the id character_2. The record is added last, since the check for a free
    // id looks at the map.
    made.index = CharacterRegistry::nextIndex(registry.list);
    made.id = CharacterRegistry::newCharacterId(QString(), made.index, registry.map);
    made.name = "B";
    registry.add(made);
    QCOMPARE(made.id, QStringLiteral("character_2"));

    const QString saved =
        CharacterFileWriter::fileText(registry.list, registry.map, {}, layoutOf(file));
    // The line end after the first closing brace is not in the file that was read; the writer adds
    // it, or the new block would start on the brace's line. The new block uses the file's CR LF
    // and ends with an empty line.
    QCOMPARE(saved, QStringLiteral("character_1 = {\r\n\tname = A\r\n}\r\n"
                                   "character_2 = {\r\n\tname = B\r\n}\r\n\r\n"));
}

// Two blocks may have the same name in a file, but the map needs one key for each record. The
// second gets "#2" in its id, and that suffix must not reach the saved file.
void TestCharacterFile::repeatedIdsStayApart()
{
    const QString text = "a_1 = { name = x }\na_1 = { name = y }\n";
    const CharacterFile file = CharacterFile::fromText(text);
    QCOMPARE(file.characters.size(), 2);
    QCOMPARE(file.characters.at(0).id, QStringLiteral("a_1"));
    QCOMPARE(file.characters.at(1).id, QStringLiteral("a_1#2"));
    QCOMPARE(scriptId(file.characters.at(1)), QStringLiteral("a_1"));
    Registry registry(file);
    QCOMPARE(CharacterFileWriter::fileText(registry.list, registry.map, {}, layoutOf(file)), text);
}

// Texts in which reading one block alone could give something else than reading the whole file: an
// id that gets a suffix, statements and comments ahead of the block, and fields that are given
// more than once.
void TestCharacterFile::recordAsReadComesBackFromItsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("fixture") << QString::fromUtf8(fixtureBytes());
    QTest::newRow("repeated id") << "a_1 = { name = x }\na_1 = { name = y father = a_1 }\n";
    QTest::newRow("statements and comments before the block")
        << "# lead\nx = 5\nb_2 = { name = \"Quoted Name\" # note\n  trait = brave "
           "1000.1.1 = { birth = yes }\n 1020.1.1 = { add_spouse = a_1 } }\n";
    // With two names and two births the reader has to settle on one of each, and it must settle on
    // the same ones when it reads the block by itself.
    QTest::newRow("fields written twice")
        << "c_3 = { name = one name = two 1.1.1 = { birth = yes } "
           "2.2.2 = { birth = yes } }";
}

// Records do not keep a copy of themselves as read: the writer reads it
// from their text again when it needs it, and must find what the file gave.
void TestCharacterFile::recordAsReadComesBackFromItsText()
{
    QFETCH(QString, text);
    const CharacterFile file = CharacterFile::fromText(text);
    QVERIFY2(file.ok(), qPrintable(file.error.text()));
    QVERIFY(!file.characters.isEmpty());
    Registry registry(file);
    for (const Character &character : file.characters) {
        const Character read = CharacterFile::asRead(*character.source);
        Character expected = character;
        expected.id = character.fixedScriptId; // as written, without a repeat's suffix
        QCOMPARE(fields(read), fields(expected));
        QCOMPARE(read.fixedScriptId, character.fixedScriptId);
        // The stored fingerprint has to match the record as read again, before the suffix of a
        // repeated id comes in. The registry below is asked by the record's own id, so each repeat
        // is checked and not just the first.
        QVERIFY(fingerprintOf(read) == character.source->fingerprint);
        QVERIFY(!CharacterFileWriter::isEdited(registry[character.id], registry.map));
    }
}

void TestCharacterFile::editUndoneIsNoEdit_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<Edit>("undo");
    // Takes both functions as Edit, so the lambdas in the rows are converted on the call and the
    // columns get the type they were declared with.
    const auto row = [](const char *name, Edit edit, Edit undo) {
        QTest::newRow(name) << edit << undo;
    };
    row(
        "name", [](Registry &r) { r["930001"].name += "x"; },
        [](Registry &r) { r["930001"].name.chop(1); });
    // Run together, both versions give "frenchcatholic". The row therefore fails if the check
    // looks at the characters of the fields without telling where one field ends and the next
    // begins.
    row(
        "text moved between two fields",
        [](Registry &r) {
            r["930002"].culture = "frenc";
            r["930002"].religion = "hcatholic";
        },
        [](Registry &r) {
            r["930002"].culture = "french";
            r["930002"].religion = "catholic";
        });
    row(
        "a trait added", [](Registry &r) { r["930001"].traits.append("shy"); },
        [](Registry &r) { r["930001"].traits.removeLast(); });
    // The same traits in reverse order count as an edit, and reversing them once more brings back
    // the order that was read.
    row(
        "traits in another order",
        [](Registry &r) { std::reverse(r["930001"].traits.begin(), r["930001"].traits.end()); },
        [](Registry &r) { std::reverse(r["930001"].traits.begin(), r["930001"].traits.end()); });
    // The same text, 1150.1.1, leaves the death and becomes a trait, so the check must tell in
    // which field a value stands and not just that it is there.
    row(
        "a trait become a date",
        [](Registry &r) {
            r["normandy_3"].traits = QStringList{"1150.1.1"};
            r["normandy_3"].death.clear();
        },
        [](Registry &r) {
            r["normandy_3"].traits.clear();
            r["normandy_3"].death = "1150.1.1";
        });
    row(
        "the sex", [](Registry &r) { r["930001"].sex = "female"; },
        [](Registry &r) { r["930001"].sex.clear(); });
    row(
        "random traits", [](Registry &r) { r["930002"].disallowRandomTraits = false; },
        [](Registry &r) { r["930002"].disallowRandomTraits = true; });
    // Both ids are still in the record, each in the other's field. Neither a count nor an
    // unordered comparison would see this.
    row(
        "father and mother swapped",
        [](Registry &r) { std::swap(r["normandy_3"].fatherId, r["normandy_3"].motherId); },
        [](Registry &r) { std::swap(r["normandy_3"].fatherId, r["normandy_3"].motherId); });
    row(
        "a spouse removed", [](Registry &r) { r["930001"].spouseIds.clear(); },
        [](Registry &r) { r["930001"].spouseIds = QStringList{"930002"}; });
}

// Whether a record is edited follows its fields as they are now, however
// they got there.
void TestCharacterFile::editUndoneIsNoEdit()
{
    QFETCH(Edit, edit);
    QFETCH(Edit, undo);
    const CharacterFile file = CharacterFile::read(fixtureBytes());
    QVERIFY(file.ok());
    Registry registry(file);
    edit(registry);
    // At least one record must count as edited between the two steps; otherwise an edit that is
    // not noticed at all would pass the check after the undo.
    int edited = 0;
    for (const Character *character : std::as_const(registry.list))
        edited += CharacterFileWriter::isEdited(*character, registry.map) ? 1 : 0;
    QVERIFY(edited > 0);
    undo(registry);
    for (const Character *character : std::as_const(registry.list))
        QVERIFY2(!CharacterFileWriter::isEdited(*character, registry.map),
                 qPrintable(character->id));
}

// The expected messages fix both the wording and the place, with lines and columns counted from 1.
void TestCharacterFile::badFileOpensNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");

    QTest::newRow("unclosed block") << QByteArray("a_1 = {\n\tname = x\n\nb_2 = { name = y }\n")
                                    << "line 4, column 1: expected '}' before this line, to "
                                       "close the '{' on line 1, column 7";
    QTest::newRow("missing value after a comment")
        << QByteArray("\xEF\xBB\xBF# head\r\na_1 = { name = # x\r\n}\r\n")
        << "line 3, column 1: expected a value after '=', found '}'";
    // The literal is split after \xBF because the following 'a' would otherwise be read as a
    // further hex digit. The column counts the tab: "Jos" fills columns 9 to 11, so the byte \xE9
    // is in column 12.
    QTest::newRow("byte-order mark, then not UTF-8")
        << QByteArray("\xEF\xBB\xBF"
                      "a_1 = {\n\tname = Jos\xE9\n}\n")
        << "line 2, column 12: the file starts with a UTF-8 byte-order mark but is not UTF-8 text";
    // The length is given because the literal holds zero bytes, at which the length would
    // otherwise be cut: two bytes of mark and six characters of two bytes each make 14.
    QTest::newRow("UTF-16") << QByteArray("\xFF\xFE"
                                          "a\0 \0=\0 \0{\0}\0",
                                          14)
                            << "line 1, column 1: the file is UTF-16 text; save it as UTF-8 to "
                               "open it";
}

void TestCharacterFile::badFileOpensNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);

    const CharacterFile file = CharacterFile::read(bytes);
    QVERIFY(!file.ok());
    QCOMPARE(file.error.text(), error);
    QVERIFY(file.characters.isEmpty());
    QVERIFY(file.positions.isEmpty());
}

void TestCharacterFile::houseKeepsItsKey()
{
    // Not const, since the record inside is edited in place through a reference and the map points
    // at it. The file object has to stay alive and its list unchanged as long as either is used.
    CharacterFile file = CharacterFile::fromText(
        QStringLiteral("baux_0096 = {\n\tname = Raimon\n\tdynasty_house = house_baux\n}\n"));
    QVERIFY(file.ok());
    Character &read = file.characters.first();
    QCOMPARE(read.house, QStringLiteral("house_baux"));
    // The house must not be taken for the dynasty: the two have separate keys in the script and
    // separate fields in the record.
    QVERIFY(read.dynasty.isEmpty());

    CharacterMap map{{read.id, &read}};
    read.house = QStringLiteral("house_orange");
    QCOMPARE(CharacterFileWriter::characterText(read, map),
             QStringLiteral("baux_0096 = {\n\tname = Raimon\n\tdynasty_house = house_orange\n}\n"));

    // A character made on the sheet writes its house under the same key.
    Character made;
    made.index = 3;
    made.house = QStringLiteral("house_baux");
    QCOMPARE(ScriptWriter::buildCharacterBlock(made, 3, {}),
             QStringLiteral("character_3 = {\n\tdynasty_house = house_baux\n}\n\n"));
}

// The short keys follow no single pattern, as martial is m_e_1 and intrigue i_e_3, so they cannot
// be made by cutting the name. A name without a short key, whether for its level or its kind, is
// its own key.
void TestCharacterFile::traitKeys_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");

    QTest::newRow("intrigue") << "education_intrigue_3"
                              << "i_e_3";
    QTest::newRow("martial") << "education_martial_1"
                             << "m_e_1";
    QTest::newRow("prowess") << "education_martial_prowess_5"
                             << "e_m_p_5";
    QTest::newRow("no button for the level") << "education_learning_7"
                                             << "education_learning_7";
    QTest::newRow("unknown education") << "education_cooking_2"
                                       << "education_cooking_2";
    QTest::newRow("plain trait") << "brave"
                                 << "brave";
}

void TestCharacterFile::traitKeys()
{
    QFETCH(QString, name);
    QFETCH(QString, key);

    // Both directions are checked with the same row, so a key that is read has to be written back
    // as the name it came from.
    QCOMPARE(CharacterFile::traitKey(name), key);
    QCOMPARE(ScriptWriter::traitName(key), name);
}

// A long file is read in pieces side by side, cut after lines that are a
// lone '}'. Cuts that fall where such a line is not the end of a character
// (in a string, in a nested block, before a stray statement) and files that
// do not read give what reading in one piece gives.
void TestCharacterFile::readingInPiecesGivesTheSame_data()
{
    QTest::addColumn<QString>("text");
    QString plain = QString::fromUtf8(fixtureBytes());
    // Forty more characters make the text long enough to cut. The ids run from 930100 to 930129
    // and then start again, so number 30 repeats the id of number 0, and the repeats are likely to
    // be in different pieces. The fathers point at ids from 930100 to 930119.
    for (int i = 0; i < 40; ++i)
        plain += QStringLiteral("# family %1\n%2 = {\n\tname = \"N%1\"\n\tfather = %3\n"
                                "\t1000.1.1 = { birth = yes }\n\t# dynast: pos %1 %1.5\n}\n")
                     .arg(i)
                     .arg(930100 + i % 30) // some ids repeat, far apart
                     .arg(930100 + i / 2);
    QTest::newRow("plain") << plain;
    QTest::newRow("CR LF") << crlf(plain);
    QTest::newRow("byte-order mark") << QChar(0xFEFF) + plain;
    // The first half with CR LF is followed by the whole text again, so this row also repeats the
    // ids of the first half and has a character cut off in the middle.
    QTest::newRow("mixed line ends") << crlf(plain.left(plain.size() / 2)) + plain;
    QTest::newRow("tail") << plain + QStringLiteral("# the end\nstray = word\n");
    // indexOf() finds the line end before a lone '}' in the second half of the text, and one more
    // is the place of the brace itself. Text inserted there becomes the last lines inside that
    // character.
    const qsizetype middle = plain.indexOf(QLatin1String("\n}\n"), plain.size() / 2) + 1;
    QString inString = plain;
    inString.insert(middle, QStringLiteral("\tnote = \"a text\n}\nthat goes on\"\n"));
    QTest::newRow("a lone brace in a string") << inString;
    QString nested = plain;
    nested.insert(middle, QStringLiteral("\teffect = {\n\tadd_trait = shy\n}\n"));
    QTest::newRow("a nested block closed at the line start") << nested;
    QString stray = plain;
    // Two further on is behind the brace and its line end, so the statement stands between two
    // characters.
    stray.insert(middle + 2, QStringLiteral("stray_value = 5\n"));
    QTest::newRow("a stray statement after a character") << stray;
    QString broken = plain;
    // Three quarters of the way in, so that with several pieces the first ones read well and the
    // error still has to come out as it does in one piece.
    broken.insert(plain.size() * 3 / 4, QStringLiteral(" = = "));
    QTest::newRow("does not read") << broken;
    QTest::newRow("unclosed at the end") << plain + QStringLiteral("x = {\n");
}

void TestCharacterFile::readingInPiecesGivesTheSame()
{
    QFETCH(QString, text);
    const QString inOne = everything(CharacterFile::fromText(text, 1));
    // The result with one piece is the measure. It is compared with few pieces, an odd number of
    // them, and as many as there are added characters, so the cuts fall in different places.
    for (const int pieces : {2, 3, 7, 40})
        QCOMPARE(everything(CharacterFile::fromText(text, pieces)), inOne);
}

// Letters outside ASCII take more than one byte in the file and, beyond the
// basic plane, two code units in the text: the places of the brace and of
// the position comment still fall where they are, saved unchanged, moved,
// placed without a comment (none is added) or edited.
void TestCharacterFile::textBeyondAsciiKeepsItsPlaces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("saved"); // with 930001 at (7, -3) and renamed when asked
    QTest::addColumn<bool>("rename");
    // Both kinds of long letter are in the opening comment, ahead of the first block, so a count
    // in the wrong unit moves each place after it. U+1F600 is four bytes in the file and two code
    // units in the text.
    const QString before = QStringLiteral("# J\u00e9r\u00f4me, \u6f22 \U0001F600\n");
    const QString block = QStringLiteral("930001 = {\n\tname = \"\u00c6lfgifu \U0001F451\"\n"
                                         "\tculture = \u00e6nglisc # \u00fe\n");
    const QString after = QStringLiteral("930002 = {\n\tname = \u00d0\u00e6g\n}\n");
    const QString moved = QStringLiteral("\t# dynast: pos 7 -3\n}\n");
    QTest::newRow("moved") << before + block + QStringLiteral("\t# dynast: pos 1 2\n}\n") + after
                           << before + block + moved + after << false;
    // The saved text is the same as the input although the test gives 930001 a place: without a
    // position comment there is no line to change.
    QTest::newRow("placed without a comment")
        << before + block + QStringLiteral("}\n") + after
        << before + block + QStringLiteral("}\n") + after << false;
    QTest::newRow("CR LF") << crlf(before + block + QStringLiteral("\t# dynast: pos 1 2\n}\n") +
                                   after)
                           << crlf(before + block + moved + after) << false;
    // The new name has no blank and so loses its quotes, which makes the block shorter ahead of
    // the position comment. Both changes have to land in the right place in one save.
    QTest::newRow("renamed and moved")
        << before + block + QStringLiteral("\t# dynast: pos 1 2\n}\n") + after
        << before +
               QString(block).replace(QStringLiteral("\"\u00c6lfgifu \U0001F451\""),
                                      QStringLiteral("\u00c6lfgifu")) +
               moved + after
        << true;
}

void TestCharacterFile::textBeyondAsciiKeepsItsPlaces()
{
    QFETCH(QString, text);
    QFETCH(QString, saved);
    QFETCH(bool, rename);

    const CharacterFile file = CharacterFile::read(text.toUtf8());
    QVERIFY(file.ok());
    Registry registry(file);
    QCOMPARE(registry["930001"].name, QStringLiteral("\u00c6lfgifu \U0001F451"));
    // Untouched, the file comes back byte for byte.
    QCOMPARE(
        CharacterFileWriter::fileBytes(registry.list, registry.map, file.positions, layoutOf(file)),
        text.toUtf8());

    if (rename)
        registry["930001"].name = QStringLiteral("\u00c6lfgifu");
    QHash<QString, QPointF> places = file.positions;
    // Replaces the place that was read, or adds one where the block had none. The other entries
    // stay as they were read.
    places.insert("930001", QPointF(7, -3));
    QCOMPARE(CharacterFileWriter::fileBytes(registry.list, registry.map, places, layoutOf(file)),
             saved.toUtf8());
}

// An older file: not UTF-8, names in single bytes. Unedited it is written
// back byte for byte, every byte value included; an edit writes its
// statement in Windows-1252 too.
void TestCharacterFile::windows1252FileComesBackInWindows1252()
{
    QByteArray every;
    for (int byte = 0; byte < 256; ++byte) {
        // The line end is left out because the bytes stand in a comment, which it would end; what
        // follows would then be read as script.
        if (byte != '\n')
            every += char(byte);
    }
    const QByteArray original = "# " + every + "\n1001 = {\n\tname = \"Herv\xE9\"\n}\n" +
                                "1002 = { name = \"\x80\x81\x8D\x8F\x90\x9D\x9F\" }\n";
    const CharacterFile file = CharacterFile::read(original);
    QVERIFY2(file.ok(), qPrintable(file.error.text()));
    QCOMPARE(file.encoding, TextEncoding::Encoding::Windows1252);
    Registry registry(file);
    QCOMPARE(registry["1001"].name, QStringLiteral(u"Herv\u00e9"));
    // Five byte values without a letter in Windows-1252, 81, 8D, 8F, 90 and 9D, come out as the
    // control characters of the same number, so that they can be written back. 80 and 9F are the
    // euro sign and a capital Y with two dots.
    QCOMPARE(registry["1002"].name, QStringLiteral(u"\u20ac\u0081\u008d\u008f\u0090\u009d\u0178"));
    QCOMPARE(
        CharacterFileWriter::fileBytes(registry.list, registry.map, file.positions, layoutOf(file)),
        original);

    registry["1001"].name = QStringLiteral(u"Herv\u00e9 le Jeune");
    QByteArray expected = original;
    // The \xE9 in the expected bytes shows that the edited statement is encoded like the rest of
    // the file and not as UTF-8, where that letter takes two bytes.
    expected.replace("\"Herv\xE9\"", "\"Herv\xE9 le Jeune\"");
    QCOMPARE(
        CharacterFileWriter::fileBytes(registry.list, registry.map, file.positions, layoutOf(file)),
        expected);
}

void TestCharacterFile::windows1252Codec()
{
    // Every byte decodes to one character and encodes back to itself.
    QByteArray every;
    for (int byte = 0; byte < 256; ++byte)
        every += char(byte);
    const QString decoded = TextEncoding::fromWindows1252(every);
    QCOMPARE(decoded.size(), 256);
    bool ok = false;
    QCOMPARE(TextEncoding::toWindows1252(decoded, &ok), every);
    QVERIFY(ok);
    QVERIFY(TextEncoding::notInWindows1252(decoded).isEmpty());
    // A few places of the table.
    QCOMPARE(decoded.at(0x80), QChar(0x20AC));
    QCOMPARE(decoded.at(0x8A), QChar(0x0160));
    QCOMPARE(decoded.at(0x99), QChar(0x2122));
    QCOMPARE(decoded.at(0x9F), QChar(0x0178));
    QCOMPARE(decoded.at(0xE9), QChar(0x00E9));
    // Control characters that the table gives other bytes are not in it.
    const QString other = QStringLiteral(u"\u0142a\u5929\U0001D11E\u0142\u0080\u00e9\u20ac");
    QCOMPARE(TextEncoding::notInWindows1252(other),
             QStringList({QStringLiteral(u"\u0142"), QStringLiteral(u"\u5929"),
                          QStringLiteral(u"\U0001D11E"), QStringLiteral(u"\u0080")}));
    // One '?' is written for each character without a place in the table, also for U+1D11E, which
    // is two code units in the text. ok turns false, but the bytes are still given.
    QCOMPARE(TextEncoding::toWindows1252(other, &ok), QByteArray("?a????\xE9\x80"));
    QVERIFY(!ok);
}

// Saved unedited, the file read from original comes back byte for byte;
// with the name of 1001 changed from x to y, only that statement changes.
static void verifyKeptAndRenamed(const CharacterFile &file, const QByteArray &original)
{
    // The unedited save has to come before the rename, since both use the same registry. original
    // needs a character 1001 with "name = x", and no other occurrence of that text, because
    // replace() changes each one. A failing QCOMPARE leaves just this helper, so callers put it
    // last.
    Registry registry(file);
    QCOMPARE(
        CharacterFileWriter::fileBytes(registry.list, registry.map, file.positions, layoutOf(file)),
        original);
    registry["1001"].name = QStringLiteral("y");
    QByteArray expected = original;
    expected.replace("name = x", "name = y");
    QCOMPARE(
        CharacterFileWriter::fileBytes(registry.list, registry.map, file.positions, layoutOf(file)),
        expected);
}

// Bytes that are not well-formed UTF-8, wherever they stand, make the file
// Windows-1252, so that it comes back byte for byte; well-formed sequences
// at the edges of the ranges keep it UTF-8.
void TestCharacterFile::notUtf8IsWindows1252_data()
{
    QTest::addColumn<QByteArray>("sequence");
    QTest::addColumn<bool>("utf8");
    // A valid encoding uses the shortest form. E0 80 80 would be U+0000 in three bytes, and F0 8F
    // BF BF would be U+FFFF in four, where one and three are enough.
    QTest::newRow("overlong three bytes") << QByteArray("\xE0\x80\x80") << false;
    QTest::newRow("overlong two bytes") << QByteArray("\xC0\xAF") << false;
    QTest::newRow("overlong four bytes") << QByteArray("\xF0\x8F\xBF\xBF") << false;
    QTest::newRow("high surrogate") << QByteArray("\xED\xA0\x80") << false;
    QTest::newRow("low surrogate") << QByteArray("\xED\xBF\xBF") << false;
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
    QTest::newRow("five-byte form") << QByteArray("\xF8\x88\x80\x80\x80") << false;
    QTest::newRow("lone continuation") << QByteArray("\x80") << false;
    QTest::newRow("cut short") << QByteArray("\xE2\x82") << false;
    QTest::newRow("single byte e acute") << QByteArray("\xE9") << false;
    // These stand right at the limits that the rows above cross: E0 A0 80 is U+0800, the first
    // character to need three bytes, and ED 9F BF is U+D7FF, just below the surrogates.
    QTest::newRow("smallest three bytes") << QByteArray("\xE0\xA0\x80") << true;
    QTest::newRow("last before the surrogates") << QByteArray("\xED\x9F\xBF") << true;
    QTest::newRow("U+FFFF") << QByteArray("\xEF\xBF\xBF") << true;
    QTest::newRow("U+10FFFF") << QByteArray("\xF4\x8F\xBF\xBF") << true;
}

void TestCharacterFile::notUtf8IsWindows1252()
{
    QFETCH(QByteArray, sequence);
    QFETCH(bool, utf8);
    // A blank follows the sequence, so a sequence that is cut short is not completed by what comes
    // after it.
    const QByteArray original = "# a " + sequence + " b\n1001 = {\n\tname = x\n}\n";
    const CharacterFile file = CharacterFile::read(original);
    QVERIFY2(file.ok(), qPrintable(file.error.text()));
    QCOMPARE(file.encoding,
             utf8 ? TextEncoding::Encoding::Utf8 : TextEncoding::Encoding::Windows1252);
    // The comment is outside the edited statement: copied as it was.
    verifyKeptAndRenamed(file, original);
}

// What real files hold that the sheet does not write, kept as written when
// the file is saved, unedited or with a name changed.
void TestCharacterFile::keptAsWritten_data()
{
    QTest::addColumn<QByteArray>("original");
    // The next key follows the brace without a blank or a line end. Renaming 1001 must not put a
    // line break there, nor change the two blanks before the third block.
    QTest::newRow("next block opened on the closing line")
        << QByteArray("1001 = {\n\tname = x\n}2 = {\n\tname = b\n}  3 = { name = c }\n");
    QTest::newRow("next block after the closing brace, CR LF")
        << QByteArray("1001 = {\r\n\tname = x\r\n}2 = { name = b\r\n}\r\n");
    QTest::newRow("exact comparison")
        << QByteArray("1001 = {\n\tname = x\n\ttrigger = { q == 4 }\n}\n");
    // The last comparison has no blanks around it, so the row also checks that spacing inside a
    // nested block is kept.
    QTest::newRow("every comparison") << QByteArray(
        "1001 = {\n\tname = x\n\tlimit = { a < 1 b <= 2 c > 3 d >= 4 e != 5 f ?= 6 g==7 }\n}\n");
}

void TestCharacterFile::keptAsWritten()
{
    QFETCH(QByteArray, original);
    const CharacterFile file = CharacterFile::read(original);
    QVERIFY2(file.ok(), qPrintable(file.error.text()));
    verifyKeptAndRenamed(file, original);
}

// A position comment is the file's own line: it stays as written (a
// fraction, a format of its own) while its token stands where it says, in
// whole pixels, edited or not; moved, only that line changes.
void TestCharacterFile::positionCommentChangesOnlyWhenItsTokenMoves_data()
{
    QTest::addColumn<QPointF>("token");
    QTest::addColumn<bool>("rename");
    QTest::addColumn<QString>("comment"); // in the saved file
    const QString asRead = QStringLiteral("# dynast: pos 283.9644525159771 0");
    QTest::newRow("where it says") << QPointF(283.9644525159771, 0) << false << asRead;
    // The file says 283.96…, which is 284 in whole pixels. 284.4 and -0.3 round to 284 and 0, the
    // same pixel, so the comment keeps its long fraction.
    QTest::newRow("under half a pixel away") << QPointF(284.4, -0.3) << false << asRead;
    QTest::newRow("edited, where it says") << QPointF(284, 0) << true << asRead;
    // 300.6 and -12.2 round to 301 and -12. That is another pixel than the comment's, so the line
    // is written anew in whole numbers.
    QTest::newRow("moved") << QPointF(300.6, -12.2) << false << "# dynast: pos 301 -12";
    QTest::newRow("edited and moved") << QPointF(-5, 7) << true << "# dynast: pos -5 7";
}

void TestCharacterFile::positionCommentChangesOnlyWhenItsTokenMoves()
{
    QFETCH(QPointF, token);
    QFETCH(bool, rename);
    QFETCH(QString, comment);
    const QString text =
        QStringLiteral("a_1 = {\n\tname = Anna\n\t# dynast: pos 283.9644525159771 0\n"
                       "}\nb_2 = { name = Bo }\n");
    const CharacterFile file = CharacterFile::fromText(text);
    Registry registry(file);
    if (rename)
        registry["a_1"].name = QStringLiteral("Anne");
    // b_2 is given a place too, though its block has no position comment. Its text must stay as it
    // is, and the place has to turn up in the list checked at the end.
    const QHash<QString, QPointF> places = {{"a_1", token}, {"b_2", QPointF(10, 10)}};
    QString expected = text;
    expected.replace(QStringLiteral("# dynast: pos 283.9644525159771 0"), comment);
    if (rename)
        expected.replace(QStringLiteral("Anna"), QStringLiteral("Anne"));
    QCOMPARE(CharacterFileWriter::fileText(registry.list, registry.map, places, layoutOf(file)),
             expected);
    // The token whose block has a comment is not in the places file.
    QCOMPARE(TokenPlaces::outsideBlocks(registry.list, places),
             (QList<TokenPlaces::Place>{{"b_2", QPointF(10, 10)}}));
}

// Each token of a saved file is listed under the id the reader gives its
// character when the file is opened again, repeats and all; characters
// made on the sheet under the script id their block is written with.
void TestCharacterFile::placesFileNamesEachTokenOnce()
{
    const CharacterFile file =
        CharacterFile::fromText(QStringLiteral("a = { name = A }\nb = { name = B }\n"
                                               "a = { name = A2 }\na = { name = A3 }\n"));
    Registry registry(file);
    Character made;
    made.id = QStringLiteral("character_9");
    made.index = 9;
    made.dynasty = QStringLiteral("dynn_b");
    registry.add(made);
    QHash<QString, QPointF> positions;
    // The size is taken before the new entry goes in, so the tokens stand at x = 0, 100, 200 and
    // so on. No two share a place, which makes a mix-up of ids visible below.
    for (const Character *record : std::as_const(registry.list))
        positions.insert(record->id, QPointF(positions.size() * 100, 0));
    const QList<TokenPlaces::Place> places = TokenPlaces::outsideBlocks(registry.list, positions);
    QStringList ids;
    for (const TokenPlaces::Place &place : places)
        ids << place.id;
    // Repeats are counted from the second block on: a, a#2, a#3. The character made on the sheet
    // is listed by dynasty and index, dynn_b and 9, and not by its record id character_9.
    QCOMPARE(ids, QStringList({"a", "b", "a#2", "a#3", "dynn_b_9"}));

    const QString saved =
        CharacterFileWriter::fileText(registry.list, registry.map, positions, layoutOf(file));
    const CharacterFile reopened = CharacterFile::fromText(saved);
    const QHash<QString, QPointF> read = TokenPlaces::parse(TokenPlaces::bytes(places));
    // The reopened characters are matched to the old records by their position in the list, since
    // the ids may differ: character_9 comes back as dynn_b_9.
    for (qsizetype i = 0; i < reopened.characters.size(); ++i)
        QCOMPARE(read.value(reopened.characters.at(i).id),
                 positions.value(registry.list.at(i)->id));
}

void TestCharacterFile::placesFileReadsWhatItWrites_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("read"); // "id x y" sorted, joined by ", "
    QTest::newRow("as written") << QByteArray("# header\na\t1\t-2\nb_3\t40\t0\n")
                                << "a 1 -2, b_3 40 0";
    QTest::newRow("CR LF, no last line end")
        << QByteArray("# header\r\na\t1\t2\r\nb\t3\t4") << "a 1 2, b 3 4";
    // Left out are a line with two fields, one with a word for a number, one with an empty id, one
    // with four fields and one with an infinite place. The last line reads, so a bad line does not
    // end the reading.
    QTest::newRow("lines that do not read are skipped")
        << QByteArray("a\t1\nb\tx\t2\n\t5\t5\nc\t1\t2\t3\nd\tinf\t0\ne\t7\t8\n") << "e 7 8";
    QTest::newRow("a repeated id") << QByteArray("a\t1\t1\na#2\t2\t2\n") << "a 1 1, a#2 2 2";
    QTest::newRow("empty") << QByteArray() << "";
}

void TestCharacterFile::placesFileReadsWhatItWrites()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, read);
    const QHash<QString, QPointF> places = TokenPlaces::parse(bytes);
    QStringList found;
    QList<TokenPlaces::Place> list;
    // The hash gives its entries in no fixed order, so the texts are sorted before they are
    // compared. The list for writing is left unsorted, as the final comparison is between two
    // hashes.
    for (auto it = places.cbegin(); it != places.cend(); ++it) {
        found << QStringLiteral("%1 %2 %3").arg(it.key()).arg(it.value().x()).arg(it.value().y());
        list.append({it.key(), it.value()});
    }
    found.sort();
    QCOMPARE(found.join(", "), read);
    QCOMPARE(TokenPlaces::parse(TokenPlaces::bytes(list)), places);
}

// The places file lies in ".dynast" beside the character file; one that
// holds the places already is left alone, one without places goes, and a
// folder that cannot be made is a reason, not a crash.
void TestCharacterFile::placesFileIsWrittenOnlyWhenItChanges()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString characters = dir.filePath("family.txt");
    const QString places = dir.filePath(".dynast/family.txt.places");
    QCOMPARE(TokenPlaces::pathFor(characters), places);
    const QList<TokenPlaces::Place> list = {{"a", QPointF(1, 2)}, {"b", QPointF(-3, 4)}};

    // write() returns the reason for a failure, so an empty string means that it worked.
    QCOMPARE(TokenPlaces::write(characters, list), QString());
    QCOMPARE(TokenPlaces::read(characters),
             (QHash<QString, QPointF>{{"a", QPointF(1, 2)}, {"b", QPointF(-3, 4)}}));
    // The file's time is set one day back: a rewrite would bring it to the present, so finding the
    // old time afterwards shows that the file was not touched.
    const QDateTime old = QDateTime::currentDateTime().addDays(-1);
    {
        // The block ends the life of the file object and so closes the file before write() looks
        // at it again.
        QFile file(places);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    QCOMPARE(TokenPlaces::write(characters, list), QString());
    QCOMPARE(QFileInfo(places).lastModified(), old);

    QCOMPARE(TokenPlaces::write(characters, {{"a", QPointF(5, 5)}}), QString());
    QCOMPARE(TokenPlaces::read(characters), (QHash<QString, QPointF>{{"a", QPointF(5, 5)}}));
    // An empty list removes the places file and does not leave one with just the header.
    QCOMPARE(TokenPlaces::write(characters, {}), QString());
    QVERIFY(!QFileInfo::exists(places));

    // ".dynast" taken by a regular file.
    const QString blocked = dir.filePath("blocked/family.txt");
    QVERIFY(QDir(dir.path()).mkpath("blocked"));
    // With a file of that name in the way the folder cannot be made. Writing then gives a reason,
    // and reading gives no places.
    QFile file(dir.filePath("blocked/.dynast"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(!TokenPlaces::write(blocked, list).isEmpty());
    QVERIFY(TokenPlaces::read(blocked).isEmpty());
}

// The tests need an event loop at most and no window system, so they run with a core application
// and without a display.
QTEST_GUILESS_MAIN(TestCharacterFile)
// The window hands the decoded text to the script pane while the same text
// is parsed: it comes out once, without a byte-order mark, and not at all
// for bytes that are no text.
void TestCharacterFile::decodedTextIsHandedOutBeforeItIsRead_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("handed");
    QTest::addColumn<bool>("ok");
    const QByteArray block("a_1 = {\n\tname = \"J\xC3\xA9r\xC3\xB4me\"\n}\n");
    const QString text = QString::fromUtf8(block);
    QTest::newRow("plain") << block << text << true;
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF") + block << text << true;
    // Other bytes, the same text: the accented letters are one byte each here and two in the UTF-8
    // rows, and the text handed out must not show the difference.
    QTest::newRow("Windows-1252") << QByteArray("a_1 = {\n\tname = \"J\xE9r\xF4me\"\n}\n") << text
                                  << true;
    // The mark promises UTF-8 and the byte \xE9 breaks it, so there is no text to hand out and the
    // reading fails.
    QTest::newRow("byte-order mark, then not UTF-8") << QByteArray("\xEF\xBB\xBF"
                                                                   "a_1 = {\n\tname = Jos\xE9\n}\n")
                                                     << QString() << false;
}

void TestCharacterFile::decodedTextIsHandedOutBeforeItIsRead()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, handed);
    QFETCH(bool, ok);
    QStringList texts;
    QByteArrayList utf8;
    // Each call is added to the lists, so a second call would show up in the comparison below as
    // well as a missing one.
    const CharacterFile file = CharacterFile::read(bytes, [&](const QString &text, QByteArray as) {
        texts.append(text);
        utf8.append(as);
    });
    QCOMPARE(file.ok(), ok);
    QCOMPARE(texts, ok ? QStringList{handed} : QStringList());
    // What the script pane fills its document from.
    if (ok)
        QCOMPARE(QString::fromUtf8(utf8.value(0)).remove(QChar(0xFEFF)), handed);
    if (ok) {
        QCOMPARE(file.characters.size(), 1);
        QCOMPARE(file.characters.first().name, QString::fromUtf8("J\xC3\xA9r\xC3\xB4me"));
        QCOMPARE(file.byteOrderMark, bytes.startsWith("\xEF\xBB\xBF"));
    }
}

#include "tst_characterfile.moc"
