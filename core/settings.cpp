#include "core/settings.h"

#include "platform/messagebox.h"
#include "platform/names.h"
#include "platform/regularfile.h"
#include "platform/userdirs.h"

#include <climits>
#include <cstdint>
#include <string>

namespace {

QString homeRoot()
{
    return platform::withTrailingSlash(platform::homeFolder());
}

// White space as the C locale knows it: blank, TAB, LF, VT, FF, CR. Wider Unicode spaces are ordinary
// characters of a value (a font face may end in a no-break space on purpose).
inline bool isBlankSpace(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

QString trimmedBlank(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    const QChar *d = text.constData();
    while (begin < end && isBlankSpace(d[begin].unicode()))
        ++begin;
    while (end > begin && isBlankSpace(d[end - 1].unicode()))
        --end;
    if (begin == 0 && end == text.size())
        return text;
    return text.mid(begin, end - begin);
}

// A decimal integer from the start of the text: leading white space, an optional sign, then digits up
// to the first other character. No digits give 0; a value outside 32 bits gives the nearest limit.
int readNumber(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isBlankSpace(text[i].unicode()))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Past 2^31 the value only saturates, so the accumulator never needs more than that.
    constexpr int64_t limit = int64_t(INT_MAX) + 1;
    int64_t value = 0;
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        if (value > limit)
            value = limit;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int(value);
}

// Points to tenths of a point; a size beyond the 32-bit range keeps the nearest limit instead of
// wrapping round to a negative or tiny font.
int tenthsOfPoint(int points)
{
    const int64_t tenths = int64_t(points) * 10;
    if (tenths > INT_MAX)
        return INT_MAX;
    if (tenths < INT_MIN)
        return INT_MIN;
    return int(tenths);
}

// A folder no system call can take (PATH_MAX bytes with its final zero) is a value that matches
// nothing: the line is ignored and the setting keeps what it had.
bool fitsPathLimit(const QString &path)
{
    // Every character is at least one byte: a longer text needs no conversion to be refused.
    return path.size() < PATH_MAX && platform::toNativeName(path).size() < PATH_MAX;
}

COLORREF readColour(const QString &red, const QString &green, const QString &blue)
{
    const auto low8 = [](const QString &v) { return COLORREF(uint32_t(readNumber(v)) & 0xFFu); };
    return low8(red) | (low8(green) << 8) | (low8(blue) << 16);
}

struct MenuKeyword
{
    const char16_t *keyword;
    int action;
};

constexpr MenuKeyword kMenuKeywords[] = {
    {u"separator", MENU_ACTION_SEPARATOR},
    {u"open", MENU_ACTION_OPEN},
    {u"properties", MENU_ACTION_PROPERTIES},
    {u"explorer", MENU_ACTION_EXPLORER},
    {u"createfolder", MENU_ACTION_CREATE_FOLDER},
    {u"rename", MENU_ACTION_RENAME},
    {u"copy", MENU_ACTION_COPY},
    {u"move", MENU_ACTION_MOVE},
    {u"copyclip", MENU_ACTION_COPY_CLIP},
    {u"delete", MENU_ACTION_DELETE},
    {u"totalsize", MENU_ACTION_TOTAL_SIZE},
    {u"openwith", MENU_ACTION_OPEN_WITH},
    {u"opendualpane", MENU_ACTION_OPEN_DUAL_PANE},
    {u"addnetwork", MENU_ACTION_ADD_NETWORK},
    {u"controlpanel", MENU_ACTION_CONTROL_PANEL},
    {u"refresh", MENU_ACTION_REFRESH},
    {u"checksum", MENU_ACTION_CHECKSUM},
    {u"view", MENU_ACTION_VIEW},
};

void appendMenuItem(int action, const QString &value1, const QString &value2, const QString &value3)
{
    tagLSMENUITEM item;
    item.nAction = action;
    if (action != MENU_ACTION_SEPARATOR) {
        // The two characters backslash and t stand for the TAB between item text and shortcut text.
        item.strText = value1;
        item.strText.replace(QStringLiteral("\\t"), QStringLiteral("\t"));
    }
    const bool runsProgram = action == MENU_ACTION_OPEN_WITH || action == MENU_ACTION_OPEN_DUAL_PANE;
    if (runsProgram)
        item.strProgram = value2;
    g_MenuItems.append(item);
    if (!runsProgram)
        return;
    const QString key = platform::foldAZ(value3);
    if (!key.startsWith(u'f'))
        return;
    const int n = readNumber(QStringView(key).mid(1));
    if (n >= 1 && n <= 19)
        g_SettingsFKeyItems[n] = int(g_MenuItems.size() - 1);
}

} // namespace

