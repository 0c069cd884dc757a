// File names and paths in their Linux form: lossless byte-name conversion, A-Z case folding, joining.
#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// File names are bytes; program text is UTF-16. Valid UTF-8 decodes as usual; every byte that is not
// part of a valid UTF-8 sequence becomes the lone surrogate U+DC00+b, and turns back into b. So every
// name the kernel lists can be shown, typed back, opened, renamed and deleted.
QString fromNativeName(const char *bytes, qsizetype length);
QString fromNativeName(const QByteArray &bytes);
QByteArray toNativeName(const QString &text);

// Case folding of the C locale: A to Z become a to z and nothing else changes.
QString foldAZ(const QString &text);
char16_t foldAZ(char16_t c);
// Compares as the folded texts would, code unit by code unit (unsigned), without building copies.
int compareFoldedAZ(const QString &a, const QString &b);
bool equalsFoldedAZ(const QString &a, const QString &b);

// Joins a folder path and a name with exactly one '/' between them.
QString joinPath(const QString &folder, const QString &name);
// A folder path with its final '/', as the panels and file operations hand folder paths around.
QString withTrailingSlash(const QString &folder);
// The path without its final '/'s; "/" stays itself.
QString withoutTrailingSlash(QString path);

} // namespace platform
