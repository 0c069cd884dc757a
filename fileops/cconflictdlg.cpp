#include "fileops/cconflictdlg.h"

#include "core/framefonts.h"

#include <QLabel>
#include <QPushButton>

CConflictDlg::CConflictDlg(QWidget *parent, const QString &caption, int cx, int cy)
    : QDialog(parent)
    , m_Template(this, TemplateFont())
{
    setWindowTitle(caption);
    setModal(true);
    m_Template.setClientSize(cx, cy);
}

int CConflictDlg::DoModal()
{
    OnInitDialog();
    // A question is centred over the progress dialog it asks for, so that it covers it, whatever
    // frames the desktop's window manager draws or leaves out.
    if (const QWidget *owner = parentWidget()) {
        const QPoint centre = owner->geometry().center();
        move(centre.x() - width() / 2, centre.y() - height() / 2);
    }
    return exec();
}

QPushButton *CConflictDlg::AddButton(int id, const QString &text, int x, int y, int answer, bool isDefault)
{
    auto *button = m_Template.place(new QPushButton(text, this), id, x, y, 50, 14);
    button->setDefault(isDefault);
    // The default button starts with the focus, so Enter answers with it.
    if (isDefault)
        button->setFocus();
    connect(button, &QPushButton::clicked, this, [this, answer] { done(answer); });
    return button;
}

QLabel *CConflictDlg::AddText(int id, const QString &text, int x, int y, int cx)
{
    auto *label = m_Template.place(new QLabel(text, this), id, x, y, cx, 12);
    label->setWordWrap(true);
    // File names may contain markup such as "<b>", which automatic format detection could render
    // instead of showing.
    label->setTextFormat(Qt::PlainText);
    return label;
}

void CConflictDlg::SetText(int id, const QString &text)
{
    // An id without a matching label is ignored.
    if (auto *label = platform::findControlAs<QLabel>(this, id))
        label->setText(text);
}

void CConflictDlg::ShowPath(QLabel *label, const QString &path)
{
    const QString shown = path.left(kMaxShownPath);
    label->setText(label->fontMetrics().elidedText(shown, Qt::ElideMiddle, label->contentsRect().width()));
    label->setToolTip(label->text() == shown ? QString() : shown);
}

void CConflictDlg::SetPathText(int id, const QString &path)
{
    if (auto *label = platform::findControlAs<QLabel>(this, id))
        ShowPath(label, path);
}
