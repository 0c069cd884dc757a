// Single instance: a per-user local socket named after the main window's class, DovraneClass. The
// first instance listens on it once its main window exists; a later start connects, asks the first
// to come to the front and ends.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

namespace platform {

// "DovraneClass-<uid>" inside $XDG_RUNTIME_DIR (a folder only this user may enter), or the bare
// name, which QLocalServer places in the temporary folder, when that variable is not set.
QString singleInstanceServerName();

// Connects to a running instance and asks it to bring its last active window to the front. True when
// an instance was there (it answers within timeoutMs, or at least accepted the connection); false when
// none listens, including a socket file left behind by an instance that crashed. Blocks; reads and
// writes no file.
bool activateRunningInstance(const QString &serverName = singleInstanceServerName(), int timeoutMs = 2000);

// The first instance's side. onActivate runs on the thread that owns the object, once for each
// later start that asks.
class SingleInstanceServer : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstanceServer(std::function<void()> onActivate,
                                  const QString &serverName = singleInstanceServerName(),
                                  QObject *parent = nullptr);
    ~SingleInstanceServer() override;

    // Starts listening. A socket file that nobody answers on is left from a crash and is replaced;
    // one that answers belongs to an instance that started at the same time, and is left alone
    // (then both run, and this one does not listen).
    bool listen();
    bool isListening() const;
    // Stops listening and removes the socket file.
    void close();

private:
    void onNewConnection();

    std::function<void()> m_onActivate;
    QString m_name;
    QLocalServer *m_server;
};

} // namespace platform
