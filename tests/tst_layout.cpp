#include "characters/character.h"
#include "layout/coordinates.h"
#include "layout/familygraph.h"
#include "layout/layering.h"
#include "layout/linegeometry.h"
#include "layout/samplefamilies.h"
#include "layout/treelayout.h"

#include <QHash>
#include <QRectF>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace TreeLayout;

class TestLayout : public QObject
{
    Q_OBJECT

private slots:
    void graphDropsBadLinks();
    void birthOrder_data();
    void birthOrder();
    void layers_data();
    void layers();
    void arrangeFollowsTheRules_data();
    void arrangeFollowsTheRules();
    void childrenUnderTheirParents();
    void badDataEnds_data();
    void badDataEnds();
    void crossings_data();
    void crossings();
    void lineThroughToken();
    void generatedTrees_data();
    void generatedTrees();
    void familiesPacked_data();
    void familiesPacked();
};

namespace {

const QSizeF token(100, 50);
const qreal pitch = token.height() + rowGap;

// A family in one line of text, words apart: "id:father:mother:birth" adds
// a person (trailing parts may be left out), "a=b" marries two of them.
// Persons come first, so links may name persons further on; a name that no
// word adds is a missing reference.
FamilyGraph fixture(const QString &text)
{
    FamilyGraph graph(token);
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    for (const QString &word : words) {
        if (!word.contains(u'=')) {
            const QStringList parts = word.split(u':');
            graph.addPerson(parts.at(0), parts.value(3));
        }
    }
    for (const QString &word : words) {
        if (word.contains(u'=')) {
            graph.addSpouses(word.section(u'=', 0, 0), word.section(u'=', 1, 1));
        } else {
            const QStringList parts = word.split(u':');
            graph.setParents(parts.at(0), parts.value(1), parts.value(2));
        }
    }
    return graph;
}

// The area each family's tokens cover, by family number.
QList<QRectF> familyAreas(const FamilyGraph &graph, const QHash<QString, QPointF> &positions)
{
    const QList<int> familyOf = families(graph);
    QList<QRectF> areas;
    for (int person = 0; person < graph.size(); ++person) {
        const QRectF box(positions.value(graph.id(person)), token);
        if (familyOf[person] >= areas.size())
            areas.resize(familyOf[person] + 1);
        areas[familyOf[person]] |= box;
    }
    return areas;
}

QPointF centre(QPointF topLeft)
{
    return topLeft + QPointF(token.width() / 2, token.height() / 2);
}

// What every arranged tree must hold; empty when it does.
QString brokenRule(const FamilyGraph &graph, const QHash<QString, QPointF> &positions,
                   bool goodData = true)
{
    if (positions.size() != graph.size())
        return QStringLiteral("%1 of %2 persons placed").arg(positions.size()).arg(graph.size());
    const Placement placed = placementOf(graph, positions);
    for (int a = 0; a < graph.size(); ++a) {
        const QPointF at = placed[a];
        if (!std::isfinite(at.x()) || !std::isfinite(at.y()))
            return graph.id(a) + QStringLiteral(" has no place");
        if (std::fmod(at.y(), pitch) != 0)
            return graph.id(a) + QStringLiteral(" is off the rows");
        for (int b = a + 1; b < graph.size(); ++b) {
            if (QRectF(at, token).intersects(QRectF(placed[b], token)))
                return graph.id(a) + QStringLiteral(" overlaps ") + graph.id(b);
        }
    }
    if (!goodData)
        return QString();
    for (int child = 0; child < graph.size(); ++child) {
        for (int parent : {graph.father(child), graph.mother(child)}) {
            if (parent >= 0 && placed[parent].y() >= placed[child].y())
                return graph.id(parent) + QStringLiteral(" is not above ") + graph.id(child);
        }
    }
    // Spouses on one row: side by side, with nobody between who is not
    // married to one of them.
    for (int a = 0; a < graph.size(); ++a) {
        for (int b : graph.spouses(a)) {
            if (placed[a].y() != placed[b].y())
                continue;
            const qreal from = std::min(placed[a].x(), placed[b].x());
            const qreal to = std::max(placed[a].x(), placed[b].x());
            for (int c = 0; c < graph.size(); ++c) {
                if (c == a || c == b || placed[c].y() != placed[a].y() || placed[c].x() <= from ||
                    placed[c].x() >= to)
                    continue;
                if (!graph.spouses(a).contains(c) && !graph.spouses(b).contains(c))
                    return graph.id(c) + QStringLiteral(" stands between spouses");
            }
            if (qFuzzyCompare(std::abs(placed[a].x() - placed[b].x()), token.width() + spouseGap))
                continue;
            bool neighbours = false; // a third spouse may stand between
            for (int c : graph.spouses(a))
                neighbours = neighbours || (placed[c].y() == placed[a].y() && c != b &&
                                            placed[c].x() > from && placed[c].x() < to);
            if (!neighbours)
                return graph.id(a) + QStringLiteral(" and ") + graph.id(b) +
                       QStringLiteral(" are not side by side");
        }
    }
    // Brothers and sisters left to right in order of birth.
    for (int a = 0; a < graph.size(); ++a) {
        for (int b = 0; b < graph.size(); ++b) {
            if (a == b || graph.father(a) != graph.father(b) ||
                graph.mother(a) != graph.mother(b) || (graph.father(a) < 0 && graph.mother(a) < 0))
                continue;
            if (FamilyGraph::bornBefore(graph.birth(a), graph.birth(b)) &&
                placed[a].x() > placed[b].x())
                return graph.id(a) + QStringLiteral(" is older than ") + graph.id(b) +
                       QStringLiteral(" but stands right of it");
        }
    }
    const int through = countLinesThroughTokens(graph, positions);
    if (through > 0)
        return QStringLiteral("%1 lines pass through tokens").arg(through);
    return QString();
}

} // namespace

