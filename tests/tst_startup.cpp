#include "app/startup.h"
#include "app/windowframe.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/ui_mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QStyle>
#include <QStyleHints>
#include <QTabWidget>
#include <QTest>

#include <memory>

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    // First: a thread started by any earlier paint would hide one started here.
    void firstPaintStartsNoThread();
    void fusionAndBundleStyleSheet();
    void windowBuiltInsideTheFrame();
    void windowMadeAtItsFullSize_data();
    void windowMadeAtItsFullSize();
    void typingRepaintsOnlyWhatChanged();
    void keyReleaseRepaintsTheFieldOnlyAfterABlink_data();
    void keyReleaseRepaintsTheFieldOnlyAfterABlink();
    void tabFramePaintsAsTheStyleDoes_data();
    void tabFramePaintsAsTheStyleDoes();
};

namespace {

// The widgets that received paint events while it watched.
class PaintWatch : public QObject
{
public:
    PaintWatch() { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }
    QSet<QObject *> painted;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted.insert(watched);
        return false;
    }
};

// The program's window as main() builds it, under the theme and shown, with
// the focus in the name field and the focus change painted; null if it did
// not come up.
MainWindow *showThemedWithNameFocus(WindowFrame &frame)
{
    Startup::applyTheme(*qApp);
    auto *window = new MainWindow(frame.contentParent());
    window->frame = &frame;
    frame.setContent(window);
    frame.show();
    if (!QTest::qWaitForWindowExposed(&frame))
        return nullptr;
    QLineEdit *name = window->ui->nameField;
    name->setFocus();
    if (!QTest::qWaitFor([name] { return name->hasFocus(); }))
        return nullptr;
    QTest::qWait(50);
    return window;
}

// The threads of this process; -1 where the system does not list them.
int threadCount()
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    return tasks.exists() ? int(tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()) : -1;
}

} // namespace

// The program has one thread: showing and painting the window as main()
// does starts none, also inside the toolkit.
void TestStartup::firstPaintStartsNoThread()
{
    const int before = threadCount();
    if (before < 0)
        QSKIP("The threads of the process cannot be listed here.");
    Startup::applyTheme(*qApp);
    WindowFrame frame;
    auto *window = new MainWindow(frame.contentParent());
    window->frame = &frame;
    frame.setContent(window);
    PaintWatch watch;
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QTRY_VERIFY(watch.painted.contains(window->ui->tabWidget));
    QTRY_VERIFY(watch.painted.contains(window->ui->characterSheet->viewport()));
    QCOMPARE(threadCount(), before);
    qApp->setStyleSheet(QString());
}

void TestStartup::fusionAndBundleStyleSheet()
{
    Startup::applyTheme(*qApp);
    QFile file(QStringLiteral(":/stylesheet/assets/grayboi.qss"));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QCOMPARE(qApp->styleSheet(), QString::fromUtf8(file.readAll()));
    QVERIFY(qApp->styleSheet().startsWith(QStringLiteral("#MainWindow {")));

    // With a style sheet the application style is a proxy; the base below it
    // is what applyTheme chose.
    qApp->setStyleSheet(QString());
    QCOMPARE(QApplication::style()->metaObject()->className(), "QFusionStyle");
}

// main() builds the window inside the frame's body; it must come out as the
// window moved into the frame does.
void TestStartup::windowBuiltInsideTheFrame()
{
    Startup::applyTheme(*qApp);
    WindowFrame inside;
    auto *built = new MainWindow(inside.contentParent());
    built->frame = &inside;
    inside.setContent(built);
    auto *alone = new MainWindow();
    WindowFrame moved(nullptr, alone);
    alone->frame = &moved;
    for (WindowFrame *frame : {&inside, &moved}) {
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame));
    }
    QVERIFY(!built->isWindow());
    QCOMPARE(built->window(), &inside);
    QVERIFY(built->isVisible());
    QCOMPARE(inside.size(), moved.size());
    QCOMPARE(built->geometry(), alone->geometry());
    QCOMPARE(built->mapTo(&inside, QPoint()), alone->mapTo(&moved, QPoint()));
    qApp->setStyleSheet(QString());
}

// The sizes a window had at its paint events.
class PaintedSizes : public QObject
{
public:
    explicit PaintedSizes(QWidget *window)
        : window(window)
    {
        window->installEventFilter(this);
    }
    QList<QSize> sizes;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            sizes.append(window->size());
        return false;
    }

private:
    QWidget *window;
};

void TestStartup::windowMadeAtItsFullSize_data()
{
    QTest::addColumn<bool>("builtInside");
    QTest::newRow("built inside the frame") << true;
    QTest::newRow("moved into the frame") << false;
}

