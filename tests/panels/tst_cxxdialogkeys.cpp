// The real panel's keys and context menus: which command each key gives with the focus in the tree,
// the list or the filter box, what A, Enter in the filter box and Esc do to the panel itself, the
// custom menu's entries from a right click, and the clipboard text of Copy Clip.
#include "twopanels.h"

#include "panels/custommenu.h"
#include "panels/cxstatusbar.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

namespace {

// Chooses the entry with this text in the next popup menu, or closes it when text is empty.
void chooseInNextMenu(const QString &text)
{
    QTimer::singleShot(50, [text] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *a : menu->actions())
            if (!text.isEmpty() && a->text().section(u'\t', 0, 0) == text) {
                menu->setActiveAction(a);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        menu->close();
    });
}

} // namespace

class tst_CxxDialogKeys : public QObject
{
    Q_OBJECT

    std::unique_ptr<TwoPanels> m_P;
    QStringList m_Run;

private slots:
    void init()
    {
        m_P = std::make_unique<TwoPanels>(std::initializer_list<const char *>{"v1/Sub/", "v1/a.txt", "v1/b.jpg", "v2/Other/"});
        QVERIFY(TwoPanels::listShows(m_P->left, m_P->path("v1/")));
        m_Run.clear();
        CxxDialog::SetCommandHook([this](CxxDialog *p, int action, int index) {
            m_Run << QStringLiteral("%1 %2/%3").arg(p == g_LeftPanel ? "L" : "R").arg(action).arg(index);
        });
    }
    void cleanup() { m_P.reset(); }

