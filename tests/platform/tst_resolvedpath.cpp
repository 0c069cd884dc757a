/*
 * Checks that resolvedFolder() turns a path into an absolute one with a final slash, with doubled
 * slashes, "." and ".." worked out, and that a relative path is taken from the base given as
 * second argument.
 */
#include "platform/resolvedpath.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>


class tst_ResolvedPath : public QObject
{
    Q_OBJECT
private slots:
    void resolvedFolder()
    {
        QTemporaryDir tmp;
        const QString root = QDir(tmp.path()).canonicalPath();
        QVERIFY(QDir().mkpath(root + QStringLiteral("/x/y")));
        QCOMPARE(platform::resolvedFolder(root + QStringLiteral("//x/./y/..")), root + QStringLiteral("/x/"));
        // The folder "new" does not exist, yet the ".." after it still cancels it.
        QCOMPARE(platform::resolvedFolder(root + QStringLiteral("/x/new/../y/")), root + QStringLiteral("/x/y/"));
        QCOMPARE(platform::resolvedFolder(QStringLiteral("y/z"), root + QStringLiteral("/x/")), root + QStringLiteral("/x/y/z/"));
        QCOMPARE(platform::resolvedFolder(QStringLiteral("/")), QStringLiteral("/"));
        QCOMPARE(platform::resolvedFolder(QStringLiteral("/../..")), QStringLiteral("/"));
    }
};

QTEST_MAIN(tst_ResolvedPath)
#include "tst_resolvedpath.moc"
