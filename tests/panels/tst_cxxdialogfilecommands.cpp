// The file commands from the keyboard on the real panels, through the real dialogs and the real
// file-operation engine: create folder, rename, copy, move and delete on a temporary tree, with the
// dialogs and confirmations answered by the test; then what the disk, both trees and the list show.
// Also the checksum, total-size and viewer commands reach their dialogs with the right item.
#include "twopanels.h"

#include "common/whenmodal.h"

#include "fileops/cchecksum.h"
#include "fileops/ccreatefolder.h"
#include "fileops/cfiledelete.h"
#include "fileops/cprogressdlg.h"
#include "fileops/cpromptdest.h"
#include "fileops/crename.h"
#include "fileops/ctotalsize.h"
#include "platform/dialogtemplate.h"
#include "viewer/cimgdlg.h"

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using panelfixture::childNames;
using panelfixture::rowNames;

namespace {

// Types text into a dialog's edit and presses OK, or Cancel when ok is false.
template<class D>
void answer(int editId, const QString &text, bool ok = true)
{
    whenModal<D>([editId, text, ok](D *d) {
        if (editId)
            platform::findControlAs<QLineEdit>(d, editId)->setText(text);
        platform::findControlAs<QPushButton>(d, ok ? platform::IDOK : platform::IDCANCEL)->click();
    });
}

// Answers every delete question with the button while the object lives, counting them.
class DeleteAnswers
{
public:
    explicit DeleteAnswers(int buttonId)
    {
        QObject::connect(&m_Timer, &QTimer::timeout, [this, buttonId] {
            if (auto *d = qobject_cast<CFileDelete *>(QApplication::activeModalWidget())) {
                if (auto *b = platform::findControlAs<QPushButton>(d, buttonId); b && b->isVisible()) {
                    ++asked;
                    b->click();
                }
            }
        });
        m_Timer.start(5);
    }
    int asked = 0;

private:
    QTimer m_Timer;
};

QString controlText(QWidget *d, int id)
{
    const QWidget *w = platform::findControl(d, id);
    return w ? w->property("text").toString() : QStringLiteral("<missing>");
}

} // namespace

class tst_CxxDialogFileCommands : public QObject
{
    Q_OBJECT

    std::unique_ptr<TwoPanels> m_P;
    CxxDialog *L() const { return m_P->left; }
    CxxDialog *R() const { return m_P->right; }
    QString path(const QString &n = QString()) const { return m_P->path(n); }
    QTreeWidgetItem *root(CxxDialog *p) const { return p->m_pTreeView->topLevelItem(0); }
    void key(CxxDialog *p, Qt::Key k, QWidget *focus = nullptr)
    {
        // A modal dialog that just closed may leave no window active, and keys go to the focus widget.
        QWidget *w = focus ? focus : p->m_pListView;
        m_P->frame.activateWindow();
        w->setFocus();
        QVERIFY(QTest::qWaitFor([w] { return QApplication::focusWidget() == w; }));
        QTest::keyClick(w, k);
    }
    // Makes the tree item of this folder (ending with '/') the current one, focus in the tree.
    void treeFocusOn(CxxDialog *p, const QString &folder)
    {
        p->GoToPath(folder);
        QVERIFY(TwoPanels::listShows(p, folder));
        p->m_pTreeView->setFocus();
    }

private slots:
    void init()
    {
        m_P = std::make_unique<TwoPanels>(std::initializer_list<const char *>{
            "v1/Sub/", "v1/Sub/deep.txt", "v1/Sub/Deep/", "v1/a.txt", "v1/b.txt", "v1/c.txt", "v1/d.txt", "v2/Other/"});
        QVERIFY(TwoPanels::listShows(L(), path("v1/")));
        QVERIFY(TwoPanels::listShows(R(), path("v2/")));
    }
    void cleanup() { m_P.reset(); }

