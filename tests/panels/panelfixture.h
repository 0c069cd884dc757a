// Shared set-up of the panel tests: a temporary tree given as the only volumes, and waits for the
// panel's posted list refill.
#pragma once

#include "support/filefixture.h"

#include "panels/cxlistview.h"
#include "panels/cxtreeview.h"
#include "panels/cxxdialog.h"

#include <QTest>

namespace panelfixture {

// Volumes are the given folders of the tree, as DOVRANE_VOLUMES lists them.
inline void useVolumes(const QStringList &roots)
{
    QStringList folders;
    for (const QString &r : roots)
        folders << (r.endsWith(u'/') && r.size() > 1 ? r.chopped(1) : r);
    qputenv("DOVRANE_VOLUMES", platform::toNativeName(folders.join(u':')));
}

// The names the list shows, row 1 on (row 0 is the parent row).
inline QStringList rowNames(const CXListView *list)
{
    QStringList names;
    for (int r = 1; r < list->RowCount(); ++r)
        names << list->RowText(r);
    return names;
}

inline QStringList childNames(const QTreeWidgetItem *item)
{
    QStringList names;
    for (int i = 0; item && i < item->childCount(); ++i)
        names << item->child(i)->text(0);
    return names;
}

} // namespace panelfixture
