// Single instance: a local socket named after the main window's class, DovraneClass, in a folder
// only this user may enter, and a lock file beside it. A start holds the lock only while it looks for
// a running instance and, finding none, listens on the socket, so that two starts at once never both
// find no one; the first listens from then on, before it reads its settings, and a later start
// connects, has its request acknowledged and ends.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <sys/types.h>

class QLocalSocket;
class QSocketNotifier;
class QTimer;

namespace platform {

// The socket's path: "DovraneClass" in the folder "Dovrane" of $XDG_RUNTIME_DIR, or of the user's
// cache folder ($XDG_CACHE_HOME, else ~/.cache) when no runtime folder is set or that folder cannot
// be made or written in it. The folder is made 0700 when missing, and used only when it is a real
// folder (not a link) owned by this user, then closed to everyone else; otherwise the result is
// empty and there is no single instance: the start runs on its own rather than trust, or be kept
// out by, a socket of someone else.
QString singleInstanceServerName();

// Connects to a running instance and asks it to bring its last active window to the front. True when
// an instance of this user is there, whatever its state: it acknowledges the request within
// timeoutMs, or took the connection (its request waits there and is served when it runs again), or
// its queue stays full for timeoutMs (then nothing could be sent, and it does not come to the front).
// False when there is no socket or nobody listens on it (a socket file left behind by an instance that
// crashed), for one that closes the connection unanswered (it has just ended), for a socket of another
// user, and for an empty name. Blocks for timeoutMs at most; reads and writes no file.
bool activateRunningInstance(const QString &serverName = singleInstanceServerName(), int timeoutMs = 2000);

// This process's part in the single instance. A start calls activateRunningOrListen, which either
// asks a running instance or makes this one the instance that listens; onActivate then runs on the
// thread that owns the object, once for each later start that asks, also for one that asked while
// this thread was busy and has gone since. Only connections of this user are served; one that has
// not sent its request within a second is closed, and only a few are taken at once (the others wait
// in the system's queue, which costs no file handles), so idle clients cannot use up the process's
// file handles.
class SingleInstanceServer : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxConnections = 4;
    static constexpr int kRequestTimeoutMs = 1000;
    // How long a start waits for another that holds the lock. A start holds it only for its look
    // and listen, a moment, unless it is stopped just then.
    static constexpr int kStartWaitMs = 2000;
    // How often an instance that runs without listening tries again.
    static constexpr int kRetryMs = 2000;

    explicit SingleInstanceServer(std::function<void()> onActivate,
                                  const QString &serverName = singleInstanceServerName(),
                                  QObject *parent = nullptr);
    ~SingleInstanceServer() override;

    // A start's one step, under the lock. True: an instance runs and was asked to come to the front,
    // as activateRunningInstance does it; this process should end. False: none runs, and this process
    // listens from now on, or, where it cannot (the name is taken by something that is no socket,
    // the folder cannot be written), runs on its own and tries again every kRetryMs. A start that
    // cannot have the lock at all (the lock file cannot be made or locked) does not wait for it: it
    // looks and listens without it; one held by another start longer than waitMs is not waited for
    // further. A start that could not listen asks once more, as a start that found an instance does:
    // one that bound the name first or listened meanwhile. Reads and writes no file but the lock.
    bool activateRunningOrListen(int waitMs = kStartWaitMs, int timeoutMs = 2000);

    // Listens, when this process does not yet, under the lock for that step only (or without it
    // where no start can have it). Only so is a socket file that nobody listens on proven dead (left
    // by a crash) and replaced. False when another instance has the socket, another start holds the
    // lock, or the name cannot be listened on: then this one runs as well, and tries again every
    // kRetryMs, so that it can be reached once the other ends. False at once, for good, with an
    // empty name.
    bool listen();
    bool isListening() const;
    // Stops listening and removes the socket file when it is still the one this server made.
    void close();

    // The user whose connections are served: this process's user; tests name another.
    void setAllowedUser(uid_t uid) { m_allowedUid = uid; }
    // Connections taken from the queue and not yet closed.
    int openConnections() const { return m_open; }

private:
    enum class Lock { Taken, HeldByAnother, Unavailable };
    Lock takeLock();
    void releaseLock();
    // What a connect to the name found, and the socket file that refused it.
    struct Look;
    // Listens when the look found the name free (no socket, or one nobody listens on) and no other
    // start holds the lock; then gives the lock back.
    bool listenAfter(Lock lock, const Look &look);
    bool bindSocket();
    void takeConnections();
    void serve(QLocalSocket *socket);

    std::function<void()> m_onActivate;
    QString m_name;
    uid_t m_allowedUid;
    int m_open = 0;
    int m_lockFd = -1; // held while the lock is
    int m_listenFd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_retry;
    // The socket file this server made, so that close never removes one that replaced it.
    dev_t m_socketDevice = 0;
    ino_t m_socketInode = 0;
};

} // namespace platform
