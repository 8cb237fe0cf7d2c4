// The inbound note form: the checks of 完成 in their order, supplier
// resolution, the partial payment (挂帐 with 30 paid on 100), a failure at
// any step of the save changing nothing, lines following the date, the close
// question, the new-item dialog and printing before saving.
#include "consumables/dzyhp_rkdj.h"
#include "consumables/dzyhp_rkdj_addwp.h"
#include "consumables/notelines.h"
#include "db/clock.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"
#include "fixture.h"
#include "items.h"
#include "notesave.h"
#include "reports/printtemplate.h"
#include "reports/reportpreview.h"
#include "widgets/datagrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Fixed note date; with init() pinning the clock to 09:00 on it, every number the form draws
// starts RK20240305 or FK20240305.
const QDate Day(2024, 3, 5);

// Snapshot of every table a save touches: stock and average cost, lines, headers, payment records
// and supplier account rows. Each table's rows are joined by commas and the tables by " / ", so
// one string comparison checks that nothing moved.
QString state() {
    QStringList out;
    for (const char* sql :
         {"select wpbh||':'||kcsl||'@'||cbj from dzyhp order by wpbh",
          "select rkdh||'|'||wpbh||'|'||sl||'|'||rkid_bak from rkinfo order by rowid",
          "select rkdh||'|'||fkfs||'|'||yfje||'|'||yf||'|'||wfje||'|'||gysbh||'|'||jsr||'|'||rklx from rkd "
          "order by id",
          "select fkdh||'|'||fkje||'|'||gysbh||'|'||rkdh from gysyfkinfo order by id",
          "select gysbh||'|'||yfje||'|'||yf||'|'||wfje||'|'||ytje||'|'||yt||'|'||wtje from gysyfyt order by "
          "gysbh"})
        out << columnValues(DM->ADOC1(), QLatin1String(sql)).join(QLatin1Char(','));
    return out.join(QStringLiteral(" / "));
}

// Looks up a child combo box by object name; the form's widgets are reached only by name here.
QComboBox* combo(QWidget* w, const char* name) {
    return findWidget<QComboBox>(w, QLatin1String(name));
}
// Text of the named label, which is where the form shows derived values such as the supplier code
// and the amount paid.
QString label(QWidget* w, const char* name) {
    return findWidget<QLabel>(w, QLatin1String(name))->text();
}

// Two items, a supplier with an account row, a handler, an inbound type.
void seed(QSqlDatabase db) {
    // A1 starts with 10 in stock at an average cost of 50000 units (5.00), so ten more at 6
    // average to 55000; B1 starts empty.
    insertItem({QStringLiteral("A1"), QStringLiteral("纸"), QString(), 10, 0, 0, 50000});
    insertItem({QStringLiteral("B1"), QStringLiteral("笔"), QString(), 0});
    // G01 and G02 both have initials starting with J, so typing "j" matches several suppliers,
    // while "ygs" matches only G03.
    Sql::exec(db, QStringLiteral("insert into gyszl (bh, mc, pyjm) values ('G01', '甲公司', 'JGS'), "
                                 "('G02', '甲方', 'JF'), ('G03', '乙公司', 'YGS')"));
    // Only G01 has an account row, holding 10000 units (1.00) owing, which the expected sums build
    // on.
    Sql::exec(db, QStringLiteral("insert into gysyfyt values ('G01', '甲公司', 10000, 0, 10000, 0, 0, 0)"));
    // The handler's initials ZS let fillHeader type "zs" and expect the full name to be resolved.
    Sql::exec(db, QStringLiteral("insert into bgry (ygbh, ygxm, pyjm) values ('001', '张三', 'ZS')"));
    Sql::exec(db, QStringLiteral("insert into rklx_set (rklx) values ('购置')"));
}

// Lines of the open note, as the picker moves them.
void addLines(Tfrmdzyhp_rkdj& form, QList<std::tuple<const char*, qint64, const char*>> lines) {
    // Each tuple is code, quantity and unit price as text; the price goes through Money::fromText
    // so it is parsed like user input.
    for (const auto& [code, sl, dj] : lines) {
        NoteLine l;
        l.wpbh = QLatin1String(code);
        l.sl = sl;
        l.dj = Money::fromText(QLatin1String(dj));
        NoteLines::appendToBasket(LineKind::Inbound, l);
    }
    // The basket is moved under the form's key, i.e. the note number plus this computer's name, so
    // FormShow finds the lines as an interrupted entry.
    NoteLines::moveBasket(LineKind::Inbound, form.key());
    form.FormShow(); // the lines left under this number reappear
}

