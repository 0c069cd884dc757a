#include "platform/singleinstance.h"

#include "platform/names.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

const QByteArray kActivate = QByteArrayLiteral("activate\n");
const QByteArray kDone = QByteArrayLiteral("ok\n");
// The system's queue of connections not taken yet: waiting ones cost this process nothing, and a
// start finds it full only when the instance has not run for a long while.
constexpr int kListenBacklog = 50;
// How long a socket that refused a start without the lock must go on refusing to be proven dead:
// far longer than another start takes from its bind to its listen.
constexpr int kProofMs = 50;

// What a private folder of ours is.
enum class Folder {
    Usable,    // a folder of this user's, closed to group and others, in which we can make files
    Unusable,  // it cannot be made or written (a read-only mount, a file in its place)
    Untrusted, // a link or a folder of someone else: nothing in it is used
};

// Makes the folder when missing (0700) and checks what is there without following a link: a folder
// owned by this user, which is then closed to group and others, and which the socket and the lock
// can be made in (a runtime folder mounted read-only passes the rest when the folder is already
// there).
Folder privateFolder(const QString &path)
{
    const QByteArray native = toNativeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return Folder::Unusable;
    struct stat st;
    if (::lstat(native.constData(), &st) != 0)
        return Folder::Unusable;
    if (S_ISLNK(st.st_mode))
        return Folder::Untrusted;
    if (!S_ISDIR(st.st_mode))
        return Folder::Unusable;
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return Folder::Unusable;
    Folder result = Folder::Usable;
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        result = Folder::Untrusted;
    else if ((st.st_mode & 077) != 0 && ::fchmod(fd, st.st_mode & 0700) != 0)
        result = Folder::Untrusted;
    ::close(fd);
    if (result == Folder::Usable && ::access(native.constData(), W_OK | X_OK) != 0)
        result = Folder::Unusable;
    return result;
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

// The file a socket's name stood for: its device and inode.
struct SocketFile {
    dev_t device = 0;
    ino_t inode = 0;
    bool valid = false;
    bool operator==(const SocketFile &o) const { return valid && o.valid && device == o.device && inode == o.inode; }
};

SocketFile socketAt(const QByteArray &path)
{
    struct stat st;
    if (::lstat(path.constData(), &st) != 0 || !S_ISSOCK(st.st_mode))
        return {};
    return {st.st_dev, st.st_ino, true};
}

// Connects to the socket, waiting up to waitMs for a place in its queue. fd is the connected socket
// (Connected only), which the caller closes. refused, when given, is the socket file that refused
// the connection (NobodyListens only, and only when the name held that same socket before and after
// the connect), so that it can be removed later only while it is still there.
Reach connectTo(const QString &name, int waitMs, int &fd, SocketFile *refused = nullptr)
{
    fd = -1;
    if (refused)
        *refused = {};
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
    const SocketFile before = refused ? socketAt(path) : SocketFile();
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
    case ECONNREFUSED:
        if (refused && before == socketAt(path))
            *refused = before;
        return Reach::NobodyListens;
    case EAGAIN: return Reach::Busy;
    default: return Reach::Unusable; // another user's socket among them (EACCES)
    }
}

// What a request to the socket found.
enum class Found {
    Nobody,   // no instance of this user listens there
    Instance, // one answered, or took the request and is too busy to answer now
    Ended,    // one took the connection and closed it unanswered: it ended meanwhile
};

// Sends the request on a connected socket and waits up to timeoutMs for the instance to acknowledge
// it; a busy instance that does not answer in time still counts as running. Closes fd.
Found ask(int fd, int timeoutMs)
{
    // Another user's socket keeps no one from starting.
    if (peerUid(fd) != (long long)::getuid()) {
        ::close(fd);
        return Found::Nobody;
    }
    QElapsedTimer clock;
    clock.start();
    Found found = Found::Ended;
    // The request waits in the connection until the instance takes it, also after this process is
    // gone.
    if (::send(fd, kActivate.constData(), size_t(kActivate.size()), MSG_NOSIGNAL) == kActivate.size()) {
        found = Found::Instance;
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
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                found = Found::Ended;
                break;
            }
            answer.append(buffer, n);
        }
    }
    ::close(fd);
    return found;
}

// Connects, waiting up to timeoutMs for a place in a full queue, and asks.
Found request(const QString &name, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    int fd = -1;
    switch (connectTo(name, timeoutMs, fd)) {
    case Reach::Busy:
        return Found::Instance;
    case Reach::Connected:
        return ask(fd, int(timeoutMs - clock.elapsed()));
    default:
        return Found::Nobody;
    }
}

// Only a missing socket and one that refuses the connection mean that no instance runs.
bool nobodyListens(Reach reach)
{
    return reach == Reach::NoSocket || reach == Reach::NobodyListens;
}

