/*
 * Defines one global mutex; a thread must unlock it once per lock.
 */
#include "app/core/listlock.h"

QRecursiveMutex g_ListLock;
