/*
 * Builds small casts of characters in memory or from script text, runs the problem checker over
 * them and compares what it reports with tables of expected kinds and ids. Rows come from the
 * _data slots; the test slot of the same name fetches one row, turns it into a character map
 * through Sheet or CharacterFile, and reduces the result to sorted text with summary(). The last
 * test instead keeps one checker alive through random edits and uses fullCheck(), which starts a
 * new checker, as the yardstick. The maps hold plain pointers, so the owner of the characters has
 * to outlive the map and the checker that read it.
 */
#include "checks/gamecalendar.h"
#include "checks/problemchecker.h"
#include "scriptfile/characterfile.h"
#include "scriptfile/charactersource.h"

#include <QFile>
#include <QMetaEnum>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

// The problem checks on small sheets of characters, and incremental checking
// measured against checking everything anew.
class TestChecks : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs slots by name: calendar_data() fills the table, then calendar() runs once per
    // row. Renaming one of a pair without the other leaves the test without its rows.
    void calendar_data();
    void calendar();
    void problems_data();
    void problems();
    void fileProblems_data();
    void fileProblems();
    void messages_data();
    void messages();
    void problemIdentity_data();
    void problemIdentity();
    void incrementalMatchesFullCheck_data();
    void incrementalMatchesFullCheck();
};

namespace {

// Characters written one to a string: an id, then key=value words.
// "capet_3 b=1066.9.15 d=1120.1.1 f=capet_1 m=capet_2 sp=a_1,a_2 t=brave,d_e_3
//  sex=female name= dyn=valois idx=7". Dynasty and index follow from an id of
// the form <dynasty>_<n> ("character_<n>" has none), so the script id is the
// id unless dyn= or idx= say otherwise; every character has a name unless
// name= leaves it empty.
class Sheet
{
public:
    // Lines are added in order, and an empty list gives an empty sheet, which the random test then
    // fills through add().
    explicit Sheet(const QStringList &lines)
    {
        for (const QString &line : lines)
            add(line);
    }

    void add(const QString &line)
    {
        // Words are split at spaces, so a value cannot contain one. The line needs at least one
        // word, since first() is taken as the id.
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        auto record = std::make_unique<Character>();
        record->id = words.first();
        // The greedy first group runs up to the last underscore that has digits alone after it, so
        // "capet_12" gives "capet" and 12. An id without such a tail, such as "hugh", leaves
        // dynasty and index at their defaults.
        static const QRegularExpression numbered(QStringLiteral("^(.+)_(\\d+)$"));
        const QRegularExpressionMatch match = numbered.match(record->id);
        if (match.hasMatch()) {
            // "character_5" takes index 5 but no dynasty, because "character" stands in the script
            // id where a dynasty is absent.
            if (match.captured(1) != QLatin1String("character"))
                record->dynasty = match.captured(1);
            record->index = match.captured(2).toInt();
        }
        // Set before the words are read, so that name= can still override it. Without a default,
        // rows about other matters would report EmptyName as well.
        record->name = QStringLiteral("Someone");
        for (const QString &word : words.mid(1)) {
            const QString key = word.section(QLatin1Char('='), 0, 0);
            // Takes everything after the first equals sign, so "dyn=" yields an empty value and
            // clears a dynasty that was derived from the id.
            const QString value = word.section(QLatin1Char('='), 1);
            const QStringList list = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
            if (key == "b")
                record->birth = value;
            else if (key == "d")
                record->death = value;
            else if (key == "f")
                record->fatherId = value;
            else if (key == "m")
                record->motherId = value;
            else if (key == "sp")
                record->spouseIds = list;
            else if (key == "t")
                record->traits = list;
            else if (key == "sex")
                record->sex = value;
            else if (key == "name")
                record->name = value;
            else if (key == "dyn")
                record->dynasty = value;
            else if (key == "idx")
                record->index = value.toInt();
            else
                qFatal("unknown fixture key %s", qPrintable(key));
        }
        // The map entry is made first because the move leaves record null. The pointer stays good
        // afterwards: moving a unique_ptr, or growing the vector, does not move the Character it
        // owns.
        map.insert(record->id, record.get());
        records.push_back(std::move(record));
    }

    // Drops the map entry and then destroys the character. The id must be in the map, or no owner
    // matches and erase would be given end().
    void removeRecord(const QString &id)
    {
        Character *record = map.take(id);
        records.erase(std::find_if(records.begin(), records.end(),
                                   [&](const auto &owned) { return owned.get() == record; }));
    }

