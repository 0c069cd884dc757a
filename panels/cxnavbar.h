// CXNavBar: the path bar, one button for each component of the panel's current folder. A click
// takes the panel to the folder up to that component; a right click offers "Copy Clip".
#pragma once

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

    bool SetPath(const QString &path);
    bool AddButton(int id, const QString &caption, const QString &target);
    void RemoveAllButtons();
    void OnButton(int id);
    void OnRButtonUp(const QPoint &globalPos);
    QMenu *BuildPopup();

    QString m_strPath;
    QString m_strRightClickPath;
    int m_nNextX = 4;
    int m_nButtons = 0;
    QList<CXButton *> m_Buttons;
    QStringList m_Targets;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
