#include "fileops/cvolumeroots.h"

#include "../support/filefixture.h"

#include <QTest>

using namespace fixture;

// Whether a folder holds a volume root or a mount point below it, which taking the folder away whole
// would carry along: against a mount table of the test's own, and the volume list DOVRANE_VOLUMES gives.
class tst_CVolumeRoots : public QObject
{
    Q_OBJECT
private:
    TempTree m_tree;

    QString t(const QString &name = QString()) const { return m_tree.path(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tree.isValid());
        // Mounts at top/deep/mnt and "top2/in side"; volumes vtop/vol and aside/vlink, a link to
        // real/target.
        for (const char *folder : {"top", "top/deep", "top/deep/mnt", "top2", "top2/in side", "to", "vtop",
                                   "vtop/vol", "aside", "real", "real/target", "plain"})
            QVERIFY(makeDir(t(folder)));
        QVERIFY(::symlink(native(t("top")).constData(), native(t("linktotop")).constData()) == 0);
        QVERIFY(::symlink(native(t("real/target")).constData(), native(t("aside/vlink")).constData()) == 0);
        QVERIFY(writeFile(t("file"), "f"));
    }

    void holdsRoot_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("holds");
        QTest::newRow("a mount two levels down") << t("top") << true;
        QTest::newRow("as the panel gives it") << t("top/") << true;
        QTest::newRow("the mount point itself") << t("top/deep/mnt") << false;
        QTest::newRow("a name the mount's path only starts with") << t("to") << false;
        QTest::newRow("a mount written with escapes") << t("top2") << true;
        QTest::newRow("reached through a link on the way") << t("linktotop/deep") << true;
        QTest::newRow("a link: it goes as itself") << t("linktotop") << false;
        QTest::newRow("a volume below") << t("vtop") << true;
        QTest::newRow("a listed link below") << t("aside") << true;
        QTest::newRow("what a listed link leads to, from above") << t("real") << true;
        QTest::newRow("nothing below") << t("plain") << false;
        QTest::newRow("a file") << t("file") << false;
        QTest::newRow("missing") << t("gone") << false;
    }
    void holdsRoot()
    {
        QFETCH(QString, path);
        QFETCH(bool, holds);
        // The mount table names each mount by its real path, escaped as the kernel writes it.
        const QByteArray real = native(QDir(t()).canonicalPath() + u'/');
        const QByteArray mountInfo = "22 1 0:21 / / rw - ext4 /dev/sda1 rw\n"
                                     "40 22 0:40 / " + real + "top/deep/mnt rw,relatime - tmpfs tmpfs rw\n"
                                     "41 22 0:41 / " + real + "top2/in\\040side rw - tmpfs tmpfs rw\n";
        const QByteArray saved = qgetenv("DOVRANE_VOLUMES");
        qputenv("DOVRANE_VOLUMES", native(t("vtop/vol") + u':' + t("aside/vlink")));
        CVolumeRoots roots;
        roots.Load();
        qputenv("DOVRANE_VOLUMES", saved);
        QCOMPARE(roots.HoldsRoot(path, mountInfo), holds);
    }

    // The mount table as the system has it, with a tmpfs mounted inside a folder.
    void holdsARealMount()
    {
        QVERIFY(makeDir(t("m")) && makeDir(t("m/inner")));
        MountAt mount(t("m/inner"));
        if (!mount.mounted())
            QSKIP("mounting a tmpfs is not allowed here");
        CVolumeRoots roots;
        roots.Load();
        QVERIFY(roots.HoldsRoot(t("m")));
        QVERIFY(!roots.HoldsRoot(t("m/inner")));
    }
};

QTEST_APPLESS_MAIN(tst_CVolumeRoots)
#include "tst_cvolumeroots.moc"
