#include "platform/singleinstance.h"

#include "platform/names.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

const QByteArray kActivate = QByteArrayLiteral("activate\n");
const QByteArray kDone = QByteArrayLiteral("ok\n");

// Makes the folder when missing (0700) and checks what is there without following a link: a folder
// owned by this user, which is then closed to group and others.
bool privateFolder(const QString &path)
{
    const QByteArray native = toNativeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
    if (ok && (st.st_mode & 077) != 0)
        ok = ::fchmod(fd, st.st_mode & 0700) == 0;
    ::close(fd);
    return ok;
}

// The user at the other end of a connected local socket, or -1 when it cannot be told.
long long peerUid(qintptr descriptor)
{
    struct ucred cred {};
    socklen_t length = sizeof cred;
    if (descriptor < 0 || ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
        return -1;
    return cred.uid;
}

} // namespace

QString singleInstanceServerName()
{
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || !QDir::isAbsolutePath(base) || !QDir(base).exists()) {
        base = qEnvironmentVariable("XDG_CACHE_HOME");
        if (base.isEmpty() || !QDir::isAbsolutePath(base))
            base = QDir::homePath() + QStringLiteral("/.cache");
        if (!QDir().mkpath(base))
            return QString();
    }
    const QString folder = QDir(base).filePath(QStringLiteral("Dovrane"));
    if (!privateFolder(folder))
        return QString();
    return folder + QStringLiteral("/DovraneClass");
}

bool activateRunningInstance(const QString &serverName, int timeoutMs)
{
    if (serverName.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // Only an instance of this user counts; another user's socket keeps no one from starting.
    if (peerUid(socket.socketDescriptor()) != (long long)::getuid()) {
        socket.abort();
        return false;
    }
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
    , m_allowedUid(::getuid())
{
    // The folder already keeps others out; the socket itself is the user's only, too.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Connections beyond these wait in the system's queue, not in this process's file handles.
    m_server->setMaxPendingConnections(kMaxConnections);
    m_server->setListenBacklogSize(kMaxConnections);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstanceServer::takeConnections);
}

SingleInstanceServer::~SingleInstanceServer()
{
    close();
}

bool SingleInstanceServer::listen()
{
    if (m_server->isListening())
        return true;
    if (m_name.isEmpty())
        return false;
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

void SingleInstanceServer::takeConnections()
{
    while (m_open < kMaxConnections) {
        QLocalSocket *socket = m_server->nextPendingConnection();
        if (!socket)
            break;
        serve(socket);
    }
}

void SingleInstanceServer::serve(QLocalSocket *socket)
{
    ++m_open;
    connect(socket, &QObject::destroyed, this, [this] {
        --m_open;
        // A place is free: the next waiting connection may come in.
        QMetaObject::invokeMethod(this, &SingleInstanceServer::takeConnections, Qt::QueuedConnection);
    });
    const auto finish = [socket] {
        socket->abort();
        socket->deleteLater();
    };
    if (peerUid(socket->socketDescriptor()) != (long long)m_allowedUid) {
        finish();
        return;
    }
    // A client that connects and says nothing is closed after a second.
    QTimer::singleShot(kRequestTimeoutMs, socket, finish);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (socket->property("done").toBool() || socket->bytesAvailable() < kActivate.size())
            return;
        const QByteArray request = socket->read(kActivate.size());
        socket->setProperty("done", true);
        // A probe or a stray client that sends something else gets no answer.
        if (request == kActivate) {
            if (m_onActivate)
                m_onActivate();
            socket->write(kDone);
            socket->flush();
        }
        socket->disconnectFromServer();
    });
}

} // namespace platform
