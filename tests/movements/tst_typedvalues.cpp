// The number and date fields of the lending, batch lending and repair forms:
// a pasted value that is no value of the field is refused whether saved by
// the button or by the accelerator, and nothing is written.
#include "db/clock.h"
#include "movementfixture.h"
#include "movements/basket.h"
#include "movements/basketform.h"
#include "movements/batchforms.h"
#include "movements/lending.h"
#include "movements/zcgl_zcjc.h"
#include "movements/zcwx.h"
#include "register/fieldchecks.h"
#include "typedinput.h"

#include <QLineEdit>
#include <QPushButton>

namespace {
// The data rows carry the form as an int, and the test turns it back with Form(form) to choose
// which dialog to build.
enum class Form { Lending, BatchLending, Repair };

// These are the three tables dumped before and after the paste. Equal dumps show that the refused
// save wrote no row to any of them.
const QStringList Tables = {QStringLiteral("zcinfo"), QStringLiteral("zc_jc"), QStringLiteral("zc_wx")};
} // namespace

class TestMovementTypedValues : public QObject {
    Q_OBJECT
  private slots:
    // Every test runs against a fixed clock of 2024-03-10 09:00, so dates that the forms take from
    // the clock do not vary. cleanup restores the clock after each test.
    void init() { Clock::setFixed(QDateTime(QDate(2024, 3, 10), QTime(9, 0))); }
    void cleanup() { Clock::reset(); }

    // Each row names the form, the object name of the field, the pasted text and the expected
    // message. Repair rows name a second message besides the form's own one. The last list gives
    // the row names for the three forms, in the order of the Form enumerators.
    void pastedValuesAreRefused_data() {
        // The refusal for both date rows is built from the field's caption through
        // FieldCheck::dateRefusal, so lending and batch lending expect the same wording.
        const QString notADate = FieldCheck::dateRefusal(QStringLiteral("拟还日期"));
        const QString notAnAmount = QStringLiteral("维修费用栏里输入的不是货币型数据！请检查。");
        const int lending = int(Form::Lending), batch = int(Form::BatchLending), repair = int(Form::Repair);
        addPastedRows({{lending, "Edtjysl", "-5", FieldCheck::NegativeNumberMessage},
                       {lending, "Edtjysl", "1,0", Lending::QuantityTooLong},
                       {lending, "Edtjysl", "+1", Lending::QuantityTooLong},
                       {lending, "DTnhrq", "2027-02-30", notADate},
                       {lending, "DTnhrq", "abc", notADate},
                       {batch, "Edtjysl", "-5", FieldCheck::NegativeNumberMessage},
                       {batch, "Edtjysl", "1,0", Lending::QuantityTooLong},
                       {batch, "DTnhrq", "2027-02-30", notADate},
                       {batch, "DTnhrq", "abc", notADate},
                       {repair, "Edtwxfy", "-5", QStringLiteral("维修费用不能为负数！请检查。"),
                        FieldCheck::NegativeAmountMessage},
                       {repair, "Edtwxfy", "1,5", notAnAmount, FieldCheck::MoneyMessage},
                       {repair, "Edtwxfy", "1,0", notAnAmount, FieldCheck::MoneyMessage},
                       {repair, "Edtwxfy", "12.34567", notAnAmount, FieldCheck::MoneyMessage},
                       {repair, "Edtwxfy", "abc", notAnAmount, FieldCheck::MoneyMessage}},
                      {"lending", "batch lending", "repair"});
    }
    void pastedValuesAreRefused() {
        QFETCH(int, form);
        QFETCH(QString, field);
        QFETCH(QString, message);
        TestDb t;
        // Two cards are registered so that batch lending has more than one asset to stage.
        for (const char* code : {"A1", "A2"})
            insertCard(QLatin1String(code), QStringLiteral("电脑"), QStringLiteral("财务部"),
                       QStringLiteral("一楼"), QStringLiteral("王五"));
        DataGrid assets;
        openAssetList(assets);
        // A1 and A2 are selected with A1 given first, before any form is built from the grid.
        selectInOrder(assets, QStringLiteral("A1"), {QStringLiteral("A1"), QStringLiteral("A2")});
        std::unique_ptr<QDialog> dialog;
        switch (Form(form)) {
        case Form::Lending:
            // The other text field of each form is filled, so the pasted value is the only one
            // that can be refused.
            dialog = std::make_unique<Tfrmzcgl_zcjc>(MovementMode::New, &assets);
            findWidget<QLineEdit>(dialog.get(), "Edtjybm")->setText(QStringLiteral("技术部"));
            break;
        case Form::BatchLending:
            // Staging on the lending basket must succeed before the batch form is built. That form
            // takes no grid argument.
            QVERIFY(TBasketBatchForm::stage(Basket::lending(), &assets, QStringLiteral("借出吗？")));
            dialog = std::make_unique<Tfrmzcgl_zcjc_batch>();
            findWidget<QLineEdit>(dialog.get(), "Edtjybm")->setText(QStringLiteral("技术部"));
            break;
        case Form::Repair:
            dialog = std::make_unique<Tfrmzcwx>(MovementMode::New, &assets);
            findWidget<QLineEdit>(dialog.get(), "Edtxlyy")->setText(QStringLiteral("屏幕坏"));
            break;
        }
        // The dialog must be the active window before pasting, or the paste and the save would
        // reach no focused control.
        QVERIFY(activate(dialog.get()));
        // This snapshot is taken after the form is set up but before the paste, so only the save
        // attempt can change it.
        const QStringList before = tableDump(t.db(), Tables);
        // Comparing with a one-element list requires exactly one message, and it must be the
        // expected refusal.
        QCOMPARE(pasteAndSave(t.messages(), findWidget<QLineEdit>(dialog.get(), field),
                              findWidget<QPushButton>(dialog.get(), "BtnSave")),
                 QStringList{message});
        QCOMPARE(tableDump(t.db(), Tables), before);
    }

    // Left empty, the planned return is no date, and the loan is saved.
    void emptyPlannedReturnIsAllowed() {
        // One card is enough here, and row 0 is made current so the form has an asset to lend.
        TestDb t;
        insertCard(QStringLiteral("A1"), QStringLiteral("电脑"), QStringLiteral("财务部"),
                   QStringLiteral("一楼"), QStringLiteral("王五"));
        DataGrid assets;
        openAssetList(assets);
        assets.setCurrentRow(0);
        Tfrmzcgl_zcjc form(MovementMode::New, &assets);
        findWidget<QLineEdit>(&form, "Edtjybm")->setText(QStringLiteral("技术部"));
        // The planned return holds only a space, which the save treats as no date at all.
        findWidget<QLineEdit>(&form, "DTnhrq")->setText(QStringLiteral(" "));
        findWidget<QPushButton>(&form, "BtnSave")->click();
        // The success text must be the last message shown, after any earlier ones.
        QCOMPARE(t.messages().lastText(), QStringLiteral("资产借出记录登记成功！"));
        // The stored row joins the code and the planned return with a bar. "A1|" means the loan
        // was written with nothing after the bar.
        QCOMPARE(columnValues(t.db(), QStringLiteral("SELECT zcbh || '|' || nhrq FROM zc_jc")),
                 QStringList{"A1|"});
    }
};

QTEST_MAIN(TestMovementTypedValues)
#include "tst_typedvalues.moc"