// The test never moves focus, so each box's exit handler is called by hand to run the resolution
// that leaving the box would trigger.
void fillHeader(Tfrmdzyhp_rkdj& form, const QString& supplier = QStringLiteral("甲公司")) {
    combo(&form, "Cmbgys")->setEditText(supplier);
    form.CmbgysExit();
    combo(&form, "Cmbjsr")->setEditText(QStringLiteral("zs"));
    form.CmbjsrExit();
}

// The partial payment dialog: types the amount and confirms.
std::function<int(QDialog*)> pay(const QString& amount) {
    // Handler for ModalRecorder: fills the amount, presses OK and returns the dialog's result as
    // the modal's exit code.
    return [amount](QDialog* d) {
        findWidget<QLineEdit>(d, QStringLiteral("Edtbenci"))->setText(amount);
        findWidget<QPushButton>(d, QStringLiteral("Btnok"))->click();
        return d->result();
    };
}
} // namespace

class TestInboundForm : public QObject {
    Q_OBJECT
  private slots:
    // Every note and payment number depends on the clock, so it is fixed before each test and
    // restored afterwards.
    void init() { Clock::setFixed(QDateTime(Day, QTime(9, 0))); }
    void cleanup() { Clock::reset(); }

    // "挂帐" with 30 paid on 100 through the form: the note holds 30 and 70,
    // one FK record of 30, the account +100/+30/+70; the form starts the
    // next note.
    void partialPaymentThroughTheForm() {
        TestDb t;
        seed(t.db());
        Tfrmdzyhp_rkdj form;
        // The number is RK, the date as yyyyMMdd and a four-digit sequence; 0001 because the seed
        // holds no notes.
        QCOMPARE(form.number(), QStringLiteral("RK202403050001"));
        QCOMPARE(label(&form, "Lblfkdh"), QStringLiteral("FK202403050001"));
        // Total due is 10 × 6 + 10 × 4 = 100.00.
        addLines(form, {{"A1", 10, "6"}, {"B1", 10, "4"}});
        QCOMPARE(form.grid()->rowCount(), 2);
        fillHeader(form);
        QCOMPARE(label(&form, "Lblgysbh"), QStringLiteral("G01"));
        QCOMPARE(combo(&form, "Cmbjsr")->currentText(), QStringLiteral("张三"));
        {
            // The recorder lives only in this block so that later modals, such as the save
            // confirmation, are not answered by pay().
            ModalRecorder modal(pay(QStringLiteral("30")));
            form.BtnzhifubufenClick();
            QCOMPARE(modal.opened, QStringList{QStringLiteral("frmdzyhp_rkdj_bfzf")});
        }
        // The confirmation states total, paid and remaining: 100.00 − 30.00 = 70.00.
        QVERIFY(t.messages().texts().contains(
            QStringLiteral("应付金额【100.00】元，本次实付〖30.00〗元，还有〖70.00〗元未付，是否确认？")));
        // A partial payment forces 挂帐 and locks the method so it cannot be switched back to cash.
        QCOMPARE(combo(&form, "Cmbfkfs")->currentText(), QStringLiteral("挂帐"));
        QVERIFY(!combo(&form, "Cmbfkfs")->isEnabled());
        QCOMPARE(label(&form, "Lblyifu"), QStringLiteral("30"));
        form.BtnSureClick();
        QCOMPARE(t.messages().lastText(), QStringLiteral("保存成功！如需要查询请通过入库单查询进入。"));
        // Line keys are the note number followed by this machine's name, so the expected text is
        // built at run time.
        const QString pc = GetLocalComputerName();
        QCOMPARE(state(), QStringLiteral("A1:20@55000,B1:10@40000 / RK202403050001|A1|10|RK202403050001%1,"
                                         "RK202403050001|B1|10|RK202403050001%1 / "
                                         "RK202403050001|挂帐|1000000|300000|700000|G01|张三|购置 / "
                                         "FK202403050001|300000|G01|RK202403050001 / "
                                         "G01|1010000|300000|710000|0|0|0")
                              .arg(pc));
        // Ready for the next note.
        QCOMPARE(form.number(), QStringLiteral("RK202403050002"));
        // After a successful save the form clears lines, unlocks the method and empties the
        // supplier for the next note.
        QCOMPARE(form.grid()->rowCount(), 0);
        QVERIFY(combo(&form, "Cmbfkfs")->isEnabled());
        QCOMPARE(combo(&form, "Cmbgys")->currentText(), QString());
    }

