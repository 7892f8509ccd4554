/*
 * Checks how a file's bytes become text and how that text is cut into lines. Each table-driven
 * test takes its rows from the matching _data slot, and the tests that read a file first write it
 * into a temporary directory of their own. Where possible the expected values come from an
 * independent source, such as a real QPlainTextEdit or a plain split at line feeds, so the helpers
 * are not measured against themselves. The memory test runs its read in a forked child and gets
 * the outcome back through a pipe.
 */
#include "documents/textfile.h"
#include "documents/textlines.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QStringConverter>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

class TestTextFile : public QObject
{
    Q_OBJECT

private slots:
    void decodes_data();
    void decodes();
    void countsWhatThePaneChanges_data();
    void countsWhatThePaneChanges();
    void cancelsAndFingerprints();
    void runsOutOfMemory();
    void findsLines_data();
    void findsLines();
    void cutsPiecesBetweenCharacters();
};

void TestTextFile::decodes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoding");
    // True only where bytes were replaced by U+FFFD; the Windows-1252 rows stay false because each
    // of their bytes has a character.
    QTest::addColumn<bool>("invalidBytes");

    // U+0A0D is 0D 0A in UTF-16LE: a byte-wise CR LF that must survive.
    const QString sample = QStringLiteral(u"Gr\u00fc\u00dfe \u0A0D \U0001D11E\none\ntwo");

    QTest::newRow("empty") << QByteArray() << QString() << "UTF-8" << false;
    // The literal is split before the "e" because a hex escape takes every hex digit that follows,
    // so "\x9fe" would be read as one escape.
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
    // The UTF-32LE mark FF FE 00 00 begins with the UTF-16LE mark FF FE, so a reader that tries
    // the shorter mark first fails this row.
    QStringEncoder utf32le(QStringConverter::Utf32LE, QStringConverter::Flag::WriteBom);
    QTest::newRow("UTF-32LE BOM") << QByteArray(utf32le(sample)) << sample << "UTF-32LE" << false;
    // FF and FE never occur in UTF-8, so the whole file is taken as Windows-1252, even C3 80,
    // which alone would be valid UTF-8. 80 becomes the euro sign, and 81, which that code page
    // leaves unassigned, comes out as U+0081.
    QTest::newRow("not UTF-8: Windows-1252")
        << QByteArray("a\xff\xfe"
                      "b\xc3\x80\x81\r\n")
        << QStringLiteral(u"a\u00ff\u00feb\u00c3\u20ac\u0081\n") << "Windows-1252" << false;
    // ED A0 80 has the bit pattern of U+D800, but UTF-8 forbids encoded surrogates, so this too
    // falls back, to three characters.
    QTest::newRow("surrogate: Windows-1252")
        << QByteArray("\xed\xa0\x80") << QStringLiteral(u"\u00ed\u00a0\u20ac") << "Windows-1252"
        << false;
    // The mark settles the encoding, so bad bytes no longer cause a fallback: FF, FE and the
    // cut-off C3 each become one U+FFFD.
    QTest::newRow("invalid UTF-8 after a byte-order mark")
        << QByteArray("\xef\xbb\xbf"
                      "a\xff\xfe"
                      "b\xc3")
        << QStringLiteral(u"a\uFFFD\uFFFDb\uFFFD") << "UTF-8" << true;
    // The length is given because the data holds a NUL. After the mark come 61 00 for "a" and a
    // single 62, half a unit, which becomes U+FFFD.
    QTest::newRow("UTF-16LE, odd length") << QByteArray("\xff\xfe"
                                                        "a\0b",
                                                        5)
                                          << QStringLiteral(u"a\uFFFD") << "UTF-16LE" << true;
    // Ten bytes: four of mark, four for "a", and two of an unfinished unit.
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

void TestTextFile::countsWhatThePaneChanges_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("changed");
    QTest::addColumn<int>("longestLine");

    QTest::newRow("plain") << "one\ntwo\n" << 0 << 3;
    // The pane turns the CR into a line break, which counts as one change, but longestLine splits
    // only at line feeds: "a\rb" is 3 long.
    QTest::newRow("lone CR") << "a\rb\nc" << 1 << 3;
    QTest::newRow("separators") << QStringLiteral(u"a\u2028b\u2029c") << 2 << 5;
    QTest::newRow("frame noncharacters") << QStringLiteral(u"\uFDD0x\uFDD1") << 2 << 3;
    QTest::newRow("other noncharacters stay") << QStringLiteral(u"\uFDD2\uFFFE\uFFFF") << 0 << 3;
    QTest::newRow("non-breaking space") << QStringLiteral(u"a\u00A0b") << 1 << 3;
    QTest::newRow("NUL stays") << QString(QChar(0)) + "x" << 0 << 2;
}