    // Plain pointers by id; records below owns the characters they point to, so the two must be
    // changed together.
    CharacterMap map;
    std::vector<std::unique_ptr<Character>> records;
};

// "Kind id,id", sorted, for comparing against a table.
QStringList summary(const QList<Problem> &problems)
{
    // Kinds are printed by their enumerator names, so renaming a kind means changing the expected
    // strings in the tables too.
    const QMetaEnum kinds = QMetaEnum::fromType<Problem::Kind>();
    QStringList lines;
    for (const Problem &problem : problems) {
        // Details are left out, so two problems of one kind with the same ids give two equal
        // lines. That is why a table may list "UnknownReference a_1" three times.
        lines << QStringLiteral("%1 %2").arg(kinds.valueToKey(int(problem.kind)),
                                             problem.characterIds().join(QLatin1Char(',')));
    }
    // Sorting frees the tables from the checker's own order; the random test compares the
    // unsummarised lists and so covers order as well.
    lines.sort();
    return lines;
}

// Checks the whole map with a new checker that has no earlier state to lean on. The outside ids go
// in before checkAll(), so that references to them are judged correctly in that one pass.
QList<Problem> fullCheck(const CharacterMap &map, const QSet<QString> &outside)
{
    ProblemChecker checker(map);
    checker.setOutsideIds(outside);
    checker.checkAll();
    return checker.problems();
}

} // namespace

void TestChecks::calendar_data()
{
    QTest::addColumn<QString>("text");
    // Qt Test matches the type of each streamed value against its column, hence the explicit
    // qint64 around the plain numbers.
    QTest::addColumn<qint64>("value");

    const qint64 invalid = GameCalendar::invalid;
    // The expected value is year * 10000 + month * 100 + day: 1066 * 10000 + 9 * 100 + 15 =
    // 10660915. Dates in this form compare as numbers in calendar order.
    QTest::newRow("ordinary") << "1066.9.15" << qint64(10660915);
    QTest::newRow("leading zeros") << "1066.09.05" << qint64(10660905);
    // Year 0 is accepted and leaves just month and day: 1 * 100 + 1 = 101.
    QTest::newRow("year zero") << "0.1.1" << qint64(101);
    QTest::newRow("31 January") << "1066.1.31" << qint64(10660131);
    QTest::newRow("28 February") << "1066.2.28" << qint64(10660228);
    // 1068 is divisible by four, yet the day is refused: February has 28 days in this calendar
    // whatever the year.
    QTest::newRow("29 February in a leap year") << "1068.2.29" << invalid;
    QTest::newRow("31 April") << "1066.4.31" << invalid;
    QTest::newRow("31 December") << "1066.12.31" << qint64(10661231);
    QTest::newRow("month 13") << "1066.13.1" << invalid;
    QTest::newRow("month 0") << "1066.0.1" << invalid;
    QTest::newRow("day 0") << "1066.8.0" << invalid;
    QTest::newRow("year and month only") << "1066.9" << invalid;
    QTest::newRow("trailing point") << "1068.8." << invalid;
    QTest::newRow("four parts") << "1066.9.15.1" << invalid;
    QTest::newRow("negative year") << "-5.1.1" << invalid;
    QTest::newRow("space") << "1066.9.15 " << invalid;
    QTest::newRow("words") << "wrong.date.format" << invalid;
    // The year exceeds a 32-bit int, though the combined value would still fit in qint64; the
    // expected result is invalid, not a wrapped number.
    QTest::newRow("year too long") << "12345678901.1.1" << invalid;
}

void TestChecks::calendar()
{
    QFETCH(QString, text);
    QFETCH(qint64, value);
    QCOMPARE(GameCalendar::dateValue(text), value);
}

