// CPropertySheet: what a file, folder, link or volume is: name, type, folder, size, times, owner and
// permissions, in a window of its own that stays open beside the panels.
#pragma once

#include <QDialog>
#include <QString>

class QFormLayout;
class QLabel;

class CPropertySheet : public QDialog
{
    Q_OBJECT
public:
    explicit CPropertySheet(const QString &path, QWidget *owner = nullptr);

    // Opens a sheet for path and returns at once; the sheet deletes itself when closed.
    static CPropertySheet *Show(const QString &path, QWidget *owner = nullptr);

    // The value shown for a label ("Size", "Owner", ...), empty when the sheet has no such line.
    QString Value(const QString &label) const;

private:
    QLabel *AddLine(const QString &label, const QString &value);

    QFormLayout *m_pForm;
};