QString g_SettingsFontFace;
int g_SettingsFontWeight = 400;
int g_SettingsDriveBarFont = 80;
int g_SettingsNavBarFont = 90;
int g_SettingsTreeListFont = 90;
int g_SettingsStatusBarFont = 90;
int g_SettingsDialogsFont = 100;
int g_SettingsCustomContextMenu = 0;
QString g_SettingsLeftPanel = QStringLiteral("/");
QString g_SettingsRightPanel = homeRoot();
COLORREF g_SettingsBackColor = 0xFFFFFF;
COLORREF g_SettingsForeColor = 0;
QString g_SettingsRawFiles;
int g_SettingsImageSize = 500;

QList<tagLSMENUITEM> g_MenuItems;
int g_SettingsFKeyItems[20] = {FKEY_UNBOUND, FKEY_UNBOUND, FKEY_UNBOUND, FKEY_UNBOUND, FKEY_UNBOUND,
                               FKEY_UNBOUND, FKEY_UNBOUND, FKEY_UNBOUND, FKEY_UNBOUND, FKEY_UNBOUND,
                               FKEY_UNBOUND, FKEY_UNBOUND, FKEY_UNBOUND, FKEY_UNBOUND, FKEY_UNBOUND,
                               FKEY_UNBOUND, FKEY_UNBOUND, FKEY_UNBOUND, FKEY_UNBOUND, FKEY_UNBOUND};

namespace {

// The font weight and sizes and the viewer's size every load starts from, before the file has its say.
void SetDefaultSizes()
{
    g_SettingsFontWeight = 400;
    g_SettingsDriveBarFont = 80;
    g_SettingsNavBarFont = 90;
    g_SettingsTreeListFont = 90;
    g_SettingsStatusBarFont = 90;
    g_SettingsDialogsFont = 100;
    g_SettingsImageSize = 500;
}

} // namespace

void ResetSettings()
{
    g_SettingsFontFace.clear();
    SetDefaultSizes();
    g_SettingsCustomContextMenu = 0;
    g_SettingsLeftPanel = QStringLiteral("/");
    g_SettingsRightPanel = homeRoot();
    g_SettingsBackColor = 0xFFFFFF;
    g_SettingsForeColor = 0;
    g_SettingsRawFiles.clear();
    g_MenuItems.clear();
    for (int &k : g_SettingsFKeyItems)
        k = FKEY_UNBOUND;
}

bool ReadSettingsLine(FILE *file, QString &line)
{
    line.clear();
    if (!file)
        return true;
    std::string bytes;
    bool atEnd = false;
    for (;;) {
        const int c = getc_unlocked(file);
        if (c == EOF) {
            // A read error ends the file too: the lines before it still count.
            atEnd = true;
            break;
        }
        if (c == '\n')
            break;
        if (c == '\r' || c == 0)
            continue;
        bytes.push_back(char(c));
    }
    line = platform::fromNativeName(bytes.data(), qsizetype(bytes.size()));
    return atEnd && bytes.empty();
}

