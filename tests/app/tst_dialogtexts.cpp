// Every dialog of the program, in each state that shows other fixed texts, with every static text,
// group heading and button caption measured in the font it is drawn with: none may be wider than its
// control, nor than the room a label leaves before the control beside it. The dialogs are laid out
// in dialog units of the template face, so a face wider than the one measured would cut them.
#include "app/caboutdlg.h"

#include "common/whenmodal.h"
#include "fileops/dialogsteps.h"
#include "support/filefixture.h"

#include "core/framefonts.h"
#include "core/settings.h"
#include "fileops/cchecksum.h"
#include "fileops/ccreatefolder.h"
#include "fileops/cfiledelete.h"
#include "fileops/cfileerror.h"
#include "fileops/cprogressdlg.h"
#include "fileops/cpromptdest.h"
#include "fileops/crename.h"
#include "fileops/ctotalsize.h"
#include "fileops/fileoptypes.h"
#include "panels/cxbutton.h"
#include "panels/cxdrivebar.h"
#include "panels/cxxdialog.h"
#include "platform/dialogtemplate.h"
#include "viewer/cimgdlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTest>

#include <cerrno>
#include <functional>
#include <thread>
#include <unistd.h>

using namespace fixture;

namespace {

QString describe(const QWidget *w)
{
    return w->window()->windowTitle() + u'/' + (w->objectName().isEmpty() ? QStringLiteral("(no id)") : w->objectName());
}

// Where a label's text may go: its contents, cut short by a control that starts inside it on the
// same line (the neighbour would draw over the rest).
QRect labelRoom(const QLabel *label)
{
    QRect room = label->contentsRect().translated(label->pos());
    for (const QWidget *other : label->parentWidget()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (other == label || !other->isVisible() || qobject_cast<const QGroupBox *>(other))
            continue;
        const QRect g = other->geometry();
        if (g.left() > room.left() && g.left() <= room.right() && g.top() < room.bottom() && g.bottom() > room.top())
            room.setRight(g.left() - 1);
    }
    return room.translated(-label->pos());
}

// The faults of one label: each line, placed as the label aligns it, must lie inside the room; wrapped
// text must fit the height.
void checkLabel(const QLabel *label, QStringList &faults)
{
    QString text = label->text();
    // A final line break starts no line that shows.
    if (text.endsWith(u'\n'))
        text.chop(1);
    if (text.isEmpty() || !label->isVisible())
        return;
    const QFontMetrics fm(label->font());
    const QRect room = labelRoom(label);
    const QRect contents = label->contentsRect();
    if (label->wordWrap()) {
        // Wrapped as wide as the room lets it, the text must keep to the label's height.
        const QRect need = fm.boundingRect(QRect(0, 0, room.width(), 10000), int(label->alignment()) | Qt::TextWordWrap, text);
        if (need.height() > contents.height() || need.width() > room.width())
            faults << QStringLiteral("%1: \"%2\" needs %3 x %4, has %5 x %6")
                          .arg(describe(label), text)
                          .arg(need.width())
                          .arg(need.height())
                          .arg(room.width())
                          .arg(contents.height());
        return;
    }
    const QStringList lines = text.split(u'\n');
    const int height = fm.lineSpacing() * int(lines.size());
    if (height > contents.height() + fm.leading())
        faults << QStringLiteral("%1: %2 lines need %3 pixels, have %4").arg(describe(label)).arg(lines.size()).arg(height).arg(contents.height());
    for (const QString &line : lines) {
        if (line.isEmpty())
            continue;
        const QRect drawn = QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                                                QSize(fm.horizontalAdvance(line), fm.height()), contents);
        if (drawn.left() < room.left() || drawn.right() > room.right())
            faults << QStringLiteral("%1: \"%2\" is drawn from x %3 to %4, the room is %5 to %6")
                          .arg(describe(label), line)
                          .arg(drawn.left())
                          .arg(drawn.right())
                          .arg(room.left())
                          .arg(room.right());
    }
}

