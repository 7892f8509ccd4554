#include "familytree/treeviewcontroller.h"

#include "characters/character.h"
#include "familytree/charactertoken.h"
#include "familytree/tokenhalo.h"
#include "familytree/treecells.h"
#include "familytree/treeexport.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFileDialog>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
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
    , dropHint(new QLabel(view->viewport()))
{
    viewport->installEventFilter(this);

    // Scroll bars that come and go would resize the viewport, and the view
    // recentres on a resize: the tree would shift under the pointer whenever
    // the scene outgrows the view.
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // From here on the view's rect is set by sceneGrew() and show(), never by
    // the view itself following the scene.
    view->setSceneRect(view->sceneRect());
    connect(view->scene(), &QGraphicsScene::sceneRectChanged, this, &TreeViewController::sceneGrew);
    connect(view->scene(), &QGraphicsScene::selectionChanged, this,
            &TreeViewController::selectionChanged);

    dropHint->setObjectName(QStringLiteral("dropHint"));
    dropHint->setAttribute(Qt::WA_TransparentForMouseEvents);
    dropHint->setStyleSheet(QStringLiteral("QLabel#dropHint { background: #202020; color: white; "
                                           "border: 1px solid #50aaff; padding: 2px 4px; }"));
    dropHint->hide();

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
    connect(viewAction(view, tr("Find Next"), {QKeySequence(Qt::Key_F3)}), &QAction::triggered,
            this, &TreeViewController::findNext);
    connect(viewAction(view, tr("Find Previous"), {QKeySequence(Qt::SHIFT | Qt::Key_F3)}),
            &QAction::triggered, this, &TreeViewController::findPrevious);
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

// The part of the scene the viewport shows.
QRectF TreeViewController::visibleArea() const
{
    const QSizeF size = QSizeF(view->viewport()->size()) / zoom();
    return QRectF(view->mapToScene(QPoint(0, 0)), size);
}

// The area the viewport would show, at the current zoom, centred on centre.
QRectF TreeViewController::areaCentredOn(const QPointF &centre) const
{
    const QSizeF size = QSizeF(view->viewport()->size()) / zoom();
    return QRectF(centre - QPointF(size.width(), size.height()) / 2, size);
}

// Shows exactly area (of the viewport's size at the current zoom), whether
// or not the scene reaches that far: the view's rect grows to cover it.
// Without that the view would centre a scene smaller than itself, or stop
// at its edge, instead.
void TreeViewController::show(const QRectF &area)
{
    const QRectF cover = extent() | area;
    if (cover != view->sceneRect())
        view->setSceneRect(cover);
    const QPointF corner = view->transform().map(area.topLeft());
    view->horizontalScrollBar()->setValue(int(std::lround(corner.x())));
    view->verticalScrollBar()->setValue(int(std::lround(corner.y())));
}

void TreeViewController::setTreeExtent(Bounds extent)
{
    treeExtent = std::move(extent);
    view->setSceneRect(this->extent());
}

QRectF TreeViewController::extent() const
{
    return treeExtent ? treeExtent() : view->scene()->sceneRect();
}

void TreeViewController::sceneGrew()
{
    growthPending = false;
    if (view->sceneRect().contains(extent()))
        return;
    show(visibleArea());
}

void TreeViewController::zoomBy(double factor, const QPoint &anchor)
{
    // A fitted tree may be further out than the limit; zooming out from there
    // must not zoom in.
    const double floor = qMin(minimumZoom, zoom());
    const double target = qBound(floor, zoom() * factor, maximumZoom);
    if (qFuzzyCompare(target / zoom(), 1.0))
        return;

    const QPointF anchorScene = view->mapToScene(anchor);
    view->setTransform(QTransform::fromScale(target, target));
    show(QRectF(anchorScene - QPointF(anchor) / target, QSizeF(view->viewport()->size()) / target));
}

void TreeViewController::resetZoom()
{
    zoomBy(1.0 / zoom(), zoomAnchor());
}

void TreeViewController::fitToView()
{
    const QRectF items =
        (treeBounds ? treeBounds() : view->scene()->itemsBoundingRect()).adjusted(-20, -20, 20, 20);
    const QSizeF room = view->viewport()->size();
    // Never blow a small tree up beyond its real size.
    double scale = 1.0;
    if (items.width() > 0 && items.height() > 0)
        scale = std::min({room.width() / items.width(), room.height() / items.height(), 1.0});
    view->setTransform(QTransform::fromScale(scale, scale));
    show(areaCentredOn(items.center()));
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
    // The found mark is the view's, not part of the tree.
    const bool marked = TokenHalo::isShown(found, TokenHalo::Found);
    TokenHalo::hide(found, TokenHalo::Found);
    const QString failure =
        svg ? TreeExport::writeSvg(view->scene(), path) : TreeExport::writePng(view->scene(), path);
    if (marked)
        TokenHalo::show(found, TokenHalo::Found);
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
                              QLineEdit::Normal, lastSearch, &accepted)
            .trimmed();
    if (!accepted || text.isEmpty())
        return;
    lastSearch = text;
    // A new search starts at its best match.
    markFound(nullptr);
    step(1);
}

