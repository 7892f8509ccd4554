#include "support/testsupport.h"

#include <QMessageBox>
#include <QProcess>
#include <QTest>

// The helpers that answer dialogs must never leave a test blocked: a handler
// whose check fails, or that forgets to close its dialog, ends that test with
// a failure at once. The blocking cases run in a child copy of this program,
// so that their failure can be watched from here.
class TestTestSupport : public QObject
{
    Q_OBJECT

private slots:
    void handlerLeavingDialogOpenFailsAtOnce_data();
    void handlerLeavingDialogOpenFailsAtOnce();
    void queueAnswersInOrder();

    // Run only in the child.
    void childFailedCheck();
    void childForgottenDialog();
};

void TestTestSupport::handlerLeavingDialogOpenFailsAtOnce_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("expected");
    QTest::newRow("failed check") << "childFailedCheck" << "deliberately failed";
    QTest::newRow("forgotten dialog") << "childForgottenDialog" << "was still open after its handler";
}

void TestTestSupport::handlerLeavingDialogOpenFailsAtOnce()
{
    QFETCH(QString, function);
    QFETCH(QString, expected);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DYNAST_TESTSUPPORT_CHILD", "1");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {function});
    QVERIFY(child.waitForFinished(20000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    QVERIFY2(child.exitCode() != 0, qPrintable(output));
    QVERIFY2(output.contains(expected), qPrintable(output));
    QVERIFY2(output.contains("reached after the dialog"), qPrintable(output));
}

void TestTestSupport::queueAnswersInOrder()
{
    TestSupport::DialogQueue dialogs;
    dialogs.answer({TestSupport::press(QMessageBox::No), TestSupport::press(QMessageBox::Yes)});
    QWidget parent;
    const auto first = QMessageBox::question(&parent, "First", "one?");
    const auto second = QMessageBox::question(&parent, "Second", "two?");
    const auto third = QMessageBox::question(&parent, "Third", "three?");
    QCOMPARE(first, QMessageBox::No);
    QCOMPARE(second, QMessageBox::Yes);
    QVERIFY(third != QMessageBox::Yes); // dismissed: not answered by anyone
    QCOMPARE(dialogs.titles(), QStringList({"First", "Second", "Third"}));
    QCOMPARE(dialogs.text(1), QString("two?"));
}

void TestTestSupport::childFailedCheck()
{
    if (!qEnvironmentVariableIsSet("DYNAST_TESTSUPPORT_CHILD"))
        QSKIP("runs as a child of handlerLeavingDialogOpenFailsAtOnce");
    QWidget parent;
    TestSupport::ModalAnswer answer([](QWidget *) { QFAIL("deliberately failed"); });
    QMessageBox::question(&parent, "Blocked", "Answered?");
    qInfo("reached after the dialog");
}

void TestTestSupport::childForgottenDialog()
{
    if (!qEnvironmentVariableIsSet("DYNAST_TESTSUPPORT_CHILD"))
        QSKIP("runs as a child of handlerLeavingDialogOpenFailsAtOnce");
    QWidget parent;
    TestSupport::ModalAnswer answer([](QWidget *) {});
    QMessageBox::question(&parent, "Blocked", "Answered?");
    qInfo("reached after the dialog");
}

QTEST_MAIN(TestTestSupport)
#include "tst_testsupport.moc"
