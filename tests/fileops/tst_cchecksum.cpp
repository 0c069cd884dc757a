/*
 * Tests the checksum dialog through its own controls while its modal loop runs. A test that opens
 * the dialog builds its DialogSteps before calling Run, because Run blocks; the steps wait for a
 * state, read or press controls and finally close the dialog, and the captured locals are compared
 * once Run has returned. File reads happen on a worker thread, and a replaced read function can
 * slow, hold or fail them to reach a chosen moment. Flags shared between that function and the
 * steps are atomic for this reason.
 */
#include "fileops/cchecksum.h"

#include "dialogsteps.h"
#include "platform/messagebox.h"

#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <unistd.h>

namespace {

// A copy of what the dialog shows at one moment, so it can be compared after the dialog is closed
// or destroyed. An Outcome that was never filled has empty strings and zeros.
struct Outcome
{
    QString caption, status, md5, sha1, speed, filename, button;
    int barMax = 0, barValue = 0;
};

Outcome readDialog(CChecksum &dlg)
{
    Outcome o;
    o.caption = dlg.windowTitle();
    o.status = control<QLabel>(&dlg, ID_CHECKSUM_STATUS)->text();
    o.md5 = control<QLineEdit>(&dlg, ID_CHECKSUM_MD5)->text();
    o.sha1 = control<QLineEdit>(&dlg, ID_CHECKSUM_SHA1)->text();
    o.speed = control<QLabel>(&dlg, ID_CHECKSUM_SPEED)->text();
    o.filename = control<QLineEdit>(&dlg, ID_CHECKSUM_FILENAME)->text();
    o.button = control<QPushButton>(&dlg, ID_CHECKSUM_OK)->text();
    o.barMax = control<QProgressBar>(&dlg, ID_CHECKSUM_PROGRESS)->maximum();
    o.barValue = control<QProgressBar>(&dlg, ID_CHECKSUM_PROGRESS)->value();
    return o;
}

// The button reads "Cancel" during a run and "OK" after it. The template text is "OK" as well, so
// the visibility test keeps a dialog that has not opened yet from counting as finished.
bool finished(CChecksum &dlg)
{
    return dlg.isVisible() && control<QPushButton>(&dlg, ID_CHECKSUM_OK)->text() == u"OK";
}

// Runs the dialog on path until it has finished, reads it (after one more timer tick), closes it.
Outcome runToEnd(const QString &path, platform::DigestReadFunction read = {})
{
    CChecksum dlg;
    dlg.SetReadFunction(std::move(read));
    Outcome o;
    // The steps hold references to dlg and o, so they are declared after both and destroyed before
    // them.
    DialogSteps steps({
        [&] { return finished(dlg); },
        [&] { QTest::qWait(120); o = readDialog(dlg); return true; },
        [&] { control<QPushButton>(&dlg, ID_CHECKSUM_OK)->click(); return true; },
    });
    // QCOMPARE needs a function returning void, so a wrong ending is only a warning here. If the
    // reading step never ran, the caller gets an empty Outcome and its own comparisons fail.
    const int result = dlg.Run(path);
    if (result != platform::IDOK || !steps.allDone())
        qWarning("dialog ended with %d", result);
    return o;
}

// The file is closed when f goes out of scope, so the data is written out before a dialog opens
// the path.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write(data);
}

// A sparse file of size zero bytes followed by tail.
void makeSparse(const QString &path, qint64 size, const QByteArray &tail = {})
{
    // resize() extends the file without writing data, and the tail goes after that, so the final
    // length is size plus the length of tail.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || !f.resize(size) || !f.seek(size) || f.write(tail) != tail.size())
        qFatal("cannot make %s", qPrintable(path));
}

// The dialog shows digests in upper case, while toHex() gives lower case.
QString hex(const QByteArray &data, QCryptographicHash::Algorithm a)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, a).toHex().toUpper());
}

} // namespace

