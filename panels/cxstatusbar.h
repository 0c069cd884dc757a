// CXStatusBar: the status line along the bottom of a panel. Pane 1 shows the information text (free
// space, the selection, a drag's target), pane 2 the total of the folder in the list; pane 0 is
// empty and has no width. During a drag pane 1 spans the whole line.
#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

class CXStatusBar : public QWidget
{
    Q_OBJECT
public:
    explicit CXStatusBar(QWidget *parent = nullptr);

    enum : int { ID_INDICATOR_EMPTY = 140, ID_INDICATOR_INFO = 141, ID_INDICATOR_TOTAL = 142 };
    static constexpr int kPaneCount = 3;

    // Sets the three panes up (widths 0, 300 and 5000) and starts drawing them.
    bool InitPanes();
    void SetInfoText(QString text);
    // The free and whole space of the folder's file system as the information text. A query that
    // does not answer at once leaves the text empty and fills it when the answer comes, unless
    // something else was shown meanwhile.
    void ShowFreeSpace(const QString &folder);
    // The folder-total text of pane 2.
    void SetTotalText(QString text);
    void SetDragMode(bool on);
    // The font of both texts (the panel sets it before every placement); without one the bar's own.
    void SetTextFont(const QFont &font);

    int PaneWidth(int pane) const;
    // The rectangle a pane takes, clipped to the bar.
    QRect PaneRect(int pane) const;

    bool m_bOwnerDraw = false;
    QString m_strInfo;
    QString m_strTotal;
    QString m_strSavedInfo;
    int m_nSavedInfoWidth = 0;
    int m_nSavedTotalWidth = 0;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void DrawItem(class QPainter &painter, int pane);
    void Repaint();

    // Each information text set gets a stamp of its own, so that a late free-space answer knows
    // whether its text is still the one shown, or the one a drag put aside and brings back.
    quint64 m_nLastStamp = 0;
    quint64 m_nInfoStamp = 0;
    quint64 m_nSavedStamp = 0;
    bool m_bDragMode = false;
    QFont m_Font;
    bool m_bHasFont = false;
    int m_nWidths[kPaneCount] = {0, 0, 0};
};
