/*
 * Checks how the next free id is derived from ids already in use. The first pair of functions
 * continues the pattern of a given model id; the second builds character records and checks which
 * of them supplies the pattern. In both, an empty string means there is no numbered id to
 * continue.
 */
#include "characters/idpattern.h"

#include <QTest>

#include <deque>

// Numbering characters added to a file the way the file numbers its own.
class TestIdPattern : public QObject
{
    Q_OBJECT

private slots:
    void next_data();
    void next();
    void nextFileId_data();
    void nextFileId();
};

void TestIdPattern::next_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("next");
    QTest::newRow("numeric: after the largest")
        << "10013" << QStringList({"10013", "10014", "930"}) << QStringList() << "10015";
    // 20000 and 10020 are larger, but they belong to the prefixes baux_ and 5005_, so the plain
    // numbers go on from 10014.
    QTest::newRow("numeric: prefixed ids apart")
        << "10014" << QStringList({"10014", "baux_20000", "5005_10020"}) << QStringList()
        << "10015";
    QTest::newRow("zero padding kept")
        << "baux_0095" << QStringList({"baux_0095", "baux_0096"}) << QStringList() << "baux_0097";
    QTest::newRow("padding outgrown")
        << "baux_0999" << QStringList({"baux_0999"}) << QStringList() << "baux_1000";
    // xbaux_0300 ends in the text baux_0300; the whole prefix has to match, or the answer would be
    // baux_0301.
    QTest::newRow("other prefixes apart")
        << "baux_0096" << QStringList({"baux_0096", "orange_0200", "xbaux_0300"}) << QStringList()
        << "baux_0097";
    // Numbers are compared by value: as text, 3 would sort after 12 and give normandy_4.
    QTest::newRow("no padding") << "normandy_3" << QStringList({"normandy_3", "normandy_12"})
                                << QStringList() << "normandy_13";
    // The taken ids are not in the list and are known only through the callback, so 10015 and
    // 10016 are tried and passed over.
    QTest::newRow("taken ids skipped")
        << "10014" << QStringList({"10014"}) << QStringList({"10015", "10016"}) << "10017";
    QTest::newRow("no number") << "tovald" << QStringList({"tovald", "10014"}) << QStringList()
                               << "";
}

void TestIdPattern::next()
{
    QFETCH(QString, model);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, taken);
    QFETCH(QString, next);
    QCOMPARE(IdPattern::next(model, ids, [&](const QString &id) { return taken.contains(id); }),
             next);
}

void TestIdPattern::nextFileId_data()
{
    // Records as "<id as written>" (read from a file) or "sheet:<index>"
    // (made on the sheet, without a dynasty); the active one marked with *.
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QString>("next");
    QTest::newRow("a sheet of its own") << QStringList({"sheet:1", "*sheet:2"}) << "";
    // baux_0096 comes later in the list, but the active record's own pattern goes first.
    QTest::newRow("the active one's pattern")
        << QStringList({"baux_0095", "*10014", "baux_0096"}) << "10015";
    QTest::newRow("active made on the sheet: the last read")
        << QStringList({"10014", "baux_0096", "*sheet:3"}) << "baux_0097";
    QTest::newRow("active without a number: the last read with one")
        << QStringList({"10014", "*tovald"}) << "10015";
    // The sheet record's id is character_2, which does end in a number, yet it gives no pattern
    // because it was not read from a file.
    QTest::newRow("no id read with a number") << QStringList({"tovald", "*sheet:2"}) << "";
}

void TestIdPattern::nextFileId()
{
    QFETCH(QStringList, records);
    QFETCH(QString, next);
    // The list, the map and the active pointer all point into this container. A deque keeps its
    // elements in place when it grows at the end, where a vector could move them and leave those
    // pointers dangling.
    std::deque<Character> held;
    QList<Character *> list;
    CharacterMap map;
    const Character *active = nullptr;
    // Taken by value because the leading * is cut off below.
    for (QString entry : records) {
        const bool isActive = entry.startsWith(u'*');
        if (isActive)
            entry.remove(0, 1);
        Character &record = held.emplace_back();
        if (entry.startsWith(QLatin1String("sheet:"))) {
            record.index = entry.mid(6).toInt();
            record.id = QStringLiteral("character_%1").arg(record.index);
        } else {
            // Only records read from a file get a fixedScriptId; those made on the sheet keep the
            // default and get an index instead.
            record.id = record.fixedScriptId = entry;
        }
        list.append(&record);
        map.insert(record.id, &record);
        if (isActive)
            active = &record;
    }
    QCOMPARE(IdPattern::nextFileId(list, active, map), next);
}

QTEST_GUILESS_MAIN(TestIdPattern)
#include "tst_idpattern.moc"
