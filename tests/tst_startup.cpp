#include "app/startup.h"
#include "app/windowframe.h"
#include "mainwindow/mainwindow.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QStyle>
#include <QTest>

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void fusionAndBundleStyleSheet();
    void windowBuiltInsideTheFrame();
};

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

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
