// The note lists: the lower grid follows the current note; payments and
// refunds from the lists with their checks in order; deletion from the
// lists; the one-criterion search; the printouts' checks and memos.
#include "consumables/dzyhp_ckinfo.h"
#include "consumables/dzyhp_pdinfo.h"
#include "consumables/dzyhp_rkinfo.h"
#include "consumables/ghsyfk_fk.h"
#include "consumables/gysyfk.h"
#include "consumables/notehistory.h"
#include "consumables/notesearch.h"
#include "db/clock.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "fixture.h"
#include "items.h"
#include "reports/reportpreview.h"
#include "reports/templateregistry.h"
#include "widgets/datagrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTableView>
#include <QToolButton>

namespace {
// Parses the amount literals that the helpers below store through toDb.
Money money(const char* text) {
    return Money::fromText(QLatin1String(text));
}

// Inserts one inbound header and one rkinfo line per name. Each line is item 'A', quantity 1 at dj
// 10000, so n lines total n yuan whatever the header states. The supplier name 甲公司 is set only
// when a supplier code is given; handler 张三 and operator 王五 are fixed.
void inbound(const char* rkdh, const char* date, const char* gysbh, const char* fkfs, const char* total,
             const char* paid, const char* unpaid, const QStringList& lines) {
    Sql::exec(
        DM->ADOC1(),
        QStringLiteral("insert into rkd (rkdh, rkrq, gysbh, gysmc, fkfs, rklx, yfje, yf, wfje, jsr, czy, bz) "
                       "values (?, ?, ?, ?, ?, '购置', ?, ?, ?, '张三', '王五', '')"),
        {QLatin1String(rkdh), QLatin1String(date), QLatin1String(gysbh),
         QLatin1String(gysbh).isEmpty() ? QString() : QStringLiteral("甲公司"), QString::fromUtf8(fkfs),
         money(total).toDb(), money(paid).toDb(), money(unpaid).toDb()});
    for (const QString& name : lines)
        Sql::exec(DM->ADOC1(),
                  QStringLiteral("insert into rkinfo (rkdh, wpbh, wpmc, ggxh, dw, dj, sl, zje, rkid_bak) "
                                 "values (?, 'A', ?, '', '个', 10000, 1, 10000, '')"),
                  {QLatin1String(rkdh), name});
}

// Inserts a 退货 note dated 2024-05-01 whose refundable and unrefunded amounts both equal total with
// nothing refunded, plus one line of item 'A', quantity 2 at price 0. The callers pair an empty
// supplier code with an empty tkfs to make a note that went to no supplier.
void outbound(const char* ckdh, const char* gysbh, const char* tkfs, const char* total) {
    Sql::exec(DM->ADOC1(),
              QStringLiteral(
                  "insert into ckd (ckdh, ckrq, gysbh, gysmc, tkfs, cklx, lyr, lybm, ytje, yt, wtje, jsr, "
                  "czy, bz) values (?, '2024-05-01', ?, ?, ?, '退货', '', '', ?, 0, ?, '', '', '')"),
              {QLatin1String(ckdh), QLatin1String(gysbh),
               QLatin1String(gysbh).isEmpty() ? QString() : QStringLiteral("乙"), QString::fromUtf8(tkfs),
               money(total).toDb(), money(total).toDb()});
    Sql::exec(DM->ADOC1(),
              QStringLiteral("insert into ckinfo (ckdh, wpbh, wpmc, ggxh, dw, dj, sl, zje, ckid_bak) "
                             "values (?, 'A', '纸', '', '个', 0, 2, 0, '')"),
              {QLatin1String(ckdh)});
}

// Collects one field from every grid row as text, in grid order, so a whole list can be compared
// at once.
QStringList numbers(const DataGrid* g, const char* field) {
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r)
        out << g->value(r, QLatin1String(field)).toString();
    return out;
}

// The texts of the named memos on the preview's first page.
QHash<QString, QString> previewMemos(ReportPreview* p, const QStringList& names) {
    QHash<QString, QString> out;
    for (const QString& n : names) {
        const auto items = p->prepared().items(0, n);
        out.insert(n, items.empty() ? QStringLiteral("<none>") : items.front().text);
    }
    return out;
}
} // namespace

class TestNoteLists : public QObject {
    Q_OBJECT
  private slots:
    // Each test runs on a clock fixed at 2024-06-01 09:00; new numbers such as FK202406010001 and
    // the search dialog's dates depend on it.
    void init() { Clock::setFixed(QDateTime(QDate(2024, 6, 1), QTime(9, 0))); }
    // Resets the clock after each test so the fixed time does not leak into later tests.
    void cleanup() { Clock::reset(); }

