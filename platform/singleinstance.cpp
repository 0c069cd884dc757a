#include "platform/singleinstance.h"

#include "platform/names.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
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

// What a connect to the socket finds. Only a missing socket and one nobody listens on (left by an
// instance that crashed) mean that no instance runs; an instance whose queue is full is one too busy
// to take its connections (its user-interface thread hangs on a share, or it is stopped).
enum class Reach { NoSocket, NobodyListens, Busy, Connected, Unusable };

// Connects to the socket, waiting up to waitMs for a place in its queue. fd is the connected socket
// (Connected only), which the caller closes.
Reach connectTo(const QString &name, int waitMs, int &fd)
{
    fd = -1;
    const QByteArray path = toNativeName(name);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof address.sun_path)
        return Reach::Unusable;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    // A local connect waits only while the queue is full, and no longer than the send timeout (which
    // bounds the request's send too); without a wait it does not block at all.
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | (waitMs > 0 ? 0 : SOCK_NONBLOCK), 0);
    if (s < 0)
        return Reach::Unusable;
    if (waitMs > 0) {
        const timeval wait {waitMs / 1000, (waitMs % 1000) * 1000};
        ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    }
    int rc;
    do
        rc = ::connect(s, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        fd = s;
        return Reach::Connected;
    }
    const int error = errno;
    ::close(s);
    switch (error) {
    case ENOENT: return Reach::NoSocket;
    case ECONNREFUSED: return Reach::NobodyListens;
    case EAGAIN: return Reach::Busy;
    default: return Reach::Unusable; // another user's socket among them (EACCES)
    }
}

// The server that hands out only connections of the allowed user: any other is closed as it is
// accepted, before a socket object reads from it.
class UserLocalServer : public QLocalServer
{
public:
    UserLocalServer(const uid_t &allowedUid, QObject *parent) : QLocalServer(parent), m_allowedUid(allowedUid) {}

protected:
    void incomingConnection(quintptr descriptor) override
    {
        if (peerUid(qintptr(descriptor)) != (long long)m_allowedUid) {
            ::close(int(descriptor));
            return;
        }
        QLocalServer::incomingConnection(descriptor);
    }

private:
    const uid_t &m_allowedUid;
};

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
    QElapsedTimer clock;
    clock.start();
    int fd = -1;
    switch (connectTo(serverName, timeoutMs, fd)) {
    case Reach::Busy:
        return true;
    case Reach::Connected:
        break;
    default:
        return false;
    }
    // Only an instance of this user counts; another user's socket keeps no one from starting.
    if (peerUid(fd) != (long long)::getuid()) {
        ::close(fd);
        return false;
    }
    // The request waits in the connection until the first instance takes it, also after this
    // process is gone. Then wait for the answer, so that the first instance has raised its window
    // before this process ends; a busy first instance still counts as running.
    if (::send(fd, kActivate.constData(), size_t(kActivate.size()), MSG_NOSIGNAL) == kActivate.size()) {
        QByteArray answer;
        char buffer[16];
        while (!answer.contains('\n')) {
            const qint64 left = timeoutMs - clock.elapsed();
            if (left <= 0)
                break;
            pollfd p {fd, POLLIN, 0};
            const int ready = ::poll(&p, 1, int(left));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                break;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            answer.append(buffer, n);
        }
    }
    ::close(fd);
    return true;
}

SingleInstanceServer::SingleInstanceServer(std::function<void()> onActivate, const QString &serverName,
                                           QObject *parent)
    : QObject(parent)
    , m_onActivate(std::move(onActivate))
    , m_name(serverName)
    , m_allowedUid(::getuid())
{
    m_server = new UserLocalServer(m_allowedUid, this);
    // The folder already keeps others out; the socket itself is the user's only, too.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Only a few connections are taken at once; the others wait in the system's queue, which costs
    // this process no file handles. That queue keeps its usual length: a full one turns later
    // starts away, and they must still find this instance there.
    m_server->setMaxPendingConnections(kMaxConnections);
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
    // would silently take the name from a live instance: look first. Only a socket that refuses the
    // connection is dead (left by a crash) and replaced; one that takes it, or whose queue is full,
    // belongs to a running instance, however busy, and anything else is not known to be dead.
    int fd = -1;
    switch (connectTo(m_name, 0, fd)) {
    case Reach::NoSocket:
        break;
    case Reach::NobodyListens:
        QLocalServer::removeServer(m_name);
        break;
    case Reach::Connected:
        ::close(fd);
        return false;
    default:
        return false;
    }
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
    // A client that connects and says nothing is closed after a second.
    QTimer::singleShot(kRequestTimeoutMs, socket, finish);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    const auto answer = [this, socket, finish] {
        if (socket->property("done").toBool())
            return;
        if (socket->bytesAvailable() < kActivate.size()) {
            // A client that went away before it had said all says no more.
            if (socket->state() == QLocalSocket::UnconnectedState)
                finish();
            return;
        }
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
        if (socket->state() == QLocalSocket::UnconnectedState)
            finish();
    };
    connect(socket, &QLocalSocket::readyRead, this, answer);
    // A connection that waited among the pending ones has been read already, its client perhaps
    // gone: what it sent is in the buffer, and no readyRead comes for it again.
    answer();
}

} // namespace platform
