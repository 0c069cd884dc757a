#include "viewer/cimgdlg.h"

#include "core/framefonts.h"
#include "core/settings.h"
#include "platform/dialogtemplate.h"
#include "platform/messagebox.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>

QStringList g_ImgInfoKeys;
int g_ImgInfoKeyCount = 0;
QStringList g_ImgInfoLabels;
int g_ImgInfoLabelCount = 0;

void BuildImgInfoLists()
{
    g_ImgInfoKeyCount = 14;
    // Order matters: LoadImageFile stores results by position here and picks them by fixed number,
    // so entry 3, the original date, becomes value row 1.
    g_ImgInfoKeys = {
        QStringLiteral("Exiv2::make"),
        QStringLiteral("Exiv2::model"),
        QStringLiteral("Exiv2::lensName"),
        QStringLiteral("Exif.Photo.DateTimeOriginal"),
        QStringLiteral("Exiv2::isoSpeed"),
        QStringLiteral("Exiv2::exposureTime"),
        QStringLiteral("Exiv2::fNumber"),
        QStringLiteral("Exiv2::focalLength"),
        QStringLiteral("Exiv2::orientation"),
        QStringLiteral("Iptc.Application2.Headline"),
        QStringLiteral("Iptc.Application2.City"),
        QStringLiteral("Iptc.Application2.ProvinceState"),
        QStringLiteral("Iptc.Application2.CountryName"),
        QStringLiteral("Iptc.Application2.Copyright"),
    };
    g_ImgInfoLabelCount = 13;
    // Row i labels aValues[i], not key i: row 3 joins keys 0 and 1, while rows 0, 2 and 10 (path,
    // size, keywords) use no key from the list.
    g_ImgInfoLabels = {
        QStringLiteral("Filename:"),
        QStringLiteral("DateTime:"),
        QStringLiteral("ImageSize:"),
        QStringLiteral("Make/Model:"),
        QStringLiteral("Lens:"),
        QStringLiteral("ISO:"),
        QStringLiteral("Shutter:"),
        QStringLiteral("Aperture:"),
        QStringLiteral("FocalLen:"),
        QStringLiteral("Headline:"),
        QStringLiteral("Keywords:"),
        QStringLiteral("Location:"),
        QStringLiteral("Copyright:"),
    };
}

