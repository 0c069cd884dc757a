// The drag between two real panels on a temporary tree: pressed, moved and released as a user
// would, from a list and from a tree, with the targets' highlight, the left panel's status text,
// the cursor, and the copy or move command that the drop runs.
#include "panelfixture.h"

#include "panels/cxdragdrop.h"
#include "panels/cxstatusbar.h"
#include "panels/dragcursors.h"

#include "app/core/texthelpers.h"
#include "platform/messagebox.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

class tst_PanelDragDrop : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::TempTree> m_Tree;
    std::unique_ptr<QWidget> m_Frame;
    CxxDialog *m_Left = nullptr;
    CxxDialog *m_Right = nullptr;
    QStringList m_Boxes;    // the texts of the message boxes shown
    int m_nAnswer = platform::IDOK;
    QString m_strInfoAtBox; // the left status text while the first box was up

    QString path(const QString &name = QString()) const { return m_Tree->path(name); }
    CXListView *list(CxxDialog *p) const { return p->m_pListView; }
    CXTreeView *tree(CxxDialog *p) const { return p->m_pTreeView; }
    QString leftInfo() const { return m_Left->m_pStatusBar->m_strInfo; }

    int rowOf(CXListView *l, const QString &name) const
    {
        for (int r = 0; r < l->RowCount(); ++r)
            if (r > 0 && l->RowText(r) == name)
                return r;
        return -1;
    }
    QPoint rowPoint(CXListView *l, int row) const { return l->visualRect(l->model()->index(row, 0)).center(); }
    QPoint rowPoint(CXListView *l, const QString &name) const { return rowPoint(l, rowOf(l, name)); }
    // A point of target in the coordinates of the source's viewport, which holds the capture.
    static QPoint at(QWidget *source, QWidget *target, QPoint p) { return source->mapFromGlobal(target->mapToGlobal(p)); }
    QWidget *leftVp() const { return m_Left->m_pListView->viewport(); }
    QWidget *rightVp() const { return m_Right->m_pListView->viewport(); }

    void selectNames(CXListView *l, const QStringList &names)
    {
        l->clearSelection();
        for (const QString &n : names)
            l->selectionModel()->select(l->model()->index(rowOf(l, n), 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Selects the rows of names in the left list, presses on the last of them as a user would
    // (the press on a selected row keeps the others), and moves past the start distance.
    void startLeftDrag(const QStringList &names)
    {
        selectNames(list(m_Left), names);
        const QPoint p = rowPoint(list(m_Left), names.last());
        QTest::mousePress(leftVp(), Qt::LeftButton, {}, p);
        QTest::mouseMove(leftVp(), p + QPoint(QApplication::startDragDistance() + 2, 0));
        QVERIFY(CXDragDrop::Dragging());
    }
    static QImage shownCursor()
    {
        const QCursor *c = QApplication::overrideCursor();
        return c ? c->pixmap().toImage() : QImage();
    }
    static QImage cursor(int id) { return DragCursor(id).pixmap().toImage(); }

private slots:
    void init()
    {
        m_Tree = std::make_unique<fixture::TempTree>();
        for (const char *d : {"v1", "v1/src", "v1/src/sub", "v2", "v2/dest", "v2/other"})
            QVERIFY2(fixture::makeDir(path(QString::fromUtf8(d))), d);
        QVERIFY(fixture::writeFile(path("v1/src/a.txt"), "aaa"));
        QVERIFY(fixture::writeFile(path("v1/src/b.txt"), "bb"));
        QVERIFY(fixture::writeFile(path("v1/src/sub/inner.txt"), "i"));
        QVERIFY(fixture::writeFile(path("v2/c.txt"), "c"));
        panelfixture::useVolumes({path("v1"), path("v2")});

        m_Boxes.clear();
        m_nAnswer = platform::IDOK;
        m_strInfoAtBox.clear();
        platform::setMessageBoxHook([this](const QString &text, unsigned) {
            if (m_Boxes.isEmpty())
                m_strInfoAtBox = leftInfo();
            m_Boxes << text;
            return m_nAnswer;
        });

        // Inside the offscreen screen (800 x 600): the widget under a point is found only there.
        m_Frame = std::make_unique<QWidget>();
        m_Frame->setGeometry(10, 10, 780, 560);
        m_Left = new CxxDialog(m_Frame.get());
        m_Right = new CxxDialog(m_Frame.get());
        m_Left->setGeometry(0, 0, 390, 560);
        m_Right->setGeometry(390, 0, 390, 560);
        g_LeftPanel = m_Left;
        g_RightPanel = m_Right;
        m_Frame->show();
        QVERIFY(QTest::qWaitForWindowActive(m_Frame.get()));
        m_Left->SetRoot(path("v1/"));
        m_Left->GoToPath(path("v1/src/"));
        m_Right->SetRoot(path("v2/"));
        QTRY_COMPARE(list(m_Left)->Folder(), path("v1/src/"));
        QTRY_COMPARE(list(m_Right)->Folder(), path("v2/"));
    }
    void cleanup()
    {
        const bool dragging = CXDragDrop::Dragging();
        // A failed case must not leave its drag running into the next one.
        if (dragging) {
            // Dropped on nothing, the command would ask for a destination: a box that nobody answers.
            QTimer::singleShot(0, [] {
                if (QWidget *dlg = QApplication::activeModalWidget())
                    dlg->close();
            });
            CXDragDrop::ButtonUp(QPoint(-1000, -1000), false);
        }
        platform::setMessageBoxHook({});
        g_LeftPanel = g_RightPanel = nullptr;
        m_Frame.reset();
        m_Tree.reset();
        QVERIFY(!dragging);
        QVERIFY(!QApplication::overrideCursor());
    }

    void copyTwoFilesOntoAFolderRowOfTheOtherList()
    {
        CXListView *source = list(m_Left);
        CXListView *target = list(m_Right);
        startLeftDrag({"a.txt", "b.txt"});
        QCOMPARE(QWidget::mouseGrabber(), leftVp());
        QCOMPARE(m_Left->m_Selection.size(), 2);

        const int dest = rowOf(target, "dest");
        QTest::mouseMove(leftVp(), at(leftVp(), rightVp(), rowPoint(target, dest)));
        QVERIFY(target->IsRowDropHilited(dest));
        QCOMPARE(leftInfo(), "Copy to: " + path("v2/dest/"));
        QCOMPARE(shownCursor(), cursor(DRAG_CURSOR_COPY_SEVERAL));
        // A file row of the other list: its folder, and no row highlighted.
        QTest::mouseMove(leftVp(), at(leftVp(), rightVp(), rowPoint(target, "c.txt")));
        QVERIFY(!target->IsRowDropHilited(dest));
        QVERIFY(!target->IsRowDropHilited(rowOf(target, "c.txt")));
        QCOMPARE(leftInfo(), "Copy to: " + path("v2/"));

        QTest::mouseMove(leftVp(), at(leftVp(), rightVp(), rowPoint(target, dest)));
        QTest::mouseRelease(leftVp(), Qt::LeftButton, {}, at(leftVp(), rightVp(), rowPoint(target, dest)));
        QVERIFY(!CXDragDrop::Dragging());
        QVERIFY(!QWidget::mouseGrabber());
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!target->IsRowDropHilited(dest));
        // The command asked with the target still on the status bar, and the text of the press is back.
        QCOMPARE(m_Boxes, QStringList{"Copy selected folders and files to:\n" + path("v2/dest/")});
        QCOMPARE(m_strInfoAtBox, "Copy to: " + path("v2/dest/"));
        QCOMPARE(leftInfo(), u"Selected 2 file(s), 5 Bytes"_qs);
        QCOMPARE(m_Left->m_strPendingDest, path("v2/dest/"));
    }

    void moveWithShiftHeldAndShiftAtTheReleaseDecides()
    {
        CXListView *target = list(m_Right);
        const int other = rowOf(target, "other");
        const QPoint over = at(leftVp(), rightVp(), rowPoint(target, other));
        startLeftDrag({"a.txt"});
        QTest::mouseEvent(QTest::MouseMove, leftVp(), Qt::NoButton, Qt::ShiftModifier, over);
        QCOMPARE(leftInfo(), "Move to: " + path("v2/other/"));
        QCOMPARE(shownCursor(), cursor(DRAG_CURSOR_MOVE_ONE));
        QVERIFY(target->IsRowDropHilited(other));
        QTest::mouseRelease(leftVp(), Qt::LeftButton, Qt::ShiftModifier, over);
        QCOMPARE(m_Boxes, QStringList{"Move selected folders and files to:\n" + path("v2/other/")});

        // The move shown last does not count when Shift is up at the release.
        m_Boxes.clear();
        startLeftDrag({"a.txt"});
        QTest::mouseEvent(QTest::MouseMove, leftVp(), Qt::NoButton, Qt::ShiftModifier, over);
        QTest::mouseRelease(leftVp(), Qt::LeftButton, {}, over);
        QCOMPARE(m_Boxes, QStringList{"Copy selected folders and files to:\n" + path("v2/other/")});
    }

    void shiftPressedMidDragSwitchesAtOnce()
    {
        CXListView *target = list(m_Right);
        list(m_Left)->setFocus();
        startLeftDrag({"a.txt"});
        const QPoint over = at(leftVp(), rightVp(), rowPoint(target, "dest"));
        QTest::mouseMove(leftVp(), over);
        QCOMPARE(leftInfo(), "Copy to: " + path("v2/dest/"));
        // Through the panel's own key handling, without a mouse move.
        QTest::keyPress(list(m_Left), Qt::Key_Shift, Qt::ShiftModifier);
        QCOMPARE(leftInfo(), "Move to: " + path("v2/dest/"));
        QCOMPARE(shownCursor(), cursor(DRAG_CURSOR_MOVE_ONE));
        QTest::keyRelease(list(m_Left), Qt::Key_Shift);
        QCOMPARE(leftInfo(), "Copy to: " + path("v2/dest/"));
        QCOMPARE(shownCursor(), cursor(DRAG_CURSOR_COPY_ONE));
        QTest::mouseRelease(leftVp(), Qt::LeftButton, {}, over);
        QCOMPARE(m_Boxes.size(), 1);
    }

    void aDropOutsideEveryTreeAndListAsksForTheDestination()
    {
        startLeftDrag({"a.txt"});
        // The filter box, a list's column header and a place outside the window are no targets.
        const QList<QWidget *> others{m_Right->m_pFilterEdit, list(m_Right)->horizontalHeader()};
        for (QWidget *w : others) {
            QTest::mouseMove(leftVp(), at(leftVp(), w, QPoint(5, 5)));
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::ForbiddenCursor);
            QCOMPARE(leftInfo(), u"Copy to: "_qs);
        }
        const QPoint outside = at(leftVp(), m_Frame.get(), QPoint(-5, -5));
        QTest::mouseMove(leftVp(), outside);
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::ForbiddenCursor);
        // The copy command's destination dialog comes up; it is cancelled here.
        bool asked = false;
        QTimer::singleShot(0, [&asked] {
            if (QWidget *dlg = QApplication::activeModalWidget()) {
                asked = true;
                dlg->close();
            }
        });
        QTest::mouseRelease(leftVp(), Qt::LeftButton, {}, outside);
        QVERIFY(asked);
        QVERIFY(m_Boxes.isEmpty());
        QVERIFY(m_Left->m_strPendingDest.isEmpty());
        QCOMPARE(leftInfo(), FormatSize(3) + u", "_qs + FormatFileTime(list(m_Left)->RowRecord(rowOf(list(m_Left), "a.txt"))->tLastWrite));
    }

    void aDropOnTheSourceFolderEndsQuietly()
    {
        CXListView *source = list(m_Left);
        // Files onto a file row of their own list, and folder with file onto the parent row: the
        // source folder is the destination, and nothing is asked or done.
        for (const QStringList &names : {QStringList{"a.txt", "b.txt"}, QStringList{"sub", "a.txt"}}) {
            m_Boxes.clear();
            startLeftDrag(names);
            const QPoint over = rowPoint(source, names.first() == u"sub" ? 0 : rowOf(source, "b.txt"));
            QTest::mouseMove(leftVp(), over);
            QCOMPARE(leftInfo(), "Copy to: " + path("v1/src/"));
            QVERIFY(!source->IsRowDropHilited(0));
            QTest::mouseRelease(leftVp(), Qt::LeftButton, {}, over);
            QCOMPARE(m_Boxes, QStringList());
        }
        // A folder onto its own row lands inside itself: refused with the notice.
        startLeftDrag({"sub"});
        QTest::mouseMove(leftVp(), rowPoint(source, "sub"));
        QVERIFY(source->IsRowDropHilited(rowOf(source, "sub")));
        QCOMPARE(leftInfo(), "Copy to: " + path("v1/src/sub/"));
        QTest::mouseRelease(leftVp(), Qt::LeftButton, {}, rowPoint(source, "sub"));
        QCOMPARE(m_Boxes, QStringList{"The Destination is a subfolder of the Source!"});
        QCOMPARE(fixture::entries(path("v1/src/sub")), QStringList{"inner.txt"});
    }

    void aTreeFolderOntoTheOtherTree()
    {
        CXTreeView *source = tree(m_Left);
        CXTreeView *target = tree(m_Right);
        QWidget *vp = source->viewport();
        // A list drag of two files first, so that its several-items cursor would show if kept.
        startLeftDrag({"a.txt", "b.txt"});
        QTest::mouseRelease(leftVp(), Qt::LeftButton, {}, rowPoint(list(m_Left), "a.txt"));
        m_Boxes.clear();

        QTreeWidgetItem *src = m_Left->m_hCurrentItem;
        QTreeWidgetItem *sub = src->child(0);
        QCOMPARE(sub->text(0), u"sub"_qs);
        const QPoint press = source->visualItemRect(sub).center();
        QTest::mousePress(vp, Qt::LeftButton, {}, press);
        // The press makes the item current, so the drop acts on it.
        QCOMPARE(m_Left->m_hCurrentItem, sub);
        QTest::mouseMove(vp, press + QPoint(0, QApplication::startDragDistance() + 2));
        QVERIFY(CXDragDrop::Dragging());

        QTreeWidgetItem *dest = target->topLevelItem(0)->child(0);
        QCOMPARE(dest->text(0), u"dest"_qs);
        QTest::mouseMove(vp, at(vp, target->viewport(), target->visualItemRect(dest).center()));
        qDebug() << leftInfo();
        QCOMPARE(target->DropHilite(), dest);
        QCOMPARE(leftInfo(), "Copy to: " + path("v2/dest/"));
        QCOMPARE(shownCursor(), cursor(DRAG_CURSOR_COPY_ONE));
        // Below the last item: the tree's current folder, the volume root.
        const QPoint below(5, target->viewport()->height() - 3);
        QTest::mouseEvent(QTest::MouseMove, vp, Qt::NoButton, Qt::ShiftModifier, at(vp, target->viewport(), below));
        QCOMPARE(target->DropHilite(), target->topLevelItem(0));
        QCOMPARE(leftInfo(), "Move to: " + path("v2/"));
        QCOMPARE(shownCursor(), cursor(DRAG_CURSOR_MOVE_ONE));

        QTest::mouseMove(vp, at(vp, target->viewport(), target->visualItemRect(dest).center()));
        QTest::mouseRelease(vp, Qt::LeftButton, {}, at(vp, target->viewport(), target->visualItemRect(dest).center()));
        QVERIFY(!target->DropHilite());
        QCOMPARE(m_Boxes, QStringList{"Copy selected folders and files to:\n" + path("v2/dest/")});
        // The tree's folder, not the files the list had selected.
        QVERIFY(m_Left->m_Selection.isEmpty());
        QCOMPARE(m_Left->m_strCurrentFolder, path("v1/src/sub/"));
    }
};

QTEST_MAIN(tst_PanelDragDrop)
#include "tst_paneldragdrop.moc"
