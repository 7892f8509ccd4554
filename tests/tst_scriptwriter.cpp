/*
 * Checks the text that ScriptWriter produces for characters, first against exact strings and then
 * by reading it back with ScriptReader. Records refer to one another by map key, while the text
 * names them by a script id made of dynasty and index, and many rows keep the two apart on
 * purpose. The reader is put to the test itself before the read-back tests lean on it. Numbering
 * and naming of new characters are checked through CharacterRegistry, without any text.
 */
#include "characters/characterregistry.h"
#include "characters/scriptwriter.h"
#include "support/scriptreader.h"
#include "support/workedexample.h"

#include <QTest>

// Data rows carry whole records, and QTest stores and fetches column values by their metatype.
Q_DECLARE_METATYPE(Character)

// The character block writer, the trait and marriage-date rules it applies,
// and the numbering and naming of new characters.
class TestScriptWriter : public QObject
{
    Q_OBJECT

private slots:
    void familyExampleByteForByte();
    void characterBlock_data();
    void characterBlock();
    void traitName_data();
    void traitName();
    void nextIndex_data();
    void nextIndex();
    void newCharacterId_data();
    void newCharacterId();
    void scriptId_data();
    void scriptId();
    void readerAcceptsTheSyntax();
    void emptyValueReadsBack();
    void awkwardValuesReadBack_data();
    void awkwardValuesReadBack();
};

namespace {

// The id is what other records and the map use; the index is what ends up in the script id. Fields
// not given here keep their defaults, which write no line.
Character makeCharacter(const QString &id, qint32 index, const QString &name = {})
{
    Character character;
    character.id = id;
    character.index = index;
    character.name = name;
    return character;
}

// A block from its header and body lines, each body line indented by a tab.
QString block(const QString &header, const QStringList &lines = {})
{
    QString text = header + QStringLiteral(" = {\n");
    for (const QString &line : lines)
        text += QLatin1Char('\t') + line + QLatin1Char('\n');
    // A blank line follows the closing brace, so blocks can be joined without a separator.
    return text + QStringLiteral("}\n\n");
}

} // namespace

void TestScriptWriter::familyExampleByteForByte()
{
    // Ids are what the registry handed out; the text must name everyone by
    // the script id of their current dynasty and index instead.
    QList<Character> records = WorkedExample::records();
    const QList<Character *> characters{&records[0], &records[1], &records[2]};
    CharacterMap map;
    // The map must be complete before the first block is built, since a block can refer to a
    // character further down the list.
    for (Character *character : characters)
        map.insert(character->id, character);

    QString text;
    for (const Character *character : characters)
        text += ScriptWriter::buildCharacterBlock(*character, character->index, map);

    const QString expected = WorkedExample::text();
    QCOMPARE(text, expected);
}

