#include "panels/cxbutton.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <qdrawutil.h>

#include <algorithm>
#include <cmath>

CXButton::CXButton(const QString &caption, int id, QWidget *bar)
    : QToolButton(bar)
    , m_nId(id)
{
    setText(caption);
    setAccessibleName(caption);
    // Not the bare id: the panel finds its own controls by their ids.
    setObjectName(QStringLiteral("button%1").arg(id));
    setAutoRaise(true);
    // A click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    show();
}

void CXButton::SetOwnFace(const QColor &face, const QColor &normalText, const QColor &hoverText)
{
    // Drawn here rather than given to the style in a palette or a style sheet: some styles draw a
    // hover face of their own whatever the palette says, and a style sheet of its own would take
    // the button's font from the application at the next change of style.
    m_Face = face;
    m_NormalText = normalText;
    m_HoverText = hoverText;
    update();
}

namespace {

// The room a caption keeps from the button's edges, and the gap after its icon. Our own, not the
// style's: a style's padding would leave a 40-pixel button no room for an icon and a short name.
// The styles frame a button under the mouse 2 pixels deep; the caption keeps 2 more clear of it.
constexpr int kCaptionMargin = 4;
constexpr int kIconGap = 2;

} // namespace

int CXButton::WidthFor(int captionWidth, QSize iconSize)
{
    return 2 * kCaptionMargin + iconSize.width() + kIconGap + captionWidth;
}

int CXButton::NeededWidth() const
{
    // The caption's width in fractions of a pixel, rounded up: shortening measures it so.
    const int caption = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text())));
    return WidthFor(caption, iconSize());
}

QString CXButton::ShownCaption(bool *withIcon) const
{
    const bool beside = !icon().isNull();
    if (withIcon)
        *withIcon = beside;
    const int room = width() - 2 * kCaptionMargin - (beside ? iconSize().width() + kIconGap : 0);
    return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(0, room));
}

void CXButton::PaintOwnFace()
{
    QPainter painter(this);
    const QRect r = rect();
    painter.fillRect(r, m_Face);
    const bool down = isDown();
    const bool hot = isEnabled() && (down || underMouse());
    if (hot)
        qDrawShadePanel(&painter, r, QPalette(m_Face), down, 1);
    painter.setFont(font());
    painter.setPen(hot ? m_HoverText : m_NormalText);
    painter.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text());
}

void CXButton::paintEvent(QPaintEvent *event)
{
    if (m_Face.isValid()) {
        PaintOwnFace();
        return;
    }
    if (!m_bElide) {
        QToolButton::paintEvent(event);
        return;
    }
    // The style draws the button's face alone; the icon and the caption beside it are placed on it
    // here, centred.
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
    // A usable volume's caption reads the same while another window is active: some desktops give
    // the inactive group a text colour too dim for the bar's face. A disabled one looks disabled.
    QPalette colours = palette();
    colours.setCurrentColorGroup(isEnabled() ? QPalette::Active : QPalette::Disabled);
    style()->drawItemText(&painter, textRect, Qt::AlignLeft | Qt::AlignVCenter, colours, isEnabled(), shown,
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
        // Null entries are skipped but still count, so the result remains an index into the
        // caller's list.
        if (button && QRect(button->mapToGlobal(QPoint(0, 0)), button->size()).contains(globalPos))
            return i;
    }
    return -1;
}

int RunButtonPopup(QMenu *menu, CXButton *button)
{
    // The menu's loop may see its bar, and the menu with it, go.
    const QPointer<QMenu> guard(menu);
    const QAction *chosen = menu->exec(button->mapToGlobal(QPoint(0, button->height())));
    const int command = guard && chosen ? chosen->data().toInt() : 0;
    delete guard.data();
    return command;
}