    // Newest number first; the lower grid follows the current note and its
    // footers sum what is listed.
    void detailFollowsTheNote() {
        TestDb t;
        // RK202405020001 is listed first, and the lower grid starts on it with its single line 墨.
        inbound("RK202405010001", "2024-05-01", "G01", "挂帐", "100", "30", "70", {"纸", "笔"});
        inbound("RK202405020001", "2024-05-02", "", "现付", "5", "5", "0", {"墨"});
        Tfrmdzyhp_rkinfo list;
        QCOMPARE(numbers(list.master(), "rkdh"), (QStringList{"RK202405020001", "RK202405010001"}));
        QCOMPARE(numbers(list.detail(), "wpmc"), QStringList{"墨"});
        // The yfje footer sums both notes: 100 + 5 = 105.
        QCOMPARE(list.master()->footerText(QStringLiteral("yfje")), QStringLiteral("￥105.00"));
        // Moving to the second row reloads the lower grid with RK202405010001's two lines.
        list.master()->setCurrentRow(1);
        QCOMPARE(numbers(list.detail(), "wpmc"), (QStringList{"纸", "笔"}));
        // The wpbh footer counts the lines, 2, and the rkdh footer holds the label.
        QCOMPARE(list.detail()->footerText(QStringLiteral("wpbh")), QStringLiteral("2"));
        QCOMPARE(list.detail()->footerText(QStringLiteral("rkdh")), QStringLiteral("物品合计："));
    }

    // Note lines have no key column: sorted by a title over equal values, a
    // note of more lines than one block still lists every line once.
    void sortedLinesListEachLineOnce() {
        TestDb t;
        QStringList names;
        // i % 3 == 0 gives 笔, so there are 234 笔 and 466 纸: long runs of equal values for the sort
        // to tie on.
        for (int i = 0; i < 700; ++i)
            names << (i % 3 ? QStringLiteral("纸") : QStringLiteral("笔"));
        inbound("RK202405010001", "2024-05-01", "", "现付", "7", "7", "0", names);
        Tfrmdzyhp_rkinfo list;
        DataGrid* lines = list.detail();
        // After sorting on wpmc, line_rowid must still be unique across all 700 rows, so no line
        // repeats or drops between blocks.
        lines->model()->setSort(QStringLiteral("wpmc"), Qt::AscendingOrder);
        QSet<QString> seen;
        for (int r = 0; r < lines->rowCount(); ++r)
            seen.insert(lines->value(r, QStringLiteral("line_rowid")).toString());
        // Both the row count and the number of distinct line_rowid values must be 700.
        QCOMPARE(lines->rowCount(), 700);
        QCOMPARE(seen.size(), 700);
    }

