// The drag between two real panels on a temporary tree, pressed, moved and released as a user would,
// from a list and from a tree: the targets' highlight, the left panel's status text, the cursor, and
// the copy or move that the drop runs through the panel's commands, checked on the disk.
#include "twopanels.h"

#include "common/whenmodal.h"

#include "panels/cxdragdrop.h"
#include "panels/cxdrivebar.h"
#include "panels/cxstatusbar.h"
#include "panels/dragcursors.h"

#include "core/texthelpers.h"
#include "fileops/cfileerror.h"
#include "fileops/cpromptdest.h"
#include "platform/dialogtemplate.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

class tst_PanelDragDrop : public QObject
{
    Q_OBJECT

    std::unique_ptr<TwoPanels> m_P;
    QString m_strInfoAtBox; // the left status text while the first box was up

    CxxDialog *L() const { return m_P->left; }
    CxxDialog *R() const { return m_P->right; }
    QString path(const QString &name = QString()) const { return m_P->path(name); }
    static CXListView *list(CxxDialog *p) { return p->m_pListView; }
    static CXTreeView *tree(CxxDialog *p) { return p->m_pTreeView; }
    static QWidget *vp(CxxDialog *p) { return p->m_pListView->viewport(); }
    QString leftInfo() const { return L()->m_pStatusBar->m_strInfo; }

    static int rowOf(CxxDialog *p, const QString &name)
    {
        for (int r = 1; r < list(p)->RowCount(); ++r)
            if (list(p)->RowText(r) == name)
                return r;
        return -1;
    }
    static QPoint rowPoint(CxxDialog *p, int row) { return list(p)->visualRect(list(p)->model()->index(row, 0)).center(); }
    static QPoint rowPoint(CxxDialog *p, const QString &name) { return rowPoint(p, rowOf(p, name)); }
    // A point of target in the coordinates of the source's viewport, which holds the capture.
    static QPoint at(QWidget *source, QWidget *target, QPoint p) { return source->mapFromGlobal(target->mapToGlobal(p)); }
    static QPoint overRow(CxxDialog *source, CxxDialog *target, const QString &name)
    {
        return at(vp(source), vp(target), rowPoint(target, name));
    }
    static QTreeWidgetItem *child(QTreeWidgetItem *item, const QString &name)
    {
        for (int i = 0; item && i < item->childCount(); ++i)
            if (item->child(i)->text(0) == name)
                return item->child(i);
        return nullptr;
    }
    // Near the start of the item's text: deep items reach past the narrow tree's right edge.
    static QPoint itemPoint(CXTreeView *t, QTreeWidgetItem *item)
    {
        const QRect r = t->visualItemRect(item);
        return {r.left() + 4, r.center().y()};
    }

    // Presses on the last of the names with all of them selected (a press on a selected row keeps
    // the others), moves a pixel as a hand does, then past the start distance.
    void startDrag(CxxDialog *p, const QStringList &names)
    {
        TwoPanels::selectRows(p, names);
        const QPoint press = rowPoint(p, names.last());
        QTest::mousePress(vp(p), Qt::LeftButton, {}, press);
        QTest::mouseMove(vp(p), press + QPoint(1, 0));
        QVERIFY(!CXDragDrop::Dragging());
        QTest::mouseMove(vp(p), press + QPoint(QApplication::startDragDistance() + 2, 0));
        QVERIFY(CXDragDrop::Dragging());
    }
    static QImage shownCursor()
    {
        const QCursor *c = QApplication::overrideCursor();
        return c ? c->pixmap().toImage() : QImage();
    }
    static QImage cursor(int id) { return DragCursor(id).pixmap().toImage(); }
    static Qt::CursorShape shownShape()
    {
        const QCursor *c = QApplication::overrideCursor();
        return c ? c->shape() : Qt::ArrowCursor;
    }
    // The drag is over and has left nothing behind.
    void verifyIdle()
    {
        QVERIFY(!CXDragDrop::Dragging());
        QVERIFY(!QWidget::mouseGrabber());
        QVERIFY(!QApplication::overrideCursor());
        for (CxxDialog *p : {L(), R()}) {
            for (int r = 0; r < list(p)->RowCount(); ++r)
                QVERIFY(!list(p)->IsRowDropHilited(r));
            QVERIFY(!tree(p)->DropHilite());
        }
    }

private slots:
    void init()
    {
        m_P = std::make_unique<TwoPanels>(std::initializer_list<const char *>{
            "v1/src/", "v1/src/a.txt", "v1/src/b.txt", "v1/src/sub/", "v1/src/sub/inner.txt", "v1/src/sub/deep/",
            "v2/dest/", "v2/other/", "v2/other/o.txt", "v2/c.txt"});
        // Inside the offscreen screen (800 x 600): the widget under a point is found only there.
        m_P->frame.setGeometry(10, 10, 780, 560);
        L()->setGeometry(0, 0, 390, 560);
        R()->setGeometry(390, 0, 390, 560);
        QVERIFY(QTest::qWaitForWindowActive(&m_P->frame));
        m_strInfoAtBox.clear();
        platform::setMessageBoxHook([this](const QString &text, unsigned) {
            if (m_P->boxes.isEmpty())
                m_strInfoAtBox = leftInfo();
            m_P->boxes << text;
            return platform::IDOK;
        });
        L()->GoToPath(path("v1/src/"));
        QVERIFY(TwoPanels::listShows(L(), path("v1/src/")));
        QVERIFY(TwoPanels::listShows(R(), path("v2/")));
    }
    void cleanup()
    {
        const bool dragging = CXDragDrop::Dragging();
        // A failed case must not leave its drag running into the next one; dropped on nothing, the
        // command asks for a destination, which is cancelled.
        if (dragging) {
            QTimer::singleShot(0, [] {
                if (QWidget *dlg = QApplication::activeModalWidget())
                    dlg->close();
            });
            CXDragDrop::ButtonUp(QPoint(-1000, -1000), false);
        }
        m_P.reset();
        QVERIFY(!dragging);
        QVERIFY(!QApplication::overrideCursor());
    }

