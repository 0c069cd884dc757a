/*
 * Checks that changes in the mount table are turned into arrival and removal signals. The first
 * test hands the notifier a table file of its own, rewrites it and calls check() by hand, which
 * makes each step repeatable. The second mounts a real tmpfs and leaves it to the notifier to wake
 * up by itself.
 */
#include "platform/devicenotifier.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sched.h>
#include <sys/mount.h>

using namespace platform;

namespace {

// The id goes into several fields, so a new id for the same point changes the line but not the
// mount point. mountLine(3, "/media/stick") starts with "3 1 0:3 / /media/stick" and names
// /dev/sda3.
QByteArray mountLine(int id, const QByteArray &point)
{
    return QByteArray::number(id) + " 1 0:" + QByteArray::number(id) + " / " + point +
           " rw,relatime shared:1 - ext4 /dev/sda" + QByteArray::number(id) + " rw\n";
}

bool writeTable(const QString &path, const QByteArray &text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(text) == text.size();
}

} // namespace

class tst_DeviceNotifier : public QObject
{
    Q_OBJECT
private slots:
    void reportsArrivalAndRemovalOfMountPoints()
    {
        QTemporaryDir dir;
        const QString table = dir.filePath(QStringLiteral("mountinfo"));
        QVERIFY(writeTable(table, mountLine(1, "/") + mountLine(2, "/home")));
        DeviceNotifier notifier(nullptr, table);
        QSignalSpy arrivals(&notifier, &DeviceNotifier::arrival);
        QSignalSpy removals(&notifier, &DeviceNotifier::removal);
        // Two points are known before any check(), and the later tables are compared with them.
        QCOMPARE(notifier.mountPoints().size(), 2);

        QVERIFY(writeTable(table, mountLine(1, "/") + mountLine(2, "/home") + mountLine(3, "/media/stick")));
        notifier.check();
        QCOMPARE(arrivals.size(), 1);
        QCOMPARE(removals.size(), 0);

        // Options changing (a remount) is not a drive coming or going.
        QVERIFY(writeTable(table, mountLine(1, "/") + mountLine(7, "/home") + mountLine(3, "/media/stick")));
        // /home went from id 2 to 7, so comparing whole lines or ids would report a removal and an
        // arrival here.
        notifier.check();
        QCOMPARE(arrivals.size(), 1);
        QCOMPARE(removals.size(), 0);

        QVERIFY(writeTable(table, mountLine(1, "/") + mountLine(7, "/home")));
        notifier.check();
        QCOMPARE(arrivals.size(), 1);
        QCOMPARE(removals.size(), 1);

        // One drive swapped for another: both.
        QVERIFY(writeTable(table, mountLine(1, "/") + mountLine(8, "/media/other")));
        notifier.check();
        // The spies keep running totals. In this one reading /home and the stick's successor
        // change places, which adds one to both.
        QCOMPARE(arrivals.size(), 2);
        QCOMPARE(removals.size(), 2);
    }

    void kernelNotifiesARealMount()
    {
        // A private mount namespace, so that the mount is seen by nobody else and goes away with us.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            QSKIP("needs CAP_SYS_ADMIN for a private mount namespace");
        QTemporaryDir dir;
        const QByteArray point = QFile::encodeName(dir.path());
        // Created after unshare(), so that its first reading already belongs to the private
        // namespace.
        DeviceNotifier notifier;
        QSignalSpy arrivals(&notifier, &DeviceNotifier::arrival);
        QSignalSpy removals(&notifier, &DeviceNotifier::removal);

        QCOMPARE(::mount("dovrane-test", point.constData(), "tmpfs", 0, nullptr), 0);
        // wait() runs the event loop for up to ten seconds. Nothing calls check() here, so the
        // signal has to come from the notifier's own watching.
        QVERIFY(arrivals.wait(10000));
        QVERIFY(notifier.mountPoints().contains(dir.path()));
        QCOMPARE(::umount2(point.constData(), 0), 0);
        QVERIFY(removals.wait(10000));
        QVERIFY(!notifier.mountPoints().contains(dir.path()));
        // Unmounting must not have been counted as another arrival.
        QCOMPARE(arrivals.size(), 1);
    }
};

QTEST_GUILESS_MAIN(tst_DeviceNotifier)
#include "tst_devicenotifier.moc"
