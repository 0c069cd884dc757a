#include "panels/custommenu.h"

#include <QAction>
#include <QMenu>

QMenu *BuildCustomMenu(const QList<tagLSMENUITEM> &items, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const tagLSMENUITEM &item = items[i];
        // QMenu shows the text after a TAB right-aligned as a shortcut, as the settings file means it.
        QAction *action = item.strText.isEmpty() ? menu->addSeparator() : menu->addAction(item.strText);
        action->setData(int(ID_CUSTOM_MENU_FIRST + i));
    }
    return menu;
}
