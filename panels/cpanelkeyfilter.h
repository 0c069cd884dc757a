// CPanelKeyFilter: the panel's key handling, one application-level event filter per panel, so that
// keys pressed anywhere inside the panel (tree, list, bar buttons) reach it before the widget
// that has the focus. CPanelKeys decides; this object carries the decision out.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

class CPanelKeyFilter : public QObject
{
    Q_OBJECT
public:
    struct Handlers
    {
        std::function<void(int action, int index)> runCommand;
        std::function<void()> selectAll;
        std::function<void()> refilter;
        std::function<void()> shiftChanged; // a running drag switches between copy and move
    };

    // Installs itself on the application; removed again when the panel goes.
    CPanelKeyFilter(QWidget *panel, QWidget *filterBox, Handlers handlers);
    ~CPanelKeyFilter() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_pPanel;
    QPointer<QWidget> m_pFilterBox;
    Handlers m_Handlers;
};