void TestChecks::problems_data()
{
    QTest::addColumn<QStringList>("characters");
    QTest::addColumn<QStringList>("outside");
    QTest::addColumn<QStringList>("expected");

    // Later rows count from these dates: the father dies on 1100.1.1 and the mother on 1100.5.1,
    // so changing either shifts the limits those rows probe.
    const QString father = QStringLiteral("capet_1 b=1040.1.1 d=1100.1.1");
    const QString mother = QStringLiteral("capet_2 b=1045.1.1 d=1100.5.1 sex=female");
    const auto child = [](const QString &birth) {
        return QStringLiteral("capet_3 b=%1 f=capet_1 m=capet_2").arg(birth);
    };

    QTest::newRow("a sound family")
        << QStringList{father + " sp=capet_2", mother + " sp=capet_1", child("1070.6.1")}
        << QStringList() << QStringList();

    // errors
    QTest::newRow("two characters with one script id")
        << QStringList{"capet_1", "hugh dyn=capet idx=1", "valois_1"} << QStringList()
        << QStringList{"DuplicateScriptId capet_1,hugh"};
    // Father, mother and spouse give one problem apiece. The spouse a_9 is listed twice but
    // reported once, making three problems and not four.
    QTest::newRow("references to no one")
        << QStringList{"a_1 f=a_7 m=a_8 sp=a_9,a_9"} << QStringList()
        << QStringList{"UnknownReference a_1", "UnknownReference a_1", "UnknownReference a_1"};
    QTest::newRow("references to characters from outside")
        << QStringList{"a_1 b=1060.1.1 f=ext_1 m=ext_2 sp=ext_3"}
        << QStringList{"ext_1", "ext_2", "ext_3"} << QStringList();
    // Covers a birth and a death that do not exist and a birth that lacks its day. A bad date is
    // reported as such and leads to no further problem here.
    QTest::newRow("29 February and 31 April")
        << QStringList{"a_1 b=1068.2.29", "a_2 d=1100.4.31", "a_3 b=1066.9"} << QStringList()
        << QStringList{"InvalidDate a_1", "InvalidDate a_2", "InvalidDate a_3"};
    QTest::newRow("death before birth") << QStringList{"a_1 b=1066.9.15 d=1066.9.14"}
                                        << QStringList() << QStringList{"DeathBeforeBirth a_1"};
    // One day before the father's birth is enough. The child is then reported as born before the
    // parent and not also as having a young parent.
    QTest::newRow("born before the father")
        << QStringList{"a_1 b=1066.1.1", "a_2 b=1065.12.31 f=a_1"} << QStringList()
        << QStringList{"BornBeforeParent a_2,a_1"};
    // A father may be dead for up to a year: 1100.1.1 plus one year is 1101.1.1, so 1101.1.2 is
    // the first day too late. The mother, dead since 1100.5.1, is reported separately.
    QTest::newRow("born a year and a day after the father's death")
        << QStringList{father, mother, child("1101.1.2")} << QStringList()
        << QStringList{"BornAfterFatherDeath capet_3,capet_1",
                       "BornAfterMotherDeath capet_3,capet_2"};
    // The last permitted day, exactly one year after the death on 1100.1.1.
    QTest::newRow("born within a year of the father's death")
        << QStringList{father, "capet_3 b=1101.1.1 f=capet_1"} << QStringList() << QStringList();
    // A mother gets no such year: she dies on 1100.5.1 and a birth on 1100.5.2 is already a
    // problem, while the next row allows the day itself.
    QTest::newRow("born the day after the mother's death")
        << QStringList{mother, "capet_3 b=1100.5.2 m=capet_2"} << QStringList()
        << QStringList{"BornAfterMotherDeath capet_3,capet_2"};
    QTest::newRow("born the day the mother dies")
        << QStringList{mother, "capet_3 b=1100.5.1 m=capet_2"} << QStringList() << QStringList();
    QTest::newRow("their own father")
        << QStringList{"a_1 f=a_1"} << QStringList() << QStringList{"OwnAncestor a_1"};
    // The loop is one problem naming its three members, and a_4 is left out because it descends
    // from the loop without being part of it. a_3 is female so that being a_2's mother adds no
    // MaleMother.
    QTest::newRow("a loop of three with a child hanging off it")
        << QStringList{"a_1 f=a_2", "a_2 m=a_3", "a_3 f=a_1 sex=female", "a_4 f=a_1"}
        << QStringList() << QStringList{"OwnAncestor a_1,a_2,a_3"};
    QTest::newRow("two loops") << QStringList{"a_1 f=a_2", "a_2 f=a_1", "b_1 f=b_2", "b_2 f=b_1"}
                               << QStringList()
                               << QStringList{"OwnAncestor a_1,a_2", "OwnAncestor b_1,b_2"};
    // a_2 gives no sex at all and counts as male, which is what makes it a wrong mother.
    QTest::newRow("a female father and a male mother")
        << QStringList{"a_1 sex=female", "a_2", "a_3 f=a_1 m=a_2"} << QStringList()
        << QStringList{"FemaleFather a_3,a_1", "MaleMother a_3,a_2"};
    QTest::newRow("sex other than exactly female is male")
        << QStringList{"a_1 sex=Female", "a_3 m=a_1"} << QStringList()
        << QStringList{"MaleMother a_3,a_1"};
    QTest::newRow("two education traits")
        << QStringList{"a_1 t=brave,d_e_3,bossy,i_e_1", "a_2 t=e_m_p_2,l_e_1",
                       "a_3 t=s_e_2,curious"}
        << QStringList() << QStringList{"TwoEducations a_1", "TwoEducations a_2"};
    // Good and bad grades belong to one family, so beauty_good_1 clashes with beauty_bad_2. a_3
    // passes with one grade from each of three families.
    QTest::newRow("two grades of one congenital family")
        << QStringList{"a_1 t=beauty_good_1,beauty_bad_2",
                       "a_2 t=intellect_good_1,intellect_good_3",
                       "a_3 t=beauty_good_1,intellect_bad_1,physique_good_2,albino"}
        << QStringList() << QStringList{"TwoCongenitalGrades a_1", "TwoCongenitalGrades a_2"};
    // Without a written date the marriage falls on the younger spouse's sixteenth birthday:
    // 1062.1.1 plus 16 years is 1078.1.1. a_1 died the day before and is reported; a_4 dies on
    // that very day and is not. Each spouse names the other, yet the pair is reported once.
    QTest::newRow("married after a death")
        << QStringList{"a_1 b=1060.1.1 d=1077.12.31 sp=a_2", "a_2 b=1062.1.1 sex=female sp=a_1",
                       "a_3 b=1060.1.1 sp=a_4", "a_4 b=1062.1.1 d=1078.1.1 sex=female sp=a_3"}
        << QStringList() << QStringList{"MarriageAfterDeath a_1,a_2"};
    // a_1 has no birth, so no sixteenth birthday can date the marriage.
    QTest::newRow("a marriage without a birth date")
        << QStringList{"a_1 sp=a_2", "a_2 b=1062.1.1 sex=female sp=a_1"} << QStringList()
        << QStringList{"UndatedMarriage a_1,a_2"};

    // warnings
    QTest::newRow("a father younger than 14")
        << QStringList{"a_1 b=1060.1.2", "a_2 b=1074.1.1 f=a_1", "a_3 b=1074.1.2 f=a_1"}
        << QStringList() << QStringList{"YoungParent a_2,a_1"};
    // 1000.1.1 plus 110 years is 1110.1.1: dying on that day passes, dying one day later is
    // reported.
    QTest::newRow("over 110 at death")
        << QStringList{"a_1 b=1000.1.1 d=1110.1.2", "a_2 b=1000.1.1 d=1110.1.1"} << QStringList()
        << QStringList{"OldAtDeath a_1"};
    // The latest death, 1110.1.2, serves as the present day for those without a death date. a_1 is
    // then 110 years and a day old, while a_2, born a day later, is exactly 110 and passes.
    QTest::newRow("alive at over 110 by the latest death")
        << QStringList{"a_1 b=1000.1.1", "a_2 b=1000.1.2", "a_3 b=1100.1.1 d=1110.1.2"}
        << QStringList() << QStringList{"OldAlive a_1"};
    // No one dies here, so the latest marriage sets the present day: a_3 turns sixteen on
    // 1110.1.2, one day past a_1's 110 years.
    QTest::newRow("alive at over 110 by the latest marriage")
        << QStringList{"a_1 b=1000.1.1", "a_2 b=1080.1.1 sp=a_3", "a_3 b=1094.1.2 sp=a_2"}
        << QStringList() << QStringList{"OldAlive a_1"};
    QTest::newRow("an empty name") << QStringList{"a_1 name=", "a_2 name=Hugh"} << QStringList()
                                   << QStringList{"EmptyName a_1"};
}

