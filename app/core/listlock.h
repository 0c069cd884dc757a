// g_ListLock: held by a file list while it refills its record arrays and answers display requests,
// and briefly by each folder watcher while it copies its list's folder path. Re-entrant.
#pragma once

#include <QRecursiveMutex>

extern QRecursiveMutex g_ListLock;