// The slots share no state: each one that needs a file makes its own QTemporaryDir, which is
// deleted when the slot returns.
class tst_CChecksum : public QObject
{
    Q_OBJECT
private slots:
    void templateTexts()
    {
        // Run is not called, so these are the texts before any file is processed. "Error" and
        // "Speed" are placeholders that a run replaces; a successful one leaves the status empty.
        CChecksum dlg;
        QCOMPARE(dlg.windowTitle(), u"Dialog"_qs);
        QCOMPARE(control<QPushButton>(&dlg, ID_CHECKSUM_OK)->text(), u"OK"_qs);
        QCOMPARE(control<QPushButton>(&dlg, ID_CHECKSUM_COPY_CLIP)->text(), u"CopyClip"_qs);
        QCOMPARE(control<QLabel>(&dlg, ID_CHECKSUM_STATUS)->text(), u"Error"_qs);
        QCOMPARE(control<QLabel>(&dlg, ID_CHECKSUM_SPEED)->text(), u"Speed"_qs);
        for (int id : {ID_CHECKSUM_FILENAME, ID_CHECKSUM_MD5, ID_CHECKSUM_SHA1})
            QVERIFY(control<QLineEdit>(&dlg, id)->isReadOnly());
        QStringList labels;
        // The three fixed captions share the object name "-1", so they are fetched as a group and
        // compared in child order.
        for (QLabel *l : dlg.findChildren<QLabel *>(u"-1"_qs))
            labels << l->text();
        QCOMPARE(labels, (QStringList{u"Filename:"_qs, u"MD5 Checksum:"_qs, u"SHA-1 Checksum:"_qs}));
    }

