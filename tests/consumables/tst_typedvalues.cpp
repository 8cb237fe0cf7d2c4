// The amount and number fields of the consumables dialogs: line entry
// (inbound, outbound, count), the cost price, payment and refund, the partial
// settlements, the item dialogs and the stock alert limits. A pasted value
// that is no value of the field is refused, for its reason, whether saved by
// the button or by the accelerator, and nothing is written.
#include "consumables/dzyhp_kcalert.h"
#include "consumables/dzyhp_kctj.h"
#include "consumables/dzyhp_rkdj_addwp.h"
#include "consumables/dzyhpgl_add.h"
#include "consumables/ghsyfk_fk.h"
#include "consumables/itemrules.h"
#include "consumables/lineentry.h"
#include "consumables/notelines.h"
#include "consumables/partialsettle.h"
#include "db/money.h"
#include "db/sql.h"
#include "fixture.h"
#include "itemlist.h"
#include "items.h"
#include "register/fieldchecks.h"
#include "typedinput.h"
#include "widgets/datagrid.h"

#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {
// One value per dialog under test. The data rows store int(form) and the test casts it back to
// pick the dialog to build.
enum class Form {
    InboundLine,
    OutboundLine,
    CountLine,
    CostPrice,
    Payment,
    Refund,
    PartialPayment,
    PartialRefund,
    Item,
    NewItemOfNote,
    AlertLimits
};
// Eleven row labels in the enum's order, passed to addPastedRows beside the rows.
const QStringList FormNames = {"inbound line", "outbound line", "count line",      "cost price",
                               "payment",      "refund",        "partial payment", "partial refund",
                               "item",         "new item",      "alert limits"};

// Every table any of these dialogs could write. They are dumped before and after each save to show
// nothing changed.
const QStringList Tables = {QStringLiteral("dzyhp"),      QStringLiteral("rkd"),
                            QStringLiteral("rkinfo"),     QStringLiteral("ckd"),
                            QStringLiteral("ckinfo"),     QStringLiteral("gysyfyt"),
                            QStringLiteral("gysyfkinfo"), QStringLiteral("gysytkinfo")};

// The number fields give this length message, not a sign message, for "1,0" and for the count
// line's "+5".
const QString IntLength = QStringLiteral("输入的数据已经超过整型数据长度！整型数据长度只有10位。");

// A line for item A1 with valid stock, price, quantity and cost, so the pasted field is the only
// value that can be refused.
NoteLine itemLine() {
    NoteLine l;
    l.wpbh = QStringLiteral("A1");
    l.wpmc = QStringLiteral("纸");
    l.stock = 10;
    l.kcsl = 10;
    l.dj = Money::fromInt(2);
    l.sl = 1;
    l.cbj = Money::fromInt(2);
    return l;
}

// Sums the inbound, outbound and count baskets. A line accepted by mistake would make it non-zero.
qint64 basketRows() {
    qint64 n = 0;
    for (LineKind k : {LineKind::Inbound, LineKind::Outbound, LineKind::Count})
        n += NoteLines::basket(k).size();
    return n;
}

// Valid code, name, price and limits (upper 10, lower 1), so each Item row fails only on the field
// it pastes.
void fillItem(QWidget* d) {
    const std::pair<const char*, const char*> values[] = {
        {"Edtwpbh", "B9"}, {"Edtwpmc", "笔"}, {"Edtysdj", "1"}, {"Edtkcsx", "10"}, {"Edtkcxx", "1"}};
    for (const auto& [name, text] : values)
        findWidget<QLineEdit>(d, QLatin1String(name))->setText(QString::fromUtf8(text));
}
} // namespace

