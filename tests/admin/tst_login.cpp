// Log-in dialog: operator list, hint, password check, three attempts, cancel.
#include "admin/datarestore.h"
#include "admin/login.h"
#include "admin/operators.h"
#include "core/share.h"
#include "db/kvdata.h"
#include "db/password.h"
#include "db/sql.h"
#include "fixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Each slot builds its own database through TestDb and a fresh Tfrmlogin, then drives the dialog
// only through its named child widgets. Renaming UserCmb, PasswordEdt, SureBtn or Lblhint in the
// dialog therefore breaks these checks.
class TestLogin : public QObject {
    Q_OBJECT

    static void type(QDialog& d, const QString& user, const QString& password) {
        // Selects the operator by its visible text. findText gives -1 for a name not listed, which
        // leaves the combo with no current item rather than failing here.
        auto* cmb = findWidget<QComboBox>(&d, QStringLiteral("UserCmb"));
        cmb->setCurrentIndex(cmb->findText(user));
        findWidget<QLineEdit>(&d, QStringLiteral("PasswordEdt"))->setText(password);
    }
    // Clicks SureBtn once. Slots call it again without retyping to count attempts, because the
    // typed password stays in the field between clicks.
    static void sure(QDialog& d) { findWidget<QPushButton>(&d, QStringLiteral("SureBtn"))->click(); }

  private slots:
    // With one added operator, the combo lists the administrator first and the added one second,
    // with index 0 selected. The hint shows because the administrator still has the initial
    // password. Building the dialog also recreates the backup folder.
    void showFillsOperatorsAndHint() {
        TestDb t(false);
        Operators::add(QStringLiteral("张三"), QStringLiteral("abc"));
        // Removing the folder first is what lets the last check prove that the dialog made it.
        QDir(t.dm().backupDir()).removeRecursively();
        Tfrmlogin d;
        QCOMPARE(d.windowTitle(), QStringLiteral("操作员登陆"));
        auto* cmb = findWidget<QComboBox>(&d, QStringLiteral("UserCmb"));
        QCOMPARE(cmb->count(), 2);
        QCOMPARE(cmb->itemText(0), QStringLiteral("系统管理员"));
        QCOMPARE(cmb->itemText(1), QStringLiteral("张三"));
        QCOMPARE(cmb->currentIndex(), 0);
        auto* hint = findWidget<QLabel>(&d, QStringLiteral("Lblhint"));
        QVERIFY(!hint->isHidden());
        QCOMPARE(hint->text(), QStringLiteral("管理员初始密码为：888，请及时修改。"));
        QCOMPARE(findWidget<QLineEdit>(&d, QStringLiteral("PasswordEdt"))->echoMode(), QLineEdit::Password);
        QVERIFY(QDir(t.dm().backupDir()).exists());
    }

    // A plain file sits where the backup folder should go, so the folder cannot be made. The
    // dialog reports this in one message that names the path with native separators. It still lets
    // the administrator log in with 888.
    void backupFolderThatCannotBeMadeDoesNotStopTheLogIn() {
        TestDb t(false);
        QDir(t.dm().backupDir()).removeRecursively();
        QFile blocker(t.dm().backupDir());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Tfrmlogin d;
        QCOMPARE(t.messages().texts(),
                 QStringList{QStringLiteral("无法创建备份文件夹“%1”，数据备份将无法进行。")
                                 .arg(QDir::toNativeSeparators(t.dm().backupDir()))});
        QCOMPARE(findWidget<QComboBox>(&d, QStringLiteral("UserCmb"))->count(), 1);
        QVERIFY(!findWidget<QLabel>(&d, QStringLiteral("Lblhint"))->isHidden());
        type(d, QStringLiteral("系统管理员"), QStringLiteral("888"));
        sure(d);
        QVERIFY(d.loginOk());
        // Only the folder warning was recorded, so the log-in itself raised no message.
        QCOMPARE(t.messages().messages.size(), 1);
    }

    // Once the administrator's password differs from the initial one, the hint is hidden as soon
    // as the dialog is built.
    void hintHiddenOnceChanged() {
        TestDb t(false);
        Operators::setPassword(QStringLiteral("系统管理员"), QStringLiteral("新的"));
        Tfrmlogin d;
        QVERIFY(findWidget<QLabel>(&d, QStringLiteral("Lblhint"))->isHidden());
    }

