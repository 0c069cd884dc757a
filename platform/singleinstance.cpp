#include "platform/singleinstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace platform {

namespace {

const QByteArray kActivate = QByteArrayLiteral("activate\n");
const QByteArray kDone = QByteArrayLiteral("ok\n");

} // namespace

QString singleInstanceServerName()
{
    const QString name = QStringLiteral("DovraneClass-%1").arg(uint(getuid()));
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir())
        return QDir(runtime).filePath(name);
    return name;
}

bool activateRunningInstance(const QString &serverName, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kActivate);
    socket.waitForBytesWritten(timeoutMs);
    // Wait for the answer so that the first instance has raised its window before this process
    // is gone; a busy first instance still counts as running.
    QByteArray answer;
    while (!answer.contains('\n') && socket.waitForReadyRead(timeoutMs))
        answer += socket.readAll();
    socket.disconnectFromServer();
    return true;
}

SingleInstanceServer::SingleInstanceServer(std::function<void()> onActivate, const QString &serverName,
                                           QObject *parent)
    : QObject(parent)
    , m_onActivate(std::move(onActivate))
    , m_name(serverName)
    , m_server(new QLocalServer(this))
{
    // Only this user may connect.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstanceServer::onNewConnection);
}

SingleInstanceServer::~SingleInstanceServer()
{
    close();
}

bool SingleInstanceServer::listen()
{
    if (m_server->isListening())
        return true;
    // With access options QLocalServer binds elsewhere and renames the socket into place, which
    // would silently take the name from a live instance: look first. A live instance accepts a
    // connection; a crashed one left a socket file that refuses it, and that file is replaced.
    {
        QLocalSocket probe;
        probe.connectToServer(m_name);
        if (probe.waitForConnected(500)) {
            probe.abort();
            return false;
        }
    }
    QLocalServer::removeServer(m_name);
    return m_server->listen(m_name);
}

bool SingleInstanceServer::isListening() const
{
    return m_server->isListening();
}

void SingleInstanceServer::close()
{
    // QLocalServer removes its socket file when it closes.
    m_server->close();
}

void SingleInstanceServer::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // A probe or a stray client that sends something else gets no answer.
            if (!socket->property("done").toBool() && socket->bytesAvailable() >= kActivate.size()) {
                const QByteArray request = socket->read(kActivate.size());
                socket->setProperty("done", true);
                if (request == kActivate) {
                    if (m_onActivate)
                        m_onActivate();
                    socket->write(kDone);
                    socket->flush();
                }
                socket->disconnectFromServer();
            }
        });
    }
}

} // namespace platform