void checkButton(const QPushButton *button, QStringList &faults)
{
    if (button->text().isEmpty() || !button->isVisible())
        return;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const int width = button->fontMetrics().horizontalAdvance(button->text());
    if (width > contents.width())
        faults << QStringLiteral("%1: \"%2\" needs %3 pixels, has %4").arg(describe(button), button->text()).arg(width).arg(contents.width());
}

void checkGroupBox(const QGroupBox *box, QStringList &faults)
{
    if (box->title().isEmpty() || !box->isVisible())
        return;
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    const QRect frame = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, box);
    const int width = box->fontMetrics().horizontalAdvance(box->title());
    // The heading sits inside the frame, a few pixels in from each side.
    if (width > frame.width() - 16)
        faults << QStringLiteral("%1: \"%2\" needs %3 pixels, the frame is %4").arg(describe(box), box->title()).arg(width).arg(frame.width());
}

// A drive button shows its picture and, beside it, its whole caption, shortened with an ellipsis
// only on a button as wide as drive buttons get; a drive letter's button is 40 pixels wide. A path
// button is sized to its caption and must show all of it in the font it draws with.
void checkBarButton(const CXButton *button, QStringList &faults)
{
    if (button->text().isEmpty() || !button->isVisible())
        return;
    const QFontMetrics fm = button->fontMetrics();
    const int width = fm.horizontalAdvance(button->text());
    if (const auto *bar = qobject_cast<const CXDriveBar *>(button->parentWidget())) {
        bool withIcon = false;
        const QString shown = button->ShownCaption(&withIcon);
        // What the button's margins and its picture with the gap after it leave.
        const int room = button->width() - CXButton::WidthFor(0, button->iconSize());
        const bool whole = shown == button->text();
        if (!withIcon || fm.horizontalAdvance(shown) > room || (!whole && button->width() != bar->MaxButtonWidth())
            || (!whole && !shown.endsWith(QChar(0x2026))) || (button->text().size() == 1 && button->width() != 40))
            faults << QStringLiteral("%1: \"%2\" (%3 pixels) is shown as \"%4\"%5 on a button %6 wide")
                          .arg(describe(button), button->text())
                          .arg(width)
                          .arg(shown, withIcon ? QString() : QStringLiteral(" without its picture"))
                          .arg(button->width());
        return;
    }
    // The style centres the caption on the button and clips it only at the button's edges.
    if (width > button->width())
        faults << QStringLiteral("%1: \"%2\" needs %3 pixels, has %4").arg(describe(button), button->text()).arg(width).arg(button->width());
}

// Every text of a dialog as it is on the screen now.
QStringList faultsOf(QWidget *dialog, const QString &state)
{
    QStringList faults;
    for (const QLabel *l : dialog->findChildren<QLabel *>())
        checkLabel(l, faults);
    for (const QPushButton *b : dialog->findChildren<QPushButton *>())
        checkButton(b, faults);
    for (const QGroupBox *g : dialog->findChildren<QGroupBox *>())
        checkGroupBox(g, faults);
    for (const CXButton *b : dialog->findChildren<CXButton *>())
        checkBarButton(b, faults);
    for (QString &f : faults)
        f = state + QStringLiteral(": ") + f;
    return faults;
}

tagLSFILNFO item(const QString &name, int64_t size = 0)
{
    tagLSFILNFO r;
    r.strName = name;
    r.nSize = size;
    return r;
}

// A progress dialog that measures itself and each question over it, then answers the question.
class MeasuredProgressDlg : public CProgressDlg
{
public:
    QStringList *faults = nullptr;
    QStringList seen; // the question lines, to show the questions were asked
    int answer = ID_CONFIRM_NO;

