// The rules of links, on records alone: who may become whose parent, and a
// spouse listed once.
#include "characters/character.h"
#include "characters/linkrules.h"

#include <QTest>

#include <deque>

class TestLinkRules : public QObject
{
    Q_OBJECT

private slots:
    void checkParent_data();
    void checkParent();
    void spousesOnce();
};

namespace {

// Records from "id:father:mother" words ("f" after the id for a woman:
// "id/f:father:mother"); ids no word adds come from outside.
struct Records
{
    // Splits "c:p:m" into id c, father p and mother m. In "g::d" the empty middle part stays, so g
    // gets no father and d as its mother; parts left out, as in plain "c", come back from value()
    // as empty strings.
    explicit Records(const QString &text)
    {
        for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
            const QStringList parts = word.split(u':');
            Character &record = held.emplace_back();
            record.id = parts.at(0).section(u'/', 0, 0);
            record.fixedScriptId = record.id;
            if (parts.at(0).endsWith(QLatin1String("/f")))
                record.sex = QStringLiteral("female");
            record.fatherId = parts.value(1);
            record.motherId = parts.value(2);
            map.insert(record.id, &record);
        }
    }
    // The map keeps addresses of these records. A deque leaves its earlier elements in place when
    // emplace_back() adds one, where a vector could move them and leave those pointers dangling.
    std::deque<Character> held;
    CharacterMap map;
};

} // namespace

void TestLinkRules::checkParent_data()
{
    QTest::addColumn<QString>("records");
    QTest::addColumn<QString>("child");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("replaced");

    using L = LinkRules::ParentLink;
    QTest::newRow("no parent yet") << "c p"
                                   << "c"
                                   << "p" << int(L::Sets) << "";
    QTest::newRow("the same father") << "c:p p"
                                     << "c"
                                     << "p" << int(L::Unchanged) << "";
    QTest::newRow("another father") << "c:p p q"
                                    << "c"
                                    << "q" << int(L::Replaces) << "p";
    QTest::newRow("a father from outside") << "c:x q"
                                           << "c"
                                           << "q" << int(L::Replaces) << "x";
    QTest::newRow("a mother beside the father") << "c:p p m/f"
                                                << "c"
                                                << "m" << int(L::Sets) << "";
    QTest::newRow("another mother") << "c:p:m p m/f n/f"
                                    << "c"
                                    << "n" << int(L::Replaces) << "m";
    QTest::newRow("oneself") << "c"
                             << "c"
                             << "c" << int(L::MakesLoop) << "";
    QTest::newRow("one's child") << "c k:c"
                                 << "c"
                                 << "k" << int(L::MakesLoop) << "";
    // g names d as mother and d names c as father, so the walk up from g must follow both fields
    // to reach c.
    QTest::newRow("one's grandchild through a mother") << "c d/f:c g::d"
                                                       << "c"
                                                       << "g" << int(L::MakesLoop) << "";
    // b and c are both children of a, and k is a child of b, so c is not above k: no loop, though
    // the replaced father a is k's grandfather.
    QTest::newRow("a nephew, over the father") << "a b:a c:a k:b"
                                               << "c"
                                               << "k" << int(L::Replaces) << "a";
    // A loop the file holds already ends the walk.
    QTest::newRow("above a loop") << "c x:y y:x"
                                  << "c"
                                  << "x" << int(L::Sets) << "";
    // From z the walk goes to x and then to y, the child itself, before the loop can close.
    QTest::newRow("into a loop") << "x:y y:x z:x"
                                 << "y"
                                 << "z" << int(L::MakesLoop) << "";
}

void TestLinkRules::checkParent()
{
    QFETCH(QString, records);
    QFETCH(QString, child);
    QFETCH(QString, parent);
    QFETCH(int, outcome);
    QFETCH(QString, replaced);
    Records r(records);
    // Both ids need a record here, as a missing one would give a null pointer to dereference; ids
    // from outside stand only in the father and mother fields.
    const LinkRules::ParentLink link =
        LinkRules::checkParent(r.map, *r.map.value(child), *r.map.value(parent));
    QCOMPARE(int(link.outcome), outcome);
    QCOMPARE(link.replaced, replaced);

    // Set anyway (as after a Replace), the field by sex takes it.
    Character changed = *r.map.value(child);
    // This runs for the loop rows too: setParent() is expected to store the parent even then, and
    // the verdict is left to checkParent(). The copy keeps the record in r as the row wrote it.
    LinkRules::setParent(changed, *r.map.value(parent));
    QCOMPARE(r.map.value(parent)->sex.isEmpty() ? changed.fatherId : changed.motherId, parent);
}

void TestLinkRules::spousesOnce()
{
    Character a, b;
    a.id = QStringLiteral("a");
    b.id = QStringLiteral("b");
    QVERIFY(LinkRules::marry(a, b));
    // With the pair named the other way round both lists are already complete, so nothing is added
    // and the answer is false.
    QVERIFY(!LinkRules::marry(b, a));
    QCOMPARE(a.spouseIds, QStringList{"b"});
    QCOMPARE(b.spouseIds, QStringList{"a"});
    b.spouseIds.clear();
    QVERIFY(LinkRules::marry(a, b)); // the side that lacks it
    QCOMPARE(a.spouseIds, QStringList{"b"});
    QCOMPARE(b.spouseIds, QStringList{"a"});

    // x and y come twice; the first of each stays in its place. The second call finds no repeats
    // and returns false.
    QStringList typed{"x", "y", "x", "z", "y"};
    QVERIFY(LinkRules::keepSpousesOnce(typed));
    QCOMPARE(typed, QStringList({"x", "y", "z"}));
    QVERIFY(!LinkRules::keepSpousesOnce(typed));
}

QTEST_GUILESS_MAIN(TestLinkRules)
#include "tst_linkrules.moc"
