// Two panels side by side, drawn offscreen and saved as a picture to look at.
#include "panelfixture.h"

#include "panels/cxstatusbar.h"

#include <QDir>
#include <QTest>

// Builds a temporary tree with two volumes, opens a panel on each inside one frame, and saves a
// grab of that frame as a PNG. The checks wait for the lists to show the expected folders and
// rows, so the grab isn't taken of half-filled panels. How the picture looks is left to the person
// who opens it.
class tst_PanelLook : public QObject
{
    Q_OBJECT
private slots:
    void twoPanels()
    {
        // Declared before the frame, so it is destroyed after it: the panels are gone before their
        // folders are removed.
        fixture::TempTree t;
        QVERIFY(fixture::makeDir(t.path("vol1")));
        QVERIFY(fixture::makeDir(t.path("vol2")));
        for (const char *d : {"vol1/Alpha", "vol1/beta", "vol1/Gamma", "vol1/beta/inner", "vol2/Pictures"})
            QVERIFY(fixture::makeDir(t.path(QString::fromLatin1(d))));
        for (const char *f : {"vol1/readme.txt", "vol1/SETUP.EXE", "vol1/Photo.JPG", "vol2/notes.md"})
            QVERIFY(fixture::writeFile(t.path(QString::fromLatin1(f)), QByteArray(2560, 'x')));
        panelfixture::useVolumes({t.path("vol1"), t.path("vol2")});
        QWidget frame;
        frame.resize(1100, 500);
        auto *left = new CxxDialog(&frame);
        auto *right = new CxxDialog(&frame);
        g_LeftPanel = left;
        g_RightPanel = right;
        left->setGeometry(0, 0, 548, 500);
        right->setGeometry(552, 0, 548, 500);
        frame.show();
        left->SetRoot(t.path("vol1/"));
        right->SetRoot(t.path("vol2/"));
        left->GoToPath(t.path("vol1/beta/"));
        left->FocusTree();
        QTRY_COMPARE(left->m_pListView->Folder(), t.path("vol1/beta/"));
        QTRY_COMPARE(right->m_pListView->Folder(), t.path("vol2/"));
        left->GoToPath(t.path("vol1/"));
        // Seven rows are the parent row, three folders and three files; inner lies one level
        // deeper and doesn't count.
        QTRY_COMPARE(left->m_pListView->RowCount(), 7);
        left->m_pListView->selectRow(4);
        QTest::qWait(50); // UNAVOIDABLE: the views lay out on their own timers
        const QString out = QDir::currentPath() + QStringLiteral("/panels-look.png");
        QVERIFY(frame.grab().save(out));
        qInfo("saved %s", qPrintable(out));
        // The frame deletes its child panels when this function returns, so the globals must not
        // keep pointing at them.
        g_LeftPanel = g_RightPanel = nullptr;
    }
};

QTEST_MAIN(tst_PanelLook)
#include "tst_panellook.moc"