void TestScriptWriter::characterBlock_data()
{
    // The subject is written as character_1 (index 1, no dynasty) unless the
    // row says otherwise; the others are registered under their ids. The map
    // also holds "vacant" with a null record, which must read as absent.
    QTest::addColumn<Character>("subject");
    QTest::addColumn<QList<Character>>("others");
    QTest::addColumn<QString>("expected");

    // The lambdas build on each other: married() starts from subject() and adds the spouse "wife",
    // whose record has index 2 and is therefore written as character_2.
    const auto subject = [](const QString &birth = {}) {
        Character character = makeCharacter("me", 1);
        character.birth = birth;
        return character;
    };
    const auto spouse = [](const QString &birth) {
        Character character = makeCharacter("wife", 2);
        character.birth = birth;
        return character;
    };
    const auto married = [&](const QString &ownBirth) {
        Character character = subject(ownBirth);
        character.spouseIds = QStringList{"wife"};
        return character;
    };
    // Builds the expected block for a couple: a birth line when there is a birth, then the
    // marriage line under the given date.
    const auto marriedBlock = [](const QString &ownBirth, const QString &date) {
        QStringList lines;
        if (!ownBirth.isEmpty())
            lines << ownBirth + " = { birth = yes }";
        lines << date + " = { add_spouse = character_2 }";
        return block("character_1", lines);
    };

    // With no fields set the block keeps its header and braces, and the missing dynasty is
    // replaced by "character" in the header.
    Character empty = makeCharacter("me", 4);
    QTest::newRow("empty record") << empty << QList<Character>{}
                                  << QStringLiteral("character_4 = {\n}\n\n");

    Character dynast = makeCharacter("me", 12);
    // The dynasty shows up twice in different forms: plain in the header and with the prefix
    // "dynn_" in its own line.
    dynast.dynasty = "normandy";
    QTest::newRow("dynasty header")
        << dynast << QList<Character>{} << block("normandy_12", {"dynasty = dynn_normandy"});

    Character capital = subject();
    // The comparison is exact: "female" writes a line, as in the "line order" row, while the
    // capitalised form writes none.
    capital.sex = "Female";
    QTest::newRow("Female is not female") << capital << QList<Character>{} << block("character_1");

    Character orphan = subject();
    // A reference that leads nowhere drops its own line and leaves the others alone.
    orphan.fatherId = "ghost";
    orphan.motherId = "mum";
    QTest::newRow("missing father, valid mother")
        << orphan << QList<Character>{makeCharacter("mum", 2)}
        << block("character_1", {"mother = character_2"});

    Character vacant = subject("1080.3.5");
    vacant.fatherId = "vacant";
    vacant.motherId = "vacant";
    vacant.spouseIds = QStringList{"vacant"};
    QTest::newRow("null records are skipped")
        << vacant << QList<Character>{} << block("character_1", {"1080.3.5 = { birth = yes }"});

    // The mother was registered as character_1 and has since changed
    // dynasty and number; the reference follows her current script id. No
    // father id is set, which must not hold the mother line back.
    Character child = subject();
    child.index = 5;
    child.motherId = "character_1";
    Character mother = makeCharacter("character_1", 7);
    mother.dynasty = "normandy";
    QTest::newRow("reference uses current script id")
        << child << QList<Character>{mother} << block("character_5", {"mother = normandy_7"});

    // A marriage is dated 16 years after the later of the two births. When either birth has fewer
    // than three parts, no date can be worked out and the fixed text "wrong.date.format" takes its
    // place; the marriage line itself is still written.
    QTest::newRow("date: spouse without birth")
        << married("1068.8.20") << QList<Character>{spouse({})}
        << marriedBlock("1068.8.20", "wrong.date.format");
    // The character's own birth line is left out here, but the spouse still is not.
    QTest::newRow("date: own birth missing") << married({}) << QList<Character>{spouse("1080.3.5")}
                                             << marriedBlock({}, "wrong.date.format");
    QTest::newRow("date: year and month only")
        << married("1068.8.20") << QList<Character>{spouse("1080.3")}
        << marriedBlock("1068.8.20", "wrong.date.format");
    // "1068.8." splits into three parts with the last one empty, which is enough to count as a
    // date. The empty part reads as 0, and 1068 + 16 gives 1084.8.0.
    QTest::newRow("date: trailing point reads day 0")
        << married("1068.8.") << QList<Character>{spouse("1050.1.1")}
        << marriedBlock("1068.8.", "1084.8.0");
    // Births are compared as year*10000 + month*100 + day: 10800305 for the spouse against
    // 10680820, so the spouse's parts are used and 1080 + 16 gives 1096. The zeros go because the
    // parts are written back as numbers, and the fourth part is ignored.
    QTest::newRow("date: spouse later, leading zeros, extra part")
        << married("1068.8.20") << QList<Character>{spouse("1080.03.05.9")}
        << marriedBlock("1068.8.20", "1096.3.5");
    // "abc" counts as year 0, so the spouse is the later one with 1068, month 0 and day 1. The
    // birth line still repeats the text as entered.
    QTest::newRow("date: non-numeric parts read as 0")
        << married("abc.8.20") << QList<Character>{spouse("1068.x.1")}
        << marriedBlock("abc.8.20", "1084.0.1");
    // 1068*10000 + 7*100 + 120 equals 1068*10000 + 8*100 + 20: a tie keeps
    // the character's own parts.
    QTest::newRow("date: equal values keep own parts")
        << married("1068.7.120") << QList<Character>{spouse("1068.8.20")}
        << marriedBlock("1068.7.120", "1084.7.120");

    Character twice = married("1068.8.20");
    // Entries are written as listed, without removing repeats.
    twice.spouseIds = QStringList{"wife", "wife"};
    QTest::newRow("spouse listed twice")
        << twice << QList<Character>{spouse("1080.3.5")}
        << block("character_1",
                 {"1068.8.20 = { birth = yes }", "1096.3.5 = { add_spouse = character_2 }",
                  "1096.3.5 = { add_spouse = character_2 }"});

    Character stranger = married("1068.8.20");
    // An unknown spouse is passed over without ending the list, so the one after it is still
    // written.
    stranger.spouseIds = QStringList{"nobody", "wife"};
    QTest::newRow("spouse not in map") << stranger << QList<Character>{spouse("1080.3.5")}
                                       << marriedBlock("1068.8.20", "1096.3.5");

    // Has a value in each optional field to pin down the order of the lines. The own birth
    // 1067.1.1 is later than the spouse's 1060.2.2, which gives 1083.1.1. Traits keep their order,
    // with the code d_e_4 spelled out between two that pass unchanged.
    Character full = makeCharacter("me", 3, "Adela");
    full.dna = "adela_dna";
    full.dynasty = "blois";
    full.culture = "french";
    full.religion = "catholic";
    full.sex = "female";
    full.fatherId = "dad";
    full.motherId = "mum";
    full.disallowRandomTraits = true;
    full.traits = QStringList{"shy", "d_e_4", "giant"};
    full.birth = "1067.1.1";
    full.spouseIds = QStringList{"wife"};
    full.death = "1137.3.8";
    QTest::newRow("line order")
        << full
        << QList<Character>{makeCharacter("dad", 4), makeCharacter("mum", 5), spouse("1060.2.2")}
        << block("blois_3",
                 {"name = Adela", "dna = adela_dna", "dynasty = dynn_blois", "culture = french",
                  "religion = catholic", "female = yes", "father = character_4",
                  "mother = character_5", "disallow_random_traits = yes", "trait = shy",
                  "trait = education_diplomacy_4", "trait = giant", "1067.1.1 = { birth = yes }",
                  "1083.1.1 = { add_spouse = character_2 }", "1137.3.8 = { death = yes }"});
}

