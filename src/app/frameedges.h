#pragma once

#include <QPoint>
#include <QSize>
#include <Qt>

// Which resize edge or corner of a frameless window lies under a point. Plain
// geometry, shared by the Windows hit-test answer and the resize handling on
// other desktops.
namespace FrameEdges {

enum class Edge {
    None,
    Left,
    Right,
    Top,
    Bottom,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

// pos is in frame coordinates. The left strip is 0 <= x < border, the right
// strip x >= width - border, likewise top and bottom. Left wins over right and
// top over bottom, so a frame narrower (lower) than twice the border resizes
// from the left (top). A maximised frame has no edges.
Edge hitTest(QPoint pos, QSize frameSize, int border, bool maximized);

// The Windows WM_NCHITTEST answer: HTLEFT (10) ... HTBOTTOMRIGHT (17);
// 0 (HTNOWHERE) for None.
int windowsHitCode(Edge edge);

// The edges for QWindow::startSystemResize; empty for None.
Qt::Edges qtEdges(Edge edge);

// The resize cursor for an edge; Qt::ArrowCursor for None.
Qt::CursorShape cursorShape(Edge edge);

} // namespace FrameEdges