    // The hint follows the password set last, typed with blanks or not, and
    // costs the dialog no verification.
    void hintFollowsThePasswordSet_data() {
        // The second row shows that blanks around the password are dropped before it is compared
        // with the initial one. An empty password does not count as initial.
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("hint");
        QTest::newRow("changed") << "888a" << false;
        QTest::newRow("back to the initial one") << " 888 " << true;
        QTest::newRow("empty") << "" << false;
    }
    void hintFollowsThePasswordSet() {
        QFETCH(QString, password);
        QFETCH(bool, hint);
        TestDb t(false);
        // Setting another password first means the flag must come from the last setPassword, not
        // be left over from the seed.
        Operators::setPassword(QStringLiteral("系统管理员"), QStringLiteral("其它"));
        Operators::setPassword(QStringLiteral("系统管理员"), password);
        // Password::verifications counts hash checks. Building the dialog decides the hint without
        // one, while a single SureBtn click costs exactly one.
        const quint64 before = Password::verifications();
        Tfrmlogin d;
        QCOMPARE(!findWidget<QLabel>(&d, QStringLiteral("Lblhint"))->isHidden(), hint);
        QCOMPARE(Password::verifications(), before);
        // Typing the very text that was set logs in, blanks included. In the empty row, an empty
        // password is accepted.
        type(d, QStringLiteral("系统管理员"), password);
        sure(d);
        QVERIFY(d.loginOk());
        QCOMPARE(Password::verifications(), before + 1);
    }

    // A folder written before the flag was kept learns it at its next opening.
    void olderFolderLearnsWhichPasswordsAreInitial() {
        TestDb t(false);
        Operators::add(QStringLiteral("张三"), QStringLiteral("888"));
        Operators::add(QStringLiteral("李四"), QStringLiteral("abc"));
        // Dropping the initpass column mimics a folder written before that flag existed.
        Sql::exec(t.db(), QStringLiteral("ALTER TABLE operator DROP COLUMN initpass"));
        // A backup of such a folder can still be restored.
        QCOMPARE(DataRestore::checkDatabase(t.dm().mainPath()), QString());
        QString error;
        // Reopening fills the flag from the stored hashes: 888 for the administrator and 张三 counts
        // as initial, abc for 李四 does not.
        QVERIFY2(t.dm().ReopenMain(&error), qPrintable(error));
        QVERIFY(Operators::hasInitialPassword(QStringLiteral("系统管理员")));
        QVERIFY(Operators::hasInitialPassword(QStringLiteral("张三")));
        QVERIFY(!Operators::hasInitialPassword(QStringLiteral("李四")));
    }