void TestScriptWriter::characterBlock()
{
    QFETCH(Character, subject);
    QFETCH(QList<Character>, others);
    QFETCH(QString, expected);

    CharacterMap map{{"vacant", nullptr}};
    // The map stores addresses, so the fetched copies have to live until the block is built. The
    // loop takes references for the same reason; a loop variable by value would leave dangling
    // pointers.
    map.insert(subject.id, &subject);
    for (Character &other : others)
        map.insert(other.id, &other);

    QCOMPARE(ScriptWriter::buildCharacterBlock(subject, subject.index, map), expected);
}

// Six short codes stand for education traits and are spelled out with their level kept. The
// remaining rows must come back as they went in.
void TestScriptWriter::traitName_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("intrigue") << "i_e_3"
                              << "education_intrigue_3";
    QTest::newRow("diplomacy") << "d_e_1"
                               << "education_diplomacy_1";
    QTest::newRow("stewardship") << "s_e_5"
                                 << "education_stewardship_5";
    QTest::newRow("martial") << "m_e_2"
                             << "education_martial_2";
    QTest::newRow("learning") << "l_e_1"
                              << "education_learning_1";
    // The one code with four parts, and the one that begins with 'e' where the others have it
    // second.
    QTest::newRow("martial prowess") << "e_m_p_5"
                                     << "education_martial_prowess_5";
    QTest::newRow("personality") << "brave"
                                 << "brave";
    QTest::newRow("childhood") << "bossy"
                               << "bossy";
    // Has three parts and a number at the end, like "d_e_1", so the shape alone does not make a
    // key a code.
    QTest::newRow("congenital with level") << "beauty_good_2"
                                           << "beauty_good_2";
    QTest::newRow("congenital with suffix") << "lunatic_genetic"
                                            << "lunatic_genetic";
    QTest::newRow("two parts") << "pure_blooded"
                               << "pure_blooded";
    QTest::newRow("codes are case-sensitive") << "I_E_3"
                                              << "I_E_3";
}

void TestScriptWriter::traitName()
{
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(ScriptWriter::traitName(key), expected);
}

// The result is one more than the greatest index, and at least 1. Gaps are not filled, as {1, 100,
// 2} gives 101.
void TestScriptWriter::nextIndex_data()
{
    QTest::addColumn<QList<qint32>>("indexes");
    QTest::addColumn<qint32>("expected");

    QTest::newRow("empty") << QList<qint32>{} << 1;
    QTest::newRow("greatest plus one") << QList<qint32>{1, 2, 3} << 4;
    QTest::newRow("greatest not last") << QList<qint32>{1, 100, 2} << 101;
    // The greatest is -2, and one more would be -1; counting from 0 instead gives 1.
    QTest::newRow("all negative") << QList<qint32>{-5, -2} << 1;
    QTest::newRow("negative and positive") << QList<qint32>{-3, 4} << 5;
    QTest::newRow("duplicates") << QList<qint32>{2, 2} << 3;
}

