// The custom context menu, built from the entries of the settings file.
#pragma once

#include "core/settings.h"

#include <QList>

class QMenu;
class QWidget;

// Command ids of the custom menu's entries: entry i has ID_CUSTOM_MENU_FIRST + i. The panel runs
// only ids up to ID_CUSTOM_MENU_LAST; entries beyond are shown and do nothing.
constexpr int ID_CUSTOM_MENU_FIRST = 500;
constexpr int ID_CUSTOM_MENU_LAST = 600;

// A popup with one item per entry, in order: an empty text makes a separator, any other text a
// plain item (a TAB in it starts the shortcut text shown on the right). Each action carries its
// command id as its data; no item is the default. The caller owns the menu.
QMenu *BuildCustomMenu(const QList<tagLSMENUITEM> &items, QWidget *parent);
