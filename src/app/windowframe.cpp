#include "app/windowframe.h"

#include "app/frameedges.h"
#include "app/ui_windowframe.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QFontMetrics>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QWindow>
#include <QtMath>

#include <cmath>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace {

constexpr QLatin1String faviconPath(":/icons/iconthingy/favicon.ico");
constexpr QLatin1String closeIconPath(":/icons/iconthingy/close_light.png");
constexpr QLatin1String maximizeIconPath(":/icons/iconthingy/maximize_light.png");
constexpr QLatin1String minimizeIconPath(":/icons/iconthingy/minimize_light.png");
constexpr QLatin1String defaultSizeIconPath(":/icons/iconthingy/default_size_light.png");

// Each coordinate to the nearest integer, halves away from zero.
QPoint rounded(const QPointF &point)
{
    return QPoint(int(std::lround(point.x())), int(std::lround(point.y())));
}

// The pictures of a file of the bundle, read in the format its name gives:
// a reader left to find the format asks every image plugin first.
QList<QPixmap> bundlePictures(const QString &path)
{
    QImageReader reader(path, QFileInfo(path).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    QList<QPixmap> pictures;
    QImage image;
    while (reader.read(&image)) {
        pictures.append(QPixmap::fromImage(image));
        if (!reader.jumpToNextImage())
            break;
    }
    return pictures;
}

QIcon bundleIcon(const QString &path)
{
    QIcon icon;
    for (const QPixmap &picture : bundlePictures(path))
        icon.addPixmap(picture);
    return icon;
}

bool isResizeCursor(Qt::CursorShape shape)
{
    return shape == Qt::SizeHorCursor || shape == Qt::SizeVerCursor ||
           shape == Qt::SizeFDiagCursor || shape == Qt::SizeBDiagCursor;
}

} // namespace

WindowFrame::WindowFrame(QWidget *parent, QWidget *child)
    : QFrame(parent)
    , ui(new Ui_WindowFrame)
    , mainBody(nullptr)
    , dragPosition(0, 0)
    , borderWidth(0)
{
    ui->setupUi(this);
    borderWidth = 5;

    // Read once for the title and the window's icon.
    const QList<QPixmap> favicon = bundlePictures(faviconPath);
    showTitlePicture(favicon.value(0));
    ui->close->setIcon(bundleIcon(closeIconPath));
    ui->maximum->setIcon(bundleIcon(maximizeIconPath));
    ui->minimum->setIcon(bundleIcon(minimizeIconPath));

    setTitle(tr("Untitled"));

    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);

#ifndef Q_OS_WIN
    // Windows shows the executable's icon resource; other desktops only know
    // the icon a window sets.
    QIcon windowIcon;
    for (const QPixmap &picture : favicon)
        windowIcon.addPixmap(picture);
    setWindowIcon(windowIcon);
    // The children cover the frame up to its edges, so the resize border has
    // to see the mouse events of the whole window. That filter also sees the
    // title strip's resizes, which fit the title.
    setMouseTracking(true);
    QCoreApplication::instance()->installEventFilter(this);
#else
    ui->LHeader->installEventFilter(this);
#endif

    if (child)
        setContent(child);
    else
        adjustSize();
}

QWidget *WindowFrame::contentParent() const
{
    return ui->body;
}

void WindowFrame::setContent(QWidget *child)
{
    // A child built inside contentParent() is not moved: moving a widget
    // gives it and everything on it the style again.
    if (child->parentWidget() == ui->body && child->isWindow())
        child->setWindowFlags(Qt::Widget);
    ui->body->layout()->addWidget(child);
    mainBody = child;
    // Until it is shown the layouts leave the child out, and the frame would
    // be made at the size of its title strip and grown once shown; on X11
    // that paints the small window first. Shown to the frame here (it shows
    // on screen with it), and before the filter below would show the frame.
    if (child->isHidden() && !child->testAttribute(Qt::WA_WState_ExplicitShowHide))
        child->show();
    // The widgets between hold the sizes they had without it until the
    // event loop lays them out.
    for (QWidget *between = ui->body; between && between != this; between = between->parentWidget())
        between->updateGeometry();
    child->installEventFilter(this);
    resize(child->size());
    adjustSize();
}

WindowFrame::~WindowFrame()
{
#ifndef Q_OS_WIN
    QCoreApplication::instance()->removeEventFilter(this);
#endif
    delete ui;
}

