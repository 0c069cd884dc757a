#include "panels/cxstatusbar.h"

#include "core/texthelpers.h"
#include "panels/panelcolors.h"
#include "platform/freespacequery.h"

#include <QPainter>
#include <QStyleOption>

namespace {
// The gap the bar leaves between its panes and at its edges.
constexpr int kBorder = 2;
} // namespace

CXStatusBar::CXStatusBar(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(QStringLiteral("Status"));
}

bool CXStatusBar::InitPanes()
{
    m_nWidths[0] = 0;
    m_nWidths[1] = 300;
    // Wide enough to run past the right edge of any panel, so that it takes the rest of the line.
    m_nWidths[2] = 5000;
    m_bOwnerDraw = true;
    Repaint();
    return true;
}

void CXStatusBar::SetInfoText(QString text)
{
    m_strInfo = std::move(text);
    m_nInfoStamp = ++m_nLastStamp;
    Repaint();
}

void CXStatusBar::ShowFreeSpace(const QString &folder)
{
    // A failed query shows 0 and 0, never figures left over from elsewhere.
    const auto text = [](const platform::FreeSpace &space) {
        return FormatSize(space.free) + QStringLiteral(" Free, ") + FormatSize(space.total) + QStringLiteral(" Total");
    };
    const platform::FreeSpaceQuery query(folder);
    if (query.wait(platform::kFreeSpaceWait)) {
        SetInfoText(text(query.result()));
        return;
    }
    SetInfoText(QString());
    const quint64 stamp = m_nInfoStamp;
    query.whenDone(this, [this, stamp, text](const platform::FreeSpace &space) {
        if (m_nInfoStamp == stamp) {
            SetInfoText(text(space));
        } else if (m_bDragMode && m_nSavedStamp == stamp) {
            // The drag began while the figures were on their way: they show when it ends.
            m_strSavedInfo = text(space);
            m_nSavedStamp = ++m_nLastStamp;
        }
    });
}

void CXStatusBar::SetTotalText(QString text)
{
    m_strTotal = std::move(text);
    Repaint();
}

void CXStatusBar::SetDragMode(bool on)
{
    m_bDragMode = on;
    if (on) {
        m_strSavedInfo = m_strInfo;
        m_nSavedStamp = m_nInfoStamp;
        m_nSavedTotalWidth = m_nWidths[2];
        m_nSavedInfoWidth = m_nWidths[1];
        m_nWidths[1] = m_nSavedInfoWidth + m_nSavedTotalWidth;
    } else {
        m_nWidths[1] = m_nSavedInfoWidth;
        m_nWidths[2] = m_nSavedTotalWidth;
        m_strInfo = m_strSavedInfo;
        m_nInfoStamp = m_nSavedStamp;
    }
    Repaint();
}

void CXStatusBar::SetTextFont(const QFont &font)
{
    m_Font = font;
    m_bHasFont = true;
}

int CXStatusBar::PaneWidth(int pane) const
{
    return pane >= 0 && pane < kPaneCount ? m_nWidths[pane] : 0;
}

QRect CXStatusBar::PaneRect(int pane) const
{
    // A pane without width adds no gap: pane 1 starts at 2, pane 2 at 2 + 300 + 2 = 304.
    int x = kBorder;
    for (int i = 0; i < pane && i < kPaneCount; ++i)
        if (m_nWidths[i] > 0)
            x += m_nWidths[i] + kBorder;
    const QRect r(x, kBorder, PaneWidth(pane), height() - 2 * kBorder);
    return r.intersected(rect());
}

void CXStatusBar::Repaint()
{
    // A screen reader reads what the two panes show as the bar's name: it is what the bar is for.
    QStringList shown;
    for (const QString *text : {&m_strInfo, &m_strTotal})
        if (!text->isEmpty())
            shown << *text;
    setAccessibleName(shown.isEmpty() ? QStringLiteral("Status") : shown.join(QStringLiteral("; ")));
    update();
    repaint();
}

void CXStatusBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    update();
}

void CXStatusBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Active, QPalette::Button));
    for (int pane = 0; pane < kPaneCount; ++pane) {
        const QRect r = PaneRect(pane);
        if (r.width() <= 0)
            continue;
        QStyleOptionFrame frame;
        frame.initFrom(this);
        frame.rect = r;
        frame.state |= QStyle::State_Sunken;
        frame.lineWidth = 1;
        style()->drawPrimitive(QStyle::PE_FrameStatusBarItem, &frame, &painter, this);
        DrawItem(painter, pane);
    }
}

void CXStatusBar::DrawItem(QPainter &painter, int pane)
{
    if (!m_bOwnerDraw)
        return;
    const QString *text = pane == 1 ? &m_strInfo : (pane == 2 ? &m_strTotal : nullptr);
    if (!text)
        return;
    const QRect r = PaneRect(pane).adjusted(2, 0, -2, 0);
    painter.save();
    painter.setClipRect(r);
    painter.setFont(m_bHasFont ? m_Font : font());
    // The text's colour comes with the face the bar was filled with: the desktop's button colours
    // as a pair, black on the light face of a light desktop and light on a dark one's (black or white
    // where a desktop's pair does not read). Both are the
    // active ones whatever window is active: some desktops dim the inactive text (behind a modal
    // dialog, say) below what reads on the face, and these are the texts a user reads most.
    painter.setPen(ReadableTextColor(palette().color(QPalette::Active, QPalette::Button),
                                     palette().color(QPalette::Active, QPalette::ButtonText)));
    painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, *text);
    painter.restore();
}