    void copyTwoFilesOntoAFolderRowOfTheOtherList()
    {
        startDrag(L(), {"a.txt", "b.txt"});
        QCOMPARE(QWidget::mouseGrabber(), vp(L()));
        QCOMPARE(L()->m_Selection.size(), 2);

        const int dest = rowOf(R(), "dest");
        QTest::mouseMove(vp(L()), overRow(L(), R(), "dest"));
        QVERIFY(list(R())->IsRowDropHilited(dest));
        QCOMPARE(leftInfo(), "Copy to: " + path("v2/dest/"));
        QCOMPARE(shownCursor(), cursor(DRAG_CURSOR_COPY_SEVERAL));
        // A file row of the other list: its folder, and no row highlighted.
        QTest::mouseMove(vp(L()), overRow(L(), R(), "c.txt"));
        QVERIFY(!list(R())->IsRowDropHilited(dest));
        QVERIFY(!list(R())->IsRowDropHilited(rowOf(R(), "c.txt")));
        QCOMPARE(leftInfo(), "Copy to: " + path("v2/"));

        QTest::mouseMove(vp(L()), overRow(L(), R(), "dest"));
        QTest::mouseRelease(vp(L()), Qt::LeftButton, {}, overRow(L(), R(), "dest"));
        verifyIdle();
        // The command asked with the target still on the status bar; the text of the press is back.
        QCOMPARE(m_P->boxes, QStringList{"Copy selected folders and files to:\n" + path("v2/dest/")});
        QCOMPARE(m_strInfoAtBox, "Copy to: " + path("v2/dest/"));
        QCOMPARE(leftInfo(), u"Selected 2 file(s), "_qs + FormatSize(24));
        QCOMPARE(fixture::readFile(path("v2/dest/a.txt")), QByteArray("v1/src/a.txt"));
        QCOMPARE(fixture::readFile(path("v2/dest/b.txt")), QByteArray("v1/src/b.txt"));
        QVERIFY(fixture::exists(path("v1/src/a.txt")) && fixture::exists(path("v1/src/b.txt")));
    }

