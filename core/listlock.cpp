/*
 * Holds the single definition behind the header's extern mutex, shared program-wide.
 */
#include "core/listlock.h"

QRecursiveMutex g_ListLock;
