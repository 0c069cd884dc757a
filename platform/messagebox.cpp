/*
 * Maps Windows-style flag words onto a modal QMessageBox and maps the clicked button back to a
 * result code. An installed hook is asked first and its answer is returned as it is, so no widget
 * is created then. One list of button and result pairs drives both the buttons shown and the
 * translation of the click.
 */
#include "platform/messagebox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace platform {

namespace {

MessageBoxHook &hook()
{
    static MessageBoxHook h;
    return h;
}

} // namespace

void setMessageBoxHook(MessageBoxHook h)
{
    hook() = std::move(h);
}

int messageBox(const QString &text, unsigned flags, QWidget *parent)
{
    if (hook())
        return hook()(text, flags);

    QMessageBox box(parent ? parent : QApplication::activeWindow());
    box.setWindowTitle(QStringLiteral("Dovrane"));
    box.setText(text);
    // The icon sits in bits 4 to 7 and the button set in bits 0 to 3: 0x23 is the question icon
    // with Yes, No and Cancel.
    switch (flags & 0xF0) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct Button { QMessageBox::StandardButton button; int result; };
    // The order matters: the first entry becomes the default button. The list is never empty,
    // since unknown button sets fall back to OK, so front() below is valid.
    std::vector<Button> buttons;
    switch (flags & 0xF) {
    case MB_OKCANCEL: buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_ABORTRETRYIGNORE:
        buttons = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
        break;
    case MB_YESNOCANCEL:
        buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    case MB_RETRYCANCEL: buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
    default: buttons = {{QMessageBox::Ok, IDOK}}; break;
    }
    QMessageBox::StandardButtons set;
    for (const Button &b : buttons)
        set |= b.button;
    box.setStandardButtons(set);
    box.setDefaultButton(buttons.front().button);
    const bool hasCancel = (set & QMessageBox::Cancel) != 0;
    box.setEscapeButton(hasCancel ? QMessageBox::Cancel : (buttons.size() == 1 ? buttons.front().button
                                                                                : QMessageBox::NoButton));
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    // A click that matches no pair falls through to the Cancel result, or to the first button's
    // where there is no Cancel.
    for (const Button &b : buttons)
        if (b.button == clicked)
            return b.result;
    return hasCancel ? IDCANCEL : buttons.front().result;
}

} // namespace platform
