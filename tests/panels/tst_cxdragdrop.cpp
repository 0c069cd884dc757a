// The drag between the panels over two sides of stand-in views, each a list and a tree that are
// drop sites, with the mouse pressed, moved and released as a user would.
#include "panels/cpanelkeyfilter.h"
#include "panels/cxdragdrop.h"
#include "panels/cxdropsite.h"
#include "panels/dragcursors.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTreeView>

namespace {

// One call of RunDrop, kept so that a case can check how many drops ran, where to and whether as a
// move.
struct DropRecord
{
    QString destination;
    bool move = false;
};

// The common part of both stand-ins: mouse events go to the drag as the real views hand them on.
template<class View>
class Site : public View, public CXDropSite
{
public:
    // Drops are recorded by the view where the drag began, not by the one under the mouse; the
    // destination arrives as the argument.
    QList<DropRecord> drops;
    // A set, so that a highlight left behind on an earlier row shows up as an extra entry.
    QSet<int> highlightedRows;
    QPersistentModelIndex highlightedItem;

    // Item views receive their mouse events on the viewport, so the capture and the event
    // positions both belong to it rather than to the view.
    QWidget *DragCaptureWidget() override { return this->viewport(); }
    void RunDrop(const QString &destination, bool move) override { drops.append({destination, move}); }

protected:
    // Remembers where the press was and whether it hit an item. HandleMove needs both to decide if
    // a later move starts a drag.
    void mousePressEvent(QMouseEvent *e) override
    {
        // The base class depends on the template parameter, so its members have to be reached
        // through this->.
        m_press = e->position().toPoint();
        m_onItem = this->indexAt(m_press).isValid();
        View::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        // When the drag takes the move, the view does not see it; otherwise the view would go on
        // changing its selection under the running drag.
        if (!CXDragDrop::HandleMove(this, e, m_press, m_onItem))
            View::mouseMoveEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // A release that ends no drag is an ordinary click and goes on to the view.
        if (!CXDragDrop::HandleRelease(e))
            View::mouseReleaseEvent(e);
    }

private:
    QPoint m_press;
    // False after a press on empty space, which must not start a drag however far the mouse then
    // moves.
    bool m_onItem = false;
};

// A one-column list whose row 0 is the parent row, so the names given to the constructor start at
// row 1. A name ending in '/' is a folder.
class List : public Site<QTableView>
{
public:
    QString folder;
    QStandardItemModel model;

    List(const QString &f, const QStringList &names) : folder(f)
    {
        model.appendRow(new QStandardItem()); // the parent row
        for (const QString &n : names) {
            auto *item = new QStandardItem(n.endsWith(u'/') ? n.chopped(1) : n);
            // The slash is cut from the shown text and kept as a flag: "sub/" becomes the text
            // "sub" with true, "a.txt" keeps its text with false.
            item->setData(n.endsWith(u'/'), Qt::UserRole);
            model.appendRow(item);
        }
        setModel(&model);
        setSelectionBehavior(QAbstractItemView::SelectRows);
        // Extended selection lets a press with Ctrl add a row to the selection.
        setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    int DropKind() const override { return CXDragState::KIND_LIST; }
    // The target is the list's own folder unless the mouse is over a folder row. On the right
    // list, row 1 gives "/r/" + "dest" + "/" = "/r/dest/", while row 2, a file, gives "/r/".
    void DropHitTest(const QPoint &pos, CXDragState::Hover &hover) const override
    {
        hover.row = indexAt(pos).row();
        hover.folder = folder;
        // Row is -1 over empty space and 0 on the parent row; both are ruled out before the item
        // is dereferenced, since item(-1) is null.
        if (hover.row > 0 && model.item(hover.row)->data(Qt::UserRole).toBool()) {
            hover.folder += model.item(hover.row)->text() + u'/';
            hover.folderRow = true;
        }
    }
    // File rows and empty space are never highlighted, so switching them off is a no-op too.
    void SetDropHighlight(const CXDragState::Hover &hover, bool on) override
    {
        if (!hover.folderRow)
            return;
        if (on)
            highlightedRows.insert(hover.row);
        else
            highlightedRows.remove(hover.row);
    }
    // Returns how many records the drag carries. A selection that includes the parent row counts
    // as zero, even with other rows beside it.
    qsizetype BeginDropSource() override
    {
        qsizetype n = 0;
        for (const QModelIndex &i : selectionModel()->selectedRows()) {
            if (i.row() == 0)
                return 0;
            ++n;
        }
        return n;
    }
    // The point is in viewport coordinates, as the simulated mouse events expect.
    QPoint rowPoint(int row) const { return visualRect(model.index(row, 0)).center(); }
};

// A root item whose text is the side's folder, with the children "a" and "b" below it.
class Tree : public Site<QTreeView>
{
public:
    QStandardItemModel model;

