// Drives coming and going: the kernel marks /proc/self/mountinfo with POLLPRI whenever the mount
// table changes; this compares the mount points before and after and reports what changed.
#pragma once

#include <QObject>
#include <QSet>
#include <QString>

class QSocketNotifier;

namespace platform {

class DeviceNotifier : public QObject
{
    Q_OBJECT
public:
    // Watches mountInfoPath (tests pass a file of their own and call check()).
    explicit DeviceNotifier(QObject *parent = nullptr,
                            const QString &mountInfoPath = QStringLiteral("/proc/self/mountinfo"));
    ~DeviceNotifier() override;

    // Re-reads the mount table and emits arrival() and removal() for what changed since the last
    // read. Runs by itself on each change notification.
    void check();

    const QSet<QString> &mountPoints() const { return m_mountPoints; }

signals:
    void arrival();  // at least one mount point is new
    void removal();  // at least one mount point is gone

private:
    QSet<QString> readMountPoints();

    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QSet<QString> m_mountPoints;
};

} // namespace platform
