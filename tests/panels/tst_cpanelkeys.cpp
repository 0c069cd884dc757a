#include "panels/cpanelkeys.h"
#include "panels/custommenu.h"

#include "core/settings.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

Q_DECLARE_METATYPE(QEvent::Type)

namespace {

// What a decision does, in one word, so that a table row reads like the key table.
QString describe(const PanelKeyDecision &d)
{
    QStringList parts;
    if (d.refilter) parts << QStringLiteral("refilter");
    if (d.selectAll) parts << QStringLiteral("selectall");
    if (d.shiftChanged) parts << QStringLiteral("shift");
    if (d.action >= 0) parts << QStringLiteral("run%1/%2").arg(d.action).arg(d.index);
    parts << (d.consumed ? QStringLiteral("eaten") : QStringLiteral("passed"));
    return parts.join(u' ');
}

constexpr Qt::KeyboardModifiers None = Qt::NoModifier;

} // namespace

class tst_CPanelKeys : public QObject
{
    Q_OBJECT
private slots:
    void init() { ResetSettings(); }

    void keyTable_data()
    {
        QTest::addColumn<QEvent::Type>("type");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<uint>("scanCode");
        QTest::addColumn<bool>("inFilter");
        QTest::addColumn<QString>("expected");
        const auto P = QEvent::KeyPress;
        const auto R = QEvent::KeyRelease;
        const auto O = QEvent::ShortcutOverride;
        const auto S = Qt::ShiftModifier, C = Qt::ControlModifier, A = Qt::AltModifier;
        QTest::newRow("Enter") << P << int(Qt::Key_Return) << None << 36u << false << "run1/0 eaten";
        QTest::newRow("keypad Enter") << P << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << 104u << false << "run1/0 eaten";
        QTest::newRow("Delete") << P << int(Qt::Key_Delete) << None << 119u << false << "run9/0 eaten";
        QTest::newRow("Shift+Delete") << P << int(Qt::Key_Delete) << Qt::KeyboardModifiers(S) << 119u << false << "run9/0 eaten";
        QTest::newRow("Ctrl+Delete") << P << int(Qt::Key_Delete) << Qt::KeyboardModifiers(C) << 119u << false << "passed";
        QTest::newRow("A") << P << int(Qt::Key_A) << None << 38u << false << "selectall eaten";
        QTest::newRow("C") << P << int(Qt::Key_C) << None << 54u << false << "run6/0 eaten";
        QTest::newRow("Shift+C") << P << int(Qt::Key_C) << Qt::KeyboardModifiers(S) << 54u << false << "run6/0 eaten";
        QTest::newRow("Ctrl+C") << P << int(Qt::Key_C) << Qt::KeyboardModifiers(C) << 54u << false << "passed";
        QTest::newRow("Alt+C") << P << int(Qt::Key_C) << Qt::KeyboardModifiers(A) << 54u << false << "passed";
        QTest::newRow("AltGr+C") << P << int(Qt::Key_C) << Qt::KeyboardModifiers(Qt::GroupSwitchModifier) << 54u << false << "passed";
        QTest::newRow("Super+C") << P << int(Qt::Key_C) << Qt::KeyboardModifiers(Qt::MetaModifier) << 54u << false << "passed";
        QTest::newRow("C released") << R << int(Qt::Key_C) << None << 54u << false << "passed";
        QTest::newRow("M") << P << int(Qt::Key_M) << None << 58u << false << "run7/0 eaten";
        QTest::newRow("N") << P << int(Qt::Key_N) << None << 57u << false << "run4/0 eaten";
        QTest::newRow("P") << P << int(Qt::Key_P) << None << 33u << false << "run2/0 eaten";
        QTest::newRow("R") << P << int(Qt::Key_R) << None << 27u << false << "run5/0 eaten";
        QTest::newRow("V") << P << int(Qt::Key_V) << None << 55u << false << "run17/0 eaten";
        QTest::newRow("X is no command") << P << int(Qt::Key_X) << None << 53u << false << "passed";
        QTest::newRow("F5") << P << int(Qt::Key_F5) << None << 71u << false << "run15/0 eaten";
        QTest::newRow("unbound F7") << P << int(Qt::Key_F7) << None << 73u << false << "passed";
        // Cyrillic layout: the key in C's place gives U+0421, the one in R's place U+041A.
        QTest::newRow("Cyrillic C position") << P << 0x0421 << None << 54u << false << "run6/0 eaten";
        QTest::newRow("Cyrillic R position") << P << 0x041A << None << 27u << false << "run5/0 eaten";
        QTest::newRow("Greek, unknown key") << P << 0 << None << 58u << false << "run7/0 eaten";
        // French layout: the key in US M's place gives ',' and is not M; its own M works.
        QTest::newRow("AZERTY comma") << P << int(Qt::Key_Comma) << None << 58u << false << "passed";
        QTest::newRow("AZERTY M") << P << int(Qt::Key_M) << None << 47u << false << "run7/0 eaten";
        QTest::newRow("Shift down") << P << int(Qt::Key_Shift) << Qt::KeyboardModifiers(S) << 50u << false << "shift passed";
        QTest::newRow("Shift up") << R << int(Qt::Key_Shift) << None << 50u << false << "shift passed";
        // Focus in the filter box: nothing runs, Enter refilters, accelerators never edit the text.
        QTest::newRow("filter C") << P << int(Qt::Key_C) << None << 54u << true << "passed";
        QTest::newRow("filter Delete") << P << int(Qt::Key_Delete) << None << 119u << true << "passed";
        QTest::newRow("filter F5") << P << int(Qt::Key_F5) << None << 71u << true << "passed";
        QTest::newRow("filter Shift") << P << int(Qt::Key_Shift) << Qt::KeyboardModifiers(S) << 50u << true << "passed";
        QTest::newRow("filter Enter") << P << int(Qt::Key_Return) << None << 36u << true << "refilter eaten";
        QTest::newRow("filter Ctrl+Enter") << P << int(Qt::Key_Return) << Qt::KeyboardModifiers(C) << 36u << true << "refilter eaten";
        QTest::newRow("filter Alt+Enter") << P << int(Qt::Key_Return) << Qt::KeyboardModifiers(A) << 36u << true << "refilter eaten";
        QTest::newRow("filter Ctrl+C") << P << int(Qt::Key_C) << Qt::KeyboardModifiers(C) << 54u << true << "eaten";
        QTest::newRow("filter Ctrl+C override") << O << int(Qt::Key_C) << Qt::KeyboardModifiers(C) << 54u << true << "eaten";
        QTest::newRow("filter Ctrl+V") << P << int(Qt::Key_V) << Qt::KeyboardModifiers(C) << 55u << true << "eaten";
        QTest::newRow("filter Ctrl+X") << P << int(Qt::Key_X) << Qt::KeyboardModifiers(C) << 53u << true << "eaten";
        QTest::newRow("filter Ctrl+Z") << P << int(Qt::Key_Z) << Qt::KeyboardModifiers(C) << 52u << true << "eaten";
        QTest::newRow("filter Ctrl+Insert") << P << int(Qt::Key_Insert) << Qt::KeyboardModifiers(C) << 118u << true << "eaten";
        QTest::newRow("filter Shift+Insert") << P << int(Qt::Key_Insert) << Qt::KeyboardModifiers(S) << 118u << true << "eaten";
        QTest::newRow("filter Shift+Delete") << P << int(Qt::Key_Delete) << Qt::KeyboardModifiers(S) << 119u << true << "eaten";
        QTest::newRow("filter Alt+Backspace") << P << int(Qt::Key_Backspace) << Qt::KeyboardModifiers(A) << 22u << true << "eaten";
        QTest::newRow("filter F6") << P << int(Qt::Key_F6) << None << 72u << true << "eaten";
        QTest::newRow("filter Shift+F6") << P << int(Qt::Key_F6) << Qt::KeyboardModifiers(S) << 72u << true << "eaten";
        // The toolkit's further copy, paste and undo keys do not edit the filter text either.
        QTest::newRow("filter Ctrl+Y") << P << int(Qt::Key_Y) << Qt::KeyboardModifiers(C) << 29u << true << "eaten";
        QTest::newRow("filter Ctrl+Shift+Z") << P << int(Qt::Key_Z) << Qt::KeyboardModifiers(C | S) << 52u << true << "eaten";
        QTest::newRow("filter Ctrl+A edits") << P << int(Qt::Key_A) << Qt::KeyboardModifiers(C) << 38u << true << "passed";
    }
    void keyTable()
    {
        QFETCH(QEvent::Type, type);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(uint, scanCode);
        QFETCH(bool, inFilter);
        QFETCH(QString, expected);
        const PanelKeyEvent event{type, key, modifiers, scanCode, inFilter};
        QCOMPARE(describe(CPanelKeys::Decide(event)), expected);
    }