    void moveWithShiftAndTheReleaseDecides()
    {
        const QPoint other = overRow(L(), R(), "other");
        startDrag(L(), {"a.txt", "b.txt"});
        QTest::mouseEvent(QTest::MouseMove, vp(L()), Qt::NoButton, Qt::ShiftModifier, other);
        QCOMPARE(leftInfo(), "Move to: " + path("v2/other/"));
        QCOMPARE(shownCursor(), cursor(DRAG_CURSOR_MOVE_SEVERAL));
        QVERIFY(list(R())->IsRowDropHilited(rowOf(R(), "other")));
        QTest::mouseRelease(vp(L()), Qt::LeftButton, Qt::ShiftModifier, other);
        verifyIdle();
        QCOMPARE(m_P->boxes, QStringList{"Move selected folders and files to:\n" + path("v2/other/")});
        QVERIFY(!fixture::exists(path("v1/src/a.txt")) && !fixture::exists(path("v1/src/b.txt")));
        QCOMPARE(fixture::readFile(path("v2/other/b.txt")), QByteArray("v1/src/b.txt"));
        QTRY_COMPARE(panelfixture::rowNames(list(L())), QStringList{"sub"});

        // The move shown last does not count when Shift is up at the release: a copy.
        m_P->boxes.clear();
        startDrag(L(), {"sub"});
        QTest::mouseEvent(QTest::MouseMove, vp(L()), Qt::NoButton, Qt::ShiftModifier, other);
        QCOMPARE(shownCursor(), cursor(DRAG_CURSOR_MOVE_ONE));
        QTest::mouseRelease(vp(L()), Qt::LeftButton, {}, other);
        QCOMPARE(m_P->boxes, QStringList{"Copy selected folders and files to:\n" + path("v2/other/")});
        QCOMPARE(fixture::readFile(path("v2/other/sub/inner.txt")), QByteArray("v1/src/sub/inner.txt"));
        QVERIFY(fixture::exists(path("v1/src/sub/inner.txt")));
    }

    void shiftPressedMidDragSwitchesAtOnce()
    {
        startDrag(L(), {"a.txt"});
        const QPoint over = overRow(L(), R(), "dest");
        QTest::mouseMove(vp(L()), over);
        QCOMPARE(leftInfo(), "Copy to: " + path("v2/dest/"));
        QCOMPARE(shownCursor(), cursor(DRAG_CURSOR_COPY_ONE));
        // Through the panel's own key handling, without a mouse move.
        QTest::keyPress(list(L()), Qt::Key_Shift, Qt::ShiftModifier);
        QCOMPARE(leftInfo(), "Move to: " + path("v2/dest/"));
        QCOMPARE(shownCursor(), cursor(DRAG_CURSOR_MOVE_ONE));
        QTest::keyRelease(list(L()), Qt::Key_Shift);
        QCOMPARE(leftInfo(), "Copy to: " + path("v2/dest/"));
        QCOMPARE(shownCursor(), cursor(DRAG_CURSOR_COPY_ONE));
        QTest::mouseRelease(vp(L()), Qt::LeftButton, {}, over);
        QCOMPARE(m_P->boxes, QStringList{"Copy selected folders and files to:\n" + path("v2/dest/")});
        QVERIFY(fixture::exists(path("v2/dest/a.txt")) && fixture::exists(path("v1/src/a.txt")));
    }

    void aDropOutsideEveryTreeAndListAsksForTheDestination()
    {
        startDrag(L(), {"a.txt"});
        // The filter box, the drive bar, a list's column header and a place outside the window are
        // no targets.
        for (QWidget *w : {static_cast<QWidget *>(R()->m_pFilterEdit), static_cast<QWidget *>(L()->m_pDriveBar),
                           static_cast<QWidget *>(list(R())->horizontalHeader())}) {
            QTest::mouseMove(vp(L()), at(vp(L()), w, QPoint(3, 3)));
            QCOMPARE(shownShape(), Qt::ForbiddenCursor);
            QCOMPARE(leftInfo(), u"Copy to: "_qs);
        }
        const QPoint outside = at(vp(L()), &m_P->frame, QPoint(-5, -5));
        QTest::mouseMove(vp(L()), outside);
        QCOMPARE(shownShape(), Qt::ForbiddenCursor);
        // The copy command's destination dialog comes up, and is cancelled.
        bool asked = false;
        whenModal<CPromptDest>([&asked](CPromptDest *d) {
            asked = true;
            platform::findControlAs<QPushButton>(d, platform::IDCANCEL)->click();
        });
        QTest::mouseRelease(vp(L()), Qt::LeftButton, {}, outside);
        verifyIdle();
        QVERIFY(asked);
        QVERIFY(m_P->boxes.isEmpty());
        QVERIFY(L()->m_strPendingDest.isEmpty());
        // The press on the row showed that file's size and time, and that text is back.
        const tagLSFILNFO *a = list(L())->RowRecord(rowOf(L(), "a.txt"));
        QCOMPARE(leftInfo(), FormatSize(a->nSize) + u", "_qs + FormatFileTime(a->tLastWrite));
    }