    void createFolder()
    {
        // The other panel on the same volume follows; its tree was expanded at its root.
        R()->SetRoot(path("v1/"));
        answer<CCreateFolder>(1008, QStringLiteral("New"));
        key(L(), Qt::Key_N);
        QVERIFY(QFileInfo(path("v1/New")).isDir());
        QCOMPARE(childNames(root(L())), (QStringList{"New", "Sub"}));
        QCOMPARE(childNames(root(R())), (QStringList{"New", "Sub"}));
        QTRY_VERIFY(rowNames(L()->m_pListView).contains(QStringLiteral("New")));
        QVERIFY(m_P->boxes.isEmpty());

        // Cancel, a name that exists, a name that would reach elsewhere: nothing changes.
        answer<CCreateFolder>(1008, QStringLiteral("Other"), false);
        key(L(), Qt::Key_N);
        answer<CCreateFolder>(1008, QStringLiteral("New"));
        key(L(), Qt::Key_N);
        answer<CCreateFolder>(1008, QStringLiteral("../Escaped"));
        key(L(), Qt::Key_N);
        QCOMPARE(m_P->boxes.size(), 2);
        QCOMPARE(m_P->boxes.first(), QStringLiteral("Error creating folder: File exists"));
        QVERIFY(!fixture::exists(path("v1/Other")) && !fixture::exists(path("Escaped")));
        QCOMPARE(childNames(root(L())), (QStringList{"New", "Sub"}));

        // In a folder whose tree item was never expanded, the new one shows with the others.
        QTreeWidgetItem *sub = root(L())->child(1);
        QVERIFY(!CXTreeView::IsExpandedOnce(sub));
        L()->m_pTreeView->SelectItem(sub);
        QVERIFY(TwoPanels::listShows(L(), path("v1/Sub/")));
        answer<CCreateFolder>(1008, QStringLiteral("Alpha"));
        key(L(), Qt::Key_N, L()->m_pTreeView);
        QCOMPARE(childNames(sub), (QStringList{"Alpha", "Deep"}));
    }

    void renameFileAndFolderInTheList()
    {
        R()->SetRoot(path("v1/"));
        TwoPanels::selectRows(L(), {QStringLiteral("b.txt"), QStringLiteral("c.txt")});
        whenModal<CRename>([](CRename *d) {
            QCOMPARE(controlText(d, 1025), QStringLiteral("b.txt")); // the first selected only
            platform::findControlAs<QLineEdit>(d, 1026)->setText(QStringLiteral("e.txt"));
            platform::findControlAs<QPushButton>(d, platform::IDOK)->click();
        });
        key(L(), Qt::Key_R);
        QVERIFY(!fixture::exists(path("v1/b.txt")));
        QCOMPARE(fixture::readFile(path("v1/e.txt")), QByteArray("v1/b.txt"));
        QTRY_COMPARE(rowNames(L()->m_pListView), (QStringList{"Sub", "a.txt", "c.txt", "d.txt", "e.txt"}));
        QTRY_COMPARE(L()->m_pListView->SelectedRows(), QList<int>{5});

        // A folder: both trees show the new name, the old one is gone.
        TwoPanels::selectRows(L(), {QStringLiteral("Sub")});
        answer<CRename>(1026, QStringLiteral("Zed"));
        key(L(), Qt::Key_R);
        QVERIFY(QFileInfo(path("v1/Zed/deep.txt")).isFile());
        QCOMPARE(childNames(root(L())), QStringList{"Zed"});
        QCOMPARE(childNames(root(R())), QStringList{"Zed"});

        // Onto an existing name: refused with the system's text, both kept.
        TwoPanels::selectRows(L(), {QStringLiteral("a.txt")});
        answer<CRename>(1026, QStringLiteral("c.txt"));
        key(L(), Qt::Key_R);
        QCOMPARE(m_P->boxes, QStringList{"Error renaming file: File exists"});
        QCOMPARE(fixture::readFile(path("v1/a.txt")), QByteArray("v1/a.txt"));
        QCOMPARE(fixture::readFile(path("v1/c.txt")), QByteArray("v1/c.txt"));

        // Cancel, and a name with a '/': nothing moves.
        m_P->boxes.clear();
        answer<CRename>(1026, QStringLiteral("x.txt"), false);
        key(L(), Qt::Key_R);
        answer<CRename>(1026, QStringLiteral("Zed/a.txt"));
        key(L(), Qt::Key_R);
        QCOMPARE(m_P->boxes.size(), 1);
        QVERIFY(fixture::exists(path("v1/a.txt")) && !fixture::exists(path("v1/Zed/a.txt")));
    }