CImgDlg::CImgDlg()
    : QDialog(FrameWindow(), Qt::Dialog | Qt::FramelessWindowHint)
    , m_Image(CXIMAGE_FORMAT_UNKNOWN)
{
    // Template 608: the positions are replaced by ShowImage before the viewer is first shown.
    platform::DialogTemplate tpl(this, TemplateFont());
    // Not a fixed size: every step lays the viewer over the main window.
    resize(tpl.toPixelsX(531), tpl.toPixelsY(536));
    m_pName = tpl.place(new QLabel(QStringLiteral("Static"), this), IDC_IMG_NAME, 194, 45, 333, 52);
    m_pLabels = tpl.place(new QLabel(QStringLiteral("Static"), this), IDC_IMG_LABELS, 7, 290, 140, 225);
    m_pValues = tpl.place(new QLabel(QStringLiteral("Static"), this), IDC_IMG_VALUES, 130, 290, 397, 225);
    m_pName->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    for (QLabel *label : {m_pName, m_pLabels, m_pValues}) {
        if (label != m_pName)
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(true);
        // Paths and metadata may contain markup characters, which automatic format detection could
        // render as rich text.
        label->setTextFormat(Qt::PlainText);
        // Plain statics: a click on them steps like a click anywhere else in the viewer.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

CImgDlg::~CImgDlg()
{
    ReleaseIccProfile();
}

int CImgDlg::Run(NextImagePathFn nextImagePath)
{
    m_NextImagePath = std::move(nextImagePath);
    m_bEnded = false;
    // Runs before exec, so a failed first load has no event loop to leave; m_bEnded carries the
    // failure to the check below.
    OnInitDialog();
    // A first image that could not be loaded has ended the viewer before it was ever shown.
    if (m_bEnded)
        return platform::IDCANCEL;
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CImgDlg::OnInitDialog()
{
    // Black behind the picture and the texts, white texts, whatever the desktop's colours.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    for (QLabel *label : {m_pName, m_pLabels, m_pValues}) {
        label->setPalette(pal);
        label->setAutoFillBackground(true);
    }
    // Must come before ShowImage, which sizes the value list from the label count and whose load
    // reads the keys.
    BuildImgInfoLists();
    ShowImage(0);
}

QRect CImgDlg::FrameRect() const
{
    if (const QWidget *frame = FrameWindow())
        return frame->frameGeometry();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    return QRect(0, 0, 1024, 768);
}

bool CImgDlg::ShowImage(int step)
{
    const QString path = m_NextImagePath ? m_NextImagePath(step) : QString();

    const QRect frame = FrameRect();
    const int W = frame.width();
    const int H = frame.height();
    setGeometry(frame);

    tagIMGINFO info;
    info.strPath = path;
    info.nMaxWidth = std::min(W - 300, g_SettingsImageSize);
    info.nMaxHeight = std::min(H - 300, g_SettingsImageSize);
    info.aValues = QStringList(QList<QString>(std::max(g_ImgInfoLabelCount, 0)));

    const bool ok = LoadImageFile(info);
    m_Bitmap = QImage();
    if (!ok || !info.strError.isEmpty())
        platform::messageBox(path + info.strError, platform::MB_OK, isVisible() ? this : FrameWindow());
    if (!ok) {
        OnCancel();
        return false;
    }

    const int h = info.nHeight;
    const int m = H / 2 - h / 2;
    const QFont font = FrameFont(FONT_DIALOGS);
    m_pName->setGeometry(0, m - 130, W, 20);
    platform::setControlFont(m_pName, font);
    m_pName->setText(path);

    // Rows without a value are left out of both columns, so the two stay aligned.
    QString labels;
    QString values;
    for (int i = 0; i < g_ImgInfoLabelCount && i < info.aValues.size() && i < g_ImgInfoLabels.size(); ++i) {
        if (info.aValues[i].isEmpty())
            continue;
        labels += g_ImgInfoLabels[i] + QLatin1Char('\n');
        values += info.aValues[i] + QLatin1Char('\n');
    }
    platform::setControlFont(m_pLabels, font);
    m_pLabels->setText(labels);
    m_pLabels->setGeometry(W / 2 - 250, h + m - 75, 250, 200);
    platform::setControlFont(m_pValues, font);
    m_pValues->setText(values);
    m_pValues->setGeometry(W / 2 - 100, h + m - 75, 500, 200);

    if (isVisible())
        repaint();
    else
        update();
    return true;
}

void CImgDlg::paintEvent(QPaintEvent *)
{
    // The bitmap is kept from one paint to the next until the next load replaces the picture.
    if (m_Bitmap.isNull() && m_Image.IsValid())
        m_Bitmap = m_Image.MakeBitmap();
    if (m_Bitmap.isNull())
        return;
    const QRect frame = FrameRect();
    const int W = frame.width();
    const int H = frame.height();
    const int bw = m_Bitmap.width();
    const int bh = m_Bitmap.height();
    QPainter painter(this);
    // The offset of 100 must match the one ShowImage's text positions assume.
    painter.drawImage(W / 2 - bw / 2, H / 2 - bh / 2 - 100, m_Bitmap);
}

bool CImgDlg::event(QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(e);
        if (PreTranslateMessage(key))
            return true;
        // The dialog keys: Enter is the dialog's OK, which ends the viewer (Esc, its Cancel, is
        // Qt's own). Alt+Enter is a system key, not a dialog key.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::AltModifier)) {
            OnOK();
            return true;
        }
    }
    return QDialog::event(e);
}

bool CImgDlg::PreTranslateMessage(QKeyEvent *e)
{
    // Shift plays no part; Ctrl or Alt with an arrow leaves the key to the dialog.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    switch (e->key()) {
    case Qt::Key_Left:
        // The result can be ignored: a refused load has already closed the viewer, and the key
        // still counts as handled.
        ShowImage(-1);
        return true;
    case Qt::Key_Right:
        ShowImage(+1);
        return true;
    default:
        return false;
    }
}

void CImgDlg::mousePressEvent(QMouseEvent *e)
{
    // The second press of a double click comes as a double click, which the viewer does not handle:
    // a double click steps once, like a single click.
    if (e->flags() & Qt::MouseEventCreatedDoubleClick)
        return;
    if (e->button() == Qt::RightButton)
        OnRButtonDown();
    else if (e->button() == Qt::LeftButton)
        OnLButtonDown();
    else
        QDialog::mousePressEvent(e);
}

void CImgDlg::mouseDoubleClickEvent(QMouseEvent *)
{
    // Not a step (see mousePressEvent); Qt's default would take it for a press.
}

void CImgDlg::OnRButtonDown()
{
    ShowImage(+1);
}

void CImgDlg::OnLButtonDown()
{
    ShowImage(-1);
}

// QDialog calls this for Esc and for a window close, so both also set m_bEnded.
void CImgDlg::reject()
{
    OnCancel();
}

void CImgDlg::OnOK()
{
    m_bEnded = true;
    QDialog::done(QDialog::Accepted);
}

void CImgDlg::OnCancel()
{
    m_bEnded = true;
    // Calls done directly, since reject would lead back here without end.
    QDialog::done(QDialog::Rejected);
}
