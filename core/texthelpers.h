// Small text helpers: sizes, numbers, times and error codes as the panels and dialogs show them,
// the clipboard and the folder picker.
#pragma once

#include <QString>
#include <cstdint>

class QWidget;

// "1.50KB", "512 Bytes", "0 Bytes" for n < 1.
QString FormatSize(int64_t n);
// Thousands commas: 1234567 gives "1,234,567".
QString FormatInt(int n);
QString FormatInt64(int64_t n);
// Local "%Y-%m-%d %H:%M:%S" of seconds since 1970 UTC; empty before 1970 and after 32535244799.
QString FormatFileTime(int64_t t);
// The system's English text for an errno value, or "Unknown error code %08x (%d)".
QString ErrorText(int code);
// Puts the text on the clipboard as plain Unicode text.
void CopyTextToClipboard(const QString &text);
// Qt's folder picker starting at the given folder; the chosen folder, or empty when cancelled.
QString BrowseForFolder(QWidget *owner, const QString &title, const QString &start);
// The start folder handed to the picker shown last, as BrowseForFolder made it: without the
// folder's closing '/', the root as it is; empty before the first.
extern QString g_BrowseStartFolder;
