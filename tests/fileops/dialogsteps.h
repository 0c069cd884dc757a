// Drives a modal dialog from inside its own event loop: each step is polled every few milliseconds
// until it returns true, then the next one starts.
#pragma once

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
