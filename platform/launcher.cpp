#include "platform/launcher.h"

#include "platform/names.h"
#include "platform/openfiles.h"

// GIO has a struct member named "signals", which Qt defines as a macro; this file emits none.
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

LaunchHook &hook()
{
    static LaunchHook h;
    return h;
}

bool isExecutableFile(const QByteArray &path)
{
    struct stat st;
    return ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.constData(), X_OK) == 0;
}

// The PATH lookup of execvp, done before forking so that the child only has to exec.
QByteArray findOnPath(const QByteArray &name)
{
    if (name.isEmpty())
        return {};
    if (name.contains('/'))
        return name;
    const char *path = std::getenv("PATH");
    const QByteArray dirs = path ? QByteArray(path) : QByteArrayLiteral("/usr/local/bin:/usr/bin:/bin");
    for (QByteArray dir : dirs.split(':')) {
        if (dir.isEmpty())
            dir = "."; // an empty PATH entry means the current folder
        const QByteArray candidate = dir + '/' + name;
        if (isExecutableFile(candidate))
            return candidate;
    }
    return {};
}

// Starts program with argv exactly as given. The child forks once more and exits, so the program is
// adopted by init and never left as a zombie of ours, whether or not we outlive it.
void spawnDetached(const QByteArray &program, const std::vector<QByteArray> &argv, const QByteArray &workingDir)
{
    std::vector<char *> args;
    args.reserve(argv.size() + 1);
    for (const QByteArray &a : argv)
        args.push_back(const_cast<char *>(a.constData()));
    args.push_back(nullptr);
    const char *dir = workingDir.isEmpty() ? nullptr : workingDir.constData();

    const pid_t child = ::fork();
    if (child < 0)
        return;
    if (child == 0) {
        // Only async-signal-safe calls from here on: the parent may have other threads.
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            restoreOpenFileLimit();
            if (dir && ::chdir(dir) != 0)
                ::_exit(127);
            ::execv(program.constData(), args.data());
            ::_exit(127);
        }
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

// Owns a GObject reference for the length of a scope.
template<class T>
struct GPtr
{
    T *p = nullptr;
    explicit GPtr(T *ptr) : p(ptr) {}
    ~GPtr() { if (p) g_object_unref(p); }
    GPtr(const GPtr &) = delete;
    GPtr &operator=(const GPtr &) = delete;
};

// Runs in the child between fork and exec: only async-signal-safe calls. The folder may be null.
void prepareChild(gpointer folder)
{
    restoreOpenFileLimit();
    if (folder && ::chdir(static_cast<const char *>(folder)) != 0)
        ::_exit(127);
}

// What a start of a desktop handler or application would have been, for the hook.
void recordLaunch(GAppInfo *app, const QStringList &uris, const QString &workingDir)
{
    LaunchRecord record;
    const char *exe = g_app_info_get_executable(app);
    record.program = exe ? fromNativeName(QByteArray(exe)) : QString();
    record.arguments = uris;
    record.workingDir = workingDir;
    hook()(record);
}

// Starts a desktop application on the URIs with a hand in its child: the limit of open files the
// program was started with, and the working folder when one is given.
bool launchDesktopApp(GDesktopAppInfo *app, const QStringList &uris, const QString &workingDir)
{
    std::vector<QByteArray> texts;
    texts.reserve(size_t(uris.size()));
    GList *list = nullptr;
    for (const QString &uri : uris) {
        texts.push_back(uri.toUtf8());
        list = g_list_append(list, texts.back().data());
    }
    QByteArray dir = toNativeName(workingDir);
    GError *error = nullptr;
    const gboolean ok = g_desktop_app_info_launch_uris_as_manager(app, list, nullptr, G_SPAWN_SEARCH_PATH, prepareChild,
                                                                  workingDir.isEmpty() ? nullptr : dir.data(), nullptr,
                                                                  nullptr, &error);
    if (error)
        g_error_free(error);
    g_list_free(list);
    return ok;
}

QString uriOf(GFile *file)
{
    gchar *u = g_file_get_uri(file);
    const QString uri = QString::fromUtf8(u);
    g_free(u);
    return uri;
}

// Launches a desktop handler on one URI (or one file), through GIO, which starts it without a shell;
// in workingDir when one is given.
void launchHandler(GAppInfo *app, GFile *file, const char *uri, const QString &workingDir = QString())
{
    if (!app)
        return;
    const QString target = file ? uriOf(file) : QString::fromUtf8(uri);
    if (hook()) {
        recordLaunch(app, {target}, workingDir);
        return;
    }
    if (G_IS_DESKTOP_APP_INFO(app)) {
        launchDesktopApp(G_DESKTOP_APP_INFO(app), {target}, workingDir);
        return;
    }
    if (file) {
        GList list = {file, nullptr, nullptr};
        g_app_info_launch(app, &list, nullptr, nullptr);
    } else {
        GList list = {const_cast<char *>(uri), nullptr, nullptr};
        g_app_info_launch_uris(app, &list, nullptr, nullptr);
    }
}

} // namespace