    // A failure at any step of the save rolls everything back; the form
    // keeps its entries and lines.
    void failureChangesNothing_data() {
        // Each row is the timing clause of a trigger that aborts one step of the save: the second
        // line's stock update, the header insert, the payment insert or the account update.
        QTest::addColumn<QString>("trigger");
        QTest::newRow("stock") << "before update on dzyhp when new.wpbh='B1'";
        QTest::newRow("header") << "before insert on rkd";
        QTest::newRow("payment") << "before insert on gysyfkinfo";
        QTest::newRow("account") << "before update on gysyfyt";
    }
    void failureChangesNothing() {
        QFETCH(QString, trigger);
        TestDb t;
        seed(t.db());
        Tfrmdzyhp_rkdj form;
        addLines(form, {{"A1", 10, "6"}, {"B1", 10, "4"}});
        fillHeader(form);
        {
            ModalRecorder modal(pay(QStringLiteral("30")));
            form.BtnzhifubufenClick();
        }
        // The trigger is created only after the partial payment dialog, so only the save meets it;
        // raise(abort) makes SQLite fail that statement with the given text.
        Sql::exec(
            t.db(),
            QStringLiteral("create trigger stop %1 begin select raise(abort, '磁盘已满'); end").arg(trigger));
        // Snapshot taken after all form entry, so any difference comes from the failed save alone.
        const QString before = state();
        form.BtnSureClick();
        // The database error text is shown to the user; QVERIFY2 prints the actual message if it
        // differs.
        QVERIFY2(t.messages().lastText().startsWith(QStringLiteral("磁盘已满")),
                 qPrintable(t.messages().lastText()));
        QCOMPARE(state(), before);
        // Lines, supplier code and the 30.00 partial payment must survive the failure so the user
        // can retry.
        QCOMPARE(form.grid()->rowCount(), 2);
        QCOMPARE(label(&form, "Lblgysbh"), QStringLiteral("G01"));
        QCOMPARE(form.partial().toText(), QStringLiteral("30.00"));
        // Once the obstacle is gone the same entries save.
        Sql::exec(t.db(), QStringLiteral("drop trigger stop"));
        // Saving again with the same form state must now succeed, proving the entries kept after
        // the failure are complete.
        form.BtnSureClick();
        QCOMPARE(t.messages().lastText(), QStringLiteral("保存成功！如需要查询请通过入库单查询进入。"));
    }

    // The checks of 完成, each stopping at the first failure.
    void checksInOrder_data() {
        // Each row fills just enough fields for the earlier checks to pass, so the named check is
        // the first one to fail.
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("lines");
        QTest::addColumn<QString>("message");
        // 丙 matches no supplier, so the supplier check fires before the empty handler is reached.
        QTest::newRow("unknown supplier")
            << "丙"
            << ""
            << "" << false << "没有该供应商的资料，请重新选择或先输入该供应商资料！";
        // An empty supplier passes (a note may have none), so the empty handler is the first
        // failure.
        QTest::newRow("handler") << ""
                                 << ""
                                 << "" << false << "请选择经手人！";
        QTest::newRow("type") << "甲公司"
                              << "张三"
                              << "" << false << "请选择入库类型！";
        // Empty supplier and filled handler and type leave only the missing lines to fail.
        QTest::newRow("lines") << ""
                               << "张三"
                               << "购置" << false << "表格内还没有选择入库明细物品！";
        // With every check passing, the last message is the confirmation question, which is
        // answered No.
        QTest::newRow("question") << ""
                                  << "张三"
                                  << "购置" << true
                                  << "物品入库单：RK202403050001，保存后将不能再修改，是否确认？";
    }
    void checksInOrder() {
        QFETCH(QString, supplier);
        QFETCH(QString, handler);
        QFETCH(QString, type);
        QFETCH(bool, lines);
        QFETCH(QString, message);
        TestDb t;
        seed(t.db());
        Tfrmdzyhp_rkdj form;
        // Only the last row has a line; one unit at 1.00 is enough for the line check.
        if (lines) addLines(form, {{"A1", 1, "1"}});
        combo(&form, "Cmbgys")->setEditText(supplier);
        form.CmbgysExit();
        combo(&form, "Cmbjsr")->setEditText(handler);
        // The type box has no exit handler call here; its edit text alone is checked on save.
        combo(&form, "Cmbrklx")->setEditText(type);
        // Cleared so lastText is the message from this save, not one raised while leaving the
        // supplier box.
        t.messages().clear();
        t.messages().answerNo();
        form.BtnSureClick();
        QCOMPARE(t.messages().lastText(), message);
        // No row may reach the header insert: either a check failed or the question was declined.
        QCOMPARE(columnValues(t.db(), QStringLiteral("select rkdh from rkd")), QStringList());
    }