    void renameInTheTree()
    {
        // The volume root is refused.
        treeFocusOn(L(), path("v1/"));
        key(L(), Qt::Key_R, L()->m_pTreeView);
        QCOMPARE(m_P->boxes, QStringList{"Sorry Tovi. I'm afraid I can't do that"});

        // A folder: the new item is current and the list shows it.
        treeFocusOn(L(), path("v1/Sub/"));
        answer<CRename>(1026, QStringLiteral("Renamed"));
        key(L(), Qt::Key_R, L()->m_pTreeView);
        QVERIFY(QFileInfo(path("v1/Renamed/deep.txt")).isFile());
        QCOMPARE(childNames(root(L())), QStringList{"Renamed"});
        QCOMPARE(L()->m_hCurrentItem->text(0), QStringLiteral("Renamed"));
        QVERIFY(TwoPanels::listShows(L(), path("v1/Renamed/")));
    }

    void copyToTheOtherVolume()
    {
        // The destination dialog's Cancel ends the command with nothing asked or copied.
        TwoPanels::selectRows(L(), {QStringLiteral("Sub"), QStringLiteral("a.txt")});
        answer<CPromptDest>(ID_DEST_EDIT, path("v2/"), false);
        key(L(), Qt::Key_C);
        QVERIFY(m_P->boxes.isEmpty() && L()->m_strPendingDest.isEmpty());

        whenModal<CPromptDest>([this](CPromptDest *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Set Destination for Copy"));
            platform::findControlAs<QLineEdit>(d, ID_DEST_EDIT)->setText(path("v2/"));
            platform::findControlAs<QPushButton>(d, platform::IDOK)->click();
        });
        key(L(), Qt::Key_C);
        QCOMPARE(m_P->boxes, QStringList{"Copy selected folders and files to:\n" + path("v2/")});
        QCOMPARE(fixture::readFile(path("v2/a.txt")), QByteArray("v1/a.txt"));
        QCOMPARE(fixture::readFile(path("v2/Sub/deep.txt")), QByteArray("v1/Sub/deep.txt"));
        QVERIFY(QFileInfo(path("v2/Sub/Deep")).isDir());
        QVERIFY(fixture::exists(path("v1/Sub/deep.txt")));
        // The other panel's tree got the new folder from the engine.
        QCOMPARE(childNames(root(R())), (QStringList{"Other", "Sub"}));
        QTRY_COMPARE(rowNames(R()->m_pListView), (QStringList{"Other", "Sub", "a.txt"}));

        // The destination stays for the next copy; Cancel in the confirmation changes nothing.
        m_P->boxes.clear();
        m_P->answers = {platform::IDCANCEL};
        TwoPanels::selectRows(L(), {QStringLiteral("b.txt")});
        key(L(), Qt::Key_C);
        QCOMPARE(m_P->boxes, QStringList{"Copy selected folders and files to:\n" + path("v2/")});
        QVERIFY(!fixture::exists(path("v2/b.txt")));
        QCOMPARE(L()->m_strPendingDest, path("v2/"));
    }

