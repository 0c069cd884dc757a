/*
 * Checks the bookkeeping of a drag on its own, with plain QObjects standing for windows and no
 * mouse events. Begin sets the source, whether it is a list, and the number of records. For each
 * hover, Changes tells whether it differs from the stored one, and Store keeps it and hands back
 * the one it replaced. FeedbackText follows the stored hover, while CursorFor combines the
 * arguments of Begin with the kind and Shift it is given.
 */
#include "panels/cxdragstate.h"

#include <QStandardItemModel>
#include <QTest>

class tst_CXDragState : public QObject
{
    Q_OBJECT
private slots:
    void feedbackChangesOnWindowRowItemAndShift()
    {
        QObject list, tree, other;
        QStandardItemModel model;
        model.appendRow(new QStandardItem(QStringLiteral("a")));
        model.appendRow(new QStandardItem(QStringLiteral("b")));
        CXDragState s;
        s.Begin(&list, true, 1);

        CXDragState::Hover overRow;
        overRow.window = &list;
        overRow.kind = CXDragState::KIND_LIST;
        overRow.row = 3;
        overRow.folder = QStringLiteral("/v/");
        QVERIFY(s.Changes(overRow));
        s.Store(overRow);
        QCOMPARE(s.FeedbackText(), u"Copy to: /v/"_qs);
        // The same hover again is no change, so a caller can skip redrawing.
        QVERIFY(!s.Changes(overRow));
        overRow.row = 4;
        QVERIFY(s.Changes(overRow));
        // The row goes back to the stored 3, which leaves Shift as the single difference.
        overRow.row = 3;
        overRow.shift = true;
        QVERIFY(s.Changes(overRow));
        s.Store(overRow);
        QCOMPARE(s.FeedbackText(), u"Move to: /v/"_qs);

        CXDragState::Hover overItem;
        overItem.window = &tree;
        overItem.kind = CXDragState::KIND_TREE;
        overItem.item = model.index(0, 0);
        QVERIFY(s.Changes(overItem));
        // The hover handed back is the list one stored last, with row 3.
        const CXDragState::Hover previous = s.Store(overItem);
        QCOMPARE(previous.window, &list); // whose highlight the caller removes
        QCOMPARE(previous.row, 3);
        QVERIFY(!s.Changes(overItem));
        overItem.item = model.index(1, 0);
        QVERIFY(s.Changes(overItem));
        s.Store(overItem);
        overItem.shift = true;
        QVERIFY(s.Changes(overItem));

        // Anything that is neither a tree nor a list always counts as a change.
        CXDragState::Hover outside;
        // The kind is left at its default, which is neither list nor tree.
        outside.window = &other;
        s.Store(outside);
        // Unlike the list hover above, this one still counts as a change right after being stored.
        QVERIFY(s.Changes(outside));
        QCOMPARE(s.FeedbackText(), u"Copy to: "_qs);
    }

    void everyDragStartsWithoutTheLastOnesHover()
    {
        QObject list, tree;
        QStandardItemModel model;
        model.appendRow(new QStandardItem(QStringLiteral("a")));
        CXDragState s;
        s.Begin(&list, true, 2);
        CXDragState::Hover h;
        h.window = &list;
        h.kind = CXDragState::KIND_LIST;
        h.row = 2;
        h.folderRow = true;
        h.folder = QStringLiteral("/v/sub/");
        s.Store(h);
        // End comes with the hover still stored, so the next Begin has old values to get rid of.
        s.End();
        QVERIFY(!s.Dragging());

        // A tree drag next: the list's row and kind of the last drag are not taken for its own,
        // and the first move over the same place shows its text again.
        s.Begin(&tree, false, 0);
        QVERIFY(s.Dragging());
        QCOMPARE(s.Source(), &tree);
        QCOMPARE(s.Last().kind, int(CXDragState::KIND_OTHER));
        // Row -1 stands for no row.
        QCOMPARE(s.Last().row, -1);
        QVERIFY(!s.Last().item.isValid());
        QVERIFY(!s.Last().shift);
        // Nothing is stored yet, so there is no text at all, not even "Copy to: ".
        QVERIFY(s.FeedbackText().isEmpty());
        // This is the very hover the last drag ended on, and it must still count as new.
        QVERIFY(s.Changes(h));
        const CXDragState::Hover previous = s.Store(h);
        QCOMPARE(previous.kind, int(CXDragState::KIND_OTHER)); // nothing of the last drag to unhighlight
        QCOMPARE(s.FeedbackText(), u"Copy to: /v/sub/"_qs);

        // Even over empty space of the source (row -1, no Shift) the first move shows feedback.
        s.Begin(&list, true, 1);
        // Its row and Shift equal the values Begin resets to, so comparing those two alone would
        // miss the first move.
        CXDragState::Hover empty;
        empty.window = &list;
        empty.kind = CXDragState::KIND_LIST;
        empty.folder = QStringLiteral("/v/");
        QVERIFY(s.Changes(empty));
    }

    void cursors_data()
    {
        // The expected cursor is 801 for a copy and 800 for a move, plus 2 when a list drags more
        // than one record: two files copied give 803. Kind 0 gives 0 whatever the rest.
        QTest::addColumn<bool>("fromList");
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<int>("cursor");
        QTest::newRow("one file, copy") << true << 1 << 2 << false << 801;
        QTest::newRow("one file, move") << true << 1 << 1 << true << 800;
        QTest::newRow("two files, copy") << true << 2 << 2 << false << 803;
        QTest::newRow("two files, move") << true << 2 << 1 << true << 802;
        QTest::newRow("parent row, nothing collected") << true << 0 << 2 << false << 801;
        // The count of 5 is ignored because the source is not a list.
        QTest::newRow("tree") << false << 5 << 1 << false << 801;
        QTest::newRow("tree, move") << false << 5 << 2 << true << 800;
        QTest::newRow("elsewhere") << true << 2 << 0 << false << 0;
        QTest::newRow("elsewhere, move") << false << 0 << 0 << true << 0;
    }
    void cursors()
    {
        QFETCH(bool, fromList);
        QFETCH(int, records);
        QFETCH(int, kind);
        QFETCH(bool, shift);
        QFETCH(int, cursor);
        QObject source;
        CXDragState s;
        s.Begin(&source, fromList, records);
        QCOMPARE(s.CursorFor(kind, shift), cursor);
    }
};

// No widget is created here, so the test runs without a GUI application object.
QTEST_GUILESS_MAIN(tst_CXDragState)
#include "tst_cxdragstate.moc"