void TestScriptWriter::nextIndex()
{
    QFETCH(QList<qint32>, indexes);
    QFETCH(qint32, expected);

    // The records are all in place before the first address is taken, because appending can move
    // the list's storage.
    QList<Character> records;
    for (qint32 index : indexes)
        records.append(makeCharacter({}, index));
    QList<Character *> characters;
    for (Character &record : records)
        characters.append(&record);
    QCOMPARE(CharacterRegistry::nextIndex(characters), expected);
}

// Starts from dynasty and index and counts the number up until the id is free. The prefix is part
// of the comparison, so "character_4" does not block "normandy_4".
void TestScriptWriter::newCharacterId_data()
{
    QTest::addColumn<QString>("dynasty");
    QTest::addColumn<qint32>("index");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("expected");

    QTest::newRow("dynasty") << "normandy" << 4 << QStringList{} << "normandy_4";
    QTest::newRow("no dynasty") << "" << 4 << QStringList{} << "character_4";
    QTest::newRow("other ids do not clash")
        << "normandy" << 4 << QStringList{"character_4", "artois_4", "normandy_3", "normandy_5"}
        << "normandy_4";
    QTest::newRow("clash") << "normandy" << 4 << QStringList{"normandy_4"} << "normandy_5";
    QTest::newRow("clashes in a row")
        << "normandy" << 4 << QStringList{"normandy_4", "normandy_5", "normandy_6"} << "normandy_7";
    // The search stops at the first gap: 4 is taken, 5 is free, and the taken 6 is not reached.
    QTest::newRow("lowest free above")
        << "normandy" << 4 << QStringList{"normandy_4", "normandy_6"} << "normandy_5";
    QTest::newRow("clash without dynasty")
        << "" << 2 << QStringList{"character_2", "character_3"} << "character_4";
}

void TestScriptWriter::newCharacterId()
{
    QFETCH(QString, dynasty);
    QFETCH(qint32, index);
    QFETCH(QStringList, taken);
    QFETCH(QString, expected);

    // A single record stands behind all taken ids, as just the keys of the map matter here.
    Character holder;
    CharacterMap map;
    for (const QString &id : taken)
        map.insert(id, &holder);
    QCOMPARE(CharacterRegistry::newCharacterId(dynasty, index, map), expected);
}

void TestScriptWriter::scriptId_data()
{
    QTest::addColumn<QString>("dynasty");
    QTest::addColumn<qint32>("index");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no dynasty") << "" << 1 << "character_1";
    QTest::newRow("dynasty") << "normandy" << 12 << "normandy_12";
    QTest::newRow("large index") << "artois" << 100000 << "artois_100000";
}

void TestScriptWriter::scriptId()
{
    QFETCH(QString, dynasty);
    QFETCH(qint32, index);
    QFETCH(QString, expected);

    // The id stays the same in all rows while the index changes, so a result taken from the id
    // instead of dynasty and index would fail in the second row.
    Character character = makeCharacter("character_1", index);
    character.dynasty = dynasty;
    // The leading colons are needed: inside this class the plain name finds the test slot and not
    // the function.
    QCOMPARE(::scriptId(character), expected);
}

