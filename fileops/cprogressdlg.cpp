/*
 * Runs a file operation on a worker thread while a modal dialog shows its progress, puts its
 * questions to the user and tells the panels what changed. Run resets the engine and enters the
 * event loop; the first show event queues OnStartWork, which starts the worker and the timer, and
 * the worker's last call queues OnWorkerDone, which ends the dialog. Notices gather under a lock
 * and are handed out on the dialog's thread; a question or a full batch makes the worker wait for
 * that thread.
 */
#include "fileops/cprogressdlg.h"

#include "core/framefonts.h"
#include "core/texthelpers.h"
#include "fileops/cconflictdlg.h"
#include "fileops/cfiledelete.h"
#include "fileops/cfileerror.h"
#include "fileops/cfilewarn.h"
#include "fileops/fileoptypes.h"
#include "platform/dialogtemplate.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <chrono>
#include <memory>
#include <system_error>
#include <utility>

CProgressDlg::CProgressDlg(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Dialog"));
    setModal(true);
    platform::DialogTemplate tmpl(this, TemplateFont());
    tmpl.setClientSize(318, 89);
    auto text = [&](int id, const char *initial, int x, int y, int cx) {
        auto *label = tmpl.place(new QLabel(QString::fromLatin1(initial), this), id, x, y, cx, 14);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(false);
        return label;
    };
    text(ID_PROGRESS_LABEL1, "Static1", 8, 9, 51);
    text(ID_PROGRESS_SOURCE, "Static2", 54, 9, 256);
    text(ID_PROGRESS_LABEL2, "Static3", 8, 27, 51);
    text(ID_PROGRESS_DEST, "Static4", 54, 27, 254);
    text(ID_PROGRESS_STATUS, "Static5", 8, 62, 200);
    auto *bar = tmpl.place(new QProgressBar(this), ID_PROGRESS_BAR, 8, 44, 302, 14);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    auto *abort = tmpl.place(new QPushButton(QStringLiteral("Abort"), this), ID_PROGRESS_ABORT, 260, 67, 50, 14);
    connect(abort, &QPushButton::clicked, this, &CProgressDlg::OnAbort);

    m_Timer.setInterval(50);
    connect(&m_Timer, &QTimer::timeout, this, &CProgressDlg::OnTimer);
    m_Engine.SetAsker(this);
}

// Destroying a std::thread that is still joinable ends the program, hence the join; when no worker
// was started there is nothing to join.
CProgressDlg::~CProgressDlg()
{
    // The worker's last act was to post its end, so this returns at once.
    if (m_Worker.joinable())
        m_Worker.join();
}

// Blocks in exec, whose event loop also serves the worker's queued calls. The engine does not own
// the items, so they must stay alive until this returns.
int CProgressDlg::Run(int kind, const QString &sourceFolder, const FileRecordArray *items, const QString &destination)
{
    m_Engine.Setup(kind, sourceFolder, items, destination);
    OnInitDialog();
    return exec();
}

void CProgressDlg::AddPanel(QObject *panel, std::function<QString()> driveRoot, PathHandler onItemRemoved,
                            PathHandler onFolderCreated)
{
    // Connected with the first panel only: a second connection would queue each notice twice, and
    // DeliverNotices goes through the panels itself.
    if (m_Panels.empty()) {
        // Direct: the notices are gathered on the worker thread, as the engine gives them.
        connect(&m_Engine, &CFileOpEngine::ItemRemoved, this,
                [this](const QString &path) { QueueNotice(WM_ITEM_REMOVED, path); }, Qt::DirectConnection);
        connect(&m_Engine, &CFileOpEngine::FolderCreated, this,
                [this](const QString &path) { QueueNotice(WM_FOLDER_CREATED, path); }, Qt::DirectConnection);
    }
    m_Panels.push_back({panel, std::move(driveRoot), std::move(onItemRemoved), std::move(onFolderCreated)});
}

