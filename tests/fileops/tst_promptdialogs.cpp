/*
 * Drives the three name and destination dialogs as a user would, and checks the texts, fonts,
 * return codes and result fields they give. A dialog test fills the input fields, arms a whenModal
 * callback and then calls DoModal, which blocks until the callback has ended the dialog with a
 * click or a key. The callback therefore has to be armed before DoModal, and the result fields are
 * read after it returns. Controls are found by their numeric ids. The last test has no dialog: it
 * feeds a table of names straight to NewNameError.
 */
#include "fileops/ccreatefolder.h"
#include "fileops/cpromptdest.h"
#include "fileops/crename.h"
#include "fileops/newname.h"

#include "core/framefonts.h"
#include "platform/dialogtemplate.h"
#include "platform/messagebox.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "common/whenmodal.h"

namespace {

// Callers use the returned pointer at once, without a check, so the id has to belong to a line
// edit of that dialog.
QLineEdit *edit(QWidget *dialog, int id) { return platform::findControlAs<QLineEdit>(dialog, id); }
QPushButton *button(QWidget *dialog, int id) { return platform::findControlAs<QPushButton>(dialog, id); }

} // namespace

class tst_PromptDialogs : public QObject
{
    Q_OBJECT
private slots:
    void destinationCaptionTextsAndTypedResult()
    {
        CPromptDest dlg;
        // The title is "Set Destination for " followed by this field, so it has to be set before
        // DoModal.
        dlg.m_strSuffix = QStringLiteral("Move");
        // A failing QCOMPARE or QVERIFY returns from the function it stands in, here the callback,
        // so the steps after it, the closing click included, are then not run.
        whenModal<CPromptDest>([](CPromptDest *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Set Destination for Move"));
            // findChild without a name gives the first label it meets, so the prompt has to come
            // before other labels in the dialog. The null test stands first to keep text() from
            // being called on nothing.
            QVERIFY(d->findChild<QLabel *>() && d->findChild<QLabel *>()->text() == QStringLiteral("Enter Destinaton:"));
            QCOMPARE(button(d, ID_DEST_BROWSE)->text(), QStringLiteral("Browse"));
            QVERIFY(button(d, platform::IDOK)->isDefault());
            QCOMPARE(edit(d, ID_DEST_EDIT)->text(), QString());
            // Two fonts are in play: the edit shows paths in the configured dialog font, while the
            // button keeps the font of the template.
            QCOMPARE(edit(d, ID_DEST_EDIT)->font(), FrameFont(FONT_DIALOGS));
            QCOMPARE(button(d, platform::IDOK)->font(), TemplateFont());
            // Passed on exactly as typed: no closing separator added, no trimming.
            edit(d, ID_DEST_EDIT)->setText(QStringLiteral(" /tmp/out"));
            button(d, platform::IDOK)->click();
        });
        QCOMPARE(dlg.DoModal(), int(platform::IDOK));
        QCOMPARE(dlg.m_strResult, QStringLiteral(" /tmp/out"));
    }

