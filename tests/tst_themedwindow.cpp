// What the user sees of the program's feedback in the real window: the frame
// with the main window inside, in the application's theme, shown.
#include "app/startup.h"
#include "app/windowframe.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/ui_mainwindow.h"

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

#include <memory>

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

} // namespace

class TestThemedWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void statusMessageIsReadable();
    void checkedTraitButtonStandsOut_data();
    void checkedTraitButtonStandsOut();

private:
    // The widget as it shows in the window, frame and all.
    QImage shot(const QWidget *widget) const;

    MainWindow *main = nullptr;
    std::unique_ptr<WindowFrame> frame;
};

void TestThemedWindow::initTestCase()
{
    Startup::applyTheme(*qApp);
    QVERIFY(!qApp->styleSheet().isEmpty());
    main = new MainWindow;
    frame = std::make_unique<WindowFrame>(nullptr, main);
    main->frame = frame.get();
    frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame.get()));

    // The trait pages, the TARQ group included, as the user opens them.
    clickIndicator(main->ui->rtraits_checkBox);
    QVERIFY(main->ui->traitTabs->isVisible());
    main->ui->traitTabs->setCurrentWidget(main->ui->personalityTraitTab);
    clickIndicator(main->ui->TARQ_checkBox);
    QVERIFY(main->ui->rude->isVisible());
}

QImage TestThemedWindow::shot(const QWidget *widget) const
{
    return frame->grab(QRect(widget->mapTo(frame.get(), QPoint(0, 0)), widget->size())).toImage();
}

void TestThemedWindow::statusMessageIsReadable()
{
    QStatusBar *bar = main->ui->statusbar;
    bar->clearMessage();
    const QImage empty = shot(bar);

    // With no document open, the command answers in the status bar.
    main->ui->actionOpen_in_File_Explorer->trigger();
    QCOMPARE(bar->currentMessage(), QStringLiteral("No File Open"));
    const Change text = change(empty, shot(bar), 100);
    QVERIFY2(
        text.pixels >= 40 && text.largest >= 150,
        qPrintable(
            QStringLiteral("%1 pixels changed, by %2 at most").arg(text.pixels).arg(text.largest)));
    bar->clearMessage();
}

void TestThemedWindow::checkedTraitButtonStandsOut_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("key");
    QTabWidget *tabs = main->ui->traitTabs;
    for (int page = 0; page < tabs->count(); ++page) {
        for (const QPushButton *button : tabs->widget(page)->findChildren<QPushButton *>())
            QTest::newRow(qPrintable(button->objectName())) << page << button->objectName();
    }
}

void TestThemedWindow::checkedTraitButtonStandsOut()
{
    QFETCH(int, page);
    QFETCH(QString, key);
    QTabWidget *tabs = main->ui->traitTabs;
    QTabBar *bar = tabs->tabBar();
    if (tabs->currentIndex() != page)
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
    QCOMPARE(tabs->currentIndex(), page);
    auto *button = tabs->widget(page)->findChild<QPushButton *>(key);
    QVERIFY(button && button->isVisible());

    QTest::mouseMove(button);
    const QImage unchecked = shot(button);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(button->isChecked());
    const QImage checked = shot(button);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!button->isChecked());

    // A ring a few pixels wide around the picture, in a colour far from what
    // was there: at least a third of the button's 625 pixels.
    const Change ring = change(unchecked, checked, 80);
    QVERIFY2(
        ring.pixels >= 625 / 3,
        qPrintable(
            QStringLiteral("%1 pixels changed, by %2 at most").arg(ring.pixels).arg(ring.largest)));
}

QTEST_MAIN(TestThemedWindow)
#include "tst_themedwindow.moc"
