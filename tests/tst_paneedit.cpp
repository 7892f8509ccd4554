/*
 * Checks how text typed into a script pane becomes changes to character records, and how records
 * and text are kept in step afterwards. A Pane holds the records, the script text written from
 * them and the text being typed over. A test builds a Pane, types into a copy of its text, reads
 * that copy into a ScriptPaneEdit and then applies it, which changes the records first and
 * rewrites the script blocks after. The results are compared through summaries, one taken from the
 * records and one read back from the text. Fixed edits cover known cases, and seeded random edits
 * compare narrow reads with reads of the whole pane.
 */
#include "characters/characterregistry.h"
#include "characters/scripttext.h"
#include "scriptfile/characterfile.h"
#include "scriptfile/charactersource.h"
#include "scriptfile/scriptpaneedit.h"
#include "support/charactersummary.h"
#include "support/workedexample.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Characters read from a file, after the worked example's sheet-made ones:
// comments, a quoted name, keys the sheet does not know, numeric ids and
// references to characters that are not open.
const char fileText[] = "# Barons of the march\n"
                        "930001 = {\n"
                        "\tname = \"Hugh the Elder\"\n"
                        "\tdynasty = 930100\n"
                        "\tmartial = 8\n"
                        "\tfather = 700001 # from the base set\n"
                        "\t1040.1.1 = { birth = yes }\n"
                        "}\n"
                        "\n"
                        "930002 = {\n"
                        "\tname = Hugh\n"
                        "\tfather = 930001\n"
                        "\tmother = artois_2\n"
                        "\t1070.2.2 = { birth = yes }\n"
                        "}\n";

// The records, the script text written from them and the pane's text, kept
// as the window keeps them.
struct Pane
{
    // Holds the records by pointer so that their addresses stay the same when the vector grows or
    // loses an element: list, map and the edits read all point at them.
    std::vector<std::unique_ptr<Character>> owned;
    // Order of the records, which is also the order of their blocks in the script text.
    QList<Character *> list;
    // Keyed by the record's id, which can differ from the name its block has in the text:
    // character_1 is written as normandy_1.
    CharacterMap map;
    // The state the typed text is compared with. It moves on only when an edit is applied or the
    // records are written, so it still holds the last good text while the pane does not parse.
    ScriptText script;
    // Equal to script.text() after write() or an applied edit, but free to differ while what was
    // typed does not read.
    QString text;

    // Stores a copy and leaves script and text as they were, so write() has to follow once the
    // last record is in.
    void add(const Character &character)
    {
        owned.push_back(std::make_unique<Character>(character));
        list.append(owned.back().get());
        map.insert(character.id, owned.back().get());
    }

    // Takes the whole text from the script, so typing that was not applied is dropped.
    void write()
    {
        script.update(list, map, {});
        text = script.text();
    }

    // The worked example, then fileText and more from a file.
    static Pane example(const QString &moreFromFile = QString())
    {
        // The order fixes the block numbers the tests use: the sheet-made character_1, artois_2
        // and character_3 are blocks 0 to 2, and the file's 930001 and 930002 come after them.
        Pane pane;
        for (const Character &character : WorkedExample::records())
            pane.add(character);
        // The range binds to a member of the temporary file, which keeps the whole temporary alive
        // until the loop ends.
        for (const Character &character :
             CharacterFile::fromText(QString::fromUtf8(fileText) + moreFromFile).characters)
            pane.add(character);
        pane.write();
        return pane;
    }

    // Changes nothing in the pane. The result points at this pane's records, so it must be applied
    // or dropped before those records go.
    ScriptPaneEdit read(const QString &typed) const
    {
        return ScriptPaneEdit::read(script, typed, map);
    }

    // Applies an edit of the text typed as the window does: the records
    // change, and the blocks that name a renamed or removed one are written
    // again.
    void apply(const ScriptPaneEdit &edit, const QString &typed)
    {
        // Set before anything else, because the script's edits below are positions in the typed
        // text, not in the text that stood here before.
        text = typed;
        if (edit.isEmpty())
            return;
        // Must come before script.update(): it moves the records, list, map and script to the
        // typed state, and its touched list tells the update which blocks to write again.
        const ScriptPaneEdit::Applied applied = edit.applyTo(list, map, script);
        // New records come back as plain pointers already in use by list and map; owned takes them
        // over here.
        for (Character *added : applied.added)
            owned.emplace_back(added);
        const ScriptText::Update update = script.update(list, map, applied.touched);
        if (update.full) {
            text = script.text();
        } else {
            // The edits run in the order given, each on the text the earlier ones left, so a
            // position has to hold for the text as it is by then.
            for (const ScriptText::Edit &change : update.edits)
                text.replace(change.position, change.removed, change.inserted);
        }
        // Freed last, after the script has been updated. From here on the removed and existing
        // pointers of the edit may dangle, so callers collect the ids they need before they call
        // apply().
        for (Character *gone : applied.removed) {
            // Each removed record has to be one that owned holds, since the iterator found goes
            // straight to erase().
            const auto it = std::find_if(owned.begin(), owned.end(),
                                         [gone](const auto &held) { return held.get() == gone; });
            owned.erase(it);
        }
    }
};

// What the records held say, references by script id as their text writes
// them: a sheet-made record writes no line for a reference to no one.
QStringList held(const Pane &pane)
{
    return CharacterSummary::held(pane.list, pane.map);
}

