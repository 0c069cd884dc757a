/*
 * Turns numbers, times and error codes into display text and wraps Qt's clipboard and folder
 * dialog. Both integer formatters share one comma inserter; otherwise the functions stand alone.
 * The one piece of state is the start folder of the last folder dialog, which stays readable after
 * the call.
 */
#include "core/texthelpers.h"

#include "platform/errors.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>

#include <ctime>

namespace {

QString insertThousands(QString digits)
{
    // Working from the right keeps the positions still to come valid: 1234567 has length 7, so
    // commas go in at 4 and then at 1.
    const qsizetype length = digits.size();
    for (qsizetype pos = length - 3; pos > 0; pos -= 3)
        digits.insert(pos, u',');
    return digits;
}

} // namespace

QString FormatSize(int64_t n)
{
    struct Unit { const char *name; int64_t bytes; };
    static const Unit units[] = {
        {"EB", int64_t(1) << 60}, {"PB", int64_t(1) << 50}, {"TB", int64_t(1) << 40},
        {"GB", int64_t(1) << 30}, {"MB", int64_t(1) << 20}, {"KB", int64_t(1) << 10},
        {" Bytes", 1},
    };
    for (const Unit &u : units) {
        if (n < u.bytes)
            continue;
        // An exact multiple prints without decimals, 2048 as 2KB. Dividing by 1 leaves no
        // remainder, so plain bytes end here too.
        if (n % u.bytes == 0)
            return QString::asprintf("%lld%s", static_cast<long long>(n / u.bytes), u.name);
        // Single precision on purpose: the shown figures are those of a float division.
        const float x = static_cast<float>(n) / static_cast<float>(u.bytes);
        // The number of decimals is chosen before rounding, so 10239 bytes, about 9.999 KB, print
        // as 10.00KB.
        const char *format = x < 10 ? "%.2f%s" : (x < 100 ? "%.1f%s" : "%.0f%s");
        return QString::asprintf(format, static_cast<double>(x), u.name);
    }
    return QStringLiteral("0 Bytes");
}

QString FormatInt(int n)
{
    return insertThousands(QString::asprintf("%d", n));
}

QString FormatInt64(int64_t n)
{
    return insertThousands(QString::asprintf("%lld", static_cast<long long>(n)));
}

QString FormatFileTime(int64_t t)
{
    if (t < 0 || t > 32535244799LL)
        return QString();
    const time_t tt = static_cast<time_t>(t);
    struct tm local;
    if (!localtime_r(&tt, &local))
        return QString();
    char buffer[128];
    const size_t n = strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
    if (n == 0)
        return QString();
    return QString::fromLatin1(buffer, qsizetype(n));
}

QString ErrorText(int code)
{
    const QString text = platform::systemErrorText(code);
    if (!text.isEmpty())
        return text;
    // The hex part shows all 32 bits, the decimal part only the low 16: 0x00010002 gives 00010002
    // (2).
    return QString::asprintf("Unknown error code %08x (%d)", static_cast<unsigned>(code), code & 0xFFFF);
}

void CopyTextToClipboard(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

QString g_BrowseStartFolder;

QString BrowseForFolder(QWidget *owner, const QString &title, const QString &start)
{
    g_BrowseStartFolder = start;
    if (g_BrowseStartFolder.size() >= 2 && g_BrowseStartFolder.endsWith(u'/'))
        g_BrowseStartFolder.chop(1);
    const QString chosen = QFileDialog::getExistingDirectory(owner, title, g_BrowseStartFolder,
                                                             QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    return chosen;
}
