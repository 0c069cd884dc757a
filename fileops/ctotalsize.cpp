#include "fileops/ctotalsize.h"

#include "core/framefonts.h"
#include "core/texthelpers.h"
#include "platform/dialogtemplate.h"
#include "platform/dirwalk.h"
#include "platform/messagebox.h"
#include "platform/names.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

CTotalSize::CTotalSize(QWidget *parent)
    : QDialog(parent ? parent : FrameWindow())
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Total Size"));
    platform::DialogTemplate t(this, TemplateFont());
    t.setClientSize(320, 169);
    m_pButton = t.place(new QPushButton(QStringLiteral("Cancel"), this), ID_TOTALSIZE_CANCEL, 262, 147, 50, 14);
    // Enter on the focused button presses it (auto-default), except while the scan runs, when the
    // dialog's keys are not handled: see SetState.
    m_pHeading = t.place(new QGroupBox(QStringLiteral("Scanning:"), this), ID_TOTALSIZE_HEADING, 8, 8, 304, 38);
    t.place(new QGroupBox(QStringLiteral("Statistics:"), this), -1, 8, 55, 304, 87);
    const auto text = [&](const QString &s, int id, int x, int y, int cx, int cy, Qt::Alignment align) {
        auto *l = t.place(new QLabel(s, this), id, x, y, cx, cy);
        l->setAlignment(align | Qt::AlignTop);
        return l;
    };
    text(QStringLiteral("Folders:"), ID_TOTALSIZE_FOLDERS_LABEL, 52, 72, 47, 12, Qt::AlignLeft);
    m_pFolders = text(QStringLiteral("."), ID_TOTALSIZE_FOLDERS, 166, 72, 100, 12, Qt::AlignRight);
    text(QStringLiteral("Files:"), ID_TOTALSIZE_FILES_LABEL, 52, 96, 53, 12, Qt::AlignLeft);
    m_pFiles = text(QStringLiteral("."), ID_TOTALSIZE_FILES, 166, 98, 100, 12, Qt::AlignRight);
    text(QStringLiteral("Bytes:"), ID_TOTALSIZE_BYTES_LABEL, 52, 121, 55, 12, Qt::AlignLeft);
    m_pBytes = text(QStringLiteral("."), ID_TOTALSIZE_BYTES, 166, 121, 100, 12, Qt::AlignRight);
    m_pScanPath = text(QStringLiteral("."), ID_TOTALSIZE_FOLDER, 23, 28, 279, 17, Qt::AlignLeft);
    connect(m_pButton, &QPushButton::clicked, this, &CTotalSize::OnCancelButton);
}

int CTotalSize::Run(QString folder, const FileRecordArray *items)
{
    // The item array is kept as a pointer and read during the scan, so it has to outlive this
    // call.
    m_strFolder = std::move(folder);
    m_pItems = items;
    OnInitDialog();
    exec();
    return platform::IDCANCEL;
}

void CTotalSize::OnInitDialog()
{
    m_bStarted = false;
    SetState(STATE_NOT_STARTED);
    m_nFolders = 0;
    m_nFiles = 0;
    m_nBytes = 0;
    const QFont font = FrameFont(FONT_DIALOGS);
    for (QObject *child : children())
        if (auto *w = qobject_cast<QWidget *>(child))
            platform::setControlFont(w, font);
}

void CTotalSize::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_bStarted) {
        m_bStarted = true;
        // Queued, so the show event returns and the dialog is up before the long scan begins.
        QMetaObject::invokeMethod(this, &CTotalSize::OnStartWork, Qt::QueuedConnection);
    }
}

void CTotalSize::SetState(int state)
{
    m_nState = state;
    // The scan lets events run as they come, without the dialog's key handling: Enter on the button
    // (like Esc) does nothing then, while a click still aborts. Otherwise Enter presses the button.
    const bool keys = state != STATE_SCANNING;
    m_pButton->setAutoDefault(keys);
    if (!keys)
        m_pButton->setDefault(false); // it may have become the default when it took the focus
}

void CTotalSize::ShowCounts()
{
    m_pFolders->setText(FormatInt(m_nFolders));
    m_pFiles->setText(FormatInt(m_nFiles));
    m_pBytes->setText(FormatInt64(int64_t(m_nBytes)));
}

void CTotalSize::OnStartWork()
{
    m_pHeading->setTitle(QStringLiteral("Scanning") + QStringLiteral(":"));
    SetState(STATE_SCANNING);
    const bool selection = m_pItems && !m_pItems->isEmpty();
    if (!selection) {
        m_nFolders += 1;
        // The panel's own folder may be reached through a link; it is where the user is, so it is
        // listed. Nothing below it is entered through a link.
        ScanFolder(m_strFolder, true);
    } else {
        for (qsizetype i = 0; i < m_pItems->size(); ++i) {
            const tagLSFILNFO &item = m_pItems->at(i);
            if (item.bIsDir) {
                m_nFolders += 1;
                ScanFolder(m_strFolder + item.strName + u'/');
            } else {
                m_nFiles += 1;
                m_nBytes += uint64_t(item.nSize);
            }
            if (m_nState == STATE_ABORTED)
                break;
        }
    }
    m_pHeading->setTitle((m_nState == STATE_ABORTED ? QStringLiteral("Aborted") : QStringLiteral("Completed"))
                         + (selection ? QStringLiteral(" selected items in:") : QStringLiteral(":")));
    m_pScanPath->setText(m_strFolder);
    SetState(STATE_FINISHED);
    ShowCounts();
    m_pButton->setText(QStringLiteral("OK"));
}

bool CTotalSize::ScanFolder(const QString &path)
{
    return ScanFolder(path, false);
}

bool CTotalSize::ScanFolder(const QString &path, bool followLink)
{
    // A longer path is not shown; the label keeps the last one that fitted.
    if (path.size() < 50)
        m_pScanPath->setText(path);
    platform::DirWalk dir(path, followLink);
    if (!dir.isOpen())
        return false;
    platform::DirWalk::Entry entry;
    // The state is tested before the next entry is read, so after an abort each level of the
    // recursion stops at once.
    while (m_nState != STATE_ABORTED && dir.next(entry)) {
        if (entry.isDir) {
            m_nFolders += 1;
            // The folder was counted before this call and the result is not used: one that cannot
            // be listed still counts as a folder, with nothing below it.
            ScanFolder(path + platform::fromNativeName(entry.name, entry.nameLength) + u'/', false);
        } else {
            // A link, to a folder or not, is counted as the entry it is, with its own size.
            m_nFiles += 1;
            m_nBytes += uint64_t(entry.size);
        }
        // Goes by files, not entries, and also holds at 0: in a tree of folders without files,
        // each entry refreshes the display. User input is among the events handled, which is how
        // Cancel gets through.
        if (m_nFiles % 250 == 0) {
            ShowCounts();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    }
    return true;
}

void CTotalSize::OnCancelButton()
{
    if (m_nState == STATE_SCANNING)
        SetState(STATE_ABORTED);
    else
        QDialog::reject();
}

void CTotalSize::closeEvent(QCloseEvent *event)
{
    // The event itself never closes the window; the state decides, as it does for the button.
    event->ignore();
    OnCancelButton();
}

void CTotalSize::keyPressEvent(QKeyEvent *event)
{
    // While scanning, the dialog's own keys (Esc) are not handled: only the button and the close box
    // stop the scan.
    if (m_nState == STATE_SCANNING && event->key() == Qt::Key_Escape) {
        // Accepted so that the key goes no further and does not reach reject, which would abort
        // the scan.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CTotalSize::reject()
{
    OnCancelButton();
}
