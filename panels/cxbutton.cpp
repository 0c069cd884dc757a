#include "panels/cxbutton.h"

#include <QMenu>
#include <QStyleOptionToolButton>
#include <QStylePainter>

#include <algorithm>

CXButton::CXButton(const QString &caption, int id, QWidget *bar)
    : QToolButton(bar)
    , m_nId(id)
{
    setText(caption);
    setAccessibleName(caption);
    // Not the bare id: the panel finds its own controls by their ids.
    setObjectName(QStringLiteral("button%1").arg(id));
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    show();
}

void CXButton::SetTextColors(const QColor &normal, const QColor &hover)
{
    setStyleSheet(QStringLiteral("QToolButton { color: %1; padding: 0px; } QToolButton:hover, QToolButton:pressed { color: %2; }")
                      .arg(normal.name(), hover.name()));
}

namespace {

// The room a shortened caption keeps from the button's edges, and the gap after its icon. Our own,
// not the style's: a style's padding would leave a 40-pixel button no room for even a short name.
constexpr int kCaptionMargin = 2;
constexpr int kIconGap = 2;

} // namespace

QString CXButton::ShownCaption(bool *withIcon) const
{
    const int room = width() - 2 * kCaptionMargin;
    const int textWidth = fontMetrics().horizontalAdvance(text());
    const bool beside = !icon().isNull() && textWidth + iconSize().width() + kIconGap <= room;
    if (withIcon)
        *withIcon = beside;
    return beside ? text() : fontMetrics().elidedText(text(), Qt::ElideRight, std::max(0, room));
}

void CXButton::paintEvent(QPaintEvent *event)
{
    if (!m_bElide) {
        QToolButton::paintEvent(event);
        return;
    }
    // The style draws the button's face alone; the caption, and the icon when there is room for
    // both, are placed on it here, centred.
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
    bool withIcon = false;
    const QString shown = ShownCaption(&withIcon);
    const int textWidth = fontMetrics().horizontalAdvance(shown);
    const int total = textWidth + (withIcon ? iconSize().width() + kIconGap : 0);
    int x = std::max(kCaptionMargin, (width() - total) / 2);
    if (withIcon) {
        const QRect iconRect(QPoint(x, (height() - iconSize().height()) / 2), iconSize());
        icon().paint(&painter, iconRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        x += iconSize().width() + kIconGap;
    }
    const QRect textRect(x, 0, width() - kCaptionMargin - x, height());
    style()->drawItemText(&painter, textRect, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), shown,
                          QPalette::ButtonText);
}

void CXButton::SetTooltipText(const QString &text)
{
    setToolTip(text);
    setAccessibleDescription(text);
}

int ButtonIndexAt(const QList<CXButton *> &buttons, const QPoint &globalPos)
{
    for (int i = 0; i < buttons.size(); ++i) {
        const CXButton *button = buttons[i];
        if (button && QRect(button->mapToGlobal(QPoint(0, 0)), button->size()).contains(globalPos))
            return i;
    }
    return -1;
}

int RunButtonPopup(QMenu *menu, CXButton *button)
{
    const QAction *chosen = menu->exec(button->mapToGlobal(QPoint(0, button->height())));
    const int command = chosen ? chosen->data().toInt() : 0;
    delete menu;
    return command;
}
