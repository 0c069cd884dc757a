// The monitor's colour profile: the root window's _ICC_PROFILE property under a private X server,
// and the sRGB profile file without it.
#include "platform/monitorprofile.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <lcms2.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A private X server for this test alone; the display number comes back through -displayfd.
struct PrivateXServer {
    pid_t pid = -1;
    QByteArray display;

    PrivateXServer()
    {
        if (access("/usr/bin/Xvfb", X_OK) != 0)
            return;
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            ::close(fds[0]);
            const QByteArray fd = QByteArray::number(fds[1]);
            execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.constData(), "-nolisten", "tcp", "-screen", "0",
                  "640x480x24", static_cast<char *>(nullptr));
            _exit(127);
        }
        ::close(fds[1]);
        // The server writes the number and the newline apart: closing the pipe after the first read
        // would kill it with a failed second write, so read up to the newline.
        QByteArray number;
        char c = 0;
        while (pid > 0 && number.size() < 16) {
            const ssize_t n = ::read(fds[0], &c, 1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0 || c == '\n')
                break;
            number += c;
        }
        ::close(fds[0]);
        if (c == '\n' && !number.isEmpty())
            display = ":" + number;
    }
    ~PrivateXServer()
    {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
    bool running() const { return !display.isEmpty(); }
};

PrivateXServer *g_server = nullptr;

// Sets or removes the property the way a colour manager does, through a connection of its own.
void setRootProfile(const QByteArray &bytes)
{
    xcb_connection_t *conn = xcb_connect(g_server->display.constData(), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, 12, "_ICC_PROFILE"), nullptr);
    if (bytes.isEmpty())
        xcb_delete_property(conn, root, atom->atom);
    else
        xcb_change_property(conn, XCB_PROP_MODE_REPLACE, root, atom->atom, XCB_ATOM_CARDINAL, 8,
                            uint32_t(bytes.size()), bytes.constData());
    std::free(atom);
    std::free(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr));  // a round trip
    xcb_disconnect(conn);
}

QString description(const QString &path)
{
    cmsHPROFILE p = cmsOpenProfileFromFile(path.toUtf8().constData(), "r");
    if (!p)
        return QString();
    char text[64] = {};
    cmsMLUgetASCII(static_cast<const cmsMLU *>(cmsReadTag(p, cmsSigProfileDescriptionTag)), "eng", "USA", text, sizeof text);
    cmsCloseProfile(p);
    return QString::fromLatin1(text);
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class tst_MonitorProfile : public QObject
{
    Q_OBJECT
    QTemporaryDir m_runtime;

private slots:
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
    }

    // Without a published profile the monitor counts as sRGB, from a file written once.
    void srgbWithoutProperty()
    {
        if (g_server->running())
            setRootProfile({});
        const QString path = platform::monitorProfilePath();
        QCOMPARE(path, m_runtime.filePath("dovrane-srgb.icc"));
        QVERIFY(description(path).contains("sRGB"));
        QVERIFY(QFile::remove(path));
        QCOMPARE(platform::monitorProfilePath(), path);  // written again when it went missing
        QVERIFY(QFile::exists(path));
    }

    void rootWindowProperty()
    {
        if (!g_server->running())
            QSKIP("no X server to publish a profile on");
        cmsHPROFILE p = cmsCreate_sRGBProfile();
        cmsMLU *mlu = cmsMLUalloc(nullptr, 1);
        cmsMLUsetASCII(mlu, "eng", "USA", "Calibrated panel");
        cmsWriteTag(p, cmsSigProfileDescriptionTag, mlu);
        cmsMLUfree(mlu);
        cmsUInt32Number size = 0;
        cmsSaveProfileToMem(p, nullptr, &size);
        QByteArray bytes(qsizetype(size), '\0');
        cmsSaveProfileToMem(p, bytes.data(), &size);
        cmsCloseProfile(p);

        setRootProfile(bytes);
        QCOMPARE(platform::rootWindowIccProfile(), bytes);
        const QString path = platform::monitorProfilePath();
        QCOMPARE(path, m_runtime.filePath("dovrane-monitor.icc"));
        QCOMPARE(readAll(path), bytes);
        QCOMPARE(description(path), QStringLiteral("Calibrated panel"));

        // Another profile published later replaces the saved one; none at all falls back to sRGB.
        const QByteArray other = bytes.left(bytes.size() - 4) + QByteArray("\0\0\0\1", 4);
        setRootProfile(other);
        QCOMPARE(readAll(platform::monitorProfilePath()), other);
        setRootProfile({});
        QCOMPARE(platform::monitorProfilePath(), m_runtime.filePath("dovrane-srgb.icc"));
    }

    void hookAnswers()
    {
        platform::setMonitorProfileHook([] { return QStringLiteral("/profiles/test.icc"); });
        QCOMPARE(platform::monitorProfilePath(), QStringLiteral("/profiles/test.icc"));
        platform::setMonitorProfileHook({});
        QVERIFY(platform::monitorProfilePath().endsWith(".icc"));
    }
};

int main(int argc, char *argv[])
{
    // The X11 platform of Qt on the private server, so the property is read through Qt's connection.
    PrivateXServer server;
    g_server = &server;
    if (server.running()) {
        qputenv("DISPLAY", server.display);
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QGuiApplication app(argc, argv);
    tst_MonitorProfile test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_monitorprofile.moc"
