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
    // Each button as wide as its caption wants, within 40 pixels and the widest. A row that does
    // not fit the bar so has its widest buttons shortened to one width, the largest that lets the
    // row fit but never below 40 pixels, so that every volume stays in reach; only a row of
    // 40-pixel buttons runs on past the bar's edge.
    const int most = MaxButtonWidth();
    QList<int> wanted;
    wanted.reserve(m_Buttons.size());
    for (const CXButton *button : std::as_const(m_Buttons))
        wanted << std::clamp(button->NeededWidth(), kButtonWidth, most);
    const int left = m_rcArea.left() + 1;
    const auto rowWidth = [&wanted](int cap) {
        int sum = 0;
        for (const int w : std::as_const(wanted))
            sum += std::min(w, cap);
        return sum;
    };
    const int room = width() - left;
    int cap = most;
    if (rowWidth(cap) > room) {
        int low = kButtonWidth, high = most;
        while (low < high) {
            const int middle = (low + high + 1) / 2;
            if (rowWidth(middle) <= room)
                low = middle;
            else
                high = middle - 1;
        }
        cap = low;
    }
    int x = left;
    for (qsizetype i = 0; i < m_Buttons.size(); ++i) {
        const int width = std::min(wanted[i], cap);
        m_Buttons[i]->setGeometry(x, m_rcArea.top() + 1, width, kButtonHeight);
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

void CXToolBar::resizeEvent(QResizeEvent *event)
{
    // And the room the bar has.
    QWidget::resizeEvent(event);
    PlaceButtons();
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
