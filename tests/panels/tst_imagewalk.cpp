#include "core/settings.h"
#include "panels/imagewalk.h"
#include "panels/listdoubleclick.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Records in an order of their own and rows that show some of them, so that the walk is seen to go
// by the rows, not by the records.
struct Listing
{
    FileRecordArray records;
    QList<int> rows{0};

    // Appends a record and shows it as the next row.
    Listing &row(const QString &name, bool folder = false)
    {
        records.append(tagLSFILNFO{name, 0, 0, folder});
        rows.append(int(records.size()) - 1);
        return *this;
    }
    // Appends a record that the filter hides.
    Listing &hidden(const QString &name)
    {
        records.append(tagLSFILNFO{name, 0, 0, false});
        return *this;
    }
    QString step(int &pos, int step, int selected = -1) const
    {
        // The folder is not on disk: every name counts as a regular file.
        return NextImageInRows(records, rows, QStringLiteral("/v/d/"), selected, pos, step, ImageWalkExtensions(),
                               [](const QString &) { return true; });
    }
};

} // namespace

class tst_ImageWalk : public QObject
{
    Q_OBJECT
private slots:
    void init() { ResetSettings(); }

    void walksThroughTheImagesAndWrapsPastTheParentRow()
    {
        Listing l;
        l.hidden(QStringLiteral("hidden.jpg")).row(QStringLiteral("sub"), true).row(QStringLiteral("a.jpg"))
            .row(QStringLiteral("b.txt")).row(QStringLiteral("c.PNG"));
        int pos = 0;
        QCOMPARE(l.step(pos, 0, 2), u"/v/d/a.jpg"_qs);
        QCOMPARE(pos, 2);
        QCOMPARE(l.step(pos, 1), u"/v/d/c.PNG"_qs);
        QCOMPARE(pos, 4);
        // Past the last row the walk starts again at row 1, passing over the folder.
        QCOMPARE(l.step(pos, 1), u"/v/d/a.jpg"_qs);
        QCOMPARE(pos, 2);
        QCOMPARE(l.step(pos, -1), u"/v/d/c.PNG"_qs);
        QCOMPARE(l.step(pos, -1), u"/v/d/a.jpg"_qs);
        // Any positive or negative step moves one row.
        QCOMPARE(l.step(pos, 5), u"/v/d/c.PNG"_qs);
        QCOMPARE(l.step(pos, -7), u"/v/d/a.jpg"_qs);
    }

    void aLoneImageComesBackAfterAFullRound()
    {
        Listing l;
        l.row(QStringLiteral("notes.txt")).row(QStringLiteral("only.gif")).row(QStringLiteral("pics"), true);
        int pos = 2;
        QCOMPARE(l.step(pos, 1), u"/v/d/only.gif"_qs);
        QCOMPARE(l.step(pos, -1), u"/v/d/only.gif"_qs);
        QCOMPARE(pos, 2);
    }

    void aFolderWithoutImagesGivesNothing()
    {
        Listing l;
        l.row(QStringLiteral("a"), true).row(QStringLiteral("b.txt")).row(QStringLiteral("c.doc"));
        int pos = 2;
        QCOMPARE(l.step(pos, 1), QString());
        QCOMPARE(l.step(pos, -1), QString());
        // The position stays on the last row visited, inside the rows.
        QVERIFY(pos >= 1 && pos <= 3);

        Listing parentOnly;
        pos = 0;
        QCOMPARE(parentOnly.step(pos, 1), QString());
        QCOMPARE(parentOnly.step(pos, -1), QString());
    }

    void aPositionLeftOutsideTheRowsIsBroughtBack()
    {
        Listing l;
        l.row(QStringLiteral("a.bmp")).row(QStringLiteral("b.bmp"));
        int pos = 40; // the rows of a longer folder shown earlier
        QCOMPARE(l.step(pos, 1), u"/v/d/a.bmp"_qs);
        pos = 40;
        QCOMPARE(l.step(pos, -1), u"/v/d/a.bmp"_qs);
        pos = -3;
        QCOMPARE(l.step(pos, -1), u"/v/d/b.bmp"_qs);
    }

