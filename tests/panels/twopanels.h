// Two real panels side by side in a frame, each rooted at a volume of a temporary tree, for the tests
// that give commands to a panel the way a user does: keys, menus, dialogs answered by the test.
#pragma once

#include "panelfixture.h"

#include "core/framefonts.h"
#include "core/settings.h"
#include "platform/messagebox.h"

#include <QItemSelectionModel>

class TwoPanels
{
public:
    // folders and files ("v1/Sub/", "v1/a.txt") under the tree; v1 and v2 are the volumes.
    explicit TwoPanels(std::initializer_list<const char *> entries)
    {
        ResetSettings();
        fixture::makeDir(path("v1"));
        fixture::makeDir(path("v2"));
        for (const char *e : entries) {
            const QString name = QString::fromUtf8(e);
            if (name.endsWith(u'/'))
                fixture::makeDir(path(name.chopped(1)));
            else
                fixture::writeFile(path(name), name.toUtf8());
        }
        panelfixture::useVolumes({path("v1"), path("v2")});
        frame.resize(1000, 500);
        SetFrameWindow(&frame);
        left = new CxxDialog(&frame);
        right = new CxxDialog(&frame);
        left->setGeometry(0, 0, 500, 500);
        right->setGeometry(500, 0, 500, 500);
        g_LeftPanel = left;
        g_RightPanel = right;
        frame.show();
        left->SetRoot(path("v1/"));
        right->SetRoot(path("v2/"));
        platform::setMessageBoxHook([this](const QString &text, unsigned) {
            boxes << text;
            return answers.isEmpty() ? platform::IDOK : answers.takeFirst();
        });
    }
    ~TwoPanels()
    {
        platform::setMessageBoxHook({});
        CxxDialog::SetCommandHook({});
        g_LeftPanel = g_RightPanel = nullptr;
        SetFrameWindow(nullptr);
        delete left;
        delete right;
    }

    QString path(const QString &name = QString()) const { return tree.path(name); }

    // Waits until the panel's list shows folder.
    static bool listShows(CxxDialog *p, const QString &folder)
    {
        return QTest::qWaitFor([&] { return p->m_pListView->Folder() == folder && p->m_strCurrentFolder == folder; });
    }
    // Selects the list rows with these names (row 0, the parent row, by an empty name) and gives the
    // list the focus.
    static void selectRows(CxxDialog *p, const QStringList &names)
    {
        CXListView *list = p->m_pListView;
        list->setFocus();
        list->selectionModel()->clearSelection();
        for (int r = 0; r < list->RowCount(); ++r)
            if (names.contains(list->RowText(r)))
                list->selectionModel()->select(list->model()->index(r, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    fixture::TempTree tree;
    QWidget frame;
    CxxDialog *left = nullptr;
    CxxDialog *right = nullptr;
    QStringList boxes;       // the texts of the message boxes shown
    QList<int> answers;      // the buttons pressed in the next boxes; OK when none is left
};
