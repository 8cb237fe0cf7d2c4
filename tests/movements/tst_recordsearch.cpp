// The searches of the movement record lists: each criterion of the five
// windows on its own column (fuzzy or exact, as typed, a quote or a LIKE
// wildcard matched literally), the number criteria with their refusals
// before anything is searched, date ranges preset to 1 January … today,
// the department and custodian boxes completed on leaving them, and 查找 of
// the lists showing the result.
#include "basedata/pyjm.h"
#include "db/clock.h"
#include "movementfixture.h"
#include "movements/disposal.h"
#include "movements/loanlists.h"
#include "movements/recordlists.h"
#include "movements/recordsearch.h"
#include "movements/repair.h"
#include "movements/transfer.h"
#include "widgets/datagrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <memory>

namespace {
// Gives the base SELECT of the list that each kind of window searches. The test hands this text to
// the form and then extends it with the form's filter. Disposal leaves the switch, so Disposal and
// any value outside the enum both get Disposal::listSelect().
QString selectOf(RecordSearchKind kind) {
    switch (kind) {
    case RecordSearchKind::Lending:
        return Tfrmzcgl_zcjc_info::settings().select;
    case RecordSearchKind::Return:
        return Tfrmzcgl_zcgh_info::settings().select;
    case RecordSearchKind::Transfer:
        return Transfer::listSelect();
    case RecordSearchKind::Repair:
        return Repair::listSelect();
    case RecordSearchKind::Disposal:
        break;
    }
    return Disposal::listSelect();
}

// Runs one statement on DM->ADOC1() with positional ? values. seed and the helpers below write all
// their rows through it.
void exec(const QString& sql, const QVariantList& values = {}) {
    Sql::exec(DM->ADOC1(), sql, values);
}

// Departments go in at pid 0, with GetPyjm of the name, upper-cased, in pyjm. The lookup test
// types "cw" in lower case and expects 财务部 from this table.
void addDepartment(int id, const QString& name) {
    exec(QStringLiteral("INSERT INTO bmfl(id,bm_name,pyjm,pid) VALUES(?,?,?,0)"),
         {id, name, GetPyjm(name).toUpper()});
}

// Custodians get the same upper-cased pyjm. The transfer lookup test reaches 李四 through it by
// typing "ls".
void addCustodian(const QString& name) {
    exec(QStringLiteral("INSERT INTO bgry(ygxm,pyjm) VALUES(?,?)"), {name, GetPyjm(name).toUpper()});
}

// Three cards (电脑, 电脑桌 and a name with a quote), each lent, returned,
// transferred and repaired once with values that tell them apart; one
// disposed asset whose name only its archived card holds.
void seed() {
    // These rows feed only the department and custodian lookups. The movement rows below hold the
    // names as plain text.
    addDepartment(1, QStringLiteral("财务部"));
    addDepartment(2, QStringLiteral("技术部"));
    addCustodian(QStringLiteral("张三"));
    addCustodian(QStringLiteral("李四"));
    // The cards give each asset its name, department, location and custodian. The lending
    // department and repair department criteria find 财务部 on A1 and A3 through these cards, not
    // through the loans.
    insertCard(QStringLiteral("A1"), QStringLiteral("电脑"), QStringLiteral("财务部"), QStringLiteral("一楼"),
               QStringLiteral("王五"));
    insertCard(QStringLiteral("A2"), QStringLiteral("电脑桌"), QStringLiteral("技术部"),
               QStringLiteral("二楼"), QStringLiteral("王五"));
    // The quote rows of criteria_data search for the quote in this name, both fuzzy and exact.
    insertCard(QStringLiteral("A3"), QStringLiteral("显示器 19'"), QStringLiteral("财务部"),
               QStringLiteral("一楼"), QStringLiteral("王五"));
    // Each column splits the three loans for some criterion. Quantities 1, 2 and 3 serve the
    // operators. A1 has no due date. Lender 张三 against 张三丰 separates fuzzy from exact. Lender 50%
    // carries the percent sign.
    const char* const rows[][7] = {// code, quantity, lent, due back, borrowing department, lender, returned
                                   {"A1", "1", "2024-03-01", "", "技术部", "张三", "2024-03-05"},
                                   {"A2", "2", "2024-04-01", "2024-06-01", "财务部", "张三丰", "2024-04-05"},
                                   {"A3", "3", "2024-05-01", "2024-05-10", "技术部", "50%", "2024-05-05"}};
    for (const auto& r : rows) {
        // Holds the first six values, in the placeholder order of both INSERTs. The loan and its
        // return row therefore share code, quantity, dates, department and lender.
        const QVariantList loan{QString::fromUtf8(r[0]), QString::fromUtf8(r[1]).toInt(),
                                QString::fromUtf8(r[2]), QString::fromUtf8(r[3]),
                                QString::fromUtf8(r[4]), QString::fromUtf8(r[5])};
        exec(QStringLiteral("INSERT INTO zc_jc (jc_id, zcbh, jysl, jcrq, nhrq, jybm, jcr, jyr, pzr, bz) "
                            "VALUES ('JC202401010001', ?, ?, ?, ?, ?, ?, '', '', '')"),
             loan);
        // The return row adds the returned date and a signer made of the lender plus 还: 张三还, 张三丰还
        // and 50%还. An exact 张三还 therefore finds only A1, and a fuzzy 张三 finds A1 and A2.
        exec(QStringLiteral("INSERT INTO zc_gh (gh_id, zcbh, jysl, jcrq, nhrq, jybm, jcr, ghrq, zxr, jyr, "
                            "jcpzr, zxpzr, bz) VALUES ('GH202401010001', ?, ?, ?, ?, ?, ?, ?, ?, '', '', '', "
                            "'')"),
             loan + QVariantList{QString::fromUtf8(r[6]), QString::fromUtf8(r[5]) + QStringLiteral("还")});
    }
    // Only A1 and A2 are transferred, so the transfer list starts with two rows. A2's transfer on
    // 2024-06-01 lies after the fixed today of 2024-05-20, so it drops out of the default date
    // range.
    exec(QStringLiteral("INSERT INTO zc_db (db_id, zcbh, dbrq, dcbm, drbm, ycfdd, xcfdd, ybgry, xbgry, dbr, "
                        "pzr, bz) VALUES ('DB202401010001', 'A1', '2024-02-01', '财务部', '技术部', '一楼', "
                        "'二楼', '王五', '李四', '张三', '', ''), ('DB202401010002', 'A2', '2024-06-01', "
                        "'技术部', '财务部', '二楼', '一楼', '王五', '张三', '张三', '', '')"));
    // Costs go in through Money, so 12.50 and 12.51 differ by one cent. As a result, > 12.5 must
    // skip A1, = 12.50 must find only A1, and < 100 finds A1 and A2.
    for (const auto& [code, cost] : {std::pair{"A1", "12.50"}, {"A2", "12.51"}, {"A3", "1000"}})
        exec(QStringLiteral("INSERT INTO zc_wx (zcbh, xlrq, xlyy, wxqk, wxfy, pjsm, pzr, bz) "
                            "VALUES (?, '2024-02-02', '坏了', '', ?, '', '', '')"),
             {QLatin1String(code), Money::fromText(QLatin1String(cost)).toDb()});
    // Disposed assets exist only on archived cards. B2 shares the name 电脑 with the registered A1,
    // so a disposal search that read zcinfo would find the wrong card.
    exec(QStringLiteral("INSERT INTO qlzcinfo (zcbh, zcmc, sybm, bgry) VALUES ('B1', '打印机', '财务部', "
                        "'张三'), ('B2', '电脑', '技术部', '李四')"));
    // Two disposals, each with its own method and date. The disposal list starts with two rows,
    // and a range ending 2024-03-31 keeps only B1.
    exec(QStringLiteral("INSERT INTO zc_ql (ql_id, zcbh, qlrq, qlfs, qlr, pzr, bz) VALUES "
                        "('QL202401010001', 'B1', '2024-03-01', '报废', '赵六', '', ''), "
                        "('QL202401010002', 'B2', '2024-04-01', '出售', '赵六', '', '')"));
}

// Sets the window's controls from "name=value" pairs: edits and editable
// boxes take the text, drop-downs the item, check and radio boxes "1",
// date edits a "yyyy-MM-dd" date.
void fill(QWidget* form, const QStringList& settings) {
    // Each setting splits at its first '='. So "Cmbjysl_tj==" names Cmbjysl_tj with the value "=",
    // and "Edtjysl= 02 " keeps its spaces for the form to handle.
    for (const QString& s : settings) {
        const qsizetype eq = s.indexOf(QLatin1Char('='));
        const QString name = s.left(eq);
        const QString value = s.mid(eq + 1);
        // Controls are found by objectName among all descendants. A failing QVERIFY2 here returns
        // only from fill, but the test is already recorded as failed.
        QWidget* w = form->findChild<QWidget*>(name);
        QVERIFY2(w, qPrintable(name));
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->setText(value);
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            // Editable boxes take any text, including a name not in their list. Fixed drop-downs
            // such as the operator boxes must offer the value; otherwise the check fails and the
            // index is left unchanged.
            if (c->isEditable()) {
                c->setEditText(value);
            } else {
                QVERIFY2(c->findText(value) >= 0, qPrintable(s));
                c->setCurrentIndex(c->findText(value));
            }
        } else if (auto* d = qobject_cast<QDateEdit*>(w)) {
            // A text that does not parse gives an invalid QDate, so date values must be written as
            // yyyy-MM-dd.
            d->setDate(QDate::fromString(value, Qt::ISODate));
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            // Covers both check boxes and radio buttons. Any value other than "1" unticks. Ticking
            // Opt2 is how a row asks for exact rather than fuzzy matching.
            b->setChecked(value == QLatin1String("1"));
        }
    }
}

