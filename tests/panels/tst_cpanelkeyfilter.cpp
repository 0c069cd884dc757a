/*
 * Sends synthetic key presses to widgets in a live window and compares one shared log of
 * everything that reacted. The key filter's handlers and the window's shortcuts both append to
 * m_log, so its order shows who got each key. The window is built once for all tests, while the
 * log and the settings are reset before each one. Each test gives its target widget the focus
 * first.
 */
#include "panels/cpanelkeyfilter.h"

#include "core/settings.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QShortcut>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

// A panel of plain widgets (tree, list, filter box) inside a main window with the accelerators of
// the real one; the filter records what it asks the panel to do.
class tst_CPanelKeyFilter : public QObject
{
    Q_OBJECT
private:
    QMainWindow *m_frame = nullptr;
    QWidget *m_panel = nullptr;
    QTreeWidget *m_tree = nullptr;
    QListWidget *m_list = nullptr;
    QLineEdit *m_filter = nullptr;
    QWidget *m_other = nullptr;
    QStringList m_log;

private slots:
    void initTestCase()
    {
        m_frame = new QMainWindow;
        auto *central = new QWidget;
        auto *layout = new QVBoxLayout(central);
        m_panel = new QWidget;
        auto *panelLayout = new QVBoxLayout(m_panel);
        m_tree = new QTreeWidget;
        m_list = new QListWidget;
        m_filter = new QLineEdit;
        panelLayout->addWidget(m_tree);
        panelLayout->addWidget(m_list);
        panelLayout->addWidget(m_filter);
        m_other = new QLineEdit; // outside the panel
        layout->addWidget(m_panel);
        layout->addWidget(m_other);
        m_frame->setCentralWidget(central);
        // Ctrl+Z and Alt+Backspace get no shortcut here, so a press of either must leave the log
        // untouched.
        for (const QKeySequence &k : {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_V),
                                      QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Insert)}) {
            auto *s = new QShortcut(k, m_frame);
            connect(s, &QShortcut::activated, this, [this, k] { m_log << "frame " + k.toString(); });
        }
        CPanelKeyFilter::Handlers h;
        h.runCommand = [this](int a, int i) { m_log << QStringLiteral("run %1/%2").arg(a).arg(i); };
        h.selectAll = [this] { m_log << QStringLiteral("selectall"); };
        h.refilter = [this] { m_log << QStringLiteral("refilter ") + m_filter->text(); };
        h.shiftChanged = [this] { m_log << QStringLiteral("shift"); };
        new CPanelKeyFilter(m_panel, m_filter, h);
        m_frame->show();
        // Keyboard focus and window shortcuts work only in an active window, so the tests must not
        // start before this.
        QVERIFY(QTest::qWaitForWindowActive(m_frame));
    }
    // Deleting the window also deletes its shortcuts and the widgets laid out in it, so the member
    // pointers own nothing.
    void cleanupTestCase() { delete m_frame; }
    void init()
    {
        m_log.clear();
        ResetSettings();
    }

    void keysInTreeAndList()
    {
        for (QWidget *w : {static_cast<QWidget *>(m_tree), static_cast<QWidget *>(m_list)}) {
            // init() runs once per test function, so the second widget needs its own clearing.
            m_log.clear();
            w->setFocus();
            QTest::keyClick(w, Qt::Key_C);
            QTest::keyClick(w, Qt::Key_C, Qt::ShiftModifier);
            QTest::keyClick(w, Qt::Key_C, Qt::ControlModifier);
            QTest::keyClick(w, Qt::Key_Delete);
            QTest::keyClick(w, Qt::Key_A);
            QTest::keyClick(w, Qt::Key_Return);
            QTest::keyClick(w, Qt::Key_Escape);
            QTest::keyClick(w, Qt::Key_F7);
            // A click with Shift also presses and releases the Shift key itself, hence "shift" on
            // both sides of the second "run 6/0". Ctrl+C reaches the window instead of the
            // handlers, and Escape and F7 leave no entry.
            QCOMPARE(m_log, (QStringList{"run 6/0", "shift", "run 6/0", "shift", "frame Ctrl+C", "run 9/0",
                                         "selectall", "run 1/0"}));
        }
        QVERIFY(m_panel->isVisible());
    }

    void keysOutsideThePanelAreNotItsKeys()
    {
        m_other->setFocus();
        QTest::keyClick(m_other, Qt::Key_C);
        QVERIFY(m_log.isEmpty());
    }

    void filterBoxTypesAndRefilters()
    {
        m_filter->clear();
        m_filter->setFocus();
        QTest::keyClicks(m_filter, QStringLiteral("cmr"));
        QTest::keyClick(m_filter, Qt::Key_Delete);
        QTest::keyClick(m_filter, Qt::Key_F5);
        // The caret stands at the end, so Delete has nothing to remove, and F5 must not run a
        // command from here.
        QCOMPARE(m_filter->text(), QStringLiteral("cmr"));
        QTest::keyClick(m_filter, Qt::Key_Return, Qt::ControlModifier);
        // This is the whole log since init(), so typing the three letters must not refilter by
        // itself.
        QCOMPARE(m_log, QStringList{"refilter cmr"});

        // The accelerators reach the window, never the text.
        m_log.clear();
        QGuiApplication::clipboard()->setText(QStringLiteral("PASTED"));
        // With everything selected, a cut, a paste or a deletion that got through would change the
        // text visibly.
        m_filter->selectAll();
        QTest::keyClick(m_filter, Qt::Key_X, Qt::ControlModifier);
        QTest::keyClick(m_filter, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(m_filter, Qt::Key_Insert, Qt::ShiftModifier);
        QTest::keyClick(m_filter, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(m_filter, Qt::Key_Backspace, Qt::AltModifier);
        QCOMPARE(m_filter->text(), QStringLiteral("cmr"));
        // A cut or copy that got through would have replaced this with "cmr".
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("PASTED"));
        QCOMPARE(m_log, (QStringList{"frame Ctrl+X", "frame Ctrl+V", "frame Shift+Ins"}));
    }
};

QTEST_MAIN(tst_CPanelKeyFilter)
#include "tst_cpanelkeyfilter.moc"
