/*
 * Exports scenes of chosen extents as PNG and, where SVG support is built in, as SVG too. Two
 * small rectangles at opposite corners set the extent. A refused PNG must leave no file and give a
 * reason that points to SVG, which has to succeed at every size.
 */
#include "familytree/treeexport.h"

#include <QDir>
#include <QFile>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

// Pictures of spread-out trees: PNG refuses what would be too large an
// image, SVG draws any size.
class TestTreeExport : public QObject
{
    Q_OBJECT

private slots:
    void pngSizeLimit_data();
    void pngSizeLimit();
};

void TestTreeExport::pngSizeLimit_data()
{
    QTest::addColumn<QSizeF>("itemSize"); // the picture adds 20 on every side
    QTest::addColumn<bool>("pngWritten");

    QTest::newRow("a token far away") << QSizeF(40100, 24050) << false;
    // With the margins 16345 becomes 16385 and is refused, while 16344 in the last row becomes
    // 16384 and is written.
    QTest::newRow("too wide") << QSizeF(16345, 50) << false;
    QTest::newRow("too tall") << QSizeF(100, 16345) << false;
    // Each side is 12000 with margins, within the limit, but at four bytes a pixel that makes
    // 576,000,000 bytes.
    QTest::newRow("more than 512 MB") << QSizeF(11960, 11960) << false;
    QTest::newRow("as wide as can be") << QSizeF(16344, 50) << true;
}

void TestTreeExport::pngSizeLimit()
{
    QFETCH(QSizeF, itemSize);
    QFETCH(bool, pngWritten);
    QGraphicsScene scene;
    // Without a pen, since an outline would enlarge the item's bounds.
    scene.addRect(QRectF(QPointF(0, 0), QSizeF(100, 50)), QPen(Qt::NoPen), Qt::gray);
    scene.addRect(QRectF(QPointF(itemSize.width() - 100, itemSize.height() - 50), QSizeF(100, 50)),
                  QPen(Qt::NoPen), Qt::gray);
    const QSize pictureSize = (itemSize + QSizeF(40, 40)).toSize();
    QTemporaryDir dir;
    const QString png = dir.filePath("tree.png");

    const QString failure = TreeExport::writePng(&scene, png);
    // An empty string means success.
    QCOMPARE(failure.isEmpty(), pngWritten);
    if (pngWritten) {
        QCOMPARE(QImageReader(png).size(), pictureSize);
    } else {
        QVERIFY(!QFile::exists(png));
        QVERIFY2(failure.startsWith(QStringLiteral("The picture would be %1 × %2 pixels")
                                        .arg(pictureSize.width())
                                        .arg(pictureSize.height())),
                 qPrintable(failure));
        QVERIFY(failure.contains("as SVG"));
    }

#ifdef DYNAST_HAVE_SVG
    const QString svg = dir.filePath("tree.svg");
    QCOMPARE(TreeExport::writeSvg(&scene, svg), QString());
    QFile file(svg);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QVERIFY(xml.readNextStartElement());
    QCOMPARE(xml.attributes().value("viewBox").toString().simplified(),
             QStringLiteral("0 0 %1 %2").arg(pictureSize.width()).arg(pictureSize.height()));
#endif
}

QTEST_MAIN(TestTreeExport)
#include "tst_treeexport.moc"
