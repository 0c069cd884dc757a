// CXNavBar: the path bar, one button for each component of the panel's current folder, the volume
// root being one component. A click takes the panel to the folder up to that component; a right
// click offers "Copy Clip".
//
// A button's target is the path up to its component: the bar keeps where each ends, not a copy of
// each, and makes a tooltip only when one is shown, so a deep path costs work in proportion to its
// length. Buttons stop where command ids end.
#pragma once

#include <QColor>
#include <QList>
#include <QStringList>
#include <QWidget>

class CXButton;
class QMenu;

class CXNavBar : public QWidget
{
    Q_OBJECT
public:
    explicit CXNavBar(QWidget *parent = nullptr);
    ~CXNavBar() override;

    enum : int { ID_PATH_BUTTON_FIRST = 1000, ID_PATH_COPY_CLIP = 32771 };
    // The path buttons' ids run from 1000 to 1000 + 1026.
    static constexpr int kMaxButtons = 1027;

    bool SetPath(const QString &path);
    // One button with the caption, whose target is the path up to (not including) targetEnd.
    bool AddButton(int id, const QString &caption, qsizetype targetEnd);
    void RemoveAllButtons();
    void OnButton(int id);
    void OnRButtonUp(const QPoint &globalPos);
    QMenu *BuildPopup();
    // The folder path button n stands for; empty when there is no such button.
    QString Target(int n) const;
    // The face the buttons' texts are drawn on.
    QColor Face() const;

    QString m_strPath;
    QString m_strRightClickPath;
    int m_nNextX = 4;
    int m_nButtons = 0;
    QList<CXButton *> m_Buttons;
    // Parallel to the buttons: where each one's target ends in m_strPath.
    QList<qsizetype> m_TargetEnds;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void GiveFace(CXButton *button) const;
    // Puts the button at the next left edge and moves that past it.
    void Place(CXButton *button);
};