void TestScriptWriter::readerAcceptsTheSyntax()
{
    // The read-back test below is only as good as the reader.
    const ScriptReader::Result result =
        ScriptReader::read("# heading\nk_1 = {\n\tname = \"a \\\"b\\\" \\\\ # c\" # note\n"
                           "\t1068.8.20 = { birth = yes }\n}\nother=bare\n");
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.entries.size(), 2);
    const ScriptReader::Entry &first = result.entries.at(0);
    QCOMPARE(first.key, "k_1");
    QVERIFY(first.isBlock);
    QCOMPARE(first.children.size(), 2);
    QCOMPARE(first.children.at(0).value, "a \"b\" \\ # c");
    QVERIFY(first.children.at(0).valueQuoted);
    QCOMPARE(first.children.at(1).children.at(0).value, "yes");
    QCOMPARE(result.entries.at(1).value, "bare");
    QVERIFY(!result.entries.at(1).valueQuoted);

    // In order: a block and a string left open, an unknown escape, two words without an operator,
    // a closing brace too many, and a value left out. The reader is stricter than ScriptDocument,
    // which keeps an unknown escape as it stands and allows lists of bare words.
    for (const char *broken : {"a = {", "a = \"open", "a = \"\\n\"", "a b", "}", "a = "})
        QVERIFY2(!ScriptReader::read(broken).ok(), broken);

    // Where the game's readers split words: ';' ends a word and is skipped,
    // '!', '<', '>' and '?' are operators, which the writer never means.
    const ScriptReader::Result separated = ScriptReader::read("a = b;c = \"d;e\";");
    QVERIFY2(separated.ok(), qPrintable(separated.error));
    QCOMPARE(separated.entries.size(), 2);
    QCOMPARE(separated.entries.at(0).value, "b");
    QCOMPARE(separated.entries.at(1).value, "d;e");
    // These are what a writer would produce if it left such characters unquoted. The reader must
    // refuse them, or the read-back test would pass for values that should have been quoted. "a =
    // ;" fails because the skipped ';' leaves no value.
    for (const char *split : {"a = semi;colon", "a = !bang", "a = x!", "a = a<b>c", "a = q?=x",
                              "a != b", "a >= 1", "a == b", "a = ;", "a <b"})
        QVERIFY2(!ScriptReader::read(split).ok(), split);
}

// An empty value has to be written as a pair of quotes. Written as nothing it would leave "name =
// ", which the reader refuses for lack of a value.
void TestScriptWriter::emptyValueReadsBack()
{
    const ScriptReader::Result result =
        ScriptReader::read("name = " + ScriptWriter::scriptValue(QString()));
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.entries.size(), 1);
    QVERIFY(result.entries.first().valueQuoted);
    QVERIFY(result.entries.first().value.isEmpty());
}

// Letters, digits, '_', apostrophe, colon, dot and dash may stand bare, as the rows with equal
// columns show. Anything else puts the whole value in quotes, where '"' and '\' get a backslash in
// front.
void TestScriptWriter::awkwardValuesReadBack_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("written"); // as it must appear after "name = "

    QTest::newRow("plain") << "Brenic"
                           << "Brenic";
    // The quotes are due to the spaces, not to the letters, as the next row shows.
    QTest::newRow("unicode") << "Æðelgifu Œ 北条"
                             << "\"Æðelgifu Œ 北条\"";
    // The last letter lies outside the basic plane and takes two QChars. A check that looks at
    // single QChars sees two surrogates there, neither of which is a letter.
    QTest::newRow("unicode bare") << "Þórunn_ǅ𝔄"
                                  << "Þórunn_ǅ𝔄";
    QTest::newRow("space") << "Jean de Vries"
                           << "\"Jean de Vries\"";
    QTest::newRow("quotes") << "Ava \"the Fair\""
                            << "\"Ava \\\"the Fair\\\"\"";
    // One character becomes four: the opening quote, a backslash, the quote itself and the closing
    // quote.
    QTest::newRow("lone quote") << "\""
                                << "\"\\\"\"";
    QTest::newRow("backslash alone") << "C:\\x"
                                     << "\"C:\\\\x\"";
    QTest::newRow("backslash and space") << "back \\ slash\\"
                                         << "\"back \\\\ slash\\\\\"";
    QTest::newRow("equals") << "a=b"
                            << "\"a=b\"";
    QTest::newRow("braces") << "{x}"
                            << "\"{x}\"";
    QTest::newRow("closing brace") << "x}"
                                   << "\"x}\"";
    QTest::newRow("hash") << "#1"
                          << "\"#1\"";
    QTest::newRow("tab") << "a\tb"
                         << "\"a\tb\"";
    QTest::newRow("leading and trailing spaces") << "  Ava  "
                                                 << "\"  Ava  \"";
    // It looks like a space but is another character, so a test for ' ' alone would leave this
    // value bare.
    QTest::newRow("no-break space")
        << QString::fromUtf8("Ava\u00a0Fair") << QString::fromUtf8("\"Ava\u00a0Fair\"");
    // What the game's readers split or read as operators.
    QTest::newRow("semicolon") << "semi;colon"
                               << "\"semi;colon\"";
    QTest::newRow("bang") << "!bang"
                          << "\"!bang\"";
    QTest::newRow("angle brackets") << "a<b>c"
                                    << "\"a<b>c\"";
    QTest::newRow("question equals") << "q?=x"
                                     << "\"q?=x\"";
    QTest::newRow("other punctuation") << "a,b(c)[d]@e$f|g+h*i/j%k&l"
                                       << "\"a,b(c)[d]@e$f|g+h*i/j%k&l\"";
    QTest::newRow("symbol") << QString::fromUtf8("Ava\u2694") << QString::fromUtf8("\"Ava\u2694\"");
    QTest::newRow("apostrophe, colon, dot, dash") << "d'Arc:2.jean-luc"
                                                  << "d'Arc:2.jean-luc";
    QTest::newRow("digits of another script")
        << QString::fromUtf8("\u0661\u0662x") << QString::fromUtf8("\u0661\u0662x");
}

