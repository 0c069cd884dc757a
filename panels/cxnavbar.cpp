#include "panels/cxnavbar.h"

#include "panels/cxbutton.h"
#include "panels/cxxdialog.h"
#include "panels/panelcolors.h"

#include "core/texthelpers.h"
#include "platform/volumes.h"

#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolTip>

CXNavBar::CXNavBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("XNavBar"));
    setAccessibleName(QStringLiteral("Path"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QColor CXNavBar::Face() const
{
    // The buttons' texts are blue and, under the mouse, red whatever the desktop's colours, so they
    // are drawn on the desktop's button colour only where both read on it (the blue as body text,
    // the red of a passing hover as large text); elsewhere, a dark desktop's face or a mid grey, the
    // bar brings the light face those colours were chosen for. The bar's own palette is the
    // desktop's as it is now: only its buttons are given the face.
    const QColor face = palette().color(QPalette::Active, QPalette::Button);
    const bool readable = ContrastRatio(face, PathTextColor()) >= 4.5 && ContrastRatio(face, PathHoverTextColor()) >= 3.0;
    return readable ? face : LightFaceColor();
}

void CXNavBar::GiveFace(CXButton *button) const
{
    // Each button is drawn on the bar's face, also under the mouse, in every style.
    button->SetOwnFace(Face(), PathTextColor(), PathHoverTextColor());
}

void CXNavBar::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Face());
}

void CXNavBar::changeEvent(QEvent *event)
{
    // A desktop that changes its colours or its style may call for the other face; a new font
    // makes each button as wide as its caption in it.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        for (CXButton *button : std::as_const(m_Buttons))
            GiveFace(button);
        update();
    } else if (event->type() == QEvent::FontChange) {
        m_nNextX = 4;
        for (CXButton *button : std::as_const(m_Buttons))
            Place(button);
    }
    QWidget::changeEvent(event);
}

void CXNavBar::Place(CXButton *button)
{
    // 3 pixels wider than its caption, so that the buttons touch.
    const int width = QFontMetrics(font()).horizontalAdvance(button->text());
    button->setGeometry(m_nNextX, 2, width + 3, 20);
    m_nNextX += width + 3;
}

CXNavBar::~CXNavBar()
{
    RemoveAllButtons();
}

bool CXNavBar::SetPath(const QString &path)
{
    m_strPath = path;
    RemoveAllButtons();
    m_nNextX = 4;
    int id = ID_PATH_BUTTON_FIRST;
    qsizetype start = 0;
    // The volume root is one button, captioned as the drive bar shows it: above it lies no volume.
    const auto *panel = qobject_cast<const CxxDialog *>(parentWidget());
    QString root = panel ? panel->m_strDriveRoot : QString();
    if (root.isEmpty() || !path.startsWith(root))
        root = platform::volumeRootOf(path);
    if (!root.isEmpty() && path.startsWith(root)) {
        AddButton(id++, platform::volumeCaption(root), root.size());
        start = root.size();
    }
    while (start <= path.size() && m_nButtons < kMaxButtons) {
        const qsizetype slash = path.indexOf(u'/', start);
        if (slash < 0)
            break;
        AddButton(id++, path.mid(start, slash - start + 1), slash + 1);
        start = slash + 1;
    }
    return true;
}

bool CXNavBar::AddButton(int id, const QString &caption, qsizetype targetEnd)
{
    auto *button = new CXButton(caption, id, this);
    Place(button);
    GiveFace(button);
    button->installEventFilter(this);
    connect(button, &CXButton::clicked, this, [this, id] { OnButton(id); });
    // The caption is one folder's name; the folder the button goes to is what the tooltip shows.
    button->setAccessibleDescription(m_strPath.left(targetEnd));
    m_Buttons.append(button);
    m_TargetEnds.append(targetEnd);
    ++m_nButtons;
    return true;
}

QString CXNavBar::Target(int n) const
{
    return n >= 0 && n < m_TargetEnds.size() ? m_strPath.left(m_TargetEnds[n]) : QString();
}

bool CXNavBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        if (auto *button = qobject_cast<CXButton *>(watched)) {
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), Target(button->Id() - ID_PATH_BUTTON_FIRST), button);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CXNavBar::RemoveAllButtons()
{
    qDeleteAll(m_Buttons);
    m_Buttons.clear();
    m_TargetEnds.clear();
    m_nButtons = 0;
}

void CXNavBar::OnButton(int id)
{
    const unsigned n = unsigned(id - ID_PATH_BUTTON_FIRST);
    if (n <= 1026) {
        if (n < unsigned(m_TargetEnds.size()))
            if (auto *panel = qobject_cast<CxxDialog *>(parentWidget()))
                panel->OnPathSelected(Target(int(n)));
        return;
    }
    if (id == ID_PATH_COPY_CLIP)
        CopyTextToClipboard(m_strRightClickPath);
}

QMenu *CXNavBar::BuildPopup()
{
    auto *menu = new QMenu(this);
    menu->addAction(QStringLiteral("Copy Clip"))->setData(int(ID_PATH_COPY_CLIP));
    return menu;
}

void CXNavBar::OnRButtonUp(const QPoint &globalPos)
{
    const int i = ButtonIndexAt(m_Buttons, globalPos);
    if (i < 0)
        return;
    m_strRightClickPath = Target(i);
    // The popup runs a loop of its own: a refresh may rebuild the buttons meanwhile, which leaves
    // the right-clicked target as it is, and the panel may go with the bar.
    const QPointer<CXNavBar> self(this);
    const int command = RunButtonPopup(BuildPopup(), m_Buttons[i]);
    if (self && command)
        OnButton(command);
}

void CXNavBar::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointer<CXNavBar> self(this);
    if (event->button() == Qt::RightButton)
        OnRButtonUp(event->globalPosition().toPoint());
    if (self)
        QWidget::mouseReleaseEvent(event);
}