class TestConsumableTypedValues : public QObject {
    Q_OBJECT
  private slots:
    void pastedValuesAreRefused_data() {
        using FieldCheck::CentsAmountMessage;
        using FieldCheck::MoneyMessage;
        using FieldCheck::NegativeAmountMessage;
        using FieldCheck::NegativeNumberMessage;
        // The data column holds int, so the enum is converted here and back in the test.
        const auto f = [](Form form) { return int(form); };
        // Price fields refuse "12.34567" with MoneyMessage, while payment and refund fields refuse
        // "2.345" with CentsAmountMessage. The two kinds take different numbers of decimals.
        addPastedRows(
            {
                {f(Form::InboundLine), "Edtdj", "-5", NegativeAmountMessage},
                {f(Form::InboundLine), "Edtdj", "1,5", MoneyMessage},
                {f(Form::InboundLine), "Edtdj", "1,0", MoneyMessage},
                {f(Form::InboundLine), "Edtdj", "12.34567", MoneyMessage},
                {f(Form::InboundLine), "Edtdj", "abc", MoneyMessage},
                {f(Form::InboundLine), "Edtsl", "-5", NegativeNumberMessage},
                {f(Form::InboundLine), "Edtsl", "1,0", IntLength},
                {f(Form::OutboundLine), "Edtdj", "-5", NegativeAmountMessage},
                {f(Form::OutboundLine), "Edtdj", "1,5", MoneyMessage},
                {f(Form::OutboundLine), "Edtsl", "-5", NegativeNumberMessage},
                {f(Form::OutboundLine), "Edtsl", "1,0", IntLength},
                {f(Form::CountLine), "Edtpdsl", "-5",
                 QStringLiteral("实盘数量不能为负数，请输入实际清点的数量！")},
                {f(Form::CountLine), "Edtpdsl", "1,0", IntLength},
                {f(Form::CountLine), "Edtpdsl", "+5", IntLength},
                {f(Form::CostPrice), "Edtxcbj", "-5", NegativeAmountMessage},
                {f(Form::CostPrice), "Edtxcbj", "1,5", MoneyMessage},
                {f(Form::CostPrice), "Edtxcbj", "12.34567", MoneyMessage},
                {f(Form::Payment), "Edtbcfk", "-5", NegativeAmountMessage},
                {f(Form::Payment), "Edtbcfk", "1,0", MoneyMessage},
                {f(Form::Payment), "Edtbcfk", "12.34567", CentsAmountMessage},
                {f(Form::Payment), "Edtbcfk", "2.345", CentsAmountMessage},
                {f(Form::Payment), "Edtbcfk", "2.3456", CentsAmountMessage},
                {f(Form::Refund), "Edtbctk", "-5", NegativeAmountMessage},
                {f(Form::Refund), "Edtbctk", "1,0", MoneyMessage},
                {f(Form::Refund), "Edtbctk", "2.345", CentsAmountMessage},
                {f(Form::PartialPayment), "Edtbenci", "-5", NegativeAmountMessage},
                {f(Form::PartialPayment), "Edtbenci", "1,0", MoneyMessage},
                {f(Form::PartialPayment), "Edtbenci", "2.345", CentsAmountMessage},
                {f(Form::PartialRefund), "Edtbenci", "1,5", MoneyMessage},
                {f(Form::PartialRefund), "Edtbenci", "2.345", CentsAmountMessage},
                {f(Form::Item), "Edtysdj", "-5", NegativeAmountMessage},
                {f(Form::Item), "Edtysdj", "1,5", MoneyMessage},
                {f(Form::Item), "Edtysdj", "12.34567", MoneyMessage},
                {f(Form::Item), "Edtkcsx", "-1", NegativeNumberMessage},
                {f(Form::Item), "Edtkcxx", "-2", NegativeNumberMessage},
                {f(Form::Item), "Edtkcxx", "1,0", IntLength},
                {f(Form::NewItemOfNote), "Edtysdj", "-5", NegativeAmountMessage},
                {f(Form::NewItemOfNote), "Edtkcsx", "-1", NegativeNumberMessage},
                {f(Form::NewItemOfNote), "Edtdj", "-5", NegativeAmountMessage},
                {f(Form::NewItemOfNote), "Edtdj", "1,5", MoneyMessage},
                {f(Form::NewItemOfNote), "Edtsl", "-5", NegativeNumberMessage},
                {f(Form::AlertLimits), "Edtkcsx", "-1", NegativeNumberMessage},
                {f(Form::AlertLimits), "Edtkcxx", "-5", NegativeNumberMessage},
                {f(Form::AlertLimits), "Edtkcxx", "1,0", IntLength},
            },
            FormNames);
    }
    void pastedValuesAreRefused() {
        QFETCH(int, form);
        QFETCH(QString, field);
        QFETCH(QString, message);
        TestDb t;
        // Item A1 is the stock the cost price and alert dialogs act on through the items grid.
        insertItem(
            {QStringLiteral("A1"), QStringLiteral("纸"), QString(), 10, 100, 1, Money::fromInt(2).units()});
        Sql::exec(t.db(),
                  QStringLiteral("insert into bgry (ygbh, ygxm, bmmc) values ('1', '张三', '财务部')"));
        // RK1 owes 100, with 40 paid and 60 open, so the payment dialog has an open amount to
        // settle.
        Sql::exec(
            t.db(),
            QStringLiteral("insert into rkd (rkdh, rkrq, gysbh, gysmc, fkfs, rklx, yfje, yf, wfje, jsr, czy, "
                           "bz) values ('RK1', '2024-05-01', 'G01', '甲公司', '挂帐', '购置', ?, ?, ?, "
                           "'张三', '王五', '')"),
            {Money::fromInt(100).toDb(), Money::fromInt(40).toDb(), Money::fromInt(60).toDb()});
        // CK1 has 50 to refund and none refunded, for the refund dialog.
        Sql::exec(t.db(),
                  QStringLiteral(
                      "insert into ckd (ckdh, ckrq, gysbh, gysmc, tkfs, cklx, lyr, lybm, ytje, yt, wtje, "
                      "jsr, czy, bz) values ('CK1', '2024-05-01', 'G01', '甲公司', '挂帐', '退货', '', "
                      "'', ?, 0, ?, '', '', '')"),
                  {Money::fromInt(50).toDb(), Money::fromInt(50).toDb()});
        DataGrid items;
        showItems(items);
        const NoteLine line = itemLine();
        // Builds a callback that appends to the shared basket of kind k. A save that got through
        // would show in basketRows.
        const auto append = [](LineKind k) {
            return [k](const NoteLine& l) { NoteLines::appendToBasket(k, l); };
        };
        std::unique_ptr<QDialog> dialog;
        switch (Form(form)) {
        case Form::InboundLine:
            dialog = std::make_unique<TLineEntryDialog>(LineKind::Inbound, LineTarget::NewBasketRow, line,
                                                        append(LineKind::Inbound));
            break;
        case Form::OutboundLine:
            dialog = std::make_unique<TLineEntryDialog>(LineKind::Outbound, LineTarget::NewBasketRow, line,
                                                        append(LineKind::Outbound));
            break;
        case Form::CountLine:
            dialog = std::make_unique<TLineEntryDialog>(LineKind::Count, LineTarget::NewBasketRow, line,
                                                        append(LineKind::Count), nullptr, false);
            break;
        case Form::CostPrice:
            dialog = std::make_unique<Tfrmdzyhp_kctj_cbj>(&items);
            break;
        case Form::Payment:
            dialog = std::make_unique<Tfrmghsyfk_fk>(QStringLiteral("RK1"));
            break;
        case Form::Refund:
            dialog = std::make_unique<Tfrmghsytk_tk>(QStringLiteral("CK1"));
            break;
        case Form::PartialPayment:
            // A partial settlement of 100 with nothing settled yet.
            dialog = std::make_unique<TPartialSettleDialog>(partialPaymentTexts(), QStringLiteral("RK1"),
                                                            Money::fromInt(100), Money());
            break;
        case Form::PartialRefund:
            dialog = std::make_unique<TPartialSettleDialog>(partialRefundTexts(), QStringLiteral("CK1"),
                                                            Money::fromInt(100), Money());
            break;
        case Form::Item:
            dialog = std::make_unique<Tfrmdzyhpgl_add>(true, &items);
            fillItem(dialog.get());
            break;
        case Form::NewItemOfNote:
            dialog = std::make_unique<Tfrmdzyhp_rkdj_addwp>(
                PendingKey{QStringLiteral("RK2"), QStringLiteral("PC")});
            fillItem(dialog.get());
            // Price and quantity are set valid here, so only the pasted field can fail.
            findWidget<QLineEdit>(dialog.get(), "Edtdj")->setText(QStringLiteral("1"));
            findWidget<QLineEdit>(dialog.get(), "Edtsl")->setText(QStringLiteral("1"));
            break;
        case Form::AlertLimits:
            dialog = std::make_unique<Tfrmdzyhp_kcalert_edit>(&items);
            break;
        }
        // The dialog must be active before pasting, so the paste and the accelerator reach it.
        QVERIFY(activate(dialog.get()));
        const QStringList before = tableDump(t.db(), Tables);
        auto* save = dialog->findChild<QPushButton*>(QStringLiteral("BtnSave"));
        // Dialogs without BtnSave are saved through Btnok.
        if (!save) save = findWidget<QPushButton>(dialog.get(), "Btnok");
        // Returns every message shown while the value is pasted and saved, so an extra question or
        // notice would fail the compare below.
        const QStringList shown =
            pasteAndSave(t.messages(), findWidget<QLineEdit>(dialog.get(), field), save);
        // Refused for its reason, before any question.
        QCOMPARE(shown, QStringList{message});
        // The refused dialog stays open for correction.
        QVERIFY(dialog->isVisible());
        QCOMPARE(tableDump(t.db(), Tables), before);
        // No line reached any basket either.
        QCOMPARE(basketRows(), 0);
    }
};

QTEST_MAIN(TestConsumableTypedValues)
#include "tst_typedvalues.moc"
