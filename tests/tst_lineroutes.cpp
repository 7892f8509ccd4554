#include "familytree/lineindex.h"
#include "familytree/lineroutes.h"
#include "familytree/tokenplacement.h"

#include <QList>
#include <QTest>

using namespace LineRoutes;

class TestLineRoutes : public QObject
{
    Q_OBJECT

private slots:
    void routes_data();
    void routes();
    void placementRemembersFullRows();
    void lineIndexFollowsItsLines();
};

namespace {
const QSizeF box(100, 50);
}

void TestLineRoutes::routes_data()
{
    QTest::addColumn<QPolygonF>("route");
    QTest::addColumn<QPolygonF>("expected");

    // The couple-and-child example: the father at (200, 0), the mother
    // dropped on him and moved to (80, 0), their child at (160, 200).
    const QPointF father = bottomCentre({200, 0}, box);
    const QPointF mother = bottomCentre({80, 0}, box);
    const QPointF child = topCentre({160, 200}, box);
    QTest::newRow("couple") << spouseRoute(mother, father)
                            << QPolygonF({{130, 50}, {130, 65}, {250, 65}, {250, 50}});
    QTest::newRow("child of both")
        << parentRoute(coupleStart(father, mother), child)
        << QPolygonF({{190, 65}, {190, 132.5}, {210, 132.5}, {210, 200}});
    QTest::newRow("child of the mother only")
        << parentRoute(mother, child) << QPolygonF({{130, 50}, {130, 125}, {210, 125}, {210, 200}});

    // The bar runs below the lower spouse, so the higher one's leg is longer.
    QTest::newRow("spouses at different heights")
        << spouseRoute(bottomCentre({0, 100}, box), bottomCentre({300, 0}, box))
        << QPolygonF({{50, 150}, {50, 165}, {350, 165}, {350, 50}});
    QTest::newRow("parents at different heights start below the lower")
        << parentRoute(coupleStart(bottomCentre({0, 0}, box), bottomCentre({200, 40}, box)),
                       topCentre({100, 300}, box))
        << QPolygonF({{150, 105}, {150, 202.5}, {150, 202.5}, {150, 300}});
    QTest::newRow("child above its parent runs upward")
        << parentRoute(bottomCentre({0, 300}, box), topCentre({200, 0}, box))
        << QPolygonF({{50, 350}, {50, 175}, {250, 175}, {250, 0}});
}

void TestLineRoutes::routes()
{
    QFETCH(QPolygonF, route);
    QFETCH(QPolygonF, expected);
    QCOMPARE(route, expected);
    const QPainterPath path = toPath(route);
    QCOMPARE(QPointF(path.elementAt(0)), expected.first());
    QCOMPARE(path.currentPosition(), expected.last());
}

// Rows found full are skipped until something is released, and a release
// sends the search back exactly to the places it can affect.
void TestLineRoutes::placementRemembersFullRows()
{
    QList<QRectF> taken;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 6; ++column)
            taken << QRectF(column * 100, row * 80, 100, 50);
    }
    int trials = 0;
    const auto isFree = [&](QPointF place) {
        ++trials;
        const QRectF candidate(place, box);
        for (const QRectF &rect : std::as_const(taken)) {
            if (rect.intersects(candidate))
                return false;
        }
        return true;
    };

    TokenPlacement placement(box);
    QCOMPARE(placement.findFreePlace(isFree), QPointF(0, 320));
    QCOMPARE(trials, 4 * 26 + 1);
    taken << QRectF(0, 320, 100, 50);
    trials = 0;
    QCOMPARE(placement.findFreePlace(isFree), QPointF(100, 320));
    QCOMPARE(trials, 6);

    // The token at (200, 80) leaves: row 1 has room again, row 0 stays skipped.
    const QRectF left = taken.takeAt(8);
    QCOMPARE(left, QRectF(200, 80, 100, 50));
    placement.released(left);
    QCOMPARE(placement.firstOpenRow(), 1);
    trials = 0;
    QCOMPARE(placement.findFreePlace(isFree), QPointF(200, 80));
    QCOMPARE(trials, 6); // x = 100 .. 200: the boxes that reach the place left
    QCOMPARE(placement.findFreePlace(isFree), QPointF(200, 80)); // until it is taken
    taken << left;

    // The place in row 1 is taken, and something leaves row 2 and another
    // takes its place at once: the places left to try there are tried once,
    // then the search goes on in row 4.
    placement.released(QRectF(0, 160, 100, 50));
    trials = 0;
    QCOMPARE(placement.findFreePlace(isFree), QPointF(100, 320));
    QCOMPARE(trials, 6 + 6 + 6); // row 1 from x = 200 on, row 2, row 4
    trials = 0;
    QCOMPARE(placement.findFreePlace(isFree), QPointF(100, 320));
    QCOMPARE(trials, 6);

    // A line across 120..180 reaches into row 1's boxes (80..130), not row 0's.
    TokenPlacement fresh(box);
    fresh.findFreePlace([](QPointF place) { return place.y() >= 400; });
    fresh.released(QRectF(0, 120, 600, 60));
    QCOMPARE(fresh.firstOpenRow(), 1);
    fresh.released(QRectF(700, 0, 10, 10)); // right of every trial box
    QCOMPARE(fresh.firstOpenRow(), 1);
}

