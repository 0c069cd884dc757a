/*
 * Tests the way from the bytes of a settings file to the global settings: reading lines, splitting
 * them into a keyword and three values, applying them, and finding the file on disk. Most tests
 * hand bytes to the parser through an in-memory FILE, then compare a text snapshot of the globals
 * with the defaults plus the expected changes. Because the settings are globals, a test has to
 * call ResetSettings before it applies anything, and cleanup resets them again for the next one.
 * The tests of LoadSettings also redirect the current folder and the environment to temporary
 * folders.
 */
#include "core/settings.h"

#include "platform/messagebox.h"
#include "platform/names.h"

#include <QDir>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace {

using State = QMap<QString, QString>;

// Every global as text, so that a test compares the whole state and notices a stray change.
State describe()
{
    State s;
    s[u"fontface"_qs] = g_SettingsFontFace;
    s[u"fontweight"_qs] = QString::number(g_SettingsFontWeight);
    s[u"drivebarfont"_qs] = QString::number(g_SettingsDriveBarFont);
    s[u"navbarfont"_qs] = QString::number(g_SettingsNavBarFont);
    s[u"treelistfont"_qs] = QString::number(g_SettingsTreeListFont);
    s[u"statusbarfont"_qs] = QString::number(g_SettingsStatusBarFont);
    s[u"dialogsfont"_qs] = QString::number(g_SettingsDialogsFont);
    s[u"customcontextmenu"_qs] = QString::number(g_SettingsCustomContextMenu);
    s[u"leftpanel"_qs] = g_SettingsLeftPanel;
    s[u"rightpanel"_qs] = g_SettingsRightPanel;
    // Red is in the lowest byte and blue in the highest, so the values 250, 250, 240 print as
    // f0fafa.
    s[u"backcolor"_qs] = QString::asprintf("%06x", g_SettingsBackColor);
    s[u"forecolor"_qs] = QString::asprintf("%06x", g_SettingsForeColor);
    s[u"rawfiles"_qs] = g_SettingsRawFiles;
    s[u"imagesize"_qs] = QString::number(g_SettingsImageSize);
    // Entries are keyed by their index, so an extra, missing or reordered entry changes the map.
    // The text is action, label and program, with '|' between them.
    for (qsizetype i = 0; i < g_MenuItems.size(); ++i) {
        const tagLSMENUITEM &m = g_MenuItems[i];
        s[u"menu%1"_qs.arg(i)] = u"%1|%2|%3"_qs.arg(m.nAction).arg(m.strText, m.strProgram);
    }
    // A bound key holds the index of its menu entry. Unbound keys are left out of the map, so a
    // test states only the bindings it expects, and an unexpected one still shows up as an extra
    // key.
    for (int k = 1; k < 20; ++k)
        if (g_SettingsFKeyItems[k] != FKEY_UNBOUND)
            s[u"F%1"_qs.arg(k)] = QString::number(g_SettingsFKeyItems[k]);
    return s;
}

// Resets the globals as a side effect. Callers take the result as the base of an expected state
// and overwrite the entries that a file should change.
State defaults()
{
    ResetSettings();
    return describe();
}

// Feeds bytes through the reader, splitter and applier as the settings file would be.
void applyBytes(const QByteArray &bytes)
{
    // fmemopen works on the buffer it is given and wants it writable, so the bytes are copied, and
    // the copy has to outlive the stream. Nothing is reset here: repeated calls add up, as lines
    // of one file would.
    QByteArray copy = bytes;
    FILE *f = fmemopen(copy.data(), size_t(copy.size()), "rb");
    QVERIFY(f);
    ApplySettingsFile(f);
    fclose(f);
}

// The reset comes first so that the snapshot depends on these bytes alone, not on what an earlier
// call applied.
State stateAfter(const QByteArray &bytes)
{
    ResetSettings();
    applyBytes(bytes);
    return describe();
}

// Gives the keyword and the three values in that order. Fields that the line lacks come back
// empty, so the list has four elements whatever the input.
QStringList split(const QByteArray &line)
{
    QByteArray copy = line;
    FILE *f = fmemopen(copy.data(), size_t(copy.size()), "rb");
    QString k, v1, v2, v3;
    SplitSettingsLine(f, k, v1, v2, v3);
    fclose(f);
    return {k, v1, v2, v3};
}

} // namespace