// Runs the search with the filter's values bound positionally and returns the zcbh of every row.
// The list is sorted so the comparison with the expected lists, also written sorted, does not
// depend on row order.
QStringList codes(const QString& sql, const QVariantList& params) {
    QSqlQuery q = Sql::exec(DM->ADOC1(), sql, params);
    QStringList out;
    while (q.next())
        out << q.value(QStringLiteral("zcbh")).toString();
    out.sort();
    return out;
}
} // namespace

class TestRecordSearch : public QObject {
    Q_OBJECT
  private slots:
    // Every preset date range ends on today, so the clock is pinned to 2024-05-20 for each test
    // and released afterwards. All expected date results assume this day.
    void init() { Clock::setFixed(QDateTime(QDate(2024, 5, 20), QTime(9, 0))); }
    void cleanup() { Clock::reset(); }

    // Each criterion finds the records it names; a refused number value
    // shows its message, puts the focus on the value and searches nothing.
    void criteria_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QString>("message");
        // A row without a message expects the search to be accepted. A row with a message expects
        // the form to refuse with exactly that text.
        const auto row = [](const char* name, RecordSearchKind kind, const QStringList& settings,
                            const QStringList& found, const QString& message = {}) {
            QTest::newRow(name) << int(kind) << settings << found << message;
        };
        using R = RecordSearchKind;
        const QStringList all{"A1", "A2", "A3"};
        // Lending.
        row("lending: nothing filled in", R::Lending, {}, all);
        // 电脑 is also part of 电脑桌, so fuzzy finds both cards and exact finds only A1.
        row("lending: name fuzzy", R::Lending, {"Cmbzcmc=电脑"}, {"A1", "A2"});
        row("lending: name exact", R::Lending, {"Cmbzcmc=电脑", "Opt2=1"}, {"A1"});
        row("lending: a name with a quote", R::Lending, {"Cmbzcmc=显示器 19'"}, {"A3"});
        row("lending: a name with a quote, exact", R::Lending, {"Cmbzcmc=显示器 19'", "Opt2=1"}, {"A3"});
        row("lending: % is a character", R::Lending, {"Edtjcr=50%"}, {"A3"});
        row("lending: lender fuzzy", R::Lending, {"Edtjcr=张三"}, {"A1", "A2"});
        row("lending: lender exact", R::Lending, {"Edtjcr=张三", "Opt2=1"}, {"A1"});
        row("lending: code", R::Lending, {"Edtzcbh=A2"}, {"A2"});
        // The cards of A1 and A3 belong to 财务部, while their loans were borrowed by 技术部. The two
        // department boxes must therefore search different columns.
        row("lending: lending department is the card's", R::Lending, {"Cmbjcbm=财务部"}, {"A1", "A3"});
        row("lending: borrowing department", R::Lending, {"Cmbjybm=技术部"}, {"A1", "A3"});
        row("lending: quantity >= 2", R::Lending, {"Cmbjysl_tj=>=", "Edtjysl=2"}, {"A2", "A3"});
        row("lending: quantity <> 2", R::Lending, {"Cmbjysl_tj=<>", "Edtjysl=2"}, {"A1", "A3"});
        // The value is trimmed and read as a whole number, so " 02 " compares as 2 and finds only
        // A2.
        row("lending: quantity = 02", R::Lending, {"Cmbjysl_tj==", "Edtjysl= 02 "}, {"A2"});
        // Without an operator the quantity box is not read at all. Even text that is no number
        // then restricts nothing, and every record is found.
        row("lending: no operator ignores the value", R::Lending, {"Edtjysl=两"}, all);
        // The refusal rows search nothing. An empty value asks for one. 1.5 and 1,0 are not
        // accepted as whole numbers; in 1,0 the group separator is refused.
        row("lending: quantity operator without a value", R::Lending, {"Cmbjysl_tj=>=", "Edtjysl="}, {},
            QStringLiteral("请输入借用数量！"));
        row("lending: quantity not a number", R::Lending, {"Cmbjysl_tj==", "Edtjysl=两"}, {},
            QStringLiteral("借用数量栏里输入的不是整数！请检查。"));
        row("lending: quantity not whole", R::Lending, {"Cmbjysl_tj=<", "Edtjysl=1.5"}, {},
            QStringLiteral("借用数量栏里输入的不是整数！请检查。"));
        row("lending: quantity with a separator", R::Lending, {"Cmbjysl_tj==", "Edtjysl=1,0"}, {},
            QStringLiteral("借用数量栏里输入的不是整数！请检查。"));
        // Only the range's start is changed, so it runs from 2024-03-15 to the preset today. The
        // loans of 04-01 and 05-01 are found.
        row("lending: lending dates", R::Lending, {"Check1=1", "HireOut_DTP1=2024-03-15"}, {"A2", "A3"});
        // The preset range is 2024-01-01 to 2024-05-20. A2 is due 06-01 and A1 has no due date,
        // which leaves A3.
        row("lending: due dates from 1 January to today, none without one", R::Lending, {"Check2=1"}, {"A3"});
        // A start after the end is not refused; it simply matches nothing, and no message is
        // shown.
        row("lending: a range whose start is after its end", R::Lending,
            {"Check1=1", "HireOut_DTP1=2024-05-20", "HireOut_DTP2=2024-01-01"}, {});
        // Fuzzy 电脑 gives A1 and A2, and quantity < 2 gives A1 alone. Joined with and, only A1
        // remains.
        row("lending: criteria joined with and", R::Lending, {"Cmbzcmc=电脑", "Cmbjysl_tj=<", "Edtjysl=2"},
            {"A1"});
        // Returns.
        row("return: signer exact", R::Return, {"Edtzxr=张三还", "Opt2=1"}, {"A1"});
        row("return: signer fuzzy", R::Return, {"Edtzxr=张三"}, {"A1", "A2"});
        row("return: quantity > 1", R::Return, {"Cmbjysl_tj=>", "Edtjysl=1"}, {"A2", "A3"});
        // A value of spaces alone counts as no value.
        row("return: quantity without a value", R::Return, {"Cmbjysl_tj=<=", "Edtjysl=  "}, {},
            QStringLiteral("请输入借用数量！"));
        // A2, returned on 04-05, is the only return in April.
        row("return: return dates", R::Return,
            {"Check3=1", "Return_DTP1=2024-04-01", "Return_DTP2=2024-04-30"}, {"A2"});
        // Only the end moves, to year end. A2's 06-01 and A3's 05-10 fall inside, while A1,
        // without a due date, stays out.
        row("return: due dates", R::Return, {"Check2=1", "Nihuan_DTP2=2024-12-31"}, {"A2", "A3"});
        row("return: borrowing department", R::Return, {"Cmbjybm=财务部"}, {"A2"});
        // Transfers.
        row("transfer: to department", R::Transfer, {"Cmbdrbm=技术部"}, {"A1"});
        row("transfer: new custodian", R::Transfer, {"Cmbxbgry=李四"}, {"A1"});
        row("transfer: old location", R::Transfer, {"Cmbycfdd=二楼"}, {"A2"});
        // The default range up to the fixed today keeps A1's transfer of 02-01 and drops A2's of
        // 06-01.
        row("transfer: dates from 1 January to today", R::Transfer, {"Check1=1"}, {"A1"});
        row("transfer: name exact", R::Transfer, {"Cmbzcmc=电脑桌", "Opt2=1"}, {"A2"});
        // Repairs: the cost compares as an amount.
        row("repair: cost > 12.5", R::Repair, {"Cmbwxfy_tj=>", "Edtwxfy=12.5"}, {"A2", "A3"});
        row("repair: cost = 12.50", R::Repair, {"Cmbwxfy_tj==", "Edtwxfy=12.50"}, {"A1"});
        row("repair: cost <= 1000", R::Repair, {"Cmbwxfy_tj=<=", "Edtwxfy=1000"}, all);
        row("repair: cost without a value", R::Repair, {"Cmbwxfy_tj=>", "Edtwxfy="}, {},
            QStringLiteral("请输入维修费用！"));
        // A second point, a comma and five decimals are each refused as not an amount.
        row("repair: cost not an amount", R::Repair, {"Cmbwxfy_tj=>", "Edtwxfy=1.2.3"}, {},
            QStringLiteral("维修费用栏里输入的不是货币型数据！请检查。"));
        row("repair: cost with a comma", R::Repair, {"Cmbwxfy_tj==", "Edtwxfy=12,5"}, {},
            QStringLiteral("维修费用栏里输入的不是货币型数据！请检查。"));
        row("repair: cost with five decimals", R::Repair, {"Cmbwxfy_tj==", "Edtwxfy=12.50001"}, {},
            QStringLiteral("维修费用栏里输入的不是货币型数据！请检查。"));
        // The repair rows hold no department, so the match comes from the cards: 财务部 for A1 and
        // A3.
        row("repair: department", R::Repair, {"Cmbsybm=财务部"}, {"A1", "A3"});
        // Fuzzy 坏 is part of every repair's reason, 坏了.
        row("repair: reason", R::Repair, {"Edtxlyy=坏"}, all);
        // Disposals: the asset's columns of the archived card.
        row("disposal: name on the archived card", R::Disposal, {"Cmbzcmc=打印机"}, {"B1"});
        // Exact 电脑 also names the registered A1, yet only B2 comes back, because only disposed
        // assets are searched.
        row("disposal: name that is also a registered asset's", R::Disposal, {"Cmbzcmc=电脑", "Opt2=1"},
            {"B2"});
        row("disposal: method", R::Disposal, {"Cmbqlfs=出售"}, {"B2"});
        // The custodian is read from the archived card, where B1 is kept by 张三.
        row("disposal: custodian", R::Disposal, {"Cmbbgry=张三"}, {"B1"});
        row("disposal: dates", R::Disposal, {"Check1=1", "QL_DTP2=2024-03-31"}, {"B1"});
    }
    void criteria() {
        QFETCH(int, kind);
        QFETCH(QStringList, settings);
        QFETCH(QStringList, found);
        QFETCH(QString, message);
        TestDb t;
        seed();
        const auto k = RecordSearchKind(kind);
        TRecordSearchForm form(k, selectOf(k));
        // The window is shown and activated so that QApplication::focusWidget has an active window
        // to report in the refusal case.
        form.show();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        fill(&form, settings);
        // The click runs the search. The form then either closes as Accepted with a filter, or
        // stays open showing a message.
        findWidget<QPushButton>(&form, "SearchBtn")->click();
        // On a refusal there is exactly one message, captioned 提示: information for the 请输入
        // prompts, error for malformed values. The dialog stays open and rejected, with the focus
        // on the value field: Edtwxfy for repairs, Edtjysl elsewhere.
        if (!message.isEmpty()) {
            QCOMPARE(t.messages().texts(), QStringList{message});
            QCOMPARE(t.messages().last().caption, QStringLiteral("提示"));
            QCOMPARE(t.messages().last().icon,
                     message.startsWith(QStringLiteral("请输入")) ? MsgIcon::Information : MsgIcon::Error);
            QCOMPARE(form.result(), int(QDialog::Rejected));
            QVERIFY(form.isVisible());
            const char* value = k == RecordSearchKind::Repair ? "Edtwxfy" : "Edtjysl";
            QVERIFY(QApplication::focusWidget());
            QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(value));
            return;
        }
        QVERIFY(t.messages().texts().isEmpty());
        QCOMPARE(form.result(), int(QDialog::Accepted));
        // The filter holds a condition with ? placeholders, plus their values in order.
        const RecordFilter f = form.filter();
        const QString select = selectOf(k);
        // The condition goes in parentheses after AND, so an OR inside it cannot loosen the
        // select's own conditions. An empty condition leaves the select unchanged and returns
        // every record.
        QCOMPARE(codes(f.condition.isEmpty() ? select : select + QStringLiteral(" AND (") + f.condition + ")",
                       f.params),
                 found);
    }

    // What every window shows first: 模糊查询, the quantity 1 or the cost 0,
    // date ranges from 1 January to today, unticked.
    void windowsOnShow_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("ranges");
        QTest::addColumn<QString>("mode");
        // Each row gives the window's objectName and its number field with the preset value;
        // transfers and disposals have none. It also gives the prefixes of its date ranges, whose
        // edits end in 1 and 2, and its mode label text, with or without the full-width colon.
        QTest::newRow("lending") << int(RecordSearchKind::Lending) << "Tfrmzcgl_zcjc_search"
                                 << "Edtjysl=1" << QStringList{"HireOut_DTP", "Return_DTP"} << "查询方式";
        QTest::newRow("return") << int(RecordSearchKind::Return) << "Tfrmzcgl_zcgh_search"
                                << "Edtjysl=1" << QStringList{"HireOut_DTP", "Nihuan_DTP", "Return_DTP"}
                                << "查询方式";
        QTest::newRow("transfer") << int(RecordSearchKind::Transfer) << "Tfrmzcgl_zcdb_search"
                                  << "" << QStringList{"DB_DTP"} << "查询方式：";
        QTest::newRow("repair") << int(RecordSearchKind::Repair) << "Tfrmzcwx_info_search"
                                << "Edtwxfy=0" << QStringList{"DTP"} << "查询方式：";
        QTest::newRow("disposal") << int(RecordSearchKind::Disposal) << "Tfrmzcgl_zcql_search"
                                  << "" << QStringList{"QL_DTP"} << "查询方式";
    }
    void windowsOnShow() {
        QFETCH(int, kind);
        QFETCH(QString, objectName);
        QFETCH(QString, value);
        QFETCH(QStringList, ranges);
        QFETCH(QString, mode);
        TestDb t;
        const auto k = RecordSearchKind(kind);
        // The form is neither shown nor seeded. Everything checked below is already in place once
        // the form is constructed.
        TRecordSearchForm form(k, selectOf(k));
        QCOMPARE(form.objectName(), objectName);
        QCOMPARE(form.windowTitle(), QStringLiteral("查询"));
        QVERIFY(findWidget<QRadioButton>(&form, "Opt1")->isChecked());
        QVERIFY(findWidget<QPushButton>(&form, "CancelBtn"));
        if (!value.isEmpty())
            QCOMPARE(findWidget<QLineEdit>(&form, value.section('=', 0, 0))->text(), value.section('=', 1));
        for (const QString& r : ranges) {
            // Each range starts on 1 January of the fixed year and ends on the fixed today.
            QCOMPARE(findWidget<QDateEdit>(&form, r + "1")->date(), QDate(2024, 1, 1));
            QCOMPARE(findWidget<QDateEdit>(&form, r + "2")->date(), QDate(2024, 5, 20));
        }
        // No check box starts ticked, which matches a search with nothing filled in finding every
        // record.
        for (QCheckBox* c : form.findChildren<QCheckBox*>())
            QVERIFY(!c->isChecked());
        QStringList labels;
        for (QLabel* l : form.findChildren<QLabel*>())
            labels << l->text();
        QVERIFY(labels.contains(mode));
    }

    // Department and custodian boxes complete a name or initials on leaving
    // them and refuse a quote with their own message.
    void lookupsOnLeaving_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("message");
        // An empty message means none is expected. A text matching no department, such as 销售,
        // stays as typed without a message. A quote is kept in the box but refused.
        QTest::newRow("lending department by initials") << int(RecordSearchKind::Lending) << "Cmbjcbm"
                                                        << "cw"
                                                        << "财务部"
                                                        << "";
        QTest::newRow("borrowing department, quote") << int(RecordSearchKind::Lending) << "Cmbjybm"
                                                     << "技'"
                                                     << "技'"
                                                     << "借用部门栏内数值里不能出现引号，否则无法定位！";
        QTest::newRow("transfer custodian by initials") << int(RecordSearchKind::Transfer) << "Cmbybgry"
                                                        << "ls"
                                                        << "李四"
                                                        << "";
        QTest::newRow("transfer custodian, quote") << int(RecordSearchKind::Transfer) << "Cmbxbgry"
                                                   << "李'"
                                                   << "李'"
                                                   << "现保管人员栏内数值里不能出现引号，否则无法定位！";
        QTest::newRow("disposal department, no hit") << int(RecordSearchKind::Disposal) << "Cmbsybm"
                                                     << "销售"
                                                     << "销售"
                                                     << "";
        QTest::newRow("repair department, quote") << int(RecordSearchKind::Repair) << "Cmbsybm"
                                                  << "'"
                                                  << "'"
                                                  << "使用部门栏内数值里不能出现引号，否则无法定位！";
    }
    void lookupsOnLeaving() {
        QFETCH(int, kind);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        QFETCH(QString, message);
        TestDb t;
        seed();
        const auto k = RecordSearchKind(kind);
        TRecordSearchForm form(k, selectOf(k));
        auto* combo = findWidget<QComboBox>(&form, box);
        // setEditText followed by a FocusOut event plays typing and tabbing away. The event goes
        // straight to the box, so the window need not be shown or active.
        combo->setEditText(typed);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(combo, &out);
        // On a hit the box shows the full name; on a refusal the typed text with its quote
        // remains.
        QCOMPARE(combo->currentText(), after);
        QCOMPARE(t.messages().texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // Each refusal carries the caption 失败.
        if (!message.isEmpty()) QCOMPARE(t.messages().last().caption, QStringLiteral("失败"));
    }

    // The repair cost takes digits and the point only; emptied, it reads 0
    // on leaving.
    void repairCostField() {
        TestDb t;
        TRecordSearchForm form(RecordSearchKind::Repair, Repair::listSelect());
        form.show();
        // The window is shown so the key clicks reach the field.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* cost = findWidget<QLineEdit>(&form, "Edtwxfy");
        cost->clear();
        cost->setFocus();
        // The field's input rules drop the letter, so 1a2.5 ends as 12.5.
        QTest::keyClicks(cost, QStringLiteral("1a2.5"));
        QCOMPARE(cost->text(), QStringLiteral("12.5"));
        cost->clear();
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        // Leaving the emptied field writes 0 into it and shows no message.
        QCoreApplication::sendEvent(cost, &out);
        QCOMPARE(cost->text(), QStringLiteral("0"));
        QVERIFY(t.messages().texts().isEmpty());
    }

    // 查找 of the lists opens their window and shows its result; a refused
    // value leaves the list as it was; 全部 shows every record again.
    void listsShowTheResult_data() {
        QTest::addColumn<int>("list");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QStringList>("found");
        // The int picks the list form: 0 lending, 1 return, 2 transfer, 3 repair, 4 disposal. An
        // empty found list means the search is refused and the list must stay as before.
        QTest::newRow("lending, quantity >= 2")
            << 0 << "Tfrmzcgl_zcjc_search" << QStringList{"Cmbjysl_tj=>=", "Edtjysl=2"}
            << QStringList{"A2", "A3"};
        QTest::newRow("lending, operator without a value")
            << 0 << "Tfrmzcgl_zcjc_search" << QStringList{"Cmbjysl_tj=>=", "Edtjysl="} << QStringList{};
        QTest::newRow("return, exact name")
            << 1 << "Tfrmzcgl_zcgh_search" << QStringList{"Cmbzcmc=电脑", "Opt2=1"} << QStringList{"A1"};
        QTest::newRow("transfer, name fuzzy")
            << 2 << "Tfrmzcgl_zcdb_search" << QStringList{"Cmbzcmc=电脑桌"} << QStringList{"A2"};
        QTest::newRow("repair, cost")
            << 3 << "Tfrmzcwx_info_search" << QStringList{"Cmbwxfy_tj=<", "Edtwxfy=100"}
            << QStringList{"A1", "A2"};
        QTest::newRow("disposal, method")
            << 4 << "Tfrmzcgl_zcql_search" << QStringList{"Cmbqlfs=报废"} << QStringList{"B1"};
    }
    void listsShowTheResult() {
        QFETCH(int, list);
        QFETCH(QString, window);
        QFETCH(QStringList, settings);
        QFETCH(QStringList, found);
        TestDb t;
        seed();
        // Each list form is held through TRecordQueryForm, whose grid() the test reads.
        std::unique_ptr<TRecordQueryForm> form;
        switch (list) {
        case 0:
            form = std::make_unique<Tfrmzcgl_zcjc_info>();
            break;
        case 1:
            form = std::make_unique<Tfrmzcgl_zcgh_info>();
            break;
        case 2:
            form = std::make_unique<Tfrmzcgl_zcdb_info>();
            break;
        case 3:
            form = std::make_unique<Tfrmzcwx_info>();
            break;
        default:
            form = std::make_unique<Tfrmzcgl_zcql_info>();
            break;
        }
        // Reads zcbh from every grid row and sorts the result, so lists compare regardless of grid
        // order.
        const auto shown = [&form] {
            QStringList c;
            for (int r = 0; r < form->grid()->rowCount(); ++r)
                c << form->grid()->value(r, QStringLiteral("zcbh")).toString();
            c.sort();
            return c;
        };
        const QStringList before = shown();
        // The lists open with every record: two transfers and two disposals, three of each other
        // kind.
        QCOMPARE(before.size(), list == 2 || list == 4 ? 2 : 3);
        auto* find = findWidget<QToolButton>(form.get(), "TBtnSearch");
        QVERIFY(find->isEnabled());
        // The callback receives the dialog that 查找 opens. It fills the dialog, clicks SearchBtn
        // and returns the dialog's result, which a refusal leaves rejected.
        ModalRecorder modal([&](QDialog* d) {
            fill(d, settings);
            findWidget<QPushButton>(d, "SearchBtn")->click();
            return d->result();
        });
        find->click();
        QCOMPARE(modal.opened, QStringList{window});
        // A refused search leaves exactly the rows shown before.
        QCOMPARE(shown(), found.isEmpty() ? before : found);
        // 全部 drops the filter and brings every record back.
        findWidget<QToolButton>(form.get(), "TBtnRefresh")->click();
        QCOMPARE(shown(), before);
    }
};

QTEST_MAIN(TestRecordSearch)
#include "tst_recordsearch.moc"
