#include "platform/folderpath.h"

#include <algorithm>

namespace platform {

FolderPath::FolderPath(size_t budget)
    : m_budget(std::max<size_t>(budget, 3))
{
}

void FolderPath::enter(Folder &folder, const QByteArray &name)
{
    m_steps.push_back({&folder, name});
    // The top and the budget less one below it; never the folder entered nor the one it is in.
    while (m_steps.size() - m_low > m_budget - 1) {
        m_steps[m_low].folder->park();
        ++m_low;
    }
}

void FolderPath::leave()
{
    const Step left = m_steps.back();
    m_steps.pop_back();
    m_low = std::clamp<size_t>(m_low, 1, std::max<size_t>(m_steps.size(), 1));
    // Back where it came from: a folder closed for the budget is opened again at once through the one
    // it leaves, while that is still open.
    if (!m_steps.empty() && m_steps.back().folder->isParked() && m_steps.back().folder->reopenAbove(*left.folder) == 0)
        m_low = std::max<size_t>(1, std::min(m_low, m_steps.size() - 1));
}

int FolderPath::reopen(size_t up, size_t *failedUp)
{
    if (up >= m_steps.size())
        return 0;
    const size_t wanted = m_steps.size() - 1 - up;
    if (!m_steps[wanted].folder->isParked())
        return 0;
    // Through the folder below it, when that is open: the way the walk came.
    if (wanted + 1 < m_steps.size() && m_steps[wanted].folder->reopenAbove(*m_steps[wanted + 1].folder) == 0) {
        m_low = std::max<size_t>(1, std::min(m_low, wanted));
        return 0;
    }
    // Opened again one below the other from the top, the last ones kept: the folders the walk comes
    // back to next. Those farther up are closed again as soon as the one below them is open.
    const size_t low = std::max<size_t>(1, m_steps.size() - std::min(m_steps.size(), m_budget - 1));
    for (size_t i = 1; i < m_low; ++i) {
        Step &step = m_steps[i];
        const int error = step.folder->reopenIn(*m_steps[i - 1].folder, step.name);
        if (i - 1 >= 1 && i - 1 < low)
            m_steps[i - 1].folder->park();
        if (error != 0) {
            // The steps up to here are closed again; this one and those below it stay closed, for
            // another try.
            for (size_t j = 1; j < i; ++j)
                m_steps[j].folder->park();
            if (failedUp)
                *failedUp = m_steps.size() - 1 - i;
            return error;
        }
        if (!step.folder->isOpen())
            return 0; // never opened: nothing below it was
    }
    if (m_low - 1 >= 1 && m_low - 1 < low)
        m_steps[m_low - 1].folder->park();
    m_low = std::min(low, m_low);
    return 0;
}

} // namespace platform
