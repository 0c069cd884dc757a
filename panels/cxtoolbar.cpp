#include "panels/cxtoolbar.h"

#include "panels/cxbutton.h"

#include "platform/dialogtemplate.h"

#include <QEvent>

#include <algorithm>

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
    return 0;
}

CXButton *CXToolBar::AddButton(int id, const QString &caption)
{
    auto *button = new CXButton(caption, id, this);
    // A drive letter and its picture fit 40 pixels; a volume's caption is a folder name, often
    // longer, and the button grows to show it whole beside its picture. Only a name longer than
    // the widest button is shortened with an ellipsis; the tooltip names the volume in full.
    button->SetElideCaption(true);
    button->setIconSize(QSize(kIconSize, kIconSize));
    connect(button, &CXButton::clicked, this, [this, id] { OnButton(id); });
    m_Buttons.append(button);
    ++m_nButtons;
    PlaceButtons();
    return button;
}

int CXToolBar::MaxButtonWidth() const
{
    const int caption = kCaptionChars * platform::dialogBaseUnits(font()).x;
    return std::max(kButtonWidth, CXButton::WidthFor(caption, QSize(kIconSize, kIconSize)));
}

void CXToolBar::PlaceButtons()
{
    const int most = MaxButtonWidth();
    int x = m_rcArea.left() + 1;
    for (CXButton *button : std::as_const(m_Buttons)) {
        const int width = std::clamp(button->NeededWidth(), kButtonWidth, most);
        button->setGeometry(x, m_rcArea.top() + 1, width, kButtonHeight);
        x += width;
    }
}

void CXToolBar::changeEvent(QEvent *event)
{
    // The widths follow the captions' font.
    if (event->type() == QEvent::FontChange)
        PlaceButtons();
    QWidget::changeEvent(event);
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
}

void CXToolBar::OnButton(int)
{
}
