// CConflictDlg: what the three question dialogs of a file operation share: the engine whose state
// they show while its worker waits, the message line, and buttons that end the dialog with an answer.
// @see CFileDelete, CFileWarn, CFileError
#pragma once

#include "platform/dialogtemplate.h"

#include <QDialog>
#include <QString>

class CFileOpEngine;
class QLabel;
class QPushButton;

class CConflictDlg : public QDialog
{
    Q_OBJECT
public:
    // Paths are shown with at most this many characters.
    static constexpr int kMaxShownPath = 260;
    // A path, at most kMaxShownPath characters, on the one line its label has room for: a path wider
    // than the line loses its middle to an ellipsis, and the tooltip then holds it whole.
    static void ShowPath(QLabel *label, const QString &path);

    const CFileOpEngine *m_pOwner = nullptr;
    QString m_strText;

    // Builds the texts from the owner's state, then runs the dialog; the result is the answer.
    int DoModal();

protected:
    CConflictDlg(QWidget *parent, const QString &caption, int cx, int cy);
    virtual void OnInitDialog() = 0;

    // A 50 x 14 push button that ends the dialog with the answer.
    QPushButton *AddButton(int id, const QString &text, int x, int y, int answer, bool isDefault = false);
    // A word-wrapping text, 12 units high.
    QLabel *AddText(int id, const QString &text, int x, int y, int cx);
    void SetText(int id, const QString &text);
    // ShowPath on the text with the id.
    void SetPathText(int id, const QString &path);

    platform::DialogTemplate m_Template;
};