    // Supplier resolution on leaving the box: none, one (by initials or the
    // whole name), several, a quote.
    void supplierResolution_data() {
        // typed is entered, text and code are what the box and code label should show after
        // leaving it, message the last message or empty.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        // Initials are matched regardless of case: ygs finds G03 by its initials YGS.
        QTest::newRow("initials") << "ygs"
                                  << "乙公司"
                                  << "G03"
                                  << "";
        QTest::newRow("whole name") << "甲方"
                                    << "甲方"
                                    << "G02"
                                    << "";
        // "j" matches the initials of both G01 and G02, so the box and code are emptied and the
        // user is sent to the picker.
        QTest::newRow("several") << "j"
                                 << ""
                                 << ""
                                 << "存在多个符合该条件的供应商记录，请使用\r\r后面的选择按钮具体选择！";
        QTest::newRow("none") << "丙公司"
                              << "丙公司"
                              << ""
                              << "没有该供应商的资料，请重新选择或先输入该供应商资料！";
        // "%" must be matched literally, not as a LIKE wildcard that would match every supplier.
        QTest::newRow("wildcard is text") << "%"
                                          << "%"
                                          << ""
                                          << "没有该供应商的资料，请重新选择或先输入该供应商资料！";
        // A quote is refused outright, leaving the text as typed.
        QTest::newRow("quote") << "甲'"
                               << "甲'"
                               << ""
                               << "供应商栏内数值里不能出现引号，否则无法快速查找！";
    }
    void supplierResolution() {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(QString, code);
        QFETCH(QString, message);
        TestDb t;
        seed(t.db());
        Tfrmdzyhp_rkdj form;
        // A stale code G99 is planted so every row shows whether the exit replaces or clears it.
        findWidget<QLabel>(&form, QStringLiteral("Lblgysbh"))->setText(QStringLiteral("G99"));
        combo(&form, "Cmbgys")->setEditText(typed);
        form.CmbgysExit();
        QCOMPARE(combo(&form, "Cmbgys")->currentText(), text);
        QCOMPARE(label(&form, "Lblgysbh"), code);
        QCOMPARE(t.messages().lastText(), message);
    }

