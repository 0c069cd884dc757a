/*
 * Checks the context menu for file paths: which items it offers, which command id runs which verb,
 * and what ends up on the clipboard. A fake application provider and the launch and message box
 * hooks stand between the menu and the desktop, so the tests read records instead of starting
 * programs. In each test SetPaths comes first, then either BuildMenu with InvokeCommand, or
 * TrackMenu, which blocks while the menu is open. Tests that open the menu therefore start a timer
 * beforehand to press a key or close it.
 */
#include "panels/cshellcontextmenu.h"

#include "platform/fileio.h"
#include "platform/launcher.h"
#include "platform/messagebox.h"
#include "platform/names.h"
#include "platform/shellitems.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Two applications for every type; records what it is asked to do.
class FakeProvider : public platform::ApplicationProvider
{
public:
    QList<platform::ApplicationEntry> applicationsFor(const QString &) override
    {
        ++asked;
        // The order counts: the applications take the ids after the fixed verbs, so Viewer gets 6
        // and Editor 7.
        return {{QStringLiteral("viewer.desktop"), QStringLiteral("Viewer"), {}},
                {QStringLiteral("editor.desktop"), QStringLiteral("Editor"), {}}};
    }
    bool launch(const QString &id, const QStringList &paths) override
    {
        calls << id + u':' + paths.join(u'|');
        return true;
    }
    bool moveToTrash(const QString &path, QString &error) override
    {
        calls << QStringLiteral("trash:") + path;
        // The text is set on success too, so the caller has to go by the return value and not by
        // whether there is an error text.
        error = QStringLiteral("No trash here");
        return trashWorks;
    }
    // Counts the queries for applications, which shows when the "Open With" submenu is filled and
    // that it is filled once.
    int asked = 0;
    bool trashWorks = true;
    QStringList calls;
};

} // namespace

class tst_CShellContextMenu : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_file;
    FakeProvider m_provider;

