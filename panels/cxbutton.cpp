#include "panels/cxbutton.h"

#include <QMenu>
#include <QStyleOptionToolButton>
#include <QStylePainter>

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

void CXButton::paintEvent(QPaintEvent *event)
{
    if (!m_bElide) {
        QToolButton::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // What the style leaves for the text: the button less its margins, and less the icon and its gap
    // while the icon is shown. A caption that does not fit beside the icon is shown alone, and
    // shortened with an ellipsis when even that is too wide.
    const QSize content = style()->sizeFromContents(QStyle::CT_ToolButton, &option, QSize(0, 0), this);
    int room = width() - content.width();
    const int textWidth = fontMetrics().horizontalAdvance(option.text);
    if (!option.icon.isNull() && textWidth > room - option.iconSize.width() - 4) {
        option.icon = QIcon();
        option.toolButtonStyle = Qt::ToolButtonTextOnly;
    } else if (!option.icon.isNull()) {
        room -= option.iconSize.width() + 4;
    }
    option.text = fontMetrics().elidedText(option.text, Qt::ElideRight, std::max(0, room));
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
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
