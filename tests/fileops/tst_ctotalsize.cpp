#include "fileops/ctotalsize.h"

#include "dialogsteps.h"
#include "platform/messagebox.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

struct Outcome
{
    QString heading, folder, folders, files, bytes, button;
};

Outcome readDialog(CTotalSize &dlg)
{
    // The values fill Outcome by position, so their order must match the order of its fields.
    return {control<QGroupBox>(&dlg, ID_TOTALSIZE_HEADING)->title(), control<QLabel>(&dlg, ID_TOTALSIZE_FOLDER)->text(),
            control<QLabel>(&dlg, ID_TOTALSIZE_FOLDERS)->text(), control<QLabel>(&dlg, ID_TOTALSIZE_FILES)->text(),
            control<QLabel>(&dlg, ID_TOTALSIZE_BYTES)->text(), control<QPushButton>(&dlg, ID_TOTALSIZE_CANCEL)->text()};
}

Outcome runToEnd(const QString &folder, const FileRecordArray &items)
{
    CTotalSize dlg;
    Outcome o;
    // The texts are read before the click, because the click closes the dialog. Before the scan
    // has finished the same button would cancel it, so the first step waits for that state.
    DialogSteps steps({
        [&] { return dlg.CurrentState() == CTotalSize::STATE_FINISHED; },
        [&] { o = readDialog(dlg); control<QPushButton>(&dlg, ID_TOTALSIZE_CANCEL)->click(); return true; },
    });
    dlg.Run(folder, &items);
    return o;
}

// Notes the text of a label each time it is painted.
class PaintedTexts : public QObject
{
public:
    PaintedTexts(QLabel *label, QStringList &texts) : m_label(label), m_texts(texts) { label->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && (m_texts.isEmpty() || m_texts.last() != m_label->text()))
            m_texts << m_label->text();
        return false;
    }

private:
    QLabel *m_label;
    QStringList &m_texts;
};

void makeFile(const QString &path, qint64 size)
{
    // Creates missing parent folders, so a test can build a tree from file paths alone. The size
    // is set by resize without writing data, which keeps even a 5 GiB file cheap.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || !f.resize(size))
        qFatal("cannot make %s", qPrintable(path));
}

} // namespace

class tst_CTotalSize : public QObject
{
    Q_OBJECT
private slots:
    void templateTexts()
    {
        CTotalSize dlg;
        QCOMPARE(dlg.windowTitle(), u"Total Size"_qs);
        const Outcome o = readDialog(dlg);
        QCOMPARE(o.heading, u"Scanning:"_qs);
        QCOMPARE(o.button, u"Cancel"_qs);
        // A placeholder from the template, shown until a scan puts a count there.
        QCOMPARE(o.folders, u"."_qs);
        QCOMPARE(control<QLabel>(&dlg, ID_TOTALSIZE_FOLDERS_LABEL)->text(), u"Folders:"_qs);
        QCOMPARE(control<QLabel>(&dlg, ID_TOTALSIZE_FILES_LABEL)->text(), u"Files:"_qs);
        QCOMPARE(control<QLabel>(&dlg, ID_TOTALSIZE_BYTES_LABEL)->text(), u"Bytes:"_qs);
        QCOMPARE(control<QGroupBox>(&dlg, -1)->title(), u"Statistics:"_qs);
    }

    void wholeFolder()
    {
        QTemporaryDir dir;
        const QString root = dir.path() + u'/';
        for (int i = 0; i < 3; ++i)
            makeFile(root + u"a/f%1"_qs.arg(i), 1000);
        for (int i = 0; i < 4; ++i)
            makeFile(root + u"b/g%1"_qs.arg(i), 1);
        const Outcome o = runToEnd(root, {});
        QCOMPARE(o.heading, u"Completed:"_qs);
        QCOMPARE(o.folder, root);
        // The scanned folder itself counts: root, a and b. The bytes are 3 * 1000 + 4 * 1 = 3004.
        QCOMPARE(o.folders, u"3"_qs);
        QCOMPARE(o.files, u"7"_qs);
        QCOMPARE(o.bytes, u"3,004"_qs);
        QCOMPARE(o.button, u"OK"_qs);
    }