    void speedText_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<quint64>("ms");
        QTest::addColumn<QString>("text");
        // 50 MiB over 2 s is 25 MiB/s. The number is padded to at least six characters, hence the
        // two spaces before 25.00 and the single one before 1000.00.
        QTest::newRow("50 MiB in 2 s") << qint64(50) * 1048576 << quint64(2000) << u"Speed:  25.00 MBytes/sec"_qs;
        QTest::newRow("512 KiB in 1 s") << qint64(524288) << quint64(1000) << QString();
        // The rate must be above 1 MiB/s for any text to appear; exactly 1 still gives an empty
        // string.
        QTest::newRow("exactly 1 MiB/s") << qint64(1048576) << quint64(1000) << QString();
        QTest::newRow("zero time counts 1 ms") << qint64(1048576) << quint64(0) << u"Speed: 1000.00 MBytes/sec"_qs;
        QTest::newRow("nothing yet") << qint64(0) << quint64(0) << QString();
    }
    void speedText()
    {
        QFETCH(qint64, bytes);
        QFETCH(quint64, ms);
        QFETCH(QString, text);
        QCOMPARE(CChecksum::SpeedText(bytes, ms), text);
    }

    void digestsAndReport()
    {
        QTemporaryDir dir;
        // The "%1" in the name proves that the report treats a path as plain text: filling in one
        // argument at a time would put the next value into the path.
        const QString path = dir.filePath(u"a %1 b.txt"_qs);
        // Three full blocks and five bytes make the last read a short one, which the digests must
        // still include.
        QByteArray data(3 * int(platform::kDigestBlockSize) + 5, 'q');
        writeFile(path, data);
        CChecksum dlg;
        Outcome o;
        QString clip;
        DialogSteps steps({
            [&] { return finished(dlg); },
            [&] {
                o = readDialog(dlg);
                control<QPushButton>(&dlg, ID_CHECKSUM_COPY_CLIP)->click();
                clip = QApplication::clipboard()->text();
                control<QPushButton>(&dlg, ID_CHECKSUM_OK)->click();
                return true;
            },
        });
        QCOMPARE(dlg.Run(path), int(platform::IDOK));
        QVERIFY(steps.allDone());
        QCOMPARE(o.filename, path);
        QCOMPARE(o.status, QString());
        QCOMPARE(o.md5, hex(data, QCryptographicHash::Md5));
        QCOMPARE(o.sha1, hex(data, QCryptographicHash::Sha1));
        QCOMPARE(clip, u"Filename: %1\nMD5: %2\nSHA-1: %3"_qs.arg(path, o.md5, o.sha1));
    }

    void emptyFile()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(u"e"_qs), QByteArray());
        const Outcome o = runToEnd(dir.filePath(u"e"_qs));
        // These are the well-known digests of zero bytes of input, so an empty file is a normal
        // result and not an error.
        QCOMPARE(o.md5, u"D41D8CD98F00B204E9800998ECF8427E"_qs);
        QCOMPARE(o.sha1, u"DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"_qs);
        QCOMPARE(o.caption, u"Dialog"_qs); // no percentage for an empty file
        QCOMPARE(o.speed, QString());
    }

    void errors_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("status");
        QTest::newRow("missing") << u"missing"_qs << u"Error: No such file or directory"_qs;
        QTest::newRow("folder") << u"folder"_qs << u"Error: Is a directory"_qs;
        // A named pipe without a writer would hold the worker, and the dialog with it, for good.
        QTest::newRow("named pipe") << u"pipe"_qs << u"Error: Not a regular file"_qs;
        QTest::newRow("read error") << u"readerror"_qs << u"Error: Input/output error"_qs;
    }
    void errors()
    {
        QFETCH(QString, what);
        QFETCH(QString, status);
        QTemporaryDir dir;
        QString path = dir.filePath(u"missing"_qs);
        platform::DigestReadFunction reader;
        if (what == u"folder") {
            path = dir.path();
        } else if (what == u"pipe") {
            path = dir.filePath(u"pipe"_qs);
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (what == u"readerror") {
            path = dir.filePath(u"f"_qs);
            writeFile(path, QByteArray(4 * int(platform::kDigestBlockSize), 'x'));
            // The first block is read normally and the second call fails, so the digests have
            // already taken in data when the error comes; the fields must stay empty all the same.
            // errno is set before returning -1 because the status text is derived from it.
            reader = [calls = 0](int fd, void *buffer, size_t size) mutable -> ssize_t {
                if (++calls > 1) {
                    errno = EIO;
                    return -1;
                }
                return ::read(fd, buffer, size);
            };
        }
        // For the other rows reader is empty, the same as leaving the argument out.
        const Outcome o = runToEnd(path, reader);
        QCOMPARE(o.status, status);
        QCOMPARE(o.md5, QString());
        QCOMPARE(o.sha1, QString());
        QCOMPARE(o.button, u"OK"_qs);
    }

    // Esc and the close box do nothing while the worker runs; the button cancels it, then closes.
    void cancelWhileReading()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"big"_qs);
        // 1 GiB with a delay on every read keeps the worker busy long enough for the steps to act
        // in the middle of the run.
        makeSparse(path, qint64(1) << 30);
        CChecksum dlg;
        // A slow disk: a block every millisecond, so the first ticks see a file part-way.
        dlg.SetReadFunction([](int fd, void *buffer, size_t size) -> ssize_t {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return ::read(fd, buffer, size);
        });
        QString clip;
        bool stayedOpen = false;
        Outcome o;
        DialogSteps steps({
            [&] { return dlg.windowTitle().startsWith(u"Processed"_qs); },
            [&] {
                QTest::keyClick(&dlg, Qt::Key_Escape);
                dlg.close();
                // Being visible is not enough: the button must also not read "OK" yet, which shows
                // that neither Esc nor close() ended the run. The click after this is what cancels
                // it.
                stayedOpen = dlg.isVisible() && !finished(dlg);
                control<QPushButton>(&dlg, ID_CHECKSUM_OK)->click();
                return true;
            },
            [&] { return finished(dlg); },
            [&] {
                o = readDialog(dlg);
                control<QPushButton>(&dlg, ID_CHECKSUM_COPY_CLIP)->click();
                clip = QApplication::clipboard()->text();
                QTest::keyClick(&dlg, Qt::Key_Escape); // closes now
                return true;
            },
        });
        // Leaving with Esc gives IDCANCEL, where the OK button gives IDOK.
        QCOMPARE(dlg.Run(path), int(platform::IDCANCEL));
        QVERIFY(steps.allDone());
        QVERIFY(stayedOpen);
        QCOMPARE(o.status, u"Checksum Cancelled"_qs);
        QCOMPARE(o.md5, QString());
        QCOMPARE(o.sha1, QString());
        // CopyClip still works after a cancel: the report keeps its labels and leaves the digests
        // blank.
        QCOMPARE(clip, u"Filename: %1\nMD5: \nSHA-1: "_qs.arg(path));
    }

    // Enter goes to the push button that has the focus: on CopyClip it copies, while the worker runs
    // and after it (the run is neither cancelled nor the dialog closed); on OK it closes at the end.
    void enterOnTheFocusedButton()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"f"_qs);
        const QByteArray data(4 * int(platform::kDigestBlockSize), 'k');
        writeFile(path, data);
        CChecksum dlg;
        // The reader holds after the first block until the test lets it go on.
        std::atomic<bool> go{false};
        // The first call passes, since the first step waits for a "Processed" caption. Later calls
        // wait for go, which stays true once set, so the rest of the file is then read without a
        // stop.
        dlg.SetReadFunction([&go, calls = 0](int fd, void *buffer, size_t size) mutable -> ssize_t {
            if (++calls > 1)
                while (!go)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return ::read(fd, buffer, size);
        });
        auto *copy = control<QPushButton>(&dlg, ID_CHECKSUM_COPY_CLIP);
        auto *ok = control<QPushButton>(&dlg, ID_CHECKSUM_OK);
        QString clipRunning, clipDone;
        bool keysLanded = true, runningAfterEnter = false, openAfterEnter = false;
        Outcome o;
        DialogSteps steps({
            [&] { return dlg.windowTitle().startsWith(u"Processed"_qs); },
            [&] {
                // Emptying the clipboard first means that any text found afterwards came from this
                // key press.
                QApplication::clipboard()->clear();
                // The &= keeps an earlier miss, so a single check at the end covers all three key
                // presses.
                keysLanded &= keyOnFocused(copy, Qt::Key_Return);
                clipRunning = QApplication::clipboard()->text();
                runningAfterEnter = dlg.isVisible() && ok->text() == u"Cancel";
                // The worker is released only after the state has been recorded; otherwise the run
                // could end first and the button would no longer read "Cancel".
                go = true;
                return true;
            },
            [&] { return finished(dlg); },
            [&] {
                o = readDialog(dlg);
                // Key_Enter is the keypad key and Key_Return the main one; between them the steps
                // cover both.
                keysLanded &= keyOnFocused(copy, Qt::Key_Enter);
                clipDone = QApplication::clipboard()->text();
                openAfterEnter = dlg.isVisible();
                keysLanded &= keyOnFocused(ok, Qt::Key_Return);
                return true;
            },
        });
        QCOMPARE(dlg.Run(path), int(platform::IDOK));
        QVERIFY(steps.allDone());
        QVERIFY(keysLanded);
        QCOMPARE(clipRunning, u"Filename: %1\nMD5: \nSHA-1: "_qs.arg(path));
        QVERIFY(runningAfterEnter);
        QCOMPARE(o.status, QString());
        QCOMPARE(o.md5, hex(data, QCryptographicHash::Md5));
        QVERIFY(openAfterEnter);
        QCOMPARE(clipDone, u"Filename: %1\nMD5: %2\nSHA-1: %3"_qs.arg(path, o.md5, o.sha1));
    }

    // A cancel that lands after the last block, while the end of the file is being read, is a cancel:
    // no digests beside "Checksum Cancelled".
    void cancelAfterTheLastBlock()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"f"_qs);
        writeFile(path, QByteArray(2 * int(platform::kDigestBlockSize), 'c'));
        CChecksum dlg;
        // A handshake between two threads: the worker sets atEnd when it reaches the end of the
        // file and waits there, and the step sets cancelled to let it go on.
        std::atomic<bool> atEnd{false}, cancelled{false};
        dlg.SetReadFunction([&](int fd, void *buffer, size_t size) -> ssize_t {
            const ssize_t n = ::read(fd, buffer, size);
            // read() returns 0 only once both blocks have been delivered, so the worker is held
            // with all the data read but the end not yet reported.
            if (n == 0) {
                atEnd = true;
                while (!cancelled)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return n;
        });
        Outcome o;
        bool keyLanded = false;
        DialogSteps steps({
            [&] { return atEnd.load(); },
            [&] {
                keyLanded = keyOnFocused(control<QPushButton>(&dlg, ID_CHECKSUM_OK), Qt::Key_Return);
                // Set after the key press has been handled, so the cancel is in place before the
                // final read returns.
                cancelled = true;
                return true;
            },
            [&] { return finished(dlg); },
            [&] { o = readDialog(dlg); dlg.close(); return true; },
        });
        // Closing with close() after the run gives IDOK, unlike Esc in cancelWhileReading.
        QCOMPARE(dlg.Run(path), int(platform::IDOK));
        QVERIFY(steps.allDone());
        QVERIFY(keyLanded);
        QCOMPARE(o.status, u"Checksum Cancelled"_qs);
        QCOMPARE(o.md5, QString());
        QCOMPARE(o.sha1, QString());
    }

    // Over 2 GiB: percentages and the bar cover the whole size (a sparse file, so the disk stays free).
    void largeSparseFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"sparse"_qs);
        // 2147483648 zero bytes and one "x" make a size beyond the signed 32-bit maximum of
        // 2147483647.
        makeSparse(path, qint64(1) << 31, "x");
        const Outcome o = runToEnd(path);
        // The digests are constants because hex() would need the whole content in memory.
        QCOMPARE(o.md5, u"7CEB059E26D93F05E840ABDBA767CB60"_qs);
        QCOMPARE(o.sha1, u"9822F8610A6E5BD5C407654E002E88998B76EC1A"_qs);
        QCOMPARE(o.caption, u"Processed  100.0 %"_qs);
        // The bar counts in thousandths of the file, so 1000 matches the 100.0 % in the caption.
        // The speed varies by machine, so only its prefix is checked.
        QCOMPARE(o.barMax, 1000);
        QCOMPARE(o.barValue, 1000);
        QVERIFY(o.speed.startsWith(u"Speed: "_qs));
    }
};

// Supplies a main() with a QApplication, which the widgets, the focus calls and the clipboard
// need.
QTEST_MAIN(tst_CChecksum)
#include "tst_cchecksum.moc"
