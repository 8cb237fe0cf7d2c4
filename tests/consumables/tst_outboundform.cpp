// The outbound note form: issue and return mode switched by the supplier
// field and the picker, the completion checks in order, the partial refund
// dialog, the save through the form, printing before saving, the date
// change and the closing question.
#include "consumables/basketpicker.h"
#include "consumables/dzyhp_ckdj.h"
#include "consumables/gyszl.h"
#include "consumables/lineentry.h"
#include "consumables/notelines.h"
#include "consumables/partialsettle.h"
#include "db/clock.h"
#include "db/kvdata.h"
#include "db/sql.h"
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

// Q_INIT_RESOURCE must be called outside any namespace, so this sits above the anonymous one. It
// makes ":/reports/ckd.rmf" readable for the print test.
static void initTemplates() {
    Q_INIT_RESOURCE(templates);
}

namespace {
// The clock is fixed to this day in init, and every note number is drawn from it: CK202403050001
// is CK, then 20240305, then sequence 0001.
const QDate Day(2024, 3, 5);

// Writes straight through DM->ADOC1() with bound values, so names containing quotes need no
// escaping. pyjm holds the initials that typed supplier text is matched against.
void addSupplier(const char* bh, const char* mc, const char* pyjm) {
    Sql::exec(DM->ADOC1(), QStringLiteral("insert into gyszl (bh, mc, pyjm) values (?, ?, ?)"),
              {QString::fromUtf8(bh), QString::fromUtf8(mc), QString::fromUtf8(pyjm)});
}
// Two whose initials start with J, one by YGS.
void addThreeSuppliers() {
    addSupplier("G01", "甲公司", "JGS");
    addSupplier("G02", "甲方", "JF");
    addSupplier("G03", "乙公司", "YGS");
}
// A pending line of the form's note, as the picker leaves it.
void addLine(Tfrmdzyhp_ckdj& form, const QString& wpbh, qint64 sl, const char* dj) {
    // Amounts are stored scaled by 10000. A price of "5" and a quantity of 2 give zje (5 × 2 = 10)
    // as 100000.
    const Money price = Money::fromText(QLatin1String(dj));
    Sql::exec(DM->ADOC1(),
              QStringLiteral("insert into ckinfo (ckdh, wpbh, wpmc, ggxh, dw, dj, sl, zje, ckid_bak) "
                             "values (?, ?, '纸', '', '张', ?, ?, ?, ?)"),
              {form.number(), wpbh, price.toDb(), sl, (price * sl).toDb(), form.lineKey()});
    // The insert bypasses the form, so the grid must be reloaded for the line to count. ckid_bak
    // set to lineKey() is what ties the row to this form's pending note.
    form.reloadLines();
}
// Looks a widget up by its object name, so renaming a control in the form breaks these tests.
QComboBox* combo(QWidget* form, const char* name) {
    return findWidget<QComboBox>(form, QLatin1String(name));
}
// The state of the mode's controls.
QString mode(Tfrmdzyhp_ckdj& form) {
    // Reduces the mode to one comparable string: person label, the enabled states of the refund
    // kind, partial button, department box and department picker, then the supplier code and shown
    // text. Issue mode reads "领 用 人|-|-|dept|deptpicker||".
    return QStringList{findWidget<QLabel>(&form, "Label7")->text(),
                       combo(&form, "Cmbtkfs")->isEnabled() ? "tkfs" : "-",
                       findWidget<QPushButton>(&form, "Btnbufentuikuan")->isEnabled() ? "partial" : "-",
                       combo(&form, "Cmblybm")->isEnabled() ? "dept" : "-",
                       findWidget<QPushButton>(&form, "BtnSelectbm")->isEnabled() ? "deptpicker" : "-",
                       form.supplierCode(),
                       combo(&form, "Cmbgys")->currentText()}
        .join(QLatin1Char('|'));
}
// Fills the person, the outbound type and the department, which are the entries completion and
// printing check in issue mode.
void fillIssue(Tfrmdzyhp_ckdj& form) {
    combo(&form, "Cmblyr_or_jsr")->setEditText(QStringLiteral("张三"));
    combo(&form, "Cmbcklx")->setEditText(QStringLiteral("领用"));
    combo(&form, "Cmblybm")->setEditText(QStringLiteral("办公室"));
}
// Calls the exit handler by hand, because setEditText moves no focus and the supplier lookup runs
// only in that handler.
void resolve(Tfrmdzyhp_ckdj& form, const QString& typed) {
    combo(&form, "Cmbgys")->setEditText(typed);
    form.CmbgysExit();
}
} // namespace

