/*
 * Checks how native file names, held as bytes, become QString and back, how case folding is
 * limited to A to Z, and how paths are joined. The round trip is driven by a table: each row goes
 * through fromNativeName and then toNativeName and must come back byte for byte, whether or not it
 * is valid UTF-8. The tests share no state.
 */
#include "platform/names.h"

#include <QTest>

class tst_Names : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << QByteArray("plain.txt");
        // The literal is split before the e because a hex escape takes in every hex digit that
        // follows it.
        QTest::newRow("utf8") << QByteArray("gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac \xf0\x9f\x98\x80");
        QTest::newRow("latin1 byte") << QByteArray("caf\xe9.txt");
        QTest::newRow("truncated sequence") << QByteArray("a\xe2\x82");
        // C0 AF carries the bits of 2F, the slash, so a decoder that accepted it would return one
        // byte instead of these two.
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf");
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80");
        QTest::newRow("above U+10FFFF") << QByteArray("\xf4\x90\x80\x80");
        QTest::newRow("newline backslash quote") << QByteArray("a\nb\\c\"d'");
        QTest::newRow("all high bytes") << [] { QByteArray b; for (int i = 0x80; i < 0x100; ++i) b.append(char(i)); return b; }();
    }
    void roundTrip()
    {
        QFETCH(QByteArray, bytes);
        QCOMPARE(platform::toNativeName(platform::fromNativeName(bytes)), bytes);
    }
    void undecodableBytesBecomeLoneSurrogates()
    {
        const QString s = platform::fromNativeName(QByteArray("caf\xe9"));
        QCOMPARE(s.size(), 4);
        // The byte E9 is kept as 0xDC00 + 0xE9, a low surrogate with no partner, which valid UTF-8
        // cannot produce.
        QCOMPARE(s.at(3).unicode(), char16_t(0xDCE9));
        QCOMPARE(platform::fromNativeName(QByteArray("\xc3\xa9")), u"\u00e9"_qs);
    }
    void foldsOnlyAtoZ()
    {
        QCOMPARE(platform::foldAZ(u"ABC xyz \u00c4\u0130"_qs), u"abc xyz \u00c4\u0130"_qs);
        // The underscore (5F) lies between A (41) and a (61), so this order holds only when
        // letters are folded to lower case.
        QVERIFY(platform::compareFoldedAZ(u"_temp"_qs, u"alpha"_qs) < 0);
        QVERIFY(platform::compareFoldedAZ(u"Zeta"_qs, u"alpha"_qs) > 0);
        QVERIFY(platform::equalsFoldedAZ(u"README"_qs, u"readme"_qs));
        QVERIFY(!platform::equalsFoldedAZ(u"\u00c4"_qs, u"\u00e4"_qs));
        QVERIFY(platform::compareFoldedAZ(u"ab"_qs, u"abc"_qs) < 0);
    }
    void joins()
    {
        QCOMPARE(platform::joinPath(u"/a/"_qs, u"b"_qs), u"/a/b"_qs);
        QCOMPARE(platform::joinPath(u"/a"_qs, u"b"_qs), u"/a/b"_qs);
        QCOMPARE(platform::joinPath(u"/"_qs, u"b"_qs), u"/b"_qs);
        QCOMPARE(platform::withTrailingSlash(u"/a"_qs), u"/a/"_qs);
        QCOMPARE(platform::withTrailingSlash(u"/"_qs), u"/"_qs);
    }
};

QTEST_APPLESS_MAIN(tst_Names)
#include "tst_names.moc"