    void destinationVerdicts()
    {
        struct Case { const char *dest; const char *box; };
        // Into the folder itself, however it is written, is refused; onto the folder it is in ends
        // without a word.
        const Case cases[] = {
            {"v1/Sub/Deep/", "The Destination is a subfolder of the Source!"},
            {"v1/./Sub//Deep/", "The Destination is a subfolder of the Source!"},
            {"v1/Sub/../Sub/Deep/", "The Destination is a subfolder of the Source!"},
            {"v1/", ""},
            {"v2/../v1/", ""},
        };
        for (const Case &c : cases) {
            m_P->boxes.clear();
            TwoPanels::selectRows(L(), {QStringLiteral("Sub")});
            L()->m_strPendingDest = path(QString::fromUtf8(c.dest));
            key(L(), Qt::Key_M);
            QCOMPARE(m_P->boxes, *c.box ? QStringList{QString::fromUtf8(c.box)} : QStringList());
            QVERIFY(fixture::exists(path("v1/Sub/deep.txt")));
        }
    }

    void copyTheTreeFolderUnderANewName()
    {
        // A relative name puts the folder's copy beside it, so the check lets it through, and the
        // copy lands where the check looked.
        treeFocusOn(L(), path("v1/Sub/"));
        L()->m_strPendingDest = QStringLiteral("InnerCopy");
        key(L(), Qt::Key_C, L()->m_pTreeView);
        QCOMPARE(m_P->boxes, QStringList{"Copy selected folders and files to:\nInnerCopy"});
        QCOMPARE(fixture::readFile(path("v1/InnerCopy/deep.txt")), QByteArray("v1/Sub/deep.txt"));
        QVERIFY(!fixture::exists(path("v1/Sub/InnerCopy")));
        QVERIFY(fixture::exists(path("v1/Sub/deep.txt")));
    }

    void moveAFolderFromTheTree()
    {
        R()->SetRoot(path("v1/"));
        treeFocusOn(L(), path("v1/Sub/"));
        answer<CPromptDest>(ID_DEST_EDIT, path("v2/"));
        key(L(), Qt::Key_M, L()->m_pTreeView);
        QCOMPARE(m_P->boxes, QStringList{"Move selected folders and files to:\n" + path("v2/")});
        QVERIFY(!fixture::exists(path("v1/Sub")));
        QCOMPARE(fixture::readFile(path("v2/Sub/deep.txt")), QByteArray("v1/Sub/deep.txt"));
        // Both trees on the source volume lost the folder.
        QVERIFY(childNames(root(L())).isEmpty());
        QVERIFY(childNames(root(R())).isEmpty());
    }

    void deleteSelectsTheNeighbourRow()
    {
        // Rows: parent, Sub, a, b, c, d. The middle rows: the row after them is selected.
        {
            DeleteAnswers yes(ID_CONFIRM_YES);
            TwoPanels::selectRows(L(), {QStringLiteral("a.txt"), QStringLiteral("b.txt")});
            key(L(), Qt::Key_Delete);
            QCOMPARE(m_P->boxes, QStringList{"Delete selected items in folder:\n" + path("v1/")});
            QCOMPARE(yes.asked, 2);
        }
        QVERIFY(!fixture::exists(path("v1/a.txt")) && !fixture::exists(path("v1/b.txt")));
        QTRY_COMPARE(rowNames(L()->m_pListView), (QStringList{"Sub", "c.txt", "d.txt"}));
        QTRY_COMPARE(L()->m_pListView->SelectedRows(), QList<int>{2});

        // The last row: the one before it.
        {
            DeleteAnswers yes(ID_CONFIRM_YES);
            TwoPanels::selectRows(L(), {QStringLiteral("d.txt")});
            key(L(), Qt::Key_Delete);
        }
        QTRY_COMPARE(rowNames(L()->m_pListView), (QStringList{"Sub", "c.txt"}));
        QTRY_COMPARE(L()->m_pListView->SelectedRows(), QList<int>{2});

        // Cancel in the confirmation, and No in the engine's question: nothing goes.
        m_P->boxes.clear();
        m_P->answers = {platform::IDCANCEL};
        TwoPanels::selectRows(L(), {QStringLiteral("c.txt")});
        key(L(), Qt::Key_Delete);
        {
            DeleteAnswers no(ID_CONFIRM_NO);
            key(L(), Qt::Key_Delete);
            QCOMPARE(no.asked, 1);
        }
        QVERIFY(fixture::exists(path("v1/c.txt")));
    }