private slots:
    void initTestCase()
    {
        // The space, semicolon, dollar sign and brackets mean something to a shell and need
        // escaping in a URI, so a path that is split or left unescaped on its way fails the tests.
        m_file = m_dir.filePath(QStringLiteral("a b;$(x).txt"));
        QFile f(m_file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        // The owner's execute bit, with the script line above, makes Open run the file itself
        // instead of looking for an application.
        QVERIFY(f.setPermissions(f.permissions() | QFileDevice::ExeOwner));
    }
    void init()
    {
        // Assigning a fresh object clears the records and makes trash work again, while the
        // address handed over below stays the same.
        m_provider = FakeProvider();
        platform::setApplicationProvider(&m_provider);
    }
    void cleanup()
    {
        // The provider is handed over as a plain pointer to a member, so it is withdrawn after
        // each test.
        platform::setApplicationProvider(nullptr);
        platform::setMessageBoxHook({});
    }

    void idsAndVerbsWithOpenWithFilledWhenOpened()
    {
        CShellContextMenu menu;
        menu.SetPaths({m_file});
        QMenu *m = menu.BuildMenu(nullptr);
        QVERIFY(m);
        QStringList texts;
        QList<int> ids;
        QMenu *openWith = nullptr;
        for (QAction *a : m->actions()) {
            if (a->isSeparator())
                continue;
            texts << a->text();
            // The submenu's own entry has no command id to collect, so six texts go with five ids.
            if (a->menu())
                openWith = a->menu();
            else
                ids << a->data().toInt();
        }
        QCOMPARE(texts, (QStringList{"&Open", "Open &With", "Cu&t", "&Copy", "Move to T&rash", "&Properties"}));
        QCOMPARE(ids, (QList<int>{1, 2, 3, 4, 5}));
        // Nothing is asked of the desktop until the submenu opens.
        QCOMPARE(m_provider.asked, 0);
        QVERIFY(openWith && openWith->actions().isEmpty());
        emit openWith->aboutToShow();
        // The second signal stands for opening the submenu again: it must neither ask again nor
        // add the entries twice.
        emit openWith->aboutToShow();
        QCOMPARE(m_provider.asked, 1);
        QCOMPARE(openWith->actions().size(), 2);
        QCOMPARE(openWith->actions()[1]->text(), QStringLiteral("Editor"));
        const int editorId = openWith->actions()[1]->data().toInt();
        QCOMPARE(editorId, 7);
        // Five fixed verbs and two applications; before the submenu was filled, only the ids 1 to
        // 5 were in the menu.
        QCOMPARE(menu.CommandCount(), 7);

        QList<platform::LaunchRecord> started;
        platform::setLaunchHook([&](const platform::LaunchRecord &r) { started << r; });
        // Valid ids are now 1 to 7. 7 launches the editor through the provider, 1 opens the file
        // through the launcher, and 0 and 8 lie just outside the range and must do nothing.
        menu.InvokeCommand(editorId);
        menu.InvokeCommand(1);
        menu.InvokeCommand(0);
        menu.InvokeCommand(8);
        // The hook refers to the local list, so it is removed before any check: a failing QCOMPARE
        // returns at once and would leave the hook behind with a dangling reference.
        platform::setLaunchHook({});
        QCOMPARE(m_provider.calls, (QStringList{"editor.desktop:" + m_file}));
        // Open is the launcher's: an executable file is run itself, as one whole program path.
        QCOMPARE(started.size(), 1);
        QCOMPARE(started[0].program, m_file);
        QVERIFY(started[0].arguments.isEmpty());
    }

    void copyAndCutPutFileUris()
    {
        CShellContextMenu menu;
        menu.SetPaths({m_file});
        QVERIFY(menu.BuildMenu(nullptr));
        menu.InvokeCommand(3); // Copy
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data);
        const QByteArray uri = platform::fileUri(m_file).toLatin1();
        // Space becomes %20, ";" %3B, "$" %24 and the brackets %28 and %29, while the dot and the
        // letters stay.
        QVERIFY(uri.endsWith("/a%20b%3B%24%28x%29.txt"));
        QCOMPARE(data->data(QStringLiteral("x-special/gnome-copied-files")), "copy\n" + uri);
        // The URI list ends each line with CR LF, whereas the format above puts the verb on the
        // first line and has no line end after the last URI.
        QCOMPARE(data->data(QStringLiteral("text/uri-list")), uri + "\r\n");
        menu.InvokeCommand(2); // Cut
        // Fetched again because the cut has replaced the clipboard's content, and the earlier
        // pointer may no longer be valid.
        data = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(data->data(QStringLiteral("x-special/gnome-copied-files")), "cut\n" + uri);
        QCOMPARE(data->data(QStringLiteral("application/x-kde-cutselection")), QByteArray("1"));
    }

    void trashReportsItsFailure()
    {
        QStringList shown;
        // Answers OK in place of a real box, which would wait for a user.
        platform::setMessageBoxHook([&](const QString &text, unsigned) { shown << text; return int(platform::IDOK); });
        CShellContextMenu menu;
        menu.SetPaths({m_file});
        QVERIFY(menu.BuildMenu(nullptr));
        menu.InvokeCommand(4); // Move to Trash
        QCOMPARE(m_provider.calls, QStringList{"trash:" + m_file});
        QVERIFY(shown.isEmpty());
        m_provider.trashWorks = false;
        menu.InvokeCommand(4); // Move to Trash
        QCOMPARE(shown, QStringList{"Error moving to trash: No trash here"});
    }

    // A volume root or a mount point, and a folder that holds one, keeps Open, Copy and Properties,
    // and has no Cut (a move for whoever pastes it) and no Move to Trash, as a drive has neither. A
    // link to a root goes as itself.
    void volumeRootsAndMountPointsCannotBeTakenAway_data()
    {
        QTest::addColumn<QString>("path");
        // True where the item must stay where it is, so that the menu lacks Cut and Move to Trash.
        QTest::addColumn<bool>("kept");
        const QString volume = m_dir.filePath(QStringLiteral("volume"));
        QTest::newRow("volume root, as the panel gives it") << volume + u'/' << true;
        QTest::newRow("volume root") << volume << true;
        QTest::newRow("folder inside it") << volume + QStringLiteral("/inner/") << false;
        // Moving this folder would take the volume inside it along.
        QTest::newRow("folder that holds it") << m_dir.path() << true;
        QTest::newRow("link to the root") << m_dir.filePath(QStringLiteral("link")) << false;
        // A volume listed by a link to its folder: the folder itself, known by what it is.
        QTest::newRow("folder a listed link leads to") << m_dir.filePath(QStringLiteral("target")) << true;
        QTest::newRow("file") << m_file << false;
        QTest::newRow("/") << QStringLiteral("/") << true;
        // The row is added only where /proc really is a mount point, as its expected menu holds
        // only then.
        if (platform::isMountPoint(QStringLiteral("/proc")))
            QTest::newRow("mount point not among the volumes") << QStringLiteral("/proc/") << true;
    }
    void volumeRootsAndMountPointsCannotBeTakenAway()
    {
        QFETCH(QString, path);
        QFETCH(bool, kept);
        const QString volume = m_dir.filePath(QStringLiteral("volume"));
        QVERIFY(QDir().mkpath(volume + QStringLiteral("/inner")));
        // The body runs once per row in the same directory, so from the second row on the link
        // exists and this call fails harmlessly; mkpath accepts a folder that is already there.
        QFile::link(volume, m_dir.filePath(QStringLiteral("link")));
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("target"))));
        QFile::link(m_dir.filePath(QStringLiteral("target")), m_dir.filePath(QStringLiteral("listed")));
        const QByteArray saved = qgetenv("DOVRANE_VOLUMES");
        // A colon-separated list of three volumes: the folder itself, "other", which these tests
        // do not create, and "listed", a link to "target".
        qputenv("DOVRANE_VOLUMES", QFile::encodeName(volume + u':' + m_dir.filePath(QStringLiteral("other")) + u':' +
                                                     m_dir.filePath(QStringLiteral("listed"))));
        CShellContextMenu menu;
        menu.SetPaths({path});
        // The list is put back before the menu is built, so the expected items depend on SetPaths
        // having looked at the volumes already.
        qputenv("DOVRANE_VOLUMES", saved);
        QMenu *m = menu.BuildMenu(nullptr);
        QVERIFY(m);
        QStringList texts;
        // Separators are recorded as "-", so that a group left without items must lose its
        // separator too and never show two in a row.
        for (QAction *a : m->actions())
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        if (kept)
            QCOMPARE(texts, (QStringList{"&Open", "Open &With", "-", "&Copy", "-", "&Properties"}));
        else
            QCOMPARE(texts, (QStringList{"&Open", "Open &With", "-", "Cu&t", "&Copy", "-", "Move to T&rash", "-",
                                         "&Properties"}));
        // Every id still runs its own verb: Copy puts a copy, never a cut, on the clipboard.
        for (QAction *a : m->actions())
            if (a->text() == QStringLiteral("&Copy"))
                menu.InvokeCommand(a->data().toInt());
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data && data->data(QStringLiteral("x-special/gnome-copied-files")).startsWith("copy\n"));
        QVERIFY(m_provider.calls.isEmpty());
    }

    void missingPathGivesNoMenu()
    {
        CShellContextMenu menu;
        menu.SetPaths({m_dir.filePath(QStringLiteral("gone.txt"))});
        QVERIFY(!menu.BuildMenu(nullptr));
        // No timer closes a popup here, so TrackMenu has to return without opening one.
        QCOMPARE(menu.TrackMenu(nullptr, QPoint(10, 10)), 0);
        QVERIFY(m_provider.calls.isEmpty());
    }

    void dismissedMenuRunsNothing()
    {
        CShellContextMenu menu;
        menu.SetPaths({m_file});
        // TrackMenu does not return while the menu is open, so the closing is queued first and
        // runs in the menu's own event loop.
        QTimer::singleShot(50, [] {
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
        });
        QCOMPARE(menu.TrackMenu(nullptr, QPoint(10, 10)), 0);
        QVERIFY(m_provider.calls.isEmpty());
    }

    // Each item has a letter of its own: pressing it in the open menu runs that item.
    void eachLetterRunsItsItem_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("ran");
        QTest::newRow("O") << int(Qt::Key_O) << "open";
        QTest::newRow("W") << int(Qt::Key_W) << "open with";
        QTest::newRow("T") << int(Qt::Key_T) << "cut";
        QTest::newRow("C") << int(Qt::Key_C) << "copy";
        QTest::newRow("R") << int(Qt::Key_R) << "trash";
        QTest::newRow("P") << int(Qt::Key_P) << "properties";
    }
    void eachLetterRunsItsItem()
    {
        QFETCH(int, key);
        QFETCH(QString, ran);
        QList<platform::LaunchRecord> started;
        platform::setLaunchHook([&](const platform::LaunchRecord &r) { started << r; });
        // Whatever an earlier row or test copied would otherwise count as this key's doing.
        QGuiApplication::clipboard()->clear();
        CShellContextMenu menu;
        menu.SetPaths({m_file});
        QTimer::singleShot(50, [key] {
            // The open menu takes the keyboard.
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key(key));
            // An opened submenu is closed again, with the menu under it.
            QTimer::singleShot(50, [] {
                // W only opens the submenu and runs nothing, so two popups may be open; the loop
                // closes the topmost until none is left and TrackMenu can return.
                while (QWidget *popup = QApplication::activePopupWidget())
                    popup->close();
            });
        });
        // The result is 0 even for a key that ran an item, so what happened is gathered from the
        // side effects below.
        QCOMPARE(menu.TrackMenu(nullptr, QPoint(10, 10)), 0);
        QTest::qWait(100); // the closing timer is done before the next menu opens
        platform::setLaunchHook({});
        // Every effect found is added, so a key that set off two actions gives a joined text such
        // as "open,cut" and fails.
        QStringList what;
        if (!started.isEmpty())
            what << QStringLiteral("open");
        if (m_provider.asked)
            what << QStringLiteral("open with");
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        const QByteArray copied = data ? data->data(QStringLiteral("x-special/gnome-copied-files")) : QByteArray();
        // The first line of this format is the verb, "copy" or "cut", which is also the word the
        // table expects.
        if (!copied.isEmpty())
            what << QString::fromLatin1(copied.left(copied.indexOf('\n')));
        if (m_provider.calls.contains(QStringLiteral("trash:") + m_file))
            what << QStringLiteral("trash");
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->inherits("CPropertySheet")) {
                what << QStringLiteral("properties");
                // Deleted so that the next row does not find this sheet again; the loop goes over
                // a copy of the widget list.
                delete w;
            }
        QCOMPARE(what.join(u','), ran);
    }

    void fileUriKeepsTheExactBytes()
    {
        // The lone byte E9 is not valid UTF-8 but must come back as %E9, while the pair C3 A9
        // keeps both its bytes. The newline and the percent sign are escaped as well, so decoding
        // gives the same name again.
        const QString name = platform::fromNativeName(QByteArray("/tmp/caf\xe9 \xc3\xa9\n%"));
        QCOMPARE(platform::fileUri(name), QStringLiteral("file:///tmp/caf%E9%20%C3%A9%0A%25"));
    }
};

QTEST_MAIN(tst_CShellContextMenu)
#include "tst_cshellcontextmenu.moc"
