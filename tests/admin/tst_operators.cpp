// Operators dialog (add, delete) and the password change.
#include "admin/operators.h"
#include "admin/setquanxian_add.h"
#include "admin/setquanxian_edit.h"
#include "core/share.h"
#include "db/rights.h"
#include "db/sql.h"
#include "fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

// Drives the add/delete dialog Tfrmsetquanxian_add and the password dialog Tfrmsetquanxian_edit
// through their named child widgets. The operator table is read straight with SQL to see what was
// really stored.
class TestOperators : public QObject {
    Q_OBJECT

    static void set(QObject* d, const char* name, const QString& text) {
        // Widget names are plain ASCII, so QLatin1String over the char pointer is enough.
        findWidget<QLineEdit>(d, QLatin1String(name))->setText(text);
    }
    static void click(QObject* d, const char* name) {
        findWidget<QPushButton>(d, QLatin1String(name))->click();
    }
    // Reads column 0 of DBGrid1 row by row, so the names come back in grid order. It expects every
    // row to have an item in column 0.
    static QStringList gridNames(QObject* d) {
        auto* g = findWidget<QTableWidget>(d, QStringLiteral("DBGrid1"));
        QStringList n;
        for (int i = 0; i < g->rowCount(); ++i)
            n << g->item(i, 0)->text();
        return n;
    }
    static void selectRow(QObject* d, const QString& czy) {
        auto* g = findWidget<QTableWidget>(d, QStringLiteral("DBGrid1"));
        // indexOf gives -1 for a name not in the grid, which selects no row.
        g->setCurrentCell(gridNames(d).indexOf(czy), 0);
    }