    void dropsOnTheSourceFolderOrIntoADraggedFolderChangeNothing()
    {
        // Files onto a file row of their own list: the source folder is the destination. Files get
        // no destination check, so the copy is confirmed, and the engine refuses to copy a file onto
        // itself with its error question, answered Abort.
        int refusals = 0;
        const auto abortOnError = [&refusals] {
            whenModal<CFileError>([&refusals](CFileError *d) {
                ++refusals;
                platform::findControlAs<QPushButton>(d, ID_ERROR_ABORT)->click();
            });
        };
        abortOnError();
        startDrag(L(), {"a.txt", "b.txt"});
        QTest::mouseMove(vp(L()), rowPoint(L(), "a.txt"));
        QCOMPARE(leftInfo(), "Copy to: " + path("v1/src/"));
        QTest::mouseRelease(vp(L()), Qt::LeftButton, {}, rowPoint(L(), "a.txt"));
        verifyIdle();
        QCOMPARE(m_P->boxes, QStringList{"Copy selected folders and files to:\n" + path("v1/src/")});
        QCOMPARE(refusals, 1);
        m_P->boxes.clear();

        // The next drag starts where that one ended, and still shows its own target at once.
        startDrag(L(), {"a.txt"});
        QCOMPARE(leftInfo(), "Copy to: " + path("v1/src/"));
        abortOnError();
        QTest::mouseRelease(vp(L()), Qt::LeftButton, {}, rowPoint(L(), 0));
        QCOMPARE(refusals, 2);
        m_P->boxes.clear();
        // A folder and a file onto the parent row, which is no folder row: the source folder again,
        // and a folder onto itself ends without a word.
        startDrag(L(), {"sub", "a.txt"});
        QTest::mouseEvent(QTest::MouseMove, vp(L()), Qt::NoButton, Qt::ShiftModifier, rowPoint(L(), 0));
        QVERIFY(!list(L())->IsRowDropHilited(0));
        QCOMPARE(leftInfo(), "Move to: " + path("v1/src/"));
        QTest::mouseRelease(vp(L()), Qt::LeftButton, Qt::ShiftModifier, rowPoint(L(), 0));
        QCOMPARE(m_P->boxes, QStringList());

        // A folder onto its own row, or onto a folder inside it in the tree: refused with the notice.
        startDrag(L(), {"sub"});
        QTest::mouseEvent(QTest::MouseMove, vp(L()), Qt::NoButton, Qt::ShiftModifier, rowPoint(L(), "sub"));
        QVERIFY(list(L())->IsRowDropHilited(rowOf(L(), "sub")));
        QCOMPARE(leftInfo(), "Move to: " + path("v1/src/sub/"));
        QTest::mouseRelease(vp(L()), Qt::LeftButton, Qt::ShiftModifier, rowPoint(L(), "sub"));
        QCOMPARE(m_P->boxes, QStringList{"The Destination is a subfolder of the Source!"});

        // The tree shows a folder inside the dragged one; its first expansion selected it.
        QTreeWidgetItem *src = L()->m_hCurrentItem;
        QTreeWidgetItem *sub = child(src, "sub");
        QVERIFY(sub);
        tree(L())->Expand(sub, TVE_EXPAND);
        QTreeWidgetItem *deep = child(sub, "deep");
        QVERIFY(deep);
        tree(L())->SelectItem(src);
        QVERIFY(TwoPanels::listShows(L(), path("v1/src/")));
        m_P->boxes.clear();
        startDrag(L(), {"sub"});
        const QPoint overDeep = at(vp(L()), tree(L())->viewport(), itemPoint(tree(L()), deep));
        QTest::mouseMove(vp(L()), overDeep);
        QCOMPARE(tree(L())->DropHilite(), deep);
        QCOMPARE(leftInfo(), "Copy to: " + path("v1/src/sub/deep/"));
        QTest::mouseRelease(vp(L()), Qt::LeftButton, {}, overDeep);
        verifyIdle();
        QCOMPARE(m_P->boxes, QStringList{"The Destination is a subfolder of the Source!"});

        QCOMPARE(fixture::entries(path("v1/src")), (QStringList{"a.txt", "b.txt", "sub"}));
        QCOMPARE(fixture::entries(path("v1/src/sub")), (QStringList{"deep", "inner.txt"}));
        QVERIFY(fixture::entries(path("v1/src/sub/deep")).isEmpty());
    }