void TestChecks::problems()
{
    QFETCH(QStringList, characters);
    QFETCH(QStringList, outside);
    QFETCH(QStringList, expected);

    const Sheet sheet(characters);
    ProblemChecker checker(sheet.map);
    checker.setOutsideIds(QSet<QString>(outside.cbegin(), outside.cend()));
    checker.checkAll();
    const QList<Problem> problems = checker.problems();
    // summary() returns sorted lines, so the rows can list their problems in whatever order reads
    // best.
    expected.sort();
    QCOMPARE(summary(problems), expected);

    // Recounts the errors from the list and takes the rest as warnings, which ties the checker's
    // two counters to the problems it hands out.
    const auto errors = std::count_if(problems.cbegin(), problems.cend(), [](const Problem &p) {
        return p.severity() == Problem::Severity::Error;
    });
    QCOMPARE(checker.errorCount(), int(errors));
    QCOMPARE(checker.warningCount(), int(problems.size() - errors));
}

void TestChecks::fileProblems_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("message"); // of the first problem, when given

    // Writes one character block with a birth; more is placed before the birth block. born("b",
    // "1002.1.1", "female = yes") gives b = { name = N female = yes 1002.1.1 = { birth = yes } }.
    const auto born = [](const char *id, const char *date, const char *more = "") {
        return QStringLiteral("%1 = { name = N %3 %2 = { birth = yes } }\n")
            .arg(QLatin1String(id), QLatin1String(date), QLatin1String(more));
    };

    // What real files get wrong, and must still be found.
    QTest::newRow("year and month only") << born("a", "1300.1") << QStringList{"InvalidDate a"}
                                         << "The birth date 1300.1 of a does not exist in the "
                                            "game's calendar.";
    QTest::newRow("trailing point")
        << born("a", "939.1.") << QStringList{"InvalidDate a"} << QString();
    QTest::newRow("29 February") << born("a", "1099.2.29") << QStringList{"InvalidDate a"}
                                 << QString();
    QTest::newRow("day 33 of a death")
        << "a = { name = N 1000.1.1 = { birth = yes } 1041.3.33 = { death = yes } }\n"
        << QStringList{"InvalidDate a"} << QString();
    // The marriage date written in the block is judged itself; it is not quietly replaced by one
    // worked out from the births.
    QTest::newRow("day 33 of a marriage")
        << born("a", "1000.1.1", "1041.3.33 = { add_spouse = b }") + born("b", "1002.1.1")
        << QStringList{"InvalidDate a"}
        << "The marriage date 1041.3.33 of a does not exist in the game's calendar.";
    QTest::newRow("a female father and a male mother")
        << born("f", "1000.1.1", "female = yes") + born("m", "1000.1.1") +
               born("c", "1020.1.1", "father = f mother = m")
        << QStringList{"FemaleFather c,f", "MaleMother c,m"} << QString();
    QTest::newRow("death before birth")
        << "a = { name = N 1066.9.15 = { birth = yes } 1066.9.14 = { death = yes } }\n"
        << QStringList{"DeathBeforeBirth a"} << QString();
    QTest::newRow("two education traits")
        << born("a", "1000.1.1", "trait = education_diplomacy_3 trait = education_intrigue_1")
        << QStringList{"TwoEducations a"} << QString();
    // The second block is kept under the id a#2 so that both can be in the map, while the script
    // id they share stays a, as the message shows.
    QTest::newRow("the same id twice")
        << born("a", "1000.1.1") + born("b", "1000.1.1") + born("a", "1001.1.1")
        << QStringList{"DuplicateScriptId a,a#2"} << "2 characters share the script id a.";
    QTest::newRow("born more than a year after the father's death")
        << "f = { name = N 1000.1.1 = { birth = yes } 1030.1.1 = { death = yes } }\n" +
               born("c", "1031.1.2", "father = f")
        << QStringList{"BornAfterFatherDeath c,f"} << QString();
    // The written date wins over the derived one: b turns sixteen on 1018.1.1, while a still
    // lives, but the block says 1032.1.1, after the death in 1030.
    QTest::newRow("married by the block after a death")
        << "a = { name = N 1000.1.1 = { birth = yes } 1030.1.1 = { death = yes }\n"
           "\t1032.1.1 = { add_spouse = b } }\n" +
               born("b", "1002.1.1", "female = yes")
        << QStringList{"MarriageAfterDeath a,b"} << "a and b marry on 1032.1.1, after a has died.";
    QTest::newRow("one marriage written alike in both blocks, reported once")
        << "a = { name = N 1000.1.1 = { birth = yes } 1030.1.1 = { death = yes }\n"
           "\t1032.1.1 = { add_spouse = b } }\n" +
               born("b", "1002.1.1", "female = yes 1032.1.1 = { add_spouse = a }")
        << QStringList{"MarriageAfterDeath a,b"} << QString();

    // What real files do all the time, and is no problem.
    QTest::newRow("a marriage written on one side only")
        << born("a", "1000.1.1", "1020.1.1 = { add_spouse = b }") +
               born("b", "1002.1.1", "female = yes")
        << QStringList() << QString();
    // The reverse case: the spouse turns sixteen on 1041.1.1, after h's death on 1040.1.1, but the
    // block dates the marriage to 1032.1.1, when h is alive.
    QTest::newRow("married by the block before a death the writer's date is after")
        << "h = { name = N 1010.1.1 = { birth = yes } 1040.1.1 = { death = yes }\n"
           "\t1032.1.1 = { add_spouse = 40904 } }\n" +
               born("40904", "1025.1.1", "female = yes")
        << QStringList() << QString();
    // Neither has a birth, yet nothing is reported as undated because the block supplies the date.
    // born() cannot be used here, since it writes a birth.
    QTest::newRow("a marriage dated by its block, without births")
        << QStringLiteral("a = { name = N 1020.1.1 = { add_spouse = b } }\n"
                          "b = { name = N female = yes }\n")
        << QStringList() << QString();
    // Dates contain points too, so an id with one must still be read as an id, both as a block's
    // name and as a father.
    QTest::newRow("a point in an id")
        << born("armenian.000011", "1000.1.1") + born("c", "1020.1.1", "father = armenian.000011")
        << QStringList() << QString();
}

