#include "platform/volumes.h"

#include "platform/names.h"
#include "platform/userdirs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A mountinfo text as a desktop machine with a container runtime shows it.
const QByteArray kMountInfo =
    "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
    "23 28 0:22 / /sys rw,relatime shared:7 - sysfs sysfs rw\n"
    "24 28 0:6 / /dev rw,relatime - devtmpfs udev rw,size=1k\n"
    "25 24 0:23 / /dev/pts rw - devpts devpts rw\n"
    "28 1 254:0 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
    "29 28 254:1 / /home rw,relatime shared:2 - ext4 /dev/sda3 rw\n"
    "30 28 0:30 / /run rw - tmpfs tmpfs rw\n"
    "31 30 8:17 / /run/media/ann/USB\\040STICK rw shared:9 master:3 - vfat /dev/sdb1 rw\n"
    "32 30 0:40 / /run/user/1000 rw - tmpfs tmpfs rw\n"
    "33 28 0:41 / /mnt/nas rw - nfs4 nas:/export rw\n"
    "34 28 0:42 / /var/lib/docker/overlay2/abc/merged rw - overlay overlay rw\n"
    "35 28 0:43 / /snap/core/1 ro - squashfs /dev/loop0 ro\n"
    "36 28 8:1 / /boot/efi rw - vfat /dev/sda1 rw\n"
    "37 28 0:44 / /mnt/back\\134slash\\011tab rw - ext4 /dev/sdc1 rw\n"
    "38 28 0:45 / /media/ann/share rw - fuse.sshfs ann@host:/ rw\n"
    "39 28 0:46 / /home/ann rw - ext4 /dev/sdd1 rw\n"
    "40 28 0:47 / /mnt/stack rw - ext4 /dev/sde1 rw\n"
    "41 40 0:48 / /mnt/stack rw - xfs /dev/sdf1 rw\n"
    "42 28 0:49 / /mnt/hidden rw - ext4 /dev/sdg1 rw\n"
    "43 42 0:50 / /mnt/hidden rw - tmpfs tmpfs rw\n"
    "44 28 0:51 / /srv/overlay rw - overlay overlay rw\n"
    "garbage line without fields\n"
    "45 28 0:52 / /mnt/nodash rw ext4 /dev/sdh1 rw\n"
    "46 28 0:53 / /sys2 rw - cifs //server/share rw\n";

// Keeps the list order, so that one comparison checks both which volumes are listed and how they
// are sorted.
QStringList roots(const QList<platform::Volume> &list)
{
    QStringList out;
    for (const auto &v : list)
        out << v.root;
    return out;
}

} // namespace

class tst_Volumes : public QObject
{
    Q_OBJECT
private slots:
    void parse()
    {
        const auto entries = platform::parseMountInfo(kMountInfo);
        QCOMPARE(entries.size(), 22); // the garbage line and the one without "-" are left out
        // The kernel writes a space as the octal escape \040. This line also has two optional
        // fields before the "-", so the type and source must be found from the dash and not by a
        // fixed column.
        QCOMPARE(entries[7].mountPoint, u"/run/media/ann/USB STICK"_qs);
        QCOMPARE(entries[7].fsType, u"vfat"_qs);
        QCOMPARE(entries[7].source, u"/dev/sdb1"_qs);
        // \134 is the backslash and \011 the tab. Each escape is decoded once, so the decoded
        // backslash does not start a new one.
        QCOMPARE(entries[13].mountPoint, u"/mnt/back\\slash\ttab"_qs);
        // Names that are not UTF-8 come through losslessly.
        const auto odd = platform::parseMountInfo("1 1 0:1 / /mnt/caf\xe9 rw - ext4 /dev/x rw\n");
        // value(0) gives an empty entry if nothing was parsed, so the comparison fails instead of
        // reading past the end of the list.
        QCOMPARE(platform::toNativeName(odd.value(0).mountPoint), QByteArray("/mnt/caf\xe9"));
    }

