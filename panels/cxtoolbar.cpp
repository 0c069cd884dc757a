#include "panels/cxtoolbar.h"

#include "panels/cxbutton.h"


CXToolBar::CXToolBar(QWidget *parent)
    : QWidget(parent)
{
}

CXToolBar::~CXToolBar()
{
    RemoveAllButtons();
}

int CXToolBar::OnCreate()
{
    m_rcArea = QRect(QPoint(0, 0), size());
    m_nNextX = m_rcArea.left() + 1;
    return 0;
}

CXButton *CXToolBar::AddButton(int id, const QString &caption)
{
    auto *button = new CXButton(caption, id, this);
    // Every button is 40 pixels wide, as a drive letter needs. A volume's caption is a folder name,
    // often longer: it shows without the icon, shortened with an ellipsis when it must be, and the
    // tooltip names the volume in full.
    button->SetElideCaption(true);
    button->setGeometry(m_nNextX, m_rcArea.top() + 1, kButtonWidth, kButtonHeight);
    m_nNextX += kButtonWidth;
    connect(button, &CXButton::clicked, this, [this, id] { OnButton(id); });
    m_Buttons.append(button);
    ++m_nButtons;
    return button;
}

QString CXToolBar::GetButtonText(int index) const
{
    if (index < 0 || index >= m_Buttons.size() || !m_Buttons[index])
        return QString();
    return m_Buttons[index]->text();
}

CXButton *CXToolBar::Button(int index) const
{
    return index >= 0 && index < m_Buttons.size() ? m_Buttons[index] : nullptr;
}

void CXToolBar::RemoveAllButtons()
{
    qDeleteAll(m_Buttons);
    m_Buttons.clear();
    m_nButtons = 0;
    m_nNextX = m_rcArea.left() + 1;
}

void CXToolBar::OnButton(int)
{
}
