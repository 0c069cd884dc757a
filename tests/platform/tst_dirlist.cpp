/*
 * Lists folders that hold an awkward mix of entries and reads the properties of single paths,
 * checking the results and the error numbers. Both calls return 0 or an errno value. Links matter
 * most here: a link to a folder counts as a folder and as a link in a listing, while the
 * properties call describes the link and names its target. Every test works in a temporary tree of
 * its own.
 */
#include "platform/dirlist.h"
#include "platform/fileproperties.h"

#include "support/filefixture.h"

#include <QTest>

#include <sys/stat.h>

class tst_DirList : public QObject
{
    Q_OBJECT

    static QMap<QString, platform::DirEntry> list(const QString &folder, unsigned flags = platform::DIRLIST_ALL,
                                                 int *error = nullptr)
    {
        // Entries come one by one through the callback and are gathered in a map, whose sorting
        // makes the key order predictable whatever order the file system gives.
        QMap<QString, platform::DirEntry> out;
        const int e = platform::listDirectory(folder, [&](platform::DirEntry &d) { out.insert(d.name, d); }, flags);
        if (error)
            *error = e;
        return out;
    }

private slots:
    void listsEveryKindWithoutOpening()
    {
        fixture::TempTree t;
        QVERIFY(fixture::makeDir(t.path("sub")));
        QVERIFY(fixture::writeFile(t.path(".hidden"), "abc"));
        QVERIFY(fixture::writeFile(t.path("data.bin"), QByteArray(1000, 'x')));
        QVERIFY(::mkfifo(fixture::native(t.path("pipe")).constData(), 0644) == 0);
        QVERIFY(fixture::makeLink(t.path("sub"), t.path("to-sub")));
        // The target is never created, so this link leads nowhere.
        QVERIFY(fixture::makeLink(t.path("nowhere"), t.path("broken")));
        // The byte 0xE9 followed by a space is not valid UTF-8, and the name also has quotes, a
        // backslash and a newline. It must survive the trip to a QString and back to find the same
        // file.
        const QString odd = platform::fromNativeName(QByteArray("caf\xe9 \"q\"\\\nx"));
        QVERIFY(fixture::writeFile(t.path(odd), "1"));
        ::utimensat(AT_FDCWD, fixture::native(t.path("data.bin")).constData(),
                    std::array<timespec, 2>{timespec{0, UTIME_OMIT}, timespec{1600000000, 0}}.data(), 0);

        // Reading the FIFO's entry must not open it: an open would block this test for good.
        int error = -1;
        // error starts at -1, so the 0 checked next must have been written by the call.
        const auto all = list(t.path(), platform::DIRLIST_ALL, &error);
        QCOMPARE(error, 0);
        QCOMPARE(QStringList(all.keys()),
                 (QStringList{QStringLiteral(".hidden"), QStringLiteral("broken"), odd, QStringLiteral("data.bin"),
                              QStringLiteral("pipe"), QStringLiteral("sub"), QStringLiteral("to-sub")}));
        QVERIFY(all["sub"].isDir);
        // isDir looks through the link at its target, and isLink says how it was reached. A broken
        // link has no target and so is no folder.
        QVERIFY(all["to-sub"].isDir);
        QVERIFY(all["to-sub"].isLink);
        QVERIFY(!all["broken"].isDir);
        QVERIFY(all["broken"].isLink);
        QVERIFY(!all["pipe"].isDir);
        QCOMPARE(all["data.bin"].size, 1000);
        // The modification time was set above with utimensat(), where UTIME_OMIT leaves the access
        // time as it was.
        QCOMPARE(all["data.bin"].lastWrite, 1600000000);
        QCOMPARE(all[".hidden"].size, 3);

        // The link to a folder stays in, while the broken link, the pipe and the files drop out.
        const auto folders = list(t.path(), platform::DIRLIST_FOLDERS_ONLY);
        QCOMPARE(QStringList(folders.keys()), (QStringList{QStringLiteral("sub"), QStringLiteral("to-sub")}));
    }

    void errorsComeBack()
    {
        fixture::TempTree t;
        int error = 0;
        QVERIFY(list(t.path("missing/"), platform::DIRLIST_ALL, &error).isEmpty());
        QCOMPARE(error, ENOENT);
        QVERIFY(fixture::writeFile(t.path("file"), "x"));
        list(t.path("file"), platform::DIRLIST_ALL, &error);
        QCOMPARE(error, ENOTDIR);
        // Errors of an unreachable or vanished server are told apart from those that an ordinary
        // local folder gives as well.
        QVERIFY(platform::isNetworkError(ESTALE));
        QVERIFY(platform::isNetworkError(EHOSTUNREACH));
        QVERIFY(!platform::isNetworkError(ENOENT));
        QVERIFY(!platform::isNetworkError(EACCES));
    }

    void propertiesOfFolderFileAndLink()
    {
        fixture::TempTree t;
        QVERIFY(fixture::makeDir(t.path("dir")));
        QVERIFY(fixture::writeFile(t.path("f"), "12345"));
        // Set after the content is written, because a write by an ordinary user clears the
        // set-user-id bit.
        fixture::setMode(t.path("f"), 04751);
        QVERIFY(fixture::makeLink(t.path("dir"), t.path("ln")));
        QVERIFY(fixture::makeLink(t.path("gone"), t.path("bad")));
        // One object serves all the calls, so each successful call must overwrite what the
        // previous one left.
        platform::FileProperties p;
        QCOMPARE(platform::fileProperties(t.path("dir/"), p), 0);
        QVERIFY(p.isDir);
        QCOMPARE(p.kind, QStringLiteral("Folder"));
        QCOMPARE(platform::fileProperties(t.path("f"), p), 0);
        QCOMPARE(p.size, 5);
        // 04751: owner 7 with set-user-id shows "rws", group 5 "r-x", others 1 "--x".
        QCOMPARE(platform::permissionText(p.mode), QStringLiteral("rwsr-x--x"));
        QCOMPARE(p.uid, uint32_t(::getuid()));
        QVERIFY(!p.owner.isEmpty());
        QCOMPARE(platform::fileProperties(t.path("ln"), p), 0);
        QCOMPARE(p.kind, QStringLiteral("Link to folder"));
        QCOMPARE(p.linkTarget, t.path("dir"));
        // A broken link is no error, since the link itself exists; the missing path below gives
        // ENOENT.
        QCOMPARE(platform::fileProperties(t.path("bad"), p), 0);
        QCOMPARE(p.kind, QStringLiteral("Broken link"));
        QCOMPARE(platform::fileProperties(t.path("none"), p), ENOENT);
        // The sticky bit turns the last x into t, and the file type bits do not disturb the text.
        QCOMPARE(platform::permissionText(01777 | S_IFDIR), QStringLiteral("rwxrwxrwt"));
    }
};

QTEST_GUILESS_MAIN(tst_DirList)
#include "tst_dirlist.moc"