    void listFromMountInfo()
    {
        const auto list = platform::volumesFrom(kMountInfo, u"/home/ann"_qs);
        // The root and the home folder come first, the rest in mountinfo order. /home/ann is a
        // mount too but is listed once. /mnt/hidden is gone because the tmpfs mounted over it
        // later is what shows there. The overlay under /var/lib/docker is left out while
        // /srv/overlay stays, so the type alone does not decide, and /sys2 stays although its name
        // begins like /sys.
        QCOMPARE(roots(list), (QStringList{u"/"_qs, u"/home/ann/"_qs, u"/home/"_qs, u"/run/media/ann/USB STICK/"_qs,
                                           u"/mnt/nas/"_qs, u"/boot/efi/"_qs, u"/mnt/back\\slash\ttab/"_qs,
                                           u"/media/ann/share/"_qs, u"/mnt/stack/"_qs, u"/srv/overlay/"_qs,
                                           u"/sys2/"_qs}));
        QStringList captions;
        for (const auto &v : list)
            captions << v.caption;
        // A caption is the last part of the path, except that the root is "/" and the home folder
        // "~".
        QCOMPARE(captions, (QStringList{u"/"_qs, u"~"_qs, u"home"_qs, u"USB STICK"_qs, u"nas"_qs, u"efi"_qs,
                                        u"back\\slash\ttab"_qs, u"share"_qs, u"stack"_qs, u"overlay"_qs, u"sys2"_qs}));
        // The later of two mounts on one folder is the one that shows there.
        QCOMPARE(list[8].fsType, u"xfs"_qs);
        QCOMPARE(list[4].source, u"nas:/export"_qs);
        QStringList remote;
        for (const auto &v : list)
            if (v.remote)
                remote << v.root;
        // These three have the types nfs4, fuse.sshfs and cifs.
        QCOMPARE(remote, (QStringList{u"/mnt/nas/"_qs, u"/media/ann/share/"_qs, u"/sys2/"_qs}));
        // The root appears once even though it is a mount too, and a home of "/" adds nothing.
        QCOMPARE(roots(platform::volumesFrom(kMountInfo, u"/"_qs)).count(u"/"_qs), 1);
        // Root and home are listed even with no mountinfo at all, and a home that already ends in
        // a slash does not get a second one.
        QCOMPARE(roots(platform::volumesFrom(QByteArray(), u"/root/"_qs)), (QStringList{u"/"_qs, u"/root/"_qs}));
    }

    void overrideList()
    {
        const auto list = platform::volumesFrom(kMountInfo, u"/home/ann"_qs, u"/tmp/a:/mnt/nas::/tmp/a/:/home/ann/x"_qs);
        QCOMPARE(roots(list), (QStringList{u"/tmp/a/"_qs, u"/mnt/nas/"_qs, u"/home/ann/x/"_qs}));
        QCOMPARE(list[0].caption, u"a"_qs);
        QVERIFY(!list[0].remote);
        QVERIFY(list[1].remote); // a listed folder that is a remote mount is still never queried
    }

