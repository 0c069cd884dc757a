// Dialog layouts given in dialog units, as the program's dialog templates are written, turned into
// pixels by the base units of the template font.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>

class QWidget;

namespace platform {

// The average character width and the height of a font, in pixels: the Windows dialog base units.
struct DialogBaseUnits
{
    int x = 8;
    int y = 16;
};
DialogBaseUnits dialogBaseUnits(const QFont &font);

// Places the controls of one dialog from its template: geometry in dialog units, the control id as the
// object name (so tests find each control by its id), the template font.
class DialogTemplate
{
public:
    DialogTemplate(QWidget *dialog, const QFont &templateFont);

    // x * baseX / 4 and y * baseY / 8, as Windows converts dialog units.
    QRect toPixels(int x, int y, int cx, int cy) const;
    int toPixelsX(int x) const;
    int toPixelsY(int y) const;

    // Sizes the dialog's client area to cx by cy dialog units.
    void setClientSize(int cx, int cy);

    // Puts a control (already parented to the dialog) at the given place and names it by its id.
    template<class W>
    W *place(W *control, int id, int x, int y, int cx, int cy)
    {
        placeWidget(control, id, x, y, cx, cy);
        return control;
    }

    const QFont &font() const { return m_font; }
    DialogBaseUnits baseUnits() const { return m_units; }

private:
    void placeWidget(QWidget *control, int id, int x, int y, int cx, int cy);

    QWidget *m_dialog;
    QFont m_font;
    DialogBaseUnits m_units;
};

// Gives a control its font for good: the style polishes it first, so a style whose polish sets fonts
// of its own (as some do on edits and labels) cannot take the font back when the dialog is shown.
void setControlFont(QWidget *control, const QFont &font);

// A control's id as the object name it carries.
QString controlName(int id);
// The child of a dialog with the given control id, or null.
QWidget *findControl(QWidget *dialog, int id);
template<class W>
W *findControlAs(QWidget *dialog, int id)
{
    return qobject_cast<W *>(findControl(dialog, id));
}

} // namespace platform