// The same, but for marriages the writer could not date: it puts them under
// "wrong.date.format", which reads as no marriage.
QStringList heldAsWritten(const Pane &pane)
{
    std::vector<Character> copies;
    // list keeps pointers into copies, so the vector must not reallocate while the loop fills it.
    copies.reserve(size_t(pane.list.size()));
    QList<Character *> list;
    for (const Character *c : pane.list) {
        copies.push_back(*c);
        Character &copy = copies.back();
        const QString block = pane.script.blockAt(pane.script.blockOf(c));
        // Works on the copy, so the pane's record keeps its marriages. A spouse who is open is
        // looked for by script id, as the block writes it (normandy_1 for character_1), and one
        // who is not by the id itself.
        copy.spouseIds.removeIf([&](const QString &id) {
            const Character *spouse = CharacterRegistry::find(pane.map, id);
            return block.contains(
                "wrong.date.format = { add_spouse = " + (spouse ? scriptId(*spouse) : id) + " }");
        });
        list.append(&copy);
    }
    // The map still leads to the original records; that is enough, as it only serves to turn
    // references into script ids.
    return CharacterSummary::held(list, pane.map);
}

using CharacterSummary::readBack;

// Gives the value an expected entry such as "character_3.name=Tova" is checked against, with lists
// joined by commas in their stored order.
QString field(const Character &c, const QString &name)
{
    if (name == "name")
        return c.name;
    if (name == "dynasty")
        return c.dynasty;
    if (name == "father")
        return c.fatherId;
    if (name == "mother")
        return c.motherId;
    if (name == "spouses")
        return c.spouseIds.join(',');
    if (name == "traits")
        return c.traits.join(',');
    if (name == "birth")
        return c.birth;
    // Worked out from the record rather than stored in its id, so it shows a rename that leaves
    // the id alone.
    if (name == "scriptid")
        return scriptId(c);
    // A record with a source keeps its own typed text; one without is written from its fields.
    if (name == "kind")
        return c.source ? "text" : "sheet";
    // A misspelt field name gives a value that no row expects, so the check fails instead of
    // passing unnoticed.
    return "no field " + name;
}

// Replaces, one after the other, the first occurrence of each "from" with
// its "to".
QString typed(QString text, const QStringList &replacements)
{
    // Goes by pairs. Each search starts again at the top of the text as changed so far, so a later
    // "from" can also match what an earlier pair put in.
    for (qsizetype i = 0; i + 1 < replacements.size(); i += 2) {
        const qsizetype at = text.indexOf(replacements.at(i));
        if (at < 0)
            return QStringLiteral("missing: ") + replacements.at(i);
        text.replace(at, replacements.at(i).size(), replacements.at(i + 1));
    }
    return text;
}

// The kind is part of the result, so a record that only turns from sheet-made to text counts as
// changed.
QString fields(const Character &c)
{
    return CharacterSummary::of(c) + (c.source ? "|text" : "|sheet");
}

// What an edit changes, comparable between two reads of one text; without
// the layout, where blank lines between blocks went and which records that
// stay as they were were read again.
QStringList changes(const ScriptPaneEdit &edit, bool layout = true)
{
    // A failed read becomes a single entry, so two failed reads are equal only if both place and
    // message agree.
    if (!edit.ok())
        return {QStringLiteral("error at %1: %2").arg(edit.error.offset).arg(edit.error.message)};
    QStringList out;
    for (const ScriptPaneEdit::Block &block : edit.blocks) {
        const Character &c = block.record;
        // With layout, the reader's own changed flag decides. Without it, the fields are compared
        // with the record as it stands, so a block whose flag is set but whose record says the
        // same is left out.
        if (block.existing && (layout ? !block.changed : fields(c) == fields(*block.existing)))
            continue;
        // An existing record goes by its id from before the edit, so a renamed one is still
        // matched with itself in the other read.
        out.append((block.existing ? block.existing->id : QStringLiteral("new ") + c.id) + '|' +
                   fields(c) + (layout ? '|' + block.text : QString()));
    }
    for (const Character *gone : edit.removed)
        out.append(QStringLiteral("removed ") + gone->id);
    return out;
}

// The part of after that differs from before: [from, after.size() - atEnd).
ScriptPaneEdit::Changed difference(const QString &before, const QString &after)
{
    // Common start first, then common end. The end may only use what the start left of the shorter
    // text, or the two would overlap: from "aa" to "aaa", from becomes 2 and untouchedAtEnd stays
    // 0, which gives [2, 3).
    const qsizetype shorter = qMin(before.size(), after.size());
    ScriptPaneEdit::Changed changed;
    while (changed.from < shorter && before.at(changed.from) == after.at(changed.from))
        ++changed.from;
    while (changed.untouchedAtEnd < shorter - changed.from &&
           before.at(before.size() - 1 - changed.untouchedAtEnd) ==
               after.at(after.size() - 1 - changed.untouchedAtEnd))
        ++changed.untouchedAtEnd;
    return changed;
}