// Small character files read as the program reads them.
void TestChecks::fileProblems()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath("characters.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    file.close();
    QVERIFY(file.open(QIODevice::ReadOnly));
    CharacterFile read = CharacterFile::read(file.readAll());
    QVERIFY(read.ok());
    CharacterMap map;
    // The map points into read.characters, so the loop needs a reference, and that list must
    // neither grow nor go away while the map is in use.
    for (Character &character : read.characters)
        map.insert(character.id, &character);

    const QList<Problem> problems = fullCheck(map, {});
    expected.sort();
    QCOMPARE(summary(problems), expected);
    // first() needs a non-empty list. A failed comparison above has already left the test, so it
    // is enough that rows with a message expect at least one problem.
    if (!message.isEmpty())
        QCOMPARE(problems.first().message(), message);
}

void TestChecks::messages_data()
{
    // Ids on purpose unlike the script ids, which messages must use.
    QTest::addColumn<QStringList>("characters");
    QTest::addColumn<QString>("message");

    // A script id is the dynasty and index, or "character" and the index without a dynasty: x
    // becomes normandy_1 and y becomes character_3.
    QTest::newRow("parent") << QStringList{"x dyn=normandy idx=1 sex=female", "y idx=3 f=x"}
                            << "character_3 has normandy_1 as father, who is female.";
    QTest::newRow("unknown id") << QStringList{"x dyn=normandy idx=1 m=y"}
                                << "normandy_1 names y as mother, but no character has that id "
                                   "and it is not marked as from outside.";
    // The date is derived: y, the younger, was born on 1062.1.1 and turns sixteen on 1078.1.1.
    QTest::newRow("marriage") << QStringList{"x idx=1 b=1060.1.1 d=1070.1.1 sp=y",
                                             "y idx=2 b=1062.1.1 sp=x sex=female"}
                              << "character_1 and character_2 marry on 1078.1.1, after "
                                 "character_1 has died.";
    QTest::newRow("duplicate") << QStringList{"x idx=4", "y idx=4", "z idx=4"}
                               << "3 characters share the script id character_4.";
    // The message names the first five of the seven members and counts the remaining two.
    QTest::newRow("long loop")
        << QStringList{"a idx=1 f=b", "b idx=2 f=c", "c idx=3 f=d", "d idx=4 f=e",
                       "e idx=5 f=f", "f idx=6 f=g", "g idx=7 f=a"}
        << "character_1, character_2, character_3, character_4, character_5 and 2 others are "
           "their own ancestors.";
}

