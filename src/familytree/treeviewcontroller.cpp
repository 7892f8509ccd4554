#include "familytree/treeviewcontroller.h"

#include "familytree/charactertoken.h"
#include "familytree/treeexport.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFileDialog>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

QAction *viewAction(QGraphicsView *view, const QString &text, const QList<QKeySequence> &keys)
{
    auto *action = new QAction(text, view);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    view->addAction(action);
    return action;
}

} // namespace

TreeViewController::TreeViewController(QGraphicsView *view, Finder finder, QObject *parent)
    : QObject(parent)
    , view(view)
    , viewport(view->viewport())
    , finder(std::move(finder))
{
    viewport->installEventFilter(this);

    connect(
        viewAction(view, tr("Zoom In"),
                   {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)}),
        &QAction::triggered, this, [this] { zoomBy(zoomStep, zoomAnchor()); });
    connect(viewAction(view, tr("Zoom Out"), {QKeySequence(Qt::CTRL | Qt::Key_Minus)}),
            &QAction::triggered, this, [this] { zoomBy(1.0 / zoomStep, zoomAnchor()); });
    connect(viewAction(view, tr("Actual Size"), {QKeySequence(Qt::CTRL | Qt::Key_0)}),
            &QAction::triggered, this, &TreeViewController::resetZoom);
    connect(viewAction(view, tr("Find Character"), {QKeySequence::Find}), &QAction::triggered, this,
            &TreeViewController::find);
}

double TreeViewController::zoom() const
{
    return view->transform().m11();
}

QPoint TreeViewController::zoomAnchor() const
{
    const QPoint pointer = view->viewport()->mapFromGlobal(QCursor::pos());
    if (view->viewport()->rect().contains(pointer))
        return pointer;
    return view->viewport()->rect().center();
}

void TreeViewController::zoomBy(double factor, const QPoint &anchor)
{
    const double target = qBound(minimumZoom, zoom() * factor, maximumZoom);
    const double applied = target / zoom();
    if (qFuzzyCompare(applied, 1.0))
        return;

    const QPointF anchorScene = view->mapToScene(anchor);
    const QGraphicsView::ViewportAnchor previous = view->transformationAnchor();
    view->setTransformationAnchor(QGraphicsView::NoAnchor);
    view->scale(applied, applied);
    // Scroll so that the anchored scene point is back under the anchor.
    const QPointF drift = view->mapFromScene(anchorScene) - QPointF(anchor);
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() +
                                          int(std::lround(drift.x())));
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() +
                                        int(std::lround(drift.y())));
    view->setTransformationAnchor(previous);
}

void TreeViewController::resetZoom()
{
    zoomBy(1.0 / zoom(), zoomAnchor());
}

void TreeViewController::fitToView()
{
    const QRectF items =
        (treeBounds ? treeBounds() : view->scene()->itemsBoundingRect()).adjusted(-20, -20, 20, 20);
    view->fitInView(items, Qt::KeepAspectRatio);
    // Never blow a small tree up beyond its real size.
    if (zoom() > 1.0)
        view->setTransform(QTransform());
    else if (zoom() < minimumZoom)
        view->setTransform(QTransform::fromScale(minimumZoom, minimumZoom));
    view->centerOn(items.center());
}

void TreeViewController::exportPng()
{
    exportTo(false);
}

void TreeViewController::exportSvg()
{
    exportTo(true);
}

void TreeViewController::exportTo(bool svg)
{
    const QString path = QFileDialog::getSaveFileName(
        view->window(), svg ? tr("Export as SVG") : tr("Export as PNG"), QString(),
        svg ? tr("SVG Images (*.svg)") : tr("PNG Images (*.png)"));
    if (path.isEmpty())
        return;
    const QString failure =
        svg ? TreeExport::writeSvg(view->scene(), path) : TreeExport::writePng(view->scene(), path);
    if (!failure.isEmpty()) {
        QMessageBox::warning(view->window(), tr("Cannot Export Family Tree"),
                             tr("Could not write \"%1\": %2").arg(path, failure));
        return;
    }
    emit message(tr("Family tree exported to %1").arg(path));
}

void TreeViewController::find()
{
    bool accepted = false;
    const QString text =
        QInputDialog::getText(view->window(), tr("Find Character"), tr("Script id or name:"),
                              QLineEdit::Normal, QString(), &accepted)
            .trimmed();
    if (!accepted || text.isEmpty())
        return;
    if (!reveal(finder ? finder(text) : nullptr))
        emit message(tr("No character matches \"%1\"").arg(text));
}

bool TreeViewController::reveal(QGraphicsItem *item)
{
    if (!item)
        return false;
    view->scene()->clearSelection();
    item->setSelected(true);
    view->centerOn(item);
    view->setFocus();
    return true;
}

void TreeViewController::showBackgroundMenu(const QPoint &globalPos)
{
    QMenu menu(view);
    connect(menu.addAction(tr("Fit to View")), &QAction::triggered, this,
            &TreeViewController::fitToView);
    connect(menu.addAction(tr("Export as PNG…")), &QAction::triggered, this,
            &TreeViewController::exportPng);
    QAction *svg = menu.addAction(tr("Export as SVG…"));
    connect(svg, &QAction::triggered, this, &TreeViewController::exportSvg);
#ifndef DYNAST_HAVE_SVG
    svg->setEnabled(false);
#endif
    menu.exec(globalPos);
}

bool TreeViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != viewport)
        return QObject::eventFilter(watched, event);

    if (event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            const int steps = wheel->angleDelta().y();
            if (steps != 0)
                zoomBy(std::pow(zoomStep, steps / 120.0), wheel->position().toPoint());
            return true;
        }
    } else if (event->type() == QEvent::ContextMenu) {
        // Tokens have menus of their own; everywhere else gets this one. Lines
        // have none, and an open line's shape also covers the area its ends
        // would close, so they must not swallow the click.
        auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        const QList<QGraphicsItem *> under = view->items(menuEvent->pos());
        if (std::none_of(under.cbegin(), under.cend(), [](const QGraphicsItem *item) {
                return item->type() == CharacterToken::Type;
            })) {
            showBackgroundMenu(menuEvent->globalPos());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