void setLaunchHook(LaunchHook h)
{
    hook() = std::move(h);
}

void startDetached(const QString &program, const QStringList &arguments, const QString &workingDir)
{
    if (hook()) {
        hook()(LaunchRecord{program, arguments, workingDir});
        return;
    }
    const QByteArray resolved = findOnPath(toNativeName(program));
    if (resolved.isEmpty())
        return;
    std::vector<QByteArray> argv;
    argv.reserve(arguments.size() + 1);
    argv.push_back(toNativeName(program));
    for (const QString &a : arguments)
        argv.push_back(toNativeName(a));
    spawnDetached(resolved, argv, toNativeName(workingDir));
}

void openWithDefaultApp(const QString &path)
{
    // The handler starts in the file's folder, as a program started from the list would.
    const qsizetype slash = path.lastIndexOf(u'/');
    openWithDefaultApp(path, slash > 0 ? path.left(slash) : QStringLiteral("/"));
}

void openWithDefaultApp(const QString &path, const QString &workingDir)
{
    const QByteArray native = toNativeName(path);
    if (isExecutableFile(native)) {
        startDetached(path, {}, workingDir);
        return;
    }
    GPtr<GFile> file(g_file_new_for_path(native.constData()));
    GPtr<GAppInfo> app(g_file_query_default_handler(file.p, nullptr, nullptr));
    launchHandler(app.p, file.p, nullptr, workingDir);
}

void openFolder(const QString &folder)
{
    GPtr<GFile> file(g_file_new_for_path(toNativeName(folder).constData()));
    GPtr<GAppInfo> app(g_app_info_get_default_for_type("inode/directory", FALSE));
    launchHandler(app.p, file.p, nullptr);
}

void openNetworkLocation()
{
    GPtr<GAppInfo> app(g_app_info_get_default_for_uri_scheme("network"));
    launchHandler(app.p, nullptr, "network:///");
}

bool launchApplication(const QString &desktopId, const QStringList &paths)
{
    GPtr<GDesktopAppInfo> app(g_desktop_app_info_new(desktopId.toUtf8().constData()));
    if (!app.p)
        return false;
    QStringList uris;
    for (const QString &path : paths) {
        GPtr<GFile> file(g_file_new_for_path(toNativeName(path).constData()));
        uris << uriOf(file.p);
    }
    if (hook()) {
        recordLaunch(G_APP_INFO(app.p), uris, QString());
        return true;
    }
    return launchDesktopApp(app.p, uris, QString());
}

QStringList settingsPrograms()
{
    return {QStringLiteral("gnome-control-center"), QStringLiteral("systemsettings"),
            QStringLiteral("xfce4-settings-manager"), QStringLiteral("lxqt-config"),
            QStringLiteral("mate-control-center"), QStringLiteral("cinnamon-settings")};
}

void openControlPanel()
{
    for (const QString &name : settingsPrograms()) {
        const QByteArray found = findOnPath(toNativeName(name));
        if (!found.isEmpty()) {
            startDetached(fromNativeName(found), {});
            return;
        }
    }
}

} // namespace platform