// What stands at the name once nobody listens on it: a socket of an instance that ended without
// removing it goes, and so does an empty folder (made by hand: it holds nothing, and while it is
// there no instance could listen); anything else stays. Under the lock no other start looks, so any
// socket there is the dead one; without it only the socket proven dead goes, while it is still
// there, never one another start has bound meanwhile.
void removeLeftOver(const QByteArray &path, const SocketFile *provenDead)
{
    struct stat st;
    if (::lstat(path.constData(), &st) != 0)
        return;
    if (S_ISSOCK(st.st_mode)) {
        if (!provenDead || *provenDead == SocketFile {st.st_dev, st.st_ino, true})
            ::unlink(path.constData());
    } else if (S_ISDIR(st.st_mode)) {
        ::rmdir(path.constData());
    }
}

} // namespace

struct SingleInstanceServer::Look {
    Reach reach;
    SocketFile refused;
};

QString singleInstanceServerName()
{
    // The runtime folder first. Where there is none, or our folder cannot be made or written in it
    // (mounted read-only, closed to the user, a file in its place), the cache folder, so that the
    // starts still find each other; a link or someone else's folder there is not worked around.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QDir(runtime).exists()) {
        const QString folder = QDir(runtime).filePath(QStringLiteral("Dovrane"));
        switch (privateFolder(folder)) {
        case Folder::Usable: return folder + QStringLiteral("/DovraneClass");
        case Folder::Untrusted: return QString();
        case Folder::Unusable: break;
        }
    }
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.cache");
    if (!QDir().mkpath(base))
        return QString();
    const QString folder = QDir(base).filePath(QStringLiteral("Dovrane"));
    if (privateFolder(folder) != Folder::Usable)
        return QString();
    return folder + QStringLiteral("/DovraneClass");
}

bool activateRunningInstance(const QString &serverName, int timeoutMs)
{
    return !serverName.isEmpty() && request(serverName, timeoutMs) == Found::Instance;
}

SingleInstanceServer::SingleInstanceServer(std::function<void()> onActivate, const QString &serverName,
                                           QObject *parent)
    : QObject(parent)
    , m_onActivate(std::move(onActivate))
    , m_name(serverName)
    , m_allowedUid(::getuid())
    , m_retry(new QTimer(this))
{
    m_retry->setInterval(kRetryMs);
    connect(m_retry, &QTimer::timeout, this, [this] { listen(); });
}

SingleInstanceServer::~SingleInstanceServer()
{
    close();
}

SingleInstanceServer::Lock SingleInstanceServer::takeLock()
{
    if (m_lockFd >= 0)
        return Lock::Taken;
    if (m_name.isEmpty())
        return Lock::Unavailable;
    const QByteArray path = toNativeName(m_name + QStringLiteral(".lock"));
    // What else stands at the lock's name in our own folder would keep every start from the lock:
    // an empty folder (made by hand, it holds nothing), a link (dangling or not; never followed)
    // and any other file that is no regular one go, and the lock is made afresh. A folder that
    // holds something stays.
    struct stat st;
    if (::lstat(path.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode))
            ::rmdir(path.constData());
        else
            ::unlink(path.constData());
    }
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return Lock::Unavailable;
    int rc;
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? Lock::HeldByAnother : Lock::Unavailable;
    }
    m_lockFd = fd;
    return Lock::Taken;
}

void SingleInstanceServer::releaseLock()
{
    // The file stays: removing it could let two starts lock two different files of the same name.
    if (m_lockFd >= 0)
        ::close(m_lockFd);
    m_lockFd = -1;
}

bool SingleInstanceServer::activateRunningOrListen(int waitMs, int timeoutMs)
{
    if (m_name.isEmpty())
        return false;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const Lock lock = takeLock();
        // Taken before the look, so that the last look comes after the whole wait.
        const bool waited = clock.elapsed() >= waitMs;
        // An instance that listens is asked, whoever holds the lock (one of an older build holds it
        // while it runs).
        int fd = -1;
        SocketFile refused;
        const Reach reach = connectTo(m_name, 0, fd, &refused);
        if (reach == Reach::Connected || reach == Reach::Busy) {
            releaseLock();
            // A full queue: wait for a place, as any start does.
            const Found found = reach == Reach::Connected ? ask(fd, timeoutMs) : request(m_name, timeoutMs);
            if (found == Found::Instance)
                return true;
            // One that ended as it was asked leaves its name free: look again.
            if (found == Found::Nobody || clock.elapsed() >= waitMs) {
                listen();
                return false;
            }
        } else if (lock != Lock::HeldByAnother || waited) {
            // Nobody listens, and no other start is looking at this moment: this is the first
            // instance, and it listens at once, so that a start from now on finds it.
            if (listenAfter(lock, {reach, refused}))
                return false;
            // It could not: without a lock another start may have bound the name first, and one that
            // held the lock all the while may have listened by now. Such an instance is asked, as it
            // would have been had it been there first.
            if (request(m_name, timeoutMs) == Found::Instance) {
                m_retry->stop();
                return true;
            }
            return false;
        }
        // Another start holds the lock, for no longer than its own look and listen.
        ::usleep(20000);
    }
}