void TestLayout::graphDropsBadLinks()
{
    FamilyGraph graph = fixture("a b c:a:a d:d:b e:x:b a=a a=b b=a a=ghost");
    const int a = graph.indexOf("a"), b = graph.indexOf("b");
    QCOMPARE(graph.size(), 5);
    QCOMPARE(graph.addPerson("a"), a);
    QCOMPARE(graph.father(graph.indexOf("c")), a); // a mother twice over is no mother
    QCOMPARE(graph.mother(graph.indexOf("c")), -1);
    QCOMPARE(graph.father(graph.indexOf("d")), -1); // its own father
    QCOMPARE(graph.mother(graph.indexOf("d")), b);
    QCOMPARE(graph.father(graph.indexOf("e")), -1); // nobody called x
    QCOMPARE(graph.spouses(a), QList<int>{b});
    QCOMPARE(graph.spouses(b), QList<int>{a});

    // New parents replace the old ones, in the children lists too.
    graph.setParents("c", "b", QString());
    QCOMPARE(graph.children(a), QList<int>());
    QCOMPARE(graph.children(b).size(), 3);

    Character father, child;
    father.id = "f";
    father.spouseIds = {"m", "f", "m"};
    child.id = "k";
    child.birth = "1066.10.14";
    child.fatherId = "f";
    child.motherId = "m"; // no record: a missing reference
    const FamilyGraph records = FamilyGraph::fromCharacters({&father, &child});
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.father(1), 0);
    QCOMPARE(records.mother(1), -1);
    QCOMPARE(records.birth(1), QString("1066.10.14"));
    QVERIFY(records.spouses(0).isEmpty());
}

void TestLayout::birthOrder_data()
{
    QTest::addColumn<QString>("earlier");
    QTest::addColumn<QString>("later");
    QTest::newRow("years as numbers") << "999.1.1"
                                      << "1066.1.1";
    QTest::newRow("months as numbers") << "1066.2.1"
                                       << "1066.10.1";
    QTest::newRow("a year alone before its months") << "1066"
                                                    << "1066.3";
    QTest::newRow("unknown date last") << "1300"
                                       << "";
}

