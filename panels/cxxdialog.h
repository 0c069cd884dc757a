// CxxDialog: one file panel, with its drive bar, path bar, folder tree, file list, filter box and
// status line. The main window makes two of them, g_LeftPanel and g_RightPanel.
#pragma once

#include <QString>
#include <QWidget>

class CxxDialog : public QWidget
{
    Q_OBJECT
public:
    explicit CxxDialog(QWidget *parent = nullptr);
    ~CxxDialog() override;

    // Roots the folder tree at a volume root (ending with '/').
    bool SetRoot(QString root);
    // Rebuilds the drive bar from the current volume list; true when it has at least one button.
    bool CreateDriveBar();
    // Runs one panel command: a MenuAction code and the custom-menu entry index that gave it.
    void RunCommand(int action, int index);
    // Gives the keyboard focus to the folder tree.
    void FocusTree();

    const QString &driveRoot() const { return m_strDriveRoot; }

private:
    QString m_strDriveRoot;
};

// The first (left or upper) and second (right or lower) panel; null before the main window makes
// them and after it is gone.
extern CxxDialog *g_LeftPanel;
extern CxxDialog *g_RightPanel;