    // A named pipe, or a folder, under a picture's name is never stepped onto; opening the pipe would
    // wait for a writer. The first selected row is still given: the viewer refuses it itself.
    void specialFilesArePassedOver()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.path() + u'/';
        QVERIFY(::mkfifo(QFile::encodeName(folder + u"pipe.jpg"_qs).constData(), 0600) == 0);
        QVERIFY(QDir(folder).mkdir(u"dir.png"_qs));
        QFile file(folder + u"real.gif"_qs);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(QFile::link(folder + u"real.gif"_qs, folder + u"link.bmp"_qs));
        FileRecordArray records{{u"pipe.jpg"_qs, 0, 0, false}, {u"dir.png"_qs, 0, 0, false},
                                {u"real.gif"_qs, 0, 0, false}, {u"link.bmp"_qs, 0, 0, false}};
        const QList<int> rows{0, 0, 1, 2, 3};
        int pos = 0;
        const QString ext = ImageWalkExtensions();
        QCOMPARE(NextImageInRows(records, rows, folder, 1, pos, 0, ext), folder + u"pipe.jpg"_qs);
        QCOMPARE(NextImageInRows(records, rows, folder, -1, pos, 1, ext), folder + u"real.gif"_qs);
        QCOMPARE(NextImageInRows(records, rows, folder, -1, pos, 1, ext), folder + u"link.bmp"_qs);
        QCOMPARE(NextImageInRows(records, rows, folder, -1, pos, 1, ext), folder + u"real.gif"_qs);
        QCOMPARE(NextImageInRows(records, rows, folder, -1, pos, -1, ext), folder + u"link.bmp"_qs);
    }

    void stepZeroTakesTheFirstSelectedRow()
    {
        Listing l;
        l.row(QStringLiteral("sub"), true).row(QStringLiteral("b.txt"));
        int pos = 7;
        QCOMPARE(l.step(pos, 0, -1), QString());
        QCOMPARE(pos, 7); // without a selection the position is left alone
        QCOMPARE(l.step(pos, 0, 0), QString());
        QCOMPARE(pos, 0);
        QCOMPARE(l.step(pos, 0, 1), QString());
        QCOMPARE(pos, 1);
        // The opening file is the viewer's to judge: any file row is given.
        QCOMPARE(l.step(pos, 0, 2), u"/v/d/b.txt"_qs);
    }

    void extensionTest_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("image");
        const struct { const char *raw, *name; bool image; } rows[] = {
            {"", "x.jpg", true},     {"", "X.JPEG", true},   {"", "x.tiff", true},
            {"", "x.jp", false},     {"", "x.g", false},     {"", "x.", false},
            {"", "notes.t", false},  {"", "png", false},     {"", "x.jpgx", false},
            {"", "x.txt", false},    {"", "archive.tar.gz", false}, {"", "a.b.PnG", true},
            {"", "x.NEF", false},    {".nef.cr2", "x.NEF", true}, {".nef.cr2", "x.cr2", true},
            {".nef.cr2", "x.dng", false}, {".cr2.cr3.nef.arw.dng.orf.raf.rw2", "main.c", false},
        };
        for (const auto &r : rows)
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(r.raw), QLatin1String(r.name))))
                << QString::fromLatin1(r.raw) << QString::fromLatin1(r.name) << r.image;
    }
    void extensionTest()
    {
        QFETCH(QString, raw);
        QFETCH(QString, name);
        QFETCH(bool, image);
        g_SettingsRawFiles = raw;
        Listing l;
        l.row(name);
        int pos = 1;
        QCOMPARE(l.step(pos, 1).isEmpty(), !image);
    }

    void parentFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("parent");
        QTest::newRow("two levels") << u"/v/a/b/"_qs << u"/v/"_qs << u"/v/a/"_qs;
        QTest::newRow("one level") << u"/v/a/"_qs << u"/v/"_qs << u"/v/"_qs;
        QTest::newRow("the root") << u"/v/"_qs << u"/v/"_qs << u"/v/"_qs;
        QTest::newRow("file system root") << u"/"_qs << u"/"_qs << u"/"_qs;
        QTest::newRow("below /") << u"/usr/"_qs << u"/"_qs << u"/"_qs;
        QTest::newRow("doubled slashes") << u"/v/a/b//"_qs << u"/v/"_qs << u"/v/a/"_qs;
        QTest::newRow("no root known") << u"/x/y/"_qs << QString() << u"/x/"_qs;
        QTest::newRow("no slash") << u"name"_qs << QString() << QString();
        QTest::newRow("backslash is a name") << u"/v/a\\b/"_qs << u"/v/"_qs << u"/v/"_qs;
    }
    void parentFolder()
    {
        QFETCH(QString, folder);
        QFETCH(QString, root);
        QFETCH(QString, parent);
        QCOMPARE(ParentFolderOf(folder, root), parent);
        // The parent row leads there; row 0 has no record of its own.
        const ListDoubleClick click = DoubleClickAction(folder, root, 0, nullptr);
        QCOMPARE(click.kind, ListDoubleClick::GO_TO_FOLDER);
        QCOMPARE(click.path, parent);
    }

    void doubleClickOnFolderAndFileRows()
    {
        const tagLSFILNFO sub{QStringLiteral("sub"), 0, 0, true};
        const tagLSFILNFO file{QStringLiteral("a b.txt"), 3, 0, false};
        ListDoubleClick click = DoubleClickAction(u"/v/d/"_qs, u"/v/"_qs, 2, &sub);
        QCOMPARE(click.kind, ListDoubleClick::GO_TO_FOLDER);
        QCOMPARE(click.path, u"/v/d/sub/"_qs);
        click = DoubleClickAction(u"/v/d/"_qs, u"/v/"_qs, 3, &file);
        QCOMPARE(click.kind, ListDoubleClick::OPEN_FILE);
        QCOMPARE(click.path, u"/v/d/a b.txt"_qs);
        QCOMPARE(DoubleClickAction(u"/v/d/"_qs, u"/v/"_qs, -1, nullptr).kind, ListDoubleClick::NOTHING);
    }
};

QTEST_GUILESS_MAIN(tst_ImageWalk)
#include "tst_imagewalk.moc"
