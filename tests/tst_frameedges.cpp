/*
 * Checks how a position in a window frame maps to an edge or corner, and how that result maps on
 * to a Windows hit code, Qt edges and a cursor shape. Each data row holds one position with all
 * four expected answers. The test function does the hit test once and feeds its result to the
 * three conversions, so a wrong edge fails before they are compared.
 */
#include "app/frameedges.h"

#include <QTest>

using FrameEdges::Edge;

class TestFrameEdges : public QObject
{
    Q_OBJECT

private slots:
    void hitTest_data();
    void hitTest();
};

void TestFrameEdges::hitTest_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<QSize>("frameSize");
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<int>("edge");
    QTest::addColumn<int>("windowsCode");
    QTest::addColumn<Qt::Edges>("qtEdges");
    QTest::addColumn<Qt::CursorShape>("cursor");

    // Border 5 throughout.
    const QSize frame(100, 80);
    // Edge travels through the table as an int, matching the int column; hitTest() casts its
    // result the same way before comparing.
    const auto row = [](const char *name, QPoint pos, QSize size, bool maximized, Edge edge,
                        int code, Qt::Edges edges, Qt::CursorShape cursor) {
        QTest::newRow(name) << pos << size << maximized << int(edge) << code << edges << cursor;
    };
    const Qt::Edges none;

    row("inside", {50, 40}, frame, false, Edge::None, 0, none, Qt::ArrowCursor);
    row("left", {0, 40}, frame, false, Edge::Left, 10, Qt::LeftEdge, Qt::SizeHorCursor);
    row("left x=b-1", {4, 40}, frame, false, Edge::Left, 10, Qt::LeftEdge, Qt::SizeHorCursor);
    // The left strip is x 0 to 4, so x = 5 is the first position past it.
    row("left x=b", {5, 40}, frame, false, Edge::None, 0, none, Qt::ArrowCursor);
    // The right strip starts at 100 - 5 = 95, so 95 is its first position and 94 still counts as
    // inside.
    row("right x=W-b", {95, 40}, frame, false, Edge::Right, 11, Qt::RightEdge, Qt::SizeHorCursor);
    row("right x=W-b-1", {94, 40}, frame, false, Edge::None, 0, none, Qt::ArrowCursor);
    row("right x=W-1", {99, 40}, frame, false, Edge::Right, 11, Qt::RightEdge, Qt::SizeHorCursor);
    row("top y=0", {50, 0}, frame, false, Edge::Top, 12, Qt::TopEdge, Qt::SizeVerCursor);
    row("top y=b-1", {50, 4}, frame, false, Edge::Top, 12, Qt::TopEdge, Qt::SizeVerCursor);
    row("top y=b", {50, 5}, frame, false, Edge::None, 0, none, Qt::ArrowCursor);
    // The bottom strip starts at 80 - 5 = 75.
    row("bottom y=H-b", {50, 75}, frame, false, Edge::Bottom, 15, Qt::BottomEdge,
        Qt::SizeVerCursor);
    row("bottom y=H-b-1", {50, 74}, frame, false, Edge::None, 0, none, Qt::ArrowCursor);
    row("top left", {0, 0}, frame, false, Edge::TopLeft, 13, Qt::TopEdge | Qt::LeftEdge,
        Qt::SizeFDiagCursor);
    // A corner needs both strips at once: x = 99 is in the right one (95 to 99) and y = 4 is the
    // last row of the top one.
    row("top right", {99, 4}, frame, false, Edge::TopRight, 14, Qt::TopEdge | Qt::RightEdge,
        Qt::SizeBDiagCursor);
    row("bottom left", {4, 79}, frame, false, Edge::BottomLeft, 16, Qt::BottomEdge | Qt::LeftEdge,
        Qt::SizeBDiagCursor);
    row("bottom right", {95, 75}, frame, false, Edge::BottomRight, 17,
        Qt::BottomEdge | Qt::RightEdge, Qt::SizeFDiagCursor);
    // -1 is below the border width too, so comparing x with 5 alone would wrongly report the left
    // edge.
    row("outside left", {-1, 40}, frame, false, Edge::None, 0, none, Qt::ArrowCursor);

    // Width 8: x 3..4 lies in both side strips and counts as left.
    row("narrow, both strips", {4, 40}, {8, 80}, false, Edge::Left, 10, Qt::LeftEdge,
        Qt::SizeHorCursor);
    // The right strip starts at 8 - 5 = 3, but x = 5 is already past the left strip, so right is
    // the only match.
    row("narrow, right only", {5, 40}, {8, 80}, false, Edge::Right, 11, Qt::RightEdge,
        Qt::SizeHorCursor);
    // Height 8: y 3..4 lies in both strips and counts as top.
    row("low, both strips", {50, 3}, {100, 8}, false, Edge::Top, 12, Qt::TopEdge,
        Qt::SizeVerCursor);
    row("low, bottom only", {50, 6}, {100, 8}, false, Edge::Bottom, 15, Qt::BottomEdge,
        Qt::SizeVerCursor);
    // (4, 4) lies in all four strips of an 8 by 8 frame; left wins over right and top over bottom,
    // which leaves the top left corner.
    row("low and narrow corner", {4, 4}, {8, 8}, false, Edge::TopLeft, 13,
        Qt::TopEdge | Qt::LeftEdge, Qt::SizeFDiagCursor);

    // The same positions give a corner or an edge in a normal frame; maximized turns both into
    // None.
    row("maximized corner", {0, 0}, frame, true, Edge::None, 0, none, Qt::ArrowCursor);
    row("maximized edge", {99, 40}, frame, true, Edge::None, 0, none, Qt::ArrowCursor);
}

void TestFrameEdges::hitTest()
{
    QFETCH(QPoint, pos);
    QFETCH(QSize, frameSize);
    QFETCH(bool, maximized);
    QFETCH(int, edge);
    QFETCH(int, windowsCode);
    QFETCH(Qt::Edges, qtEdges);
    QFETCH(Qt::CursorShape, cursor);

    // The border of 5 is fixed here, and the boundary positions in the rows are worked out from
    // it, so the two must change together.
    const Edge found = FrameEdges::hitTest(pos, frameSize, 5, maximized);
    QCOMPARE(int(found), edge);
    QCOMPARE(FrameEdges::windowsHitCode(found), windowsCode);
    QCOMPARE(FrameEdges::qtEdges(found), qtEdges);
    QCOMPARE(FrameEdges::cursorShape(found), cursor);
}

QTEST_APPLESS_MAIN(TestFrameEdges)
#include "tst_frameedges.moc"