void WindowFrame::setTitle(const QString &text)
{
    fullTitle = text;
    setWindowTitle(text);
    fitTitle();
}

void WindowFrame::fitTitle()
{
    QLabel *label = ui->title;
    const QFontMetrics metrics = label->fontMetrics();
    const QString ellipsis(QChar(0x2026));
    // Besides its text the label needs room for its margin and indent. Its
    // minimum is an ellipsis, so that no title widens the window.
    const int chrome = label->sizeHint().width() - metrics.horizontalAdvance(label->text());
    label->setMinimumWidth(chrome + metrics.horizontalAdvance(ellipsis));

    QString shown = fullTitle;
    if (ui->LHeader->isVisible()) {
        // Until the strip is shown it has no width of its own to fit into.
        const int room = titleRoom();
        int textRoom = room - chrome;
        label->setText(shown);
        while (label->sizeHint().width() > room) {
            if (textRoom <= 0) {
                shown = ellipsis;
                break;
            }
            shown = metrics.elidedText(fullTitle, Qt::ElideMiddle, textRoom);
            label->setText(shown);
            // The label may need a pixel more than the text's advance.
            textRoom -= qMax(1, label->sizeHint().width() - room);
        }
    }
    label->setText(shown);
    label->setToolTip(shown == fullTitle ? QString() : fullTitle);
}

int WindowFrame::titleRoom() const
{
    const QLayout *strip = ui->LHeader->layout();
    const QMargins margins = strip->contentsMargins();
    int room = ui->LHeader->contentsRect().width() - margins.left() - margins.right();
    int items = 0;
    for (int i = 0; i < strip->count(); ++i) {
        QLayoutItem *item = strip->itemAt(i);
        if (item->widget() && item->isEmpty())
            continue; // a hidden button
        ++items;
        if (item->widget() != ui->title)
            room -= item->minimumSize().width();
    }
    return room - qMax(0, strip->spacing()) * qMax(0, items - 1);
}

void WindowFrame::enableMinimum(bool enable)
{
    ui->minimum->setVisible(enable);
    fitTitle();
}

void WindowFrame::enableMaximum(bool enable)
{
    ui->maximum->setVisible(enable);
    fitTitle();
}

void WindowFrame::enableClose(bool enable)
{
    ui->close->setVisible(enable);
    fitTitle();
}

void WindowFrame::setTitleIcon(const QString &path)
{
    showTitlePicture(bundlePictures(path).value(0));
}

void WindowFrame::showTitlePicture(const QPixmap &picture)
{
    ui->icon->setPixmap(picture);
    ui->icon->setScaledContents(true);
    ui->icon->setAlignment(Qt::AlignCenter);
}

void WindowFrame::showHeaderMenu(const QPoint &pos)
{
    QMenu menu(this);
    QAction *exitAction = menu.addAction(tr("&Exit"));
    connect(exitAction, &QAction::triggered, this, &QWidget::close);
    menu.exec(mapToGlobal(pos));
}

void WindowFrame::on_close_clicked()
{
    close();
}

void WindowFrame::on_maximum_clicked()
{
    toggleMaximized();
}

void WindowFrame::on_minimum_clicked()
{
    showMinimized();
}

void WindowFrame::toggleMaximized()
{
    if (isMaximized()) {
        ui->maximum->setIcon(bundleIcon(maximizeIconPath));
        showNormal();
    } else {
        ui->maximum->setIcon(bundleIcon(defaultSizeIconPath));
        showMaximized();
    }
}

bool WindowFrame::isTitleStrip(const QWidget *widget) const
{
    return widget && (widget == ui->LHeader || widget == ui->title || widget == ui->icon);
}

bool WindowFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->LHeader &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        fitTitle();
    if (watched == mainBody) {
        if (event->type() == QEvent::HideToParent) {
            hide();
            return true;
        }
        if (event->type() == QEvent::ShowToParent) {
            show();
            return true;
        }
    }
#ifndef Q_OS_WIN
    if (handleEdgeEvent(watched, event))
        return true;
#endif
    return QFrame::eventFilter(watched, event);
}

