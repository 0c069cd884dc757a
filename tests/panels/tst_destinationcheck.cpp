/*
 * Checks the verdict CheckDestination gives when selected items, or the current folder itself, are
 * sent to a destination: None, Same or Inside. One small folder tree is built on disk before the
 * first case, because links, dots and names that do not exist yet have to be resolved against real
 * folders. Each data row then gives a current folder, a selection and a destination, which the
 * test turns into full paths and records for a single call. The cases share that tree and only
 * read it, so their order does not matter.
 */
#include "panels/destinationcheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// Data columns and QFETCH carry their values through Qt's meta-type system, which this registers
// the verdict with.
Q_DECLARE_METATYPE(DestVerdict)

class tst_DestinationCheck : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_tmp;
    QString m_root; // resolved, ending with '/'

private slots:
    void initTestCase()
    {
        // The temporary folder may itself be reached through a link; starting from its resolved
        // path leaves Alias as the one link the cases mean to test.
        m_root = QDir(m_tmp.path()).canonicalPath() + u'/';
        QVERIFY(QDir().mkpath(m_root + QStringLiteral("Data/Sub/Deep")));
        QVERIFY(QDir().mkpath(m_root + QStringLiteral("Data/Other")));
        QVERIFY(QDir().mkpath(m_root + QStringLiteral("Elsewhere")));
        QVERIFY(QDir().mkpath(m_root + QStringLiteral("Vol/Photos")));
        // A volume root has no folder above it: a copy of it under a relative name lies within it.
        qputenv("DOVRANE_VOLUMES", (m_root + QStringLiteral("Vol")).toUtf8());
        // A second way into Data.
        QCOMPARE(symlink((m_root + QStringLiteral("Data")).toUtf8().constData(),
                         (m_root + QStringLiteral("Alias")).toUtf8().constData()), 0);
    }

    void verdicts_data()
    {
        // Relative to m_root and ending with a slash. With an empty folders list this folder is
        // itself the source.
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("folders"); // selected folder names; "f:" marks a file
        // Taken below m_root, unless it starts with "@": then the rest is passed on as a relative
        // name.
        QTest::addColumn<QString>("destination");
        QTest::addColumn<DestVerdict>("verdict");
        const QString data = QStringLiteral("Data/");
        QTest::newRow("folder into its subfolder") << data << QStringList{"Sub"} << "Data/Sub/Deep/" << DestVerdict::Inside;
        QTest::newRow("folder to its own folder") << data << QStringList{"Sub"} << "Data/" << DestVerdict::Same;
        QTest::newRow("folder elsewhere") << data << QStringList{"Sub"} << "Elsewhere/" << DestVerdict::None;
        QTest::newRow("case differs") << data << QStringList{"Sub"} << "DATA/" << DestVerdict::None;
        // The destination is the current folder, yet a selection without folders gets no
        // objection.
        QTest::newRow("files only, same folder") << data << QStringList{"f:a.txt"} << "Data/" << DestVerdict::None;
        // One offending folder is enough: Deep lies in Sub, though not in Other.
        QTest::newRow("first inside, second not") << data << QStringList{"Sub", "Other"} << "Data/Sub/Deep/"
                                                  << DestVerdict::Inside;
        QTest::newRow("folder mode into itself") << "Data/Sub/" << QStringList{} << "Data/Sub/Deep/" << DestVerdict::Inside;
        QTest::newRow("folder mode onto itself") << "Data/Sub/" << QStringList{} << "Data/Sub/" << DestVerdict::Same;
        QTest::newRow("folder mode elsewhere") << "Data/Sub/" << QStringList{} << "Elsewhere/" << DestVerdict::None;
        // Other spellings of the same folders.
        QTest::newRow("through a link, inside") << data << QStringList{"Sub"} << "Alias/Sub/Deep/" << DestVerdict::Inside;
        QTest::newRow("through a link, same") << data << QStringList{"Sub"} << "Alias/" << DestVerdict::Same;
        QTest::newRow("double slash and dot") << data << QStringList{"Sub"} << "Data//Sub/./Deep/" << DestVerdict::Inside;
        // Comes down to Data/Sub/New, which does not exist but would lie in Sub.
        QTest::newRow("dot dot") << data << QStringList{"Sub"} << "Data/Other/../Sub/New/" << DestVerdict::Inside;
        QTest::newRow("not yet there, inside") << data << QStringList{"Sub"} << "Data/Sub/Deep/New/Newer/" << DestVerdict::Inside;
        QTest::newRow("without final slash") << data << QStringList{"Sub"} << "Data/Sub/Deep" << DestVerdict::Inside;
        QTest::newRow("same, no final slash") << data << QStringList{"Sub"} << "Data" << DestVerdict::Same;
        QTest::newRow("relative inside") << data << QStringList{"Sub"} << "@Sub/Deep/" << DestVerdict::Inside;
        // A relative name puts the copy where the engine does: one item beside itself, several in a
        // new folder of the current folder, the current folder itself beside it.
        QTest::newRow("relative, one folder beside itself") << data << QStringList{"Sub"} << "@SubCopy" << DestVerdict::None;
        QTest::newRow("relative, one folder onto itself") << data << QStringList{"Sub"} << "@Sub" << DestVerdict::Same;
        // With two items Sub names the folder that receives them, so Sub would land in
        // Data/Sub/Sub, within itself.
        QTest::newRow("relative, several into the folder") << data << QStringList{"Sub", "f:a.txt"} << "@Sub"
                                                           << DestVerdict::Inside;
        // The name counts from Data, the folder above the source, and gives Data/InnerCopy.
        QTest::newRow("folder mode relative, beside it") << "Data/Sub/" << QStringList{} << "@InnerCopy" << DestVerdict::None;
        QTest::newRow("folder mode relative, onto itself") << "Data/Sub/" << QStringList{} << "@Sub" << DestVerdict::Same;
        QTest::newRow("folder mode relative, inside") << "Data/Sub/" << QStringList{} << "@Sub/Deep/InnerCopy"
                                                      << DestVerdict::Inside;
        QTest::newRow("folder mode relative, volume root") << "Vol/" << QStringList{} << "@Photos" << DestVerdict::Inside;
        // Data/SubMarine begins with the text Data/Sub, so a comparison that ignored the slash
        // would answer Inside.
        QTest::newRow("prefix is no parent") << data << QStringList{"Sub"} << "Data/SubMarine/" << DestVerdict::None;
    }
    void verdicts()
    {
        QFETCH(QString, current);
        QFETCH(QStringList, folders);
        QFETCH(QString, destination);
        QFETCH(DestVerdict, verdict);
        FileRecordArray selection;
        for (const QString &f : folders) {
            tagLSFILNFO r;
            r.bIsDir = !f.startsWith(QStringLiteral("f:"));
            // Drops the two-character mark: "f:a.txt" becomes a.txt, a record with no file behind
            // it on disk.
            r.strName = r.bIsDir ? f : f.mid(2);
            selection << r;
        }
        const QString dest = destination.startsWith(u'@') ? destination.mid(1) : m_root + destination;
        QCOMPARE(CheckDestination(m_root + current, selection, dest), verdict);
    }
};

QTEST_MAIN(tst_DestinationCheck)
#include "tst_destinationcheck.moc"