    explicit Tree(const QString &root)
    {
        auto *top = new QStandardItem(root);
        top->appendRow(new QStandardItem(QStringLiteral("a")));
        top->appendRow(new QStandardItem(QStringLiteral("b")));
        model.appendRow(top);
        setModel(&model);
        expandAll();
        // The root is made current because DropHitTest falls back to the current item below the
        // last row.
        setCurrentIndex(model.index(0, 0));
    }
    int DropKind() const override { return CXDragState::KIND_TREE; }
    // Walks from the item up to the root, putting each name in front. For "b" under "/r/" the path
    // is first "b/", then "/r/b/"; the root already ends in '/', so none is added.
    QString pathOf(QModelIndex i) const
    {
        QString path;
        for (; i.isValid(); i = i.parent()) {
            QString t = i.data().toString();
            path.prepend(t.endsWith(u'/') ? t : t + u'/');
        }
        return path;
    }
    void DropHitTest(const QPoint &pos, CXDragState::Hover &hover) const override
    {
        QModelIndex i = indexAt(pos);
        // Empty space counts as the current folder, so a tree offers a target over its whole
        // viewport.
        if (!i.isValid())
            i = currentIndex();
        hover.item = i;
        hover.folder = pathOf(i);
    }
    // There is room for one highlighted item, and switching off clears it whichever item is
    // passed. The old highlight must therefore be removed before the new one is set.
    void SetDropHighlight(const CXDragState::Hover &hover, bool on) override
    {
        highlightedItem = on ? hover.item : QPersistentModelIndex();
    }
    qsizetype BeginDropSource() override { return 1; }
    QPoint itemPoint(const QModelIndex &i) const { return visualRect(i).center(); }
};

// The tree, list and filter are members and, through the layout, also children of the widget.
// Members are destroyed before the QWidget base and take themselves off its child list, so nothing
// is deleted twice.
struct Side : QWidget
{
    Tree tree;
    List list;
    QLineEdit filter;
    Side(const QString &root, const QStringList &names) : tree(root), list(root, names)
    {
        auto *l = new QHBoxLayout(this);
        l->addWidget(&tree);
        l->addWidget(&list);
        l->addWidget(&filter);
    }
};

// Gives a null image when no override cursor is set. A cursor made from a standard shape has no
// pixmap either, so the cases that expect the forbidden cursor compare its shape instead.
QImage shownCursor()
{
    const QCursor *c = QApplication::overrideCursor();
    return c ? c->pixmap().toImage() : QImage();
}

} // namespace

// Every simulated event goes to the viewport where the drag began, even when the mouse is over the
// other side, because that viewport holds the capture. The drag itself is reached through static
// calls, so its state outlives a case unless cleanup ends it.
class tst_CXDragDrop : public QObject
{
    Q_OBJECT
    QWidget *m_pWindow = nullptr;
    // Both sides and the bar become children of m_pWindow through its layout and are freed along
    // with it.
    Side *m_pLeft = nullptr;
    Side *m_pRight = nullptr;
    QLabel *m_pBar = nullptr;

    // A point of target, in the coordinates of the source's viewport that holds the capture.
    static QPoint at(QWidget *source, QWidget *target, QPoint p)
    {
        // Goes through screen coordinates, as the two widgets may sit in different branches. With
        // the source at (100, 50) and the target at (400, 50) on the screen, the point (5, 5)
        // becomes (305, 5).
        return source->mapFromGlobal(target->mapToGlobal(p));
    }
    QWidget *leftList() const { return m_pLeft->list.viewport(); }
    QWidget *rightList() const { return m_pRight->list.viewport(); }