    void functionKeysRunTheirBoundEntryOnly()
    {
        g_MenuItems = {{QStringLiteral("&Delete"), MENU_ACTION_DELETE, {}},
                       {QStringLiteral("Edit"), MENU_ACTION_OPEN_WITH, QStringLiteral("/usr/bin/editor")},
                       {QStringLiteral("Refresh"), MENU_ACTION_REFRESH, {}}};
        g_SettingsFKeyItems[4] = 1;
        g_SettingsFKeyItems[5] = 0;
        g_SettingsFKeyItems[9] = 7;  // an index past the menu's end
        g_SettingsFKeyItems[10] = 2;
        auto press = [](int key) {
            return describe(CPanelKeys::Decide({QEvent::KeyPress, key, None, 0, false}));
        };
        QCOMPARE(press(Qt::Key_F4), QStringLiteral("run11/1 passed"));
        // An unbound key never runs the first entry (here Delete).
        QCOMPARE(press(Qt::Key_F7), QStringLiteral("passed"));
        QCOMPARE(press(Qt::Key_F9), QStringLiteral("passed"));
        // F5 stays the refresh key, whatever the settings bind to it.
        QCOMPARE(press(Qt::Key_F5), QStringLiteral("run15/0 eaten"));
        // F10 is a function key like the others: it runs its entry and goes on.
        QCOMPARE(press(Qt::Key_F10), QStringLiteral("run15/2 passed"));
        QCOMPARE(press(Qt::Key_F20), QStringLiteral("passed"));
        g_SettingsFKeyItems[19] = 2;
        QCOMPARE(press(Qt::Key_F19), QStringLiteral("run15/2 passed"));
        QCOMPARE(describe(CPanelKeys::Decide({QEvent::KeyPress, Qt::Key_F4, Qt::ControlModifier, 0, false})),
                 QStringLiteral("passed"));
    }

