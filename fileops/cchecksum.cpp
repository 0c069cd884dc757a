#include "fileops/cchecksum.h"

#include "core/framefonts.h"
#include "core/texthelpers.h"
#include "platform/dialogtemplate.h"
#include "platform/messagebox.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

CChecksum::CChecksum(QWidget *parent)
    : QDialog(parent ? parent : FrameWindow())
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Dialog"));
    platform::DialogTemplate t(this, TemplateFont());
    t.setClientSize(320, 178);
    m_pOk = t.place(new QPushButton(QStringLiteral("OK"), this), ID_CHECKSUM_OK, 261, 156, 50, 14);
    m_pOk->setDefault(true);
    const auto edit = [&](int id, int y) {
        auto *e = t.place(new QLineEdit(this), id, 7, y, 304, 14);
        e->setReadOnly(true);
        return e;
    };
    m_pFilename = edit(ID_CHECKSUM_FILENAME, 18);
    m_pMD5 = edit(ID_CHECKSUM_MD5, 50);
    m_pSHA1 = edit(ID_CHECKSUM_SHA1, 80);
    const auto label = [&](const QString &text, int id, int y, int cx, int cy) {
        auto *l = t.place(new QLabel(text, this), id, 7, y, cx, cy);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return l;
    };
    label(QStringLiteral("Filename:"), -1, 8, 114, 10);
    label(QStringLiteral("MD5 Checksum:"), -1, 40, 116, 10);
    label(QStringLiteral("SHA-1 Checksum:"), -1, 70, 104, 10);
    m_pStatus = label(QStringLiteral("Error"), ID_CHECKSUM_STATUS, 136, 304, 18);
    m_pStatus->setWordWrap(true);
    m_pSpeed = label(QStringLiteral("Speed"), ID_CHECKSUM_SPEED, 105, 304, 10);
    m_pProgress = t.place(new QProgressBar(this), ID_CHECKSUM_PROGRESS, 7, 115, 304, 14);
    m_pProgress->setRange(0, 100);
    m_pProgress->setValue(0);
    m_pProgress->setTextVisible(false);
    // A push button with the focus takes Enter for itself (auto-default), as OK does while it has it;
    // from the edits Enter goes to the default OK.
    auto *copy = t.place(new QPushButton(QStringLiteral("CopyClip"), this), ID_CHECKSUM_COPY_CLIP, 6, 156, 50, 14);
    // Tab order is the template's order.
    setTabOrder(m_pOk, m_pFilename);
    setTabOrder(m_pFilename, m_pMD5);
    setTabOrder(m_pMD5, m_pSHA1);
    setTabOrder(m_pSHA1, copy);

    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(50);
    connect(m_pTimer, &QTimer::timeout, this, &CChecksum::OnTimer);
    connect(m_pOk, &QPushButton::clicked, this, &CChecksum::OnOkButton);
    connect(copy, &QPushButton::clicked, this, &CChecksum::OnCopyClip);
}

CChecksum::~CChecksum()
{
    // The dialog cannot end while the worker runs; this only guards a window destroyed from outside
    // (the application quitting), where the worker is told to stop and waited for.
    m_bCancel = true;
    if (m_Worker.joinable())
        m_Worker.join();
}

int CChecksum::Run(QString path)
{
    m_strPath = std::move(path);
    m_nFileSize = 0;
    m_nBytesDone = 0;
    m_bRangeSet = false;
    m_bDone = false;
    m_bCancel = false;
    OnInitDialog();
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CChecksum::OnInitDialog()
{
    const QFont font = FrameFont(FONT_DIALOGS);
    platform::setControlFont(m_pFilename, font);
    platform::setControlFont(m_pStatus, font);
    platform::setControlFont(m_pMD5, font);
    platform::setControlFont(m_pSHA1, font);
    {
        QMutexLocker lock(&m_ResultLock);
        m_strStatus.clear();
        m_strSHA1.clear();
        m_strMD5.clear();
    }
    m_pFilename->setText(m_strPath);
    m_pFilename->setCursorPosition(0);
    m_pStatus->setText(QString());
    m_pOk->setText(QStringLiteral("Cancel"));
}

void CChecksum::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can be shown more than once, and assigning a new thread over a joinable one would
    // terminate the program.
    if (!m_bStarted) {
        m_bStarted = true;
        QMetaObject::invokeMethod(this, &CChecksum::OnStartWork, Qt::QueuedConnection);
    }
}

void CChecksum::OnStartWork()
{
    // The clock starts before the worker, so the elapsed time covers all of the hashing.
    m_StartTick.start();
    m_Worker = std::thread(&CChecksum::WorkerThread, this);
    m_pTimer->start();
}

void CChecksum::WorkerThread(CChecksum *dialog)
{
    dialog->ComputeChecksums();
    // The worker's last touch of the dialog: the done handler runs on the user-interface thread.
    QMetaObject::invokeMethod(dialog, &CChecksum::OnWorkerDone, Qt::QueuedConnection);
}