// The count agrees with what a real pane does to the text.
void TestTextFile::countsWhatThePaneChanges()
{
    QFETCH(QString, text);
    QFETCH(int, changed);
    QFETCH(int, longestLine);
    QCOMPARE(TextFile::changedByPane(text), changed);
    QCOMPARE(TextFile::longestLine(text), longestLine);
    QPlainTextEdit pane;
    pane.setPlainText(text);
    const QString shown = pane.toPlainText();
    // Changes replace one character by one, so the sizes agree; the loop below relies on that to
    // index both strings.
    QCOMPARE(shown.size(), text.size());
    int differences = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        differences += shown.at(i) != text.at(i);
    QCOMPARE(differences, changed);
}

void TestTextFile::cancelsAndFingerprints()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.txt");
    const QByteArray bytes(10 << 20, 'z');
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();

    QList<qint64> seen;
    // Returning false cancels the read. A wrong total would make the very first call return false,
    // and the check for more than one call would then catch it.
    TextFile::ReadResult result = TextFile::read(path, [&](qint64 done, qint64 total) {
        seen << done;
        return total == bytes.size() && done < bytes.size() / 2;
    });
    QVERIFY(result.cancelled);
    QVERIFY(!result.ok);
    QVERIFY(seen.size() > 1);

    result = TextFile::read(path);
    QVERIFY(result.ok);
    // The file has no line feed, so its one line is as long as the file.
    QCOMPARE(result.longestLine, bytes.size());
    QCOMPARE(result.fingerprint.contentHash, FileFingerprint::of(path).contentHash);
    QVERIFY(result.fingerprint.matchesDisk(path));
}

// With little memory left, a large file is refused with a message instead
// of ending the program.
void TestTextFile::runsOutOfMemory()
{
#ifndef Q_OS_LINUX
    QSKIP("Needs an address-space limit (setrlimit RLIMIT_AS) in a child process.");
#else
    QTemporaryDir dir;
    const QString path = dir.filePath("large.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(qint64(512) << 20)); // sparse
    file.close();

    int ends[2];
    QCOMPARE(::pipe(ends), 0);
    // The limit is set in a child because it covers the whole process and would starve the tests
    // that follow.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        // Room for what runs already and a little more, not for the file.
        rlimit limit{};
        QFile status("/proc/self/status");
        qint64 used = 0;
        if (status.open(QIODevice::ReadOnly)) {
            // The line reads like "VmSize:  120000 kB": mid(7) drops the label, the first word is
            // the number, and times 1024 gives 122880000 bytes.
            for (const QByteArray &line : status.readAll().split('\n'))
                if (line.startsWith("VmSize:"))
                    used = line.mid(7).trimmed().split(' ').first().toLongLong() * 1024;
        }
        // 256 MiB of headroom is half the file's 512 MiB, so its contents cannot fit.
        limit.rlim_cur = limit.rlim_max = rlim_t(used + (qint64(256) << 20));
        QByteArray report = "no limit";
        if (used > 0 && ::setrlimit(RLIMIT_AS, &limit) == 0) {
            const TextFile::ReadResult result = TextFile::read(path);
            report = result.ok ? QByteArray("read") : result.errorMessage.toUtf8();
        }
        // _exit then ends the child without running destructors, so the temporary directory is
        // left for the parent to remove.
        [[maybe_unused]] ssize_t n = ::write(ends[1], report.constData(), report.size());
        ::_exit(0);
    }
    ::close(ends[1]);
    QByteArray report;
    char buffer[256];
    ssize_t count;
    // read returns 0 only when no write end is open, which is why the parent closes its own first.
    // Draining the pipe before waitpid also keeps the child from blocking on a full one.
    while ((count = ::read(ends[0], buffer, sizeof buffer)) > 0)
        report.append(buffer, count);
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Checked before the report, since a child that died early leaves it empty.
    QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, "the reading process crashed");
    if (report == "no limit")
        QSKIP("Could not limit the address space of a child process.");
    QVERIFY2(report.startsWith("There is not enough memory to open a file of 512"),
             report.constData());