    int OnAskUser(int askKind) override
    {
        QTimer::singleShot(0, this, [this] {
            QWidget *question = QApplication::activeModalWidget();
            if (!question || question == this)
                return;
            OnTimer(); // the paths the progress lines show by now
            *faults << faultsOf(this, QStringLiteral("progress")) << faultsOf(question, QStringLiteral("question"));
            // The question covers the dialog it asks for.
            const QPoint off = question->geometry().center() - geometry().center();
            if (std::abs(off.x()) > 2 || std::abs(off.y()) > 2)
                *faults << QStringLiteral("question: %1 sits %2, %3 off the progress dialog's centre")
                               .arg(question->windowTitle())
                               .arg(off.x())
                               .arg(off.y());
            for (const QLabel *l : question->findChildren<QLabel *>())
                seen << l->text();
            const int id = qobject_cast<CFileError *>(question) ? int(ID_ERROR_IGNORE) : answer;
            platform::findControlAs<QPushButton>(question, id)->click();
        });
        return CProgressDlg::OnAskUser(askKind);
    }
};


// A style whose polish sets the desktop's font on every widget, over whatever the program gave it.
class FontSettingStyle : public QProxyStyle
{
public:
    FontSettingStyle()
        : QProxyStyle(QStringLiteral("Fusion"))
    {
    }
    void polish(QWidget *widget) override
    {
        QProxyStyle::polish(widget);
        widget->setFont(QApplication::font());
    }
    using QProxyStyle::polish;
};

QString fontName(const QFont &font)
{
    return QStringLiteral("%1 %2px").arg(QFontInfo(font).family()).arg(QFontInfo(font).pixelSize());
}

// The controls of a dialog whose font is not the one they are given: the dialogs font on the ids
// listed (on every control when none are), the template font on the rest when othersTemplate is set.
QStringList fontFaults(QWidget *dialog, const QList<int> &dialogsFontIds, bool othersTemplate = true)
{
    QStringList faults;
    const bool all = dialogsFontIds.isEmpty();
    for (const QWidget *w : dialog->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w->isWindow())
            continue;
        bool ok = false;
        const int id = w->objectName().toInt(&ok);
        const bool dialogsFont = all || (ok && dialogsFontIds.contains(id));
        if (!dialogsFont && !othersTemplate)
            continue;
        const QFont want = dialogsFont ? FrameFont(FONT_DIALOGS) : TemplateFont();
        if (fontName(w->font()) != fontName(want))
            faults << QStringLiteral("%1: %2, not %3").arg(describe(w), fontName(w->font()), fontName(want));
    }
    return faults;
}

} // namespace

class tst_DialogTexts : public QObject
{
    Q_OBJECT
private:
    TempTree m_Tree;
    QStringList m_Faults;
    QString d(const QString &name = QString()) const { return m_Tree.path(name); }