    // Presses on a row of the left list and moves far enough to start the drag.
    void startListDrag(int row)
    {
        const QPoint p = m_pLeft->list.rowPoint(row);
        // Ctrl leaves the other selected rows selected, which lets a case drag several records.
        QTest::mousePress(leftList(), Qt::LeftButton, Qt::ControlModifier, p);
        // Two pixels past the start distance, sideways from the middle of the row.
        QTest::mouseMove(leftList(), p + QPoint(QApplication::startDragDistance() + 2, 0));
        QVERIFY(CXDragDrop::Dragging());
    }

private slots:
    void init()
    {
        m_pWindow = new QWidget;
        auto *l = new QHBoxLayout(m_pWindow);
        // With the parent row in front, the left list has sub at row 1, a.txt at 2 and b.txt at 3;
        // the right list has dest at row 1 and c.txt at 2. The cases use these numbers.
        m_pLeft = new Side(QStringLiteral("/l/"), {QStringLiteral("sub/"), QStringLiteral("a.txt"), QStringLiteral("b.txt")});
        m_pRight = new Side(QStringLiteral("/r/"), {QStringLiteral("dest/"), QStringLiteral("c.txt")});
        m_pBar = new QLabel(QStringLiteral("bar"));
        l->addWidget(m_pLeft);
        l->addWidget(m_pBar);
        l->addWidget(m_pRight);
        // Inside the offscreen screen (800 x 600), where the window under a point can be found.
        m_pWindow->resize(780, 400);
        m_pWindow->move(10, 10);
        m_pWindow->show();
        // The widget under a point can be found once the window is really on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_pWindow));
        m_pLeft->list.clearSelection();
    }
    void cleanup()
    {
        // Read before ButtonUp ends the drag, and checked after the window is deleted, so that a
        // failed check cannot skip the clean-up.
        const bool dragging = CXDragDrop::Dragging();
        // A failed case must not leave its drag running into the next one.
        if (dragging)
            CXDragDrop::ButtonUp(QPoint(-1000, -1000), false);
        // The drag has to be over by now, because its drop is run on a view inside this window.
        delete m_pWindow;
        QVERIFY(!dragging);
        // Override cursors apply to the whole application, so one left behind would reach the next
        // case.
        QVERIFY(!QApplication::overrideCursor());
    }

