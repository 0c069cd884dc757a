// The drive bar, the path bar, the status bar and the property sheet.
#include "panelfixture.h"

#include "panels/cpropertysheet.h"
#include "panels/cxbutton.h"
#include "panels/cxdrivebar.h"
#include "panels/cxnavbar.h"
#include "panels/cxstatusbar.h"

#include "platform/fileproperties.h"
#include "platform/launcher.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

class tst_CXBars : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::TempTree> m_Tree;
    QString path(const QString &name = QString()) const { return m_Tree->path(name); }

private slots:
    void init()
    {
        m_Tree = std::make_unique<fixture::TempTree>();
        QVERIFY(fixture::makeDir(path("one")));
        QVERIFY(fixture::makeDir(path("two")));
        QVERIFY(fixture::makeDir(path("two/a")));
        QVERIFY(fixture::makeDir(path("two/a/b")));
        panelfixture::useVolumes({path("one"), path("two"), path("missing")});
    }
    void cleanup()
    {
        platform::setLaunchHook({});
        m_Tree.reset();
    }

    void driveBarHasAButtonAVolume()
    {
        CxxDialog panel;
        panel.resize(600, 400);
        panel.show();
        CXDriveBar *bar = panel.m_pDriveBar;
        QCOMPARE(bar->ButtonCount(), 3);
        QCOMPARE(bar->GetButtonText(0), QStringLiteral("one"));
        QCOMPARE(bar->GetButtonText(1), QStringLiteral("two"));
        QCOMPARE(bar->GetButtonText(3), QString());
        QCOMPARE(bar->GetButtonText(-1), QString());
        QCOMPARE(bar->Button(0)->Id(), 1000);
        QCOMPARE(bar->Button(2)->Id(), 1002);
        // Side by side with no gap, 30 high, from x = 1.
        QCOMPARE(bar->Button(0)->geometry().topLeft(), QPoint(1, 1));
        QCOMPARE(bar->Button(1)->geometry().left(), bar->Button(0)->geometry().right() + 1);
        QCOMPARE(bar->Button(0)->height(), 30);
        // 40 wide whatever the caption: a longer one is shortened on the button.
        QCOMPARE(bar->Button(0)->width(), 40);
        QCOMPARE(bar->Button(2)->geometry().left(), 81);
        QCOMPARE(bar->Button(0)->toolTip(), path("one/") + u'\n');
        // A volume whose query fails is there, but cannot be chosen.
        QVERIFY(bar->Button(0)->isEnabled());
        QVERIFY(!bar->Button(2)->isEnabled());
        QVERIFY(!bar->Button(0)->accessibleName().isEmpty());

        QTest::mouseClick(bar->Button(1), Qt::LeftButton);
        QCOMPARE(panel.m_strDriveRoot, path("two/"));
        QCOMPARE(panel.m_strCurrentFolder, path("two/"));

        QList<platform::LaunchRecord> launched;
        platform::setLaunchHook([&](const platform::LaunchRecord &r) { launched << r; });
        bar->OnButton(CXDriveBar::ID_DRIVE_EXPLORE);
        QVERIFY(launched.isEmpty()); // no volume right-clicked yet
        bar->m_strRightClickDrive = path("one/");
        bar->OnButton(CXDriveBar::ID_DRIVE_EXPLORE);
        // Through the desktop's file manager, when the machine has one.
        QVERIFY(launched.size() <= 1);
        if (!launched.isEmpty())
            QVERIFY(launched[0].arguments.join(u' ').contains(QStringLiteral("one")));
        bar->OnButton(CXDriveBar::ID_DRIVE_PROPERTIES);
        auto *sheet = panel.window()->findChild<CPropertySheet *>();
        QVERIFY(sheet);
        QCOMPARE(sheet->Value(QStringLiteral("Type")), QStringLiteral("Folder"));
        QVERIFY(!sheet->Value(QStringLiteral("Free")).isEmpty());
        sheet->close();

        // A rebuilt bar follows the volume list.
        panelfixture::useVolumes({path("one")});
        panel.CreateDriveBar();
        QCOMPARE(panel.m_pDriveBar->ButtonCount(), 1);
    }

    void pathBarHasAButtonAComponent()
    {
        CxxDialog panel;
        panel.resize(600, 400);
        panel.show();
        CXNavBar *bar = panel.m_pNavBar;
        bar->SetPath(QStringLiteral("/"));
        QCOMPARE(bar->m_nButtons, 1);
        QCOMPARE(bar->m_Targets, QStringList{"/"});
        bar->SetPath(QStringLiteral("/x/y/z/"));
        QCOMPARE(bar->m_Targets, (QStringList{"/", "/x/", "/x/y/", "/x/y/z/"}));
        QCOMPARE(bar->m_Buttons[1]->text(), QStringLiteral("x/"));
        // Text after the last '/' gets no button; each button is 3 pixels wider than its text.
        bar->SetPath(QStringLiteral("/x/tail"));
        QCOMPARE(bar->m_nButtons, 2);
        const QFontMetrics fm(bar->font());
        QCOMPARE(bar->m_Buttons[0]->geometry(), QRect(4, 2, fm.horizontalAdvance(QStringLiteral("/")) + 3, 20));
        QCOMPARE(bar->m_Buttons[1]->x(), bar->m_Buttons[0]->geometry().right() + 1);
        bar->SetPath(QStringLiteral("//"));
        QCOMPARE(bar->m_Targets, (QStringList{"/", "//"}));

        panel.SetRoot(path("two/"));
        panel.GoToPath(path("two/a/b/"));
        const int n = int(bar->m_Targets.size());
        QCOMPARE(bar->m_Targets.last(), path("two/a/b/"));
        QTest::mouseClick(bar->m_Buttons[n - 2], Qt::LeftButton);
        QCOMPARE(panel.m_strCurrentFolder, path("two/a/"));

        bar->m_strRightClickPath = path("two/a/");
        bar->OnButton(CXNavBar::ID_PATH_COPY_CLIP);
        QCOMPARE(QGuiApplication::clipboard()->text(), path("two/a/"));
    }

    void statusBarDragModeRestores()
    {
        CXStatusBar bar;
        bar.resize(600, 25);
        bar.InitPanes();
        QCOMPARE(bar.PaneWidth(0), 0);
        QCOMPARE(bar.PaneWidth(1), 300);
        QCOMPARE(bar.PaneWidth(2), 5000);
        bar.SetInfoText(QStringLiteral("before"));
        bar.SetDragMode(true);
        QCOMPARE(bar.PaneWidth(1), 5300);
        QVERIFY(bar.PaneRect(2).isEmpty());
        bar.SetInfoText(QStringLiteral("Copy to: /x/"));
        bar.SetDragMode(false);
        QCOMPARE(bar.PaneWidth(1), 300);
        QCOMPARE(bar.PaneWidth(2), 5000);
        QCOMPARE(bar.m_strInfo, QStringLiteral("before"));
        QVERIFY(bar.accessibleDescription().contains(QStringLiteral("before")));
    }

    void propertySheetOfAFile()
    {
        QVERIFY(fixture::writeFile(path("one/f.txt"), QByteArray(2560, 'x')));
        fixture::setMode(path("one/f.txt"), 0640);
        CPropertySheet sheet(path("one/f.txt"));
        QCOMPARE(sheet.Value(QStringLiteral("Name")), QStringLiteral("f.txt"));
        QCOMPARE(sheet.Value(QStringLiteral("Folder")), path("one/"));
        QCOMPARE(sheet.Value(QStringLiteral("Size")), QStringLiteral("2.50KB (2,560 bytes)"));
        QCOMPARE(sheet.Value(QStringLiteral("Permissions")), QStringLiteral("rw-r----- (0640)"));
        QVERIFY(!sheet.Value(QStringLiteral("Owner")).isEmpty());
        QCOMPARE(sheet.Value(QStringLiteral("Free")), QString()); // not a volume root
        CPropertySheet missing(path("one/none"));
        QCOMPARE(missing.Value(QStringLiteral("Error")), QStringLiteral("No such file or directory"));
    }
};

QTEST_MAIN(tst_CXBars)
#include "tst_cxbars.moc"
