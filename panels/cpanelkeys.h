// CPanelKeys: what a key event inside a panel means, decided without any widget, so that the
// panel's event filter only carries the decision out and tests can walk the whole table.
#pragma once

#include <QEvent>
#include <QList>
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

// The commands of the main window's accelerator table: the class library's standard edit and pane
// commands, which no handler of this program takes.
enum FrameCommandId : int {
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_UNDO = 57643,
    ID_NEXT_PANE = 57680,
    ID_PREV_PANE = 57681,
};

// One key of the main window's accelerator table.
struct FrameAccelerator
{
    int key;
    Qt::KeyboardModifiers modifiers;
    int id; // a FrameCommandId
};

class CPanelKeys
{
public:
    static PanelKeyDecision Decide(const PanelKeyEvent &event);

    // The main window's accelerator table, in its order. The main window builds its accelerators
    // from it; typed in the filter box its keys are eaten, so that they never edit the filter text.
    static const QList<FrameAccelerator> &FrameAccelerators();
    static bool IsFrameAccelerator(int key, Qt::KeyboardModifiers modifiers);
    // A key the toolkit binds to copy, cut, paste, undo or redo besides the accelerators (Ctrl+Y
    // and Ctrl+Shift+Z for redo; F16, F18 and F20 on keyboards that have them). In the filter box
    // they are eaten as well: its clipboard and undo keys are the accelerators', which take them.
    static bool IsEditCommand(int key, Qt::KeyboardModifiers modifiers);

    // The letter A to Z a key stands for: the layout's own Latin letter when it has one, otherwise
    // the letter of the key's position on a US keyboard, so that the letter commands work under
    // Cyrillic, Greek and other non-Latin layouts. 0 for any other key.
    static char LetterOf(int key, quint32 nativeScanCode);
};
