#include "app/startup.h"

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

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
