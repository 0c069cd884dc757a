#include "panels/cpanelkeyfilter.h"

#include "panels/cpanelkeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

CPanelKeyFilter::CPanelKeyFilter(QWidget *panel, QWidget *filterBox, Handlers handlers)
    : QObject(panel)
    , m_pPanel(panel)
    , m_pFilterBox(filterBox)
    , m_Handlers(std::move(handlers))
{
    qApp->installEventFilter(this);
}

CPanelKeyFilter::~CPanelKeyFilter()
{
    qApp->removeEventFilter(this);
}

bool CPanelKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    // A key the focus widget leaves goes on to its parents, and each of them passes this filter
    // again: only its first receiver, the focus widget, counts.
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || !m_pPanel || widget != QApplication::focusWidget()
        || (widget != m_pPanel && !m_pPanel->isAncestorOf(widget)))
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    PanelKeyEvent input;
    input.type = type;
    input.key = key->key();
    input.modifiers = key->modifiers();
    input.nativeScanCode = key->nativeScanCode();
    input.focusInFilter = m_pFilterBox && QApplication::focusWidget() == m_pFilterBox;

    if (type == QEvent::ShortcutOverride) {
        // A key that the panel uses itself must come as a key press, not as some window shortcut
        // bound to the same key; the main window's accelerators go on to their shortcuts.
        if (!input.focusInFilter) {
            input.type = QEvent::KeyPress;
            const PanelKeyDecision d = CPanelKeys::Decide(input);
            if (d.consumed || d.action >= 0)
                event->accept();
            return false;
        }
        // In the filter box the accelerators must not edit the text: the box does not get to
        // claim them, so they go to the window's shortcuts or, without one, are eaten below.
        return CPanelKeys::Decide(input).consumed;
    }

    const PanelKeyDecision d = CPanelKeys::Decide(input);
    if (d.shiftChanged && m_Handlers.shiftChanged)
        m_Handlers.shiftChanged();
    if (d.refilter && m_Handlers.refilter)
        m_Handlers.refilter();
    if (d.selectAll && m_Handlers.selectAll)
        m_Handlers.selectAll();
    if (d.action >= 0 && m_Handlers.runCommand)
        m_Handlers.runCommand(d.action, d.index);
    return d.consumed;
}
