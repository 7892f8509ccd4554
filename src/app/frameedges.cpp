/*
 * Decides which edge or corner of a window frame a point lies on, then translates that answer for
 * those who act on it. hitTest() turns a position into an Edge, and the other three functions map
 * an Edge to a Windows hit-test number, Qt edge flags or a resize cursor. Nothing is stored
 * between calls, and Edge::None has a neutral result in each mapping.
 */
#include "app/frameedges.h"

namespace FrameEdges {

Edge hitTest(QPoint pos, QSize frameSize, int border, bool maximized)
{
    // A maximized frame offers no edges to resize by.
    if (maximized)
        return Edge::None;

    const int x = pos.x();
    const int y = pos.y();
    // With border 8 and a frame 800 wide, x from 0 to 7 is left and from 792 on is right. Left is
    // tested first and wins when a narrow frame makes the two strips overlap; top wins over bottom
    // likewise.
    const bool left = x >= 0 && x < border;
    const bool right = !left && x >= frameSize.width() - border;
    const bool top = y >= 0 && y < border;
    const bool bottom = !top && y >= frameSize.height() - border;

    // Corners are where two strips meet: (3, 3) is TopLeft, while (3, 300) in a frame 600 high is
    // Left.
    if (left)
        return top ? Edge::TopLeft : bottom ? Edge::BottomLeft : Edge::Left;
    if (right)
        return top ? Edge::TopRight : bottom ? Edge::BottomRight : Edge::Right;
    if (top)
        return Edge::Top;
    if (bottom)
        return Edge::Bottom;
    return Edge::None;
}

int windowsHitCode(Edge edge)
{
    // The numbers are fixed by the Windows API, so the order of Edge's enumerators does not matter
    // here.
    switch (edge) {
    case Edge::Left:
        return 10; // HTLEFT
    case Edge::Right:
        return 11; // HTRIGHT
    case Edge::Top:
        return 12; // HTTOP
    case Edge::TopLeft:
        return 13; // HTTOPLEFT
    case Edge::TopRight:
        return 14; // HTTOPRIGHT
    case Edge::Bottom:
        return 15; // HTBOTTOM
    case Edge::BottomLeft:
        return 16; // HTBOTTOMLEFT
    case Edge::BottomRight:
        return 17; // HTBOTTOMRIGHT
    case Edge::None:
        break;
    }
    return 0; // HTNOWHERE
}

// A corner combines two flags, the form QWindow::startSystemResize() takes.
Qt::Edges qtEdges(Edge edge)
{
    switch (edge) {
    case Edge::Left:
        return Qt::LeftEdge;
    case Edge::Right:
        return Qt::RightEdge;
    case Edge::Top:
        return Qt::TopEdge;
    case Edge::Bottom:
        return Qt::BottomEdge;
    case Edge::TopLeft:
        return Qt::TopEdge | Qt::LeftEdge;
    case Edge::TopRight:
        return Qt::TopEdge | Qt::RightEdge;
    case Edge::BottomLeft:
        return Qt::BottomEdge | Qt::LeftEdge;
    case Edge::BottomRight:
        return Qt::BottomEdge | Qt::RightEdge;
    case Edge::None:
        break;
    }
    return {};
}

Qt::CursorShape cursorShape(Edge edge)
{
    switch (edge) {
    case Edge::Left:
    case Edge::Right:
        return Qt::SizeHorCursor;
    case Edge::Top:
    case Edge::Bottom:
        return Qt::SizeVerCursor;
    case Edge::TopLeft:
    case Edge::BottomRight:
        // Opposite corners share a diagonal: this cursor runs from top left to bottom right, the
        // other from top right to bottom left.
        return Qt::SizeFDiagCursor;
    case Edge::TopRight:
    case Edge::BottomLeft:
        return Qt::SizeBDiagCursor;
    case Edge::None:
        break;
    }
    return Qt::ArrowCursor;
}

} // namespace FrameEdges
