/*
 * Checks the pictures, icons and style sheet compiled into the program as Qt resources. The list
 * of bundled files is compared in both directions, pictures are loaded and examined pixel by
 * pixel, and the two icon containers are also parsed byte by byte. The trait catalogue supplies
 * the expected picture paths, so a change to it changes what the bundle must hold.
 */
#include "mainwindow/traitcatalogue.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QTest>
#include <QtEndian>

class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void bundleHoldsExactlyTheListedFiles();
    void traitPicturesAreDistinct50x50WithAlpha();
    void titleBarIcon_data();
    void titleBarIcon();
    void programIconHoldsThreeSizes();
    void appleIconEntriesAreWellFormed();
};

namespace {

const QString iconDir = QStringLiteral(":/icons/iconthingy/");

// Being a set, the result shrinks if two traits share a picture path; the bundle test compares its
// size with the catalogue's count to notice that.
QSet<QString> traitPicturePaths()
{
    QSet<QString> paths;
    for (int i = 0; i < TraitCatalogue::count; ++i)
        paths.insert(TraitCatalogue::imagePath(TraitCatalogue::entries()[i]));
    return paths;
}

// How many rows and columns at each edge are fully transparent.
int transparentMargin(const QImage &image)
{
    // Tests square rings from the outside in and returns the index of the first ring with a pixel
    // that is not fully transparent. For side 50 and margin 6, far is 43, so rows and columns 6
    // and 43 are read. A wholly transparent image gives 25. In an oblong image only the top left
    // square is looked at.
    const int side = qMin(image.width(), image.height());
    for (int margin = 0; margin < side / 2; ++margin) {
        const int far = side - 1 - margin;
        for (int i = margin; i <= far; ++i) {
            if (image.pixelColor(i, margin).alpha() || image.pixelColor(i, far).alpha() ||
                image.pixelColor(margin, i).alpha() || image.pixelColor(far, i).alpha())
                return margin;
        }
    }
    return side / 2;
}

} // namespace

void TestResources::bundleHoldsExactlyTheListedFiles()
{
    QSet<QString> expected = traitPicturePaths();
    QCOMPARE(expected.size(), TraitCatalogue::count);
    for (const char *name : {"favicon.ico", "favicon.icns", "close_light.png", "minimize_light.png",
                             "maximize_light.png", "default_size_light.png"})
        expected.insert(iconDir + QLatin1String(name));
    expected.insert(QStringLiteral(":/stylesheet/assets/grayboi.qss"));

    QSet<QString> found;
    QDirIterator it(QStringLiteral(":/"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The toolkit registers a few resources of its own.
        if (!path.startsWith(QLatin1String(":/qt-project.org/")) &&
            !path.startsWith(QLatin1String(":/qpdf/")))
            found.insert(path);
    }
    // Two differences instead of one equality, so a failure tells an unlisted file from a missing
    // one.
    QCOMPARE(found - expected, QSet<QString>());
    QCOMPARE(expected - found, QSet<QString>());
    // Seven files are listed by hand and the rest are trait pictures, so this total ties the
    // catalogue to 109 entries. Adding a trait means raising the number.
    QCOMPARE(found.size(), 116);
}

void TestResources::traitPicturesAreDistinct50x50WithAlpha()
{
    // Maps the digest of a picture's pixels to its path, so a duplicate can be reported together
    // with the picture it repeats.
    QHash<QByteArray, QString> seen;
    for (const QString &path : traitPicturePaths()) {
        QImage image(path);
        QVERIFY2(!image.isNull(), qPrintable(path));
        QCOMPARE(image.size(), QSize(50, 50));
        QVERIFY2(image.hasAlphaChannel(), qPrintable(path));
        // A transparent margin all around: the trait buttons draw their
        // checked frame there, under the picture.
        QVERIFY2(transparentMargin(image) >= 6, qPrintable(path));

        // One common format makes equal pictures give equal bytes however their files store them.
        // At four bytes a pixel the rows need no padding, so the hash covers 50 * 50 * 4 = 10000
        // bytes of pure pixel data.
        image = image.convertToFormat(QImage::Format_ARGB32);
        const QByteArray pixels(reinterpret_cast<const char *>(image.constBits()),
                                int(image.sizeInBytes()));
        const QByteArray digest = QCryptographicHash::hash(pixels, QCryptographicHash::Sha256);
        QVERIFY2(!seen.contains(digest),
                 qPrintable(path + QLatin1String(" looks like ") + seen.value(digest)));
        seen.insert(digest, path);
    }
    QCOMPARE(seen.size(), TraitCatalogue::count);
}

void TestResources::titleBarIcon_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("close") << "close_light.png";
    QTest::newRow("minimize") << "minimize_light.png";
    QTest::newRow("maximize") << "maximize_light.png";
    QTest::newRow("default size") << "default_size_light.png";
}