bool SingleInstanceServer::listen()
{
    if (m_listenFd >= 0)
        return true;
    if (m_name.isEmpty())
        return false;
    const Lock lock = takeLock();
    int fd = -1;
    SocketFile refused;
    const Reach reach = connectTo(m_name, 0, fd, &refused);
    if (fd >= 0)
        ::close(fd);
    return listenAfter(lock, {reach, refused});
}

bool SingleInstanceServer::listenAfter(Lock lock, const Look &look)
{
    bool listening = false;
    if (lock != Lock::HeldByAnother && nobodyListens(look.reach)) {
        const QByteArray path = toNativeName(m_name);
        if (lock == Lock::Taken) {
            // With the lock nobody else looks or listens at the same time, so a socket that nobody
            // listens on was left by an instance that ended without removing it.
            removeLeftOver(path, nullptr);
        } else if (look.reach == Reach::NobodyListens) {
            // Where no start can have the lock, a socket that refused may be one another start has
            // just bound and not yet listened on: it is proven dead only when it still refuses a
            // moment later and is still the same socket file.
            ::usleep(kProofMs * 1000);
            int fd = -1;
            SocketFile again;
            if (connectTo(m_name, 0, fd, &again) == Reach::NobodyListens && again == look.refused)
                removeLeftOver(path, &look.refused);
            if (fd >= 0)
                ::close(fd);
        }
        listening = bindSocket();
    }
    releaseLock();
    if (listening)
        m_retry->stop();
    else
        m_retry->start();
    return listening;
}

bool SingleInstanceServer::bindSocket()
{
    const QByteArray path = toNativeName(m_name);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    // A socket is bound only where the name is free: whatever stands there stays. It listens at
    // once, so that a start without the lock finds it taken rather than dead.
    if (::bind(s, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(s);
        return false;
    }
    // The folder already keeps others out; the socket itself is the user's only, too.
    struct stat st;
    if (::listen(s, kListenBacklog) != 0 || ::lstat(path.constData(), &st) != 0 || ::chmod(path.constData(), 0600) != 0) {
        ::unlink(path.constData());
        ::close(s);
        return false;
    }
    m_listenFd = s;
    m_socketDevice = st.st_dev;
    m_socketInode = st.st_ino;
    m_notifier = new QSocketNotifier(s, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SingleInstanceServer::takeConnections);
    return true;
}

bool SingleInstanceServer::isListening() const
{
    return m_listenFd >= 0;
}

void SingleInstanceServer::close()
{
    m_retry->stop();
    if (m_listenFd >= 0) {
        delete m_notifier;
        m_notifier = nullptr;
        // The name is removed only while it is still this server's socket: another process may have
        // put its own there. Compared before the socket closes, while the file it made cannot have
        // gone and its inode number been given to another.
        const QByteArray path = toNativeName(m_name);
        struct stat st;
        if (::lstat(path.constData(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_dev == m_socketDevice &&
            st.st_ino == m_socketInode)
            ::unlink(path.constData());
        ::close(m_listenFd);
        m_listenFd = -1;
    }
    releaseLock();
}

void SingleInstanceServer::takeConnections()
{
    if (m_listenFd < 0)
        return;
    while (m_open < kMaxConnections) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                // Out of file handles or memory for now: again a little later, not at once and again.
                m_notifier->setEnabled(false);
                QTimer::singleShot(kRequestTimeoutMs / 10, this, &SingleInstanceServer::takeConnections);
                return;
            }
            break;
        }
        // Only this user's connections are served: any other is closed before anything is read from it.
        if (peerUid(fd) != (long long)m_allowedUid) {
            ::close(fd);
            continue;
        }
        auto *socket = new QLocalSocket(this);
        if (!socket->setSocketDescriptor(fd)) {
            ::close(fd);
            delete socket;
            continue;
        }
        serve(socket);
    }
    // While every place is taken the others wait in the system's queue; a place that comes free
    // takes the next.
    m_notifier->setEnabled(m_open < kMaxConnections);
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
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, finish] {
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
        // A probe or a stray client that sends something else gets no answer. The request is
        // acknowledged before it is acted on, so that the start that sent it can end at once.
        const bool activate = request == kActivate;
        if (activate) {
            socket->write(kDone);
            socket->flush();
        }
        socket->disconnectFromServer();
        if (socket->state() == QLocalSocket::UnconnectedState)
            finish();
        if (activate && m_onActivate)
            m_onActivate();
    });
}

} // namespace platform