void TestLayout::birthOrder()
{
    QFETCH(QString, earlier);
    QFETCH(QString, later);
    QVERIFY(FamilyGraph::bornBefore(earlier, later));
    QVERIFY(!FamilyGraph::bornBefore(later, earlier));
    QVERIFY(!FamilyGraph::bornBefore(earlier, earlier));
}

void TestLayout::layers_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("rows"); // id:row for every person

    QTest::newRow("three generations") << "gf gm f:gf:gm m k:f:m gf=gm f=m"
                                       << "gf:0 gm:0 f:1 m:1 k:2";
    QTest::newRow("a father without parents stands a row above his child") << "x y:x z w:z:y"
                                                                           << "x:0 y:1 z:1 w:2";
    QTest::newRow("parents from different rows: the child under the lower")
        << "g p:g q c:p:q d:q"
        << "g:0 p:1 q:0 c:2 d:1";
    // The founder of the shallower family comes down, so the couple shares
    // a row and every line spans one row.
    QTest::newRow("a founder comes down to the generation married into") << "r a:r q p:q b:p a=b"
                                                                         << "r:1 a:2 q:0 p:1 b:2";
    // r cannot come down (its other child c is in row 1), so a keeps the
    // row under its parent rather than stretching the line to it.
    QTest::newRow("a spouse with parents higher up keeps its generation")
        << "r a:r c:r x:c q p:q b:p a=b"
        << "r:0 a:1 c:1 x:2 q:0 p:1 b:2";
    QTest::newRow("separate families each start at the top") << "a b:a c d:c e:d"
                                                             << "a:0 b:1 c:0 d:1 e:2";
    QTest::newRow("married to one's own child") << "a b:a a=b"
                                                << "a:0 b:1";
    QTest::newRow("two who are each other's father") << "a:b b:a"
                                                     << "a:0 b:1";
}

void TestLayout::layers()
{
    QFETCH(QString, family);
    QFETCH(QString, rows);
    const FamilyGraph graph = fixture(family);
    const QList<int> layers = assignLayers(graph);
    QStringList got;
    for (int person = 0; person < graph.size(); ++person)
        got << graph.id(person) + u':' + QString::number(layers[person]);
    QStringList expected = rows.split(u' ');
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(got, expected);
}

void TestLayout::arrangeFollowsTheRules_data()
{
    QTest::addColumn<QString>("family");

    QTest::newRow("couple and children") << "f m a:f:m:1070 b:f:m:1066 c:f:m:1068.5 f=m";
    QTest::newRow("three generations, spouses married in")
        << "gf gm f:gf:gm:1040 u:gf:gm:1045 m w f=m u=w gf=gm a:f:m:1070 b:f:m:1072 "
           "c:u:w:1071 d:u:w:1069";
    QTest::newRow("second marriage")
        << "h w1 w2 h=w1 h=w2 a:h:w1:1100 b:h:w1:1102 c:h:w2:1110 d:h:w2:1112";
    QTest::newRow("two families joined by a marriage")
        << "f1 m1 f2 m2 f1=m1 f2=m2 s:f1:m1:1100 t:f1:m1:1101 d:f2:m2:1100 e:f2:m2:1103 s=d "
           "k:s:d:1120 l:s:d:1121";
    QTest::newRow("one parent only, and parents not married")
        << "f m a:f::1100 b::m:1101 c:f:m:1102";
    QTest::newRow("a spouse a generation down")
        << "r a:r:1000 c:r:1001 x:c:1020 y:c:1021 q p:q b:p:1030 a=b z:a:b:1050";
    QTest::newRow("separate families and loners") << "a b c:a:b a=b d e:d x y";
}

