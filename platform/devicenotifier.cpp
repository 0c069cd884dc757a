/*
 * Holds one descriptor on the mount table and turns its change signals into arrival and removal
 * reports. The constructor's reading is the baseline; check() reads again, compares both ways and
 * keeps the new set as the next baseline. If the open failed, the set stays empty and nothing is
 * reported.
 */
#include "platform/devicenotifier.h"

#include "platform/names.h"
#include "platform/volumes.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

QSet<QString> mountPointsOf(const QByteArray &mountInfo)
{
    QSet<QString> points;
    for (const MountEntry &e : parseMountInfo(mountInfo))
        points.insert(e.mountPoint);
    return points;
}

} // namespace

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
    // Destroyed before the close, so that it never watches a closed descriptor number.
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

QSet<QString> DeviceNotifier::readMountPoints()
{
    if (m_fd < 0)
        return {};
    QByteArray text;
    // The offset stays at the end after a reading, so each one must rewind first. If that fails,
    // the old set is returned and check() sees no change.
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
    return mountPointsOf(text);
}

void DeviceNotifier::check()
{
    const QSet<QString> now = readMountPoints();
    const bool arrived = !(now - m_mountPoints).isEmpty();
    const bool removed = !(m_mountPoints - now).isEmpty();
    // Stored before the signals, so a slot calling mountPoints() gets the new set. From {/, /a} to
    // {/, /b}, arrival() comes first, then removal().
    m_mountPoints = now;
    if (arrived)
        emit arrival();
    if (removed)
        emit removal();
}

} // namespace platform
