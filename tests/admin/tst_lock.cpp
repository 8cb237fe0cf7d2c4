// Lock screen and change of operator, with the log-in log rows they stamp.
#include "admin/likai.h"
#include "admin/operators.h"
#include "admin/relogin.h"
#include "core/share.h"
#include "db/clock.h"
#include "db/sql.h"
#include "fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

// Tests the lock screen Tfrmlikai and the change-of-operator dialog Tfrmrelogin, together with the
// rows they write to the rizhi log. logIn writes the administrator's log row at 09:00, makes it
// current, then moves the clock to 10:30. Any in_time or out_time stamped later in the test
// therefore reads 10:30. ExitRecorder counts requests to end the program. failWrites adds a
// trigger that makes one kind of write to rizhi fail, which shows that a failed stamp leaves the
// dialog and the session as they were.
class TestLock : public QObject {
    Q_OBJECT

    // The administrator logged in at 09:00 with his log row current.
    static void logIn() {
        Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
        LoginLog::makeCurrent(LoginLog::append(QStringLiteral("系统管理员")));
        Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(10, 30)));
    }
    static QString outTime(const TestDb& t, qint64 id) {
        // A NULL out_time reads as an empty string, which means the row is still open.
        return Sql::scalar(t.db(), QStringLiteral("SELECT out_time FROM rizhi WHERE id=?"), {id}).toString();
    }
    static void failWrites(const TestDb& t, const char* when) {
        // when is "BEFORE UPDATE" or "BEFORE INSERT", so only that kind of write aborts, with
        // 'disk full'.
        Sql::exec(t.db(), QStringLiteral(
                              "CREATE TRIGGER stop %1 ON rizhi BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                              .arg(QLatin1String(when)));
    }
    static void typeRelogin(QDialog& d, const QString& user, const QString& password) {
        auto* cmb = findWidget<QComboBox>(&d, QStringLiteral("UserCmb"));
        // The operator is chosen by visible text; the click on SureBtn then runs the check.
        cmb->setCurrentIndex(cmb->findText(user));
        findWidget<QLineEdit>(&d, QStringLiteral("PasswordEdt"))->setText(password);
        findWidget<QPushButton>(&d, QStringLiteral("SureBtn"))->click();
    }

  private slots:
    void lockScreenUnlocks() {
        TestDb t;
        ExitRecorder exits;
        logIn();
        Tfrmlikai d;
        QSignalSpy unlocked(&d, &Tfrmlikai::unlocked);
        QCOMPARE(d.windowTitle(), QStringLiteral("暂时离开，系统锁定..."));
        // There is no close button, and the user name is fixed to the current operator.
        QVERIFY(!(d.windowFlags() & Qt::WindowCloseButtonHint));
        auto* user = findWidget<QLineEdit>(&d, QStringLiteral("EdtUserName"));
        QCOMPARE(user->text(), QStringLiteral("系统管理员"));
        QVERIFY(!user->isEnabled());
        // The administrator still has the initial password, yet it is not shown.
        QVERIFY(findWidget<QLabel>(&d, QStringLiteral("LblHint"))->isHidden());
        auto* pass = findWidget<QLineEdit>(&d, QStringLiteral("EdtPass"));
        QCOMPARE(pass->echoMode(), QLineEdit::Password);
        // Four wrong tries give four messages and never end the program.
        for (int i = 0; i < 4; ++i) {
            pass->setText(QStringLiteral("88"));
            findWidget<QPushButton>(&d, QStringLiteral("SureBtn"))->click();
        }
        QCOMPARE(t.messages().messages.size(), 4);
        QCOMPARE(t.messages().last().text, QStringLiteral("请输入正确的登陆密码解除锁定！"));
        QCOMPARE(t.messages().last().caption, QStringLiteral("密码错误"));
        QCOMPARE(unlocked.count(), 0);
        // The surrounding spaces are ignored, so " 888  " unlocks.
        pass->setText(QStringLiteral(" 888  "));
        findWidget<QPushButton>(&d, QStringLiteral("SureBtn"))->click();
        QCOMPARE(unlocked.count(), 1);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(Session().MainUnlocked);
        QCOMPARE(exits.count, 0);
        // Unlocking leaves the log row open.
        QCOMPARE(outTime(t, Session().LoginRowId), QString());
    }

    void lockScreenCloseEndsTheProgram_data() {
        QTest::addColumn<QString>("how");
        // Each of the three ways of closing goes through closeDialogBy.
        QTest::newRow("close button") << "CloseBtn";
        QTest::newRow("Esc") << "Esc";
        QTest::newRow("window manager") << "close";
    }
    void lockScreenCloseEndsTheProgram() {
        QFETCH(QString, how);
        TestDb t;
        ExitRecorder exits;
        logIn();
        Tfrmlikai d;
        QSignalSpy unlocked(&d, &Tfrmlikai::unlocked);
        d.show();
        closeDialogBy(&d, how);
        QCOMPARE(exits.count, 1);
        QCOMPARE(unlocked.count(), 0);
        // Closing stamps the current row's out_time at 10:30, ends the program once and shows no
        // message.
        QCOMPARE(outTime(t, Session().LoginRowId), QStringLiteral("2026-12-12 10:30:00"));
        QVERIFY(t.messages().messages.isEmpty());
    }

    void lockScreenStaysWhenTheLogCannotBeStamped() {
        TestDb t;
        ExitRecorder exits;
        logIn();
        // Stamping out_time fails, so closing shows the error and the lock screen stays up.
        failWrites(t, "BEFORE UPDATE");
        Tfrmlikai d;
        d.show();
        d.close();
        QVERIFY(t.messages().lastText().contains(QStringLiteral("disk full")));
        QCOMPARE(exits.count, 0);
        QVERIFY(d.isVisible());
    }

    void changeOfOperatorSwitchesTheLogRow() {
        TestDb t;
        ExitRecorder exits;
        Operators::add(QStringLiteral("张三"), QStringLiteral("abc"));
        logIn();
        const qint64 oldRow = Session().LoginRowId;
        Tfrmrelogin d;
        QCOMPARE(d.windowTitle(), QStringLiteral("更换操作员重新登陆"));
        QVERIFY(findWidget<QLabel>(&d, QStringLiteral("Lblhint"))->isHidden());
        QSignalSpy changed(&d, &Tfrmrelogin::operatorChanged);
        // Spaces around the password are ignored here too.
        typeRelogin(d, QStringLiteral("张三"), QStringLiteral(" abc "));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toString(), QStringLiteral("张三"));
        QCOMPARE(Session().CurrentCzy, QStringLiteral("张三"));
        // After a switch, MainUnlocked is false.
        QVERIFY(!Session().MainUnlocked);
        // The old row is closed at 10:30. The new row opens at 10:30 with bz equal to the
        // LoginKey, which starts with that time and a space.
        QCOMPARE(outTime(t, oldRow), QStringLiteral("2026-12-12 10:30:00"));
        QVERIFY(Session().LoginRowId != oldRow);
        QSqlQuery q = Sql::exec(
            t.db(), QStringLiteral("SELECT login_name, in_time, out_time, bz FROM rizhi WHERE id=?"),
            {Session().LoginRowId});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("张三"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("2026-12-12 10:30:00"));
        QCOMPARE(q.value(2).toString(), QString());
        QCOMPARE(q.value(3).toString(), Session().LoginKey);
        QVERIFY(Session().LoginKey.startsWith(QStringLiteral("2026-12-12 10:30:00 ")));
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    void sameOperatorGetsANewRow() {
        TestDb t;
        ExitRecorder exits;
        logIn();
        const qint64 oldRow = Session().LoginRowId;
        Tfrmrelogin d;
        typeRelogin(d, QStringLiteral("系统管理员"), QStringLiteral("888"));
        QVERIFY(Session().LoginRowId != oldRow);
        // Logging in again as the same operator still closes the old row and writes a second row.
        QCOMPARE(Sql::count(t.db(), QStringLiteral("SELECT count(*) FROM rizhi")), 2);
        QCOMPARE(outTime(t, oldRow), QStringLiteral("2026-12-12 10:30:00"));
    }

    void failedSwitchChangesNothing() {
        TestDb t;
        ExitRecorder exits;
        Operators::add(QStringLiteral("张三"), QStringLiteral("abc"));
        logIn();
        const SessionState before = Session();
        // The new row's insert fails. The operator, the current row and the old row's open
        // out_time all stay as they were, and the dialog is rejected.
        failWrites(t, "BEFORE INSERT");
        Tfrmrelogin d;
        QSignalSpy changed(&d, &Tfrmrelogin::operatorChanged);
        typeRelogin(d, QStringLiteral("张三"), QStringLiteral("abc"));
        QVERIFY(t.messages().lastText().contains(QStringLiteral("disk full")));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(Session().CurrentCzy, before.CurrentCzy);
        QCOMPARE(Session().LoginRowId, before.LoginRowId);
        QCOMPARE(outTime(t, before.LoginRowId), QString());
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }

    void threeWrongPasswordsEndTheProgram() {
        TestDb t;
        ExitRecorder exits;
        logIn();
        Tfrmrelogin d;
        // The first two wrong passwords each give a retry message; the third ends the program. It
        // first closes the log row and keeps the operator.
        for (int i = 0; i < 3; ++i)
            typeRelogin(d, QStringLiteral("系统管理员"), QStringLiteral("x"));
        QCOMPARE(t.messages().texts(), (QStringList{QStringLiteral("密码错误，请重新输入！"),
                                                    QStringLiteral("密码错误，请重新输入！"),
                                                    QStringLiteral("对不起，错误密码连续输入超过三次！")}));
        QCOMPARE(exits.count, 1);
        QCOMPARE(outTime(t, Session().LoginRowId), QStringLiteral("2026-12-12 10:30:00"));
        QCOMPARE(Session().CurrentCzy, QStringLiteral("系统管理员"));
    }

    void countStartsAgainInANewDialog() {
        TestDb t;
        ExitRecorder exits;
        logIn();
        {
            Tfrmrelogin d;
            d.show();
            typeRelogin(d, QStringLiteral("系统管理员"), QStringLiteral("x"));
            typeRelogin(d, QStringLiteral("系统管理员"), QStringLiteral("x"));
            // Esc closes the dialog. The new dialog counts from zero, so two more failures give 4
            // retry messages in all and no exit.
            QTest::keyClick(&d, Qt::Key_Escape);
            QVERIFY(!d.isVisible());
        }
        Tfrmrelogin d;
        typeRelogin(d, QStringLiteral("系统管理员"), QStringLiteral("x"));
        typeRelogin(d, QStringLiteral("系统管理员"), QStringLiteral("x"));
        QCOMPARE(exits.count, 0);
        QCOMPARE(t.messages().texts().count(QStringLiteral("密码错误，请重新输入！")), 4);
        QCOMPARE(outTime(t, Session().LoginRowId), QString());
    }
};

QTEST_MAIN(TestLock)
#include "tst_lock.moc"