void TestLayout::arrangeFollowsTheRules()
{
    QFETCH(QString, family);
    const FamilyGraph graph = fixture(family);
    const QHash<QString, QPointF> positions = arrange(graph);
    const QString broken = brokenRule(graph, positions);
    QVERIFY2(broken.isEmpty(), qPrintable(broken));

    // Families apart: the areas their tokens cover do not meet.
    const QList<QRectF> areas = familyAreas(graph, positions);
    for (int a = 0; a < areas.size(); ++a) {
        for (int b = a + 1; b < areas.size(); ++b)
            QVERIFY(!areas.at(a).intersects(areas.at(b)));
    }
}

// Under the middle of the parents: the line from the couple comes down
// between the first and the last child, at the middle for a lone family.
void TestLayout::childrenUnderTheirParents()
{
    const FamilyGraph graph = fixture("f m a:f:m:1070 b:f:m:1066 c:f:m:1068 f=m");
    const QHash<QString, QPointF> at = arrange(graph);
    const qreal parents = (centre(at["f"]).x() + centre(at["m"]).x()) / 2;
    QCOMPARE(centre(at["c"]).x(), parents);
    QVERIFY(at["b"].x() < at["c"].x() && at["c"].x() < at["a"].x());
    QCOMPARE(at["f"].y() + pitch, at["a"].y());

    // With an in-law family alongside, each couple's line still comes down
    // within the span of its own children.
    const FamilyGraph joined = fixture("f1 m1 f2 m2 f1=m1 f2=m2 s:f1:m1:1100 t:f1:m1:1101 "
                                       "u:f1:m1:1102 d:f2:m2:1100 e:f2:m2:1103 s=d");
    const QHash<QString, QPointF> two = arrange(joined);
    for (const auto &[father, mother, first, last] :
         {std::make_tuple("f1", "m1", "s", "u"), std::make_tuple("f2", "m2", "d", "e")}) {
        const qreal middle = (centre(two[father]).x() + centre(two[mother]).x()) / 2;
        const qreal from = std::min(centre(two[first]).x(), centre(two[last]).x());
        const qreal to = std::max(centre(two[first]).x(), centre(two[last]).x());
        QVERIFY2(middle >= from && middle <= to, father);
    }
}

void TestLayout::badDataEnds_data()
{
    QTest::addColumn<QString>("family");
    QTest::newRow("cycle of three") << "a:c b:a c:b d:a";
    QTest::newRow("own parent") << "a:a:a b:a";
    QTest::newRow("married to own child, with children") << "a b:a a=b c:a:b";
    QTest::newRow("married to own grandparent") << "a b:a c:b a=c";
    QTest::newRow("missing references") << "a:ghost:phantom b:a:nobody a=nobody";
    QTest::newRow("spouse cycle through generations") << "a b:a c:b d:c a=d b=c d=b";

    // A ring of a hundred, each the father of the next.
    QStringList ring;
    for (int i = 0; i < 100; ++i)
        ring << QStringLiteral("p%1:p%2").arg(i).arg((i + 99) % 100);
    QTest::newRow("ring of a hundred") << ring.join(u' ');
}

void TestLayout::badDataEnds()
{
    QFETCH(QString, family);
    const FamilyGraph graph = fixture(family);
    const QHash<QString, QPointF> positions = arrange(graph);
    const QString broken = brokenRule(graph, positions, false);
    QVERIFY2(broken.isEmpty(), qPrintable(broken));
}