    // A volume's file system is that of the mount that holds its folder: the longest mount folder it
    // lies at or under, the later of two on one folder. Remote or not follows from it.
    void fileSystemOfTheHoldingMount_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("fsType");
        QTest::addColumn<bool>("mountPoint");
        QTest::addColumn<bool>("remote");
        QTest::newRow("the root") << u"/"_qs << u"ext4"_qs << true << false;
        QTest::newRow("plain folder on the root") << u"/tmp/a"_qs << u"ext4"_qs << false << false;
        QTest::newRow("home folder inside a mount") << u"/home/bob"_qs << u"ext4"_qs << false << false;
        QTest::newRow("a mount point") << u"/boot/efi"_qs << u"vfat"_qs << true << false;
        QTest::newRow("folder in a remote mount") << u"/mnt/nas/photos"_qs << u"nfs4"_qs << false << true;
        QTest::newRow("name that only begins like a mount") << u"/mnt/nasty"_qs << u"ext4"_qs << false << false;
        QTest::newRow("covered mount") << u"/mnt/hidden/x"_qs << u"tmpfs"_qs << false << false;
        QTest::newRow("stacked mounts") << u"/mnt/stack"_qs << u"xfs"_qs << true << false;
    }
    void fileSystemOfTheHoldingMount()
    {
        QFETCH(QString, folder);
        QFETCH(QString, fsType);
        QFETCH(bool, mountPoint);
        QFETCH(bool, remote);
        const auto list = platform::volumesFrom(kMountInfo, u"/home/ann"_qs, folder);
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].fsType, fsType);
        QCOMPARE(list[0].mountPoint, mountPoint);
        QCOMPARE(list[0].remote, remote);
        // The default list knows the same of "/" and the home folder.
        const auto defaults = platform::volumesFrom(kMountInfo, u"/home/bob"_qs);
        QCOMPARE(defaults[0].fsType, u"ext4"_qs);
        QCOMPARE(defaults[1].source, u"/dev/sda3"_qs);
        QVERIFY(!defaults[1].mountPoint);
    }

    // A label is what /dev/disk/by-label's link to the volume's device is called; plain folders and
    // remote volumes have none.
    void labels()
    {
        QTemporaryDir dir;
        const QString device = dir.path() + u"/sdz1"_qs;
        QFile(device).open(QIODevice::WriteOnly);
        QVERIFY(QDir().mkdir(dir.path() + u"/by-label"_qs));
        QVERIFY(QFile::link(u"../sdz1"_qs, dir.path() + u"/by-label/MY\\x20DISK"_qs));
        QVERIFY(QFile::link(u"../other"_qs, dir.path() + u"/by-label/OTHER"_qs));
        QCOMPARE(platform::labelFromByLabel(device, dir.path() + u"/by-label"_qs), u"MY DISK"_qs);
        QCOMPARE(platform::labelFromByLabel(dir.path() + u"/other"_qs, dir.path() + u"/by-label"_qs), QString());
        QCOMPARE(platform::labelFromByLabel(u"nas:/export"_qs, dir.path() + u"/by-label"_qs), QString());
        platform::Volume plain;
        plain.root = dir.path() + u'/';
        plain.source = device;
        QCOMPARE(platform::volumeLabel(plain), QString());
        plain.mountPoint = true;
        plain.remote = true;
        QCOMPARE(platform::volumeLabel(plain), QString());
        QCOMPARE(platform::volumeCaption(u"/"_qs), u"/"_qs);
        QCOMPARE(platform::volumeCaption(u"/srv/data/"_qs), u"data"_qs);
        QCOMPARE(platform::volumeCaption(platform::withTrailingSlash(platform::homeFolder())), u"~"_qs);
    }

    void fromEnvironment()
    {
        QTemporaryDir a, b;
        // One path is given without a final slash and one with it; both roots must end in exactly
        // one.
        qputenv("DOVRANE_VOLUMES", (a.path() + u':' + b.path() + u'/').toUtf8());
        const auto list = platform::volumes();
        QCOMPARE(roots(list), (QStringList{a.path() + u'/', b.path() + u'/'}));
        QCOMPARE(platform::volumeRootOf(b.path() + u"/x/y/"_qs), b.path() + u'/');
        // The override has no "/" entry, so a path outside both folders has no volume and gives an
        // empty string.
        QCOMPARE(platform::volumeRootOf(u"/nowhere/"_qs), QString());
        qunsetenv("DOVRANE_VOLUMES");
        const auto real = platform::volumes();
        // The variable is read again on this call. Two entries need a home folder other than "/",
        // since that one would coincide with the root.
        QVERIFY(real.size() >= 2);
        QCOMPARE(real[0].root, u"/"_qs);
        QCOMPARE(real[1].root, platform::withTrailingSlash(QDir::homePath()));
        for (const auto &v : real)
            QVERIFY2(v.root.endsWith(u'/'), qPrintable(v.root));
    }

    // What a volume is, for its picture: from its file system, and from its device's entry in the
    // kernel's list of block devices (a folder of the same form here), a partition by its disk's and
    // a device-mapper device by the disk below it.
    void kinds()
    {
        QTemporaryDir sys;
        const QString block = sys.path() + u"/class/block"_qs;
        QVERIFY(QDir().mkpath(block));
        const auto device = [&](const QString &folder, const QString &name, const QByteArray &removable) {
            const QString disk = sys.path() + u"/devices/"_qs + folder + u"/block/"_qs + name;
            QVERIFY(QDir().mkpath(disk));
            QFile f(disk + u"/removable"_qs);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(removable + '\n') > 0);
            QVERIFY(QFile::link(disk, block + u'/' + name));
        };
        const auto partition = [&](const QString &diskName, const QString &name) {
            const QString disk = QFileInfo(block + u'/' + diskName).canonicalFilePath();
            QVERIFY(QDir().mkpath(disk + u'/' + name));
            QFile f(disk + u'/' + name + u"/partition"_qs);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("1\n") > 0);
            QVERIFY(QFile::link(disk + u'/' + name, block + u'/' + name));
        };
        device(u"pci0000:00/0000:00:17.0/ata1/host0"_qs, u"sda"_qs, "0");
        partition(u"sda"_qs, u"sda2"_qs);
        partition(u"sda"_qs, u"sda3"_qs);
        // A disk on USB, whose medium the kernel does not call removable; a card reader's, which it does.
        device(u"pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6"_qs, u"sdb"_qs, "0");
        partition(u"sdb"_qs, u"sdb1"_qs);
        device(u"pci0000:00/0000:00:1c.0/host7"_qs, u"sdc"_qs, "1");
        partition(u"sdc"_qs, u"sdc1"_qs);
        // A DVD drive (SCSI type 5) with a disc whose file system is no disc's.
        device(u"pci0000:00/0000:00:17.0/ata2/host1"_qs, u"sr0"_qs, "1");
        const auto deviceType = [&](const QString &name, const QByteArray &kind) {
            const QString folder = QFileInfo(block + u'/' + name).canonicalFilePath() + u"/device"_qs;
            QVERIFY(QDir().mkpath(folder));
            QFile type(folder + u"/type"_qs);
            QVERIFY(type.open(QIODevice::WriteOnly) && type.write(kind + '\n') > 0);
        };
        deviceType(u"sr0"_qs, "5");
        // An SD card in the machine's own slot, whose medium the kernel calls fixed; and the storage
        // soldered onto the board, which the same driver serves as an MMC device.
        device(u"platform/fe320000.mmc/mmc_host/mmc0/mmc0:aaaa"_qs, u"mmcblk0"_qs, "0");
        deviceType(u"mmcblk0"_qs, "SD");
        partition(u"mmcblk0"_qs, u"mmcblk0p1"_qs);
        device(u"platform/fe330000.mmc/mmc_host/mmc1/mmc1:0001"_qs, u"mmcblk1"_qs, "0");
        deviceType(u"mmcblk1"_qs, "MMC");
        partition(u"mmcblk1"_qs, u"mmcblk1p2"_qs);
        // An encrypted volume opened on the USB disk's partition: the mapper's device has no disk
        // of its own, only the one below it.
        const QString mapped = sys.path() + u"/devices/virtual/block/dm-0"_qs;
        QVERIFY(QDir().mkpath(mapped + u"/slaves"_qs));
        QVERIFY(QFile::link(QFileInfo(block + u"/sdb1"_qs).canonicalFilePath(), mapped + u"/slaves/sdb1"_qs));
        QVERIFY(QFile::link(mapped, block + u"/dm-0"_qs));
        const QByteArray mounts =
            "1 0 8:2 / / rw - ext4 /dev/sda2 rw\n"
            "2 1 8:3 / /home/ann rw - ext4 /dev/sda3 rw\n"
            "3 1 8:17 / /media/ann/STICK rw - vfat /dev/sdb1 rw\n"
            "4 1 8:33 / /media/ann/CARD rw - exfat /dev/sdc1 rw\n"
            "5 1 11:0 / /media/ann/DISC ro - hfsplus /dev/sr0 ro\n"
            "6 1 7:0 / /mnt/image ro - iso9660 /dev/loop0 ro\n"
            "7 1 0:40 / /mnt/nas rw - nfs4 nas:/export rw\n"
            "8 1 8:97 / /mnt/gone rw - ext4 /dev/sdx1 rw\n"
            "9 1 179:1 / /media/ann/SDCARD rw - exfat /dev/mmcblk0p1 rw\n"
            "10 1 254:0 / /media/ann/SECRET rw - ext4 /dev/dm-0 rw\n"
            "11 1 179:34 / /srv rw - ext4 /dev/mmcblk1p2 rw\n";
        using K = platform::VolumeKind;
        const QList<QPair<QString, K>> expected = {
            {u"/"_qs, K::Fixed}, {u"/home/ann/"_qs, K::Home}, {u"/media/ann/STICK/"_qs, K::Removable},
            {u"/media/ann/CARD/"_qs, K::Removable}, {u"/media/ann/DISC/"_qs, K::Optical},
            {u"/mnt/image/"_qs, K::Optical}, {u"/mnt/nas/"_qs, K::Network}, {u"/mnt/gone/"_qs, K::Fixed},
            {u"/media/ann/SDCARD/"_qs, K::Card},        {u"/media/ann/SECRET/"_qs, K::Removable},
            {u"/srv/"_qs, K::Fixed}};
        const auto list = platform::volumesFrom(mounts, u"/home/ann"_qs, QString(), block);
        QCOMPARE(roots(list).size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QCOMPARE(list[i].root, expected[i].first);
            QVERIFY2(list[i].kind == expected[i].second, qPrintable(list[i].root));
        }
        // Listed folders are of the kind of the mount that holds them.
        const auto listed = platform::volumesFrom(mounts, u"/home/ann"_qs, u"/media/ann/STICK/photos:/mnt/nas/x"_qs, block);
        QVERIFY(listed.value(0).kind == K::Removable);
        QVERIFY(listed.value(1).kind == K::Network);
    }

    void rootOf()
    {
        const auto list = platform::volumesFrom(QByteArray(), u"/home/ann"_qs, u"/:/home/ann:/home/ann/Data:/media/X"_qs);
        // All of "/", /home/ann/ and /home/ann/Data/ contain this path; the longest root wins.
        QCOMPARE(platform::volumeRootOf(u"/home/ann/Data/file"_qs, list), u"/home/ann/Data/"_qs);
        // Roots match only on whole path parts: DataX begins with Data but is another folder.
        QCOMPARE(platform::volumeRootOf(u"/home/ann/DataX/"_qs, list), u"/home/ann/"_qs);
        QCOMPARE(platform::volumeRootOf(u"/home/ann/data/"_qs, list), u"/home/ann/"_qs); // case-sensitive
        // A path equal to a root matches even without its final slash.
        QCOMPARE(platform::volumeRootOf(u"/media/X"_qs, list), u"/media/X/"_qs);
        QCOMPARE(platform::volumeRootOf(u"/etc/"_qs, list), u"/"_qs);
    }

    void space()
    {
        QTemporaryDir dir;
        const auto s = platform::freeSpace(dir.path() + u'/');
        QVERIFY(s.ok);
        QVERIFY(s.total > 0);
        QVERIFY(s.free >= 0 && s.free <= s.total);
        const auto none = platform::freeSpace(u"/no/such/folder/"_qs);
        QVERIFY(!none.ok);
        // A failed query leaves both sizes at zero, so they mean something only when ok is true.
        QCOMPARE(none.total, 0);
        QCOMPARE(none.free, 0);
    }
};

QTEST_GUILESS_MAIN(tst_Volumes)
#include "tst_volumes.moc"
