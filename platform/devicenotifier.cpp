#include "platform/devicenotifier.h"

#include "platform/names.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

QByteArray unescapeOctal(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const char a = field[i + 1], b = field[i + 2], c = field[i + 3];
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
                out.append(char(((a - '0') << 6) | ((b - '0') << 3) | (c - '0')));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return out;
}

} // namespace

QSet<QString> parseMountPoints(const QByteArray &mountInfo)
{
    QSet<QString> points;
    for (const QByteArray &line : mountInfo.split('\n')) {
        // mount id, parent id, major:minor, root, mount point, ...
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() >= 5)
            points.insert(fromNativeName(unescapeOctal(fields[4])));
    }
    return points;
}

DeviceNotifier::DeviceNotifier(QObject *parent, const QString &mountInfoPath)
    : QObject(parent)
{
    m_fd = ::open(toNativeName(mountInfoPath).constData(), O_RDONLY | O_CLOEXEC);
    m_mountPoints = readMountPoints();
    if (m_fd >= 0) {
        // The kernel signals a changed mount table as an exceptional condition (POLLPRI) on the
        // open file; its readable state is always set, so a read notifier would fire forever.
        m_notifier = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Exception, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &DeviceNotifier::check);
    }
}

DeviceNotifier::~DeviceNotifier()
{
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

QSet<QString> DeviceNotifier::readMountPoints()
{
    if (m_fd < 0)
        return {};
    QByteArray text;
    if (::lseek(m_fd, 0, SEEK_SET) < 0)
        return m_mountPoints;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, n);
    }
    return parseMountPoints(text);
}

void DeviceNotifier::check()
{
    const QSet<QString> now = readMountPoints();
    const bool arrived = !(now - m_mountPoints).isEmpty();
    const bool removed = !(m_mountPoints - now).isEmpty();
    m_mountPoints = now;
    if (arrived)
        emit arrival();
    if (removed)
        emit removal();
}

} // namespace platform