void TestLayout::crossings_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("places"); // id:x:y
    QTest::addColumn<int>("crossings");

    QTest::newRow("brothers share their parents' line")
        << "f m a:f:m b:f:m c:f:m f=m"
        << "f:0:0 m:120:0 a:-100:150 b:60:150 c:220:150" << 0;
    // Both children hang at the same height: their bars lie on one line.
    QTest::newRow("cousins' bars on top of each other")
        << "p q a:p b:q"
        << "p:0:0 q:300:0 a:400:150 b:-100:150" << 1;
    QTest::newRow("cousins side by side") << "p q a:p b:q"
                                          << "p:0:0 q:300:0 a:-100:150 b:400:150" << 0;
    // b's line comes down from a higher row, through a's bar.
    QTest::newRow("a bar across a line from higher up")
        << "g p a:p b:g"
        << "g:200:-150 p:0:0 a:300:150 b:150:150" << 1;
    QTest::newRow("two couples' bars overlapping") << "a b c d a=c b=d"
                                                   << "a:0:0 b:120:0 c:240:0 d:360:0" << 1;
    QTest::newRow("lines meeting at an end") << "f m a:f:m f=m"
                                             << "f:0:0 m:120:0 a:60:150" << 0;
}

void TestLayout::crossings()
{
    QFETCH(QString, family);
    QFETCH(QString, places);
    QFETCH(int, crossings);
    const FamilyGraph graph = fixture(family);
    QHash<QString, QPointF> positions;
    for (const QString &place : places.split(u' ')) {
        const QStringList parts = place.split(u':');
        positions.insert(parts[0], QPointF(parts[1].toDouble(), parts[2].toDouble()));
    }
    QCOMPARE(countCrossings(graph, positions), crossings);
}

void TestLayout::lineThroughToken()
{
    const FamilyGraph graph = fixture("g p a:g");
    // g's line to a at (300, 300) turns at y = 175 and comes down at x = 350.
    QHash<QString, QPointF> positions{{"g", {0, 0}}, {"a", {300, 300}}, {"p", {420, 300}}};
    QCOMPARE(countLinesThroughTokens(graph, positions), 0);
    positions["p"] = QPointF(320, 150); // on the turn of the line: counted once
    QCOMPARE(countLinesThroughTokens(graph, positions), 1);
    positions["p"] = QPointF(300, 200); // on the way down to a
    QCOMPARE(countLinesThroughTokens(graph, positions), 1);
    positions["p"] = QPointF(350, 200); // its left edge along the line
    QCOMPARE(countLinesThroughTokens(graph, positions), 0);

    // clearLines steps a token off a line running down through its row.
    FamilyGraph crossRow = fixture("u v w u=w");
    Placement placement{QPointF(0, 0), QPointF(-30, 150), QPointF(300, 150)};
    QVERIFY(countLinesThroughTokens(
                crossRow, {{"u", placement[0]}, {"v", placement[1]}, {"w", placement[2]}}) == 1);
    QVERIFY(clearLines(crossRow, placement));
    QCOMPARE(placement[1].x(), 50 + lineClearance);
    QCOMPARE(placement[2].x(), 400.0); // keeps its gap to v
}

void TestLayout::generatedTrees_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("100") << 100;
    QTest::newRow("1000") << 1000;
}

// Against a plain arrangement: the same generation rows, everybody in the
// order of the file, packed from the left.
void TestLayout::generatedTrees()
{
    QFETCH(int, count);
    const FamilyGraph graph = sampleFamilies(count, 7);
    QCOMPARE(graph.size(), count);
    QCOMPARE(sampleFamilies(count, 7).id(count - 1), graph.id(count - 1));

    const QHash<QString, QPointF> ours = arrange(graph);
    QCOMPARE(countLinesThroughTokens(graph, ours), 0);

    const QList<int> layers = assignLayers(graph);
    QHash<int, int> used;
    QHash<QString, QPointF> plain;
    for (int person = 0; person < graph.size(); ++person) {
        const int column = used[layers[person]]++;
        plain.insert(graph.id(person),
                     QPointF(column * (token.width() + unitGap), layers[person] * pitch));
    }
    const int mine = countCrossings(graph, ours);
    const int baseline = countCrossings(graph, plain);
    QVERIFY2(mine * 2 < baseline,
             qPrintable(QStringLiteral("%1 against %2").arg(mine).arg(baseline)));
}