    void deleteTheTreeFolder()
    {
        R()->SetRoot(path("v1/"));
        treeFocusOn(L(), path("v1/Sub/"));
        {
            DeleteAnswers yesToAll(ID_CONFIRM_YES_TO_ALL);
            key(L(), Qt::Key_Delete, L()->m_pTreeView);
        }
        QCOMPARE(m_P->boxes, QStringList{"Delete folder:\n" + path("v1/Sub/")});
        QVERIFY(!fixture::exists(path("v1/Sub")));
        QVERIFY(childNames(root(L())).isEmpty());
        QVERIFY(childNames(root(R())).isEmpty());
        QVERIFY(fixture::exists(path("v1/a.txt")));
    }

    void checksumTotalSizeAndViewReachTheirDialogs()
    {
        // Checksum of the selected file.
        TwoPanels::selectRows(L(), {QStringLiteral("a.txt")});
        QString shown;
        whenModal<CChecksum>([&shown](CChecksum *d) {
            shown = controlText(d, ID_CHECKSUM_FILENAME);
            QTRY_VERIFY(platform::findControlAs<QPushButton>(d, ID_CHECKSUM_OK)->text() == QStringLiteral("OK"));
            platform::findControlAs<QPushButton>(d, ID_CHECKSUM_OK)->click();
        });
        L()->RunCommand(MENU_ACTION_CHECKSUM, 0);
        QCOMPARE(shown, path("v1/a.txt"));

        // Total size of the selection.
        TwoPanels::selectRows(L(), {QStringLiteral("Sub"), QStringLiteral("a.txt")});
        QString files;
        whenModal<CTotalSize>([&files](CTotalSize *d) {
            QTRY_COMPARE(controlText(d, ID_TOTALSIZE_FOLDERS), QStringLiteral("2"));
            files = controlText(d, ID_TOTALSIZE_FILES);
            platform::findControlAs<QPushButton>(d, ID_TOTALSIZE_CANCEL)->click();
        });
        L()->RunCommand(MENU_ACTION_TOTAL_SIZE, 0);
        QCOMPARE(files, QStringLiteral("2"));

        // V on a picture: the viewer shows it, Right steps to the next picture, passing the rest.
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(path("v1/p1.jpg"), "JPEG"));
        QVERIFY(picture.save(path("v1/p2.jpg"), "JPEG"));
        L()->RefreshList();
        QTRY_VERIFY(rowNames(L()->m_pListView).contains(QStringLiteral("p2.jpg")));
        TwoPanels::selectRows(L(), {QStringLiteral("p1.jpg")});
        QStringList seen;
        whenModal<CImgDlg>([&seen](CImgDlg *d) {
            seen << controlText(d, IDC_IMG_NAME);
            QTest::keyClick(d, Qt::Key_Right);
            seen << controlText(d, IDC_IMG_NAME);
            QTest::keyClick(d, Qt::Key_Right);
            seen << controlText(d, IDC_IMG_NAME);
            QTest::keyClick(d, Qt::Key_Escape);
        });
        key(L(), Qt::Key_V);
        QCOMPARE(seen, (QStringList{path("v1/p1.jpg"), path("v1/p2.jpg"), path("v1/p1.jpg")}));
        QVERIFY(m_P->boxes.isEmpty());
    }
};

QTEST_MAIN(tst_CxxDialogFileCommands)
#include "tst_cxxdialogfilecommands.moc"
