// Single instance: a local socket named after the main window's class, DovraneClass, in a folder
// only this user may enter. The first instance listens on it once its main window exists; a later
// start connects, asks the first to come to the front and ends.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <sys/types.h>

class QLocalServer;
class QLocalSocket;

namespace platform {

// The socket's path: "DovraneClass" in the folder "Dovrane" of $XDG_RUNTIME_DIR, or of the user's
// cache folder ($XDG_CACHE_HOME, else ~/.cache) when no runtime folder is set. The folder is made
// 0700 when missing, and used only when it is a real folder (not a link) owned by this user, then
// closed to everyone else; otherwise the result is empty and there is no single instance: the start
// runs on its own rather than trust, or be kept out by, a socket of someone else.
QString singleInstanceServerName();

// Connects to a running instance and asks it to bring its last active window to the front. True when
// an instance of this user is there, whatever its state: it answers within timeoutMs, or took the
// connection, or is too busy to take any (its queue stays full for timeoutMs); its request is then
// served when it runs again. False when there is no socket or nobody listens on it (a socket file
// left behind by an instance that crashed), for a socket of another user, and for an empty name.
// Blocks for timeoutMs at most; reads and writes no file.
bool activateRunningInstance(const QString &serverName = singleInstanceServerName(), int timeoutMs = 2000);

// The first instance's side. onActivate runs on the thread that owns the object, once for each
// later start that asks, also for one that asked while this thread was busy and has gone since. Only
// connections of this user are served; one that has not sent its request within a second is closed,
// and only a few are taken at once (the others wait in the system's queue), so idle clients cannot
// use up the process's file handles.
class SingleInstanceServer : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxConnections = 4;
    static constexpr int kRequestTimeoutMs = 1000;

    explicit SingleInstanceServer(std::function<void()> onActivate,
                                  const QString &serverName = singleInstanceServerName(),
                                  QObject *parent = nullptr);
    ~SingleInstanceServer() override;

    // Starts listening. A socket file that refuses connections is left from a crash and is replaced;
    // one that takes them, or whose queue is full, belongs to a running instance (one that started
    // at the same time, or a busy one), and a socket that cannot be told dead is not touched either:
    // then both run, and this one does not listen. False with an empty name.
    bool listen();
    bool isListening() const;
    // Stops listening and removes the socket file.
    void close();

    // The user whose connections are served: this process's user; tests name another.
    void setAllowedUser(uid_t uid) { m_allowedUid = uid; }
    // Connections taken from the queue and not yet closed.
    int openConnections() const { return m_open; }

private:
    void takeConnections();
    void serve(QLocalSocket *socket);

    std::function<void()> m_onActivate;
    QString m_name;
    QLocalServer *m_server;
    uid_t m_allowedUid;
    int m_open = 0;
};

} // namespace platform
