// CPanelCommands: the commands of one panel, from the choice of what they act on (the selected
// list rows, or the current folder) to the shell starts, the clipboard, the file commands with
// their dialogs and confirmations, and the updates of both panels afterwards.
#pragma once

#include "core/filerecords.h"

#include <QString>

class CCommandPanel;

class CPanelCommands
{
public:
    explicit CPanelCommands(CCommandPanel &panel);

    // Runs one MenuAction; index is the custom-menu entry that gave it (open with and dual pane
    // take their program from it). Codes outside 1 to 17 do nothing.
    void Run(int action, int index);

    // The clipboard text of Copy Clip: the current folder, then each selected item's full path
    // (folders with their final '/'), one a line, joined by line feeds.
    static QString CopyClipText(const QString &currentFolder, const FileRecordArray &selection);
    // The path a panel gives the two-file program: its folder, and its first selected item.
    static QString DualPanePath(CCommandPanel &panel);

private:
    void CreateFolder();
    void Rename();
    void CopyOrMove(int kind);
    void Delete();

    CCommandPanel &m_Panel;
    // Working values of the running command.
    bool m_bListMode = false;
    QString m_strFolder;
    QString m_strTarget;
    QString m_strName;
    tagLSFILNFO m_First;
};