void TestResources::titleBarIcon()
{
    QFETCH(QString, name);
    const QImage image(iconDir + name);
    // An image that failed to load has size 0 by 0 and stops here, before the loops read fixed
    // coordinates.
    QCOMPARE(image.size(), QSize(64, 64));
    QVERIFY(image.hasAlphaChannel());

    // A light glyph on a transparent ground, for the dark title bar.
    int light = 0, clear = 0;
    // Partly transparent edge pixels count as neither light nor clear. More than 2048 of the 4096
    // pixels must be clear.
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 0)
                ++clear;
            else if (c.alpha() == 255 && c.lightness() > 200)
                ++light;
        }
    }
    QVERIFY2(light > 100, qPrintable(QString::number(light)));
    QVERIFY2(clear > 64 * 64 / 2, qPrintable(QString::number(clear)));
}

void TestResources::programIconHoldsThreeSizes()
{
    QFile file(iconDir + QStringLiteral("favicon.ico"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // These readers do no bounds checking, so the size checks below have to come before the reads
    // they cover.
    const auto le16 = [&](int at) { return qFromLittleEndian<quint16>(bytes.constData() + at); };
    const auto le32 = [&](int at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };

    // The directory: reserved 0, type 1 (icon), then one 16-byte entry per image.
    QVERIFY(bytes.size() > 6);
    QCOMPARE(le16(0), quint16(0));
    QCOMPARE(le16(2), quint16(1));
    QCOMPARE(le16(4), quint16(3));
    QVERIFY(bytes.size() >= 6 + 3 * 16);
    QList<int> sizes;
    for (int i = 0; i < 3; ++i) {
        // The second entry, for example, starts at byte 22. Width and height are its first two
        // bytes, bit depth is at +6, data length at +8 and data offset at +12.
        const int entry = 6 + 16 * i;
        const int side = quint8(bytes.at(entry));
        QCOMPARE(int(quint8(bytes.at(entry + 1))), side);
        QCOMPARE(le16(entry + 6), quint16(32));
        // Adding in 64 bits keeps a huge offset and length from wrapping round to a small sum that
        // would pass.
        QVERIFY(qint64(le32(entry + 12)) + le32(entry + 8) <= bytes.size());
        sizes << side;
    }
    // The order matters as well: the list is indexed below by the reader's image number.
    QCOMPARE(sizes, QList<int>({48, 32, 16}));

    // And the toolkit reads every one of them with its transparency.
    QImageReader reader(file.fileName());
    QCOMPARE(reader.imageCount(), 3);
    for (int i = 0; i < 3; ++i) {
        QVERIFY(reader.jumpToImage(i));
        const QImage image = reader.read();
        QCOMPARE(image.size(), QSize(sizes.at(i), sizes.at(i)));
        QVERIFY(image.hasAlphaChannel());
        // The corner must be clear and the centre solid, at (24, 24) for the 48 pixel image.
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(image.pixelColor(sizes.at(i) / 2, sizes.at(i) / 2).alpha(), 255);
    }
}

void TestResources::appleIconEntriesAreWellFormed()
{
    QFile file(iconDir + QStringLiteral("favicon.icns"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const auto be32 = [&](qsizetype at) { return qFromBigEndian<quint32>(bytes.constData() + at); };
    QVERIFY(bytes.size() >= 8);
    QCOMPARE(bytes.left(4), QByteArray("icns"));
    // The length in the header counts the whole file, including the 8 header bytes.
    QCOMPARE(qsizetype(be32(4)), bytes.size());

    // Entries: a four-letter type, a length that counts its own 8-byte
    // header, and a PNG body; they tile the file exactly.
    QHash<QByteArray, QSize> found;
    qsizetype at = 8;
    while (at + 8 <= bytes.size()) {
        const qsizetype length = be32(at + 4);
        // A length above 8 means a body exists and that at moves forward, so the loop ends; the
        // second half keeps the entry inside the file.
        QVERIFY(length > 8 && at + length <= bytes.size());
        const QImage image = QImage::fromData(bytes.mid(at + 8, length - 8), "PNG");
        QVERIFY(!image.isNull());
        found.insert(bytes.mid(at, 4), image.size());
        at += length;
    }
    // Fewer than 8 stray bytes at the end would stop the loop without an error, and this catches
    // them.
    QCOMPARE(at, bytes.size());
    // A missing entry yields an invalid size and fails here too.
    QCOMPARE(found.value("ic07"), QSize(128, 128));
}

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