#endif
}

void TestTextFile::findsLines_data()
{
    QTest::addColumn<QString>("text");
    // Empty text still has one line, of length 0, just as split returns one empty part.
    QTest::newRow("empty") << QString();
    QTest::newRow("one line") << "one line";
    QTest::newRow("line feed at the end") << "a\nbc\n";
    QTest::newRow("empty lines") << "\n\n";
    QTest::newRow("CR and separators inside lines") << QStringLiteral(u"a\rb\u2028c\u2029\nd");
    QTest::newRow("long line between short ones")
        << "x\n" + QString(3000, QLatin1Char('y')) + "\n\nz";
}

// Lines, their lengths and the line of every position agree with the text
// split at its line feeds.
void TestTextFile::findsLines()
{
    QFETCH(QString, text);
    const TextLines lines(text);
    const QStringList parts = text.split(QLatin1Char('\n'));
    QCOMPARE(lines.lineCount(), parts.size());
    qsizetype start = 0;
    qsizetype longest = 0;
    for (qsizetype line = 0; line < parts.size(); ++line) {
        QCOMPARE(lines.lineStart(line), start);
        QCOMPARE(lines.lineLength(line), parts.at(line).size());
        // Asks for five characters too many; the piece must stop at the line's end and leave out
        // the line feed.
        QCOMPARE(lines.piece(line, 0, parts.at(line).size() + 5).text.toString(), parts.at(line));
        QCOMPARE(lines.position(line, 1 << 30), start + parts.at(line).size());
        longest = qMax(longest, parts.at(line).size());
        // The extra 1 steps over the line feed: "a\nbc\n" has lines starting at 0, 2 and 5.
        start += parts.at(line).size() + 1;
    }
    QCOMPARE(lines.longestLine(), longest);
    for (qsizetype position = 0; position <= text.size(); ++position)
        QCOMPARE(lines.lineAt(position), text.left(position).count(QLatin1Char('\n')));
    QCOMPARE(lines.position(-1, -1), 0);
    // A line past the end becomes the last line, with the column still applied to it.
    QCOMPARE(lines.position(parts.size(), 0), lines.lineStart(parts.size() - 1));
}

// Neither a piece of a line nor a cursor step splits a surrogate pair, and
// a row shows every character as one.
void TestTextFile::cutsPiecesBetweenCharacters()
{
    // a b (high low) c d: the pair is at 2 and 3.
    const TextLines lines(QStringLiteral(u"ab\U0001D11Ecd\nx"));
    // Column 3 is the low half, so the piece starts at 2, and its two units are counted from
    // there: the pair alone, without "c".
    QCOMPARE(lines.piece(0, 3, 2).column, 2);
    QCOMPARE(lines.piece(0, 3, 2).text.toString(), QStringLiteral(u"\U0001D11E"));
    // Three units would end inside the pair, so the piece gets shorter, not longer.
    QCOMPARE(lines.piece(0, 0, 3).text.toString(), "ab");
    QCOMPARE(lines.piece(0, 1, 100).text.toString(), QStringLiteral(u"b\U0001D11Ecd"));
    // The line has 6 units, so column 10 is pulled back to 6 and nothing remains to show.
    QCOMPARE(lines.piece(0, 10, 5).column, 6);
    QVERIFY(lines.piece(0, 10, 5).text.isEmpty());
    QCOMPARE(lines.nextPosition(2), 4);
    QCOMPARE(lines.previousPosition(4), 2);
    QCOMPARE(lines.nextPosition(lines.size()), lines.size());
    QCOMPARE(lines.previousPosition(0), 0);

    const QString shown = TextLines::shown(QStringLiteral(u"\r\u2028\t\u0001a\u00A0"));
    QCOMPARE(shown, QStringLiteral(u"\u240D\u21B5\t\u2401a\u00A0"));
}

// The pane is a widget and needs the QApplication that QTEST_MAIN creates; the guiless variant
// would not do.
QTEST_MAIN(TestTextFile)
#include "tst_textfile.moc"
