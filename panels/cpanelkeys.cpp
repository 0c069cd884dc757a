#include "panels/cpanelkeys.h"

#include "core/settings.h"

#include <QKeySequence>

namespace {

// Modifiers that keep a key from being a panel command. Shift does not count: Shift+C copies
// like C. AltGr (the group switch) and Super block like Ctrl and Alt.
constexpr Qt::KeyboardModifiers kBlockingModifiers =
    Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::GroupSwitchModifier;

// Letters by key position: xkb key codes of the US layout's letter keys (evdev code + 8).
struct PositionLetter { quint32 scanCode; char letter; };
constexpr PositionLetter kPositionLetters[] = {
    {24, 'Q'}, {25, 'W'}, {26, 'E'}, {27, 'R'}, {28, 'T'}, {29, 'Y'}, {30, 'U'}, {31, 'I'}, {32, 'O'},
    {33, 'P'}, {38, 'A'}, {39, 'S'}, {40, 'D'}, {41, 'F'}, {42, 'G'}, {43, 'H'}, {44, 'J'}, {45, 'K'},
    {46, 'L'}, {52, 'Z'}, {53, 'X'}, {54, 'C'}, {55, 'V'}, {56, 'B'}, {57, 'N'}, {58, 'M'},
};

PanelKeyDecision run(int action, int index, bool consumed)
{
    PanelKeyDecision d;
    d.action = action;
    d.index = index;
    d.consumed = consumed;
    return d;
}

} // namespace

const QList<FrameAccelerator> &CPanelKeys::FrameAccelerators()
{
    static const QList<FrameAccelerator> table = {
        {Qt::Key_C, Qt::ControlModifier, ID_EDIT_COPY},
        {Qt::Key_V, Qt::ControlModifier, ID_EDIT_PASTE},
        {Qt::Key_Backspace, Qt::AltModifier, ID_EDIT_UNDO},
        {Qt::Key_Delete, Qt::ShiftModifier, ID_EDIT_CUT},
        {Qt::Key_F6, Qt::NoModifier, ID_NEXT_PANE},
        {Qt::Key_F6, Qt::ShiftModifier, ID_PREV_PANE},
        {Qt::Key_Insert, Qt::ControlModifier, ID_EDIT_COPY},
        {Qt::Key_Insert, Qt::ShiftModifier, ID_EDIT_PASTE},
        {Qt::Key_X, Qt::ControlModifier, ID_EDIT_CUT},
        {Qt::Key_Z, Qt::ControlModifier, ID_EDIT_UNDO},
    };
    return table;
}

bool CPanelKeys::IsFrameAccelerator(int key, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers m = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    for (const FrameAccelerator &a : FrameAccelerators())
        if (a.key == key && a.modifiers == m)
            return true;
    return false;
}

bool CPanelKeys::IsEditCommand(int key, Qt::KeyboardModifiers modifiers)
{
    const QKeySequence pressed(QKeyCombination(modifiers & ~Qt::KeypadModifier, Qt::Key(key)));
    for (QKeySequence::StandardKey command :
         {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo})
        if (QKeySequence::keyBindings(command).contains(pressed))
            return true;
    return false;
}

char CPanelKeys::LetterOf(int key, quint32 nativeScanCode)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return char('A' + (key - Qt::Key_A));
    // A layout's own Latin symbols (a French ',' where the US layout has M) keep their meaning;
    // only keys that give a non-Latin character, or none, fall back to their position.
    const bool nonLatin = key == 0 || key == Qt::Key_unknown || (key > 0x7f && key < Qt::Key_Escape);
    if (!nonLatin)
        return 0;
    for (const PositionLetter &p : kPositionLetters)
        if (p.scanCode == nativeScanCode)
            return p.letter;
    return 0;
}

PanelKeyDecision CPanelKeys::Decide(const PanelKeyEvent &event)
{
    PanelKeyDecision d;
    const bool isReturn = event.key == Qt::Key_Return || event.key == Qt::Key_Enter;

    // Typing in the filter box never runs a panel command; Enter applies the filter.
    if (event.focusInFilter) {
        if (event.type == QEvent::KeyPress && isReturn) {
            d.refilter = true;
            d.consumed = true;
        } else if (event.type != QEvent::KeyRelease
                   && (IsFrameAccelerator(event.key, event.modifiers) || IsEditCommand(event.key, event.modifiers))) {
            d.consumed = true;
        }
        return d;
    }

    // Only the Shift key itself going down, repeating or up: a running drag switches between copy
    // and move at once.
    if (event.key == Qt::Key_Shift && (event.type == QEvent::KeyPress || event.type == QEvent::KeyRelease))
        d.shiftChanged = true;

    if (event.type != QEvent::KeyPress || (event.modifiers & kBlockingModifiers))
        return d;

    if (isReturn)
        return run(MENU_ACTION_OPEN, 0, true);
    if (event.key == Qt::Key_Delete)
        return run(MENU_ACTION_DELETE, 0, true);
    if (event.key == Qt::Key_F5)
        return run(MENU_ACTION_REFRESH, 0, true);
    // F10 comes as a plain key like the others (no menu bar here takes it); F20 and above are not
    // panel keys.
    if (event.key >= Qt::Key_F1 && event.key <= Qt::Key_F19) {
        const int n = event.key - Qt::Key_F1 + 1;
        const int k = g_SettingsFKeyItems[n];
        // The key goes on to the rest of the window either way.
        if (k != FKEY_UNBOUND && k >= 0 && k < g_MenuItems.size())
            d.action = g_MenuItems[k].nAction, d.index = k;
        return d;
    }

    switch (LetterOf(event.key, event.nativeScanCode)) {
    case 'A':
        d.selectAll = true;
        d.consumed = true;
        return d;
    case 'C': return run(MENU_ACTION_COPY, 0, true);
    case 'M': return run(MENU_ACTION_MOVE, 0, true);
    case 'N': return run(MENU_ACTION_CREATE_FOLDER, 0, true);
    case 'P': return run(MENU_ACTION_PROPERTIES, 0, true);
    case 'R': return run(MENU_ACTION_RENAME, 0, true);
    case 'V': return run(MENU_ACTION_VIEW, 0, true);
    default: return d;
    }
}
