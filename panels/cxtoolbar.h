// CXToolBar: a row of flat buttons, 40 pixels apart, 30 high, each with a command id. A click on a
// button reaches OnButton with that id.
#pragma once

#include <QList>
#include <QRect>
#include <QWidget>

class CXButton;

class CXToolBar : public QWidget
{
    Q_OBJECT
public:
    explicit CXToolBar(QWidget *parent = nullptr);
    ~CXToolBar() override;

    static constexpr int kButtonWidth = 40;
    static constexpr int kButtonHeight = 30;

    // Records the button area: the bar's own rectangle, in its own coordinates.
    int OnCreate();
    CXButton *AddButton(int id, const QString &caption);
    QString GetButtonText(int index) const;
    void RemoveAllButtons();
    int ButtonCount() const { return m_nButtons; }
    CXButton *Button(int index) const;

    virtual void OnButton(int id);

    int m_nButtons = 0;
    QList<CXButton *> m_Buttons;
    QRect m_rcArea;

private:
    int m_nNextX = 0;
};