    // 付款 and 退款: the empty list, the note's kind (before the right), the
    // right, then the dialog.
    void settleChecksInOrder_data() {
        QTest::addColumn<int>("member");   // 0 inbound list, 1 payables, 2 outbound list, 3 refunds
        QTest::addColumn<QString>("note"); // "" none, "cash", "credit", "issue"
        QTest::addColumn<bool>("right");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("opened");
        const QStringList noRight{QStringLiteral("对不起，您没有这个权限！")};
        // An empty list is reported even with the right. A note already settled, or one that went
        // to no supplier, is reported even without the right, which shows the note's kind is
        // checked before the right.
        QTest::newRow("inbound, empty")
            << 0 << "" << true << QStringList{"表格内没有要付款的入库单数据！"} << QStringList();
        QTest::newRow("inbound, paid, no right")
            << 0 << "cash" << false << QStringList{"该笔入库单已经付过款了！"} << QStringList();
        // With the right missing, only the right message appears and no dialog opens.
        QTest::newRow("inbound, on account, no right") << 0 << "credit" << false << noRight << QStringList();
        // With the right and an unsettled note, the payment dialog opens silently.
        QTest::newRow("inbound, on account")
            << 0 << "credit" << true << QStringList() << QStringList{"frmghsyfk_fk"};
        QTest::newRow("payables, paid")
            << 1 << "cash" << false << QStringList{"该笔入库单已经付过款了！"} << QStringList();
        QTest::newRow("payables, on account, no right") << 1 << "credit" << false << noRight << QStringList();
        QTest::newRow("payables, on account")
            << 1 << "credit" << true << QStringList() << QStringList{"frmghsyfk_fk"};
        QTest::newRow("outbound, empty")
            << 2 << "" << true << QStringList{"表格内没有要退款的出库单数据！"} << QStringList();
        // The issue note has no supplier code, so there is nothing to refund.
        QTest::newRow("outbound, issue, no right")
            << 2 << "issue" << false << QStringList{"该笔出库单没有退货给供应商，不存在退款！"}
            << QStringList();
        QTest::newRow("outbound, refunded, no right")
            << 2 << "cash" << false << QStringList{"该笔出库单已经退过款了！"} << QStringList();
        // Refunds open frmghsytk_tk.
        QTest::newRow("outbound, on account")
            << 2 << "credit" << true << QStringList() << QStringList{"frmghsytk_tk"};
        QTest::newRow("refunds, issue")
            << 3 << "issue" << false << QStringList{"该笔出库单没有退货给供应商，不存在退款！"}
            << QStringList();
        QTest::newRow("refunds, on account, no right") << 3 << "credit" << false << noRight << QStringList();
        QTest::newRow("refunds, on account")
            << 3 << "credit" << true << QStringList() << QStringList{"frmghsytk_tk"};
    }
    void settleChecksInOrder() {
        QFETCH(int, member);
        QFETCH(QString, note);
        QFETCH(bool, right);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, opened);
        TestDb t;
        // Members 0 and 1 are payment lists and get an inbound note; members 2 and 3 get an
        // outbound note.
        const bool payment = member < 2;
        if (note == QLatin1String("cash") && payment)
            inbound("RK1", "2024-05-01", "G01", "现付", "5", "5", "0", {"纸"});
        if (note == QLatin1String("credit") && payment)
            inbound("RK1", "2024-05-01", "G01", "挂帐", "5", "0", "5", {"纸"});
        if (note == QLatin1String("cash") && !payment) outbound("CK1", "G01", "现付", "5");
        if (note == QLatin1String("credit") && !payment) outbound("CK1", "G01", "挂帐", "5");
        // An issue has no supplier code, no refund method and amount 0.
        if (note == QLatin1String("issue")) outbound("CK1", "", "", "0");
        // The right each list checks, indexed by member.
        const char* rights[] = {"dzyhp_rkinfo_fk", "dzyhp_gysyfk_fk", "dzyhp_ckinfo_tk", "dzyhp_gysytk_tk"};
        setRight(QLatin1String(rights[member]), right);
        // Every dialog is rejected at once, and the recorder keeps the names of the ones opened.
        ModalRecorder modal([](QDialog*) { return int(QDialog::Rejected); });
        std::unique_ptr<TNoteList> list;
        switch (member) {
        case 0:
            list = std::make_unique<Tfrmdzyhp_rkinfo>();
            break;
        case 1:
            list = std::make_unique<Tfrmgysyfk>();
            break;
        case 2:
            list = std::make_unique<Tfrmdzyhp_ckinfo>();
            break;
        default:
            list = std::make_unique<Tfrmgysytk>();
            break;
        }
        // The double click does what the button does.
        emit list->master()->rowDoubleClicked(0);
        // Messages and dialogs are compared as ordered lists, so checks that run in another order
        // fail even when the texts match.
        QCOMPARE(t.messages().texts(), messages);
        QCOMPARE(modal.opened, opened);
    }

    // A partial payment from the payables list: the note's row and the
    // payments below it change at once; the last payment makes it 现付.
    // Amounts take two decimals at most; the amount offered and the
    // remainder the question shows are the outstanding amount to the fen,
    // and paying it settles the note to the last ten-thousandth.
    void paymentFromThePayablesList() {
        TestDb t;
        // One employee, so the handler combo has an entry at index 0.
        Sql::exec(t.db(),
                  QStringLiteral("insert into bgry (ygbh, ygxm, bmmc) values ('1', '张三', '财务部')"));
        // 100 owed, 66.6667 paid and 33.3333 unpaid. The gysyfyt row holds the same figures in
        // ten-thousandths: 1000000, 666667 and 333333.
        inbound("RK1", "2024-05-01", "G01", "挂帐", "100", "66.6667", "33.3333", {"纸"});
        Sql::exec(
            t.db(),
            QStringLiteral("insert into gysyfyt values ('G01', '甲公司', 1000000, 666667, 333333, 0, 0, 0)"));
        Tfrmgysyfk list;
        // No payments yet, so the lower grid starts empty.
        QVERIFY(list.detail()->isEmpty());
        QString offered, unpaid;
        // Opens the payment dialog from the toolbar button. Inside it, the callback records the
        // offered amount and the unpaid label, types the amount if one is given, picks the first
        // handler and presses 确定, returning the dialog's result.
        const auto pay = [&](const QString& amount) {
            ModalRecorder modal([&](QDialog* d) {
                auto* amountEdit = findWidget<QLineEdit>(d, QStringLiteral("Edtbcfk"));
                offered = amountEdit->text();
                unpaid = findWidget<QLabel>(d, QStringLiteral("Lblwfje"))->text();
                if (!amount.isEmpty()) amountEdit->setText(amount);
                findWidget<QComboBox>(d, QStringLiteral("Cmbjsr"))->setCurrentIndex(0);
                findWidget<QPushButton>(d, QStringLiteral("Btnok"))->click();
                return d->result();
            });
            findWidget<QToolButton>(&list, QStringLiteral("TBtnFukuan"))->click();
        };
        // Three decimals are refused and nothing is paid.
        pay(QStringLiteral("2.345"));
        QCOMPARE(t.messages().texts(), QStringList{"输入的金额最多保留两位小数！请检查。"});
        QVERIFY(list.detail()->isEmpty());
        t.messages().clear();
        // Both the offer and the unpaid label show 33.3333 to the fen, 33.33. After paying 0.33,
        // wfje is 33.3333 − 0.33 = 33.0033 and the note is still 挂帐; the paid footer, 66.6667 +
        // 0.33 = 66.9967, shows as ￥67.00.
        pay(QStringLiteral("0.33"));
        QCOMPARE(offered, QStringLiteral("33.33"));
        QCOMPARE(unpaid, QStringLiteral("33.33"));
        QCOMPARE(list.currentValue(QStringLiteral("fkfs")).toString(), QStringLiteral("挂帐"));
        QCOMPARE(Money::fromDb(list.currentValue(QStringLiteral("wfje"))), money("33.0033"));
        QCOMPARE(list.master()->footerText(QStringLiteral("yf")), QStringLiteral("￥67.00"));
        // The first payment dated 2024-06-01 is numbered FK202406010001 and appears under the note
        // at once.
        QCOMPARE(numbers(list.detail(), "fkdh"), QStringList{"FK202406010001"});
        QCOMPARE(list.detail()->footerText(QStringLiteral("fkje")), QStringLiteral("￥0.33"));
        // The question shows the remainder to the fen: 33.33 − 0.33 = 33.00.
        QCOMPARE(t.messages().texts(),
                 (QStringList{"本次付款【0.33】元，剩余【33.00】元未付，是否确认？", "本次付款操作成功！"}));
        t.messages().clear();
        // The next offer is the remainder shown; paying it settles the note.
        pay(QString());
        // Paying the offered 33.00 clears the whole 33.0033, leaving no 0.0033 behind.
        QCOMPARE(offered, QStringLiteral("33.00"));
        QCOMPARE(list.currentValue(QStringLiteral("fkfs")).toString(), QStringLiteral("现付"));
        QCOMPARE(Money::fromDb(list.currentValue(QStringLiteral("wfje"))), Money());
        QCOMPARE(numbers(list.detail(), "fkdh"), (QStringList{"FK202406010001", "FK202406010002"}));
        // The supplier's row follows: yf is back to the full 1000000 and wfje is 0.
        QCOMPARE(columnValues(t.db(), QStringLiteral("select yf||'/'||wfje from gysyfyt")),
                 QStringList{"1000000/0"});
    }

    // The dialog's checks: the amount on leaving and on 确定, the handler,
    // the question; a refund of a note without supplier code says why and
    // stays open.
    void dialogChecks() {
        TestDb t;
        Sql::exec(t.db(),
                  QStringLiteral("insert into bgry (ygbh, ygxm, bmmc) values ('1', '张三', '财务部')"));
        inbound("RK1", "2024-05-01", "G01", "挂帐", "100", "40", "60", {"纸"});
        // Opened directly on RK1, which has 60 unpaid; the fixed clock gives the number
        // FK202406010001.
        Tfrmghsyfk_fk d(QStringLiteral("RK1"));
        auto* amount = findWidget<QLineEdit>(&d, QStringLiteral("Edtbcfk"));
        auto* ok = findWidget<QPushButton>(&d, QStringLiteral("Btnok"));
        QCOMPARE(findWidget<QLabel>(&d, QStringLiteral("lblfkdh"))->text(), QStringLiteral("FK202406010001"));
        // 60.01 is above the unpaid 60 and is refused on leaving the field.
        amount->setText(QStringLiteral("60.01"));
        QVERIFY(!d.amountExit());
        amount->setText(QStringLiteral("abc"));
        // Text that is not an amount is refused.
        QVERIFY(!d.amountExit());
        amount->clear();
        // An empty field is accepted and filled with 0, which leaves 60.00 unpaid.
        QVERIFY(d.amountExit());
        QCOMPARE(amount->text(), QStringLiteral("0"));
        QCOMPARE(findWidget<QLabel>(&d, QStringLiteral("Lblsywf"))->text(), QStringLiteral("60.00"));
        // 20 leaves 60 − 20 = 40.00.
        amount->setText(QStringLiteral("20"));
        QVERIFY(d.amountExit());
        QCOMPARE(findWidget<QLabel>(&d, QStringLiteral("Lblsywf"))->text(), QStringLiteral("40.00"));
        ok->click(); // no handler
        // The next question will be answered No, so nothing gets stored.
        t.messages().answerNo();
        findWidget<QComboBox>(&d, QStringLiteral("Cmbjsr"))->setCurrentIndex(0);
        ok->click(); // the question, answered No
        // An empty amount is refused on 确定 with its own message, not filled with 0 as on leaving
        // the field.
        amount->clear();
        ok->click();
        // The question shows 20 as typed but the remainder with two decimals.
        QCOMPARE(
            t.messages().texts(),
            (QStringList{"本次付款金额不能超过未付金额！", "输入的不是货币型数据！请检查。", "请填写经手人！",
                         "本次付款【20】元，剩余【40.00】元未付，是否确认？", "请填写本次付款金额！"}));
        // None of the attempts stored a payment.
        QCOMPARE(Sql::count(t.db(), QStringLiteral("select count(*) from gysyfkinfo")), 0);

        // A 挂帐 outbound note for 5 with no supplier code.
        outbound("CK1", "", "挂帐", "5");
        t.messages().clear();
        Tfrmghsytk_tk r(QStringLiteral("CK1"));
        findWidget<QComboBox>(&r, QStringLiteral("Cmbjsr"))->setCurrentIndex(0);
        // The question comes first; the missing code is reported only after it is confirmed. The
        // dialog then stays open with result Rejected, and no refund row is written.
        findWidget<QPushButton>(&r, QStringLiteral("Btnok"))->click();
        QCOMPARE(t.messages().texts(), (QStringList{"本次退款【5.00】元，剩余【0.00】元未退，是否确认？",
                                                    "该出库单没有供应商编号，不能退款！"}));
        QCOMPARE(t.messages().last().caption, QStringLiteral("提示"));
        QCOMPARE(r.result(), int(QDialog::Rejected));
        QCOMPARE(Sql::count(t.db(), QStringLiteral("select count(*) from gysytkinfo")), 0);
    }

    // Deleting from the inbound list: right after the empty list, the
    // question naming the note; the list moves to the neighbouring note and
    // its lines. The count list asks for the right first.
    void deleteFromTheLists() {
        TestDb t;
        // Item A starts at stock 10, so the change to kcsl after a deletion can be seen.
        insertItem({QStringLiteral("A"), QStringLiteral("纸"), QString(), 10, 0, 0, money("1").units()});
        Tfrmdzyhp_pdinfo counts;
        setRight(QStringLiteral("dzyhp_pdinfo_delete"), false);
        // Without the right, the count list stops at the right message before it looks at its
        // empty list.
        counts.TBtnDeleteClick();
        setRight(QStringLiteral("dzyhp_pdinfo_delete"), true);
        // With the right, it reports the empty list under the caption 提醒.
        counts.TBtnDeleteClick();
        QCOMPARE(t.messages().texts(),
                 (QStringList{"对不起，您没有这个权限！", "表格内没有要删除的盘点单数据！"}));
        QCOMPARE(t.messages().last().caption, QStringLiteral("提醒"));

        // The list orders the three notes RK3, RK2, RK1, so row 1 is RK2.
        inbound("RK3", "2024-05-03", "", "现付", "1", "1", "0", {"三"});
        inbound("RK2", "2024-05-02", "", "现付", "1", "1", "0", {"二"});
        inbound("RK1", "2024-05-01", "", "现付", "1", "1", "0", {"一"});
        Tfrmdzyhp_rkinfo list;
        list.master()->setCurrentRow(1);
        t.messages().clear();
        // The first confirmation is answered No, so the list keeps all three notes.
        t.messages().answerNo();
        list.TBtnDeleteClick();
        QCOMPARE(list.master()->rowCount(), 3);
        // The second confirmation deletes RK2, and RK1, the note after it, becomes current with
        // its line 一.
        list.TBtnDeleteClick();
        QCOMPARE(t.messages().texts(),
                 (QStringList{
                     "如删除本入库单，将会一并删除与本单据相关联的付款记录，\n\n确实要删除入库单【RK2】吗？",
                     "如删除本入库单，将会一并删除与本单据相关联的付款记录，\n\n确实要删除入库单【RK2】吗？",
                     "入库单据删除成功！"}));
        QCOMPARE(numbers(list.master(), "rkdh"), (QStringList{"RK3", "RK1"}));
        QCOMPARE(list.currentNumber(), QStringLiteral("RK1"));
        QCOMPARE(numbers(list.detail(), "wpmc"), QStringList{"一"});
        // RK2's single line of item A, quantity 1, comes off the stock: 10 − 1 = 9.
        QCOMPARE(columnValues(t.db(), QStringLiteral("select kcsl from dzyhp")), QStringList{"9"});
    }

    // 物品名称 in part: each note once, never a note without lines; a quote
    // is matched as typed; an empty value lists every note; the payables
    // list filters the headers alone; the dates include both ends.
    void search_data() {
        // Each row gives the list, the criterion's title, the typed value, fuzzy (Opt1) or exact
        // (Opt2) matching, and the numbers expected, newest first.
        QTest::addColumn<bool>("payables");
        QTest::addColumn<QString>("criterion");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("fuzzy");
        QTest::addColumn<QStringList>("listed");
        // Matches 纸 in RK1 and 纸张 in RK3; RK1 is listed once despite its two 纸 lines.
        QTest::newRow("item name in part") << false << "物品名称"
                                           << "纸" << true << QStringList{"RK3", "RK1"};
        // Exact matching keeps only RK1, whose line is exactly 纸.
        QTest::newRow("item name exactly") << false << "物品名称"
                                           << "纸" << false << QStringList{"RK1"};
        // The quote is part of RK3's line text.
        QTest::newRow("a quote") << false << "物品名称"
                                 << "a'b" << true << QStringList{"RK3"};
        // A value of one space lists every note, including RK4, which has no lines.
        QTest::newRow("no value") << false << "物品名称"
                                  << " " << true << QStringList{"RK4", "RK3", "RK2", "RK1"};
        // A header criterion on the inbound list still needs lines, so RK4, which is 挂帐 but has no
        // lines, is left out.
        QTest::newRow("header column, lines needed") << false << "付款方式"
                                                     << "挂帐" << true << QStringList{"RK3", "RK1"};
        // The payables list filters the headers only, so RK4 is listed.
        QTest::newRow("payables, headers alone") << true << "付款方式"
                                                 << "挂帐" << true << QStringList{"RK4", "RK3", "RK1"};
        // Only RK1's bz, 100%, contains a literal %; a wildcard would also match the other notes'
        // empty bz.
        QTest::newRow("a percent sign is no wildcard") << false << "备注"
                                                       << "%" << true << QStringList{"RK1"};
        // The range is the dialog's default, 2024-05-25 to 2024-06-01. RK2 and RK3 fall on its two
        // ends; RK1 and RK4 fall one day outside.
        QTest::newRow("dates, both ends") << false << "入库日期"
                                          << "" << true << QStringList{"RK3", "RK2"};
    }
    void search() {
        QFETCH(bool, payables);
        QFETCH(QString, criterion);
        QFETCH(QString, value);
        QFETCH(bool, fuzzy);
        QFETCH(QStringList, listed);
        TestDb t;
        // RK1 on 05-24 with two 纸 lines, RK2 on 05-25 paid in cash, RK3 on 06-01 with a quote in
        // its line, and RK4 on 06-02 without lines; every note except RK2 is 挂帐.
        inbound("RK1", "2024-05-24", "G01", "挂帐", "1", "0", "1", {"纸", "纸"});
        inbound("RK2", "2024-05-25", "G01", "现付", "1", "1", "0", {"笔"});
        inbound("RK3", "2024-06-01", "G01", "挂帐", "1", "0", "1", {"a'b 纸张"});
        inbound("RK4", "2024-06-02", "G01", "挂帐", "1", "0", "1", {});
        Sql::exec(t.db(), QStringLiteral("update rkd set bz='100%' where rkdh='RK1'"));
        std::unique_ptr<TNoteList> list;
        if (payables)
            list = std::make_unique<Tfrmgysyfk>();
        else
            list = std::make_unique<Tfrmdzyhp_rkinfo>();
        // Picks the criterion by its title and the matching mode, then types the value into the
        // pick combo if the criterion shows it, otherwise into the text edit.
        ModalRecorder modal([&](QDialog* d) {
            auto* by = findWidget<QComboBox>(d, QStringLiteral("TiaoJianCmb"));
            by->setCurrentIndex(by->findText(criterion));
            findWidget<QRadioButton>(d, fuzzy ? QStringLiteral("Opt1") : QStringLiteral("Opt2"))
                ->setChecked(true);
            auto* pick = findWidget<QComboBox>(d, QStringLiteral("Cmbfkfs"));
            if (pick->isVisibleTo(d))
                pick->setEditText(value);
            else
                findWidget<QLineEdit>(d, QStringLiteral("SearchStrEdt"))->setText(value);
            // Today − 7 to today: 2024-05-25 to 2024-06-01.
            findWidget<QPushButton>(d, QStringLiteral("SearchBtn"))->click();
            return d->result();
        });
        list->TBtnSearchClick();
        // No search gives a message, including the one with a blank value.
        QCOMPARE(t.messages().texts(), QStringList());
        QCOMPARE(numbers(list->master(), "rkdh"), listed);
        // The lower grid follows the first listed note, so it is empty only when nothing is listed
        // or RK4 comes first.
        if (!payables)
            QCOMPARE(list->detail()->isEmpty(), listed.isEmpty() || listed.first() == QLatin1String("RK4"));
        // 刷新 lists every note again.
        list->FormShow();
        QCOMPARE(list->master()->rowCount(), 4);
    }

    // Without a criterion the dialog refuses and stays open; choosing a text
    // criterion after a pick one shows the edit again with its text.
    void searchDialog() {
        TestDb t;
        // The dialog gets the inbound criteria and a callback that accepts any filter.
        TNoteSearch d(NoteSearch::inbound(), [](const NoteFilter&) { return true; });
        auto* by = findWidget<QComboBox>(&d, QStringLiteral("TiaoJianCmb"));
        auto* edit = findWidget<QLineEdit>(&d, QStringLiteral("SearchStrEdt"));
        auto* pick = findWidget<QComboBox>(&d, QStringLiteral("Cmbfkfs"));
        // Twelve criteria are offered.
        QCOMPARE(by->count(), 12);
        // With no criterion chosen, the search gives a message and the dialog stays open.
        d.SearchBtnClick();
        QCOMPARE(t.messages().texts(), QStringList{"请选择查询依据！"});
        // Typed before the criterion is switched, so the test can check that the text survives.
        edit->setText(QStringLiteral("RK"));
        by->setCurrentIndex(by->findText(QStringLiteral("付款方式")));
        // 付款方式 is a pick criterion: its combo of two entries replaces the edit.
        QVERIFY(pick->isVisibleTo(&d) && !edit->isVisibleTo(&d));
        QCOMPARE(pick->count(), 2);
        by->setCurrentIndex(by->findText(QStringLiteral("入库单号")));
        QVERIFY(!pick->isVisibleTo(&d) && edit->isVisibleTo(&d));
        // Back on a text criterion, the edit returns still holding RK.
        QCOMPARE(edit->text(), QStringLiteral("RK"));
        // The start date defaults to seven days before the fixed 2024-06-01.
        QCOMPARE(findWidget<QDateEdit>(&d, QStringLiteral("DTP1"))->date(), QDate(2024, 5, 25));
    }

    // Printing: the inbound note tests the file before the list, the list
    // printout the list first; the list printout counts the notes and names
    // the organisation; a note without payments prints 零元整.
    void printChecks() {
        TestDb t;
        // Writes the shipped templates into the data directory, then removes rkd.rmf so the
        // single-note printout has no file.
        QVERIFY(TemplateRegistry::layDown(DM->dataDir()));
        QFile::remove(DM->reportDir() + QStringLiteral("/rkd.rmf"));
        Tfrmdzyhp_rkinfo empty;
        // On an empty list, the single printout reports the missing file and the list printout
        // reports the empty list, so each checks in its own order.
        empty.pop_printsingleClick();
        empty.pop_printallClick();
        QCOMPARE(t.messages().texts(), (QStringList{"找不到报表文件“rkd.rmf”，重新安装软件可能会解决问题。",
                                                    "表格内没有要打印的入库单数据！"}));
        t.messages().clear();
        inbound("RK1", "2024-05-01", "G01", "挂帐", "100", "0", "100", {"纸"});
        inbound("RK2", "2024-05-02", "G01", "挂帐", "100", "0", "100", {"笔"});
        QHash<QString, QString> memos;
        // Each preview is read for the four memos on its first page and then rejected.
        ModalRecorder modal([&](QDialog* d) {
            if (auto* p = qobject_cast<ReportPreview*>(d))
                memos = previewMemos(p, {QStringLiteral("Meo_hj"), QStringLiteral("Meo_Name"),
                                         QStringLiteral("Meo_Hj"), QStringLiteral("Meo_wfje")});
            return int(QDialog::Rejected);
        });
        Tfrmdzyhp_rkinfo list;
        list.pop_printallClick();
        // The list printout counts the two notes.
        QCOMPARE(memos.value(QStringLiteral("Meo_hj")), QStringLiteral("单据总数：2"));
        QCOMPARE(memos.value(QStringLiteral("Meo_Name")), QStringLiteral("制表单位：我的单位"));
        Tfrmgysyfk payables;
        // The current note has no payments, so the capitals read 零元整 and its unpaid amount shows
        // 100.00. The organisation name appears here without the 制表单位： prefix used by the list
        // printout.
        payables.TBtnPrintClick();
        QCOMPARE(memos.value(QStringLiteral("Meo_Hj")), QStringLiteral("人民币大写：零元整"));
        QCOMPARE(memos.value(QStringLiteral("Meo_wfje")), QStringLiteral("100.00"));
        QCOMPARE(memos.value(QStringLiteral("Meo_Name")), QStringLiteral("我的单位"));
        // Neither printout gave a message.
        QCOMPARE(t.messages().texts(), QStringList());
    }

    // The single notes print through their templates with the stored
    // values: rkd's total is the lines' (not the payable amount), 操作员 the
    // one stored; an issue prints its department and receiver and hides the
    // refund memos.
    void singleNotePrintouts() {
        TestDb t;
        // Writes a minimal template: a title band with one memo reading x for each name, and a
        // data band whose Line memo prints [wpmc] once per row of RMDBDataSet1.
        const auto write = [](const char* name, const QStringList& memos) {
            QString xml = QStringLiteral("<report><band type=\"title\" height=\"60\">");
            for (const QString& m : memos)
                xml += QStringLiteral("<memo name=\"%1\" x=\"0\" y=\"0\" w=\"50\" h=\"5\">x</memo>").arg(m);
            xml += QStringLiteral("</band><band type=\"data\" source=\"RMDBDataSet1\" height=\"5\">"
                                  "<memo name=\"Line\" x=\"0\" y=\"0\" w=\"50\" h=\"5\">[wpmc]</memo>"
                                  "</band></report>");
            QFile f(DM->reportDir() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".rmf"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(xml.toUtf8());
        };
        const QStringList rkd{"Meo_Hj", "Meo_czy", "Meo_yfje", "Meo_Rkdh"};
        const QStringList ckd{"Meo_gys_title", "Meo_gysorlybm",  "Meo_jsr_title", "Meo_jsrorlyr",
                              "Meo_tkfs",      "Meo_ytje_title", "Meo_ytje",      "Meo_Hj"};
        // The two single-note printouts use these files.
        write("rkd", rkd);
        write("ckd", ckd);
        // The stated total is 999, but the two lines are worth 1 each.
        inbound("RK1", "2024-05-01", "G01", "挂帐", "999", "0", "999", {"纸", "笔"});
        outbound("CK1", "", "", "0");
        // The issue gets a department and receiver and an empty supplier name; CK1 is the only ckd
        // row.
        Sql::exec(t.db(), QStringLiteral("update ckd set lybm='财务部', lyr='李四', gysmc=''"));
        QHash<QString, QString> memos;
        QStringList lines;
        ModalRecorder modal([&](QDialog* d) {
            if (auto* p = qobject_cast<ReportPreview*>(d)) {
                memos = previewMemos(p, rkd + ckd);
                // Collects each printed Line, one per note line, in print order.
                for (const PreparedItem& i : p->prepared().items(0, QStringLiteral("Line")))
                    lines << i.text;
            }
            return int(QDialog::Rejected);
        });
        Tfrmdzyhp_rkinfo inboundList;
        inboundList.pop_printsingleClick();
        // The capitals are the lines' 1 + 1 = 2, not the stored 999. The payable memo still shows
        // 999.00.
        QCOMPARE(memos.value(QStringLiteral("Meo_Hj")), QStringLiteral("贰元整"));
        QCOMPARE(memos.value(QStringLiteral("Meo_czy")), QStringLiteral("王五"));
        QCOMPARE(memos.value(QStringLiteral("Meo_yfje")), QStringLiteral("999.00"));
        QCOMPARE(lines, (QStringList{"纸", "笔"}));
        Tfrmdzyhp_ckinfo outboundList;
        outboundList.pop_printsingleClick();
        // For an issue, the supplier and handler memos switch to the department and receiver
        // titles and values.
        QCOMPARE(memos.value(QStringLiteral("Meo_gys_title")), QStringLiteral("领用部门："));
        QCOMPARE(memos.value(QStringLiteral("Meo_gysorlybm")), QStringLiteral("财务部"));
        QCOMPARE(memos.value(QStringLiteral("Meo_jsr_title")), QStringLiteral("领 用 人："));
        QCOMPARE(memos.value(QStringLiteral("Meo_jsrorlyr")), QStringLiteral("李四"));
        // The refund method and amount memos are hidden, so the page has none of them.
        for (const char* hidden : {"Meo_tkfs", "Meo_ytje_title", "Meo_ytje"})
            QCOMPARE(memos.value(QLatin1String(hidden)), QStringLiteral("<none>"));
        QCOMPARE(t.messages().texts(), QStringList());
    }

    // The shipped inbound note template prints from the list with the
    // stored operator and the lines' total.
    void shippedInboundTemplate() {
        TestDb t;
        // Lays down the shipped templates, rkd.rmf among them.
        QVERIFY(TemplateRegistry::layDown(DM->dataDir()));
        // Three lines at 1 each, so the capitals should read 叁元整 although the stated total is 999.
        inbound("RK1", "2024-05-01", "G01", "挂帐", "999", "0", "999", {"纸", "笔", "墨"});
        QHash<QString, QString> memos;
        ModalRecorder modal([&](QDialog* d) {
            if (auto* p = qobject_cast<ReportPreview*>(d))
                memos = previewMemos(
                    p, {QStringLiteral("Meo_czy"), QStringLiteral("Meo_Hj"), QStringLiteral("Meo_Rkdh")});
            return int(QDialog::Rejected);
        });
        Tfrmdzyhp_rkinfo list;
        list.pop_printsingleClick();
        QCOMPARE(t.messages().texts(), QStringList());
        // The shipped memos may hold text around the value, so only containment is checked, and
        // the actual text is printed on failure.
        QVERIFY2(memos.value(QStringLiteral("Meo_czy")).contains(QStringLiteral("王五")),
                 qPrintable(memos.value(QStringLiteral("Meo_czy"))));
        QVERIFY2(memos.value(QStringLiteral("Meo_Hj")).contains(QStringLiteral("叁元整")),
                 qPrintable(memos.value(QStringLiteral("Meo_Hj"))));
    }

    // A note with 33.3333 unpaid: the amount offered pays it off.
    void offeredAmountSettles() {
        TestDb t;
        Sql::exec(t.db(),
                  QStringLiteral("insert into bgry (ygbh, ygxm, bmmc) values ('1', '张三', '财务部')"));
        // No supplier code, and 33.3333 unpaid.
        inbound("RK1", "2024-05-01", "", "挂帐", "100", "66.6667", "33.3333", {"纸"});
        Tfrmdzyhp_rkinfo list;
        // Accepts the dialog with the offered amount untouched and the first handler.
        ModalRecorder modal([&](QDialog* d) {
            findWidget<QComboBox>(d, QStringLiteral("Cmbjsr"))->setCurrentIndex(0);
            findWidget<QPushButton>(d, QStringLiteral("Btnok"))->click();
            return d->result();
        });
        // The offer is the unpaid amount to the fen, 33.33, yet paying it clears all 33.3333: the
        // note turns 现付 with nothing unpaid and 100 paid.
        list.TBtnFukuanClick();
        QCOMPARE(list.currentValue(QStringLiteral("fkfs")).toString(), QStringLiteral("现付"));
        QCOMPARE(Money::fromDb(list.currentValue(QStringLiteral("wfje"))), Money());
        QCOMPARE(Money::fromDb(list.currentValue(QStringLiteral("yf"))), money("100"));
        // After the payment the lower grid still shows the note's line.
        QCOMPARE(numbers(list.detail(), "wpmc"), QStringList{"纸"});
    }

    // The refund statement of an issue is refused; its line view hides the
    // supplier's columns, a return's the receiver's.
    void refundsListOfAnIssue() {
        TestDb t;
        // An issue with no supplier code.
        outbound("CK1", "", "", "0");
        Tfrmgysytk list;
        // The refund statement is refused with a warning icon.
        list.TBtnPrintClick();
        QCOMPARE(t.messages().texts(), QStringList{"该笔出库单没有退货给供应商，不存在退款情况打印！"});
        QCOMPARE(t.messages().last().icon, MsgIcon::Warning);
        // Lists the fields of the columns the grid hides, in column order.
        const auto hidden = [](const THistoryList& h) {
            QStringList out;
            for (const GridColumn& c : h.grid()->columns())
                if (!c.visible) out << c.field;
            return out;
        };
        // With an empty refund method, the supplier, method and handler columns are hidden.
        QCOMPARE(hidden(Tfrmgystk_tkinfo(QStringLiteral("CK1"), QString())),
                 (QStringList{"gysbh", "gysmc", "tkfs", "jsr"}));
        // With a refund method, the department and receiver columns are hidden instead.
        QCOMPARE(hidden(Tfrmgystk_tkinfo(QStringLiteral("CK1"), QStringLiteral("挂帐"))),
                 (QStringList{"lybm", "lyr"}));
        // The issue's single line is still listed.
        QCOMPARE(Tfrmgystk_tkinfo(QStringLiteral("CK1"), QString()).grid()->rowCount(), 1);
    }
};

QTEST_MAIN(TestNoteLists)
#include "tst_notelists.moc"
