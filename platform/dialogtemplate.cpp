/*
 * Measures the template font once, then scales dialog units by the result to size the dialog and
 * place its controls. Placing also names a control by its id. Lookup searches the dialog's
 * children for that same name.
 */
#include "platform/dialogtemplate.h"

#include <QFontMetrics>
#include <QWidget>

namespace platform {

DialogBaseUnits dialogBaseUnits(const QFont &font)
{
    const QFontMetrics fm(font);
    const int width = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    DialogBaseUnits units;
    // 52 letters over 26 is twice the average width, so adding 1 before halving rounds to nearest:
    // 390 pixels give 15, then 8.
    units.x = std::max(1, (width / 26 + 1) / 2);
    units.y = std::max(1, fm.height());
    return units;
}

DialogTemplate::DialogTemplate(QWidget *dialog, const QFont &templateFont)
    : m_dialog(dialog)
    , m_font(templateFont)
    , m_units(dialogBaseUnits(templateFont))
{
    setControlFont(m_dialog, m_font);
}

int DialogTemplate::toPixelsX(int x) const
{
    return (x * m_units.x) / 4;
}

int DialogTemplate::toPixelsY(int y) const
{
    return (y * m_units.y) / 8;
}

QRect DialogTemplate::toPixels(int x, int y, int cx, int cy) const
{
    // Edges are converted, not sizes, so adjoining controls meet without gaps: with a base of 6, x
    // 1 and cx 1 give edges 1 and 3, so width 2, where cx alone gives 1.
    const int left = toPixelsX(x);
    const int top = toPixelsY(y);
    return QRect(left, top, toPixelsX(x + cx) - left, toPixelsY(y + cy) - top);
}

void DialogTemplate::setClientSize(int cx, int cy)
{
    m_dialog->setFixedSize(toPixelsX(cx), toPixelsY(cy));
}

void DialogTemplate::placeWidget(QWidget *control, int id, int x, int y, int cx, int cy)
{
    control->setObjectName(controlName(id));
    control->setGeometry(toPixels(x, y, cx, cy));
    setControlFont(control, m_font);
}

void setControlFont(QWidget *control, const QFont &font)
{
    control->ensurePolished();
    control->setFont(font);
}

QString controlName(int id)
{
    return QString::number(id);
}

QWidget *findControl(QWidget *dialog, int id)
{
    return dialog->findChild<QWidget *>(controlName(id));
}

} // namespace platform