    // The supplier typed over after its code was found, then saved with the
    // focus still in the box (its exit never runs): by 完成's button, by its
    // accelerator Alt+S and by the closing question's 是. Another supplier's
    // name is resolved to that supplier; a name of none or of several is
    // refused and nothing is written; G01 never stands beside another name.
    void supplierTypedOverBeforeSaving_data() {
        // path picks how the save is started while the supplier box still has focus: button, Alt+S
        // or the closing question.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved"); // gysbh|gysmc of the note; empty: refused
        QTest::addColumn<QString>("message");
        const QString unknown = QStringLiteral("没有该供应商的资料，请重新选择或先输入该供应商资料！");
        const QString saved = QStringLiteral("保存成功！如需要查询请通过入库单查询进入。");
        // Every supplier case is repeated for each of the three paths.
        for (const char* path : {"button", "accelerator", "closing"}) {
            QTest::addRow("%s: another supplier's name", path) << path << "乙公司"
                                                               << "G03|乙公司" << saved;
            QTest::addRow("%s: an unknown name", path) << path << "丙公司"
                                                       << "" << unknown;
            QTest::addRow("%s: initials of several", path)
                << path << "j"
                << ""
                << "存在多个符合该条件的供应商记录，请使用\r\r后面的选择按钮具体选择！";
            // A single space counts as emptied: the note saves with both code and name empty.
            QTest::addRow("%s: emptied", path) << path << " "
                                               << "|" << saved;
        }
    }
    void supplierTypedOverBeforeSaving() {
        QFETCH(QString, path);
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        QFETCH(QString, message);
        TestDb t;
        seed(t.db());
        Tfrmdzyhp_rkdj form;
        addLines(form, {{"A1", 2, "5"}});
        // G01 is resolved first, then overwritten without leaving the box, the case where the code
        // and name could disagree.
        fillHeader(form);
        QCOMPARE(label(&form, "Lblgysbh"), QStringLiteral("G01"));
        const QString before = state();
        // The messages are joined into the failure text so a mismatch shows everything the form
        // said.
        QVERIFY2(saveWithFocusIn(form, combo(&form, "Cmbgys"), typed, path, t.messages(), message),
                 qPrintable(t.messages().texts().join(u'/')));
        // Refused rows: no table changed, the form stayed open and the save question was never
        // asked.
        if (saved.isEmpty()) {
            QCOMPARE(state(), before);
            QVERIFY(form.isVisible());
            QVERIFY(!t.messages().texts().contains(
                QStringLiteral("物品入库单：RK202403050001，保存后将不能再修改，是否确认？")));
            return;
        }
        // The header's code and name must belong to one supplier.
        QCOMPARE(columnValues(t.db(), QStringLiteral("select gysbh||'|'||gysmc from rkd")),
                 QStringList{saved});
        const QString account =
            columnValues(t.db(),
                         QStringLiteral("select gysbh||'|'||yfje||'|'||yf from gysyfyt order by gysbh"))
                .join(u',');
        // G01's row is untouched; the resolved supplier's row holds the 10.
        QCOMPARE(account, saved.startsWith(QLatin1String("G03"))
                              ? QStringLiteral("G01|10000|0,G03|100000|100000")
                              : QStringLiteral("G01|10000|0"));
        // G01 must never be named on a payment record once its name has been replaced.
        QCOMPARE(Sql::count(t.db(), QStringLiteral("select count(*) from gysyfkinfo where gysbh='G01'")), 0);
    }

    // A new date draws new numbers and the listed lines follow the note.
    void linesFollowTheDate() {
        TestDb t;
        seed(t.db());
        Tfrmdzyhp_rkdj form;
        addLines(form, {{"A1", 2, "1"}});
        // Changing the date draws numbers of the new day; the lines already entered must move to
        // the new number.
        findWidget<QDateEdit>(&form, QStringLiteral("DTrkrq"))->setDate(QDate(2024, 3, 7));
        QCOMPARE(form.number(), QStringLiteral("RK202403070001"));
        QCOMPARE(label(&form, "Lblfkdh"), QStringLiteral("FK202403070001"));
        QCOMPARE(form.grid()->rowCount(), 1);
        // Both the line's note number and its key follow the new date.
        QCOMPARE(columnValues(t.db(), QStringLiteral("select rkid_bak from rkinfo")),
                 QStringList{QStringLiteral("RK202403070001") + GetLocalComputerName()});
    }