    void customMenuFromSettingsEntries()
    {
        const QList<tagLSMENUITEM> items = {
            {QStringLiteral("&Open"), MENU_ACTION_OPEN, {}},
            {QStringLiteral("&View image\tV"), MENU_ACTION_VIEW, {}},
            {QString(), MENU_ACTION_SEPARATOR, {}},
            {QStringLiteral("Edit"), MENU_ACTION_OPEN_WITH, QStringLiteral("/opt/tools/edit")},
            {QStringLiteral("&Copy"), MENU_ACTION_COPY, {}},
            {QStringLiteral("&Delete"), MENU_ACTION_DELETE, {}},
        };
        QScopedPointer<QMenu> menu(BuildCustomMenu(items, nullptr));
        const QList<QAction *> actions = menu->actions();
        QCOMPARE(actions.size(), items.size());
        for (int i = 0; i < actions.size(); ++i) {
            QCOMPARE(actions[i]->data().toInt(), 500 + i);
            QCOMPARE(actions[i]->isSeparator(), i == 2);
            QCOMPARE(actions[i]->text(), items[i].strText);
        }
        QVERIFY(!menu->defaultAction());
        // The TAB part is the shortcut text QMenu draws on the right, the first part the label.
        QCOMPARE(actions[1]->text().section(u'\t', 1), QStringLiteral("V"));
    }
};

QTEST_MAIN(tst_CPanelKeys)
#include "tst_cpanelkeys.moc"
