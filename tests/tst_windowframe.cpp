/*
 * Checks the frameless window that WindowFrame puts around an embedded widget: its named parts,
 * title, dragging, maximizing, header menu, visibility, closing and edge cursors. The tests that
 * need a visible window mostly build a ShownFrame, which shows a frame around a fresh Body, then
 * look up parts by object name and send mouse events to them. Table-driven tests take their rows
 * from the slot of the same name plus _data. Mouse events are sent only once the window is
 * exposed, because their positions come from the laid-out widgets. Body supplies the reactions the
 * frame has to respect: its cursor, its hiding and its close answer.
 */
#include "app/windowframe.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QFrame>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QWindow>

namespace {

// The embedded widget: a plain widget with a size of its own, a cursor of its
// own, and a close answer chosen by the test.
class Body : public QWidget
{
public:
    // The I-beam differs from the arrow and from the resize cursors, so edgeCursor() can tell by
    // shape alone that the body's own cursor is in force.
    Body() { setCursor(Qt::IBeamCursor); }
    // The tests' fixed points depend on this size: (300, 200) is the middle of the body, and x =
    // 300 on the title bar lies clear of the title's start and of the buttons.
    QSize sizeHint() const override { return {600, 400}; }
    bool refuseClose = false;

protected:
    // The answer is set both ways, so it never depends on the state in which the event arrives.
    // The flag is read at close time, so a test may set it at any moment before the close.
    void closeEvent(QCloseEvent *event) override { event->setAccepted(!refuseClose); }
};

// A frame around a Body, already moved and shown when the constructor returns. The body must be
// declared before the frame, because members are initialized in that order and the frame's
// initializer uses the pointer. The frame takes the body into its widget tree, so Qt deletes it
// together with the frame and no test deletes it.
struct ShownFrame
{
    Body *body = new Body;
    WindowFrame frame{nullptr, body};

    ShownFrame()
    {
        frame.move(100, 100);
        frame.show();
    }
    // Searches the whole tree below the frame by object name and gives null when nothing matches.
    // The name "body" finds the frame's own container, not the Body inside it, which is reached
    // through the member instead.
    QWidget *part(const QString &name) const { return frame.findChild<QWidget *>(name); }
    QPushButton *button(const char *name) const
    {
        return frame.findChild<QPushButton *>(QLatin1String(name));
    }
};

// A mouse event with exactly the given held buttons, delivered (and passed on
// to the parents) like a real one. QTest cannot press at (0, 0): it moves that
// to the widget's centre.
void sendMouse(QWidget *widget, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::MouseButtons held)
{
    // The global position is worked out from where the widget is at this moment. During a drag the
    // window moves, so the same local point gives another global point afterwards. sendEvent()
    // delivers directly, so the handlers have run when this function returns.
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A changed size hint travels up the widget tree one posted layout request
// per level; let it arrive at the window.
void settleLayouts()
{
    // Ten rounds leave room for ten levels of nesting; a round with nothing queued does nothing.
    for (int level = 0; level < 10; ++level)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

QImage iconImage(const QIcon &icon)
{
    // One fixed size makes two icons comparable pixel by pixel. An icon whose file can't be loaded
    // gives a null image, which maximizeIcon() uses to decide whether to skip.
    return icon.pixmap(16).toImage();
}

const QString maximizePicture = QStringLiteral(":/icons/iconthingy/maximize_light.png");
const QString defaultSizePicture = QStringLiteral(":/icons/iconthingy/default_size_light.png");

} // namespace

// Qt Test finds the private slots through the meta-object and runs the tests in the order declared
// here. init() runs before each test function and each data row, and initTestCase() once at the
// start. A new _data slot has to carry its test's exact name.
class TestWindowFrame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void form_data();
    void form();
    void titleBarOrder();
    void title();
    void longTitleIsElided_data();
    void longTitleIsElided();
    void drag_data();
    void drag();
    void doubleClick_data();
    void doubleClick();
    void maximizeIcon();
    void headerMenu_data();
    void headerMenu();
    void bodyHideShow();
    void closeAsksBody_data();
    void closeAsksBody();
    void edgeCursor_data();
    void edgeCursor();
};

void TestWindowFrame::initTestCase()
{
    // Closing a frame must not end the tests' own event loops.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestWindowFrame::init()
{
    // Among others, connecting the slots by name must stay silent. The
    // offscreen platform's own notes (no raise, no keyboard grab) are fine.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^(?!This plugin does not support)")));
}

void TestWindowFrame::form_data()
{
    // The name serves twice: as the row's tag and as the object name that form() looks up.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QSize>("minimumSize");
    QTest::addColumn<QSize>("maximumSize");

    const QSize unbounded(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QSize button(42, 28);
    // An invalid QSize, written {}, as minimum means "do not check"; {0, 0} is a valid size and is
    // checked. The layout rows pass {} for both because form() compares sizes only for widgets.
    const auto row = [](const char *name, const char *className, QSize min, QSize max) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(className) << min
                            << max;
    };
    row("header", "QWidget", {0, 0}, {QWIDGETSIZE_MAX, 28});
    row("LHeader", "QWidget", {0, 0}, unbounded);
    row("icon", "QLabel", {16, 16}, {16, 16});
    // The title's minimum follows its font (see longTitleIsElided).
    row("title", "QLabel", {}, unbounded);
    row("minimum", "QPushButton", button, button);
    row("maximum", "QPushButton", button, button);
    row("close", "QPushButton", button, button);
    row("bodyFrame", "QFrame", {0, 0}, unbounded);
    row("body", "QWidget", {0, 0}, unbounded);
    // Layouts have no size limits of their own.
    row("gridLayout_3", "QGridLayout", {}, {});
    row("gridLayout", "QGridLayout", {}, {});
    row("horizontalLayout_2", "QHBoxLayout", {}, {});
    row("gridLayout_2", "QGridLayout", {}, {});
    row("verticalLayout_2", "QVBoxLayout", {}, {});
}

void TestWindowFrame::form()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QSize, minimumSize);
    QFETCH(QSize, maximumSize);

