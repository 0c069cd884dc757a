// GLib first: its structs have members named "signals", which Qt defines as a macro.
#include <gio/gio.h>
#include <sys/stat.h>

#include "platform/shellitems.h"

#include "platform/launcher.h"
#include "platform/names.h"

#include <QMimeData>

namespace platform {

namespace {

// Owners of GLib objects and errors, so that every early return releases them.
struct ObjectDeleter { void operator()(gpointer p) const { if (p) g_object_unref(p); } };
// Takes over one reference without adding its own, so it may hold only what GLib hands over to the
// caller, not borrowed pointers.
template<class T> using GObjectPtr = std::unique_ptr<T, ObjectDeleter>;
struct ErrorDeleter { void operator()(GError *e) const { if (e) g_error_free(e); } };
using GErrorPtr = std::unique_ptr<GError, ErrorDeleter>;

GFile *fileOf(const QString &path)
{
    return g_file_new_for_path(toNativeName(path).constData());
}

QString fromUtf8(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// Asks GIO afresh on each call and keeps nothing in between, so one shared object is enough.
class GioApplicationProvider : public ApplicationProvider
{
public:
    QList<ApplicationEntry> applicationsFor(const QString &path) override
    {
        QList<ApplicationEntry> result;
        GObjectPtr<GFile> file(fileOf(path));
        GObjectPtr<GFileInfo> info(g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                                     G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
        if (!info)
            return result;
        // The string belongs to info, which therefore has to live until the last lookup by type.
        const char *type = g_file_info_get_content_type(info.get());
        if (!type)
            return result;
        GObjectPtr<GAppInfo> fallback(g_app_info_get_default_for_type(type, FALSE));
        GList *all = g_app_info_get_all_for_type(type);
        // Skips an id already listed. With B as the default and A, B, C registered, the result is
        // B, A, C: the default is added first and its second appearance is dropped.
        auto add = [&result](GAppInfo *app) {
            const QString id = fromUtf8(g_app_info_get_id(app));
            for (const ApplicationEntry &e : result)
                if (e.id == id)
                    return;
            ApplicationEntry entry;
            entry.id = id;
            entry.name = fromUtf8(g_app_info_get_display_name(app));
            // The icon is borrowed from the application and is not released here. Only a themed
            // icon has names, and the first one is taken; any other kind leaves iconName empty.
            if (GIcon *icon = g_app_info_get_icon(app); icon && G_IS_THEMED_ICON(icon)) {
                const gchar *const *names = g_themed_icon_get_names(G_THEMED_ICON(icon));
                if (names && names[0])
                    entry.iconName = fromUtf8(names[0]);
            }
            // launch finds an application by its id, so one without an id could not be started and
            // is left out.
            if (!entry.id.isEmpty())
                result.append(entry);
        };
        if (fallback)
            add(fallback.get());
        for (GList *l = all; l; l = l->next)
            add(G_APP_INFO(l->data));
        // Frees the list and the reference it holds on each application; the entries hold copies
        // of the strings.
        g_list_free_full(all, g_object_unref);
        return result;
    }

    bool launch(const QString &applicationId, const QStringList &paths) override
    {
        // Started as every other program the panels start: the launcher gives it the limit of open
        // files the program was started with.
        return launchApplication(applicationId, paths);
    }

    bool moveToTrash(const QString &path, QString &error) override
    {
        GObjectPtr<GFile> file(fileOf(path));
        GError *raw = nullptr;
        const gboolean ok = g_file_trash(file.get(), nullptr, &raw);
        // Wrapped only after the call, because g_file_trash fills raw. On success error is left as
        // the caller passed it.
        GErrorPtr e(raw);
        if (!ok)
            error = e ? fromUtf8(e->message) : QString();
        return ok;
    }
};

// Returns a reference to the pointer itself, so that the getter and the setter below share one
// variable.
ApplicationProvider *&currentProvider()
{
    static ApplicationProvider *p = nullptr;
    return p;
}

} // namespace

ApplicationProvider &applicationProvider()
{
    // Built on first use and kept until the program ends. The replacement is looked up on each
    // call, so a reference fetched earlier still means the earlier provider.
    static GioApplicationProvider gio;
    ApplicationProvider *p = currentProvider();
    return p ? *p : gio;
}

void setApplicationProvider(ApplicationProvider *provider)
{
    currentProvider() = provider;
}

bool itemExists(const QString &path)
{
    // lstat does not follow a link, which is why a dangling one counts as existing.
    struct stat st;
    return !path.isEmpty() && lstat(toNativeName(path).constData(), &st) == 0;
}

QString fileUri(const QString &path)
{
    // RFC 3986 unreserved characters and '/' stay; every other byte is percent-encoded, so that a
    // name's exact bytes come back out of the URI.
    const QByteArray bytes = toNativeName(path);
    QByteArray uri("file://");
    static const char hex[] = "0123456789ABCDEF";
    for (char ch : bytes) {
        // Made unsigned before the shift: a byte above 127 could be negative as a char and give an
        // index outside hex. Byte 0xC3 gives 12 and 3, so "%C3".
        const unsigned char c = static_cast<unsigned char>(ch);
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
                          || c == '.' || c == '_' || c == '~' || c == '/';
        if (keep) {
            uri.append(char(c));
        } else {
            uri.append('%');
            uri.append(hex[c >> 4]);
            uri.append(hex[c & 15]);
        }
    }
    // Only ASCII is left by now, so the conversion loses nothing.
    return QString::fromLatin1(uri);
}

QMimeData *fileListMimeData(const QStringList &paths, bool cut)
{
    QStringList uris;
    for (const QString &p : paths)
        uris << fileUri(p);
    auto *data = new QMimeData;
    // In text/uri-list every line ends with CRLF, so one follows the last URI too.
    data->setData(QStringLiteral("text/uri-list"), (uris.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
    const QString gnome = (cut ? QStringLiteral("cut\n") : QStringLiteral("copy\n")) + uris.join(u'\n');
    data->setData(QStringLiteral("x-special/gnome-copied-files"), gnome.toLatin1());
    // Set for a cut only; a copy goes without the flag.
    if (cut)
        data->setData(QStringLiteral("application/x-kde-cutselection"), QByteArrayLiteral("1"));
    data->setText(paths.join(u'\n'));
    return data;
}

} // namespace platform
