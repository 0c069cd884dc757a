/*
 * Checks the cursors that DragCursor returns for its ids: four are drawn pictures whose size, hot
 * spot and key pixels are tested, and the forbidden one is a standard shape.
 */
#include "panels/cxdragstate.h"
#include "panels/dragcursors.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QTest>

class tst_DragCursors : public QObject
{
    Q_OBJECT
private slots:
    void picturesAndHotSpots()
    {
        // The hot spot goes with one or several items, not with move or copy.
        const struct { int id; QPoint hot; } rows[] = {
            {DRAG_CURSOR_MOVE_ONE, {5, 9}}, {DRAG_CURSOR_COPY_ONE, {5, 9}},
            {DRAG_CURSOR_MOVE_SEVERAL, {9, 9}}, {DRAG_CURSOR_COPY_SEVERAL, {9, 9}},
        };
        for (const auto &r : rows) {
            const QCursor c = DragCursor(r.id);
            QCOMPARE(c.shape(), Qt::BitmapCursor);
            QCOMPARE(c.hotSpot(), r.hot);
            const QImage picture = c.pixmap().toImage();
            QCOMPARE(picture.size(), QSize(32, 32));
            // Black and white with transparent parts, and the arrow's tip on the hot spot.
            QVERIFY(picture.hasAlphaChannel());
            // QColor equality includes alpha, so a transparent black pixel would fail here.
            QCOMPARE(picture.pixelColor(r.hot), QColor(Qt::black));
            QCOMPARE(picture.pixelColor(0, 0).alpha(), 0);
        }
        // The copy cursors differ from the move cursors by their plus.
        QVERIFY(DragCursor(800).pixmap().toImage() != DragCursor(801).pixmap().toImage());
        QVERIFY(DragCursor(802).pixmap().toImage() != DragCursor(803).pixmap().toImage());
        QCOMPARE(DragCursor(DRAG_CURSOR_FORBIDDEN).shape(), Qt::ForbiddenCursor);
    }
};

// Pixmaps need a GUI application object, so QTEST_GUILESS_MAIN would not do.
QTEST_MAIN(tst_DragCursors)
#include "tst_dragcursors.moc"
