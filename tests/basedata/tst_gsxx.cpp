// The organisation details form: seven columns of `baseset` and the main
// window's caption.
#include "basedata/gsxx.h"
#include "basedata/orgdetails.h"
#include "db/sql.h"
#include "fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Object names of the form's seven line edits, in the same order as the first seven columns that
// stored() reads, so typed entry i lands in the edit for column i.
const char* edits[] = {"GsNameEdt", "AddressEdt", "FrEdt", "LxrEdt", "PhoneEdt", "CzEdt", "BzEdt"};

// Reads the baseset row as nine strings: the seven columns the form edits, then softname and
// backpath. Only the first row is read, and an empty list comes back when the table has no row.
QStringList stored(TestDb& t) {
    QSqlQuery q =
        Sql::exec(t.db(), QStringLiteral("SELECT gs_name, gs_dz, gs_fr, gs_lxr, gs_lxdh, gs_cz, gs_bz, "
                                         "softname, backpath FROM baseset"));
    QStringList out;
    if (q.next())
        for (int i = 0; i < 9; ++i)
            out << q.value(i).toString();
    return out;
}

// Sets the edits in order from texts. A shorter list leaves the later edits as they were; for
// example, two entries touch only the name and address edits.
void type(QDialog* form, const QStringList& texts) {
    for (int i = 0; i < texts.size(); ++i)
        findWidget<QLineEdit>(form, QString::fromLatin1(edits[i]))->setText(texts[i]);
}
} // namespace

class TestGsxx : public QObject {
    Q_OBJECT
  private slots:
    // Each row pairs what is typed into the seven edits with what must be stored. The first row
    // puts blanks around most fields, and every stored value is trimmed. The second row shows that
    // an apostrophe and an ampersand are stored as typed, and that a lone blank in the last field
    // is stored as empty.
    void saveTrimsAndSetsTheCaption_data() {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("saved");
        QTest::newRow("all fields, trimmed")
            << QStringList{" 远山公司 ", "北京路1号 ", " 张三", "李四", " 010-1 ", "010-2", " 无 "}
            << QStringList{"远山公司", "北京路1号", "张三", "李四", "010-1", "010-2", "无"};
        QTest::newRow("only the name; a quote is plain text")
            << QStringList{"O'Brien & Co", "", "", "", "", "", " "}
            << QStringList{"O'Brien & Co", "", "", "", "", "", ""};
    }
    void saveTrimsAndSetsTheCaption() {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, saved);
        TestDb t;
        // softname is given a different value first. The caption check below then shows that the
        // caption is built from the saved name and not from softname.
        Sql::exec(t.db(), QStringLiteral("UPDATE baseset SET softname='别的名字'"));
        const QStringList before = stored(t);
        QString caption;
        // Runs when the form is opened modally. It types the row, presses OK and hands back the
        // form's own result as the modal's exit code.
        ModalRecorder modal([&](QDialog* d) {
            type(d, typed);
            qobject_cast<Tfrmgsxx*>(d)->SureBtnClick();
            return d->result();
        });
        // OpenGsxx reports the new main-window caption through this callback.
        OpenGsxx([&](const QString& c) { caption = c; });
        QCOMPARE(modal.opened, QStringList{QStringLiteral("Tfrmgsxx")});
        // The seven saved fields, followed by softname and backpath exactly as they were before
        // the save.
        QCOMPARE(stored(t), saved + before.mid(7)); // the other columns untouched
        // The fixed product title, three blanks and the name, whatever softname holds.
        QCOMPARE(caption,
                 QStringLiteral("珂渝固定资产管理系统 V2.0 单机版   [") + saved[0] + QStringLiteral("]"));
        QCOMPARE(t.messages().lastText(), QStringLiteral("单位信息修改成功！"));
        QCOMPARE(t.messages().last().caption, QStringLiteral("成功"));
        // What the reports' Meo_Name prints.
        QCOMPARE(loadOrgDetails().gs_name, saved[0]);
    }

    // Three blanks count as an empty name once trimmed. The save warns, leaves the form rejected,
    // emits no caption change and writes nothing, even though a new address was typed.
    void blankNameIsRefused() {
        TestDb t;
        const QStringList before = stored(t);
        Tfrmgsxx form;
        bool captionSet = false;
        connect(&form, &Tfrmgsxx::captionChanged, [&] { captionSet = true; });
        type(&form, {QStringLiteral("   "), QStringLiteral("新地址")});
        form.SureBtnClick();
        QCOMPARE(t.messages().lastText(), QStringLiteral("请输入单位名称！"));
        QCOMPARE(t.messages().last().caption, QStringLiteral("提醒"));
        QCOMPARE(t.messages().last().icon, MsgIcon::Warning);
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QVERIFY(!captionSet);
        QCOMPARE(stored(t), before);
    }

    // The form fills its edits from the stored row when it is built. Cancel drops the newly typed
    // name without writing it.
    void showsTheRowAndCancelKeepsIt() {
        TestDb t;
        Sql::exec(t.db(), QStringLiteral("UPDATE baseset SET gs_name='旧名', gs_bz='备注'"));
        const QStringList before = stored(t);
        Tfrmgsxx form;
        QCOMPARE(findWidget<QLineEdit>(&form, QStringLiteral("GsNameEdt"))->text(), QStringLiteral("旧名"));
        QCOMPARE(findWidget<QLineEdit>(&form, QStringLiteral("BzEdt"))->text(), QStringLiteral("备注"));
        type(&form, {QStringLiteral("新名")});
        findWidget<QPushButton>(&form, QStringLiteral("CancelBtn"))->click();
        QCOMPARE(stored(t), before);
    }

    void enterMovesToTheNextField() {
        TestDb t;
        Tfrmgsxx form;
        form.show();
        // The window has to be active for setFocus and the simulated key to reach the edit.
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* name = findWidget<QLineEdit>(&form, QStringLiteral("GsNameEdt"));
        name->setFocus();
        // Return moves the focus from the name edit to the address edit instead of saving, so no
        // message appears.
        QTest::keyClick(name, Qt::Key_Return);
        QVERIFY(findWidget<QLineEdit>(&form, QStringLiteral("AddressEdt"))->hasFocus());
        QVERIFY(t.messages().messages.isEmpty());
    }

    // With the operator's base_gsxx_set at 0, OpenGsxx shows the refusal and never opens the form,
    // so the caption callback here can stay empty.
    void theRightIsChecked() {
        TestDb t;
        Sql::exec(t.db(), QStringLiteral("UPDATE operator SET base_gsxx_set=0"));
        ModalRecorder modal;
        OpenGsxx([](const QString&) {});
        QVERIFY(modal.opened.isEmpty());
        QCOMPARE(t.messages().lastText(), QStringLiteral("对不起，您没有这个权限！"));
    }
};

QTEST_MAIN(TestGsxx)
#include "tst_gsxx.moc"
