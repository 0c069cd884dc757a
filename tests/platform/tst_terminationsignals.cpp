#include "platform/terminationsignals.h"

#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <unistd.h>

using namespace platform;

namespace {

using Handler = void (*)(int);

Handler actionOf(int signalNumber)
{
    struct sigaction now {};
    sigaction(signalNumber, nullptr, &now);
    return now.sa_handler;
}

} // namespace

class tst_TerminationSignals : public QObject
{
    Q_OBJECT
private slots:
    // Each signal that asks the process to end arrives as a Qt signal instead of ending it, and once
    // the object is gone the signal has its former action back. One that was ignored when the object
    // came (nohup, a shell's background job) stays ignored throughout and never arrives.
    void endingSignalsArriveInTheEventLoop_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<bool>("ignored");
        for (const auto &[name, number] : {std::pair{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}}) {
            QTest::addRow("%s, default action", name) << number << false;
            QTest::addRow("%s, ignored", name) << number << true;
        }
    }
    void endingSignalsArriveInTheEventLoop()
    {
        QFETCH(int, signalNumber);
        QFETCH(bool, ignored);
        const Handler before = ignored ? SIG_IGN : SIG_DFL;
        QVERIFY(signal(signalNumber, before) != SIG_ERR);
        {
            TerminationSignals watcher;
            QSignalSpy spy(&watcher, &TerminationSignals::received);
            if (ignored) {
                QVERIFY(actionOf(signalNumber) == SIG_IGN);
                QVERIFY(kill(getpid(), signalNumber) == 0);
                QTest::qWait(100);
                QCOMPARE(spy.count(), 0);
            } else {
                QVERIFY(actionOf(signalNumber) != SIG_DFL);
                QVERIFY(kill(getpid(), signalNumber) == 0);
                QTRY_COMPARE(spy.count(), 1);
                QCOMPARE(spy.at(0).at(0).toInt(), signalNumber);
            }
        }
        QVERIFY(actionOf(signalNumber) == before);
        signal(signalNumber, SIG_DFL);
    }
};

QTEST_GUILESS_MAIN(tst_TerminationSignals)
#include "tst_terminationsignals.moc"