    // No body is passed, so the parts have to exist in an empty frame too.
    WindowFrame frame;
    QCOMPARE(frame.objectName(), QStringLiteral("WindowFrame"));
    QCOMPARE(frame.windowFlags(), Qt::Window | Qt::FramelessWindowHint);
    QVERIFY(frame.testAttribute(Qt::WA_TranslucentBackground));

    // Searching for QObject rather than QWidget finds the layouts as well, since they are named
    // children in the same tree.
    QObject *object = frame.findChild<QObject *>(name);
    QVERIFY(object);
    // className() gives the most derived class known to the meta-object, so a part replaced by a
    // subclass with Q_OBJECT fails here although a cast would still accept it.
    QCOMPARE(QString::fromLatin1(object->metaObject()->className()), className);
    if (auto *widget = qobject_cast<QWidget *>(object)) {
        if (minimumSize.isValid())
            QCOMPARE(widget->minimumSize(), minimumSize);
        QCOMPARE(widget->maximumSize(), maximumSize);
        if (auto *button = qobject_cast<QPushButton *>(widget))
            QCOMPARE(button->iconSize(), QSize(16, 16));
    }
}

void TestWindowFrame::titleBarOrder()
{
    ShownFrame f;
    auto *strip = f.frame.findChild<QHBoxLayout *>(QStringLiteral("horizontalLayout_2"));
    QVERIFY(strip);
    QStringList items;
    for (int i = 0; i < strip->count(); ++i) {
        QLayoutItem *item = strip->itemAt(i);
        // A layout item without a widget counts as a spacer, so the list shows where the stretches
        // sit between the named parts.
        items << (item->widget() ? item->widget()->objectName() : QStringLiteral("spacer"));
    }
    QCOMPARE(items,
             QStringList({"spacer", "icon", "title", "spacer", "minimum", "maximum", "close"}));

    // The embedded widget fills the body; the title bar sits above it, right
    // to left close, maximum, minimum.
    QWidget *body = f.part(QStringLiteral("body"));
    QCOMPARE(f.body->parentWidget(), body);
    // Equal rectangles mean the container's layout adds no margin around the embedded widget.
    QCOMPARE(f.body->geometry(), body->rect());
    QCOMPARE(body->mapTo(&f.frame, QPoint(0, 0)), QPoint(0, 28));
    const QRect close = f.button("close")->geometry();
    // QRect::right() is left + width - 1. A button 42 wide at x = 10 has right() 51, so its
    // neighbour starts at 52; hence the - 1 at the strip's edge and the + 1 between buttons.
    QCOMPARE(close.right(), f.part(QStringLiteral("LHeader"))->width() - 1);
    QCOMPARE(f.button("maximum")->geometry().right() + 1, close.left());
    QCOMPARE(f.button("minimum")->geometry().right() + 1, f.button("maximum")->geometry().left());
}

