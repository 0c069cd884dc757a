/*
 * Checks the text and number helpers against fixed expected strings, and the folder picker by
 * driving a real QFileDialog. The formatting tests are plain calls compared with literals. The
 * picker test works from inside the modal dialog: a callback is set up first, BrowseForFolder then
 * blocks while the callback records the dialog's state and ends it, and the comparisons run after
 * it returns. File time results depend on the process time zone, which is therefore set before
 * each group of them.
 */
#include "core/framefonts.h"
#include "core/texthelpers.h"

#include "common/whenmodal.h"

#include <QDir>
#include <QAbstractItemView>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstdlib>
#include <ctime>

class tst_TextHelpers : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
private slots:
    void formatSize_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("text");
        // The text doubles as the row name. Unit and decimals are picked before rounding: 1048575
        // is still KB and rounds to 1024KB, and 10485759 is just under 10 MB, so it keeps two
        // decimals and reads 10.00MB. Exact multiples such as 1024 drop the decimals, and negative
        // sizes count as 0.
        const struct { qint64 n; const char *t; } rows[] = {
            {0, "0 Bytes"}, {1, "1 Bytes"}, {1023, "1023 Bytes"}, {1024, "1KB"}, {1536, "1.50KB"},
            {10000, "9.77KB"}, {101888, "99.5KB"}, {102400, "100KB"}, {1048575, "1024KB"},
            {1048576, "1MB"}, {5000000, "4.77MB"}, {10485759, "10.00MB"}, {123456789, "118MB"},
            {1234567890, "1.15GB"}, {2147483648LL, "2GB"}, {1000000000000LL, "931GB"},
            {9223372036854775807LL, "8.00EB"}, {-5, "0 Bytes"},
        };
        for (const auto &r : rows)
            QTest::newRow(r.t) << r.n << QString::fromLatin1(r.t);
    }
    void formatSize()
    {
        QFETCH(qint64, n);
        QFETCH(QString, text);
        QCOMPARE(FormatSize(n), text);
    }
    void formatInt()
    {
        QCOMPARE(FormatInt(0), u"0"_qs);
        QCOMPARE(FormatInt(999), u"999"_qs);
        QCOMPARE(FormatInt(1000), u"1,000"_qs);
        QCOMPARE(FormatInt(1234567), u"1,234,567"_qs);
        QCOMPARE(FormatInt64(100), u"100"_qs);
        QCOMPARE(FormatInt64(100000), u"100,000"_qs);
        QCOMPARE(FormatInt64(1234567890123LL), u"1,234,567,890,123"_qs);
    }
    void formatFileTime()
    {
        // The C library keeps the zone it has read, so tzset() must follow each change of TZ.
        qputenv("TZ", "UTC");
        tzset();
        QCOMPARE(FormatFileTime(1000000000), u"2001-09-09 01:46:40"_qs);
        QCOMPARE(FormatFileTime(0), u"1970-01-01 00:00:00"_qs);
        QCOMPARE(FormatFileTime(-1), QString());
        // This is the last second accepted; one more gives an empty string, as does a negative
        // time.
        QCOMPARE(FormatFileTime(32535244799LL), u"3001-01-01 07:59:59"_qs);
        QCOMPARE(FormatFileTime(32535244800LL), QString());
        // EST5 is five hours behind UTC, so time 0 falls at 19:00 on the day before. The setting
        // outlasts this test.
        qputenv("TZ", "EST5");
        tzset();
        QCOMPARE(FormatFileTime(0), u"1969-12-31 19:00:00"_qs);
    }
    void errorText()
    {
        QCOMPARE(ErrorText(EACCES), u"Permission denied"_qs);
        QCOMPARE(ErrorText(ENOENT), u"No such file or directory"_qs);
        // An unknown code is shown in hex, then its low 16 bits in decimal: 0x1234 is 4660.
        QCOMPARE(ErrorText(int(0xE0001234u)), u"Unknown error code e0001234 (4660)"_qs);
    }
    // The picker opens at the start folder, handed to it without the folder's closing '/' and the
    // root as it is, with the title, over its owner; the folder chosen comes back as the picker
    // gives it, a cancelled picker gives nothing.
    void browseForFolder_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("handed");
        QTest::addColumn<QString>("choose"); // empty: cancel
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir().mkpath(m_dir.filePath(u"a/b"_qs)));
        const QString a = m_dir.filePath(u"a"_qs), b = m_dir.filePath(u"a/b"_qs);
        QTest::newRow("folder path") << a + u'/' << a << b;
        QTest::newRow("without its closing /") << a << a << QString();
        QTest::newRow("the root") << u"/"_qs << u"/"_qs << a;
        QTest::newRow("a folder under the root") << u"/tmp/"_qs << u"/tmp"_qs << m_dir.path();
    }
    void browseForFolder()
    {
        QFETCH(QString, start);
        QFETCH(QString, handed);
        QFETCH(QString, choose);
        QWidget owner;
        QString title, openedAt, handedWhileShown;
        QWidget *parent = nullptr;
        // This must come before BrowseForFolder, which does not return until the picker is closed.
        // The dialog's state is copied to locals for the checks that follow.
        whenModal<QFileDialog>([&](QFileDialog *f) {
            title = f->windowTitle();
            parent = f->parentWidget();
            openedAt = f->directory().absolutePath();
            handedWhileShown = g_BrowseStartFolder;
            if (choose.isEmpty()) {
                f->reject();
                return;
            }
            // As a person does it: into the folder, nothing picked inside it, then OK, which takes
            // the folder shown. All at once, before the picker's own file list can select anything.
            f->setDirectory(choose);
            if (auto *list = f->findChild<QAbstractItemView *>(u"listView"_qs))
                list->clearSelection();
            if (auto *name = f->findChild<QLineEdit *>(u"fileNameEdit"_qs))
                name->clear();
            // QFileDialog makes accept() protected, so it is invoked by name; the direct
            // connection runs it before the callback returns.
            QMetaObject::invokeMethod(f, "accept", Qt::DirectConnection);
        });
        QCOMPARE(BrowseForFolder(&owner, u"Browse for Folder:"_qs, start), choose);
        QCOMPARE(title, u"Browse for Folder:"_qs);
        QCOMPARE(parent, &owner);
        QCOMPARE(handedWhileShown, handed);
        QCOMPARE(g_BrowseStartFolder, handed);
        QCOMPARE(openedAt, handed);
    }

    void mulDiv()
    {
        // Results round to nearest: 96 * 80 / 720 is 10.67 and gives 11, while 96 * 100 / 720 is
        // 13.33 and gives 13.
        QCOMPARE(MulDiv(96, 80, 720), 11);
        QCOMPARE(MulDiv(96, 90, 720), 12);
        QCOMPARE(MulDiv(96, 100, 720), 13);
        QCOMPARE(MulDiv(120, 90, 720), 15);
        QCOMPARE(MulDiv(144, 90, 720), 18);
        QCOMPARE(MulDiv(96, 2147483647, 720), 286331153); // no 32-bit overflow in the product
        // A zero divisor yields -1 instead of a division fault; halves round away from zero, so
        // -1.5 becomes -2.
        QCOMPARE(MulDiv(1, 1, 0), -1);
        QCOMPARE(MulDiv(-3, 1, 2), -2);
    }
};

QTEST_MAIN(tst_TextHelpers)
#include "tst_texthelpers.moc"
