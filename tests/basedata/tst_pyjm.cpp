// Pinyin initials and the name lookup of the base-data boxes.
#include "basedata/pyjm.h"
#include "db/sql.h"
#include "fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
// Stores GetPyjm's initials upper-cased in the pyjm column. GetPyjm keeps the case of ASCII
// letters, so without toUpper, a name such as a座 would store aZ instead of AZ. pid defaults to 0.
void addDepartment(const TestDb& t, int id, const QString& name, int pid = 0) {
    Sql::exec(t.db(), QStringLiteral("INSERT INTO bmfl(id,bm_name,pyjm,pid) VALUES(?,?,?,?)"),
              {id, name, GetPyjm(name).toUpper(), pid});
}
// The same as addDepartment, for the category table zcfl.
void addCategory(const TestDb& t, int id, const QString& name, int pid = 0) {
    Sql::exec(t.db(), QStringLiteral("INSERT INTO zcfl(id,lb_name,pyjm,pid) VALUES(?,?,?,?)"),
              {id, name, GetPyjm(name).toUpper(), pid});
}
// Adds a custodian to bgry with its upper-cased initials. No id is given, so the table assigns
// one.
void addCustodian(const TestDb& t, const QString& name) {
    Sql::exec(t.db(), QStringLiteral("INSERT INTO bgry(ygxm,pyjm) VALUES(?,?)"),
              {name, GetPyjm(name).toUpper()});
}
// Departments 财务部 (1), 技术部 (2), 采购部 (3, initials CGB) and 50%部 (4);
// categories 办公设备 (1), 电子设备 (2); custodians 张三, 李四.
void seed(const TestDb& t) {
    // The ids fix the lookup order: ids 1 and 3 both have initials starting with C, and the lower
    // id is returned first.
    addDepartment(t, 1, QStringLiteral("财务部"));
    addDepartment(t, 2, QStringLiteral("技术部"));
    addDepartment(t, 3, QStringLiteral("采购部"));
    addDepartment(t, 4, QStringLiteral("50%部"));
    addCategory(t, 1, QStringLiteral("办公设备"));
    addCategory(t, 2, QStringLiteral("电子设备"));
    addCustodian(t, QStringLiteral("张三"));
    addCustodian(t, QStringLiteral("李四"));
}
// Sends a FocusOut with the given reason straight to the widget, without moving real focus. This
// lets the tests choose which reasons count as leaving the box.
void leave(QWidget* box, Qt::FocusReason reason) {
    QFocusEvent out(QEvent::FocusOut, reason);
    QCoreApplication::sendEvent(box, &out);
}
} // namespace

