#include "platform/terminationsignals.h"

#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <unistd.h>

using namespace platform;

class tst_TerminationSignals : public QObject
{
    Q_OBJECT
private slots:
    // Each signal that asks the process to end arrives as a Qt signal instead of ending it; once the
    // object is gone the signal has its former action back.
    void endingSignalsArriveInTheEventLoop_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void endingSignalsArriveInTheEventLoop()
    {
        QFETCH(int, signalNumber);
        struct sigaction ignore {}, now {};
        ignore.sa_handler = SIG_IGN;
        QVERIFY(sigaction(signalNumber, &ignore, nullptr) == 0);
        {
            TerminationSignals watcher;
            QSignalSpy spy(&watcher, &TerminationSignals::received);
            QVERIFY(kill(getpid(), signalNumber) == 0);
            QTRY_COMPARE(spy.count(), 1);
            QCOMPARE(spy.at(0).at(0).toInt(), signalNumber);
        }
        QVERIFY(sigaction(signalNumber, nullptr, &now) == 0);
        QVERIFY(now.sa_handler == SIG_IGN);
        // Ignored again, as before: this one ends nothing.
        QVERIFY(kill(getpid(), signalNumber) == 0);
        signal(signalNumber, SIG_DFL);
    }
};

QTEST_GUILESS_MAIN(tst_TerminationSignals)
#include "tst_terminationsignals.moc"