    void copyTwoFilesOntoAFolderRow()
    {
        m_pLeft->list.selectionModel()->select(m_pLeft->list.model.index(2, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        startListDrag(3); // Ctrl adds b.txt to a.txt
        QCOMPARE(m_pLeft->list.selectionModel()->selectedRows().size(), 2);
        // The source viewport keeps the mouse from the start of the drag to the release.
        QCOMPARE(QWidget::mouseGrabber(), leftList());

        QTest::mouseMove(leftList(), at(leftList(), rightList(), m_pRight->list.rowPoint(1)));
        QCOMPARE(m_pRight->list.highlightedRows, QSet<int>{1});
        QCOMPARE(CXDragDrop::State().FeedbackText(), u"Copy to: /r/dest/"_qs);
        // Two records are carried, hence the cursor for several files.
        QCOMPARE(shownCursor(), DragCursor(DRAG_CURSOR_COPY_SEVERAL).pixmap().toImage());

        // Over a file row the target is the list's own folder, and nothing is highlighted.
        QTest::mouseMove(leftList(), at(leftList(), rightList(), m_pRight->list.rowPoint(2)));
        QVERIFY(m_pRight->list.highlightedRows.isEmpty());
        QCOMPARE(CXDragDrop::State().FeedbackText(), u"Copy to: /r/"_qs);

        QTest::mouseMove(leftList(), at(leftList(), rightList(), m_pRight->list.rowPoint(1)));
        QTest::mouseRelease(leftList(), Qt::LeftButton, {}, at(leftList(), rightList(), m_pRight->list.rowPoint(1)));
        QVERIFY(!CXDragDrop::Dragging());
        QVERIFY(!QWidget::mouseGrabber());
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(m_pRight->list.highlightedRows.isEmpty());
        // The source runs the drop exactly once, and the view under the mouse runs none.
        QCOMPARE(m_pLeft->list.drops.size(), 1);
        QCOMPARE(m_pLeft->list.drops[0].destination, u"/r/dest/"_qs);
        QVERIFY(!m_pLeft->list.drops[0].move);
        QVERIFY(m_pRight->list.drops.isEmpty());
    }

    void shiftAtTheReleaseDecides()
    {
        startListDrag(2);
        const QPoint target = at(leftList(), rightList(), m_pRight->list.rowPoint(1));
        QTest::mouseMove(leftList(), target);
        QCOMPARE(shownCursor(), DragCursor(DRAG_CURSOR_COPY_ONE).pixmap().toImage());
        // Moves with Shift held show the move.
        QTest::mouseEvent(QTest::MouseMove, leftList(), Qt::NoButton, Qt::ShiftModifier, target + QPoint(0, 1));
        QCOMPARE(CXDragDrop::State().FeedbackText(), u"Move to: /r/dest/"_qs);
        QCOMPARE(shownCursor(), DragCursor(DRAG_CURSOR_MOVE_ONE).pixmap().toImage());
        // The row stays highlighted when the action alone changes.
        QCOMPARE(m_pRight->list.highlightedRows, QSet<int>{1});
        QTest::mouseRelease(leftList(), Qt::LeftButton, Qt::ShiftModifier, target);
        QCOMPARE(m_pLeft->list.drops.size(), 1);
        QVERIFY(m_pLeft->list.drops[0].move);

        // The move shown last does not count when Shift is gone at the release.
        startListDrag(2);
        QTest::mouseEvent(QTest::MouseMove, leftList(), Qt::NoButton, Qt::ShiftModifier, target);
        QCOMPARE(CXDragDrop::State().FeedbackText(), u"Move to: /r/dest/"_qs);
        // The release carries no modifier, and its own state decides, not the one shown by the
        // last move.
        QTest::mouseRelease(leftList(), Qt::LeftButton, {}, target);
        QCOMPARE(m_pLeft->list.drops.size(), 2);
        QVERIFY(!m_pLeft->list.drops[1].move);
    }

    void shiftPressedWithoutMovingSwitchesAtOnce()
    {
        // The last callback is the one under test. The filter is a local, so it is gone before
        // cleanup deletes the side it was built on.
        CPanelKeyFilter keys(m_pLeft, &m_pLeft->filter,
                             {nullptr, nullptr, nullptr, [] { CXDragDrop::ShiftChanged(); }});
        m_pLeft->list.setFocus();
        startListDrag(2);
        QTest::mouseMove(leftList(), at(leftList(), rightList(), m_pRight->list.rowPoint(1)));
        QCOMPARE(CXDragDrop::State().FeedbackText(), u"Copy to: /r/dest/"_qs);
        // No mouse event comes between the two checks, so the new text and cursor can come just
        // from the key.
        QTest::keyPress(&m_pLeft->list, Qt::Key_Shift, Qt::ShiftModifier);
        QCOMPARE(CXDragDrop::State().FeedbackText(), u"Move to: /r/dest/"_qs);
        QCOMPARE(shownCursor(), DragCursor(DRAG_CURSOR_MOVE_ONE).pixmap().toImage());
        QTest::keyRelease(&m_pLeft->list, Qt::Key_Shift);
        QCOMPARE(CXDragDrop::State().FeedbackText(), u"Copy to: /r/dest/"_qs);
        QCOMPARE(shownCursor(), DragCursor(DRAG_CURSOR_COPY_ONE).pixmap().toImage());
        QTest::mouseRelease(leftList(), Qt::LeftButton, {}, at(leftList(), rightList(), m_pRight->list.rowPoint(1)));
        QCOMPARE(m_pLeft->list.drops.size(), 1);
    }

    void aDropOutsideEveryTreeAndListHasNoDestination()
    {
        startListDrag(2);
        // The bar is a plain label and no drop site, so the hover has no folder and the text stops
        // after the colon.
        const QPoint bar = at(leftList(), m_pBar, m_pBar->rect().center());
        QTest::mouseMove(leftList(), bar);
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::ForbiddenCursor);
        QCOMPARE(CXDragDrop::State().FeedbackText(), u"Copy to: "_qs);
        // The column header of a list is no target either.
        QTest::mouseMove(leftList(), at(leftList(), m_pRight->list.horizontalHeader(), QPoint(5, 5)));
        // The header is a child of the list's view, so being somewhere inside a view is not enough
        // to make a target.
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::ForbiddenCursor);
        // With the window at (10, 10), this point lies outside the window and the screen.
        QTest::mouseMove(leftList(), at(leftList(), m_pWindow, QPoint(-300, -300)));
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::ForbiddenCursor);
        QTest::mouseRelease(leftList(), Qt::LeftButton, {}, at(leftList(), m_pWindow, QPoint(-300, -300)));
        // The drop still reaches the source, with an empty destination to say that there was no
        // target.
        QCOMPARE(m_pLeft->list.drops.size(), 1);
        QCOMPARE(m_pLeft->list.drops[0].destination, QString());
    }