void CProgressDlg::QueueNotice(int message, const QString &path)
{
    // The count leaves the locked block because the lock must be free before the blocking call
    // below: DeliverNotices takes it on the dialog's thread, and the two threads would wait for
    // each other.
    size_t waiting = 0;
    {
        QMutexLocker lock(&m_NoticeLock);
        m_Notices.push_back({message, path});
        waiting = m_Notices.size();
    }
    // The worker keeps no further ahead of the panels than one batch.
    if (waiting >= kNoticeBatch)
        QMetaObject::invokeMethod(this, &CProgressDlg::DeliverNotices, Qt::BlockingQueuedConnection);
}

void CProgressDlg::DeliverNotices()
{
    std::vector<Notice> batch;
    {
        QMutexLocker lock(&m_NoticeLock);
        // The swap empties the shared list in one step, so the handlers run without the lock and
        // in the order the notices came.
        batch.swap(m_Notices);
    }
    for (const Notice &notice : batch) {
        for (const Panel &panel : m_Panels) {
            const PathHandler &handler = notice.message == WM_ITEM_REMOVED ? panel.onItemRemoved : panel.onFolderCreated;
            // The drive root is asked for at each notice, so it is the panel's root of that moment
            // and not the one at AddPanel.
            if (panel.object && handler && CFileOpEngine::IsSameDrive(notice.path, panel.driveRoot()))
                handler(notice.path);
        }
    }
}

void CProgressDlg::OnInitDialog()
{
    m_Engine.Reset();
    m_bRangeSet = false;
}

void CProgressDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window can be shown more than once, but a second start would assign to a thread that is
    // still joinable, which ends the program.
    if (!m_bStarted) {
        m_bStarted = true;
        // Started from the event loop, so the worker never runs before the window is up.
        QMetaObject::invokeMethod(this, &CProgressDlg::OnStartWork, Qt::QueuedConnection);
    }
}

void CProgressDlg::closeEvent(QCloseEvent *event)
{
    // The window's close button must not end the dialog under a running worker; OnWorkerDone does
    // that through done().
    event->ignore();
}

void CProgressDlg::OnStartWork()
{
    static const char *const first[] = {"", "Deleting:", "Copying from:", "Moving from:"};
    const int kind = m_Engine.Kind();
    // The range check keeps an unknown kind from reading outside the table; it gets an empty
    // label.
    if (auto *label = platform::findControlAs<QLabel>(this, ID_PROGRESS_LABEL1))
        label->setText(QString::fromLatin1(kind >= 1 && kind <= 3 ? first[kind] : ""));
    if (auto *label = platform::findControlAs<QLabel>(this, ID_PROGRESS_LABEL2))
        label->setText(kind == FILEOP_COPY || kind == FILEOP_MOVE ? QStringLiteral("To:") : QString());
    // Taken before the counting pass, so the speed is an average that includes counting and the
    // time questions stay open.
    m_nStartTick = TickCount();
    if (!StartWorker()) {
        // No worker would ever end the dialog.
        OnWorkerDone();
        return;
    }
    m_Timer.start();
}

bool CProgressDlg::StartWorker()
{
    try {
        m_Worker = std::thread([this] {
            m_Engine.WorkerThread();
            // The worker's last access to the dialog.
            QMetaObject::invokeMethod(this, &CProgressDlg::OnWorkerDone, Qt::QueuedConnection);
        });
    } catch (const std::system_error &) {
        // The thread could not be created; OnStartWork then closes the dialog itself.
        return false;
    }
    return true;
}

void CProgressDlg::OnWorkerDone()
{
    // Notices short of a full batch are still waiting at the end, so they go out before the dialog
    // closes.
    DeliverNotices();
    m_Timer.stop();
    done(0);
}

void CProgressDlg::OnAbort()
{
    // Only sets the engine's flag; the dialog stays until the worker has noticed it and posted its
    // end.
    m_Engine.Abort();
}