void TestScriptWriter::awkwardValuesReadBack()
{
    QFETCH(QString, value);
    QFETCH(QString, written);

    // The same value goes into the four fields that take free text. The dynasty stays plain, so
    // that the header key can be predicted as normandy_1.
    Character awkward = makeCharacter("character_1", 1, value);
    awkward.dynasty = "normandy";
    awkward.culture = value;
    awkward.religion = value;
    awkward.dna = value;
    awkward.birth = "1068.8.20";
    awkward.spouseIds = QStringList{"character_2"};
    Character plain = makeCharacter("character_2", 2, "Brenic");
    plain.culture = "english";
    plain.fatherId = "character_1";
    plain.birth = "1050.1.1";
    const CharacterMap map{{awkward.id, &awkward}, {plain.id, &plain}};

    const QString text = ScriptWriter::buildCharacterBlock(awkward, awkward.index, map) +
                         ScriptWriter::buildCharacterBlock(plain, plain.index, map);
    // The tab before and the line break after make sure that the written form is the whole line
    // and not a part of a longer one.
    QVERIFY2(text.contains("\tname = " + written + "\n"), qPrintable(text));

    const ScriptReader::Result result = ScriptReader::read(text);
    QVERIFY2(result.ok(), qPrintable(result.error + "\n" + text));
    QCOMPARE(result.entries.size(), 2);

    const ScriptReader::Entry &first = result.entries.at(0);
    QCOMPARE(first.key, "normandy_1");
    QVERIFY(first.isBlock);
    // A value written without any change is a bare word, so the two columns also tell whether the
    // reader must report quotes.
    const bool bare = written == value;
    for (const char *key : {"name", "dna", "culture", "religion"}) {
        const ScriptReader::Entry *entry = ScriptReader::child(first.children, key);
        QVERIFY2(entry, key);
        QCOMPARE(entry->value, value);
        QCOMPARE(entry->valueQuoted, !bare);
    }
    const ScriptReader::Entry *dynasty = ScriptReader::child(first.children, "dynasty");
    QVERIFY(dynasty);
    QCOMPARE(dynasty->value, "dynn_normandy");
    QVERIFY(!dynasty->valueQuoted);
    // The own birth 1068.8.20 is later than the spouse's 1050.1.1, and 16 years on gives
    // 1084.8.20. Finding the entry by that key also shows that the lines after the awkward values
    // are still read properly.
    const ScriptReader::Entry *marriage = ScriptReader::child(first.children, "1084.8.20");
    QVERIFY(marriage && marriage->isBlock);
    QCOMPARE(ScriptReader::child(marriage->children, "add_spouse")->value, "character_2");

    // The character after it is untouched by whatever the first one holds.
    const ScriptReader::Entry &second = result.entries.at(1);
    QCOMPARE(second.key, "character_2");
    // Name, culture, father and birth. The marriage is listed in the first record alone, so it
    // adds no entry here.
    QCOMPARE(second.children.size(), 4);
    for (const ScriptReader::Entry &entry : second.children)
        QVERIFY2(!entry.valueQuoted, qPrintable(entry.key));
    QCOMPARE(second.children.at(0).value, "Brenic");
    QCOMPARE(second.children.at(1).value, "english");
    QCOMPARE(second.children.at(2).key, "father");
    // The father was set by his key "character_1", but is written under his dynasty and index.
    QCOMPARE(second.children.at(2).value, "normandy_1");
}

QTEST_GUILESS_MAIN(TestScriptWriter)
#include "tst_scriptwriter.moc"
