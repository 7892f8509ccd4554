/*
 * Tests how the problem list model words its totals and keeps its rows in step with a checker.
 * Records live in a map of plain pointers that the checker and the model share, so an edit to a
 * record is visible to both. The checker's full list fills the model once; after that each edit is
 * rechecked and the result applied to the model, which must then equal the checker's list. A last
 * test changes a record without any recheck, to show that rows read it when asked.
 */
#include "characters/character.h"
#include "checks/problemchecker.h"
#include "checks/problemlistmodel.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

// Qt Test runs the private slots as tests; a slot ending in _data fills the table for its
// namesake, which then runs once per row.
class TestProblemListModel : public QObject
{
    Q_OBJECT

private slots:
    void summary_data();
    void summary();
    void rowsFollowTheChecker_data();
    void rowsFollowTheChecker();
    void rowsShowCurrentScriptIds();
};

void TestProblemListModel::summary_data()
{
    QTest::addColumn<int>("errors");
    QTest::addColumn<int>("warnings");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << 0 << 0 << "No problems";
    QTest::newRow("one error") << 1 << 0 << "Problems: 1 error";
    QTest::newRow("one warning") << 0 << 1 << "Problems: 1 warning";
    // Each count picks its own singular or plural, and a zero count is left out: 2 and 1 give "2
    // errors, 1 warning", 0 and 1 just "1 warning".
    QTest::newRow("both") << 2 << 1 << "Problems: 2 errors, 1 warning";
    QTest::newRow("many") << 1 << 12 << "Problems: 1 error, 12 warnings";
}

void TestProblemListModel::summary()
{
    QFETCH(int, errors);
    QFETCH(int, warnings);
    QFETCH(QString, text);
    QCOMPARE(ProblemListModel::summary(errors, warnings), text);
}

void TestProblemListModel::rowsFollowTheChecker_data()
{
    QTest::addColumn<quint32>("seed");
    // Fixed seeds repeat the same edits on every run, and the row name tells which sequence
    // failed.
    for (const quint32 seed : {1u, 2u, 3u})
        QTest::addRow("seed %u", seed) << seed;
}

// Random edits applied to the model as the checker reports them: the rows
// are always the checker's full list, counted alike, and the model never
// falls back to a reset. The model tester checks every signal on the way.
void TestProblemListModel::rowsFollowTheChecker()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    const QStringList dates = {"",         "1000.1.1",  "1040.6.15", "1060.1.1",
                               "1100.1.1", "1068.2.29", "1130.5.5"};
    const QStringList names = {"", "Anna", "Bero"};

    // Owns the records; the map holds bare pointers, which stay valid as the vector grows because
    // each record has its own heap allocation.
    std::vector<std::unique_ptr<Character>> records;
    CharacterMap map;
    for (int i = 1; i <= 12; ++i) {
        auto record = std::make_unique<Character>();
        record->id = QStringLiteral("c_%1").arg(i);
        record->index = i;
        record->name = QStringLiteral("C%1").arg(i);
        // Must come before the move below, which leaves record null.
        map.insert(record->id, record.get());
        records.push_back(std::move(record));
    }
    const QStringList ids = map.keys();
    const auto pick = [&](const QStringList &from) {
        return from.at(random.bounded(int(from.size())));
    };

    ProblemChecker checker(map);
    checker.checkAll();
    ProblemListModel model(map);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setProblems(checker.problems());
    // Created after the first fill, so only resets caused by the edits are counted.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    for (int step = 0; step < 400; ++step) {
        Character &record = *map.value(pick(ids));
        QStringList touched{record.id};
        switch (random.bounded(6)) {
        case 0:
            record.birth = pick(dates);
            break;
        case 1:
            record.death = pick(dates);
            break;
        case 2:
            // Two times in three a random id, possibly the record's own; otherwise the link is
            // cleared.
            record.fatherId = random.bounded(3) ? pick(ids) : QString();
            break;
        case 3:
            // The id "nobody" is not in the map, so this branch makes a dangling reference.
            record.motherId = random.bounded(3) ? pick(ids) : QStringLiteral("nobody");
            break;
        case 4:
            record.sex = random.bounded(2) ? QStringLiteral("female") : QString();
            break;
        case 5:
            record.name = pick(names);
            break;
        }
        // Only the edited record is named, though its edit can also affect problems of records
        // that refer to it.
        model.apply(checker.recheck(touched));
        QCOMPARE(model.problems(), checker.problems());
        QCOMPARE(model.errorCount(), checker.errorCount());
        QCOMPARE(model.warningCount(), checker.warningCount());
        QCOMPARE(model.rowCount(), int(checker.problems().size()));
    }
    QCOMPARE(resets.count(), 0);
}

// A problem keeps its row while the character it names gets a new script
// id from its dynasty; the row names it as the script now does.
void TestProblemListModel::rowsShowCurrentScriptIds()
{
    Character child;
    child.id = "c_1";
    child.index = 1;
    child.name = "Child";
    child.motherId = "nobody_9";
    CharacterMap map{{child.id, &child}};
    ProblemListModel model(map);
    ProblemChecker checker(map);
    checker.checkAll();
    model.setProblems(checker.problems());
    QCOMPARE(model.rowCount(), 1);
    const QModelIndex row = model.index(0);
    QCOMPARE(row.data(ProblemListModel::ScriptIdsRole).toStringList(), QStringList{"character_1"});
    QCOMPARE(row.data(ProblemListModel::SeverityRole).value<Problem::Severity>(),
             Problem::Severity::Error);
    QVERIFY(row.data().toString().startsWith("character_1: "));

    // Neither recheck nor apply follows, so the index taken above stays valid and the new prefix
    // can only come from reading the record afresh.
    child.dynasty = "capet";
    QCOMPARE(row.data(ProblemListModel::ScriptIdsRole).toStringList(), QStringList{"capet_1"});
    QVERIFY(row.data().toString().startsWith("capet_1: "));
}

// The model needs no widgets, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestProblemListModel)
#include "tst_problemlistmodel.moc"