    // Opens the viewer on a small picture over a main window, hands it to look, then closes it.
    void runViewer(const std::function<void(CImgDlg *)> &look)
    {
        QWidget frame(nullptr, Qt::FramelessWindowHint);
        frame.setGeometry(0, 0, 1000, 800);
        SetFrameWindow(&frame);
        frame.show();
        QImage picture(60, 40, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        const QString picturePath = d("p.png");
        if (!picture.save(picturePath))
            qFatal("cannot save %s", qPrintable(picturePath));
        whenModal<CImgDlg>([look](CImgDlg *dlg) {
            look(dlg);
            QTest::keyClick(dlg, Qt::Key_Escape);
        });
        CImgDlg().Run([&](int) { return picturePath; });
        SetFrameWindow(nullptr);
    }

private slots:
    void initTestCase()
    {
        ResetSettings();
        g_SettingsFontFace = QStringLiteral("Lucida Console"); // the face the program starts with
        // The faces drawn are the ones chosen for the Windows faces, not whatever fontconfig picks.
        QCOMPARE(QFontInfo(TemplateFont()).family(), QStringLiteral("Open Sans"));
        QCOMPARE(QFontInfo(MakePointFont(90)).family(), QStringLiteral("Liberation Mono"));
        // Volumes captioned with a long name, one letter, and one as wide as a drive button shows
        // whole, for the drive bar's shortened and whole captions.
        QString widest = QStringLiteral("v");
        {
            CXDriveBar bar;
            bar.setFont(FrameFont(FONT_DRIVEBAR));
            const int room = bar.MaxButtonWidth() - CXButton::WidthFor(0, QSize(CXToolBar::kIconSize, CXToolBar::kIconSize));
            while (QFontMetricsF(bar.font()).horizontalAdvance(widest + u'w') <= room)
                widest += u'w';
        }
        QVERIFY(makeDir(d("c")) && makeDir(d(widest)));
        qputenv("DOVRANE_VOLUMES", platform::toNativeName(d().chopped(1) + u':' + d("c") + u':' + d(widest)));
    }

    void everyDialogTextFitsItsControl()
    {
        {
            CAboutDlg about(nullptr);
            about.show();
            m_Faults << faultsOf(&about, QStringLiteral("about"));
        }
        {
            // The panel's filter label, placed in pixels by the panel's own sizing, and its drive and
            // path buttons.
            CxxDialog panel;
            panel.resize(500, 300);
            panel.show();
            QVERIFY(makeDir(d("c/Some Folder")) && makeDir(d("c/Some Folder/w")));
            panel.SetRoot(d("c/"));
            panel.GoToPath(d("c/Some Folder/w/"));
            QTest::qWait(0);
            QCOMPARE(panel.findChildren<CXButton *>().size(), 3 + 3);
            // The drive captions measured are of every kind: shortened, one letter, the widest whole.
            const CXDriveBar *drives = panel.m_pDriveBar;
            QVERIFY(drives->Button(0)->ShownCaption().endsWith(QChar(0x2026)));
            QCOMPARE(drives->Button(1)->width(), 40);
            QCOMPARE(drives->Button(2)->ShownCaption(), drives->GetButtonText(2));
            QVERIFY(drives->Button(2)->width() > drives->MaxButtonWidth() - drives->fontMetrics().horizontalAdvance(u'w'));
            m_Faults << faultsOf(&panel, QStringLiteral("panel"));
        }
        for (QDialog *dlg : std::initializer_list<QDialog *>{new CPromptDest, new CRename, new CCreateFolder}) {
            dlg->show();
            m_Faults << faultsOf(dlg, QStringLiteral("tool"));
            delete dlg;
        }

        // Copy and move, each with a question to replace a file and one to replace a read-only file
        // over the progress dialog; delete with its two questions; a failed copy with the error.
        QVERIFY(makeDir(d("s")) && makeDir(d("t")) && makeDir(d("f")));
        for (const char *f : {"s/a", "s/b", "t/a", "t/b", "f/ro"})
            QVERIFY(writeFile(d(QString::fromLatin1(f)), "data"));
        setMode(d("f/ro"), 0444);
        const FileRecordArray both = {item("a", 4), item("b", 4)};
        for (int kind : {FILEOP_COPY, FILEOP_MOVE}) {
            setMode(d("t/b"), 0444);
            MeasuredProgressDlg progress;
            progress.faults = &m_Faults;
            progress.answer = ID_CONFIRM_YES; // a read-only target is asked about once replacing it is allowed
            progress.Run(kind, d("s/"), &both, d("t/"));
            QVERIFY2(progress.seen.contains(QStringLiteral("Replace Read Only File?")), qPrintable(progress.seen.join(u'|')));
        }
        {
            MeasuredProgressDlg progress;
            progress.faults = &m_Faults;
            progress.answer = ID_CONFIRM_YES;
            QVERIFY(writeFile(d("f/plain"), "data"));
            const FileRecordArray files = {item("plain", 4), item("ro", 4)};
            progress.Run(FILEOP_DELETE, d("f/"), &files, QString());
            QVERIFY2(progress.seen.contains(QStringLiteral("Delete File:")), qPrintable(progress.seen.join(u'|')));
            QVERIFY2(progress.seen.contains(QStringLiteral("Delete Read Only File:")), qPrintable(progress.seen.join(u'|')));
        }
        {
            // A failed copy in a folder whose path is far wider than the error's lines.
            QString deep = d("f/");
            for (int i = 0; i < 6; ++i)
                deep += QStringLiteral("a long folder name with words %1/").arg(i);
            QVERIFY(QDir().mkpath(deep));
            MeasuredProgressDlg progress;
            progress.faults = &m_Faults;
            const FileRecordArray gone = {item("gone")};
            progress.Run(FILEOP_COPY, deep, &gone, d("t/"));
            QVERIFY(!progress.seen.isEmpty());
        }
        {
            // A file held by three programs, each named as long as a process name goes.
            QVERIFY(writeFile(d("f/held"), "held"));
            LockHolder first(d("f/held"), "holderprocess1", LockHolder::FlockShared);
            LockHolder second(d("f/held"), "holderprocess2", LockHolder::FlockShared);
            LockHolder third(d("f/held"), "holderprocess3", LockHolder::FlockShared);
            QVERIFY(first.ok() && second.ok() && third.ok());
            MeasuredProgressDlg progress;
            progress.faults = &m_Faults;
            progress.answer = ID_CONFIRM_YES;
            const FileRecordArray held = {item("held", 4)};
            progress.Run(FILEOP_DELETE, d("f/"), &held, QString());
            QVERIFY2(progress.seen.filter(QStringLiteral("in use by holderprocess")).size() == 1, qPrintable(progress.seen.join(u'|')));
        }

        // The checksum dialog done, failed, while it reads, and cancelled; the total-size dialog while it
        // scans, aborted, and done.
        QVERIFY(writeFile(d("f/sum"), "checksum me"));
        QVERIFY(writeFile(d("f/big"), QByteArray(64 * int(platform::kDigestBlockSize), 'x')));
        const auto slowly = [](int fd, void *buffer, size_t size) -> ssize_t {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return ::read(fd, buffer, size);
        };
        const auto failing = [](int, void *, size_t) -> ssize_t {
            errno = EIO;
            return -1;
        };
        struct ChecksumCase
        {
            const char *name;
            platform::DigestReadFunction read;
            bool cancel;
            QString status;
        };
        for (const ChecksumCase &c : {ChecksumCase{"sum", {}, false, QString()},
                                      ChecksumCase{"missing", {}, false, QStringLiteral("Error: No such file or directory")},
                                      ChecksumCase{"sum", failing, false, QStringLiteral("Error: Input/output error")},
                                      ChecksumCase{"big", slowly, true, QStringLiteral("Checksum Cancelled")}}) {
            CChecksum dlg;
            dlg.SetReadFunction(c.read);
            auto *button = platform::findControlAs<QPushButton>(&dlg, ID_CHECKSUM_OK);
            auto *status = platform::findControlAs<QLabel>(&dlg, ID_CHECKSUM_STATUS);
            DialogSteps steps({
                [&] { return !c.cancel || dlg.windowTitle().startsWith(u"Processed"); },
                [&] {
                    if (c.cancel) {
                        m_Faults << faultsOf(&dlg, QStringLiteral("checksum running"));
                        button->click();
                    }
                    return true;
                },
                [&] { return button->text() == u"OK"; },
                [&] {
                    m_Faults << faultsOf(&dlg, QStringLiteral("checksum ") + QLatin1String(c.name));
                    if (status->text() != c.status)
                        m_Faults << QStringLiteral("checksum %1 shows \"%2\"").arg(QLatin1String(c.name), status->text());
                    button->click();
                    return true;
                },
            });
            dlg.Run(d(QStringLiteral("f/") + QLatin1String(c.name)));
            QVERIFY(steps.allDone());
        }
        QVERIFY(makeDir(d("many")));
        for (int i = 0; i < 3000; ++i)
            QVERIFY(writeFile(d(QStringLiteral("many/file%1").arg(i)), "x"));
        for (bool abort : {true, false}) {
            CTotalSize dlg;
            auto *button = platform::findControlAs<QPushButton>(&dlg, ID_TOTALSIZE_CANCEL);
            DialogSteps steps({
                [&] { return !abort || dlg.CurrentState() == CTotalSize::STATE_SCANNING; },
                [&] {
                    if (abort) {
                        m_Faults << faultsOf(&dlg, QStringLiteral("total size scanning"));
                        button->click();
                    }
                    return true;
                },
                [&] { return dlg.CurrentState() == CTotalSize::STATE_FINISHED; },
                [&] {
                    m_Faults << faultsOf(&dlg, abort ? QStringLiteral("total size aborted") : QStringLiteral("total size"));
                    button->click();
                    return true;
                },
            });
            FileRecordArray some = {item("many"), item("f", 0)};
            some[0].bIsDir = some[1].bIsDir = true;
            dlg.Run(d(), &some);
            QVERIFY(steps.allDone());
        }

        // The viewer, its label column holding every label a photo can show.
        runViewer([this](CImgDlg *dlg) {
            auto *labels = platform::findControlAs<QLabel>(dlg, IDC_IMG_LABELS);
            QString all;
            for (const QString &l : g_ImgInfoLabels)
                all += l + u'\n';
            labels->setText(all);
            m_Faults << faultsOf(dlg, QStringLiteral("viewer"));
        });

        QVERIFY2(m_Faults.isEmpty(), qPrintable(u'\n' + m_Faults.join(u'\n')));
    }

    // The dialogs font on the controls that take it, and the template font on the others, hold under
    // a style whose polish gives every widget a font of its own, as some desktop styles do.
    void dialogFontsHoldUnderAStyleThatSetsFonts()
    {
        QApplication::setStyle(new FontSettingStyle);
        QStringList faults;
        {
            CAboutDlg about(nullptr);
            about.show();
            faults << fontFaults(&about, {});
        }
        {
            CPromptDest dest;
            dest.show();
            faults << fontFaults(&dest, {ID_DEST_EDIT});
            CRename rename;
            rename.show();
            faults << fontFaults(&rename, {1024, 1025, 1026});
            CCreateFolder create;
            create.show();
            faults << fontFaults(&create, {1008});
        }
        whenModal<CChecksum>([&faults](CChecksum *dlg) {
            faults << fontFaults(dlg, {ID_CHECKSUM_FILENAME, ID_CHECKSUM_MD5, ID_CHECKSUM_SHA1, ID_CHECKSUM_STATUS});
            QTRY_COMPARE(platform::findControlAs<QPushButton>(dlg, ID_CHECKSUM_OK)->text(), QStringLiteral("OK"));
            platform::findControlAs<QPushButton>(dlg, ID_CHECKSUM_OK)->click();
        });
        CChecksum().Run(d("f/sum"));
        whenModal<CTotalSize>([&faults](CTotalSize *dlg) {
            faults << fontFaults(dlg, {});
            QTRY_COMPARE(dlg->CurrentState(), int(CTotalSize::STATE_FINISHED));
            platform::findControlAs<QPushButton>(dlg, ID_TOTALSIZE_CANCEL)->click();
        });
        const FileRecordArray some = {item("sum", 11)};
        CTotalSize().Run(d("f/"), &some);
        runViewer([&faults](CImgDlg *dlg) { faults << fontFaults(dlg, {IDC_IMG_NAME, IDC_IMG_LABELS, IDC_IMG_VALUES}, false); });
        QApplication::setStyle(QStringLiteral("Fusion"));
        QVERIFY2(faults.isEmpty(), qPrintable(u'\n' + faults.join(u'\n')));
    }
};

QTEST_MAIN(tst_DialogTexts)
#include "tst_dialogtexts.moc"