    void aTreeFolderOfTheRightPanelOntoTheLeftTree()
    {
        // A list drag of two files first, which leaves its several-items cursor and its row behind;
        // dropped onto their own folder, the engine's refusal is answered Abort.
        whenModal<CFileError>([](CFileError *d) { platform::findControlAs<QPushButton>(d, ID_ERROR_ABORT)->click(); });
        startDrag(L(), {"a.txt", "b.txt"});
        QTest::mouseRelease(vp(L()), Qt::LeftButton, {}, rowPoint(L(), "b.txt"));
        m_P->boxes.clear();
        const QString leftBefore = leftInfo();
        const QString rightBefore = R()->m_pStatusBar->m_strInfo;

        CXTreeView *source = tree(R());
        CXTreeView *target = tree(L());
        QWidget *svp = source->viewport();
        QTreeWidgetItem *other = child(source->topLevelItem(0), "other");
        QVERIFY(other);
        const QPoint press = itemPoint(source, other);
        QTest::mousePress(svp, Qt::LeftButton, {}, press);
        // The press makes the item current, so the drop acts on it.
        QCOMPARE(R()->m_hCurrentItem, other);
        QTest::mouseMove(svp, press + QPoint(0, QApplication::startDragDistance() + 2));
        QVERIFY(CXDragDrop::Dragging());
        QCOMPARE(QWidget::mouseGrabber(), svp);

        QTreeWidgetItem *src = L()->m_hCurrentItem;
        const QPoint overSrc = at(svp, target->viewport(), itemPoint(target, src));
        QTest::mouseMove(svp, overSrc);
        QCOMPARE(target->DropHilite(), src);
        // The feedback of a drag from the right panel is on the left panel's status bar too.
        QCOMPARE(leftInfo(), "Copy to: " + path("v1/src/"));
        QCOMPARE(R()->m_pStatusBar->m_strInfo, rightBefore);
        QCOMPARE(shownCursor(), cursor(DRAG_CURSOR_COPY_ONE));
        // Below the last item: the tree's current folder.
        const QPoint below = at(svp, target->viewport(), QPoint(5, target->viewport()->height() - 3));
        QTest::mouseEvent(QTest::MouseMove, svp, Qt::NoButton, Qt::ShiftModifier, below);
        QCOMPARE(target->DropHilite(), src);
        QCOMPARE(leftInfo(), "Move to: " + path("v1/src/"));
        QCOMPARE(shownCursor(), cursor(DRAG_CURSOR_MOVE_ONE));
        // Over the root item of the left tree.
        QTest::mouseMove(svp, at(svp, target->viewport(), itemPoint(target, target->topLevelItem(0))));
        QCOMPARE(target->DropHilite(), target->topLevelItem(0));
        QCOMPARE(leftInfo(), "Copy to: " + path("v1/"));

        QTest::mouseMove(svp, overSrc);
        QTest::mouseRelease(svp, Qt::LeftButton, {}, overSrc);
        verifyIdle();
        QCOMPARE(m_P->boxes, QStringList{"Copy selected folders and files to:\n" + path("v1/src/")});
        QCOMPARE(leftInfo(), leftBefore);
        // The tree's folder, with what is in it, not the files the left list had selected.
        QCOMPARE(fixture::readFile(path("v1/src/other/o.txt")), QByteArray("v2/other/o.txt"));
        QVERIFY(fixture::exists(path("v2/other/o.txt")));
        QVERIFY(!fixture::exists(path("v1/src/other/a.txt")));

        // The same folder onto its own parent in its own tree would land on itself: the copy is
        // confirmed, and the engine refuses it with its error question, answered Abort.
        m_P->boxes.clear();
        int refusals = 0;
        whenModal<CFileError>([&refusals](CFileError *d) {
            ++refusals;
            platform::findControlAs<QPushButton>(d, ID_ERROR_ABORT)->click();
        });
        QTest::mousePress(svp, Qt::LeftButton, {}, press);
        QTest::mouseMove(svp, press + QPoint(0, QApplication::startDragDistance() + 2));
        const QPoint overRoot = itemPoint(source, source->topLevelItem(0));
        QTest::mouseMove(svp, overRoot);
        QCOMPARE(leftInfo(), "Copy to: " + path("v2/"));
        QTest::mouseRelease(svp, Qt::LeftButton, {}, overRoot);
        verifyIdle();
        QCOMPARE(m_P->boxes, QStringList{"Copy selected folders and files to:\n" + path("v2/")});
        QCOMPARE(refusals, 1);
        QCOMPARE(fixture::entries(path("v2/other")), QStringList{"o.txt"});
    }
};

QTEST_MAIN(tst_PanelDragDrop)
#include "tst_paneldragdrop.moc"