bool WindowFrame::handleEdgeEvent(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::MouseMove && type != QEvent::MouseButtonPress) || !watched->isWidgetType())
        return false;
    if (static_cast<QWidget *>(watched)->window() != this)
        return false;
    QWindow *window = windowHandle();
    if (!window)
        return false;

    const auto *mouse = static_cast<QMouseEvent *>(event);
    const QPointF local = mapFromGlobal(mouse->globalPosition());
    const QPoint pos(qFloor(local.x()), qFloor(local.y()));
    const FrameEdges::Edge edge = FrameEdges::hitTest(pos, size(), borderWidth, isMaximized());

    if (type == QEvent::MouseButtonPress) {
        // Taken only when the window system runs the resize; otherwise the
        // press goes on to the widget under it.
        return edge != FrameEdges::Edge::None && mouse->button() == Qt::LeftButton &&
               mouse->buttons() == Qt::LeftButton &&
               window->startSystemResize(FrameEdges::qtEdges(edge));
    }

    if (mouse->buttons() != Qt::NoButton)
        return false;
    const Qt::CursorShape shown = window->cursor().shape();
    if (edge != FrameEdges::Edge::None) {
        const Qt::CursorShape wanted = FrameEdges::cursorShape(edge);
        if (shown != wanted)
            window->setCursor(wanted);
    } else if (isResizeCursor(shown)) {
        // Off the border again: give back the cursor of the widget under the
        // pointer, unless that widget asks for this very shape itself.
        const QWidget *under = childAt(pos);
        const QCursor wanted = under ? under->cursor() : cursor();
        if (wanted.shape() != shown)
            window->setCursor(wanted);
    }
    return false;
}

void WindowFrame::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = rounded(event->position());
    const bool onStrip = isTitleStrip(childAt(pos));

    if (event->buttons() == Qt::LeftButton) {
        // A left-only press means any earlier drag has ended, even when its
        // release never reached us (as after an interactive system move).
        dragPosition = onStrip ? pos : QPoint(0, 0);
        systemMoveAsked = false;
    }
    if (event->button() == Qt::RightButton && onStrip)
        showHeaderMenu(pos);
}

void WindowFrame::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() != Qt::LeftButton || dragPosition.isNull())
        return;
    const QPointF topLeft = event->globalPosition() - QPointF(dragPosition);
    move(int(topLeft.x()), int(topLeft.y()));

    // On the first move of a drag, hand it to the window system where it can
    // run it (Wayland moves windows no other way); from then on the pointer
    // events go to the window system. Asked once per press: a second request
    // can outlive the drag. Not on the press itself, where the window system
    // would swallow the second click of a double click.
    if (!systemMoveAsked) {
        systemMoveAsked = true;
        if (QWindow *window = windowHandle())
            window->startSystemMove();
    }
}

void WindowFrame::mouseReleaseEvent(QMouseEvent *)
{
    dragPosition = QPoint(0, 0);
}

void WindowFrame::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->buttons() == Qt::LeftButton && childAt(rounded(event->position())) == ui->LHeader)
        toggleMaximized();
}

void WindowFrame::closeEvent(QCloseEvent *event)
{
    // The embedded widget is a child and gets no close event of its own; ask
    // it, so it can keep the window open (for example over unsaved work).
    if (mainBody) {
        QCloseEvent bodyClose;
        QCoreApplication::sendEvent(mainBody, &bodyClose);
        if (!bodyClose.isAccepted()) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

bool WindowFrame::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
#ifdef Q_OS_WIN
    const auto *msg = static_cast<const MSG *>(message);
    if (msg->message != WM_NCHITTEST)
        return QFrame::nativeEvent(eventType, message, result);
    if (isMaximized())
        return false;

    // Screen position in device pixels as two signed 16-bit words, as
    // GET_X_LPARAM and GET_Y_LPARAM read them.
    POINT point;
    point.x = static_cast<short>(LOWORD(msg->lParam));
    point.y = static_cast<short>(HIWORD(msg->lParam));
    ScreenToClient(reinterpret_cast<HWND>(winId()), &point);
    const qreal ratio = devicePixelRatioF();
    const QPoint pos(qFloor(point.x / ratio), qFloor(point.y / ratio));

    const FrameEdges::Edge edge = FrameEdges::hitTest(pos, size(), borderWidth, false);
    if (edge != FrameEdges::Edge::None) {
        *result = FrameEdges::windowsHitCode(edge);
        return true;
    }
#endif
    return QFrame::nativeEvent(eventType, message, result);
}
