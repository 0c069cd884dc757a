/*
 * Builds the About box and reads its controls back by id, to check their texts and tab order,
 * their geometry in dialog units, and what Return and Escape do. The font comes from global state,
 * so each test calls useDialogsFont() before it constructs the dialog.
 */
#include "app/caboutdlg.h"

#include "core/framefonts.h"
#include "core/settings.h"
#include "platform/dialogtemplate.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

class tst_CAboutDlg : public QObject
{
    Q_OBJECT
private:
    // Installs a full set of five frame fonts, because SetFrameFonts() takes them as one array.
    // Only the FONT_DIALOGS entry gets the asked size; the others get 90 tenths, which is 9
    // points. A dialog that took a wrong entry is noticed only when tenths is not 90.
    void useDialogsFont(int tenths)
    {
        g_SettingsDialogsFont = tenths;
        QFont fonts[5];
        for (int i = 0; i < 5; ++i)
            fonts[i] = MakePointFont(i == FONT_DIALOGS ? tenths : 90);
        SetFrameFonts(fonts);
    }

private slots:
    void init() { ResetSettings(); }

    void templateTextsAndControls()
    {
        useDialogsFont(100);
        CAboutDlg dlg(nullptr);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("About Dovrane"));

        // Template order, which is the tab order: icon, product, third line, version, OK.
        QStringList order;
        for (QWidget *w : dlg.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            order << w->objectName();
        QCOMPARE(order, (QStringList{QStringLiteral("-1"), QStringLiteral("1053"), QStringLiteral("1055"),
                                     QStringLiteral("1054"), QStringLiteral("1")}));

        QCOMPARE(platform::findControlAs<QLabel>(&dlg, 1053)->text(), QStringLiteral("Dovrane64"));
        QCOMPARE(platform::findControlAs<QLabel>(&dlg, 1054)->text(), QStringLiteral("Version 0.95"));
        QCOMPARE(platform::findControlAs<QLabel>(&dlg, 1055)->text(), g_CopyrightText);
        QVERIFY(!g_CopyrightText.isEmpty());
        QVERIFY(!platform::findControlAs<QLabel>(&dlg, -1)->pixmap().isNull());
        auto *ok = platform::findControlAs<QPushButton>(&dlg, 1);
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QVERIFY(ok->isDefault());
        // The product line shows "&" as it is.
        QCOMPARE(platform::findControlAs<QLabel>(&dlg, 1053)->textFormat(), Qt::PlainText);
    }

    void dialogsFontChangesTheTextNotTheTemplate()
    {
        // 14 points: every control takes it, the rectangles stay those of the 9-point template.
        useDialogsFont(140);
        CAboutDlg dlg(nullptr);
        QWidget probe;
        const platform::DialogTemplate units(&probe, TemplateFont());
        QCOMPARE(dlg.size(), QSize(units.toPixelsX(246), units.toPixelsY(76)));
        // Positions and sizes are in dialog units. 1055 is drawn below 1054 (y 39 against 23)
        // although it comes before it in tab order, and OK ends at 190 + 50 = 240, the right edge
        // of the texts, 42 + 198.
        const struct { int id, x, y, cx, cy; } controls[] = {
            {1053, 42, 7, 198, 15}, {1055, 42, 39, 198, 15}, {1054, 42, 23, 198, 15}, {1, 190, 55, 50, 14}};
        for (const auto &c : controls)
            QCOMPARE(platform::findControl(&dlg, c.id)->geometry(), units.toPixels(c.x, c.y, c.cx, c.cy));
        for (int id : {-1, 1053, 1054, 1055, 1})
            QCOMPARE(platform::findControl(&dlg, id)->font(), FrameFont(FONT_DIALOGS));
        QCOMPARE(FrameFont(FONT_DIALOGS).pixelSize(), MakePointFont(140).pixelSize());
    }

    void okAndEscapeCloseIt()
    {
        useDialogsFont(100);
        for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
            CAboutDlg dlg(nullptr);
            dlg.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dlg));
            // The key goes to the dialog itself, not to the button, so Return has to reach OK as
            // the default button.
            QTest::keyClick(&dlg, Qt::Key(key));
            QVERIFY(!dlg.isVisible());
            QCOMPARE(dlg.result(), key == Qt::Key_Return ? int(QDialog::Accepted) : int(QDialog::Rejected));
        }
    }
};

QTEST_MAIN(tst_CAboutDlg)
#include "tst_caboutdlg.moc"