void TestChecks::messages()
{
    QFETCH(QStringList, characters);
    QFETCH(QString, message);

    const Sheet sheet(characters);
    const QList<Problem> problems = fullCheck(sheet.map, {});
    // Sheets for this test must give exactly one problem; the check also guards the call to
    // first() below.
    QCOMPARE(problems.size(), 1);
    QCOMPARE(problems.first().message(), message);
}

void TestChecks::problemIdentity_data()
{
    QTest::addColumn<QStringList>("idsA");
    QTest::addColumn<QStringList>("detailsA");
    QTest::addColumn<QStringList>("idsB");
    QTest::addColumn<QStringList>("detailsB");
    QTest::addColumn<bool>("equal");
    QTest::addColumn<bool>("aFirst");

    // A problem keeps its ids and details together: where one ends and the
    // other begins is part of what it is.
    QTest::newRow("same") << QStringList{"a", "b"} << QStringList{"x"} << QStringList{"a", "b"}
                          << QStringList{"x"} << true << false;
    // Both sides hold a, b, x in that order and differ just in where the ids end. They must be
    // unequal, and the side with the ids {a} sorts before the one with {a, b}.
    QTest::newRow("same strings, one id more")
        << QStringList{"a", "b"} << QStringList{"x"} << QStringList{"a"} << QStringList{"b", "x"}
        << false << false;
    // Ids decide before details: a sorts before b although its detail z comes after the other's a.
    QTest::newRow("ids first, details after")
        << QStringList{"a"} << QStringList{"z"} << QStringList{"b"} << QStringList{"a"} << false
        << true;
    QTest::newRow("other details") << QStringList{"a"} << QStringList{"x"} << QStringList{"a"}
                                   << QStringList{"y"} << false << true;
}

void TestChecks::problemIdentity()
{
    QFETCH(QStringList, idsA);
    QFETCH(QStringList, detailsA);
    QFETCH(QStringList, idsB);
    QFETCH(QStringList, detailsB);
    QFETCH(bool, equal);
    QFETCH(bool, aFirst);

    // The kind is fixed so that ids and details alone decide the outcome. Details are passed as a
    // braced list, hence one branch per length; a row must give one or two.
    const auto make = [](const QStringList &ids, const QStringList &details) {
        constexpr auto kind = Problem::Kind::YoungParent;
        return details.size() == 1 ? Problem(kind, ids, {details.at(0)})
                                   : Problem(kind, ids, {details.at(0), details.at(1)});
    };
    const Problem a = make(idsA, detailsA);
    const Problem b = make(idsB, detailsB);
    QCOMPARE(a == b, equal);
    QCOMPARE(a < b, aFirst);
    QCOMPARE(a.characterIds(), idsA);
    QCOMPARE(b.characterIds(), idsB);
    QCOMPARE(a.details(), detailsA);
}