int64_t CProgressDlg::TickCount() const
{
    // The steady clock is not moved by changes to the system time, so differences never come out
    // negative.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void CProgressDlg::OnTimer()
{
    DeliverNotices();
    auto setText = [this](int id, const QString &text) {
        if (auto *label = platform::findControlAs<QLabel>(this, id))
            label->setText(text);
    };
    for (const auto &[id, path] : {std::pair{ID_PROGRESS_SOURCE, m_Engine.CurrentSource()}, std::pair{ID_PROGRESS_DEST, m_Engine.CurrentDest()}})
        if (auto *label = platform::findControlAs<QLabel>(this, id))
            CConflictDlg::ShowPath(label, path);
    const uint64_t done = m_Engine.m_nBytesDone;
    const uint64_t counted = m_Engine.m_nBytesCounted;
    const bool countingDone = m_Engine.m_bCountingDone;
    if (!countingDone) {
        setText(ID_PROGRESS_STATUS, FormatInt64(int64_t(m_Engine.m_nFilesCounted.load())) + QStringLiteral(" files checked"));
    } else {
        // A first tick within the start's millisecond counts as 1 ms, never a division by zero.
        const int64_t elapsed = std::max<int64_t>(1, TickCount() - m_nStartTick);
        // 52,428,800 bytes in 2000 ms are 50 * 1000 / 2000 = 25.00 MBytes/sec, with 1,048,576
        // bytes to the megabyte.
        const double speed = double(done) / 1048576.0 * 1000.0 / double(elapsed);
        setText(ID_PROGRESS_STATUS, QString::asprintf("Speed: %6.2f MBytes/sec", speed));
    }
    // With no bytes counted, as for empty files only, there is no percentage to work out, and the
    // division below would be by zero.
    if (counted == 0)
        return;
    const double percent = double(done) / double(counted) * 100.0;
    setWindowTitle(QString::asprintf("Processed %6.1f %%", percent));
    auto *bar = platform::findControlAs<QProgressBar>(this, ID_PROGRESS_BAR);
    if (!bar)
        return;
    // The bar switches once to tenths of a percent: 786,432 of 1,048,576 bytes are 75.0 %, shown
    // as 750 of 1000.
    if (countingDone && !m_bRangeSet) {
        bar->setRange(0, 1000);
        m_bRangeSet = true;
    }
    bar->setValue(int(percent * 10));
}

// Called on the worker thread, never on the dialog's own, where the blocking call would wait for
// itself. The lambda may write to the local answer because this frame stays until it has returned.
int CProgressDlg::AskUser(int askKind)
{
    int answer = ANSWER_ABORT;
    QMetaObject::invokeMethod(
        this,
        [this, askKind, &answer] {
            // The panels show everything done so far while the user decides.
            DeliverNotices();
            answer = OnAskUser(askKind);
        },
        Qt::BlockingQueuedConnection);
    return answer;
}

// Runs on the dialog's thread while the worker waits, so the paths, find data and error the
// question reads from the engine hold still. An unknown kind counts as abort.
int CProgressDlg::OnAskUser(int askKind)
{
    std::unique_ptr<CConflictDlg> dialog;
    switch (askKind) {
    case ASK_FILE_ERROR: dialog = std::make_unique<CFileError>(this); break;
    case ASK_DELETE_READ_ONLY:
        dialog = std::make_unique<CFileDelete>(this);
        dialog->m_strText = QStringLiteral("Delete Read Only File:");
        break;
    case ASK_REPLACE:
        dialog = std::make_unique<CFileWarn>(this);
        dialog->m_strText = QStringLiteral("Replace File?");
        break;
    case ASK_REPLACE_READ_ONLY:
        dialog = std::make_unique<CFileWarn>(this);
        dialog->m_strText = QStringLiteral("Replace Read Only File?");
        break;
    case ASK_DELETE:
        dialog = std::make_unique<CFileDelete>(this);
        dialog->m_strText = QStringLiteral("Delete File:");
        break;
    default: return ANSWER_ABORT;
    }
    dialog->m_pOwner = &m_Engine;
    return dialog->DoModal();
}
