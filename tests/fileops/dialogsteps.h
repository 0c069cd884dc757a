// Helpers of the dialog tests. DialogSteps drives a modal dialog from inside its own event loop: each step is polled every few milliseconds
// until it returns true, then the next one starts.
#pragma once

#include "platform/dialogtemplate.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

class DialogSteps
{
public:
    using Step = std::function<bool()>;
    explicit DialogSteps(std::vector<Step> steps)
        : m_steps(std::move(steps))
    {
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_next < m_steps.size() && m_steps[m_next]())
                ++m_next;
        });
        m_timer.start();
    }
    bool allDone() const { return m_next == m_steps.size(); }

private:
    std::vector<Step> m_steps;
    size_t m_next = 0;
    QTimer m_timer;
};

// The dialog's control with the given id; a missing control ends the test run.
template<class W>
W *control(QWidget *dlg, int id)
{
    W *w = platform::findControlAs<W>(dlg, id);
    if (!w)
        qFatal("control %d missing", id);
    return w;
}

// Gives w the keyboard focus, as Tab would, and sends the key to the widget that then has the focus:
// what a user's key press does, not a direct call. False when the focus did not land on w.
inline bool keyOnFocused(QWidget *w, Qt::Key key)
{
    w->activateWindow();
    w->setFocus(Qt::TabFocusReason);
    QWidget *focused = QApplication::focusWidget();
    if (focused != w)
        return false;
    QTest::keyClick(focused, key);
    return true;
}
