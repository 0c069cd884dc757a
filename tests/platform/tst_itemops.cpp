/*
 * Checks folder creation, renaming and path resolution on real temporary directories. The first
 * two report 0 on success or an errno value, which the tests compare exactly.
 */
#include "platform/itemops.h"
#include "platform/names.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

class tst_ItemOps : public QObject
{
    Q_OBJECT
private slots:
    void createFolderReportsWhatExists()
    {
        QTemporaryDir tmp;
        const QString path = tmp.filePath(QStringLiteral("New"));
        QCOMPARE(platform::createFolder(path), 0);
        QVERIFY(QFileInfo(path).isDir());
        QCOMPARE(platform::createFolder(path), EEXIST);
        // Missing parents are reported, not created.
        QCOMPARE(platform::createFolder(tmp.filePath(QStringLiteral("missing/child"))), ENOENT);
    }

    void renameNeverReplaces()
    {
        QTemporaryDir tmp;
        const QString a = tmp.filePath(QStringLiteral("a.txt")), b = tmp.filePath(QStringLiteral("b.txt"));
        for (const QString &p : {a, b}) {
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Each file holds its own path, so the content of b later tells whether a replaced it.
            f.write(p.toUtf8());
        }
        QCOMPARE(platform::renameNoReplace(a, b), EEXIST);
        QFile kept(b);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), b.toUtf8());
        // The byte e9 followed by a space is not valid UTF-8, so the name must survive as raw
        // bytes.
        const QString odd = platform::fromNativeName(QByteArray("caf\xe9 -n"));
        QCOMPARE(platform::renameNoReplace(a, tmp.filePath(QString()) + u'/' + odd), 0);
        QVERIFY(!QFile::exists(a));
        // a has moved away by now, so the missing source is reported although the target exists.
        QCOMPARE(platform::renameNoReplace(a, b), ENOENT);
    }

    void resolvedFolder()
    {
        QTemporaryDir tmp;
        // Canonical, because the expected strings would differ if the temporary path led through a
        // symbolic link.
        const QString root = QDir(tmp.path()).canonicalPath();
        QVERIFY(QDir().mkpath(root + QStringLiteral("/x/y")));
        QCOMPARE(platform::resolvedFolder(root + QStringLiteral("//x/./y/..")), root + QStringLiteral("/x/"));
        // new does not exist, so the step back out of it has to work on the text alone.
        QCOMPARE(platform::resolvedFolder(root + QStringLiteral("/x/new/../y/")), root + QStringLiteral("/x/y/"));
        QCOMPARE(platform::resolvedFolder(QStringLiteral("y/z"), root + QStringLiteral("/x/")), root + QStringLiteral("/x/y/z/"));
        QCOMPARE(platform::resolvedFolder(QStringLiteral("/")), QStringLiteral("/"));
        QCOMPARE(platform::resolvedFolder(QStringLiteral("/../..")), QStringLiteral("/"));
    }
};

QTEST_MAIN(tst_ItemOps)
#include "tst_itemops.moc"