void TreeViewController::findNext()
{
    if (lastSearch.isEmpty())
        find();
    else
        step(1);
}

void TreeViewController::findPrevious()
{
    if (lastSearch.isEmpty())
        find();
    else
        step(-1);
}

// The matches are looked up afresh each time: characters come and go
// between two presses of F3.
void TreeViewController::step(int direction)
{
    const QList<QGraphicsItem *> matches = finder ? finder(lastSearch) : QList<QGraphicsItem *>();
    if (matches.isEmpty()) {
        emit message(tr("No character matches \"%1\"").arg(lastSearch));
        return;
    }
    const qsizetype count = matches.size();
    const qsizetype current = found ? matches.indexOf(found.data()) : -1;
    qsizetype next = 0;
    if (current < 0)
        next = direction > 0 ? 0 : count - 1;
    else
        next = ((current + direction) % count + count) % count;
    reveal(matches.at(next));
    emit message(tr("Match %1 of %2 for \"%3\" (F3: next, Shift+F3: previous)")
                     .arg(next + 1)
                     .arg(count)
                     .arg(lastSearch));
}

bool TreeViewController::reveal(QGraphicsItem *item)
{
    if (!item)
        return false;
    view->scene()->clearSelection();
    item->setSelected(true);
    markFound(item);
    show(areaCentredOn(item->sceneBoundingRect().center()));
    view->setFocus();
    if (item->type() == CharacterToken::Type)
        emit characterFound(static_cast<CharacterToken *>(item)->character->id);
    return true;
}

void TreeViewController::markFound(QGraphicsItem *item)
{
    TokenHalo::hide(found, TokenHalo::Found);
    found = item ? item->toGraphicsObject() : nullptr;
    TokenHalo::show(found, TokenHalo::Found);
}

// The found mark lasts as long as the selection keeps the match.
void TreeViewController::selectionChanged()
{
    if (found && !found->isSelected())
        markFound(nullptr);
}

QGraphicsItem *TreeViewController::dropTarget() const
{
    return target.data();
}

// The token the release at pointer would offer to link with, found as the
// release itself finds it: the topmost token there other than the dragged.
void TreeViewController::showDropFeedback(QGraphicsItem *dragged, const QPoint &pointer)
{
    const QPointF at = view->mapToScene(pointer);
    QGraphicsObject *over = nullptr;
    // The tree's cells know where tokens are; the scene would look through
    // every line across the point as well.
    if (const TreeCells *cells = TreeCells::of(view->scene())) {
        if (QGraphicsItem *top = cells->topTokenAt(at, dragged))
            over = top->toGraphicsObject();
    } else {
        const QList<QGraphicsItem *> under = view->scene()->items(
            at, Qt::IntersectsItemBoundingRect, Qt::DescendingOrder, QTransform());
        for (QGraphicsItem *item : under) {
            if (item->type() == CharacterToken::Type && item != dragged) {
                over = item->toGraphicsObject();
                break;
            }
        }
    }
    if (over != target) {
        TokenHalo::hide(target, TokenHalo::DropTarget);
        target = over;
        TokenHalo::show(target, TokenHalo::DropTarget);
    }
    if (!over) {
        dropHint->hide();
        return;
    }
    dropHint->setText(tr("Set as spouse or parent of %1")
                          .arg(::scriptId(*static_cast<CharacterToken *>(over)->character)));
    dropHint->adjustSize();
    const QRect room = viewport->rect();
    QPoint place = pointer + QPoint(16, 16);
    if (place.x() + dropHint->width() > room.right())
        place.setX(qMax(0, pointer.x() - 8 - dropHint->width()));
    if (place.y() + dropHint->height() > room.bottom())
        place.setY(qMax(0, pointer.y() - 8 - dropHint->height()));
    dropHint->move(place);
    dropHint->show();
    dropHint->raise();
}

void TreeViewController::clearDropFeedback()
{
    TokenHalo::hide(target, TokenHalo::DropTarget);
    target = nullptr;
    dropHint->hide();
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
    if (arrangeAction)
        menu.addAction(arrangeAction);
    menu.exec(globalPos);
}

bool TreeViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != viewport)
        return QObject::eventFilter(watched, event);

    if (event->type() == QEvent::MouseMove) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        QGraphicsItem *grabber = view->scene() ? view->scene()->mouseGrabberItem() : nullptr;
        if ((mouse->buttons() & Qt::LeftButton) && grabber &&
            grabber->type() == CharacterToken::Type)
            showDropFeedback(grabber, mouse->position().toPoint());
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // Before the token's release opens its menu.
        clearDropFeedback();
    } else if (event->type() == QEvent::Wheel) {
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