void TestWindowFrame::title()
{
    // The frame is never shown here, so the label and the window title must both be right straight
    // after the call, with no layout pass in between.
    WindowFrame frame;
    auto *label = frame.findChild<QLabel *>(QStringLiteral("title"));
    QCOMPARE(label->text(), QStringLiteral("Untitled"));
    QCOMPARE(frame.windowTitle(), QStringLiteral("Untitled"));

    frame.setTitle(QStringLiteral("notes.txt*"));
    QCOMPARE(label->text(), QStringLiteral("notes.txt*"));
    QCOMPARE(frame.windowTitle(), QStringLiteral("notes.txt*"));
}

void TestWindowFrame::longTitleIsElided_data()
{
    QTest::addColumn<bool>("setBeforeShowing");
    QTest::newRow("set while shown") << false;
    QTest::newRow("set before showing") << true;
}

void TestWindowFrame::longTitleIsElided()
{
    QFETCH(bool, setBeforeShowing);
    // 11 + 60 * 26 + 10 = 1581 characters, far more than a title bar about 600 pixels wide can
    // show.
    const QString path = QStringLiteral("/home/user/") +
                         QStringLiteral("a folder with a long name/").repeated(60) +
                         QStringLiteral("notes.txt*");
    const QChar ellipsis(0x2026);

    WindowFrame frame(nullptr, new Body);
    frame.move(100, 100);
    if (setBeforeShowing)
        frame.setTitle(path);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QVERIFY(frame.width() <= frame.screen()->availableGeometry().width());
    // Both widths are taken before the late setTitle() call, so the comparisons below show whether
    // the long text pushed the window or its minimum outwards. In the "set before showing" row the
    // title is already in place, and the comparison with the screen width above covers that case.
    const int width = frame.width();
    const int minimumWidth = frame.minimumSizeHint().width();
    if (!setBeforeShowing)
        frame.setTitle(path);
    settleLayouts();

    // The window keeps its size, may still shrink as far as before, and
    // still names the whole path.
    QCOMPARE(frame.width(), width);
    QCOMPARE(frame.minimumSizeHint().width(), minimumWidth);
    QCOMPARE(frame.windowTitle(), path);

    auto *label = frame.findChild<QLabel *>(QStringLiteral("title"));
    auto *strip = frame.findChild<QWidget *>(QStringLiteral("LHeader"));
    auto *minimum = frame.findChild<QPushButton *>(QStringLiteral("minimum"));
    // A hidden button is left out, because the layout no longer places it and its old geometry
    // says nothing. A visible one has to lie wholly inside the strip.
    const auto buttonsInStrip = [&] {
        for (const char *name : {"minimum", "maximum", "close"}) {
            auto *button = frame.findChild<QPushButton *>(QLatin1String(name));
            if (!button->isHidden() && !strip->rect().contains(button->geometry()))
                return false;
        }
        return true;
    };
    // Elided in the middle: the start of the path and the file's name show.
    const QString shown = label->text();
    QVERIFY2(shown.contains(ellipsis), qPrintable(shown));
    QVERIFY2(shown.startsWith(QLatin1String("/home/user/a folder")), qPrintable(shown));
    QVERIFY2(shown.endsWith(QLatin1String("notes.txt*")), qPrintable(shown));
    QCOMPARE(label->toolTip(), path);
    // The text needs no more room than the label has, so the ellipsis is part of the text and
    // nothing is cut off at the label's edge.
    QVERIFY(label->sizeHint().width() <= label->width());
    QVERIFY(label->geometry().right() < minimum->geometry().left());
    QVERIFY(buttonsInStrip());

    // More room shows more of the path: a wider window, or a hidden button.
    frame.resize(width + 200, frame.height());
    settleLayouts();
    const QString wider = label->text();
    QVERIFY2(wider.size() > shown.size() && wider.contains(ellipsis), qPrintable(wider));
    // Hiding this button gives its width to the title without resizing the window, so the title
    // has to be elided anew on a layout change as well.
    frame.enableMinimum(false);
    settleLayouts();
    QVERIFY(label->text().size() > wider.size());
    QVERIFY(label->sizeHint().width() <= label->width());
    QVERIFY(buttonsInStrip());

    // A title that fits shows whole, without a tooltip.
    frame.setTitle(QStringLiteral("notes.txt"));
    QCOMPARE(label->text(), QStringLiteral("notes.txt"));
    QVERIFY(label->toolTip().isEmpty());
}