class TestPyjm : public QObject {
    Q_OBJECT
  private slots:
    // Blank-only text gives an empty result. Outer blanks are trimmed but inner ones are kept: " 张
    // 三\t" gives "Z S". ASCII letters and digits keep their case. Full-width brackets become ASCII
    // ones, as in JSB(Y). In ａｂｃ１２（Ａ）, the first three full-width letters are dropped and the rest
    // becomes 12(A). Characters outside the table, such as ㄅ, an emoji or a lone high surrogate,
    // add nothing.
    void initials_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("initials");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("blanks") << QStringLiteral("   ") << QString();
        QTest::newRow("name") << QStringLiteral("张三") << QStringLiteral("ZS");
        QTest::newRow("department") << QStringLiteral("财务部") << QStringLiteral("CWB");
        QTest::newRow("department root") << QStringLiteral("部门列表") << QStringLiteral("BMLB");
        QTest::newRow("category root") << QStringLiteral("资产分类") << QStringLiteral("ZCFL");
        QTest::newRow("ascii kept") << QStringLiteral("A座3楼") << QStringLiteral("AZ3L");
        QTest::newRow("ascii case kept") << QStringLiteral("a座") << QStringLiteral("aZ");
        QTest::newRow("full-width brackets") << QStringLiteral("技术部（一）") << QStringLiteral("JSB(Y)");
        QTest::newRow("full-width forms") << QStringLiteral("ａｂｃ１２（Ａ）") << QStringLiteral("12(A)");
        // With several readings, the first one listed decides the initial: 磅 gives B, and 行政科
        // gives HZK.
        QTest::newRow("first reading wins") << QStringLiteral("磅") << QStringLiteral("B");
        QTest::newRow("first line on either column") << QStringLiteral("沈阳") << QStringLiteral("CY");
        QTest::newRow("first reading in pinyin order") << QStringLiteral("行政科") << QStringLiteral("HZK");
        // Readings in use today, not the archaic ones a dictionary also lists
        // (市 fú, 厂 ān, 广 ān, 红 gōng, 已 sì, 鸟 diǎo, 塔 da, 呆 ái).
        QTest::newRow("market") << QStringLiteral("市场部") << QStringLiteral("SCB");
        QTest::newRow("factory") << QStringLiteral("工厂") << QStringLiteral("GC");
        QTest::newRow("guangzhou") << QStringLiteral("广州分公司") << QStringLiteral("GZFGS");
        QTest::newRow("red") << QStringLiteral("红旗") << QStringLiteral("HQ");
        QTest::newRow("already") << QStringLiteral("已") << QStringLiteral("Y");
        QTest::newRow("birds") << QStringLiteral("鸟类") << QStringLiteral("NL");
        QTest::newRow("tower crane") << QStringLiteral("塔吊") << QStringLiteral("TD");
        QTest::newRow("bad debt") << QStringLiteral("呆账") << QStringLiteral("DZ");
        // Traditional forms give the same initials as their simplified forms: 廣州紅旗 gives GZHQ,
        // like 广州红旗.
        QTest::newRow("traditional form, modern reading")
            << QStringLiteral("廣州紅旗") << QStringLiteral("GZHQ");
        QTest::newRow("tai") << QStringLiteral("邰") << QStringLiteral("T");
        QTest::newRow("tu") << QStringLiteral("堍") << QStringLiteral("T");
        QTest::newRow("traditional forms") << QStringLiteral("財務部張三") << QStringLiteral("CWBZS");
        QTest::newRow("no dictionary position") << QStringLiteral("账暖") << QStringLiteral("ZN");
        QTest::newRow("not in table") << QStringLiteral("ㄅ😀") << QString();
        QTest::newRow("trimmed result") << QStringLiteral(" 张 三\t") << QStringLiteral("Z S");
        QTest::newRow("lone surrogate")
            << QString(QChar(0xD83D)) + QStringLiteral("张") << QStringLiteral("Z");
    }
    void initials() {
        QFETCH(QString, text);
        QFETCH(QString, initials);
        QCOMPARE(GetPyjm(text), initials);
    }

    // The initials earlier versions stored, which a data folder of theirs
    // is brought up from.
    void formerInitials_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("initials");
        QTest::newRow("archaic readings") << QStringLiteral("市场部工厂") << QStringLiteral("FCBGA");
        QTest::newRow("traditional form") << QStringLiteral("廣州紅旗") << QStringLiteral("AZGQ");
        QTest::newRow("unchanged characters") << QStringLiteral("财务部（一）") << QStringLiteral("CWB(Y)");
        QTest::newRow("ascii case kept") << QStringLiteral("a市") << QStringLiteral("aF");
        QTest::newRow("first line on either column") << QStringLiteral("沈阳") << QStringLiteral("CY");
    }
    void formerInitials() {
        QFETCH(QString, text);
        QFETCH(QString, initials);
        QCOMPARE(PinyinInitials::former(text), initials);
    }

    // lookup indexes the lookups array in find(). Department lookups match part of the initials in
    // any case, or part of the name. An empty text matches every row, and the root 部门列表, which
    // seed() does not add, comes first. % and _ are matched literally: % finds 50%部, while _ finds
    // nothing because no name holds it. A quote gives no match rather than an error. The category
    // rows show that a category name must match whole, while its initials may match in part.
    void find_data() {
        QTest::addColumn<int>("lookup");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("found");
        // Indexes into the lookups of find().
        QTest::newRow("initials, lower case") << 0 << QStringLiteral("cwb") << QStringLiteral("财务部");
        QTest::newRow("part of initials") << 0 << QStringLiteral("gb") << QStringLiteral("采购部");
        QTest::newRow("part of name") << 0 << QStringLiteral("技术") << QStringLiteral("技术部");
        QTest::newRow("first by id") << 0 << QStringLiteral("c") << QStringLiteral("财务部");
        QTest::newRow("empty matches every row") << 0 << QString() << QStringLiteral("部门列表");
        QTest::newRow("percent is literal") << 0 << QStringLiteral("%") << QStringLiteral("50%部");
        QTest::newRow("underscore is literal") << 0 << QStringLiteral("_") << QString();
        QTest::newRow("quote matches nothing") << 0 << QStringLiteral("c'") << QString();
        QTest::newRow("root found") << 0 << QStringLiteral("bmlb") << QStringLiteral("部门列表");
        QTest::newRow("root excluded") << 1 << QStringLiteral("bmlb") << QString();
        QTest::newRow("without root, others") << 1 << QStringLiteral("部") << QStringLiteral("财务部");
        QTest::newRow("custodian") << 2 << QStringLiteral("zs") << QStringLiteral("张三");
        QTest::newRow("custodian by name") << 2 << QStringLiteral("李") << QStringLiteral("李四");
        QTest::newRow("category initials") << 3 << QStringLiteral("dz") << QStringLiteral("电子设备");
        QTest::newRow("category whole name") << 3 << QStringLiteral("电子设备") << QStringLiteral("电子设备");
        QTest::newRow("category part of name") << 3 << QStringLiteral("电子") << QString();
    }
    void find() {
        QFETCH(int, lookup);
        QFETCH(QString, text);
        QFETCH(QString, found);
        // The order here must match the lookup numbers in the data rows above.
        const PyjmLookup lookups[] = {Pyjm::Department, Pyjm::DepartmentNoRoot, Pyjm::Custodian,
                                      Pyjm::Category};
        TestDb t;
        seed(t);
        // An empty QString means no row was found.
        QCOMPARE(FindByPyjm(lookups[lookup], text), found);
    }

    // A department box completes on leaving it; a guarded one refuses a quote.
    void locate_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("guard");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("message");
        const QString guard = QStringLiteral("使用部门栏内数值里不能出现引号，否则无法定位！");
        QTest::newRow("completes") << QStringLiteral("cwb") << QString() << QStringLiteral("财务部")
                                   << QString();
        QTest::newRow("trimmed first")
            << QStringLiteral("  jsb ") << QString() << QStringLiteral("技术部") << QString();
        QTest::newRow("no match keeps text")
            << QStringLiteral("xyz") << QString() << QStringLiteral("xyz") << QString();
        QTest::newRow("empty does nothing")
            << QStringLiteral("  ") << QString() << QStringLiteral("  ") << QString();
        QTest::newRow("quote, no guard")
            << QStringLiteral("c'w") << QString() << QStringLiteral("c'w") << QString();
        QTest::newRow("quote, guard") << QStringLiteral("c'w") << guard << QStringLiteral("c'w") << guard;
    }
    void locate() {
        QFETCH(QString, typed);
        QFETCH(QString, guard);
        QFETCH(QString, after);
        QFETCH(QString, message);
        TestDb t;
        seed(t);
        QComboBox combo;
        combo.setEditable(true);
        QLineEdit edit;
        // Each row runs once on an editable combo box and once on a line edit. The messages are
        // cleared between the two passes, so the message checks see only that pass.
        for (QWidget* box : {static_cast<QWidget*>(&combo), static_cast<QWidget*>(&edit)}) {
            t.messages().clear();
            // Both boxes are reset each pass, so the line edit's pass does not start from the
            // combo's completed text.
            combo.setEditText(typed);
            edit.setText(typed);
            LocateByPyjm(box, Pyjm::Department, guard);
            QCOMPARE(box == &combo ? combo.currentText() : edit.text(), after);
            if (message.isEmpty()) {
                QVERIFY(t.messages().messages.isEmpty());
            } else {
                QCOMPARE(t.messages().messages.size(), 1);
                QCOMPARE(t.messages().last().caption, QStringLiteral("失败"));
                QCOMPARE(t.messages().last().icon, MsgIcon::Warning);
                QCOMPARE(t.messages().lastText(), message);
            }
        }
    }

    // The fourth argument lets empty text match every row. The first category row is the root,
    // 资产分类, which seed() does not add.
    void emptyMatchesAllTakesFirstRow() {
        TestDb t;
        seed(t);
        QLineEdit edit;
        LocateByPyjm(&edit, Pyjm::Category, QString(), true);
        QCOMPARE(edit.text(), QStringLiteral("资产分类"));
    }

    // Typing "cwb" into a department box and leaving it completes it; a move
    // into the box's own drop-down, or out of the window, does not.
    void completesOnLeavingNotOnPopup() {
        TestDb t;
        seed(t);
        QComboBox combo;
        combo.setEditable(true);
        LocateByPyjmOnExit(&combo, Pyjm::Department);
        combo.setEditText(QStringLiteral("cwb"));
        leave(&combo, Qt::PopupFocusReason);
        QCOMPARE(combo.currentText(), QStringLiteral("cwb"));
        leave(&combo, Qt::ActiveWindowFocusReason);
        QCOMPARE(combo.currentText(), QStringLiteral("cwb"));
        leave(&combo, Qt::TabFocusReason);
        QCOMPARE(combo.currentText(), QStringLiteral("财务部"));
    }

    // The same with a real focus move: Tab from the box to the next control.
    void completesOnTab() {
        TestDb t;
        seed(t);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* combo = new QComboBox;
        combo->setEditable(true);
        layout->addWidget(combo);
        layout->addWidget(new QLineEdit);
        window.show();
        // The window must be active for the Tab key to move the focus.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The completion hook is installed after the box is shown, and it still takes effect.
        LocateByPyjmOnExit(combo, Pyjm::Department);
        combo->setFocus();
        combo->setEditText(QStringLiteral("cwb"));
        // The key goes to whatever holds the focus, which may be the combo's inner line edit
        // rather than the combo itself.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Completion follows the focus change, so the result is polled instead of checked at once.
        QTRY_COMPARE(combo->currentText(), QStringLiteral("财务部"));
    }

    // A save with the focus still in a box completes that box as leaving
    // it would, and only that box; with the focus outside the window,
    // nothing changes.
    void focusedBoxCompletesOnSaving_data() {
        // expected joins the department and custodian texts with '|'. Only the box holding the
        // focus is completed, so an unrelated edit leaves both typed texts as they were.
        QTest::addColumn<int>("focused"); // 0, 1: the boxes; 2: the plain edit
        QTest::addColumn<QString>("expected");
        QTest::newRow("department box") << 0 << "财务部|zs";
        QTest::newRow("custodian box") << 1 << "cwb|张三";
        QTest::newRow("another control") << 2 << "cwb|zs";
    }
    void focusedBoxCompletesOnSaving() {
        QFETCH(int, focused);
        QFETCH(QString, expected);
        TestDb t;
        seed(t);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* department = new QComboBox;
        department->setEditable(true);
        auto* custodian = new QLineEdit;
        auto* other = new QLineEdit;
        layout->addWidget(department);
        layout->addWidget(custodian);
        layout->addWidget(other);
        LocateByPyjmOnExit(department, Pyjm::Department);
        LocateByPyjmOnExit(custodian, Pyjm::Custodian);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QWidget* target = QList<QWidget*>{department, custodian, other}[focused];
        target->setFocus();
        // The generous timeout allows for slow focus delivery on some window systems.
        QTRY_VERIFY_WITH_TIMEOUT(target->hasFocus(), 60000);
        department->setEditText(QStringLiteral("cwb"));
        custodian->setText(QStringLiteral("zs"));
        // Completes only the hooked box inside this window that holds the focus, as leaving it
        // would.
        LocateFocusedByPyjm(&window);
        QCOMPARE(department->currentText() + u'|' + custodian->text(), expected);
        // Another window's boxes are not this one's.
        QWidget stranger;
        // The boxes are not children of this window, so nothing is completed and the texts stay as
        // expected.
        LocateFocusedByPyjm(&stranger);
        QCOMPARE(department->currentText() + u'|' + custodian->text(), expected);
    }

    // A mouse reason counts as leaving. The quote stops the lookup, the text stays, and the guard
    // is the only message shown.
    void guardOnLeaving() {
        TestDb t;
        seed(t);
        QLineEdit edit;
        const QString guard = QStringLiteral("保管人员栏内数值里不能出现引号，否则无法快速定位！");
        LocateByPyjmOnExit(&edit, Pyjm::Custodian, guard);
        edit.setText(QStringLiteral("z's"));
        leave(&edit, Qt::MouseFocusReason);
        QCOMPARE(edit.text(), QStringLiteral("z's"));
        QCOMPARE(t.messages().texts(), QStringList{guard});
    }

    void databaseErrorIsShown() {
        TestDb t;
        // Dropping bgry makes the custodian query fail, so the typed text stays and an error-icon
        // message is shown instead.
        Sql::exec(t.db(), QStringLiteral("DROP TABLE bgry"));
        QLineEdit edit;
        edit.setText(QStringLiteral("zs"));
        LocateByPyjm(&edit, Pyjm::Custodian);
        QCOMPARE(edit.text(), QStringLiteral("zs"));
        QCOMPARE(t.messages().last().icon, MsgIcon::Error);
    }
};

QTEST_MAIN(TestPyjm)
#include "tst_pyjm.moc"