    void aDropOnTheSourceFolderNamesThatFolder()
    {
        startListDrag(2);
        // Over the source list's own file row and its empty space: its own folder, which the copy
        // and move commands then refuse.
        QTest::mouseMove(leftList(), m_pLeft->list.rowPoint(3));
        QCOMPARE(CXDragDrop::State().FeedbackText(), u"Copy to: /l/"_qs);
        // Three pixels above the bottom of the viewport, below the last row, where indexAt finds
        // nothing.
        const QPoint empty(5, leftList()->height() - 3);
        QTest::mouseMove(leftList(), empty);
        QCOMPARE(CXDragDrop::State().FeedbackText(), u"Copy to: /l/"_qs);
        QTest::mouseRelease(leftList(), Qt::LeftButton, {}, empty);
        QCOMPARE(m_pLeft->list.drops.size(), 1);
        QCOMPARE(m_pLeft->list.drops[0].destination, u"/l/"_qs);
    }

    void aTreeFolderOntoTheOtherTree()
    {
        Tree &source = m_pLeft->tree;
        Tree &target = m_pRight->tree;
        QWidget *vp = source.viewport();
        // The first child of the root, "a"; the nested index call supplies the root as its parent.
        const QModelIndex a = source.model.index(0, 0, source.model.index(0, 0));
        // A list drag of two files first, so that a stale several-files cursor would show.
        m_pLeft->list.selectAll();
        startListDrag(2);
        QTest::mouseRelease(leftList(), Qt::LeftButton, {}, m_pLeft->list.rowPoint(2));

        QTest::mousePress(vp, Qt::LeftButton, {}, source.itemPoint(a));
        // This drag starts with a vertical move, so the start distance counts in that direction as
        // well.
        QTest::mouseMove(vp, source.itemPoint(a) + QPoint(0, QApplication::startDragDistance() + 2));
        QVERIFY(CXDragDrop::Dragging());
        const QModelIndex b = target.model.index(1, 0, target.model.index(0, 0));
        QTest::mouseMove(vp, at(vp, target.viewport(), target.itemPoint(b)));
        QCOMPARE(target.highlightedItem, QPersistentModelIndex(b));
        QCOMPARE(CXDragDrop::State().FeedbackText(), u"Copy to: /r/b/"_qs);
        QCOMPARE(shownCursor(), DragCursor(DRAG_CURSOR_COPY_ONE).pixmap().toImage());
        // Below the last item the tree's current folder is the target.
        const QPoint below(5, target.viewport()->height() - 3);
        // Shift is held here too, so the text shows both the fallback folder and the move.
        QTest::mouseEvent(QTest::MouseMove, vp, Qt::NoButton, Qt::ShiftModifier, at(vp, target.viewport(), below));
        QCOMPARE(CXDragDrop::State().FeedbackText(), u"Move to: /r/"_qs);
        QCOMPARE(shownCursor(), DragCursor(DRAG_CURSOR_MOVE_ONE).pixmap().toImage());
        // The last move was below the items, but the release is over "b". The expected "/r/b/"
        // shows that the target is looked up again at the release.
        QTest::mouseRelease(vp, Qt::LeftButton, Qt::ShiftModifier, at(vp, target.viewport(), target.itemPoint(b)));
        QVERIFY(!target.highlightedItem.isValid());
        // The earlier list drag recorded its drop in the list, so the tree holds just its own.
        QCOMPARE(source.drops.size(), 1);
        QCOMPARE(source.drops[0].destination, u"/r/b/"_qs);
        QVERIFY(source.drops[0].move);
    }

    void aPlainClickStartsNoDrag()
    {
        const QPoint p = m_pLeft->list.rowPoint(2);
        QTest::mousePress(leftList(), Qt::LeftButton, {}, p);
        // One pixel is less than the start distance, so the press remains a click.
        QTest::mouseMove(leftList(), p + QPoint(1, 0));
        QVERIFY(!CXDragDrop::Dragging());
        QTest::mouseRelease(leftList(), Qt::LeftButton, {}, p);
        QVERIFY(m_pLeft->list.drops.isEmpty());
        // Pressing on empty space and moving away is no drag either.
        const QPoint empty(5, leftList()->height() - 3);
        QTest::mousePress(leftList(), Qt::LeftButton, {}, empty);
        // Forty pixels would be far enough; it is the press on empty space that rules the drag
        // out.
        QTest::mouseMove(leftList(), empty + QPoint(40, 0));
        QVERIFY(!CXDragDrop::Dragging());
        QTest::mouseRelease(leftList(), Qt::LeftButton, {}, empty + QPoint(40, 0));
    }
};

QTEST_MAIN(tst_CXDragDrop)
#include "tst_cxdragdrop.moc"
