// CPanelKeys: what a key event inside a panel means, decided without any widget, so that the
// panel's event filter only carries the decision out and tests can walk the whole table.
#pragma once

#include <QEvent>
#include <Qt>

// One key event as the panel's event filter sees it.
struct PanelKeyEvent
{
    QEvent::Type type = QEvent::KeyPress; // KeyPress, KeyRelease or ShortcutOverride
    int key = 0;                          // Qt::Key of the event
    Qt::KeyboardModifiers modifiers;
    quint32 nativeScanCode = 0;           // the xkb key code (evdev code + 8), 0 when unknown
    bool focusInFilter = false;           // the filter box has the keyboard focus
};

// What the panel does with the event.
struct PanelKeyDecision
{
    bool consumed = false;     // the event is used up and goes no further
    bool refilter = false;     // refill the list from the current folder with the new filter text
    bool selectAll = false;    // select every list row but the parent row
    bool shiftChanged = false; // the Shift key went down, repeated or went up
    int action = -1;           // a MenuAction to run, -1 for none
    int index = 0;             // the custom-menu entry index that goes with the action
};

class CPanelKeys
{
public:
    static PanelKeyDecision Decide(const PanelKeyEvent &event);

    // The main window's accelerator keys (copy, paste, cut, undo, next and previous pane). Typed in
    // the filter box they are eaten, so that they never edit the filter text.
    static bool IsFrameAccelerator(int key, Qt::KeyboardModifiers modifiers);

    // The letter A to Z a key stands for: the layout's own Latin letter when it has one, otherwise
    // the letter of the key's position on a US keyboard, so that the letter commands work under
    // Cyrillic, Greek and other non-Latin layouts. 0 for any other key.
    static char LetterOf(int key, quint32 nativeScanCode);
};
