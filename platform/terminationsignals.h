// TerminationSignals: the signals that ask a process to end (SIGTERM from kill or a logout, SIGHUP
// when its terminal goes, SIGINT from Ctrl+C), turned into a Qt signal on the thread that made the
// object, so that the program can end as it does by its own Exit. A signal handler may do next to
// nothing: it only writes the signal's number into a pipe, which the event loop reads.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace platform {

class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    // One object at a time; while it lives these signals no longer end the process by themselves.
    // One that is ignored when the object is made stays ignored and never arrives.
    explicit TerminationSignals(QObject *parent = nullptr);
    // The signals get back the actions they had before.
    ~TerminationSignals() override;

signals:
    // Once for each signal that arrives.
    void received(int signalNumber);

private:
    void readPipe();

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace platform