class TestOutboundForm : public QObject {
    Q_OBJECT
  private slots:
    // Nine o'clock on Day keeps note numbers predictable. cleanup restores the clock so later
    // tests do not inherit it.
    void init() { Clock::setFixed(QDateTime(Day, QTime(9, 0))); }
    void cleanup() { Clock::reset(); }

    void modeSwitching_data() {
        QTest::addColumn<bool>("fromReturn");
        QTest::addColumn<QString>("typed"); // "picker": chosen in the supplier list
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("message");
        // The signature of a fresh form, which every row ending in issue mode compares against.
        const QString issue = QStringLiteral("领 用 人|-|-|dept|deptpicker||");
        // YGS matches only G03. That switches to return mode: the refund kind and partial button
        // become enabled and both department controls are disabled.
        QTest::newRow("initials of one supplier") << false << "YGS"
                                                  << "经 手 人|tkfs|partial|-|-|G03|乙公司"
                                                  << "";
        QTest::newRow("whole name") << false << "甲方"
                                    << "经 手 人|tkfs|partial|-|-|G02|甲方"
                                    << "";
        QTest::newRow("picker") << false << "picker"
                                << "经 手 人|tkfs|partial|-|-|G01|甲公司"
                                << "";
        // Empty text after a return goes back to issue mode with code and name both blank.
        QTest::newRow("emptied after a return") << true << "" << issue << "";
        // "J" matches both G01 (JGS) and G02 (JF). The form goes back to issue and clears the text
        // rather than guessing.
        QTest::newRow("several after a return: issue again, field cleared")
            << true << "J" << issue << "存在多个符合该条件的供应商记录，请使用\r\r后面的选择按钮具体选择！";
        // With no match the return mode stays, but its supplier code is emptied while the typed
        // name remains shown.
        QTest::newRow("no match after a return: mode kept, code cleared, name kept")
            << true << "丙"
            << "经 手 人|tkfs|partial|-|-||丙"
            << "没有该供应商的资料，请重新选择或先输入该供应商资料！";
        // A quote is refused before any lookup, leaving issue mode and the typed text untouched.
        QTest::newRow("quote refused") << false << "甲'"
                                       << "领 用 人|-|-|dept|deptpicker||甲'"
                                       << "供应商栏内数值里不能出现引号，否则无法快速定位！";
    }
    void modeSwitching() {
        QFETCH(bool, fromReturn);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QFETCH(QString, message);
        TestDb t;
        addThreeSuppliers();
        Tfrmdzyhp_ckdj form;
        // Checks the starting state first, so each row's result is known to come from the step
        // under test.
        QCOMPARE(mode(form), QStringLiteral("领 用 人|-|-|dept|deptpicker||"));
        // A department is entered so the return row can show that entering return mode clears it.
        combo(&form, "Cmblybm")->setEditText(QStringLiteral("办公室"));
        if (fromReturn) {
            resolve(form, QStringLiteral("YGS"));
            QCOMPARE(combo(&form, "Cmblybm")->currentText(), QString());
        }
        // Drops the messages of the setup so only those of the tested step are compared.
        t.messages().clear();
        if (typed == QLatin1String("picker")) {
            // The recorder calls this for each modal dialog opened. It picks row 0 of the supplier
            // list, which the expected row gives as G01, and accepts.
            ModalRecorder modal([](QDialog* d) {
                auto* picker = qobject_cast<Tfrmgyszl*>(d);
                picker->grid()->setCurrentRow(0);
                picker->TBtnChoiceClick();
                return int(QDialog::Accepted);
            });
            form.BtnSelectGysClick();
            // Exactly one dialog must open, identified by its object name.
            QCOMPARE(modal.opened, QStringList{"frmgyszl"});
        } else {
            resolve(form, typed);
        }
        QCOMPARE(mode(form), expected);
        // An empty message column means the step must show no message at all.
        QCOMPARE(t.messages().texts(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    // The checks of 完成 in order; each stops at the first failure and
    // writes nothing.
    void completionChecks_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        // Each setup is a comma list of flags tested with contains, so "return,noperson" combines
        // two steps.
        QTest::newRow("typed supplier unresolved") << "unresolved"
                                                   << "没有该供应商的资料，请重新选择或先输入该供应商资料！";
        QTest::newRow("issue without a receiving person") << "noperson"
                                                          << "请选择领用人！";
        QTest::newRow("return without a handler") << "return,noperson"
                                                  << "请选择经手人！";
        QTest::newRow("no type") << "notype"
                                 << "请选择出库类型！";
        QTest::newRow("no lines") << "nolines"
                                  << "表格内还没有选择出库明细物品！";
        QTest::newRow("partial refund above the total") << "return,partial"
                                                        << "部分退款金额不能大于总应退金额！";
        // With answerNo the confirmation is declined. That question, naming the note number, is
        // then the first and deciding message.
        QTest::newRow("declined confirmation")
            << "no"
            << "物品出库单：CK202403050001，保存后将不能再修改，是否确认？";
    }
    void completionChecks() {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        TestDb t;
        addSupplier("G01", "甲公司", "JGS");
        insertItem({QStringLiteral("A1"), QStringLiteral("纸"), QString(), 10});
        Tfrmdzyhp_ckdj form;
        fillIssue(form);
        // Return comes first so "noperson" then tests the handler check. "unresolved" types a name
        // matching no supplier.
        if (setup.contains(QLatin1String("return"))) resolve(form, QStringLiteral("JGS"));
        if (setup.contains(QLatin1String("unresolved"))) resolve(form, QStringLiteral("丙"));
        // A single space must still count as no person, so the check has to ignore blanks.
        if (setup.contains(QLatin1String("noperson")))
            combo(&form, "Cmblyr_or_jsr")->setEditText(QStringLiteral(" "));
        if (setup.contains(QLatin1String("notype"))) combo(&form, "Cmbcklx")->setEditText(QString());
        // Every row except "nolines" gets 2 × 5 = 10, which the partial row's refund of 8 sits
        // under.
        if (!setup.contains(QLatin1String("nolines"))) addLine(form, QStringLiteral("A1"), 2, "5");
        if (setup.contains(QLatin1String("partial"))) {
            // 8 refunded of 10, then the lines fall to 5.
            ModalRecorder modal([](QDialog* d) {
                findWidget<QLineEdit>(d, "Edtbenci")->setText(QStringLiteral("8"));
                findWidget<QPushButton>(d, "Btnok")->click();
                return d->result();
            });
            form.BtnbufentuikuanClick();
            QCOMPARE(form.partialRefund(), Money::fromInt(8));
            // Quantity 1 and zje 50000 make the lines total 5, below the 8 already refunded, so
            // the save must refuse.
            Sql::exec(t.db(), QStringLiteral("update ckinfo set sl=1, zje=50000"));
            form.reloadLines();
        }
        // Presets the reply for the next question the form asks.
        if (setup == QLatin1String("no")) t.messages().answerNo();
        t.messages().clear();
        QStringList dialogs;
        {
            ModalRecorder modal;
            form.BtnSureClick();
            dialogs = modal.opened;
        }
        // Only the first message is compared, since each check stops the save at the first
        // failure.
        QVERIFY(!t.messages().messages.isEmpty());
        QCOMPARE(t.messages().messages.first().text, message);
        // Only in the partial case does the save open the partial refund dialog, under the name
        // frmdzyhp_ckdj_bftk.
        QCOMPARE(dialogs, setup.contains(QLatin1String("partial")) ? QStringList{"frmdzyhp_ckdj_bftk"}
                                                                   : QStringList());
        // No note header written and stock still 10 show the refused save left the database
        // unchanged.
        QCOMPARE(Sql::count(t.db(), QStringLiteral("select count(*) from ckd")), 0);
        QCOMPARE(columnValues(t.db(), QStringLiteral("select kcsl from dzyhp")), QStringList{"10"});
    }

    // The supplier typed over (a return: after its code was found; an issue:
    // never resolved), then saved with the focus still in the box (its exit
    // never runs): by 完成's button, by its accelerator Alt+S and by the
    // closing question's 是. Another supplier's name becomes a return to that
    // supplier; a name of none or of several is refused and nothing is
    // written; G01 never stands beside another name.
    void supplierTypedOverBeforeSaving_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("fromReturn");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved"); // gysbh|gysmc|lyr|jsr of the note; empty: refused
        QTest::addColumn<QString>("message");
        const QString unknown = QStringLiteral("没有该供应商的资料，请重新选择或先输入该供应商资料！");
        const QString saved = QStringLiteral("保存成功！如要查询请通过出库单查询进入。");
        // Three paths, each with three rows per mode plus an emptied return, give 21 rows.
        for (const char* path : {"button", "accelerator", "closing"}) {
            for (const bool fromReturn : {true, false}) {
                const char* mode = fromReturn ? "return" : "issue";
                // G03|乙公司||张三 means the note saved as a return: no receiving person, 张三 as
                // handler.
                QTest::addRow("%s, %s: another supplier's name", path, mode) << path << fromReturn << "乙公司"
                                                                             << "G03|乙公司||张三" << saved;
                QTest::addRow("%s, %s: an unknown name", path, mode) << path << fromReturn << "丙公司"
                                                                     << "" << unknown;
                // A lower-case "j" must still hit both J suppliers, so initials match regardless
                // of case.
                QTest::addRow("%s, %s: initials of several", path, mode)
                    << path << fromReturn << "j"
                    << ""
                    << "存在多个符合该条件的供应商记录，请使用\r\r后面的选择按钮具体选择！";
            }
            // Emptying a return saves an issue: supplier blank, 张三 as receiving person, handler
            // blank.
            QTest::addRow("%s, return: emptied", path) << path << true << ""
                                                       << "||张三|" << saved;
        }
    }
    void supplierTypedOverBeforeSaving() {
        QFETCH(QString, path);
        QFETCH(bool, fromReturn);
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        QFETCH(QString, message);
        TestDb t;
        addThreeSuppliers();
        insertItem({QStringLiteral("A1"), QStringLiteral("纸"), QString(), 10});
        Tfrmdzyhp_ckdj form;
        fillIssue(form);
        if (fromReturn) {
            resolve(form, QStringLiteral("JGS"));
            // Confirms return mode is set before the supplier is typed over.
            QCOMPARE(form.supplierCode(), QStringLiteral("G01"));
        }
        addLine(form, QStringLiteral("A1"), 2, "5");
        // The helper types over the supplier with the focus kept in its box and saves by the given
        // path. On failure every message shown is printed, joined by '/'.
        QVERIFY2(saveWithFocusIn(form, combo(&form, "Cmbgys"), typed, path, t.messages(), message),
                 qPrintable(t.messages().texts().join(u'/')));
        // Joins the note header, any refund record and any supplier account row into one string,
        // each tagged by its table.
        const QString written =
            columnValues(t.db(),
                         QStringLiteral("select 'ckd:'||ifnull(gysbh,'')||'|'||ifnull(gysmc,'')||'|'||"
                                        "ifnull(lyr,'')||'|'||ifnull(jsr,'') from ckd "
                                        "union all select 'tk:'||gysbh||'|'||tkje from gysytkinfo "
                                        "union all select 'account:'||gysbh||'|'||ytje from gysyfyt"))
                .join(u',');
        // A refused save must write none of the three tables, keep stock at 10 and leave the form
        // open even on the closing path.
        if (saved.isEmpty()) {
            QCOMPARE(written, QString());
            QCOMPARE(columnValues(t.db(), QStringLiteral("select kcsl from dzyhp")), QStringList{"10"});
            QVERIFY(form.isVisible());
            return;
        }
        // A return to G03 also writes a refund record and an account row of 10 (100000). An issue
        // writes only the header.
        QCOMPARE(written, saved.startsWith(QLatin1String("G03"))
                              ? QStringLiteral("ckd:%1,tk:G03|100000,account:G03|100000").arg(saved)
                              : QStringLiteral("ckd:%1").arg(saved));
        // 10 in stock less 2 taken is 8.
        QCOMPARE(columnValues(t.db(), QStringLiteral("select kcsl from dzyhp")), QStringList{"8"});
    }

    // A return to a supplier without an account row: "现付" of 100 creates
    // the row with 100 to refund and 100 refunded, with one TK record; the
    // form starts the next note in issue mode.
    void returnCashThroughTheForm() {
        TestDb t;
        addSupplier("G01", "甲公司", "JGS");
        insertItem({QStringLiteral("A1"), QStringLiteral("纸"), QString(), 10});
        Tfrmdzyhp_ckdj form;
        fillIssue(form);
        // The whole name resolves G01 as well as initials do, entering return mode.
        resolve(form, QStringLiteral("甲公司"));
        // 4 × 25 = 100, stored as 1000000.
        addLine(form, QStringLiteral("A1"), 4, "25");
        // The refund number shares the note's date and sequence.
        QCOMPARE(form.number(), QStringLiteral("CK202403050001"));
        QCOMPARE(form.refundNumber(), QStringLiteral("TK202403050001"));
        form.BtnSureClick();
        // The confirmation is answered so the save goes through, as the success message after it
        // shows.
        QCOMPARE(t.messages().texts(),
                 (QStringList{"物品出库单：CK202403050001，保存后将不能再修改，是否确认？",
                              "保存成功！如要查询请通过出库单查询进入。"}));
        // Cash refunds everything: due and refunded both 1000000 (100), nothing left.
        QCOMPARE(
            columnValues(t.db(), QStringLiteral("select gysbh||'|'||ytje||'|'||yt||'|'||wtje from gysyfyt")),
            QStringList{"G01|1000000|1000000|0"});
        QCOMPARE(columnValues(t.db(),
                              QStringLiteral("select tkdh||'|'||tkje||'|'||jsr||'|'||ckdh from gysytkinfo")),
                 QStringList{"TK202403050001|1000000|张三|CK202403050001"});
        // The default refund kind is 现付. In a return the person typed goes to jsr, while lybm and
        // lyr stay empty.
        QCOMPARE(columnValues(t.db(), QStringLiteral("select tkfs||'|'||lybm||'|'||jsr||'|'||lyr from ckd")),
                 QStringList{"现付||张三|"});
        // 10 less the 4 returned.
        QCOMPARE(columnValues(t.db(), QStringLiteral("select kcsl from dzyhp")), QStringList{"6"});
        // After saving, the form draws the next sequence, clears its lines and falls back to issue
        // mode.
        QCOMPARE(form.number(), QStringLiteral("CK202403050002"));
        QVERIFY(form.lines()->isEmpty());
        QCOMPARE(mode(form), QStringLiteral("领 用 人|-|-|dept|deptpicker||"));
    }

    // The partial refund dialog: above the amount due is refused and reset
    // to it, more than two decimals refused; 30.01 of 100 makes the note
    // "挂帐" and locks the kind; the saved note and its refund record carry
    // 30.01.
    void partialRefund() {
        TestDb t;
        addSupplier("G01", "甲公司", "JGS");
        insertItem({QStringLiteral("A1"), QStringLiteral("纸"), QString(), 10});
        Tfrmdzyhp_ckdj form;
        fillIssue(form);
        resolve(form, QStringLiteral("JGS"));
        // With no lines the dialog is refused by a message before it opens.
        form.BtnbufentuikuanClick();
        QCOMPARE(t.messages().lastText(), QStringLiteral("还没有选择好要出库的商品！"));
        addLine(form, QStringLiteral("A1"), 4, "25");
        t.messages().clear();
        QString shownLeft;
        ModalRecorder modal([&](QDialog* d) {
            auto* now = findWidget<QLineEdit>(d, "Edtbenci");
            auto* dialog = qobject_cast<TPartialSettleDialog*>(d);
            // 100.5 exceeds the 100 due, so the exit must reset the field to 100. Otherwise the
            // dialog is rejected and the later checks fail.
            now->setText(QStringLiteral("100.5"));
            dialog->EdtbenciExit();
            if (now->text() != QLatin1String("100")) return int(QDialog::Rejected);
            now->setText(QStringLiteral("30.001"));
            // The exit's result is read as acceptance, so three decimals must make it return
            // false.
            if (dialog->EdtbenciExit()) return int(QDialog::Rejected);
            now->setText(QStringLiteral("30.01"));
            // The remainder shown before confirming is 100 − 30.01 = 69.99.
            shownLeft = findWidget<QLabel>(d, "Lblweitui")->text();
            findWidget<QPushButton>(d, "Btnok")->click();
            return d->result();
        });
        form.BtnbufentuikuanClick();
        QCOMPARE(shownLeft, QStringLiteral("69.99"));
        QCOMPARE(t.messages().texts(),
                 (QStringList{"本次实退金额不得大于应退金额！", "输入的金额最多保留两位小数！请检查。",
                              "应退金额【100.00】元，本次实退〖30.01〗元，还有〖69.99〗元未退，是否确认？"}));
        QCOMPARE(form.partialRefund(), Money::fromText(QStringLiteral("30.01")));
        // A partial refund turns the kind into 挂帐 and disables the box so it cannot be changed
        // back.
        QCOMPARE(combo(&form, "Cmbtkfs")->currentText(), QStringLiteral("挂帐"));
        QVERIFY(!combo(&form, "Cmbtkfs")->isEnabled());
        form.BtnSureClick();
        // Due 100, refunded 30.01, left 69.99, each scaled by 10000.
        QCOMPARE(columnValues(t.db(), QStringLiteral("select tkfs||'|'||ytje||'|'||yt||'|'||wtje from ckd")),
                 QStringList{"挂帐|1000000|300100|699900"});
        QCOMPARE(columnValues(t.db(), QStringLiteral("select tkje from gysytkinfo")), QStringList{"300100"});
    }

    // A change of date draws new CK and TK numbers; the pending lines follow.
    void dateChangeRekeysLines() {
        TestDb t;
        insertItem({QStringLiteral("A1"), QStringLiteral("纸"), QString(), 10});
        Tfrmdzyhp_ckdj form;
        // The line is written under the old day's key before the date changes.
        addLine(form, QStringLiteral("A1"), 1, "1");
        // Setting the date fires the form's change handler, which draws numbers for 9 March.
        findWidget<QDateEdit>(&form, "DTckrq")->setDate(QDate(2024, 3, 9));
        QCOMPARE(form.number(), QStringLiteral("CK202403090001"));
        QCOMPARE(form.refundNumber(), QStringLiteral("TK202403090001"));
        QCOMPARE(form.lines()->rowCount(), 1);
        // The pending line's ckdh moved to the new note number, so the line still belongs to the
        // note.
        QCOMPARE(columnValues(t.db(), QStringLiteral("select ckdh from ckinfo")),
                 QStringList{"CK202403090001"});
    }

    // Printing checks the entries before the template; the refund memos show
    // only for a return.
    void print_data() {
        QTest::addColumn<bool>("isReturn");
        QTest::newRow("issue") << false;
        QTest::newRow("return") << true;
    }
    void print() {
        QFETCH(bool, isReturn);
        TestDb t;
        // Registers the resource so the template can be copied in later.
        initTemplates();
        addSupplier("G01", "甲公司", "JGS");
        insertItem({QStringLiteral("A1"), QStringLiteral("纸"), QString(), 10});
        Tfrmdzyhp_ckdj form;
        form.BtnPrintSPClick();
        // The person check comes before any line or template check.
        QCOMPARE(t.messages().lastText(), QStringLiteral("请选择领用人！"));
        fillIssue(form);
        if (isReturn) resolve(form, QStringLiteral("JGS"));
        form.BtnPrintSPClick();
        QCOMPARE(t.messages().lastText(), QStringLiteral("表格内没有要打印的出库明细数据！"));
        // 4 × 25.5 = 102, which the template prints in words as 壹佰零贰元整.
        addLine(form, QStringLiteral("A1"), 4, "25.5");
        form.BtnPrintSPClick();
        // The template is looked up at templatePath, which holds nothing yet.
        QCOMPARE(t.messages().lastText(),
                 QStringLiteral("找不到报表文件“ckd.rmf”，重新安装软件可能会解决问题。"));
        QVERIFY(QFile::copy(QStringLiteral(":/reports/ckd.rmf"), PrintFromTemplate::templatePath("ckd")));
        QStringList printed;
        // Collects the text of every prepared page, then rejects the preview so nothing is
        // printed.
        ModalRecorder modal([&](QDialog* d) {
            if (auto* p = qobject_cast<ReportPreview*>(d))
                for (int i = 0; i < p->prepared().pageCount(); ++i)
                    printed << p->prepared().texts(i);
            return int(QDialog::Rejected);
        });
        form.BtnPrintSPClick();
        QCOMPARE(modal.opened.size(), 1);
        QVERIFY(printed.contains(QStringLiteral("CK202403050001")));
        QVERIFY(printed.contains(QStringLiteral("壹佰零贰元整")));
        // The supplier name prints only on a return, the department only on an issue.
        QCOMPARE(printed.contains(QStringLiteral("甲公司")), isReturn);
        QCOMPARE(printed.contains(QStringLiteral("办公室")), !isReturn);
        QCOMPARE(printed.contains(QStringLiteral("退款方式：")), isReturn);
        // Printing writes no note header.
        QCOMPARE(Sql::count(t.db(), QStringLiteral("select count(*) from ckd")), 0);
    }

    // Closing with pending lines asks: Cancel stays, No deletes the lines,
    // Yes checks and saves.
    void closingQuestion_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("withPerson");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("notes");
        // Columns are: answer, person filled, form closed, ckinfo rows left, ckd rows written.
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << true << false << 1 << 0;
        QTest::newRow("no deletes the lines") << int(QMessageBox::No) << true << true << 0 << 0;
        // Without a person, Yes runs the completion checks, which fail and keep the form open with
        // its line.
        QTest::newRow("yes without a person stays open") << int(QMessageBox::Yes) << false << false << 1 << 0;
        QTest::newRow("yes saves") << int(QMessageBox::Yes) << true << true << 1 << 1;
    }
    void closingQuestion() {
        QFETCH(int, answer);
        QFETCH(bool, withPerson);
        QFETCH(bool, closed);
        QFETCH(int, lines);
        QFETCH(int, notes);
        TestDb t;
        insertItem({QStringLiteral("A1"), QStringLiteral("纸"), QString(), 10});
        Tfrmdzyhp_ckdj form;
        // Shown so that isVisible tells whether closing actually happened.
        form.show();
        fillIssue(form);
        if (!withPerson) combo(&form, "Cmblyr_or_jsr")->setEditText(QString());
        addLine(form, QStringLiteral("A1"), 1, "1");
        // Presets the reply to the closing question.
        t.messages().answer(QMessageBox::StandardButton(answer));
        // reject is the close path that asks about the unsaved note.
        form.reject();
        QCOMPARE(t.messages().messages.first().text, QStringLiteral("当前出库单据还未保存，是否要保存？"));
        QCOMPARE(form.isVisible(), !closed);
        QCOMPARE(Sql::count(t.db(), QStringLiteral("select count(*) from ckinfo")), lines);
        QCOMPARE(Sql::count(t.db(), QStringLiteral("select count(*) from ckd")), notes);
    }