bool SplitSettingsLine(FILE *file, QString &keyword, QString &value1, QString &value2, QString &value3)
{
    QString line;
    const bool end = ReadSettingsLine(file, line);
    line = trimmedBlank(line);
    keyword.clear();
    value1.clear();
    value2.clear();
    value3.clear();

    enum State { KEYWORD, GAP, VALUE1, VALUE2, VALUE3 };
    State state = KEYWORD;
    const QChar *d = line.constData();
    const qsizetype n = line.size();
    // Runs of ordinary characters are appended in one piece: a multi-megabyte line then costs one
    // pass, not one reallocation per character.
    qsizetype runStart = 0;
    QString *target = &keyword;
    const auto flush = [&](qsizetype upTo) {
        if (upTo > runStart)
            target->append(d + runStart, upTo - runStart);
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = d[i].unicode();
        if (c == u'#') {
            if (state == KEYWORD) {
                // A "#" in the first word makes the whole line a comment.
                keyword = QStringLiteral("#");
                value1.clear();
                value2.clear();
                value3.clear();
                return end;
            }
            if (i + 1 == n || d[i + 1].unicode() == u' ') {
                // The rest of the line is a trailing comment.
                if (state != GAP)
                    flush(i);
                target = nullptr;
                break;
            }
            // Any other "#" is an ordinary character of the value.
        }
        switch (state) {
        case KEYWORD:
            if (c == u' ' || c == u',' || c == u'=' || c == u'\t' || c == 7) {
                flush(i);
                state = GAP;
            }
            break;
        case GAP:
            if (!(c == u' ' || c == u',' || c == u'=' || c == u'\t' || c == 7)) {
                state = VALUE1;
                target = &value1;
                runStart = i;
            }
            break;
        case VALUE1:
        case VALUE2:
            if (c == u'=' || c == u'\t' || c == 7) {
                flush(i);
                state = state == VALUE1 ? VALUE2 : VALUE3;
                target = state == VALUE2 ? &value2 : &value3;
                runStart = i + 1;
            }
            break;
        case VALUE3:
            break;
        }
    }
    if (target && state != GAP)
        flush(n);
    keyword = trimmedBlank(keyword);
    value1 = trimmedBlank(value1);
    value2 = trimmedBlank(value2);
    value3 = trimmedBlank(value3);
    return end;
}

void ApplySettingsLine(const QString &keywordIn, const QString &value1, const QString &value2, const QString &value3)
{
    if (keywordIn.isEmpty())
        return;
    const QString keyword = platform::foldAZ(keywordIn);
    if (keyword == u"#")
        return;

    if (keyword == u"fontface")
        g_SettingsFontFace = value1;
    else if (keyword == u"fontweight")
        g_SettingsFontWeight = readNumber(value1);
    else if (keyword == u"drivebarfont")
        g_SettingsDriveBarFont = tenthsOfPoint(readNumber(value1));
    else if (keyword == u"navbarfont")
        g_SettingsNavBarFont = tenthsOfPoint(readNumber(value1));
    else if (keyword == u"treelistfont")
        g_SettingsTreeListFont = tenthsOfPoint(readNumber(value1));
    else if (keyword == u"statusbarfont")
        g_SettingsStatusBarFont = tenthsOfPoint(readNumber(value1));
    else if (keyword == u"dialogsfont")
        g_SettingsDialogsFont = tenthsOfPoint(readNumber(value1));
    else if (keyword == u"customcontextmenu")
        g_SettingsCustomContextMenu = readNumber(value1);
    else if (keyword == u"leftpanel") {
        if (fitsPathLimit(value1))
            g_SettingsLeftPanel = value1;
    } else if (keyword == u"rightpanel") {
        if (fitsPathLimit(value1))
            g_SettingsRightPanel = value1;
    }
    else if (keyword == u"backcolor")
        g_SettingsBackColor = readColour(value1, value2, value3);
    else if (keyword == u"forecolor")
        g_SettingsForeColor = readColour(value1, value2, value3);
    else if (keyword == u"rawfiles")
        g_SettingsRawFiles = value1;
    else if (keyword == u"imagesize")
        g_SettingsImageSize = readNumber(value1);
    else {
        for (const MenuKeyword &m : kMenuKeywords) {
            if (keyword == QStringView(m.keyword)) {
                appendMenuItem(m.action, value1, value2, value3);
                return;
            }
        }
        // Any other keyword: ignored without a message.
    }
}

void ApplySettingsFile(FILE *file)
{
    QString keyword, value1, value2, value3;
    for (;;) {
        const bool end = SplitSettingsLine(file, keyword, value1, value2, value3);
        ApplySettingsLine(keyword, value1, value2, value3);
        if (end)
            return;
    }
}

void LoadSettings()
{
    g_SettingsFontFace = QStringLiteral("Lucida Console");
    SetDefaultSizes();

    // Only a regular file is a settings file: a folder of that name is passed over like a missing file.
    FILE *file = platform::openRegularFile(QStringLiteral("Dovrane64.ini"));
    if (!file)
        file = platform::openRegularFile(platform::configHome() + QStringLiteral("Dovrane/Dovrane64.ini"));
    if (!file)
        platform::messageBox(QStringLiteral("Failed to find/open Dovrane.ini"), platform::MB_OK);
    ApplySettingsFile(file);
    if (file)
        fclose(file);
}