    // Links are counted as the entries they are: a cycle cannot loop and nothing is counted twice.
    // A folder that cannot be listed adds nothing below itself.
    void linksAndUnreadable()
    {
        QTemporaryDir dir;
        const QString root = dir.path() + u'/';
        makeFile(root + u"sub/f"_qs, 10);
        makeFile(root + u"huge"_qs, qint64(5) << 30); // sparse
        QVERIFY(QFile::link(u".."_qs, root + u"sub/up"_qs));   // a cycle back to the top
        QVERIFY(QFile::link(u"sub/f"_qs, root + u"tofile"_qs));
        QVERIFY(QFile::link(u"sub"_qs, root + u"tosub"_qs));
        // A link's size is the length of its target text: 2 for "..", 5 for "sub/f" and 3 for
        // "sub". With 10 for f and 5368709120 for huge, this gives 5368709140.
        qint64 expectedBytes = 10 + (qint64(5) << 30) + 2 + 5 + 3;
        // The folders are root and sub. The files are f, huge and the three links, even those that
        // point to folders.
        int expectedFolders = 2, expectedFiles = 5;
        // Root can list a folder whatever its permissions, so this part is left out for user id 0.
        // Otherwise locked counts as one folder, while the file inside and its 77 bytes stay
        // uncounted.
        if (geteuid() != 0) {
            makeFile(root + u"locked/inside"_qs, 77);
            QVERIFY(QFile::setPermissions(root + u"locked"_qs, QFileDevice::Permissions()));
            expectedFolders += 1;
        }
        const Outcome o = runToEnd(root, {});
        // Permissions are restored before the comparisons, since a failed QCOMPARE returns at once
        // and the temporary folder could then not be removed. Where locked was not made, the call
        // simply fails and its result is ignored.
        QFile::setPermissions(root + u"locked"_qs, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(o.folders, QString::number(expectedFolders));
        QCOMPARE(o.files, QString::number(expectedFiles));
        QCOMPARE(o.bytes, u"5,368,709,140"_qs);
        QCOMPARE(QString(o.bytes).remove(u','), QString::number(expectedBytes));
    }

    void selection()
    {
        QTemporaryDir dir;
        const QString root = dir.path() + u'/';
        makeFile(root + u"d1/x"_qs, 5);
        makeFile(root + u"d1/s/y"_qs, 6);
        QVERIFY(QDir().mkpath(root + u"d2"_qs));
        QVERIFY(QFile::link(u"d1"_qs, root + u"link"_qs));
        // The file's size comes from its record: it is not looked at again.
        const FileRecordArray items{{u"d1"_qs, 0, 0, true},
                                    {u"gone"_qs, 0, 0, true},
                                    {u"link"_qs, 0, 0, true}, // a link that the list shows as a folder is not entered
                                    {u"file.bin"_qs, 123, 0, false},
                                    {u"d2"_qs, 0, 0, true}};
        const Outcome o = runToEnd(root, items);
        QCOMPARE(o.heading, u"Completed selected items in:"_qs);
        QCOMPARE(o.folder, root);
        // The root is not counted for a selection. A record marked as a folder counts as one even
        // when it is missing on disk, like gone, or is a link.
        QCOMPARE(o.folders, u"5"_qs); // d1, s, gone, link, d2
        QCOMPARE(o.files, u"3"_qs);
        // 5 for x, 6 for y and 123 from the record of file.bin; link adds no bytes.
        QCOMPARE(o.bytes, u"134"_qs);
    }

    // The scan runs without the dialog's keys: Esc and Enter on the focused button do nothing, while
    // a click stops it. After the scan Enter on the focused button presses it, which closes.
    void cancel()
    {
        QTemporaryDir dir;
        const QString root = dir.path() + u'/';
        // Enough files that the scan lets the steps in many times before it ends.
        const int total = 10000;
        for (int i = 0; i < total; ++i)
            makeFile(root + u"f%1"_qs.arg(i), 1);
        CTotalSize dlg;
        auto *button = control<QPushButton>(&dlg, ID_TOTALSIZE_CANCEL);
        Outcome o;
        bool keysIgnored = false, keysLanded = true, entered = false, stillOpen = false;
        DialogSteps steps({
            [&] {
                if (dlg.CurrentState() != CTotalSize::STATE_SCANNING)
                    return false;
                keysLanded &= keyOnFocused(button, Qt::Key_Escape);
                keysLanded &= keyOnFocused(button, Qt::Key_Return);
                keysLanded &= keyOnFocused(button, Qt::Key_Enter);
                keysIgnored = dlg.CurrentState() == CTotalSize::STATE_SCANNING;
                button->click();
                return true;
            },
            [&] { return dlg.CurrentState() == CTotalSize::STATE_FINISHED; },
            [&] { o = readDialog(dlg); keysLanded &= keyOnFocused(button, Qt::Key_Return); return entered = true; },
            [&] { stillOpen = true; button->click(); return true; }, // only when Enter did not close it
        });
        QCOMPARE(dlg.Run(root, nullptr), int(platform::IDCANCEL));
        QVERIFY(entered);
        QVERIFY(keysLanded);
        QVERIFY(keysIgnored);
        QCOMPARE(o.heading, u"Aborted:"_qs);
        QCOMPARE(o.button, u"OK"_qs);
        // Stopped part way, where it let the click in: after a multiple of 250 files, each of one byte.
        bool counted = false;
        const int files = QString(o.files).remove(u',').toInt(&counted);
        QVERIFY2(counted && files > 0 && files < total && files % 250 == 0, qPrintable(o.files));
        QCOMPARE(o.bytes, o.files);
        QCOMPARE(o.folders, u"1"_qs);
        QVERIFY(!stillOpen);
    }

    // The folder being scanned is shown while its path is shorter than 50 characters: one of 49 is,
    // one of 50 is not (the line keeps what it showed before). The scan lets the dialog paint after each
    // entry while no file has been counted, so each folder's turn is seen as it is painted.
    void scannedPathShownBelowFiftyCharacters()
    {
        QTemporaryDir dir;
        const QString root = dir.path() + u'/';
        if (root.size() >= 45)
            QSKIP("the temporary folder's path is too long for paths of 49 characters below it");
        const QString shown = root + QString(48 - root.size(), u'a') + u'/';
        const QString hidden = root + QString(49 - root.size(), u'b') + u'/';
        QCOMPARE(shown.size(), 49);
        QCOMPARE(hidden.size(), 50);
        QVERIFY(QDir().mkpath(shown + u"x"_qs) && QDir().mkpath(hidden + u"y"_qs));
        CTotalSize dlg;
        auto *line = control<QLabel>(&dlg, ID_TOTALSIZE_FOLDER);
        QStringList painted;
        PaintedTexts recorder(line, painted);
        DialogSteps steps({
            [&] { return dlg.CurrentState() == CTotalSize::STATE_FINISHED; },
            [&] { control<QPushButton>(&dlg, ID_TOTALSIZE_CANCEL)->click(); return true; },
        });
        dlg.Run(root, nullptr);
        QVERIFY2(painted.contains(root) && painted.contains(shown), qPrintable(painted.join(u'|')));
        QVERIFY2(!painted.contains(hidden) && !painted.contains(hidden + u"y/"_qs) && !painted.contains(shown + u"x/"_qs),
                 qPrintable(painted.join(u'|')));
    }

    // After a completed scan Enter on the focused button closes the dialog, as a click does.
    void enterClosesAfterTheScan()
    {
        QTemporaryDir dir;
        makeFile(dir.filePath(u"f"_qs), 3);
        CTotalSize dlg;
        Outcome o;
        bool keyLanded = false, entered = false, stillOpen = false;
        DialogSteps steps({
            [&] { return dlg.CurrentState() == CTotalSize::STATE_FINISHED; },
            [&] {
                o = readDialog(dlg);
                keyLanded = keyOnFocused(control<QPushButton>(&dlg, ID_TOTALSIZE_CANCEL), Qt::Key_Return);
                return entered = true;
            },
            [&] { stillOpen = true; dlg.close(); return true; }, // only when Enter did not close it
        });
        QCOMPARE(dlg.Run(dir.path() + u'/', nullptr), int(platform::IDCANCEL));
        QVERIFY(entered);
        QVERIFY(keyLanded);
        QCOMPARE(o.heading, u"Completed:"_qs);
        QVERIFY(!stillOpen);
    }
};

QTEST_MAIN(tst_CTotalSize)
#include "tst_ctotalsize.moc"