// The frame has its full size before it is first shown, so that the window
// system makes the window at that size: grown only once shown, it is first
// made (and on X11 painted) at the size of its title strip.
void TestStartup::windowMadeAtItsFullSize()
{
    QFETCH(bool, builtInside);
    Startup::applyTheme(*qApp);
    std::unique_ptr<WindowFrame> frame;
    if (builtInside) {
        frame = std::make_unique<WindowFrame>();
        auto *window = new MainWindow(frame->contentParent());
        window->frame = frame.get();
        frame->setContent(window);
    } else {
        auto *window = new MainWindow();
        frame = std::make_unique<WindowFrame>(nullptr, window);
        window->frame = frame.get();
    }
    const QSize made = frame->size();
    PaintedSizes painted(frame.get());
    frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
    QTRY_VERIFY(!painted.sizes.isEmpty());
    QTest::qWait(50);
    QCOMPARE(frame->size(), made);
    QCOMPARE(painted.sizes.first(), made);
    QVERIFY(made.height() > 500);
    qApp->setStyleSheet(QString());
}

// Under the theme everything around the sheet is translucent; a keystroke
// in a field must repaint the field and the pane's line, not the page, the
// tabs and the frame around them.
void TestStartup::typingRepaintsOnlyWhatChanged()
{
    WindowFrame frame;
    MainWindow *window = showThemedWithNameFocus(frame);
    QVERIFY(window);
    QLineEdit *name = window->ui->nameField;

    PaintWatch watch;
    QTest::keyClick(name, Qt::Key_A);
    QTRY_VERIFY(watch.painted.contains(name));
    QTRY_VERIFY(watch.painted.contains(window->ui->characterSheet->viewport()));
    for (QWidget *around : {static_cast<QWidget *>(&frame), static_cast<QWidget *>(window),
                            static_cast<QWidget *>(window->ui->tabWidget), window->ui->tab,
                            static_cast<QWidget *>(window->ui->groupBox)})
        QVERIFY2(!watch.painted.contains(around), qPrintable(around->objectName()));
    qApp->setStyleSheet(QString());
}

void TestStartup::keyReleaseRepaintsTheFieldOnlyAfterABlink_data()
{
    QTest::addColumn<bool>("afterABlink");
    // The cursor is still shown as the press drew it: nothing to repaint.
    QTest::newRow("right after the press") << false;
    // The cursor may have blinked since: the release shows it again.
    QTest::newRow("half a blink after the press") << true;
}

// A keystroke in a field paints the field once, for the press; the release
// repaints it only when the cursor can have blinked in between.
void TestStartup::keyReleaseRepaintsTheFieldOnlyAfterABlink()
{
    QFETCH(bool, afterABlink);
    WindowFrame frame;
    MainWindow *window = showThemedWithNameFocus(frame);
    QVERIFY(window);
    QLineEdit *name = window->ui->nameField;
    const QString before = name->text();

    {
        PaintWatch press;
        QTest::keyPress(name, Qt::Key_B);
        QTRY_VERIFY(press.painted.contains(name));
    }
    if (afterABlink)
        QTest::qWait(QGuiApplication::styleHints()->cursorFlashTime() / 2 + 50);
    PaintWatch release;
    QTest::keyRelease(name, Qt::Key_B);
    QTest::qWait(50);
    QCOMPARE(release.painted.contains(name), afterABlink);
    QCOMPARE(name->text(), before + QLatin1Char('b'));
    qApp->setStyleSheet(QString());
}

void TestStartup::tabFramePaintsAsTheStyleDoes_data()
{
    QTest::addColumn<QTabWidget::TabPosition>("position");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("painted");
    const QSize sheet(1069, 600);
    QTest::newRow("the sheet's tabs") << QTabWidget::North << sheet << QRect();
    QTest::newRow("the trait tabs") << QTabWidget::North << QSize(277, 229) << QRect();
    QTest::newRow("smaller than the edge strips") << QTabWidget::North << QSize(40, 36) << QRect();
    QTest::newRow("tabs below") << QTabWidget::South << sheet << QRect();
    QTest::newRow("tabs at the side") << QTabWidget::West << QSize(333, 217) << QRect();
    QTest::newRow("a part across an edge") << QTabWidget::North << sheet << QRect(50, 10, 300, 200);
    QTest::newRow("a part of the inside") << QTabWidget::North << sheet << QRect(70, 90, 130, 77);
    QTest::newRow("a corner") << QTabWidget::North << sheet << QRect(1000, 540, 69, 60);
}

// The form's tab widgets paint their frame in pieces; the pixels are those
// of a plain tab widget painted at once, for the whole widget or a part.
void TestStartup::tabFramePaintsAsTheStyleDoes()
{
    QFETCH(QTabWidget::TabPosition, position);
    QFETCH(QSize, size);
    QFETCH(QRect, painted);
    Startup::applyTheme(*qApp);
    FrameTabs pieces;
    QTabWidget whole;
    QList<QImage> images;
    for (QTabWidget *tabs : {static_cast<QTabWidget *>(&pieces), &whole}) {
        tabs->setTabPosition(position);
        tabs->addTab(new QWidget(), QStringLiteral("Character"));
        tabs->addTab(new QWidget(), QStringLiteral("Family Tree View"));
        tabs->resize(size);
        tabs->show();
        QVERIFY(QTest::qWaitForWindowExposed(tabs));
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        tabs->render(&image, QPoint(), painted.isNull() ? QRegion() : QRegion(painted),
                     QWidget::DrawChildren);
        images.append(image);
    }
    QCOMPARE(images.at(0), images.at(1));
    qApp->setStyleSheet(QString());
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
