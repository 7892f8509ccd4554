#include "documents/textfile.h"

#include <QFile>
#include <QStringConverter>
#include <QTemporaryDir>
#include <QTest>

class TestTextFile : public QObject
{
    Q_OBJECT

private slots:
    void decodes_data();
    void decodes();
};

void TestTextFile::decodes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<bool>("invalidBytes");

    // U+0A0D is 0D 0A in UTF-16LE: a byte-wise CR LF that must survive.
    const QString sample = QStringLiteral(u"Gr\u00fc\u00dfe \u0A0D \U0001D11E\none\ntwo");

    QTest::newRow("empty") << QByteArray() << QString() << "UTF-8" << false;
    QTest::newRow("UTF-8, CR LF") << QByteArray("Gr\xc3\xbc\xc3\x9f"
                                                "e\r\nx\r\n")
                                  << QStringLiteral(u"Gr\u00fc\u00dfe\nx\n") << "UTF-8" << false;
    QTest::newRow("UTF-8 BOM") << QByteArray("\xef\xbb\xbfGr\xc3\xbc\xc3\x9f"
                                             "e")
                               << QStringLiteral(u"Gr\u00fc\u00dfe") << "UTF-8" << false;
    QStringEncoder utf16le(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QTest::newRow("UTF-16LE BOM, CR LF")
        << QByteArray(utf16le(QString(sample).replace("\n", "\r\n"))) << sample << "UTF-16LE"
        << false;
    QStringEncoder utf16be(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom);
    QTest::newRow("UTF-16BE BOM") << QByteArray(utf16be(sample)) << sample << "UTF-16BE" << false;
    QStringEncoder utf32le(QStringConverter::Utf32LE, QStringConverter::Flag::WriteBom);
    QTest::newRow("UTF-32LE BOM") << QByteArray(utf32le(sample)) << sample << "UTF-32LE" << false;
    QTest::newRow("invalid UTF-8") << QByteArray("a\xff\xfe"
                                                 "b\xc3")
                                   << QStringLiteral(u"a\uFFFD\uFFFDb\uFFFD") << "UTF-8" << true;
    QTest::newRow("UTF-16LE, odd length") << QByteArray("\xff\xfe"
                                                        "a\0b",
                                                        5)
                                          << QStringLiteral(u"a\uFFFD") << "UTF-16LE" << true;
    QTest::newRow("UTF-32BE, cut off") << QByteArray("\0\0\xfe\xff\0\0\0a\0\0", 10)
                                       << QStringLiteral(u"a\uFFFD") << "UTF-32BE" << true;
}

void TestTextFile::decodes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, encoding);
    QFETCH(bool, invalidBytes);

    QTemporaryDir dir;
    const QString path = dir.filePath("doc.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();

    const TextFile::ReadResult result = TextFile::read(path);
    QVERIFY(result.ok);
    QCOMPARE(result.text, text);
    QCOMPARE(result.encoding, encoding);
    QCOMPARE(result.invalidBytes, invalidBytes);
}

QTEST_GUILESS_MAIN(TestTextFile)
#include "tst_textfile.moc"