QPair<int, int> lineAndColumn(const QString &text, qsizetype offset)
{
    const QStringView before = QStringView(text).left(offset);
    return {int(before.count(u'\n')) + 1, int(offset - before.lastIndexOf(u'\n'))};
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first to fill its rows. The slots share no state: each builds its own Pane, so they can run
// alone or in any order.
class TestPaneEdit : public QObject
{
    Q_OBJECT

private slots:
    void typedEdits_data();
    void typedEdits();
    void unchangedPaneIsNoEdit();
    void sheetCharacterTypedOverAndBack();
    void rereadsOnlyTheEditedBlocks();
    void editThatDoesNotParse_data();
    void editThatDoesNotParse();
    void narrowReadMatchesAWholeOne_data();
    void narrowReadMatchesAWholeOne();
    void randomEditsMatchAFullRead_data();
    void randomEditsMatchAFullRead();
};

// Each row has pairs for typed() and a list of checks. "updated:", "added:" and "removed:" give
// the complete list of ids, so nothing after the colon means none; "id.field=value" looks at a
// record after the edit; "pane~" asks for text the pane must then contain. Added records go by
// script id, the others by record id.
void TestPaneEdit::typedEdits_data()
{
    QTest::addColumn<QStringList>("replacements");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("value") << QStringList{"name = Tovald", "name = Tova"}
                           << QStringList{"updated:character_3", "character_3.name=Tova",
                                          "character_3.kind=sheet"};
    QTest::newRow("value of a file character")
        << QStringList{"name = Hugh\n", "name = Hugo\n"}
        << QStringList{"updated:930002", "930002.name=Hugo", "930002.kind=text"};
    // The typed line stands between two trait lines, and the list keeps that order.
    // education_learning_2 is held under the record's own name for it, l_e_2.
    QTest::newRow("trait") << QStringList{"\ttrait = brave\n",
                                          "\ttrait = brave\n\ttrait = education_learning_2\n"}
                           << QStringList{"updated:character_1",
                                          "character_1.traits=brave,l_e_2,i_e_3",
                                          "character_1.kind=sheet"};
    // The text names normandy_1, but the record must hold the id character_1, or the link would
    // break when that character's script id changes.
    QTest::newRow("link by script id")
        << QStringList{"mother = artois_2\n\t1101", "mother = normandy_1\n\t1101"}
        << QStringList{"updated:character_3", "character_3.mother=character_1",
                       "character_3.kind=sheet"};
    QTest::newRow("link to a file character")
        << QStringList{"father = normandy_1", "father = 930002"}
        << QStringList{"updated:character_3", "character_3.father=930002",
                       "character_3.kind=sheet"};
    // A sheet-made record writes no line for a reference to no one, so it has to become a text
    // record for the typed line to stay.
    QTest::newRow("link to no one open")
        << QStringList{"father = normandy_1", "father = 700001"}
        << QStringList{"updated:character_3", "character_3.father=700001", "character_3.kind=text"};
    // The empty "updated:" matters here: the block that now follows the new one must not count as
    // edited.
    QTest::newRow("new block") << QStringList{"character_3 = {",
                                              "normandy_5 = {\n\tname = Aelis\n\tfather = "
                                              "normandy_1\n}\n\ncharacter_3 = {"}
                               << QStringList{"updated:", "added:normandy_5",
                                              "normandy_5.father=character_1",
                                              "normandy_5.kind=text"};
    // a_1 does not exist until this edit is applied, so the link can only be found among the
    // blocks read with it.
    QTest::newRow("new block naming another new one")
        << QStringList{"# Barons", "a_1 = { name = A }\nb_1 = { name = B father = a_1 }\n# Barons"}
        << QStringList{"added:a_1,b_1", "b_1.father=a_1"};
    // Takes the blank line below the block with it. Blocks that name the removed character are not
    // updated and keep their reference as written.
    QTest::newRow("removed block")
        << QStringList{"artois_2 = {\n\tname = Orlaine\n\tdynasty = dynn_artois\n\tculture = "
                       "french\n\treligion = catholic\n\tfemale = yes\n\tdisallow_random_traits = "
                       "yes\n\ttrait = education_martial_prowess_2\n\ttrait = beauty_good_1\n\t"
                       "1080.3.5 = { birth = yes }\n\t1096.3.5 = { add_spouse = normandy_1 "
                       "}\n}\n\n",
                       ""}
        << QStringList{"updated:", "added:", "removed:artois_2", "pane~\tmother = artois_2\n"};
    // The sheet has no place for martial, so the record turns into a text one to keep the line.
    QTest::newRow("unknown key") << QStringList{"name = Tovald\n", "name = Tovald\n\tmartial = 5\n"}
                                 << QStringList{"updated:character_3", "character_3.kind=text",
                                                "character_3.name=Tovald"};
    // A comment above a header belongs to the block below it, so character_3 is the one updated,
    // not artois_2 above.
    QTest::newRow("comment between blocks")
        << QStringList{"character_3 = {", "# the heir\ncharacter_3 = {"}
        << QStringList{"updated:character_3", "character_3.kind=text"};
    QTest::newRow("comment in a file block")
        << QStringList{"martial = 8\n", "martial = 8 # was 6\n"}
        << QStringList{"updated:930001", "930001.name=Hugh the Elder", "930001.kind=text"};
    // The header alone changes, and the name the sheet would write no longer matches it, so the
    // record keeps its typed text. It is still the same record: an update, with no removal and no
    // addition.
    QTest::newRow("renamed header")
        << QStringList{"character_3 = {", "anjou_3 = {"}
        << QStringList{"updated:character_3", "added:", "removed:", "character_3.scriptid=anjou_3",
                       "character_3.kind=text"};
    // Header and dynasty change together, so dynasty anjou with index 1 gives anjou_1 again and
    // the record can stay sheet-made. Blocks that name it as father or spouse are written again
    // with the new name.
    QTest::newRow("renamed with its dynasty")
        << QStringList{"normandy_1 = {", "anjou_1 = {", "dynn_normandy", "dynn_anjou"}
        << QStringList{"updated:character_1",       "character_1.scriptid=anjou_1",
                       "character_1.dynasty=anjou", "character_1.kind=sheet",
                       "pane~father = anjou_1",     "pane~add_spouse = anjou_1"};
    // The id stays 930001 while the script id becomes 930009, so the record is still looked up
    // under the old number.
    QTest::newRow("renamed file character")
        << QStringList{"930001 = {", "930009 = {"}
        << QStringList{"updated:930001", "930001.scriptid=930009", "pane~father = 930009"};
    // artois_2 lies between the two changes and may be read with them, but must not be listed as
    // updated.
    QTest::newRow("two blocks edited at once")
        << QStringList{"name = Brenic", "name = Bren", "name = Tovald", "name = Tove"}
        << QStringList{"updated:character_1,character_3", "character_1.name=Bren",
                       "character_3.name=Tove", "removed:"};
    // Letters beyond ASCII in the first block: the texts still meet where
    // the blocks do.
    QTest::newRow("two blocks edited, one beyond ASCII")
        << QStringList{"name = Brenic", "name = Br\u00e9nic_\U0001F600", "name = Tovald",
                       "name = Tove"}
        << QStringList{"updated:character_1,character_3", "character_1.name=Br\u00e9nic_\U0001F600",
                       "character_3.name=Tove", "pane~\tname = Br\u00e9nic_\U0001F600\n",
                       "pane~}\n\ncharacter_3 = {\n\tname = Tove\n"};
    QTest::newRow("edit across a block boundary")
        << QStringList{"add_spouse = normandy_1 }\n}\n\ncharacter_3 = {\n\tname = Tovald",
                       "add_spouse = normandy_1 }\n\tmartial = 3\n}\n\ncharacter_3 = {\n\tname = "
                       "Tove"}
        << QStringList{"updated:artois_2,character_3", "artois_2.kind=text",
                       "character_3.name=Tove"};
    // The closing brace of artois_2 and the header of character_3 are gone, so one block holds the
    // lines of both. It has two names then, and the later one, Tovald, counts.
    QTest::newRow("two blocks merged into one")
        << QStringList{"add_spouse = normandy_1 }\n}\n\ncharacter_3 = {\n",
                       "add_spouse = normandy_1 }\n"}
        << QStringList{"updated:artois_2", "removed:character_3", "artois_2.name=Tovald",
                       "artois_2.kind=text"};
    // The brace closes character_3 right below its header, which leaves it with no name; its
    // former lines now belong to character_4.
    QTest::newRow("one block split in two")
        << QStringList{"\tname = Tovald\n", "}\ncharacter_4 = {\n\tname = Tovald\n"}
        << QStringList{"updated:character_3", "added:character_4", "character_4.name=Tovald",
                       "character_3.name="};
    // With its block gone, the comment stands above the next header and goes to 930001, which is
    // therefore the one updated.
    QTest::newRow("only a comment left of a block")
        << QStringList{"character_3 = {\n\tname = Tovald\n\tculture = english\n\treligion = "
                       "catholic\n\tfather = normandy_1\n\tmother = artois_2\n\t1101.6.2 = { "
                       "birth = yes }\n}\n",
                       "# Tovald was here\n"}
        << QStringList{"updated:930001", "removed:character_3", "930001.kind=text"};
}

void TestPaneEdit::typedEdits()
{
    QFETCH(QStringList, replacements);
    QFETCH(QStringList, expected);

    Pane pane = Pane::example();
    const QString after = typed(pane.text, replacements);
    QVERIFY(!after.startsWith("missing"));
    const ScriptPaneEdit edit = pane.read(after);
    QVERIFY2(edit.ok(), qPrintable(edit.error.text()));

    // Collected before apply(), which frees the removed records these pointers lead to.
    QStringList updated, added, removed;
    for (const ScriptPaneEdit::Block &block : edit.blocks) {
        if (!block.existing)
            added.append(scriptId(block.record));
        else if (block.changed)
            updated.append(block.existing->id);
    }
    for (const Character *gone : edit.removed)
        removed.append(gone->id);
    pane.apply(edit, after);
    for (const QString &check : std::as_const(expected)) {
        // A check is a list if its colon comes before any equals sign, and a field otherwise.
        // "pane~" is tested first, since the text after it may contain either sign.
        const qsizetype colon = check.indexOf(':');
        const qsizetype equals = check.indexOf('=');
        if (check.startsWith("pane~")) {
            QVERIFY2(pane.text.contains(check.mid(5)), qPrintable(check));
        } else if (colon > 0 && (equals < 0 || colon < equals)) {
            const QString what = check.left(colon);
            const QString list = check.mid(colon + 1);
            const QStringList &got = what == "updated" ? updated
                                     : what == "added" ? added
                                                       : removed;
            QCOMPARE(got.join(','), list);
        } else {
            const qsizetype dot = check.indexOf('.');
            const Character *record = pane.map.value(check.left(dot));
            QVERIFY2(record, qPrintable(check));
            // For "930002.name=Hugo" the dot is at 6 and the equals sign at 11, so the field is
            // the 4 characters from 7 and the value starts at 12.
            QCOMPARE(field(*record, check.mid(dot + 1, equals - dot - 1)), check.mid(equals + 1));
        }
    }

    // The pane and the script text agree, and say what the records hold.
    QCOMPARE(pane.text, pane.script.text());
    QCOMPARE(readBack(pane.text), held(pane));
    // What was typed stays, but for the names of a renamed or removed one.
    bool renamed = !removed.isEmpty();
    // A rename or a removal can make the script rewrite other blocks, so only without one must the
    // pane be exactly what was typed.
    for (const ScriptPaneEdit::Block &block : edit.blocks)
        renamed = renamed || block.renamed;
    if (!renamed)
        QCOMPARE(pane.text, after);
}

void TestPaneEdit::unchangedPaneIsNoEdit()
{
    Pane pane = Pane::example();
    const ScriptPaneEdit edit = pane.read(pane.text);
    QVERIFY(edit.ok());
    QVERIFY(edit.isEmpty());

    // Typing and typing back is no edit either.
    QVERIFY(pane.read(typed(pane.text, {"Tovald", "Tovald"})).isEmpty());
}

// A sheet-made character keeps the typed text while its block is not what
// the sheet writes, with its dynasty as the sheet shows it, and is sheet-made
// again once the block is.
void TestPaneEdit::sheetCharacterTypedOverAndBack()
{
    Pane pane = Pane::example();
    const QString written = pane.text;
    Character *brenic = pane.map.value("character_1");
    // Adds a line the sheet cannot write to the first block; the longer match makes sure it lands
    // in that block.
    const QString typedOver = typed(
        written, {"\tculture = english\n\treligion = catholic\n\ttrait = brave",
                  "\tculture = english\n\treligion = catholic\n\tmartial = 3\n\ttrait = brave"});
    // Over, back and over again: the last round shows that a record made sheet-made again can
    // still be typed over, and leaves it so for the sheet edit below.
    for (const QString &text : {typedOver, written, typedOver}) {
        const bool over = text == typedOver;
        const ScriptPaneEdit edit = pane.read(text);
        QVERIFY(edit.ok());
        pane.apply(edit, text);
        QCOMPARE(pane.text, text);
        // The record is changed in place and not replaced, which is also why brenic can be used
        // through all rounds.
        QCOMPARE(pane.list.first(), brenic);
        QCOMPARE(bool(brenic->source), over);
        // The text writes dynn_normandy; the record must hold the plain name in both kinds.
        QCOMPARE(brenic->dynasty, QString("normandy"));
        QCOMPARE(scriptId(*brenic), QString("normandy_1"));
        QCOMPARE(readBack(pane.text), held(pane));
    }
    // Typed over, a sheet edit rewrites its own line and keeps the typing.
    brenic->name = "Brennan";
    // Updates the script alone, so the checks below look at script.text() and not at pane.text.
    pane.script.update(pane.list, pane.map, {brenic});
    QVERIFY(pane.script.text().contains("\tmartial = 3\n"));
    QVERIFY(pane.script.text().contains("\tname = Brennan\n"));
}

void TestPaneEdit::rereadsOnlyTheEditedBlocks()
{
    Pane pane = Pane::example();
    // The first "culture = french" is in block 1, that of artois_2, so blocks 0 and 2 stay outside
    // the edit.
    const QString after = typed(pane.text, {"culture = french", "culture = occitan"});
    const ScriptPaneEdit edit = pane.read(after);
    QVERIFY(edit.ok());
    QCOMPARE(edit.firstBlock, 1);
    QCOMPARE(edit.blockCount, 1);
    // Blocks follow each other without a gap, so block 1 starts where the text of block 0 ends.
    QCOMPARE(edit.start, qint32(pane.script.blockAt(0).size()));
    // start and length count in the typed text: occitan is one letter longer than french, hence
    // the 1.
    QCOMPARE(edit.length, qint32(pane.script.blockAt(1).size()) + 1);
    QCOMPARE(edit.blocks.size(), 1);
    QCOMPARE(edit.blocks.at(0).existing, pane.list.at(1));
    QCOMPARE(edit.blocks.at(0).record.culture, QString("occitan"));
    QCOMPARE(edit.blocks.at(0).record.spouseIds, QStringList{"character_1"});

    // A block whose last line lost its line break is read with the next one,
    // which its text now runs into.
    const qsizetype end = pane.text.indexOf("}\n\ncharacter_3") + 1;
    QString joined = pane.text;
    // Takes out both line breaks, so the text reads "}character_3 = {" and the two blocks can no
    // longer be told apart by lines.
    joined.remove(end, 2);
    const ScriptPaneEdit merged = pane.read(joined);
    QVERIFY(merged.ok());
    QCOMPARE(merged.firstBlock, 1);
    QCOMPARE(merged.blockCount, 2);
}

void TestPaneEdit::editThatDoesNotParse_data()
{
    QTest::addColumn<QStringList>("replacements");
    QTest::addColumn<QString>("at"); // the text the error points at, in the typed text
    QTest::addColumn<QString>("message");

    // The error is at the second equals sign, found where a value was due; "= Tovald" first
    // matches there.
    QTest::newRow("operator for a value")
        << QStringList{"name = Tovald", "name = = Tovald"} << "= Tovald"
        << "expected a value after '=', found '='";
    // The error points at the brace that was left open, not at the next header, where the reader
    // noticed it.
    QTest::newRow("unclosed block before another")
        << QStringList{"\t1096.3.5 = { add_spouse = normandy_1 }\n}\n",
                       "\t1096.3.5 = { add_spouse = normandy_1 }\n"}
        << "{\n\tname = Orlaine"
        << "expected '}' before the next character's block to close the block this '{' opens";
    // 930002 is the last block, so here the end of the text reveals the open brace. The quoted
    // name in 930001 keeps "name = Hugh" from matching there.
    QTest::newRow("unclosed block at the end")
        << QStringList{"\t1070.2.2 = { birth = yes }\n}\n", "\t1070.2.2 = { birth = yes }\n"}
        << "{\n\tname = Hugh"
        << "expected '}' before end of file to close the block this '{' opens";
    QTest::newRow("brace with no block open")
        << QStringList{"# Barons", "}\n# Barons"} << "}\n# Barons"
        << "with no block open";
    QTest::newRow("string left open")
        << QStringList{"name = Hugh\n", "name = \"Hugh\n"} << "\"Hugh\n"
        << "to close this string";
}

void TestPaneEdit::editThatDoesNotParse()
{
    QFETCH(QStringList, replacements);
    QFETCH(QString, at);
    QFETCH(QString, message);

    Pane pane = Pane::example();
    const QString before = pane.text;
    const QString after = typed(pane.text, replacements);
    const ScriptPaneEdit edit = pane.read(after);
    QVERIFY(!edit.ok());
    QVERIFY2(edit.error.message.contains(message), qPrintable(edit.error.message));
    const qsizetype offset = at.isEmpty() ? after.size() : after.indexOf(at);
    // The offset counts from the start of the whole typed text, even if only a part of it was
    // read.
    QCOMPARE(edit.error.offset, qint32(offset));
    const auto [line, column] = lineAndColumn(after, offset);
    QCOMPARE(edit.error.line, line);
    QCOMPARE(edit.error.column, column);
    QVERIFY(edit.blocks.isEmpty());
    QVERIFY(edit.removed.isEmpty());

    // Nothing applies; once the text reads again the edit does.
    const QStringList records = held(pane);
    // Applying a failed edit must be harmless: nothing touched, and records and script text as
    // they were.
    QVERIFY(edit.applyTo(pane.list, pane.map, pane.script).touched.isEmpty());
    QCOMPARE(held(pane), records);
    QCOMPARE(pane.script.text(), before);
    // Swapping the single pair undoes the typing. The script never moved, so the restored text is
    // no edit at all.
    const QString fixed = typed(after, {replacements.at(1), replacements.at(0)});
    QVERIFY(pane.read(fixed).isEmpty());
}

// moreFromFile goes after fileText when the pane is built. typedBelowFirst, if not empty, is typed
// below the last block while the blocks from moreFromFile are left out.
void TestPaneEdit::narrowReadMatchesAWholeOne_data()
{
    QTest::addColumn<QString>("moreFromFile");
    QTest::addColumn<QStringList>("replacements");
    QTest::addColumn<QString>("typedBelowFirst");

    // The blank line that ended the sheet's block now stands before the
    // file block below: the sheet's block keeps it, the one below lost its.
    QTest::newRow("block removed with the blank line below it")
        << QString()
        << QStringList{"name = Tovald", "name = Tove",
                       "}\n\n# Barons of the march\n930001 = {\n\tname = \"Hugh the "
                       "Elder\"\n\tdynasty = 930100\n\tmartial = 8\n\tfather = "
                       "700001 # from the base set\n\t1040.1.1 = { birth = yes "
                       "}\n}\n\n930002 = {",
                       "}\n\n930002 = {"}
        << QString();
    // The comment stands right below the closing brace, ahead of the blank line. Each way of
    // reading must give it to the same block.
    QTest::newRow("comment typed at the end of a block")
        << QString()
        << QStringList{"culture = french\n\treligion = catholic\n\tfemale = yes",
                       "culture = occitan\n\treligion = catholic\n\tfemale = yes",
                       "}\n\ncharacter_3 = {", "}\n# the heir\n\ncharacter_3 = {"}
        << QString();
    // A later block has the removed one's header: it stays its own record.
    QTest::newRow("block removed whose header comes again")
        << QString("\n500 = {\n\tname = First\n}\n\n501 = {\n\tname = Between\n}\n\n500 = "
                   "{\n\tname = Second\n}\n")
        << QStringList{"\n500 = {\n\tname = First\n}\n", ""} << QString();
    // A comment typed below the last block stays with it until a block is
    // added after it; a read of both gives the comment to the new one.
    QTest::newRow("comment below a block that is no longer the last")
        << QString("\n600 = {\n\tname = Later\n}\n") << QStringList{"name = Later", "name = Lately"}
        << QString("# kin of Hugh\n");
}

// However much of the pane is read, an edit finds the same changes as a
// read of the whole pane.
void TestPaneEdit::narrowReadMatchesAWholeOne()
{
    QFETCH(QString, moreFromFile);
    QFETCH(QStringList, replacements);

    QFETCH(QString, typedBelowFirst);

    Pane pane = Pane::example(moreFromFile);
    if (!typedBelowFirst.isEmpty()) {
        // Typed below the last block while the blocks from moreFromFile
        // were not there yet, which come after it then.
        QList<Character *> later;
        // Takes the last n records off the end, and prepending keeps them in their order. owned
        // still holds them, so the pointers stay good until they are put back.
        for (qsizetype n = CharacterFile::fromText(moreFromFile).characters.size(); n > 0; --n) {
            later.prepend(pane.list.takeLast());
            pane.map.remove(later.first()->id);
        }
        pane.write();
        const QString typedBelow = pane.text + typedBelowFirst;
        const ScriptPaneEdit below = pane.read(typedBelow);
        QVERIFY(below.ok());
        pane.apply(below, typedBelow);
        for (Character *c : std::as_const(later)) {
            pane.list.append(c);
            pane.map.insert(c->id, c);
        }
        // Writes the text from the script again, so the typed comment is there afterwards only if
        // the record it was typed below kept it.
        pane.write();
        QVERIFY(pane.text.contains(typedBelowFirst));
    }
    const QString after = typed(pane.text, replacements);
    QVERIFY2(!after.startsWith("missing"), qPrintable(after));
    // Hands out the half-open stretch [from, to) of the typed text, the only way these reads get
    // to see it.
    const ScriptPaneEdit::TextOf textOf = [&](qsizetype from, qsizetype to) {
        return after.mid(from, to - from);
    };
    // A default Changed leaves nothing untouched at either end, so the whole pane is read; this is
    // the result the narrower reads are held against.
    const ScriptPaneEdit whole =
        ScriptPaneEdit::read(pane.script, after.size(), textOf, {}, pane.map);
    QVERIFY(whole.ok());
    QCOMPARE(whole.firstBlock, 0);
    // Given the exact part that differs, while pane.read() below gets just the text and no hint
    // where it changed.
    const ScriptPaneEdit told = ScriptPaneEdit::read(
        pane.script, after.size(), textOf, difference(pane.script.text(), after), pane.map);
    const ScriptPaneEdit compared = pane.read(after);
    // Makes sure this read really was narrower; otherwise comparing it with the whole one would
    // show nothing.
    QVERIFY(told.blockCount < pane.script.blockCount());
    QCOMPARE(changes(told), changes(whole));
    QCOMPARE(changes(compared), changes(whole));

    pane.apply(compared, after);
    QCOMPARE(pane.text, after);
    QCOMPARE(readBack(pane.text), held(pane));
}

// Random typing against a full read of the pane: whatever the edit, the
// records it leaves are what reading the whole pane gives, the pane and the
// script text agree, and an edit that does not read is one that the whole
// pane does not read with either.
void TestPaneEdit::randomEditsMatchAFullRead_data()
{
    QTest::addColumn<quint32>("seed");
    // Fixed seeds give the same sequence of edits on each run, so a failing row can be run again
    // by its name.
    for (quint32 seed :
         {1,  2,  3,  4,  7,  8,  9,  11, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
          26, 27, 28, 29, 30, 31, 33, 35, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 50})
        QTest::addRow("seed %u", seed) << seed;
}

void TestPaneEdit::randomEditsMatchAFullRead()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    Pane pane;
    QString fileBlocks;
    for (int i = 0; i < 12; ++i) {
        Character c;
        c.index = i + 1;
        c.dynasty = i % 3 ? QStringLiteral("house%1").arg(i % 3) : QString();
        // Takes the map to keep clear of ids in use, so each record has to be added before the
        // next id is made.
        c.id = CharacterRegistry::newCharacterId(c.dynasty, c.index, pane.map);
        c.name = QStringLiteral("Name%1").arg(i);
        c.culture = "french";
        c.birth = QStringLiteral("%1.1.1").arg(1000 + i * 10);
        // The father is two places back, for example 3 for record 5, so many blocks name another
        // one and a rename has something to rewrite.
        if (i >= 2)
            c.fatherId = pane.list.at(i - 2)->id;
        // Records 1, 5 and 9 marry the one before them. The marriage is entered on both sides, the
        // other one through its pointer as it is already in the pane.
        if (i % 4 == 1) {
            c.spouseIds.append(pane.list.at(i - 1)->id);
            pane.list.at(i - 1)->spouseIds.append(c.id);
        }
        if (i % 2)
            c.traits = QStringList{"brave", "d_e_2"};
        pane.add(c);
        // Each file block names the one before it as father; the first names 700001, who is not
        // open.
        fileBlocks += QStringLiteral("# file block %1\n%2 = {\n\tname = F%1 martial = %3\n"
                                     "\tfather = %4\n\t%5.2.2 = { birth = yes }\n}\n\n")
                          .arg(i)
                          .arg(800000 + i)
                          .arg(i % 7)
                          .arg(i ? QString::number(800000 + i - 1) : QString("700001"))
                          .arg(1100 + i);
    }
    for (const Character &c : CharacterFile::fromText(fileBlocks).characters)
        pane.add(c);
    pane.write();

    // The order matters: the first five are whole lines or blocks for the line-start case, the
    // last five are stray characters. The %1 takes the step, so a new block gets a different
    // header in each step.
    const QStringList snippets{"\ttrait = education_learning_3\n",
                               "\tmartial = 4\n",
                               "# note\n",
                               "\n",
                               "zz_%1 = {\n\tname = New%1\n\tfather = house1_2\n}\n\n",
                               "=",
                               "{",
                               "}",
                               " x ",
                               "\t"};
    // Failed steps in a row; back to 0 once an edit applies or the typing is discarded.
    int broken = 0;
    int applied = 0, failed = 0;
    int stats[4] = {0, 0, 0, 0}; // updated, added, renamed, removed
    for (int step = 0; step < 600; ++step) {
        // After a failed step this is the broken text, so the next edits come on top of it and may
        // mend it or make it worse.
        QString after = pane.text;
        // The upper bound is left out, so a step makes one or two edits.
        const int edits = random.bounded(1, 3);
        for (int e = 0; e < edits; ++e) {
            const int at = random.bounded(int(after.size()) + 1);
            switch (random.bounded(6)) {
            case 0: { // a value typed over
                // "name = " has 7 characters, so the letter goes in front of the value. If no name
                // follows, nothing is typed.
                const qsizetype name = after.indexOf("name = ", at);
                if (name >= 0)
                    after.insert(name + 7, QChar(u'a' + random.bounded(26)));
                break;
            }
            case 1: { // a line typed at a line start
                // With no line break before it the result is 0, the start of the text. For at 0
                // the search position is -1, which Qt takes as the last character, so the start of
                // the last line is found instead.
                const qsizetype lineStart = after.lastIndexOf('\n', at - 1) + 1;
                const int snippet = random.bounded(5);
                after.insert(lineStart,
                             snippet == 4 ? snippets.at(4).arg(step) : snippets.at(snippet));
                break;
            }
            case 2: { // a stretch deleted, often across a block boundary
                after.remove(at, random.bounded(1, 120));
                break;
            }
            case 3: { // a header renamed
                // The line break after the brace keeps this to block headers; dated entries such
                // as "1040.1.1 = { birth = yes }" go on after it on the same line.
                const qsizetype header = after.indexOf(" = {\n", at);
                if (header > 0)
                    after.insert(header, QStringLiteral("r"));
                break;
            }
            case 4: { // a whole block removed
                const qsizetype from = after.lastIndexOf("\n\n", at);
                const qsizetype to = after.indexOf("\n\n", at);
                // Removes from below one blank line through the next: with from 100 and to 250,
                // the 150 characters from 102 to 251. The break above stays, so the neighbours do
                // not run together.
                if (from >= 0 && to > from)
                    after.remove(from + 2, to - from);
                break;
            }
            default: // a stray character
                after.insert(at, snippets.at(5 + random.bounded(5)));
                break;
            }
        }

        const ScriptPaneEdit edit = pane.read(after);
        const CharacterFile whole = CharacterFile::fromText(after);
        QCOMPARE(edit.ok(), whole.ok());

        // Told where the text changed, the reader asks only for the text
        // around it and finds the same changes; told a wider part, too.
        // (Blank lines between blocks may go to another block then.)
        ScriptPaneEdit::Changed changed = difference(pane.script.text(), after);
        qsizetype asked = 0;
        const ScriptPaneEdit::TextOf textOf = [&](qsizetype from, qsizetype to) {
            asked += to - from;
            return after.mid(from, to - from);
        };
        const ScriptPaneEdit told =
            ScriptPaneEdit::read(pane.script, after.size(), textOf, changed, pane.map);
        QCOMPARE(told.ok(), edit.ok());
        // A block left open reads to the end of the stretch, wherever that is.
        if (edit.ok() || !edit.error.message.contains("to close the"))
            QCOMPARE(changes(told, false), changes(edit, false));
        qsizetype longest = 0;
        for (int block = 0; block < pane.script.blockCount(); ++block)
            longest = qMax(longest, pane.script.blockAt(block).size());
        // The limit is the changed part plus a few blocks around it, so a reader that asked for
        // the whole pane would fail on small edits. It has to be checked before the wider read,
        // which adds to asked as well.
        QVERIFY(asked <= after.size() - changed.untouchedAtEnd - changed.from + 4 * longest + 16);
        // Moves both ends outwards by up to 299 characters but not past the ends of the text; a
        // caller may report more than really changed.
        changed.from = qMax<qsizetype>(0, changed.from - random.bounded(300));
        changed.untouchedAtEnd = qMax<qsizetype>(0, changed.untouchedAtEnd - random.bounded(300));
        const ScriptPaneEdit wider =
            ScriptPaneEdit::read(pane.script, after.size(), textOf, changed, pane.map);
        QCOMPARE(wider.ok(), edit.ok());
        if (edit.ok())
            QCOMPARE(changes(wider, false), changes(edit, false));
        if (!edit.ok()) {
            ++failed;
            QVERIFY(edit.error.offset >= edit.start);
            // The end is included, as an error can stand right behind the last character read.
            QVERIFY(edit.error.offset <= edit.start + edit.length);
            const auto [line, column] = lineAndColumn(after, edit.error.offset);
            QCOMPARE(edit.error.line, line);
            QCOMPARE(edit.error.column, column);
            // Keeps the broken text without applying it. Records and script stay at the last edit
            // that read.
            pane.text = after;
            if (++broken == 3) { // Discard script edits
                broken = 0;
                pane.text = pane.script.text();
            }
            continue;
        }
        broken = 0;
        ++applied;
        const QStringList typedRecords = readBack(after);
        // Same rule as in typedEdits(): a rename or removal may have other blocks rewritten, so
        // the exact comparison further down is then left out.
        bool renamed = !edit.removed.isEmpty();
        for (const ScriptPaneEdit::Block &block : edit.blocks)
            renamed = renamed || block.renamed;
        for (const ScriptPaneEdit::Block &block : edit.blocks) {
            stats[0] += block.existing && block.changed;
            stats[1] += !block.existing;
            stats[2] += block.renamed;
        }
        stats[3] += int(edit.removed.size());
        pane.apply(edit, after);
        if (!edit.leftover.isEmpty()) {
            // Text with no character block left: the pane keeps it, no record does.
            QVERIFY(typedRecords.isEmpty());
            QVERIFY(pane.list.isEmpty());
            QCOMPARE(edit.leftover, after);
        } else {
            QCOMPARE(pane.text, pane.script.text());
            // Random deletions can take the dates a marriage is written with, so marriages under
            // the undated key must be left out on the record side as well.
            QCOMPARE(readBack(pane.text), heldAsWritten(pane));
        }
        if (!renamed) {
            QCOMPARE(pane.text, after);
            QCOMPARE(heldAsWritten(pane), typedRecords);
        }
        // Each listed record has one owner: an added record not taken over, or a removed one not
        // freed, would make the sizes differ.
        QCOMPARE(pane.list.size(), qsizetype(pane.owned.size()));
        if (pane.list.size() < 5) { // keep something to edit
            for (const Character &c : CharacterFile::fromText(fileBlocks).characters) {
                Character fresh = c;
                // The step makes the id new even if the same file block was put back before:
                // 800003 becomes again_40_800003 in step 40.
                fresh.id = QStringLiteral("again_%1_%2").arg(step).arg(c.id);
                pane.add(fresh);
            }
            pane.write();
        }
    }
    // The run met every kind of edit.
    QVERIFY(applied > 200);
    QVERIFY(failed > 20);
    // Guards the test itself: with too few edits of a kind, the comparisons above would pass while
    // hardly testing it.
    QVERIFY(stats[0] > 100 && stats[1] > 2 && stats[2] > 10 && stats[3] > 20);
}

// Makes a main() with a core application only, so the tests run without a display. The moc file is
// included below because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(TestPaneEdit)
#include "tst_paneedit.moc"