    // Partial payments: more than the total refused in the dialog; the total
    // to the fen (100 of 99.9999) makes it 现付 and pays all of it; deleting
    // the last line unlocks the settlement.
    void partialPaymentDialog() {
        TestDb t;
        seed(t.db());
        Tfrmdzyhp_rkdj form;
        // With no lines the dialog is not opened at all.
        form.BtnzhifubufenClick();
        QCOMPARE(t.messages().lastText(), QStringLiteral("还没有选择好要入库的商品！"));
        // 3 × 33.3333 = 99.9999, which the dialog shows as 100.00, rounded to the fen.
        addLines(form, {{"A1", 3, "33.3333"}});
        QStringList seen;
        {
            ModalRecorder modal([&](QDialog* d) {
                // The cast is needed to call the dialog's change and exit handlers directly, as
                // typing and leaving the field would.
                auto* dialog = static_cast<Tfrmdzyhp_rkdj_bfzf*>(d);
                auto* edit = findWidget<QLineEdit>(d, QStringLiteral("Edtbenci"));
                seen << findWidget<QLabel>(d, QStringLiteral("Lblyingfu"))->text();
                edit->setText(QStringLiteral("100.5"));
                // 100.00 − 100.5 gives the unpaid label −0.50.
                dialog->EdtbenciChange();
                seen << findWidget<QLabel>(d, QStringLiteral("Lblweifu"))->text();
                seen << (dialog->EdtbenciExit() ? QStringLiteral("accepted") : QStringLiteral("refused"));
                // The text falls back to the total to the fen, which settles it.
                seen << edit->text();
                findWidget<QPushButton>(d, QStringLiteral("Btnok"))->click();
                return d->result();
            });
            form.BtnzhifubufenClick();
        }
        // After the refusal the text becomes "100", the rounded total; paying it counts as the
        // whole 99.9999.
        QCOMPARE(seen, QStringList({"100.00", "-0.50", "refused", "100"}));
        QVERIFY(t.messages().texts().contains(QStringLiteral("本次实付金额不得大于应付金额！")));
        QCOMPARE(combo(&form, "Cmbfkfs")->currentText(), QStringLiteral("现付"));
        // The partial payment stored is the exact total, 999999 units, not the rounded 100.00.
        QCOMPARE(form.partial().units(), qint64(999999));
        // Yes answers the delete confirmation.
        t.messages().answerYes();
        // Removing the last line unlocks the payment method and resets the paid label to 0.
        form.BtnDeleteSPClick();
        QCOMPARE(form.grid()->rowCount(), 0);
        QVERIFY(combo(&form, "Cmbfkfs")->isEnabled());
        QCOMPARE(label(&form, "Lblyifu"), QStringLiteral("0"));
        // A payment of 0 leaves the note on account with nothing paid.
        addLines(form, {{"A1", 1, "5"}});
        {
            // An empty amount counts as 0, which still sets 挂帐.
            ModalRecorder modal(pay(QString()));
            form.BtnzhifubufenClick();
        }
        QCOMPARE(combo(&form, "Cmbfkfs")->currentText(), QStringLiteral("挂帐"));
        QVERIFY(form.partial().isZero());
    }

    // Closing with lines: Cancel stays, No deletes this note's lines (not
    // another computer's), Yes checks first and saves.
    void closing() {
        TestDb t;
        seed(t.db());
        // A line under the same note number but another computer's key; closing with No must leave
        // it alone.
        Sql::exec(t.db(), QStringLiteral("insert into rkinfo (rkdh, wpbh, sl, rkid_bak) values "
                                         "('RK202403050001', 'A1', 1, 'RK202403050001另一台')"));
        {
            Tfrmdzyhp_rkdj form;
            form.show();
            // A form without lines closes without a question.
            form.reject();
            QVERIFY(!form.isVisible());
        }
        {
            Tfrmdzyhp_rkdj form;
            addLines(form, {{"A1", 1, "1"}});
            form.show();
            // Cancel on the save question keeps the form open.
            t.messages().answer(QMessageBox::Cancel);
            form.reject();
            QVERIFY(form.isVisible());
            QCOMPARE(t.messages().lastText(), QStringLiteral("当前入库单据还未保存，是否要保存？"));
            // Yes, but no handler: the form stays.
            t.messages().answerYes();
            form.reject();
            QVERIFY(form.isVisible());
            QCOMPARE(t.messages().lastText(), QStringLiteral("请选择经手人！"));
            t.messages().answerNo();
            form.reject();
            QVERIFY(!form.isVisible());
        }
        // Only the other computer's line is left after No deleted this form's line.
        QCOMPARE(columnValues(t.db(), QStringLiteral("select rkid_bak from rkinfo")),
                 QStringList{QStringLiteral("RK202403050001另一台")});
        {
            Tfrmdzyhp_rkdj form;
            addLines(form, {{"A1", 1, "1"}});
            // An empty supplier is allowed, and the handler is set, so Yes and Yes save and close.
            fillHeader(form, QString());
            form.show();
            form.reject(); // Yes (save), Yes (confirm)
            QVERIFY(!form.isVisible());
        }
        // 0001 is taken by the other computer's line, so this note is 0002; one line of 1 × 1.00
        // is 10000 units, paid in cash.
        QCOMPARE(columnValues(t.db(), QStringLiteral("select rkdh||fkfs||yfje from rkd")),
                 QStringList{QStringLiteral("RK202403050002现付10000")});
    }

