/*
 * Builds a property dialog for one path, which stays open beside the rest of the program. The
 * constructor does the work: it reads the file's properties once and turns them into form rows, or
 * into a single error row when the read fails. Rows go in through AddLine, which names each value
 * label after its row, and Value finds the text again by that name. Only the free space figures of
 * a volume root may arrive after the constructor has returned.
 */
#include "panels/cpropertysheet.h"

#include "core/texthelpers.h"
#include "platform/fileproperties.h"
#include "platform/freespacequery.h"
#include "platform/names.h"
#include "platform/volumes.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Final slashes go first, so "/mnt/data/" gives "data"; the size check keeps "/" whole, and a path
// without any slash comes back unchanged.
QString NameOf(const QString &path)
{
    QString p = path;
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    const qsizetype slash = p.lastIndexOf(u'/');
    return slash < 0 || p == u"/" ? p : p.mid(slash + 1);
}

// The result keeps its final slash: "/mnt/data/" gives "/mnt/", while "/mnt" and "/" both give
// "/".
QString FolderOf(const QString &path)
{
    QString p = path;
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    const qsizetype slash = p.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : p.left(slash + 1);
}

} // namespace

CPropertySheet::CPropertySheet(const QString &path, QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("properties"));
    // The sheet deletes itself when closed, so it must be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    const QString name = NameOf(path);
    setWindowTitle(name + QStringLiteral(" Properties"));
    auto *layout = new QVBoxLayout(this);
    m_pForm = new QFormLayout;
    layout->addLayout(m_pForm);

    platform::FileProperties p;
    const int error = platform::fileProperties(path, p);
    auto *icon = new QLabel(this);
    icon->setPixmap(QIcon(p.isDir ? QStringLiteral(":/folder.svg") : QStringLiteral(":/file.svg")).pixmap(32, 32));
    m_pForm->addRow(icon, new QLabel(name, this));
    AddLine(QStringLiteral("Name"), name);
    if (error) {
        AddLine(QStringLiteral("Error"), ErrorText(error));
    } else {
        AddLine(QStringLiteral("Type"), p.kind);
        if (p.isLink)
            AddLine(QStringLiteral("Link to"), p.linkTarget);
        AddLine(QStringLiteral("Folder"), FolderOf(path));
        if (!p.isDir)
            AddLine(QStringLiteral("Size"), QStringLiteral("%1 (%2 bytes)").arg(FormatSize(p.size), FormatInt64(p.size)));
        AddLine(QStringLiteral("Modified"), FormatFileTime(p.lastWrite));
        AddLine(QStringLiteral("Accessed"), FormatFileTime(p.lastAccess));
        AddLine(QStringLiteral("Changed"), FormatFileTime(p.statusChange));
        // A negative creation time gets no row.
        if (p.created >= 0)
            AddLine(QStringLiteral("Created"), FormatFileTime(p.created));
        AddLine(QStringLiteral("Owner"), QStringLiteral("%1 (%2)").arg(p.owner).arg(p.uid));
        AddLine(QStringLiteral("Group"), QStringLiteral("%1 (%2)").arg(p.group).arg(p.gid));
        // The mask drops the file type bits but keeps setuid, setgid and sticky: mode 0100644
        // shows as "0644", four octal digits padded with zeros.
        AddLine(QStringLiteral("Permissions"),
                QStringLiteral("%1 (%2)").arg(platform::permissionText(p.mode)).arg(p.mode & 07777, 4, 8, QLatin1Char('0')));
        // A volume root also tells how full the volume is. The figures are asked off this thread, so
        // that a server that does not answer leaves the sheet usable; late ones are filled in.
        const QString root = platform::withTrailingSlash(path);
        if (platform::volumeRootOf(root) == root) {
            QLabel *free = AddLine(QStringLiteral("Free"), QString());
            QLabel *total = AddLine(QStringLiteral("Total"), QString());
            const platform::FreeSpaceQuery query(root);
            // The label pointers are captured by value because this may run after the
            // constructor's locals are gone.
            auto show = [free, total](const platform::FreeSpace &space) {
                free->setText(FormatSize(space.free));
                total->setText(FormatSize(space.total));
            };
            if (query.wait(platform::kFreeSpaceWait))
                show(query.result());
            else
                query.whenDone(this, show);
        }
    }
    // A Close button has the reject role, so its click arrives as rejected().
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);
}

// Returns at once; the pointer is valid only until the user closes the sheet.
CPropertySheet *CPropertySheet::Show(const QString &path, QWidget *owner)
{
    auto *sheet = new CPropertySheet(path, owner);
    sheet->setModal(false);
    sheet->show();
    return sheet;
}

QLabel *CPropertySheet::AddLine(const QString &label, const QString &value)
{
    auto *text = new QLabel(value, this);
    // This name is the key Value searches for, so labels must stay unique within a sheet.
    text->setObjectName(label);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setAccessibleName(label);
    m_pForm->addRow(label + u':', text);
    return text;
}

QString CPropertySheet::Value(const QString &label) const
{
    // A missing row and an empty value both give an empty string.
    const auto *text = findChild<QLabel *>(label);
    return text ? text->text() : QString();
}