// The variations of the event sequence in drag(). They travel through an int column and are cast
// back there.
enum class DragCase { Plain, MiddleBefore, MiddleDuring, OtherReleased, BodyPressAfter };

void TestWindowFrame::drag_data()
{
    QTest::addColumn<QString>("pressOn");
    QTest::addColumn<QPoint>("pressAt");
    QTest::addColumn<int>("dragCase");
    QTest::addColumn<bool>("follows");

    const auto row = [](const char *name, const char *widget, QPoint at, DragCase dragCase,
                        bool follows) {
        QTest::newRow(name) << QString::fromLatin1(widget) << at << int(dragCase) << follows;
    };
    row("strip", "LHeader", {300, 14}, DragCase::Plain, true);
    row("title", "title", {10, 8}, DragCase::Plain, true);
    row("icon", "icon", {8, 8}, DragCase::Plain, true);
    row("button", "close", {20, 14}, DragCase::Plain, false);
    row("body", "body", {300, 200}, DragCase::Plain, false);
    // The point (0, 0) of the strip is expected to start no drag, unlike the other points on it.
    row("strip at (0, 0)", "LHeader", {0, 0}, DragCase::Plain, false);
    row("middle held before", "LHeader", {300, 14}, DragCase::MiddleBefore, false);
    row("middle pressed during", "LHeader", {300, 14}, DragCase::MiddleDuring, false);
    row("other button released", "LHeader", {300, 14}, DragCase::OtherReleased, false);
    // The strip's release got lost; a later press elsewhere starts nothing.
    row("lost release, then body", "LHeader", {300, 14}, DragCase::BodyPressAfter, false);
}

void TestWindowFrame::drag()
{
    QFETCH(QString, pressOn);
    QFETCH(QPoint, pressAt);
    QFETCH(int, dragCase);
    QFETCH(bool, follows);

    ShownFrame f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.frame));
    // For "body" the events go to the embedded widget itself, as a real mouse would hit it, and
    // not to the container of that name beneath it.
    QWidget *target = pressOn == QLatin1String("body") ? f.body : f.part(pressOn);
    QVERIFY(target);
    const QPoint start = f.frame.pos();
    const auto kind = DragCase(dragCase);

    // Tracks which buttons are down. Each event carries this set, and in the MiddleBefore and
    // MiddleDuring cases it stays at left plus middle during the move, which has to keep the
    // window still.
    Qt::MouseButtons held = Qt::LeftButton;
    if (kind == DragCase::MiddleBefore) {
        sendMouse(target, QEvent::MouseButtonPress, pressAt, Qt::MiddleButton, Qt::MiddleButton);
        held |= Qt::MiddleButton;
    }
    sendMouse(target, QEvent::MouseButtonPress, pressAt, Qt::LeftButton, held);
    if (kind == DragCase::MiddleDuring) {
        held |= Qt::MiddleButton;
        sendMouse(target, QEvent::MouseButtonPress, pressAt, Qt::MiddleButton, held);
    }
    if (kind == DragCase::OtherReleased) {
        // Any release ends the drag, even that of another button.
        sendMouse(target, QEvent::MouseButtonPress, pressAt, Qt::MiddleButton,
                  held | Qt::MiddleButton);
        sendMouse(target, QEvent::MouseButtonRelease, pressAt, Qt::MiddleButton, held);
    }
    if (kind == DragCase::BodyPressAfter) {
        // No release was sent for the press on the strip. The body's press and the move that
        // follows must not pick up that unfinished drag.
        target = f.body;
        pressAt = QPoint(300, 200);
        sendMouse(target, QEvent::MouseButtonPress, pressAt, Qt::LeftButton, held);
    }

    sendMouse(target, QEvent::MouseMove, pressAt + QPoint(30, 20), Qt::NoButton, held);
    const QPoint expected = follows ? start + QPoint(30, 20) : start;
    // Retries, because the platform may report the new position late. Where nothing should follow,
    // the first comparison already succeeds.
    QTRY_COMPARE(f.frame.pos(), expected);
    sendMouse(target, QEvent::MouseButtonRelease, pressAt, Qt::LeftButton, Qt::NoButton);

    // The release ended the drag.
    sendMouse(target, QEvent::MouseMove, pressAt + QPoint(60, 40), Qt::NoButton, Qt::LeftButton);
    // The last move claims that the left button is still down, so only the frame's own record of
    // the finished drag can hold it in place here.
    QCOMPARE(f.frame.pos(), expected);
}

