// g_ListLock: held by a file list while it refills its record arrays and answers display requests.
// Re-entrant. (The folder watchers keep their folder behind a mutex of their own.)
#pragma once

#include <QRecursiveMutex>

extern QRecursiveMutex g_ListLock;
