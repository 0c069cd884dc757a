// CXButton: the flat push button of the drive bar and the path bar: caption, icon, tooltip and
// hover colours. A right click goes on to the bar, which shows its popup for the button.
#pragma once

#include <QColor>
#include <QList>
#include <QToolButton>

class QMenu;

class CXButton : public QToolButton
{
    Q_OBJECT
public:
    CXButton(const QString &caption, int id, QWidget *bar);

    int Id() const { return m_nId; }
    // The button draws its face itself, in this colour whatever the style, with its caption centred
    // in the first text colour, and under the mouse or pressed in the second, inside a flat border
    // of the face's own shades (raised, or sunken while pressed). The caption is drawn in the
    // button's font, which it takes from its bar.
    void SetOwnFace(const QColor &face, const QColor &normalText, const QColor &hoverText);
    QColor OwnFace() const { return m_Face; }
    void SetTooltipText(const QString &text);
    // The icon and the caption beside it are placed by the button itself, within margins of its
    // own; a caption wider than the room the icon leaves is shortened with an ellipsis instead of
    // being cut, and the button's text stays the whole caption.
    void SetElideCaption(bool on) { m_bElide = on; }
    // What such a button shows: the caption as drawn, and whether the icon is beside it.
    QString ShownCaption(bool *withIcon = nullptr) const;
    // The width such a button needs to show an icon of this size and a caption this wide.
    static int WidthFor(int captionWidth, QSize iconSize);
    // The width that shows its icon and its whole caption.
    int NeededWidth() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void PaintOwnFace();

    int m_nId;
    bool m_bElide = false;
    // Invalid while the style draws the face.
    QColor m_Face;
    QColor m_NormalText;
    QColor m_HoverText;
};

// The index of the button under a screen point, or -1.
int ButtonIndexAt(const QList<CXButton *> &buttons, const QPoint &globalPos);
// Shows a bar's popup below its button and returns the chosen command id, 0 when dismissed.
// Takes the menu over.
int RunButtonPopup(QMenu *menu, CXButton *button);