class tst_Settings : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        // QtTest calls this after each test function and data row, also after a failed one. The
        // hook must go because the lambdas installed below refer to local variables of the test
        // that has just ended.
        ResetSettings();
        platform::setMessageBoxHook({});
    }

    // The example file, line by line: each row feeds every line up to its own (the last one without
    // a line feed) and expects the whole state built so far.
    void workedExample_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<State>("expected");
        struct Row { const char *line; State effect; };
        // Font sizes are stored times ten, so 10 becomes 100. In the forecolor line the commas do
        // not separate values: "0, 0, 128" is one value, read as 0, and the two missing ones count
        // as 0, hence black. A separator takes up a menu index as well, so openwith is entry 3 and
        // F4 is bound to 3. The backslash and t in the view line are two characters in the file
        // and become one tab in the label.
        const Row rows[] = {
            {"# frame fonts", {}},
            {"FontFace = Segoe UI", {{u"fontface"_qs, u"Segoe UI"_qs}}},
            {"treelistfont 10", {{u"treelistfont"_qs, u"100"_qs}}},
            {"backcolor = 250 = 250 = 240", {{u"backcolor"_qs, u"f0fafa"_qs}}},
            {"forecolor = 0, 0, 128", {{u"forecolor"_qs, u"000000"_qs}}},
            {"fontweight = 700 # bold", {{u"fontweight"_qs, u"700"_qs}}},
            {"open = &Open", {{u"menu0"_qs, u"1|&Open|"_qs}}},
            {"view = &View image\\tV", {{u"menu1"_qs, u"17|&View image\tV|"_qs}}},
            {"separator", {{u"menu2"_qs, u"0||"_qs}}},
            {"openwith = Edit = /opt/tools/edit = F4", {{u"menu3"_qs, u"11|Edit|/opt/tools/edit"_qs}, {u"F4"_qs, u"3"_qs}}},
            {"copy, &Copy", {{u"menu4"_qs, u"6|&Copy|"_qs}}},
            {"rawfiles = .cr2.nef#raw", {{u"rawfiles"_qs, u".cr2.nef#raw"_qs}}},
            {"delete = &Delete #", {{u"menu5"_qs, u"9|&Delete|"_qs}}},
            {"abc#def = 5", {}},
        };
        QByteArray file;
        State expected = defaults();
        for (const Row &row : rows) {
            // The line feed goes in before a line rather than after it, which leaves the last line
            // of each row's file without one.
            if (!file.isEmpty())
                file += '\n';
            file += row.line;
            // The changes stay in expected for the rows that follow, so each row also checks that
            // its new line leaves the earlier settings alone.
            for (auto it = row.effect.begin(); it != row.effect.end(); ++it)
                expected[it.key()] = it.value();
            QTest::newRow(row.line) << file << expected;
        }
    }
    void workedExample()
    {
        QFETCH(QByteArray, file);
        QFETCH(State, expected);
        QCOMPARE(stateAfter(file), expected);
    }

    void splitting_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("commas stay in a value") << QByteArray("forecolor = 0, 0, 128") << QStringList{u"forecolor"_qs, u"0, 0, 128"_qs, {}, {}};
        QTest::newRow("third value keeps separators") << QByteArray("open=&Open=x=y=z") << QStringList{u"open"_qs, u"&Open"_qs, u"x"_qs, u"y=z"_qs};
        // The literal is in two parts because 'c' is a hexadecimal digit and would otherwise
        // become part of the \x07 escape.
        QTest::newRow("tab and bell separate") << QByteArray("openwith\ta\tb\x07" "c") << QStringList{u"openwith"_qs, u"a"_qs, u"b"_qs, u"c"_qs};
        // Space, comma, '=', tab and bell all count in the gap after the keyword. Between values
        // only '=', tab and bell separate, so a value may hold spaces and commas.
        QTest::newRow("gap skips the five separators") << QByteArray("key ,=\t\x07 value") << QStringList{u"key"_qs, u"value"_qs, {}, {}};
        // A hash anywhere in the first word turns the keyword into "#" and drops the rest of the
        // line, so such a line sets nothing.
        QTest::newRow("hash in the first word") << QByteArray("abc#def = 5") << QStringList{u"#"_qs, {}, {}, {}};
        QTest::newRow("trailing hash in the gap") << QByteArray("fontface #") << QStringList{u"fontface"_qs, {}, {}, {}};
        QTest::newRow("hash comment in the gap") << QByteArray("fontface # note") << QStringList{u"fontface"_qs, {}, {}, {}};
        // Past the first word a hash opens a comment when a space or the end of the line follows.
        // Before any other character, here x and below a tab, it is part of the value.
        QTest::newRow("hash starts a value") << QByteArray("fontface #x") << QStringList{u"fontface"_qs, u"#x"_qs, {}, {}};
        QTest::newRow("hash comment in the third value") << QByteArray("a=b=c=d # e=f") << QStringList{u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs};
        QTest::newRow("hash before a tab is ordinary") << QByteArray("a=b#\tc") << QStringList{u"a"_qs, u"b#"_qs, u"c"_qs, {}};
        QTest::newRow("empty keyword") << QByteArray("= open") << QStringList{{}, u"open"_qs, {}, {}};
        QTest::newRow("white space trimmed") << QByteArray(" \t imagesize   =   800   \r\n") << QStringList{u"imagesize"_qs, u"800"_qs, {}, {}};
        // The length is given because the text holds zero bytes, at which the constructor would
        // otherwise stop: 16 bytes, both zeros and the carriage return included.
        QTest::newRow("carriage returns and zero bytes dropped") << QByteArray("font\0fa\rce = A\0B", 16) << QStringList{u"fontface"_qs, u"AB"_qs, {}, {}};
        // All three '=' belong to the gap after the keyword, which is skipped as a whole, so x is
        // the first value and not the third.
        QTest::newRow("empty values keep their place") << QByteArray("a===x") << QStringList{u"a"_qs, u"x"_qs, {}, {}};
        QTest::newRow("values split after the gap") << QByteArray("a = = x") << QStringList{u"a"_qs, u"x"_qs, {}, {}};
        // After the first value each separator counts by itself: the first '=' past b ends value
        // 1, the next ends an empty value 2, and x becomes value 3.
        QTest::newRow("second separator ends value 1") << QByteArray("a = b = = x") << QStringList{u"a"_qs, u"b"_qs, {}, u"x"_qs};
    }
    void splitting()
    {
        QFETCH(QByteArray, line);
        QFETCH(QStringList, fields);
        QCOMPARE(split(line), fields);
    }

    void edges_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<State>("effect");
        QTest::newRow("open without a value") << QByteArray("open") << State{{u"menu0"_qs, u"1||"_qs}};
        QTest::newRow("separator ignores its values") << QByteArray("separator = text") << State{{u"menu0"_qs, u"0||"_qs}};
        // Reading stops at the point and gives 8, which is stored times ten as 80.
        QTest::newRow("stops at the point") << QByteArray("drivebarfont = 8.5") << State{{u"drivebarfont"_qs, u"80"_qs}};
        QTest::newRow("no digits") << QByteArray("imagesize = big") << State{{u"imagesize"_qs, u"0"_qs}};
        QTest::newRow("sign and trailing text") << QByteArray("imagesize = +42px\nfontweight = -7") << State{{u"imagesize"_qs, u"42"_qs}, {u"fontweight"_qs, u"-7"_qs}};
        QTest::newRow("number saturates high") << QByteArray("fontweight = 99999999999999999999") << State{{u"fontweight"_qs, QString::number(INT_MAX)}};
        QTest::newRow("number saturates low") << QByteArray("fontweight = -99999999999999999999") << State{{u"fontweight"_qs, QString::number(INT_MIN)}};
        QTest::newRow("32-bit limits exactly") << QByteArray("imagesize = 2147483647\nfontweight = -2147483648") << State{{u"imagesize"_qs, QString::number(INT_MAX)}, {u"fontweight"_qs, QString::number(INT_MIN)}};
        // Times ten, 300000000 would be 3000000000 and exceed INT_MAX (2147483647), so the result
        // is held at the limit. 214748364 is the largest size that still fits, as 2147483640.
        QTest::newRow("font size saturates instead of wrapping") << QByteArray("navbarfont = 300000000\nstatusbarfont = -300000000\ndialogsfont = 214748364") << State{{u"navbarfont"_qs, QString::number(INT_MAX)}, {u"statusbarfont"_qs, QString::number(INT_MIN)}, {u"dialogsfont"_qs, u"2147483640"_qs}};
        // 256 keeps 0 in its low 8 bits and -1 keeps 255, so red is 0, green 255 and the missing
        // blue 0: 00ff00. Likewise 511 leaves 255 for red.
        QTest::newRow("colour low 8 bits, missing counts 0") << QByteArray("backcolor = 256 = -1\nforecolor = 511") << State{{u"backcolor"_qs, u"00ff00"_qs}, {u"forecolor"_qs, u"0000ff"_qs}};
        // F1 to F19 can be bound. A key outside that range, or a third value that names no key,
        // still leaves the menu entry in place.
        QTest::newRow("keys out of range bind nothing") << QByteArray("openwith = a = p = F20\nopenwith = b = p = f0\nopendualpane = c = p = x5") << State{{u"menu0"_qs, u"11|a|p"_qs}, {u"menu1"_qs, u"11|b|p"_qs}, {u"menu2"_qs, u"12|c|p"_qs}};
        // F4 first points to entry 0 and then to entry 1. Its letter may be in either case, and
        // F19 is the highest key that binds.
        QTest::newRow("later binding wins") << QByteArray("openwith = a = p = F4\nopendualpane = b = q = f4\nopenwith = c = r = F19") << State{{u"menu0"_qs, u"11|a|p"_qs}, {u"menu1"_qs, u"12|b|q"_qs}, {u"F4"_qs, u"1"_qs}, {u"menu2"_qs, u"11|c|r"_qs}, {u"F19"_qs, u"2"_qs}};
        QTest::newRow("other actions ignore the third value") << QByteArray("open = a = p = F4") << State{{u"menu0"_qs, u"1|a|"_qs}};
        QTest::newRow("later setting wins") << QByteArray("leftpanel = /a/\nleftpanel = /b/") << State{{u"leftpanel"_qs, u"/b/"_qs}};
        QTest::newRow("unknown and empty keywords") << QByteArray(",open\n=open\nbogus = 1\n\n\n") << State{};
        QTest::newRow("keywords fold A to Z, values keep case") << QByteArray("RIGHTPANEL = /Media/X/\nCustomContextMenu 1") << State{{u"rightpanel"_qs, u"/Media/X/"_qs}, {u"customcontextmenu"_qs, u"1"_qs}};
        QTest::newRow("utf-8 value") << QByteArray("openwith = \xc3\x89" "diter = /opt/\xc3\xa9" "dit") << State{{u"menu0"_qs, u"11|\u00c9diter|/opt/\u00e9dit"_qs}};
        QTest::newRow("crlf lines") << QByteArray("imagesize 9\r\nfontweight 8\r\n") << State{{u"imagesize"_qs, u"9"_qs}, {u"fontweight"_qs, u"8"_qs}};
    }
    void edges()
    {
        QFETCH(QByteArray, file);
        QFETCH(State, effect);
        // The row lists only what differs from the defaults; comparing the full state also catches
        // a setting changed by accident.
        State expected = defaults();
        for (auto it = effect.begin(); it != effect.end(); ++it)
            expected[it.key()] = it.value();
        QCOMPARE(stateAfter(file), expected);
    }

    // A start folder no system call could take is refused like a value that matches nothing: the
    // setting keeps what it had, and a path of any length costs one pass.
    void panelPathsWithinThePathLimit()
    {
        // One slash, PATH_MAX - 2 letters and another slash make exactly PATH_MAX bytes. That is
        // one too many, because the limit includes the terminating zero of a system call's path.
        const QByteArray atLimit = "/" + QByteArray(PATH_MAX - 2, 'a') + "/";    // PATH_MAX bytes
        const QByteArray underLimit = "/" + QByteArray(PATH_MAX - 3, 'b') + "/"; // one less
        ResetSettings();
        applyBytes("leftpanel = /kept/\nleftpanel = " + atLimit + "\nrightpanel = " + underLimit
                   + "\nrightpanel = " + QByteArray(100000, '/'));
        // The value at the limit was refused, so the earlier one stays. On the right, the path one
        // byte shorter was taken and the run of 100000 slashes after it refused.
        QCOMPARE(g_SettingsLeftPanel, u"/kept/"_qs);
        QCOMPARE(g_SettingsRightPanel, QString::fromLatin1(underLimit));
        // Counted in bytes: two-byte characters reach the limit with half as many.
        ResetSettings();
        QByteArray wide = "/";
        // Ends at the first odd size not below PATH_MAX. With a limit of 4096 that is 4097 bytes
        // but just 2049 characters, so a check that counted characters would accept the path.
        while (wide.size() < PATH_MAX)
            wide += "\xc3\xa9";
        applyBytes("leftpanel = " + wide);
        QCOMPARE(g_SettingsLeftPanel, u"/"_qs);
    }

    void undecodableBytesKeptLosslessly()
    {
        // Neither \xe9 before a slash nor \xff is valid UTF-8. A plain decoding would replace both
        // and the program could no longer be found under its name, so the way back through
        // toNativeName must return the same bytes.
        const QByteArray path("/opt/caf\xe9/\xff" "edit");
        ResetSettings();
        applyBytes("openwith = Edit = " + path);
        QCOMPARE(g_MenuItems.size(), 1);
        QCOMPARE(platform::toNativeName(g_MenuItems[0].strProgram), path);
    }

    void longLineReadWhole()
    {
        QString face;
        for (int i = 0; i < 300000; ++i)
            face += QChar(u'a' + i % 26);
        ResetSettings();
        // The short line after the long one shows that reading goes on at the right place and that
        // no remainder of the long line is taken for a line of its own.
        applyBytes("fontface = " + face.toLatin1() + "\nimagesize 7");
        QCOMPARE(g_SettingsFontFace, face);
        QCOMPARE(g_SettingsImageSize, 7);
    }

    void endFlag()
    {
        const auto lines = [](const QByteArray &bytes) {
            QByteArray copy = bytes;
            FILE *f = fmemopen(copy.data(), size_t(copy.size()), "rb");
            QStringList out;
            QString line;
            // The limit of ten calls turns a reader that fails to report the end into a failed
            // comparison instead of an endless loop.
            for (int guard = 0; guard < 10; ++guard) {
                const bool end = ReadSettingsLine(f, line);
                out << (end ? u"END:"_qs : QString()) + line;
                if (end)
                    break;
            }
            fclose(f);
            return out;
        };
        QCOMPARE(lines(""), QStringList{u"END:"_qs});
        // The end is reported by a further call, not together with the last text, so "a" gives the
        // same result with and without a line feed. The parentheses keep the macro from splitting
        // its arguments at the comma inside the braces.
        QCOMPARE(lines("a"), (QStringList{u"a"_qs, u"END:"_qs}));
        QCOMPARE(lines("a\n"), (QStringList{u"a"_qs, u"END:"_qs}));
        QCOMPARE(lines("\n\nb"), (QStringList{{}, {}, u"b"_qs, u"END:"_qs}));
        // The carriage return is dropped, which leaves nothing before the end, so no empty line is
        // reported for it.
        QCOMPARE(lines("\r"), QStringList{u"END:"_qs});
        // Starts with text in it, so that the check below shows the line being emptied even when
        // there is no file to read.
        QString line = u"x"_qs;
        QVERIFY(ReadSettingsLine(nullptr, line));
        QVERIFY(line.isEmpty());
    }

    // Where the file is looked for, and the notice when it is nowhere.
    void loadSettings()
    {
        QTemporaryDir cwd, config, home;
        const QString oldCwd = QDir::currentPath();
        const QByteArray oldHome = qgetenv("HOME");
        QStringList notices;
        // Records text and flags in place of a dialog that would wait for a person. The trailing 0
        // in the notice expected below is the flags value.
        platform::setMessageBoxHook([&](const QString &text, unsigned flags) {
            notices << u"%1 %2"_qs.arg(text).arg(flags);
            return int(platform::IDOK);
        });
        // The file is closed when the lambda returns, so the bytes are on disk before LoadSettings
        // opens it.
        const auto write = [](const QString &path, const QByteArray &bytes) {
            QDir().mkpath(QFileInfo(path).path());
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        QVERIFY(QDir::setCurrent(cwd.path()));
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());

        // Nowhere: the notice names the old file name, and the defaults stand.
        ResetSettings();
        LoadSettings();
        QCOMPARE(notices, QStringList{u"Failed to find/open Dovrane.ini 0"_qs});
        QCOMPARE(g_SettingsFontFace, u"Lucida Console"_qs);
        QCOMPARE(g_SettingsDialogsFont, 100);
        QVERIFY(g_MenuItems.isEmpty());

        // The configuration folder.
        write(config.path() + u"/Dovrane/Dovrane64.ini"_qs, "imagesize 800\nopen = &Open\n");
        ResetSettings();
        LoadSettings();
        QCOMPARE(g_SettingsImageSize, 800);
        QCOMPARE(g_MenuItems.size(), 1);

        // The current folder comes first; a file of comments only loads without a notice.
        write(cwd.path() + u"/Dovrane64.ini"_qs, "# nothing here\n\n");
        ResetSettings();
        LoadSettings();
        // 500 is the default: the search ends at the first file found, and the 800 in the
        // configuration folder is not merged in.
        QCOMPARE(g_SettingsImageSize, 500);
        QVERIFY(g_MenuItems.isEmpty());
        QFile::remove(cwd.path() + u"/Dovrane64.ini"_qs);

        // A folder of that name, or a FIFO, is no settings file: the configuration folder's is read.
        QVERIFY(QDir().mkdir(cwd.path() + u"/Dovrane64.ini"_qs));
        ResetSettings();
        LoadSettings();
        QCOMPARE(g_SettingsImageSize, 800);
        QVERIFY(QDir().rmdir(cwd.path() + u"/Dovrane64.ini"_qs));
        QCOMPARE(mkfifo("Dovrane64.ini", 0600), 0);
        ResetSettings();
        LoadSettings(); // would wait for a writer, were the FIFO opened for what it is
        QCOMPARE(g_SettingsImageSize, 800);
        QVERIFY(QFile::remove(cwd.path() + u"/Dovrane64.ini"_qs));
        // Nor is a folder in the configuration folder's place: that is no file at all.
        QVERIFY(QFile::remove(config.path() + u"/Dovrane/Dovrane64.ini"_qs));
        QVERIFY(QDir().mkdir(config.path() + u"/Dovrane/Dovrane64.ini"_qs));
        ResetSettings();
        LoadSettings();
        // One notice from the start of the test and one from this load; the loads between them
        // found a file and added none.
        QCOMPARE(notices.size(), 2);
        QCOMPARE(g_SettingsImageSize, 500);
        QVERIFY(QDir().rmdir(config.path() + u"/Dovrane/Dovrane64.ini"_qs));

        // Without XDG_CONFIG_HOME (or with a relative one) the home folder's .config is used.
        write(home.path() + u"/.config/Dovrane/Dovrane64.ini"_qs, "fontweight 600");
        qunsetenv("XDG_CONFIG_HOME");
        ResetSettings();
        LoadSettings();
        QCOMPARE(g_SettingsFontWeight, 600);
        qputenv("XDG_CONFIG_HOME", "relative/dir");
        ResetSettings();
        LoadSettings();
        QCOMPARE(g_SettingsFontWeight, 600);
        QCOMPARE(notices.size(), 2);

        // The temporary folders are deleted on return, so the process has to leave the current one
        // first.
        QDir::setCurrent(oldCwd);
        qputenv("HOME", oldHome);
        qunsetenv("XDG_CONFIG_HOME");
    }

    // The example settings file that the README shows and the installation carries. The README's
    // ini block is the file's text, so that the two cannot drift apart; every line of it that is
    // not a comment does something (a mistyped keyword or a missing "=" would be ignored in
    // silence); and, read where a user puts it, it gives the menu and the function keys the README
    // promises.
    void exampleFile()
    {
        const QString source = QStringLiteral(DOVRANE_SOURCE_DIR);
        QFile exampleFile(source + u"/doc/Dovrane64.ini.example"_qs);
        QVERIFY(exampleFile.open(QIODevice::ReadOnly));
        const QByteArray example = exampleFile.readAll();
        QFile readmeFile(source + u"/README.md"_qs);
        QVERIFY(readmeFile.open(QIODevice::ReadOnly));
        const QByteArray readme = readmeFile.readAll();

        // The line feeds on both sides make the fence match only as a whole line.
        const QByteArray fence = "\n```ini\n";
        const qsizetype start = readme.indexOf(fence);
        QVERIFY2(start >= 0, "the README shows no ini block");
        QVERIFY2(readme.indexOf(fence, start + 1) < 0, "the README shows more than one ini block");
        const qsizetype body = start + fence.size();
        // Starts one byte early, at the line feed that ends the opening fence, so that even an
        // empty block finds its closing fence. The line feed before that fence is then counted as
        // part of the block, matching the one that ends the file.
        const qsizetype end = readme.indexOf("\n```", body - 1);
        QVERIFY2(end >= 0, "the README's ini block does not end");
        // By lines, so that a difference names its line.
        QCOMPARE(QString::fromUtf8(readme.mid(body, end + 1 - body)).split(u'\n'),
                 QString::fromUtf8(example).split(u'\n'));

        ResetSettings();
        int entries = 0;
        for (const QByteArray &line : example.split('\n')) {
            const QStringList fields = split(line);
            if (fields[0].isEmpty() || fields[0] == u"#"_qs)
                continue;
            // The settings are not reset between lines, so a line must change what the lines
            // before it left. One that merely repeats a default or an earlier value fails here
            // too.
            const State before = describe();
            applyBytes(line);
            QVERIFY2(describe() != before, line.constData());
            ++entries;
        }
        // Guards against a file of comments only, for which the loop would pass without having
        // checked anything.
        QVERIFY(entries > 0);

        QTemporaryDir cwd, config;
        const QString oldCwd = QDir::currentPath();
        QVERIFY(QDir::setCurrent(cwd.path()));
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        QVERIFY(QDir().mkpath(config.path() + u"/Dovrane"_qs));
        QVERIFY(exampleFile.copy(config.path() + u"/Dovrane/Dovrane64.ini"_qs));
        QStringList notices;
        platform::setMessageBoxHook([&](const QString &text, unsigned) {
            notices << text;
            return int(platform::IDOK);
        });
        ResetSettings();
        LoadSettings();
        // Folder and environment are put back before the checks, because a failing check leaves
        // the function at once.
        QDir::setCurrent(oldCwd);
        qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(notices, QStringList());

        QVERIFY(g_SettingsCustomContextMenu != 0);
        QList<int> actions;
        for (const tagLSMENUITEM &item : g_MenuItems) {
            actions << item.nAction;
            // Separators have no label and all other entries need one.
            QCOMPARE(item.strText.isEmpty(), item.nAction == MENU_ACTION_SEPARATOR);
        }
        for (int promised : {MENU_ACTION_COPY, MENU_ACTION_MOVE, MENU_ACTION_CHECKSUM, MENU_ACTION_TOTAL_SIZE,
                             MENU_ACTION_COPY_CLIP, MENU_ACTION_OPEN_WITH, MENU_ACTION_OPEN_DUAL_PANE})
            QVERIFY2(actions.contains(promised), qPrintable(u"no entry of action %1"_qs.arg(promised)));
        // Each program entry names its program and has a function key of its own; F5 stays refresh.
        for (qsizetype i = 0; i < g_MenuItems.size(); ++i) {
            const tagLSMENUITEM &item = g_MenuItems[i];
            if (item.nAction != MENU_ACTION_OPEN_WITH && item.nAction != MENU_ACTION_OPEN_DUAL_PANE)
                continue;
            QVERIFY(!item.strProgram.isEmpty());
            int keys = 0;
            // F5 is left out of the count, so an entry bound to F5 alone does not pass.
            for (int n = 1; n < 20; ++n)
                keys += n != 5 && g_SettingsFKeyItems[n] == i;
            QVERIFY2(keys > 0, qPrintable(item.strText));
        }
    }
};

// Runs with a QCoreApplication and no display, so the notices of LoadSettings have to go to the
// hook.
QTEST_GUILESS_MAIN(tst_Settings)
#include "tst_settings.moc"
