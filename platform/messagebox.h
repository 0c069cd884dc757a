// Message boxes with the application name as title, behind one function that tests can answer.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace platform {

// Button sets and icons, with the values of the Windows message box flags the program passes.
enum MessageBoxFlags : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_ICONHAND = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONASTERISK = 0x40,
};

// What a message box returns: the button pressed.
enum MessageBoxResult : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
};

// Shows text with the title "Dovrane" and returns the button pressed. Closing the box with Esc or the
// close box gives IDCANCEL where there is a Cancel button, else the only button's result.
int messageBox(const QString &text, unsigned flags = MB_OK, QWidget *parent = nullptr);

// Tests answer message boxes here instead of a person: while a hook is set, messageBox calls it and
// shows nothing. Pass an empty function to show real boxes again.
using MessageBoxHook = std::function<int(const QString &text, unsigned flags)>;
void setMessageBoxHook(MessageBoxHook hook);

} // namespace platform