    // Stock 10, 4 in the basket and 3 on this note: editing the basket row of
    // 4 offers 7; a pick offers 3, refuses 4 and takes 3; an item without
    // stock is refused; 确定 moves the basket into the note's lines; 修改明细
    // of a line of 3 then offers 10 + 3 − (3 + 4 + 3) = 3.
    void outboundPicking() {
        TestDb t;
        insertItem({QStringLiteral("A1"), QStringLiteral("纸"), QString(), 10});
        // B2 has no stock, so picking it must be refused.
        insertItem({QStringLiteral("B2"), QStringLiteral("笔"), QString(), 0});
        Tfrmdzyhp_ckdj form;
        // Three on this note, counted against the stock offered.
        addLine(form, QStringLiteral("A1"), 3, "2");
        NoteLine four;
        four.wpbh = QStringLiteral("A1");
        four.sl = 4;
        // A basket row of 4 is put in directly. The basket is kept per LineKind and is read by the
        // picker.
        NoteLines::appendToBasket(LineKind::Outbound, four);
        QStringList offered;
        QStringList refusals;
        ModalRecorder modal([&](QDialog* d) {
            if (auto* picker = qobject_cast<TBasketPicker*>(d)) {
                picker->basketGrid()->setCurrentRow(0);
                // Editing the basket row of 4 offers 10 − 3 = 7, its own 4 excluded. The line
                // dialog is rejected for an edit, so the row stays 4.
                picker->SubMenu_EditClick(); // the row of 4
                DataGrid* items = picker->itemGrid();
                items->setCurrentRow(1); // B2, no stock
                picker->SubMenu_SelectClick();
                items->setCurrentRow(0);
                // A new pick offers 10 − 3 − 4 = 3, so 4 is refused and 3 accepted.
                picker->SubMenu_SelectClick(); // A1: 4 refused, then 3 taken
                picker->BtnokClick();
                return d->result();
            }
            // Line-entry dialogs open from inside the picker's handling and reach this same
            // callback. Their offered stock is recorded for each.
            auto* line = qobject_cast<TLineEntryDialog*>(d);
            offered << findWidget<QLineEdit>(d, "Edtdqkc")->text();
            if (line->target() == LineTarget::NewBasketRow) {
                findWidget<QLineEdit>(d, "Edtsl")->setText(QStringLiteral("4"));
                findWidget<QPushButton>(d, "Btnok")->click();
                refusals << t.messages().lastText();
                findWidget<QLineEdit>(d, "Edtsl")->setText(QStringLiteral("3"));
                findWidget<QPushButton>(d, "Btnok")->click();
                return d->result();
            }
            return int(QDialog::Rejected);
        });
        form.BtnAddSPClick();
        QCOMPARE(t.messages().texts().first(), QStringLiteral("“笔”没有库存了，不能再出库！"));
        QCOMPARE(refusals, QStringList{"出库数量不能大于库存数量！"});
        QCOMPARE(offered, (QStringList{"7", "3"}));
        // Rows under this note's key in insertion order: the note's 3, the basket's 4 and the new
        // 3.
        QCOMPARE(columnValues(t.db(), QStringLiteral("select sl from ckinfo where ckid_bak=? order by rowid"),
                              {form.lineKey()}),
                 (QStringList{"3", "4", "3"}));
        // After OK the basket is empty and all three rows are the note's lines.
        QCOMPARE(NoteLines::basketCount(LineKind::Outbound), 0);
        QCOMPARE(form.lines()->rowCount(), 3);
        offered.clear();
        form.lines()->setCurrentRow(0);
        form.BtnEdtSPClick();
        QCOMPARE(offered, QStringList{"3"});
    }
};

// QTEST_MAIN supplies main. The moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestOutboundForm)
#include "tst_outboundform.moc"