  private slots:
    void addRefusals_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("focus");
        // Rows: a name of blanks counts as none, and a quote is refused. A password of blanks
        // counts as none. A name equal to an existing one after trimming is a duplicate and gets a
        // different caption. The focus column names the field the dialog sends the user back to.
        QTest::newRow("no name") << " "
                                 << "1"
                                 << "请填写操作员名！"
                                 << "提示"
                                 << "UserEdt";
        QTest::newRow("quote") << "a'b"
                               << "1"
                               << "操作员名称中不能出现引号！"
                               << "提示"
                               << "UserEdt";
        QTest::newRow("no password") << "新人"
                                     << "  "
                                     << "请填写该操作员的登陆密码！"
                                     << "提示"
                                     << "PassEdt";
        QTest::newRow("duplicate") << " 系统管理员 "
                                   << "1"
                                   << "操作员名称重复，请检查！"
                                   << "提醒"
                                   << "UserEdt";
    }
    void addRefusals() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        QFETCH(QString, focus);
        TestDb t;
        Tfrmsetquanxian_add d;
        // The dialog is shown so that focusWidget reports where the dialog put focus.
        d.show();
        set(&d, "UserEdt", name);
        set(&d, "PassEdt", password);
        click(&d, "AddBtn");
        QCOMPARE(t.messages().texts(), QStringList{message});
        QCOMPARE(t.messages().last().caption, caption);
        QCOMPARE(d.focusWidget()->objectName(), focus);
        // One row means only the seeded administrator remains, so nothing was added.
        QCOMPARE(Sql::count(t.db(), QStringLiteral("SELECT count(*) FROM operator")), 1);
    }

    // The dialog trims both the name and the password before storing them, clears both fields and
    // grants no rights. The stored text does not hold the plain password, yet passwordMatches
    // accepts it.
    void addStoresTrimmedNameAndHashWithoutRights() {
        TestDb t;
        Tfrmsetquanxian_add d;
        QCOMPARE(findWidget<QLineEdit>(&d, QStringLiteral("PassEdt"))->echoMode(), QLineEdit::Password);
        set(&d, "UserEdt", QStringLiteral("  张三 "));
        set(&d, "PassEdt", QStringLiteral(" 密码１ "));
        click(&d, "AddBtn");
        QCOMPARE(t.messages().texts(), QStringList{QStringLiteral("操作员添加成功！")});
        QCOMPARE(gridNames(&d), (QStringList{QStringLiteral("系统管理员"), QStringLiteral("张三")}));
        QVERIFY(findWidget<QLineEdit>(&d, QStringLiteral("UserEdt"))->text().isEmpty());
        QVERIFY(findWidget<QLineEdit>(&d, QStringLiteral("PassEdt"))->text().isEmpty());
        const QString stored =
            Sql::scalar(t.db(), QStringLiteral("SELECT pass FROM operator WHERE czy='张三'")).toString();
        QVERIFY(!stored.contains(QStringLiteral("密码")));
        QVERIFY(Operators::passwordMatches(QStringLiteral("张三"), QStringLiteral("密码１")));
        // rights gives the flags of the operator; none being true means the new operator starts
        // with no rights.
        QVERIFY(!Operators::rights(QStringLiteral("张三")).contains(true));
        // Equal passwords do not give equal stored texts.
        Operators::add(QStringLiteral("李四"), QStringLiteral("密码１"));
        // 李四 gets the same password, yet the stored text differs from 张三's, so equal passwords are
        // not visible in the table.
        QVERIFY(
            Sql::scalar(t.db(), QStringLiteral("SELECT pass FROM operator WHERE czy='李四'")).toString() !=
            stored);
    }

    void deleteChecksInOrder_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        // The rows fix the order of checks. The logged-in check runs before the administrator
        // check, so an administrator deleting himself gets the logged-in message, not the
        // superuser one.
        QTest::newRow("logged-in administrator") << "系统管理员"
                                                 << "系统管理员"
                                                 << "不能删除当前登陆操作员！";
        QTest::newRow("administrator") << "张三"
                                       << "系统管理员"
                                       << "不能删除超级用户——系统管理员！";
        QTest::newRow("self") << "张三"
                              << "张三"
                              << "不能删除当前登陆操作员！";
    }
    // Each refusal shows one warning and leaves both operators in the table.
    void deleteChecksInOrder() {
        QFETCH(QString, current);
        QFETCH(QString, target);
        QFETCH(QString, message);
        TestDb t;
        Operators::add(QStringLiteral("张三"), QStringLiteral("1"));
        // The logged-in operator is set before the dialog is built, for the delete checks to read.
        Session().CurrentCzy = current;
        Tfrmsetquanxian_add d;
        selectRow(&d, target);
        click(&d, "DeleteBtn");
        QCOMPARE(t.messages().texts(), QStringList{message});
        QCOMPARE(t.messages().last().icon, MsgIcon::Warning);
        QCOMPARE(Sql::count(t.db(), QStringLiteral("SELECT count(*) FROM operator")), 2);
    }

    void deleteAsksAndKeepsLog() {
        TestDb t;
        const qint64 id = Operators::add(QStringLiteral("张三"), QStringLiteral("1"));
        // Giving 张三 a right shows that an operator holding rights can still be deleted.
        Sql::exec(t.db(), QStringLiteral("UPDATE operator SET zcgl_addzc=1 WHERE id=?"), {id});
        LoginLog::append(QStringLiteral("张三"));
        Tfrmsetquanxian_add d;
        selectRow(&d, QStringLiteral("张三"));
        // answerNo covers only the next question: the first click keeps 张三, the second one deletes
        // him.
        t.messages().answerNo();
        click(&d, "DeleteBtn");
        QCOMPARE(t.messages().lastText(), QStringLiteral("确实要删除操作员〖张三〗吗？"));
        QVERIFY(Operators::exists(QStringLiteral("张三")));
        click(&d, "DeleteBtn");
        QVERIFY(!Operators::exists(QStringLiteral("张三")));
        QCOMPARE(gridNames(&d), QStringList{QStringLiteral("系统管理员")});
        // The log-in log row for 张三 survives his deletion.
        QCOMPARE(Sql::count(t.db(), QStringLiteral("SELECT count(*) FROM rizhi WHERE login_name='张三'")), 1);
    }

    void deleteOnEmptyList() {
        TestDb t;
        // With every operator deleted, DeleteBtn reports that the grid is empty instead of asking
        // anything.
        Sql::exec(t.db(), QStringLiteral("DELETE FROM operator"));
        Tfrmsetquanxian_add d;
        click(&d, "DeleteBtn");
        QCOMPARE(t.messages().texts(), QStringList{QStringLiteral("表格内没有要删除的操作员！")});
    }

    void changePassword_data() {
        QTest::addColumn<QString>("oldPass");
        QTest::addColumn<QString>("new1");
        QTest::addColumn<QString>("new2");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // Rows: a wrong old password, or one in another case, is refused with focus on the old
        // field. A new password of blanks counts as none. A confirmation can be missing or differ.
        // In the last row, old and new texts differ only in blanks, which are trimmed, so the
        // change succeeds. An empty focus marks success.
        QTest::newRow("wrong old") << "abc"
                                   << "x"
                                   << "x"
                                   << "输入的旧密码错误，您无权修改！"
                                   << "Edtoldpass";
        QTest::newRow("old of other case") << "ABC"
                                           << "x"
                                           << "x"
                                           << "输入的旧密码错误，您无权修改！"
                                           << "Edtoldpass";
        QTest::newRow("no new") << "888"
                                << " "
                                << "x"
                                << "请输入要修改的新密码！"
                                << "Edtnewpass1";
        QTest::newRow("no confirmation") << "888"
                                         << "x"
                                         << ""
                                         << "请输入确认密码！"
                                         << "Edtnewpass2";
        QTest::newRow("differ") << "888"
                                << "x"
                                << "y"
                                << "两次输入的密码不一致！"
                                << "Edtnewpass1";
        QTest::newRow("blanks differ only") << " 888"
                                            << " 密码１ "
                                            << "密码１  "
                                            << "操作员密码修改成功！请牢记新密码。"
                                            << "";
    }
    void changePassword() {
        QFETCH(QString, oldPass);
        QFETCH(QString, new1);
        QFETCH(QString, new2);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestDb t;
        // The edit dialog opens for the logged-in operator, which the checks below take to be the
        // administrator. Its name field is disabled.
        Tfrmsetquanxian_edit d(Session().CurrentCzy);
        d.show();
        QVERIFY(!findWidget<QLineEdit>(&d, QStringLiteral("EdtName"))->isEnabled());
        set(&d, "Edtoldpass", oldPass);
        set(&d, "Edtnewpass1", new1);
        set(&d, "Edtnewpass2", new2);
        click(&d, "BtnOk");
        QCOMPARE(t.messages().texts(), QStringList{message});
        // On success the result is Accepted, the new password works and the initial-password flag
        // clears. Any refusal leaves Rejected, the old password and the flag set.
        const bool changed = focus.isEmpty();
        if (!changed) QCOMPARE(d.focusWidget()->objectName(), focus);
        QCOMPARE(d.result(), changed ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(Operators::passwordMatches(QStringLiteral("系统管理员"), QStringLiteral("密码１")), changed);
        QCOMPARE(Operators::hasInitialPassword(QStringLiteral("系统管理员")), !changed);
        // Only the wrong-old-password refusal uses the error caption; the other refusals' captions
        // are not checked here.
        if (message == QLatin1String("输入的旧密码错误，您无权修改！"))
            QCOMPARE(t.messages().last().caption, QStringLiteral("出错了"));
    }
};

// The moc include below is needed for the Q_OBJECT class in this .cpp.
QTEST_MAIN(TestOperators)
#include "tst_operators.moc"