// Which lines a token's move re-routes: a spouse line, whose key names its
// two members, keeps no list of them; any other line does.
void TestLineRoutes::lineIndexFollowsItsLines()
{
    LineIndex index;
    const auto linesOf = [&](const QString &id) {
        QStringList lines = index.linesOf(id);
        lines.sort();
        return lines;
    };
    index.setMembers("a\nb", {"a", "b"});
    index.setMembers("c\nb", {"c", "b"});
    index.setMembers("d", {"d", "a", "b"});
    QCOMPARE(linesOf("a"), QStringList({"a\nb", "d"}));
    QCOMPARE(linesOf("b"), QStringList({"a\nb", "c\nb", "d"}));
    QCOMPARE(linesOf("d"), QStringList({"d"}));

    // A line set again with other members leaves the old ones.
    index.setMembers("d", {"d", "c"});
    QCOMPARE(linesOf("a"), QStringList({"a\nb"}));
    QCOMPARE(linesOf("c"), QStringList({"c\nb", "d"}));

    // A key that joins two ids but does not name the members is listed.
    index.setMembers("e\nf", {"e", "g"});
    QCOMPARE(linesOf("e"), QStringList({"e\nf"}));
    QCOMPARE(linesOf("f"), QStringList());
    index.remove("e\nf");
    QCOMPARE(linesOf("e"), QStringList());
    QCOMPARE(linesOf("g"), QStringList());

    // An id with a line feed of its own: the key does not tell the pair.
    index.setMembers("h\ni\nj", {"h\ni", "j"});
    index.setMembers("h\ni\nj", {"h", "i\nj"});
    QCOMPARE(linesOf("h\ni"), QStringList());
    QCOMPARE(linesOf("h"), QStringList({"h\ni\nj"}));
    index.remove("h\ni\nj");
    QCOMPARE(linesOf("i\nj"), QStringList());

    // A pair's line not yet set is set even when its first member has
    // other lines, and removed with both of its members' lists.
    index.setMembers("b\nc", {"b", "c"});
    QCOMPARE(linesOf("c"), QStringList({"b\nc", "c\nb", "d"}));
    index.remove("a\nb");
    index.remove("c\nb");
    QCOMPARE(linesOf("a"), QStringList());
    QCOMPARE(linesOf("b"), QStringList({"b\nc"}));
    index.clear();
    QCOMPARE(linesOf("c"), QStringList());

    // A child's line, keyed by the child, which is its first member.
    index.setMembers("k", {"k", "m", "n"});
    index.setMembers("m", {"m", "n"});
    index.setMembers("m\nn", {"m", "n"});
    QCOMPARE(linesOf("k"), QStringList({"k"}));
    QCOMPARE(linesOf("m"), QStringList({"k", "m", "m\nn"}));
    QCOMPARE(linesOf("n"), QStringList({"k", "m", "m\nn"}));
    // Set again in another order, its key no longer first, then first again.
    index.setMembers("k", {"m", "k"});
    QCOMPARE(linesOf("k"), QStringList({"k"}));
    QCOMPARE(linesOf("n"), QStringList({"m", "m\nn"}));
    index.setMembers("k", {"k", "n", "k"});
    QCOMPARE(linesOf("k"), QStringList({"k"}));
    QCOMPARE(linesOf("m"), QStringList({"m", "m\nn"}));
    QCOMPARE(linesOf("n"), QStringList({"k", "m", "m\nn"}));
    index.remove("k");
    index.remove("m");
    QCOMPARE(linesOf("k"), QStringList());
    QCOMPARE(linesOf("m"), QStringList({"m\nn"}));
    QCOMPARE(linesOf("n"), QStringList({"m\nn"}));
}

QTEST_APPLESS_MAIN(TestLineRoutes)
#include "tst_lineroutes.moc"