    void destinationOkWithEmptyEditAndCancel()
    {
        CPromptDest empty;
        whenModal<CPromptDest>([](CPromptDest *d) { button(d, platform::IDOK)->click(); });
        QCOMPARE(empty.DoModal(), int(platform::IDOK));
        // OK on an empty edit still returns IDOK, so a caller has to test the result for emptiness
        // as well as the return code.
        QCOMPARE(empty.m_strResult, QString());

        CPromptDest cancelled;
        whenModal<CPromptDest>([](CPromptDest *d) {
            edit(d, ID_DEST_EDIT)->setText(QStringLiteral("/x/"));
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QCOMPARE(cancelled.DoModal(), int(platform::IDCANCEL));
        // The typed "/x/" is dropped: the edit's text does not reach the result when the dialog is
        // cancelled.
        QCOMPARE(cancelled.m_strResult, QString());
    }

    void browseChosenThenCancelledKeepsTheEdit()
    {
        QTemporaryDir dir;
        const QString chosen = QDir(dir.path()).absolutePath();
        CPromptDest dlg;
        whenModal<CPromptDest>([chosen](CPromptDest *d) {
            // First Browse: a folder is chosen; the edit shows it with its closing separator.
            whenModal<QFileDialog>([chosen](QFileDialog *f) {
                // This inner callback is armed before the click on Browse, because that click does
                // not return until the folder picker has closed.
                QCOMPARE(f->windowTitle(), QStringLiteral("Browse for Folder:"));
                QCOMPARE(f->directory().absolutePath(), QStringLiteral("/"));
                f->setDirectory(chosen);
                f->selectFile(chosen);
                // accept is a protected slot of QFileDialog, so it is called by name through the
                // meta-object.
                QMetaObject::invokeMethod(f, "accept");
            });
            button(d, ID_DEST_BROWSE)->click();
            // absolutePath() gives the folder without a closing separator, so a chosen "/tmp/abc"
            // has to appear in the edit as "/tmp/abc/".
            QCOMPARE(edit(d, ID_DEST_EDIT)->text(), chosen + u'/');
            // Second Browse, cancelled: the edit stays as it was, never a lone "/".
            whenModal<QFileDialog>([](QFileDialog *f) { f->reject(); });
            button(d, ID_DEST_BROWSE)->click();
            QCOMPARE(edit(d, ID_DEST_EDIT)->text(), chosen + u'/');
            button(d, platform::IDCANCEL)->click();
        });
        // The edit and the result differ after Browse: the edit holds "/tmp/abc/", the result
        // "/tmp/abc" without the closing separator.
        QCOMPARE(dlg.DoModal(), int(platform::IDCANCEL));
        // Cancel keeps what Browse chose in the result; the command ignores a cancelled dialog.
        QCOMPARE(dlg.m_strResult, chosen);
    }

    void renameShowsFolderAndOldName()
    {
        CRename dlg;
        dlg.m_strFolder = QStringLiteral("/data/");
        dlg.m_strOldName = QStringLiteral("Sub");
        whenModal<CRename>([](CRename *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Rename"));
            QCOMPARE(platform::findControlAs<QLabel>(d, 1024)->text(), QStringLiteral("/data/"));
            // The old name is shown twice: in 1025, which is read-only, and in 1026, where it is
            // the starting text of the new name.
            QCOMPARE(edit(d, 1025)->text(), QStringLiteral("Sub"));
            QVERIFY(edit(d, 1025)->isReadOnly());
            QCOMPARE(edit(d, 1026)->text(), QStringLiteral("Sub"));
            QCOMPARE(platform::findControlAs<QLabel>(d, 1024)->font(), FrameFont(FONT_DIALOGS));
            QCOMPARE(edit(d, 1026)->font(), FrameFont(FONT_DIALOGS));
            // The labels are compared as one ordered list, so adding a label or creating them in
            // another order fails here. The folder label 1024 is among them, hence "/data/" as the
            // second entry.
            QStringList labels;
            for (QLabel *l : d->findChildren<QLabel *>())
                labels << l->text();
            QCOMPARE(labels, (QStringList{"Current Folder:", "/data/", "Rename:", "To:"}));
            edit(d, 1026)->setText(QStringLiteral("Sub 2"));
            // Return is sent to the edit, not to the button, to show that OK answers it from
            // there.
            QTest::keyClick(edit(d, 1026), Qt::Key_Return);
        });
        QCOMPARE(dlg.DoModal(), int(platform::IDOK));
        QCOMPARE(dlg.m_strNewName, QStringLiteral("Sub 2"));

        // An untouched name is accepted by the dialog: OK gives back "a.txt" as the new name, and
        // the caller has to cope with old and new being equal.
        CRename unchanged;
        unchanged.m_strOldName = QStringLiteral("a.txt");
        whenModal<CRename>([](CRename *d) { button(d, platform::IDOK)->click(); });
        QCOMPARE(unchanged.DoModal(), int(platform::IDOK));
        QCOMPARE(unchanged.m_strNewName, QStringLiteral("a.txt"));
    }

    void createFolderShowsFolderAndStartsEmpty()
    {
        CCreateFolder dlg;
        dlg.m_strFolder = QStringLiteral("/data/");
        whenModal<CCreateFolder>([](CCreateFolder *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Create Folder"));
            QCOMPARE(platform::findControlAs<QLabel>(d, 1006)->text(), QStringLiteral("/data/"));
            QCOMPARE(platform::findControlAs<QLabel>(d, 1007)->text(), QStringLiteral("New SubFolder:"));
            // Unlike the folder label of the rename dialog, this one uses the template font; only
            // the edit below it has the dialog font.
            QCOMPARE(platform::findControlAs<QLabel>(d, 1006)->font(), TemplateFont());
            QCOMPARE(edit(d, 1008)->text(), QString());
            QCOMPARE(edit(d, 1008)->font(), FrameFont(FONT_DIALOGS));
            QTest::keyClicks(edit(d, 1008), QStringLiteral("New"));
            button(d, platform::IDCANCEL)->click();
        });
        QCOMPARE(dlg.DoModal(), int(platform::IDCANCEL));
        // The typed "New" is not handed over on Cancel.
        QCOMPARE(dlg.m_strNewName, QString());
    }

    // Enter presses the push button that Tab has brought the focus to; with the focus in the edit
    // it presses OK.
    void enterPressesTheFocusedButton_data()
    {
        QTest::addColumn<int>("dialog");    // 0 rename, 1 create folder, 2 destination
        QTest::addColumn<int>("button");    // the control Tab goes to; 0 to stay in the edit
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("text");  // the new name or destination the dialog gives
        const int ok = platform::IDOK, cancel = platform::IDCANCEL;
        // The edit comes up with the old name selected: typing replaces it.
        QTest::newRow("rename, edit") << 0 << 0 << ok << "new";
        QTest::newRow("rename, OK") << 0 << ok << ok << "new";
        // Cancel after typing "new" leaves "old" in the rename result, where the other two dialogs
        // leave it empty. A non-empty name is thus no sign of OK.
        QTest::newRow("rename, Cancel") << 0 << cancel << cancel << "old";
        QTest::newRow("create folder, edit") << 1 << 0 << ok << "new";
        QTest::newRow("create folder, Cancel") << 1 << cancel << cancel << "";
        QTest::newRow("destination, edit") << 2 << 0 << ok << "new";
        QTest::newRow("destination, Cancel") << 2 << cancel << cancel << "";
        // Browse opens the folder picker (cancelled here) and leaves the dialog open; Esc ends it.
        QTest::newRow("destination, Browse") << 2 << int(ID_DEST_BROWSE) << cancel << "";
    }
    void enterPressesTheFocusedButton()
    {
        QFETCH(int, dialog);
        QFETCH(int, button);
        QFETCH(int, result);
        QFETCH(QString, text);
        CRename rename;
        rename.m_strOldName = QStringLiteral("old");
        CCreateFolder create;
        CPromptDest dest;
        // The casts give all branches of the conditional the same type, the common base, as it
        // cannot choose between pointers to unrelated sibling classes.
        CToolDialog *dlg = dialog == 0 ? static_cast<CToolDialog *>(&rename)
                         : dialog == 1 ? static_cast<CToolDialog *>(&create) : static_cast<CToolDialog *>(&dest);
        const int editId = dialog == 0 ? 1026 : dialog == 1 ? 1008 : int(ID_DEST_EDIT);
        bool browsed = false;
        whenModal<CToolDialog>([&](CToolDialog *d) {
            // Focus arrives through window events some time after the dialog is shown, so this
            // waits for it; keys sent earlier could miss the edit.
            QTRY_COMPARE(QApplication::focusWidget(), edit(d, editId));
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("new"));
            // The fetched int hides the button() helper here, so controls are looked up with
            // findControl. A value of 0 skips the loop, and the limit of five tabs makes an
            // unreachable control fail the next comparison instead of looping forever.
            for (int tabs = 0; button && QApplication::focusWidget() != platform::findControl(d, button) && tabs < 5; ++tabs)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), button ? platform::findControl(d, button) : edit(d, editId));
            // Return on Browse blocks inside the picker, so the callback that rejects it has to be
            // waiting beforehand.
            if (button == ID_DEST_BROWSE)
                whenModal<QFileDialog>([&browsed](QFileDialog *f) { browsed = true; f->reject(); });
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            if (button == ID_DEST_BROWSE) {
                QVERIFY(browsed);
                QVERIFY(d->isVisible());
                // The picker took the activation with it. focusWidget() is null while no window of
                // the application is active, so Escape is sent after the dialog is active again.
                d->activateWindow();
                QTRY_COMPARE(QApplication::activeWindow(), d);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            }
        });
        QCOMPARE(dlg->DoModal(), result);
        QCOMPARE(dialog == 0 ? rename.m_strNewName : dialog == 1 ? create.m_strNewName : dest.m_strResult, text);
    }

    void newNameCheck_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ok");
        QTest::newRow("plain") << QStringLiteral("Sub") << true;
        // Blanks, quotes and shell characters are legal in a file name and must not be refused.
        QTest::newRow("blanks and quotes") << QStringLiteral(" a 'b' \"c\" ;$(x)") << true;
        QTest::newRow("leading dash") << QStringLiteral("-rf") << true;
        QTest::newRow("dot file") << QStringLiteral(".hidden") << true;
        // Just "." and ".." are special to the file system; three dots make an ordinary name.
        QTest::newRow("three dots") << QStringLiteral("...") << true;
        QTest::newRow("backslash") << QStringLiteral("a\\b") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("dot") << QStringLiteral(".") << false;
        QTest::newRow("dot dot") << QStringLiteral("..") << false;
        QTest::newRow("slash") << QStringLiteral("a/b") << false;
        // A name with a separator would be resolved as a path, so "../x" would land in the parent
        // folder.
        QTest::newRow("parent escape") << QStringLiteral("../x") << false;
        // A zero character ends a C string: passed to the system, this name would be cut to "a".
        // It is joined from pieces to get the zero inside the QString.
        QTest::newRow("zero") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")) << false;
    }
    void newNameCheck()
    {
        QFETCH(QString, name);
        QFETCH(bool, ok);
        // An empty error text means the name is accepted; the wording of a refusal is not
        // compared.
        QCOMPARE(NewNameError(name).isEmpty(), ok);
    }
};

// The dialogs are widgets, so the generated main has to create a QApplication. The moc file is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(tst_PromptDialogs)
#include "tst_promptdialogs.moc"
