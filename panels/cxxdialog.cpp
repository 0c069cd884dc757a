#include "panels/cxxdialog.h"

CxxDialog *g_LeftPanel = nullptr;
CxxDialog *g_RightPanel = nullptr;

CxxDialog::CxxDialog(QWidget *parent)
    : QWidget(parent)
{
}

CxxDialog::~CxxDialog() = default;

bool CxxDialog::SetRoot(QString root)
{
    m_strDriveRoot = root;
    return true;
}

bool CxxDialog::CreateDriveBar()
{
    return true;
}

void CxxDialog::RunCommand(int, int)
{
}

void CxxDialog::FocusTree()
{
    setFocus();
}
