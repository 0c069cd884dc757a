// CXToolBar: a row of flat buttons side by side, 30 high, each with a command id and a small
// picture beside its caption. A click on a button reaches OnButton with that id.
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

    // A button is 40 pixels wide, as a drive letter with its picture needs, or wider when its
    // caption needs more, up to the width of kCaptionChars average characters beside the picture;
    // narrower, down to 40 pixels, while the bar has no room for the row at those widths.
    static constexpr int kButtonWidth = 40;
    static constexpr int kButtonHeight = 30;
    static constexpr int kIconSize = 16;
    static constexpr int kCaptionChars = 12;

    // Records the button area: the bar's own rectangle, in its own coordinates.
    int OnCreate();
    CXButton *AddButton(int id, const QString &caption);
    QString GetButtonText(int index) const;
    void RemoveAllButtons();
    int ButtonCount() const { return m_nButtons; }
    CXButton *Button(int index) const;
    // The widest a button gets in the bar's font; a caption that needs more is shortened.
    int MaxButtonWidth() const;

    virtual void OnButton(int id);

    int m_nButtons = 0;
    QList<CXButton *> m_Buttons;
    QRect m_rcArea;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Puts the buttons side by side with no gap from x 1 of the area, each as wide as it needs
    // and the bar's width allows.
    void PlaceButtons();
};