    void passwordCheck_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        // Rows: blanks and tabs around the typed text are dropped, letter case matters, and an
        // empty stored password matches an empty one. Full-width characters match. The ideographic
        // space U+3000 is not dropped, so it fails.
        QTest::newRow("exact") << "abc"
                               << "abc" << true;
        QTest::newRow("blanks around") << "abc"
                                       << "  abc \t" << true;
        QTest::newRow("other case") << "abc"
                                    << "ABC" << false;
        QTest::newRow("empty password") << ""
                                        << "" << true;
        QTest::newRow("wide characters") << "密码１"
                                         << " 密码１ " << true;
        QTest::newRow("ideographic space kept") << "密码"
                                                << "密码\u3000" << false;
    }
    void passwordCheck() {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        TestDb t(false);
        // exits.count must stay 0 here, so a single wrong password never ends the program.
        ExitRecorder exits;
        Operators::add(QStringLiteral("李四"), stored);
        Tfrmlogin d;
        type(d, QStringLiteral("李四"), typed);
        sure(d);
        QCOMPARE(d.loginOk(), ok);
        // CurrentCzy is set only on success; after a wrong password it stays empty and the dialog
        // result is Rejected.
        QCOMPARE(Session().CurrentCzy, ok ? QStringLiteral("李四") : QString());
        QCOMPARE(d.result(), ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(t.messages().texts(),
                 ok ? QStringList() : QStringList{QStringLiteral("密码错误，请重新输入！")});
        QCOMPARE(exits.count, 0);
    }

    void storedTextThatIsNoHashIsWrong() {
        TestDb t(false);
        ExitRecorder exits;
        // Rows written straight with SQL bypass Operators::add. One holds a text that is not a
        // hash, the other an empty text; neither logs in, even with an empty typed password.
        Sql::exec(t.db(),
                  QStringLiteral("INSERT INTO operator(czy, pass) VALUES('王五', 'bm90IGEgaGFzaA==')"));
        Sql::exec(t.db(), QStringLiteral("INSERT INTO operator(czy, pass) VALUES('赵六', '')"));
        for (const QString& who : {QStringLiteral("王五"), QStringLiteral("赵六")}) {
            // A fresh dialog for each operator makes each attempt a first one, so neither reaches
            // the three-attempt limit and each shows one message.
            Tfrmlogin d;
            type(d, who, QString());
            sure(d);
            QVERIFY(!d.loginOk());
        }
        QCOMPARE(t.messages().texts().size(), 2);
    }

    // The same wrong password is tried three times. The first two each show the retry message and
    // keep the program running. The third shows only the limit message, with a warning icon,
    // instead of a third retry message, and records one exit.
    void thirdWrongPasswordEndsWithOneMessage() {
        TestDb t(false);
        ExitRecorder exits;
        Tfrmlogin d;
        type(d, QStringLiteral("系统管理员"), QStringLiteral("111"));
        sure(d);
        sure(d);
        QCOMPARE(exits.count, 0);
        sure(d);
        QCOMPARE(exits.count, 1);
        QCOMPARE(t.messages().texts(), (QStringList{QStringLiteral("密码错误，请重新输入！"),
                                                    QStringLiteral("密码错误，请重新输入！"),
                                                    QStringLiteral("对不起，错误密码连续输入超过三次！")}));
        QCOMPARE(t.messages().last().icon, MsgIcon::Warning);
        QVERIFY(Session().CurrentCzy.isEmpty());
        // The typed text stays after a wrong password.
        QCOMPARE(findWidget<QLineEdit>(&d, QStringLiteral("PasswordEdt"))->text(), QStringLiteral("111"));
    }

    void cancelEndsTheProgram_data() {
        QTest::addColumn<QString>("how");
        // BitBtn1 is the cancel button; closeDialogBy turns each row's name into that button's
        // click, an Esc key press or the close box.
        QTest::newRow("cancel button") << "BitBtn1";
        QTest::newRow("Esc") << "Esc";
        QTest::newRow("close box") << "close";
    }
    // After two wrong attempts, cancelling in any of the three ways ends the program once and
    // hides the dialog. The limit message never shows, since only two attempts were made.
    void cancelEndsTheProgram() {
        QFETCH(QString, how);
        TestDb t(false);
        ExitRecorder exits;
        Tfrmlogin d;
        d.show();
        type(d, QStringLiteral("系统管理员"), QStringLiteral("1"));
        sure(d);
        sure(d);
        closeDialogBy(&d, how);
        QCOMPARE(exits.count, 1);
        QVERIFY(!d.isVisible());
        QVERIFY(!t.messages().texts().contains(QStringLiteral("对不起，错误密码连续输入超过三次！")));
    }

    void enterMovesOnThenLogsIn() {
        TestDb t(false);
        ExitRecorder exits;
        Tfrmlogin d;
        d.show();
        // Waiting until the window is exposed lets the focus changes and key clicks below reach
        // the widgets.
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        auto* cmb = findWidget<QComboBox>(&d, QStringLiteral("UserCmb"));
        auto* pass = findWidget<QLineEdit>(&d, QStringLiteral("PasswordEdt"));
        cmb->setFocus();
        // Return in the combo moves focus to the password field instead of submitting.
        QTest::keyClick(cmb, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), pass);
        QTest::keyClicks(pass, QStringLiteral("888"));
        // Return in the password field submits, logging in the administrator with 888 without any
        // exit.
        QTest::keyClick(pass, Qt::Key_Return);
        QVERIFY(d.loginOk());
        QCOMPARE(Session().CurrentCzy, QStringLiteral("系统管理员"));
        QCOMPARE(exits.count, 0);
    }
};

// QTEST_MAIN supplies main(); the moc include after it is needed because the Q_OBJECT class lives
// in this .cpp.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
