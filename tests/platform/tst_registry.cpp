/*
 * Checks that profile values survive a trip through the configuration file and that a window
 * placement survives a trip through its byte form. The tests share one temporary folder, which
 * init makes the configuration home before each of them, so they run in any order without seeing
 * each other's values. The placement tests work in memory alone: they encode, compare bytes at
 * fixed offsets, decode into a fresh object and encode again.
 */
#include "platform/registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;

class tst_Registry : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private slots:
    // Qt Test calls this before every test function. Setting the variable again also undoes the
    // relative path that profileLivesUnderXdgConfigHome leaves behind.
    void init()
    {
        QVERIFY(m_dir.isValid());
        QFile::remove(m_dir.filePath(QStringLiteral("Brenwick/Dovrane.conf")));
        qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
    }

    void profileLivesUnderXdgConfigHome()
    {
        QCOMPARE(profilePath(), m_dir.path() + QStringLiteral("/Brenwick/Dovrane.conf"));
        // A relative XDG_CONFIG_HOME is ignored, as the XDG rules say.
        qputenv("XDG_CONFIG_HOME", "relative/dir");
        QVERIFY(profilePath().endsWith(QStringLiteral("/.config/Brenwick/Dovrane.conf")));
        QVERIFY(profilePath().startsWith(u'/'));
    }

    void valuesRoundTripAndAbsentOnesGiveDefaults()
    {
        const QString section = QStringLiteral("Dovrane");
        // The defaults have to be read before the writes below, while init's removal still leaves
        // no file.
        QCOMPARE(GetProfileInt(section, QStringLiteral("Layout"), 7), 7);
        QVERIFY(GetProfileBinary(section, QStringLiteral("WP")).isEmpty());
        QVERIFY2(!QFile::exists(profilePath()), "reading must not create the profile");

        // The length is given because the blob holds zero bytes: without it the array would end
        // after the first byte.
        const QByteArray blob("\x2c\x00\x00\x00\xff\x01", 6);
        QVERIFY(WriteProfileBinary(section, QStringLiteral("WP"), blob));
        QVERIFY(WriteProfileInt(section, QStringLiteral("Layout"), 2));
        QCOMPARE(GetProfileBinary(section, QStringLiteral("WP")), blob);
        QCOMPARE(GetProfileInt(section, QStringLiteral("Layout"), 0), 2);

        // Reading the file directly shows that the values have reached the disk by now, which the
        // getters alone would not prove.
        QFile file(profilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY2(text.contains("[Dovrane]"), text.constData());
        QVERIFY2(text.contains("Layout=2"), text.constData());
    }

    void placementIsElevenLittleEndianFields()
    {
        WindowPlacement wp;
        wp.flags = WPF_RESTORETOMAXIMIZED;
        wp.showCmd = SW_SHOWMAXIMIZED;
        wp.setNormalRect(QRect(-1920, 20, 800, 600));
        const QByteArray bytes = wp.encode();
        QCOMPARE(bytes.size(), 44);
        QCOMPARE(bytes.left(12), QByteArray("\x2c\0\0\0\x02\0\0\0\x03\0\0\0", 12));
        QCOMPARE(bytes.mid(12, 4), QByteArray("\xff\xff\xff\xff", 4)); // minimised x: -1
        QCOMPARE(bytes.mid(28, 4), QByteArray("\x80\xf8\xff\xff", 4)); // left: -1920
        // The right edge is exclusive: -1920 + 800 = -1120, where QRect::right() would give -1121.
        QCOMPARE(bytes.mid(36, 4), QByteArray("\xa0\xfb\xff\xff", 4)); // right: -1120

        WindowPlacement back;
        QVERIFY(back.decode(bytes + QByteArray("extra")));
        QCOMPARE(back.length, 44u);
        QCOMPARE(back.flags, WPF_RESTORETOMAXIMIZED);
        QCOMPARE(back.showCmd, SW_SHOWMAXIMIZED);
        QCOMPARE(back.normalRect(), QRect(-1920, 20, 800, 600));
        QCOMPARE(back.encode(), bytes);

        WindowPlacement untouched;
        // One byte short of 44 must fail and leave every field as it was, whereas the five extra
        // bytes above are ignored.
        QVERIFY(!untouched.decode(bytes.left(43)));
        QCOMPARE(untouched.encode(), WindowPlacement().encode());
    }

    // A damaged profile may hold any numbers: the widest give a rectangle whose size and edges
    // still fit, far beyond any screen, instead of overflowing.
    void extremeRectanglesDoNotOverflow()
    {
        WindowPlacement wp;
        wp.left = INT32_MIN;
        wp.top = INT32_MIN;
        wp.right = INT32_MAX;
        wp.bottom = INT32_MAX;
        // The true width is 4294967295, which 32-bit subtraction would wrap to -1.
        const QRect r = wp.normalRect();
        QVERIFY(r.width() > 100000000 && r.height() > 100000000);
        QVERIFY(r.left() < -100000000 && r.right() > 100000000);
        // Inverted or empty edges are read as they are, and written back unchanged: the window that
        // opens from them takes a size of its own (PlaceOnScreens).
        wp.left = INT32_MAX;
        // Here the true difference is -4294967295, which would wrap to 1 and pass for a valid
        // width.
        wp.right = INT32_MIN;
        QVERIFY(wp.normalRect().width() < 0);
        WindowPlacement back;
        QVERIFY(back.decode(wp.encode()));
        QCOMPARE(back.encode(), wp.encode());
    }
};

QTEST_GUILESS_MAIN(tst_Registry)
#include "tst_registry.moc"