void TestLayout::familiesPacked_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qreal>("aspect");

    QTest::newRow("growing families, wide view") << "growing" << 1.6;
    QTest::newRow("growing families, tall view") << "growing" << 0.5;
    QTest::newRow("small families, wide view") << "small" << 1.6;
    QTest::newRow("small families, square view") << "small" << 1.0;
    QTest::newRow("small families, very wide view") << "small" << 4.0;
    QTest::newRow("small families and loners") << "loners" << 1.6;
}

// Many families, laid out a few at a time: each as it is laid out alone,
// moved as a whole, clear of the others, and all of them together about as
// wide against their height as asked; stopped, nothing.
void TestLayout::familiesPacked()
{
    QFETCH(QString, kind);
    QFETCH(qreal, aspect);

    // Couples over couples: couple k's parents are couple (k - 1) / 2.
    // Growing: forty families of 6 to 201; small: four hundred couples
    // with two to five children, some with a loner beside.
    FamilyGraph graph(token);
    QList<FamilyGraph> alone;
    const int count = kind == QLatin1String("growing") ? 40 : 400;
    for (int family = 0; family < count; ++family) {
        FamilyGraph own(token);
        const int size = kind == QLatin1String("growing") ? 6 + 5 * family : 4 + family % 4;
        const auto idOf = [family](int person) {
            return QStringLiteral("f%1_%2").arg(family).arg(person);
        };
        for (FamilyGraph *target : {&graph, &own}) {
            for (int person = 0; person < size; ++person)
                target->addPerson(idOf(person), QStringLiteral("%1.1.1").arg(1000 + person % 7));
            for (int person = 2; person < size; ++person) {
                const int father = 2 * ((person / 2 - 1) / 2);
                target->setParents(idOf(person), idOf(father), idOf(father + 1));
            }
            for (int person = 1; person < size; person += 2)
                target->addSpouses(idOf(person - 1), idOf(person));
        }
        if (kind == QLatin1String("loners") && family % 3 == 0)
            graph.addPerson(QStringLiteral("loner%1").arg(family));
        alone.append(own);
    }

    const QHash<QString, QPointF> all = arrange(graph, nullptr, aspect);
    QCOMPARE(all.size(), graph.size());
    for (const FamilyGraph &own : std::as_const(alone)) {
        const QHash<QString, QPointF> places = arrange(own);
        const QPointF shift = all.value(own.id(0)) - places.value(own.id(0));
        for (auto it = places.cbegin(); it != places.cend(); ++it)
            QCOMPARE(all.value(it.key()), it.value() + shift);
    }
    const QList<QRectF> areas = familyAreas(graph, all);
    QRectF whole;
    for (int a = 0; a < areas.size(); ++a) {
        whole |= areas.at(a);
        for (int b = a + 1; b < areas.size(); ++b)
            QVERIFY2(!areas.at(a).adjusted(-1, -1, 1, 1).intersects(areas.at(b)),
                     qPrintable(QStringLiteral("families %1 and %2 meet").arg(a).arg(b)));
    }
    // The characters without links come after the families, in rows below
    // the last families' tops.
    if (kind == QLatin1String("loners")) {
        qreal lastTop = 0;
        for (const QRectF &area : areas) {
            if (area.width() > token.width())
                lastTop = std::max(lastTop, area.top());
        }
        for (int family = 0; family < count; family += 3)
            QVERIFY(all.value(QStringLiteral("loner%1").arg(family)).y() >= lastTop);
    }
    const qreal proportion = whole.width() / whole.height() / aspect;
    QVERIFY2(proportion > 0.5 && proportion < 2,
             qPrintable(QStringLiteral("%1 by %2").arg(whole.width()).arg(whole.height())));
    // The same again.
    QCOMPARE(arrange(graph, nullptr, aspect), all);

    const std::atomic<bool> stop{true};
    QVERIFY(arrange(graph, &stop).isEmpty());
}

QTEST_GUILESS_MAIN(TestLayout)
#include "tst_layout.moc"