    void keyTable_data()
    {
        QTest::addColumn<int>("focus"); // 0 tree, 1 list, 2 filter box
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("run");

        // F7 and F10 are bound to entry 1, F5 to entry 0; no other function key has a binding.
        struct Row { const char *name; int key; int mods; const char *run; };
        const Row rows[] = {
            {"C", Qt::Key_C, 0, "6/0"},
            {"Shift+C", Qt::Key_C, Qt::ShiftModifier, "6/0"},
            {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, ""},
            {"Alt+C", Qt::Key_C, Qt::AltModifier, ""},
            {"M", Qt::Key_M, 0, "7/0"},
            {"N", Qt::Key_N, 0, "4/0"},
            {"P", Qt::Key_P, 0, "2/0"},
            {"R", Qt::Key_R, 0, "5/0"},
            {"V", Qt::Key_V, 0, "17/0"},
            {"Ctrl+V", Qt::Key_V, Qt::ControlModifier, ""},
            {"Delete", Qt::Key_Delete, 0, "9/0"},
            {"Shift+Delete", Qt::Key_Delete, Qt::ShiftModifier, "9/0"},
            {"Ctrl+Delete", Qt::Key_Delete, Qt::ControlModifier, ""},
            {"Enter", Qt::Key_Return, 0, "1/0"},
            {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, "1/0"},
            {"Alt+Enter", Qt::Key_Return, Qt::AltModifier, ""},
            {"F5 bound elsewhere still refreshes", Qt::Key_F5, 0, "15/0"},
            {"F7 bound", Qt::Key_F7, 0, "10/1"},
            {"Shift+F7 bound", Qt::Key_F7, Qt::ShiftModifier, "10/1"},
            {"Ctrl+F7", Qt::Key_F7, Qt::ControlModifier, ""},
            {"F8 unbound", Qt::Key_F8, 0, ""},
            {"F10 bound", Qt::Key_F10, 0, "10/1"},
            {"X", Qt::Key_X, 0, ""},
            {"Escape", Qt::Key_Escape, 0, ""},
        };
        const char *focusNames[] = {"tree", "list", "filter"};
        for (int focus = 0; focus < 3; ++focus)
            for (const Row &r : rows) {
                // Nothing typed in the filter box is a panel command.
                const QString run = focus == 2 || !*r.run ? QString() : QStringLiteral("L ") + QLatin1String(r.run);
                QTest::addRow("%s %s", focusNames[focus], r.name) << focus << r.key << r.mods << run;
            }
    }
    void keyTable()
    {
        QFETCH(int, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, run);
        g_MenuItems = {{QStringLiteral("Delete"), MENU_ACTION_DELETE, {}},
                       {QStringLiteral("Size"), MENU_ACTION_TOTAL_SIZE, {}}};
        g_SettingsFKeyItems[5] = 0;
        g_SettingsFKeyItems[7] = 1;
        g_SettingsFKeyItems[10] = 1;
        CxxDialog *p = m_P->left;
        QWidget *target = focus == 0 ? static_cast<QWidget *>(p->m_pTreeView)
                        : focus == 1 ? static_cast<QWidget *>(p->m_pListView)
                                     : static_cast<QWidget *>(p->m_pFilterEdit);
        m_P->frame.activateWindow();
        target->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), target);
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(m_Run, run.isEmpty() ? QStringList() : QStringList{run});
        // Neither Enter nor Esc ever closes a panel.
        QVERIFY(p->isVisible());
        QVERIFY(m_P->right->isVisible());
    }

    void keysActInThePanelThatHasTheFocus()
    {
        QVERIFY(TwoPanels::listShows(m_P->right, m_P->path("v2/")));
        m_P->right->m_pListView->setFocus();
        QTRY_VERIFY(m_P->right->m_pListView->hasFocus());
        QTest::keyClick(m_P->right->m_pListView, Qt::Key_M);
        QCOMPARE(m_Run, QStringList{"R 7/0"});
    }

    void selectAllLeavesTheParentRow()
    {
        CXListView *list = m_P->left->m_pListView;
        TwoPanels::selectRows(m_P->left, {QString()});
        QTest::keyClick(list, Qt::Key_A);
        QCOMPARE(list->SelectedRows(), (QList<int>{0, 1, 2, 3}));
        TwoPanels::selectRows(m_P->left, {QStringLiteral("a.txt")});
        QTest::keyClick(list, Qt::Key_A);
        QCOMPARE(list->SelectedRows(), (QList<int>{1, 2, 3}));
        QVERIFY(m_Run.isEmpty());
    }

    // The keys the panel leaves to its views, with no main window above them: the views move and
    // extend their selection and have no select-all or copy of their own; the tree finds a folder
    // by its typed name, the list (which holds no texts of its own to search) does not.
    void viewKeys_data()
    {
        QTest::addColumn<bool>("inTree");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("after"); // list: selected rows and current row; tree: current folder
        const int C = Qt::ControlModifier;
        // The list starts with rows 1 and 2 selected and row 2 current; rows: parent, Sub, a.txt, b.jpg.
        QTest::newRow("list Ctrl+A") << false << int(Qt::Key_A) << C << "1,2 at 2";
        QTest::newRow("list Ctrl+C") << false << int(Qt::Key_C) << C << "1,2 at 2";
        QTest::newRow("list Ctrl+Insert") << false << int(Qt::Key_Insert) << C << "1,2 at 2";
        QTest::newRow("list typed b") << false << int(Qt::Key_B) << 0 << "1,2 at 2";
        QTest::newRow("list Right") << false << int(Qt::Key_Right) << 0 << "1,2 at 2";
        QTest::newRow("list Left") << false << int(Qt::Key_Left) << 0 << "1,2 at 2";
        QTest::newRow("list Ctrl+Enter") << false << int(Qt::Key_Return) << C << "1,2 at 2";
        QTest::newRow("list Home") << false << int(Qt::Key_Home) << 0 << "0 at 0";
        QTest::newRow("list End") << false << int(Qt::Key_End) << 0 << "3 at 3";
        QTest::newRow("list Down") << false << int(Qt::Key_Down) << 0 << "3 at 3";
        QTest::newRow("list Shift+Up") << false << int(Qt::Key_Up) << int(Qt::ShiftModifier) << "1,2 at 1";
        // The tree starts at the volume root, with its folder Sub below it.
        QTest::newRow("tree Ctrl+C") << true << int(Qt::Key_C) << C << "root";
        QTest::newRow("tree Ctrl+Insert") << true << int(Qt::Key_Insert) << C << "root";
        QTest::newRow("tree typed s") << true << int(Qt::Key_S) << 0 << "Sub";
        QTest::newRow("tree Down") << true << int(Qt::Key_Down) << 0 << "Sub";
        QTest::newRow("tree End") << true << int(Qt::Key_End) << 0 << "Sub";
    }
    void viewKeys()
    {
        QFETCH(bool, inTree);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, after);
        CxxDialog *p = m_P->left;
        CXListView *list = p->m_pListView;
        TwoPanels::selectRows(p, {QStringLiteral("Sub"), QStringLiteral("a.txt")});
        // The current cell in the middle column, so that both arrows could move it.
        list->selectionModel()->setCurrentIndex(list->model()->index(2, 1), QItemSelectionModel::NoUpdate);
        QGuiApplication::clipboard()->setText(QStringLiteral("KEEP"));
        QWidget *target = inTree ? static_cast<QWidget *>(p->m_pTreeView) : static_cast<QWidget *>(list);
        m_P->frame.activateWindow();
        target->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), target);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QString state;
        if (inTree) {
            const QTreeWidgetItem *current = p->m_pTreeView->currentItem();
            state = current->parent() ? current->text(0) : QStringLiteral("root");
        } else {
            QStringList rows;
            for (int r : list->SelectedRows())
                rows << QString::number(r);
            state = rows.join(u',') + QStringLiteral(" at ") + QString::number(list->currentIndex().row());
        }
        QCOMPARE(state, after);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("KEEP"));
        QVERIFY(m_Run.isEmpty());
    }

    // The information pane follows the selection where the buttons change it; keys that change
    // the selection leave it as it was.
    void selectionStatusComesWithTheClicks()
    {
        CxxDialog *p = m_P->left;
        CXListView *list = p->m_pListView;
        auto rowCentre = [list](int row) { return list->visualRect(list->model()->index(row, 0)).center(); };
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(2));
        const QString one = p->m_pStatusBar->m_strInfo;
        QVERIFY2(one.contains(u", "), qPrintable(one)); // size, then time
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A);
        QCOMPARE(list->SelectedRows(), (QList<int>{1, 2, 3}));
        QCOMPARE(p->m_pStatusBar->m_strInfo, one);
        // The next click shows what is selected then.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(1));
        QCOMPARE(list->SelectedRows(), (QList<int>{2, 3}));
        QVERIFY2(p->m_pStatusBar->m_strInfo.startsWith(QStringLiteral("Selected 2 file(s), ")),
                 qPrintable(p->m_pStatusBar->m_strInfo));
    }

    void filterBoxTypesAndEnterRefilters()
    {
        CxxDialog *p = m_P->left;
        p->m_pFilterEdit->setFocus();
        QTRY_VERIFY(p->m_pFilterEdit->hasFocus());
        QTest::keyClicks(p->m_pFilterEdit, QStringLiteral(".JPG"));
        QCOMPARE(p->m_pFilterEdit->text(), QStringLiteral(".JPG"));
        QCOMPARE(panelfixture::rowNames(p->m_pListView).size(), 3);
        QTest::keyClick(p->m_pFilterEdit, Qt::Key_Return);
        QTRY_COMPARE(panelfixture::rowNames(p->m_pListView), QStringList{"b.jpg"});
        QVERIFY(m_Run.isEmpty());
        QVERIFY(p->isVisible());
    }

    void customMenuFromARightClick()
    {
        g_SettingsCustomContextMenu = 1;
        g_MenuItems = {{QStringLiteral("Copy\tC"), MENU_ACTION_COPY, {}},
                       {QString(), MENU_ACTION_SEPARATOR, {}},
                       {QStringLiteral("Checksum"), MENU_ACTION_CHECKSUM, {}}};
        CxxDialog *p = m_P->left;
        CXListView *list = p->m_pListView;

        // In the list: the clicked row is what the command acts on; the pending destination goes.
        p->m_strPendingDest = m_P->path("v2/");
        const QRect rowRect = list->visualRect(list->model()->index(2, 0));
        chooseInNextMenu(QStringLiteral("Checksum"));
        QTest::mouseClick(list->viewport(), Qt::RightButton, {}, rowRect.center());
        QTRY_COMPARE(m_Run, QStringList{"L 16/2"});
        QCOMPARE(p->m_Selection.size(), 1);
        QCOMPARE(p->m_Selection.first().strName, list->RowText(2));
        QVERIFY(p->m_strPendingDest.isEmpty());

        // In the tree: the folder under the cursor becomes current, the selection goes.
        m_Run.clear();
        p->m_strPendingDest = m_P->path("v2/");
        QTreeWidgetItem *sub = p->m_pTreeView->topLevelItem(0)->child(0);
        QCOMPARE(sub->text(0), QStringLiteral("Sub"));
        chooseInNextMenu(QStringLiteral("Copy"));
        QTest::mouseClick(p->m_pTreeView->viewport(), Qt::RightButton, {},
                          p->m_pTreeView->visualItemRect(sub).center());
        QTRY_COMPARE(m_Run, QStringList{"L 6/0"});
        QCOMPARE(p->m_strCurrentFolder, m_P->path("v1/Sub/"));
        QVERIFY(p->m_Selection.isEmpty());
        QVERIFY(p->m_strPendingDest.isEmpty());

        // Dismissed: nothing runs, and the destination is forgotten all the same.
        m_Run.clear();
        p->m_strPendingDest = m_P->path("v2/");
        chooseInNextMenu(QString());
        QTest::mouseClick(p->m_pTreeView->viewport(), Qt::RightButton, {},
                          p->m_pTreeView->visualItemRect(sub).center());
        QTest::qWait(150);
        QVERIFY(m_Run.isEmpty());
        QVERIFY(p->m_strPendingDest.isEmpty());
    }

    void copyClipInListAndFolderMode()
    {
        CxxDialog::SetCommandHook({});
        CxxDialog *p = m_P->left;
        const QString v1 = m_P->path("v1/");
        TwoPanels::selectRows(p, {QStringLiteral("a.txt"), QStringLiteral("Sub")});
        p->RunCommand(MENU_ACTION_COPY_CLIP, 0);
        QCOMPARE(QGuiApplication::clipboard()->text(), v1 + "\n" + v1 + "Sub/\n" + v1 + "a.txt");

        // The parent row among the selected rows: the folder alone.
        TwoPanels::selectRows(p, {QString(), QStringLiteral("a.txt")});
        p->RunCommand(MENU_ACTION_COPY_CLIP, 0);
        QCOMPARE(QGuiApplication::clipboard()->text(), v1);

        // The tree has the focus: the folder, whatever the list has selected.
        TwoPanels::selectRows(p, {QStringLiteral("a.txt")});
        p->m_pTreeView->setFocus();
        QTRY_VERIFY(p->m_pTreeView->hasFocus());
        p->RunCommand(MENU_ACTION_COPY_CLIP, 0);
        QCOMPARE(QGuiApplication::clipboard()->text(), v1);
    }
};

QTEST_MAIN(tst_CxxDialogKeys)
#include "tst_cxxdialogkeys.moc"
