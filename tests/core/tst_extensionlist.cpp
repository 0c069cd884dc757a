#include "core/extensionlist.h"

#include <QTest>

class tst_ExtensionList : public QObject
{
    Q_OBJECT
private slots:
    void wholeEntriesOnly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("listed");
        const QString pictures = QStringLiteral(".jpg.jpeg.bmp.gif.png.tif.tiff");
        const QString raw = QStringLiteral(".cr2.cr3.nef.arw.dng.orf.raf.rw2");
        const struct { const char *name; const QString &list; bool listed; } rows[] = {
            // A prefix or a piece of an entry is no entry.
            {"notes.t", pictures, false},  {"main.c", raw, false},     {"x.cr", raw, false},
            {"lib.a", raw, false},         {"x.o", raw, false},        {"x.rw", raw, false},
            {"x.ra", raw, false},          {"x.jpgx", pictures, false}, {"x.pg", pictures, false},
            // Whole entries, the first, a middle and the last, in either case of the name.
            {"x.jpg", pictures, true},     {"X.JPG", pictures, true},  {"x.tif", pictures, true},
            {"x.tiff", pictures, true},    {"x.cr2", raw, true},       {"X.RW2", raw, true},
            {"a.b.png", pictures, true},   {"a.png.txt", pictures, false},
            // Without an extension nothing matches, not even a name that is an entry's text.
            {"jpg", pictures, false},      {"g", pictures, false},     {"x.", pictures, false},
            {".", pictures, false},        {"", pictures, false},
            // Paths: only the last component's extension counts.
            {"/home/u/x.jpg", pictures, true}, {"/photos.png/readme", pictures, false},
        };
        for (const auto &r : rows)
            QTest::newRow(r.name) << QString::fromLatin1(r.name) << r.list << r.listed;
    }
    void wholeEntriesOnly()
    {
        QFETCH(QString, name);
        QFETCH(QString, list);
        QFETCH(bool, listed);
        QCOMPARE(ExtensionInList(name, list), listed);
    }

    void listAsWritten()
    {
        // The list is compared as stored: an upper-case entry matches no name, whatever its case.
        QVERIFY(!ExtensionInList(QStringLiteral("x.CR2"), QStringLiteral(".CR2")));
        // Text before the first dot is no entry; an entry may hold other characters.
        QVERIFY(!ExtensionInList(QStringLiteral("x.cr2"), QStringLiteral("cr2.nef")));
        QVERIFY(ExtensionInList(QStringLiteral("x.nef"), QStringLiteral("cr2.nef")));
        QVERIFY(ExtensionInList(QStringLiteral("x.nef#raw"), QStringLiteral(".cr2.nef#raw")));
        QVERIFY(!ExtensionInList(QStringLiteral("x.nef"), QStringLiteral(".cr2.nef#raw")));
        QVERIFY(!ExtensionInList(QStringLiteral("x.jpg"), QString()));
    }
};

QTEST_APPLESS_MAIN(tst_ExtensionList)
#include "tst_extensionlist.moc"