void TestChecks::incrementalMatchesFullCheck_data()
{
    QTest::addColumn<quint32>("seed");
    // Records read from a file have their script id as id, and a script id
    // taken by an edit is then often another record's id.
    QTest::addColumn<bool>("idsAreScriptIds");
    // Fixed seeds make a failing row repeat exactly. Adding or reordering a random call in the
    // test changes the whole sequence for a seed.
    for (const quint32 seed : {1u, 2u, 3u, 4u, 5u, 6u})
        QTest::addRow("seed %u", seed) << seed << false;
    for (const quint32 seed : {7u, 8u, 9u, 10u})
        QTest::addRow("seed %u, ids as script ids", seed) << seed << true;
}

// Random edits of a small sheet, each rechecked with only the ids of the
// records it changed. After every step the problems must be those of a full
// check, and the reported changes must turn the old list into the new one.
void TestChecks::incrementalMatchesFullCheck()
{
    QFETCH(quint32, seed);
    QFETCH(bool, idsAreScriptIds);
    QRandomGenerator random(seed);
    // The list must not be empty, as the index is drawn from 0 up to its size minus one.
    const auto pick = [&](const QStringList &values) {
        return values.at(random.bounded(int(values.size())));
    };

    // Mixes no date, two dates the calendar refuses, and births and deaths far enough apart for
    // the age limits: 1000.1.1 to 1112.1.2 is over 110 years.
    const QStringList dates = {"",          "1000.1.1",  "1040.6.15", "1055.3.1", "1060.1.1",
                               "1070.2.28", "1075.1.1",  "1090.7.7",  "1100.1.1", "1112.1.2",
                               "1130.5.5",  "1068.2.29", "1066.9"};
    const QStringList dynasties = {"", "capet", "valois", "de.lacy"};
    const QStringList traits = {"brave",         "d_e_3",        "i_e_1",           "e_m_p_2",
                                "beauty_good_1", "beauty_bad_2", "intellect_good_1"};
    QSet<QString> outside;
    // No record gets one of these ids, so a reference to one is unknown unless the outside set
    // currently holds it.
    const QStringList strangers = {"ext_1", "ext_2", "gone_1"};

    Sheet sheet({});
    // Counts up and is not reset, so a removed record's id is not given out again.
    int nextId = 1;
    const auto newRecord = [&] {
        if (idsAreScriptIds) {
            const int index = nextId++;
            const QString dynasty = pick(dynasties);
            const QString id = QStringLiteral("%1_%2").arg(
                dynasty.isEmpty() ? QStringLiteral("character") : dynasty, QString::number(index));
            // Index and dynasty follow the id exactly, so id and script id agree until an edit
            // changes one of the two fields.
            sheet.add(QStringLiteral("%1 idx=%2 dyn=%3").arg(id).arg(index).arg(dynasty));
            return id;
        }
        const QString id = QStringLiteral("c_%1").arg(nextId++);
        // An id such as c_7 would otherwise imply dynasty c and index 7. Indexes 1 to 8 with four
        // dynasties allow 32 script ids, so among 30 records duplicates are common.
        sheet.add(QStringLiteral("%1 idx=%2 dyn=%3")
                      .arg(id)
                      .arg(random.bounded(1, 9))
                      .arg(pick(dynasties)));
        return id;
    };
    for (int i = 0; i < 30; ++i)
        newRecord();

    // One checker lives through all the steps and must carry its results forward; later calls give
    // it ids, not a new map.
    ProblemChecker checker(sheet.map);
    checker.checkAll();
    // Stands for a list kept by a caller that sees nothing but the reported changes. It is not
    // refreshed from the checker again.
    QList<Problem> shown = checker.problems();

    for (int step = 0; step < 1500; ++step) {
        const QStringList ids = sheet.map.keys();
        const QString id = pick(ids);
        const auto someone = [&]() -> QString {
            // Mostly close neighbours, so that long lines of descent and loops
            // through them are common; sometimes ids that name no one.
            if (random.bounded(8) == 0)
                return pick(strangers);
            // Now and then the record itself, to produce people who are their own parent or
            // spouse.
            if (random.bounded(16) == 0)
                return id;
            // An offset of 1 to 4 either way. Clamping keeps it inside the list, so the first id
            // with offset -3 yields the first id again.
            const int step = random.bounded(1, 5) * (random.bounded(2) ? 1 : -1);
            const int at = int(ids.indexOf(id)) + step;
            return ids.at(std::clamp(at, 0, int(ids.size()) - 1));
        };
        Character &record = *sheet.map.value(id);
        // Holds the ids of the records this step edits. Others whose problems change as a result
        // are deliberately not listed; finding them is the checker's task.
        QStringList touched{id};
        ProblemChecker::Changes changes;

        switch (random.bounded(15)) {
        case 0:
            record.birth = pick(dates);
            break;
        case 1:
            record.death = pick(dates);
            break;
        case 2:
            record.fatherId = random.bounded(3) == 0 ? QString() : someone();
            break;
        case 3:
            record.motherId = random.bounded(3) == 0 ? QString() : someone();
            break;
        case 4: {
            // Marry, mostly both ways as the tree does.
            const QString spouse = someone();
            record.spouseIds.append(spouse);
            // Three times in four the spouse is edited too and must then be listed as touched;
            // otherwise the marriage stays one-sided.
            if (sheet.map.contains(spouse) && random.bounded(4) != 0) {
                sheet.map.value(spouse)->spouseIds.append(id);
                touched << spouse;
            }
            break;
        }
        case 5:
            // Removes the link from this side alone, so a marriage entered on both sides becomes
            // one-sided.
            if (!record.spouseIds.isEmpty())
                record.spouseIds.removeAt(random.bounded(int(record.spouseIds.size())));
            break;
        case 6:
            record.sex = record.sex.isEmpty() ? QStringLiteral("female") : QString();
            break;
        case 7:
            // Changes the script id, which can create or end a clash with records that are not
            // touched.
            record.dynasty = pick(dynasties);
            break;
        case 8:
            record.index = random.bounded(1, 9);
            break;
        case 9:
            record.name = record.name.isEmpty() ? QStringLiteral("Hugh") : QString();
            break;
        case 10: {
            const QString trait = pick(traits);
            if (record.traits.contains(trait))
                record.traits.removeAll(trait);
            else
                record.traits.append(trait);
            break;
        }
        case 11:
            // The picked record is unchanged in this case, so the new id replaces it instead of
            // joining it.
            touched = {newRecord()};
            break;
        case 12:
            // Keeps at least five records so that pick() has ids to choose from. After a removal
            // the id stays in touched, which is how the checker learns that the record is gone;
            // record must not be used from then on.
            if (ids.size() > 5)
                sheet.removeRecord(id);
            break;
        case 14: {
            // Married in a block of the record's text, as a file writes it,
            // the spouse written by id.
            const QString spouse = someone();
            // A new source replaces the earlier one and its marriages, while spouseIds keeps the
            // earlier spouses. The date picked may be empty or one the calendar refuses.
            auto source = std::make_shared<CharacterSource>();
            source->marriages.append({spouse, pick(dates)});
            record.source = std::move(source);
            record.spouseIds.append(spouse);
            break;
        }
        case 13: {
            const QString stranger = pick(strangers);
            if (outside.contains(stranger))
                outside.remove(stranger);
            else
                outside.insert(stranger);
            // setOutsideIds() returns its own changes. Clearing touched skips the recheck below,
            // which would overwrite them.
            touched.clear();
            changes = checker.setOutsideIds(outside);
            break;
        }
        }
        if (!touched.isEmpty())
            changes = checker.recheck(touched);

        const QList<Problem> expected = fullCheck(sheet.map, outside);
        const QList<Problem> problems = checker.problems();
        // Compared by hand first so that a failure can log the step and its ids. The summaries
        // then give a readable difference, and the full lists catch one that lies just in the
        // details or the order.
        if (problems != expected) {
            qWarning("step %d, touched %s", step, qPrintable(touched.join(QLatin1Char(' '))));
            QCOMPARE(summary(problems), summary(expected));
            QCOMPARE(problems, expected);
        }

        // Each problem reported as removed must be in the old list; one that was not there fails
        // the test at once.
        for (const Problem &problem : std::as_const(changes.removed))
            QVERIFY(shown.removeOne(problem));
        shown.append(changes.added);
        // Appending breaks the order, and the expected list is in sorted order, so the lists can
        // be compared only after sorting.
        std::sort(shown.begin(), shown.end());
        QCOMPARE(shown, expected);

        // The checker's counters are carried through the edits, so they are measured against a
        // fresh count after each step.
        const auto errors = std::count_if(expected.cbegin(), expected.cend(), [](const Problem &p) {
            return p.severity() == Problem::Severity::Error;
        });
        QCOMPARE(checker.errorCount(), int(errors));
        QCOMPARE(checker.warningCount(), int(expected.size() - errors));
    }
}

// Runs the tests without a GUI application. The moc file is included below because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestChecks)
#include "tst_checks.moc"
