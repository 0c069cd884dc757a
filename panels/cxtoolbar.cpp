#include "panels/cxtoolbar.h"

#include "panels/cxbutton.h"

#include <QFontMetrics>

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
    // A volume's caption is a folder name, often longer than a drive letter: such a button grows to
    // show it whole, and the next one starts where it ends.
    const int textWidth = QFontMetrics(button->font()).horizontalAdvance(caption);
    const int width = std::max(kButtonWidth, textWidth + 16 + 14);
    button->setGeometry(m_nNextX, m_rcArea.top() + 1, width, kButtonHeight);
    m_nNextX += width;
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
