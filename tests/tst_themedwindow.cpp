// What the user sees of the program's feedback in the real window: the frame
// with the main window inside, in the application's theme, shown.
#include "app/startup.h"
#include "app/windowframe.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/ui_mainwindow.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QtMath>

namespace {

int colourDistance(QRgb a, QRgb b)
{
    const int red = qRed(a) - qRed(b), green = qGreen(a) - qGreen(b), blue = qBlue(a) - qBlue(b);
    return int(std::lround(std::sqrt(double(red * red + green * green + blue * blue))));
}

// How many pixels of two pictures of one place differ by more than
// threshold, and by how much the most.
struct Change
{
    int pixels = 0;
    int largest = 0;
};

Change change(const QImage &before, const QImage &after, int threshold)
{
    Change result;
    const QImage a = before.convertToFormat(QImage::Format_RGB32);
    const QImage b = after.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < qMin(a.height(), b.height()); ++y) {
        for (int x = 0; x < qMin(a.width(), b.width()); ++x) {
            const int distance = colourDistance(a.pixel(x, y), b.pixel(x, y));
            result.largest = qMax(result.largest, distance);
            if (distance > threshold)
                ++result.pixels;
        }
    }
    return result;
}

// A check box is toggled by a click on its indicator, at its left.
void clickIndicator(QCheckBox *box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(7, box->height() / 2));
}

// The program's window as start-up builds it, shown, with the trait pages
// (the TARQ group included) opened as a user opens them.
struct ThemedWindow
{
    MainWindow *main = new MainWindow;
    WindowFrame frame{nullptr, main};

    ThemedWindow()
    {
        main->frame = &frame;
        frame.show();
    }
    bool openTraitPages()
    {
        clickIndicator(main->ui->rtraits_checkBox);
        main->ui->traitTabs->setCurrentWidget(main->ui->personalityTraitTab);
        clickIndicator(main->ui->TARQ_checkBox);
        return main->ui->traitTabs->isVisible() && main->ui->rude->isVisible();
    }
    // The widget as it shows in the window, frame and all.
    QImage shot(const QWidget *widget)
    {
        return frame.grab(QRect(widget->mapTo(&frame, QPoint(0, 0)), widget->size())).toImage();
    }
};

} // namespace

class TestThemedWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void statusMessageIsReadable();
    void checkedTraitButtonsStandOut_data();
    void checkedTraitButtonsStandOut();
    void problemsListIsInTheTheme();
};

void TestThemedWindow::initTestCase()
{
    Startup::applyTheme(*qApp);
    QVERIFY(!qApp->styleSheet().isEmpty());
}

void TestThemedWindow::statusMessageIsReadable()
{
    ThemedWindow window;
    QVERIFY(QTest::qWaitForWindowExposed(&window.frame));
    QStatusBar *bar = window.main->ui->statusbar;
    const QImage empty = window.shot(bar);

    // With no document open, the command answers in the status bar.
    window.main->ui->actionOpen_in_File_Explorer->trigger();
    QCOMPARE(bar->currentMessage(), QStringLiteral("No File Open"));
    const Change text = change(empty, window.shot(bar), 100);
    QVERIFY2(
        text.pixels >= 40 && text.largest >= 150,
        qPrintable(
            QStringLiteral("%1 pixels changed, by %2 at most").arg(text.pixels).arg(text.largest)));
}

// The problems list, empty or not, is the theme's dark surface, not the
// platform's white base.
void TestThemedWindow::problemsListIsInTheTheme()
{
    ThemedWindow window;
    QVERIFY(QTest::qWaitForWindowExposed(&window.frame));
    auto *list = window.main->findChild<QAbstractItemView *>(QStringLiteral("problemsList"));
    QVERIFY(list);
    QVERIFY(list->isVisible());
    QCOMPARE(list->model()->rowCount(), 0);
    const QImage shot = window.shot(list->viewport());
    const QPoint middle(shot.width() / 2, shot.height() / 2);
    QVERIFY2(colourDistance(shot.pixel(middle), qRgb(33, 33, 33)) < 10,
             qPrintable(QColor(shot.pixel(middle)).name()));
}

void TestThemedWindow::checkedTraitButtonsStandOut_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("Personality") << 0;
    QTest::newRow("Education") << 1;
    QTest::newRow("Congenital") << 2;
}

void TestThemedWindow::checkedTraitButtonsStandOut()
{
    QFETCH(int, page);
    ThemedWindow window;
    QVERIFY(QTest::qWaitForWindowExposed(&window.frame));
    QVERIFY(window.openTraitPages());
    QTabWidget *tabs = window.main->ui->traitTabs;
    QTabBar *bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
    QCOMPARE(tabs->currentIndex(), page);

    const QList<QPushButton *> buttons = tabs->widget(page)->findChildren<QPushButton *>();
    QVERIFY(buttons.size() >= 35);
    for (QPushButton *button : buttons) {
        const QByteArray key = button->objectName().toLatin1();
        QVERIFY2(button->isVisible(), key);
        QTest::mouseMove(button);
        const QImage unchecked = window.shot(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY2(button->isChecked(), key);
        const QImage checked = window.shot(button);

        // A ring a few pixels wide around the picture, in a colour far from
        // what was there: at least a third of the button's 625 pixels.
        const Change ring = change(unchecked, checked, 80);
        QVERIFY2(ring.pixels >= 625 / 3,
                 qPrintable(QStringLiteral("%1: %2 pixels changed, by %3 at most")
                                .arg(QLatin1String(key))
                                .arg(ring.pixels)
                                .arg(ring.largest)));
    }
}

QTEST_MAIN(TestThemedWindow)
#include "tst_themedwindow.moc"