void TestWindowFrame::doubleClick_data()
{
    QTest::addColumn<QString>("on");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("toggles");

    // Only the bare strip toggles. The title and the icon start a drag in drag_data() but are
    // expected to ignore a double click.
    QTest::newRow("strip") << QStringLiteral("LHeader") << QPoint(300, 14) << true;
    QTest::newRow("title") << QStringLiteral("title") << QPoint(10, 8) << false;
    QTest::newRow("icon") << QStringLiteral("icon") << QPoint(8, 8) << false;
    QTest::newRow("body") << QStringLiteral("body") << QPoint(300, 200) << false;
}

void TestWindowFrame::doubleClick()
{
    QFETCH(QString, on);
    QFETCH(QPoint, at);
    QFETCH(bool, toggles);

    ShownFrame f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.frame));
    QWidget *target = on == QLatin1String("body") ? f.body : f.part(on);
    QTest::mouseDClick(target, Qt::LeftButton, {}, at);
    QTest::mouseRelease(target, Qt::LeftButton, {}, at);
    QCOMPARE(f.frame.isMaximized(), toggles);

    if (toggles) {
        QTest::mouseDClick(target, Qt::LeftButton, {}, at);
        QTest::mouseRelease(target, Qt::LeftButton, {}, at);
        QVERIFY(!f.frame.isMaximized());
    }
}

void TestWindowFrame::maximizeIcon()
{
    const QImage maximizeImage = iconImage(QIcon(maximizePicture));
    const QImage defaultSizeImage = iconImage(QIcon(defaultSizePicture));
    // Without this, two missing pictures would give equal null images and the comparisons below
    // would pass while proving nothing.
    if (maximizeImage.isNull() || defaultSizeImage.isNull() || maximizeImage == defaultSizeImage)
        QSKIP("The title-bar pictures are not in the bundle yet");

    ShownFrame f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.frame));
    QPushButton *maximum = f.button("maximum");
    QCOMPARE(iconImage(maximum->icon()), maximizeImage);

    QTest::mouseClick(maximum, Qt::LeftButton);
    QVERIFY(f.frame.isMaximized());
    QCOMPARE(iconImage(maximum->icon()), defaultSizeImage);

    QTest::mouseClick(maximum, Qt::LeftButton);
    QVERIFY(!f.frame.isMaximized());
    QCOMPARE(iconImage(maximum->icon()), maximizeImage);

    // Maximised by other means, the button keeps its picture; the next click
    // reads the real state and restores.
    f.frame.showMaximized();
    QCOMPARE(iconImage(maximum->icon()), maximizeImage);
    QTest::mouseClick(maximum, Qt::LeftButton);
    QVERIFY(!f.frame.isMaximized());
    QCOMPARE(iconImage(maximum->icon()), maximizeImage);
}

void TestWindowFrame::headerMenu_data()
{
    QTest::addColumn<QString>("on");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("opens");

    QTest::newRow("strip") << QStringLiteral("LHeader") << QPoint(300, 14) << true;
    QTest::newRow("title") << QStringLiteral("title") << QPoint(10, 8) << true;
    QTest::newRow("icon") << QStringLiteral("icon") << QPoint(8, 8) << true;
    QTest::newRow("button") << QStringLiteral("minimum") << QPoint(20, 14) << false;
    QTest::newRow("body") << QStringLiteral("body") << QPoint(300, 200) << false;
}

void TestWindowFrame::headerMenu()
{
    QFETCH(QString, on);
    QFETCH(QPoint, at);
    QFETCH(bool, opens);

    ShownFrame f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.frame));
    QWidget *target = on == QLatin1String("body") ? f.body : f.part(on);

    QStringList entries;
    QPoint menuAt;
    // The answer has to be in place before the press that opens the menu. The callback copies the
    // texts and the position into the locals while the menu exists; they are read again after it
    // is gone.
    TestSupport::PopupAnswer answer([&](QMenu *menu) {
        entries = TestSupport::menuTexts(menu);
        menuAt = menu->pos();
        TestSupport::triggerMenuEntry(menu, QStringLiteral("Exit"));
    });
    QTest::mousePress(target, Qt::RightButton, {}, at);
    QTest::mouseRelease(target, Qt::RightButton, {}, at);

    QCOMPARE(answer.answered(), opens);
    // Choosing Exit closes the window, so it is visible exactly when no menu opened.
    QCOMPARE(f.frame.isVisible(), !opens);
    if (opens) {
        QCOMPARE(entries, QStringList{QStringLiteral("Exit")});
        QCOMPARE(menuAt, target->mapToGlobal(at));
    }
}