void CChecksum::ComputeChecksums()
{
    const platform::FileDigests r = platform::digestFile(m_strPath, m_nFileSize, m_nBytesDone, m_bCancel, m_Read);
    QString status;
    switch (r.status) {
    case platform::FileDigests::Ok:
    // A cancelled run leaves the text empty here; OnWorkerDone fills it in from m_bCancel.
    case platform::FileDigests::Cancelled:
        break;
    case platform::FileDigests::SetupFailed:
        status = QString::asprintf("Error with CryptAPI setup. Code: %lu", r.error);
        break;
    case platform::FileDigests::OpenFailed:
    case platform::FileDigests::ReadFailed:
        // A read that fails part-way is an error like a failed open: the digests of part of a file
        // must never be shown as the file's.
        status = QStringLiteral("Error: ") + ErrorText(int(r.error));
        break;
    }
    // All three strings change under one lock, so OnCopyClip gets either the empty set or the
    // finished one.
    QMutexLocker lock(&m_ResultLock);
    m_strStatus = status;
    m_strMD5 = r.md5;
    m_strSHA1 = r.sha1;
}

// For example, 52,428,800 bytes in 500 ms are 50 MiB * 1000 / 500, shown as 100.00; 1,048,576
// bytes in 1000 ms give exactly 1.0 and so an empty line.
QString CChecksum::SpeedText(int64_t bytes, uint64_t elapsedMs)
{
    // A first tick in the very millisecond of the start would divide by zero.
    const double ms = elapsedMs == 0 ? 1.0 : double(elapsedMs);
    const double speed = double(bytes) / 1024.0 / 1024.0 * 1000.0 / ms;
    return speed > 1.0 ? QString::asprintf("Speed: %6.2f MBytes/sec", speed) : QString();
}

void CChecksum::OnTimer()
{
    // Relaxed loads are enough because the counts are only displayed; no other data is read on the
    // strength of them.
    const int64_t done = m_nBytesDone.load(std::memory_order_relaxed);
    const int64_t size = m_nFileSize.load(std::memory_order_relaxed);
    m_pSpeed->setText(SpeedText(done, uint64_t(m_StartTick.elapsed())));
    // The size is zero until the worker has set it, and stays so for an empty file; dividing by it
    // must be avoided, so title and bar keep their state.
    if (size != 0) {
        const double percent = double(done) / double(size) * 100.0;
        setWindowTitle(QString::asprintf("Processed %6.1f %%", percent));
        if (!m_bRangeSet) {
            m_pProgress->setRange(0, 1000);
            m_bRangeSet = true;
        }
        // The bar counts tenths of a percent: 1,500,000 of 4,000,000 bytes is 37.5 %, which sets
        // it to 375 of 1000.
        m_pProgress->setValue(int(percent * 10));
    }
    // Tested after the display update, so the tick that follows OnWorkerDone still shows the final
    // count before the timer stops.
    if (m_bDone)
        m_pTimer->stop();
}

void CChecksum::OnWorkerDone()
{
    if (m_Worker.joinable())
        m_Worker.join(); // it has posted this call as its last act, so this returns at once
    m_bDone = true;
    QString status, md5, sha1;
    {
        QMutexLocker lock(&m_ResultLock);
        if (m_bCancel) {
            // Also a cancel that came after the last block: the cancel line never stands beside
            // digests.
            m_strStatus = QStringLiteral("Checksum Cancelled");
            m_strMD5.clear();
            m_strSHA1.clear();
        }
        status = m_strStatus;
        md5 = m_strMD5;
        sha1 = m_strSHA1;
    }
    m_pStatus->setText(status);
    m_pMD5->setText(md5);
    m_pSHA1->setText(sha1);
    m_pOk->setText(QStringLiteral("OK"));
}

void CChecksum::OnOkButton()
{
    if (m_bDone)
        accept();
    else
        m_bCancel = true; // the worker stops after its current block and then reports
}

void CChecksum::closeEvent(QCloseEvent *event)
{
    // The base handler would go through reject and make Run return IDCANCEL; accepting instead
    // makes the close box count as OK.
    event->ignore();
    if (m_bDone)
        accept();
}

void CChecksum::reject()
{
    // Esc: nothing while the worker runs.
    if (m_bDone)
        QDialog::reject();
}

void CChecksum::OnCopyClip()
{
    QString md5, sha1;
    {
        QMutexLocker lock(&m_ResultLock);
        md5 = m_strMD5;
        sha1 = m_strSHA1;
    }
    // The path needs no lock because it is written before the worker starts. The multi-argument
    // arg replaces all places in one pass, so a "%2" inside a file name stays as it is.
    CopyTextToClipboard(QStringLiteral("Filename: %1\nMD5: %2\nSHA-1: %3").arg(m_strPath, md5, sha1));
}