    // The new item and its first line in one step; an existing code writes
    // neither.
    void newItem() {
        TestDb t;
        seed(t.db());
        Tfrmdzyhp_rkdj form;
        QStringList opened;
        // The handler first tries "a1", expecting a clash with A1 and the error's caption, then
        // retries with C1 in the same dialog.
        ModalRecorder modal([&](QDialog* d) {
            opened << d->objectName();
            findWidget<QLineEdit>(d, QStringLiteral("Edtwpbh"))->setText(QStringLiteral("a1"));
            findWidget<QLineEdit>(d, QStringLiteral("Edtwpmc"))->setText(QStringLiteral("新纸"));
            findWidget<QPushButton>(d, QStringLiteral("BtnSave"))->click();
            // If the first save were accepted the caption would not be recorded and the expected
            // list would not match.
            if (d->result() == QDialog::Accepted) return d->result();
            opened << t.messages().last().caption;
            findWidget<QLineEdit>(d, QStringLiteral("Edtwpbh"))->setText(QStringLiteral("C1"));
            findWidget<QPushButton>(d, QStringLiteral("BtnSave"))->click();
            return d->result();
        });
        form.BtnAddNewClick();
        QCOMPARE(opened, QStringList({"frmdzyhp_rkdj_addwp", "编号重复"}));
        // The initials XZ are derived from the name; a new item starts with no stock and zero
        // cost.
        QCOMPARE(columnValues(t.db(), QStringLiteral("select wpbh||'|'||pyjm||'|'||kcsl||'|'||cbj from dzyhp "
                                                     "where wpmc='新纸'")),
                 QStringList{QStringLiteral("C1|XZ|0|0")});
        // Adding the item also adds one line of quantity 1 at price 0 to the note.
        QCOMPARE(form.grid()->rowCount(), 1);
        QCOMPARE(form.grid()->currentValue(QStringLiteral("sl")).toLongLong(), qint64(1));
        QCOMPARE(form.grid()->currentValue(QStringLiteral("dj")).toLongLong(), qint64(0));
    }

    // Printing before saving: the checks, then the preview with the memos.
    void printing() {
        TestDb t;
        seed(t.db());
        // Loads the compiled-in resources holding the report template copied next.
        Q_INIT_RESOURCE(templates);
        QVERIFY(QFile::copy(QStringLiteral(":/reports/rkd.rmf"),
                            PrintFromTemplate::templatePath(QStringLiteral("rkd"))));
        Tfrmdzyhp_rkdj form;
        QStringList printed;
        // Pages of every preview are collected as text; returning Rejected closes the preview
        // without printing.
        ModalRecorder modal([&](QDialog* d) {
            if (auto* p = qobject_cast<ReportPreview*>(d))
                for (int i = 0; i < p->prepared().pageCount(); ++i)
                    printed << p->prepared().texts(i);
            return int(QDialog::Rejected);
        });
        // Printing checks the handler before the lines.
        form.BtnPrintSPClick();
        QCOMPARE(t.messages().lastText(), QStringLiteral("请选择经手人！"));
        fillHeader(form);
        form.BtnPrintSPClick();
        QCOMPARE(t.messages().lastText(), QStringLiteral("表格内没有要打印的入库明细数据！"));
        // 1 × 1.005 rounds to 1.01, printed in words as 壹元零壹分.
        addLines(form, {{"A1", 1, "1.005"}});
        fillHeader(form);
        form.BtnPrintSPClick();
        QCOMPARE(modal.opened.size(), 1);
        QVERIFY2(printed.contains(QStringLiteral("壹元零壹分")), qPrintable(printed.join(u' ')));
        QVERIFY(printed.contains(QStringLiteral("RK202403050001")));
        QVERIFY(printed.contains(QStringLiteral("甲公司")));
        QVERIFY(printed.contains(QStringLiteral("0.00")));
        // Printing does not save the note.
        QCOMPARE(columnValues(t.db(), QStringLiteral("select count(*) from rkd")), QStringList{"0"});
        // Files copied from resources are read-only, so write permission is needed before removing
        // it.
        QFile::setPermissions(PrintFromTemplate::templatePath(QStringLiteral("rkd")),
                              QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(QFile::remove(PrintFromTemplate::templatePath(QStringLiteral("rkd"))));
        // Without the template the form reports the missing report file instead of opening a
        // preview.
        form.BtnPrintSPClick();
        QCOMPARE(t.messages().last().caption, QStringLiteral("报表文件丢失"));
    }
};

QTEST_MAIN(TestInboundForm)
#include "tst_inboundform.moc"