void TestWindowFrame::bodyHideShow()
{
    ShownFrame f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.frame));

    // Hiding and showing the body must reach the window at once: the checks follow directly,
    // without an event loop in between.
    f.body->hide();
    QVERIFY(!f.frame.isVisible());
    f.body->show();
    QVERIFY(f.frame.isVisible());

    // Hiding any other part leaves the window alone.
    f.frame.enableMinimum(false);
    QVERIFY(f.button("minimum")->isHidden());
    QVERIFY(f.frame.isVisible());
    f.frame.enableMinimum(true);
    QVERIFY(!f.button("minimum")->isHidden());
}

void TestWindowFrame::closeAsksBody_data()
{
    QTest::addColumn<bool>("withBody");
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<bool>("staysOpen");

    QTest::newRow("no body") << false << false << false;
    QTest::newRow("body accepts") << true << false << false;
    QTest::newRow("body refuses") << true << true << true;
}

void TestWindowFrame::closeAsksBody()
{
    QFETCH(bool, withBody);
    QFETCH(bool, refuse);
    QFETCH(bool, staysOpen);

    auto *body = withBody ? new Body : nullptr;
    if (body)
        body->refuseClose = refuse;
    WindowFrame frame(nullptr, body);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));

    QTest::mouseClick(frame.findChild<QPushButton *>(QStringLiteral("close")), Qt::LeftButton);
    QCOMPARE(frame.isVisible(), staysOpen);
    // After an accepted close the frame is hidden and isVisible() would be false for the body too.
    // isVisibleTo() asks whether the body would appear along with the frame, so it fails if asking
    // for the close hid the body itself.
    if (body)
        QVERIFY(body->isVisibleTo(&frame));
}

void TestWindowFrame::edgeCursor_data()
{
    // A point given as a fraction of the frame's size plus a pixel offset.
    QTest::addColumn<QPointF>("anchor");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<Qt::CursorShape>("cursor");

    QTest::newRow("right, over the body")
        << QPointF(1, 0.5) << QPoint(-2, 0) << false << Qt::SizeHorCursor;
    QTest::newRow("left, over the strip")
        << QPointF(0, 0) << QPoint(2, 14) << false << Qt::SizeHorCursor;
    // 100 pixels from the right edge lies over the minimum button: with buttons 42 wide, close
    // takes the last 42 pixels, maximum the next 42, and minimum those from 85 to 126.
    QTest::newRow("top, over a button")
        << QPointF(1, 0) << QPoint(-100, 1) << false << Qt::SizeVerCursor;
    QTest::newRow("bottom right") << QPointF(1, 1) << QPoint(-1, -1) << false
                                  << Qt::SizeFDiagCursor;
    QTest::newRow("bottom left") << QPointF(0, 1) << QPoint(3, -3) << false << Qt::SizeBDiagCursor;
    // The body's own cursor.
    QTest::newRow("maximized") << QPointF(1, 0.5) << QPoint(-2, 0) << true << Qt::IBeamCursor;
}

void TestWindowFrame::edgeCursor()
{
    QFETCH(QPointF, anchor);
    QFETCH(QPoint, offset);
    QFETCH(bool, maximized);
    QFETCH(Qt::CursorShape, cursor);

    ShownFrame f;
    if (maximized)
        f.frame.showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(&f.frame));
    QWindow *window = f.frame.windowHandle();

    const QPoint inside(f.frame.width() / 2, f.frame.height() / 2);
    // Starting in the middle puts the body's cursor in force first, so the next check sees a real
    // change.
    QTest::mouseMove(&f.frame, inside);
    QTRY_COMPARE(window->cursor().shape(), Qt::IBeamCursor);

    // In a frame of 600 x 428, anchor (1, 0.5) with offset (-2, 0) gives the point (598, 214).
    const QPoint edge(qRound(anchor.x() * f.frame.width()) + offset.x(),
                      qRound(anchor.y() * f.frame.height()) + offset.y());
    QTest::mouseMove(&f.frame, edge);
    QTRY_COMPARE(window->cursor().shape(), cursor);

    // Back inside the same widget, its own cursor returns.
    QTest::mouseMove(&f.frame, inside + QPoint(1, 1));
    QTRY_COMPARE(window->cursor().shape(), Qt::IBeamCursor);
}

// Supplies main() with a QApplication. The moc output is included below because the Q_OBJECT class
// is declared in this source file and not in a header.
QTEST_MAIN(TestWindowFrame)
#include "tst_windowframe.moc"
