// Typed amounts, whole numbers, rates and dates: the readers, and the asset
// card and batch edit refusing a pasted value whether saved by the button or
// by the accelerator, with nothing written.
#include "db/money.h"
#include "db/sql.h"
#include "fixture.h"
#include "register/assetlist.h"
#include "register/fieldchecks.h"
#include "register/zcgl_add.h"
#include "register/zcgl_batch_editzc.h"
#include "typedinput.h"
#include "widgets/datagrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace FieldCheck;

namespace {
// Expected text of the whole-number refusal; the rows below expect it alike for separators,
// letters, decimals and values past the 32-bit range, so it covers every malformed whole number
// and not only one with too many digits.
const QString IntLength = QStringLiteral("输入的数据已经超过整型数据长度！整型数据长度只有10位。");

// Sets each field the card needs for a save to pass, so a row that pastes one bad value is refused
// for that value alone; quantity 3 at price 1.5 gives a cost of 3 × 1.5 = 4.5.
void fillValidCard(Tfrmzcgl_add& card) {
    const QList<std::pair<const char*, QString>> values = {
        {"zcbh", "A1"},     {"zcmc", "台式电脑"}, {"zcfl", "电子设备"},   {"cfdd", "机房"},
        {"sybm", "财务部"}, {"bgry", "张三"},     {"gzrq", "2024-05-06"}, {"zcsl", "3"},
        {"dj", "1.5"},      {"ljzj", "1"},        {"yjsynx", "5"},        {"zjff", "平均年限法"}};
    // Fields are set through the card by column code, not by widget, so the helper does not depend
    // on which edit or box shows a column.
    for (const auto& [column, text] : values)
        card.setFieldText(QLatin1String(column), text);
}

// Reads the caption stored in zdsz for a column code, so an expected refusal can name a custom
// field by whatever caption the test database holds at run time.
QString caption(QSqlDatabase db, const char* column) {
    return Sql::scalar(db, QStringLiteral("SELECT new_name FROM zdsz WHERE zd=?"), {QLatin1String(column)})
        .toString();
}
} // namespace

// QTest runs each slot once for every row its _data slot adds, and each slot builds its own
// TestDb, so no slot sees what an earlier one wrote.
class TestTypedValues : public QObject {
    Q_OBJECT
  private slots:
    // Money keeps four decimals as whole units, so "12.5" reads as 12.5 × 10000 = 125000; decimals
    // is how many decimals the text may carry, with -1 for any number of them.
    void amounts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("signAllowed");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("units");
        QTest::newRow("plain") << "12.5" << 4 << false << true << qint64(125000);
        QTest::newRow("blanks around") << " 7 " << 4 << false << true << qint64(70000);
        // A point with no digit on either side is no number, while a missing leading digit is
        // allowed: ".5" reads as 0.5 × 10000 = 5000.
        QTest::newRow("lone point") << "." << 4 << false << false << qint64(0);
        QTest::newRow("point first") << ".5" << 4 << false << true << qint64(5000);
        QTest::newRow("minus where none may be") << "-5" << 4 << false << false << qint64(0);
        QTest::newRow("minus where allowed") << "-5" << 4 << true << true << qint64(-50000);
        // Only a minus is a sign; a plus is refused even where a sign may stand.
        QTest::newRow("plus sign") << "+5" << 4 << true << false << qint64(0);
        // A comma is refused in every role, as decimal mark or as thousands separator, so "1,5",
        // "1,000" and "1,0" all fail.
        QTest::newRow("comma as decimals") << "1,5" << 4 << false << false << qint64(0);
        QTest::newRow("thousands") << "1,000" << 4 << false << false << qint64(0);
        QTest::newRow("1,0") << "1,0" << 4 << false << false << qint64(0);
        // More decimals than allowed is a refusal, not a rounding; the next row shows two decimals
        // kept still land in four-decimal units, 12.34 → 123400.
        QTest::newRow("three decimals, two kept") << "12.345" << 2 << false << false << qint64(0);
        QTest::newRow("two decimals, two kept") << "12.34" << 2 << false << true << qint64(123400);
        QTest::newRow("five decimals") << "1.23456" << 4 << false << false << qint64(0);
        // With no limit, extra decimals are rounded to the four that units hold: 1.23456 → 12345.6
        // → 12346.
        QTest::newRow("any decimals rounded") << "1.23456" << -1 << false << true << qint64(12346);
        QTest::newRow("exponent") << "1e3" << 4 << false << false << qint64(0);
        QTest::newRow("full-width digits") << QStringLiteral("１２") << 4 << false << false << qint64(0);
        QTest::newRow("inner blank") << "1 000" << 4 << false << false << qint64(0);
        // The largest amount is exactly the largest 64-bit integer counted in units; one unit more
        // is refused rather than wrapped around to a negative value.
        QTest::newRow("largest") << "922337203685477.5807" << 4 << false << true
                                 << qint64(9223372036854775807LL);
        QTest::newRow("beyond") << "922337203685477.5808" << 4 << false << false << qint64(0);
    }
    // m starts at -1 units so a valid read must overwrite it; on a refused read m is left
    // unchecked.
    void amounts() {
        QFETCH(QString, text);
        QFETCH(int, decimals);
        QFETCH(bool, signAllowed);
        QFETCH(bool, valid);
        QFETCH(qint64, units);
        Money m = Money::fromUnits(-1);
        // The row's signAllowed picks between a signed and a non-negative reading of the same
        // text.
        QCOMPARE(readAmount(text, &m, {decimals, signAllowed ? Sign::Any : Sign::NonNegative}), valid);
        if (valid) QCOMPARE(m.units(), units);
    }

    // Each row passes one text to the amount, whole-number and rate refusals; an empty expected
    // string means that reader accepts the text.
    void refusalsGiveTheReason_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("whole");
        QTest::addColumn<QString>("rate");
        QTest::newRow("valid") << "5"
                               << ""
                               << ""
                               << "";
        // A negative is named as such by the amount and whole-number readers, while the rate
        // reader gives its general message instead.
        QTest::newRow("negative") << "-5" << NegativeAmountMessage << NegativeNumberMessage << RateMessage;
        QTest::newRow("comma") << "1,5" << MoneyMessage << IntLength << RateMessage;
        QTest::newRow("letters") << "abc" << MoneyMessage << IntLength << RateMessage;
        // A decimal is a valid amount and a valid rate but no whole number.
        QTest::newRow("decimals in a whole number") << "1.5"
                                                    << "" << IntLength << "";
        // 100 is accepted as a rate, so the upper bound is inclusive; 150 and 100.0001 lie above
        // it and get the range message.
        QTest::newRow("rate 100") << "100"
                                  << ""
                                  << ""
                                  << "";
        QTest::newRow("rate 150") << "150"
                                  << ""
                                  << "" << QStringLiteral("净残值率必须在0到100之间！");
        QTest::newRow("rate 100.0001") << "100.0001"
                                       << "" << IntLength << QStringLiteral("净残值率必须在0到100之间！");
        // 2147483648 is 2^31, one past the largest 32-bit integer: refused as a whole number, fine
        // as an amount, out of range as a rate.
        QTest::newRow("whole beyond 32 bits")
            << "2147483648"
            << "" << IntLength << QStringLiteral("净残值率必须在0到100之间！");
    }
    void refusalsGiveTheReason() {
        QFETCH(QString, text);
        QFETCH(QString, amount);
        QFETCH(QString, whole);
        QFETCH(QString, rate);
        QCOMPARE(amountRefusal(text), amount);
        QCOMPARE(wholeRefusal(text, IntLength), whole);
        QCOMPARE(rateRefusal(text, QStringLiteral("净残值率")), rate);
    }

    // Empty or blank text counts as no date and is accepted; otherwise a date must be yyyy-MM-dd
    // with two-digit month and day and a real calendar day, so leap day 2024-02-29 passes and
    // 2027-02-30 fails.
    void dates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("blanks") << "  " << true;
        QTest::newRow("date") << "2024-02-29" << true;
        QTest::newRow("no such day") << "2027-02-30" << false;
        QTest::newRow("short") << "2024-3-5" << false;
        QTest::newRow("letters") << "abc" << false;
        QTest::newRow("month 13") << "2024-13-01" << false;
    }
    void dates() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(isDateText(text), valid);
    }

    // The exit checks read the same way: a pasted sign or separator is
    // refused with the reason, the focus back.
    void exitChecksRefusePastedText() {
        // The fixture's recorder keeps every message shown, so lastText() is the text of the most
        // recent refusal.
        TestDb t;
        QLineEdit money, rate, count;
        // The attach calls install each edit's exit check; the Check…Edit calls below run that
        // same check at once and return false when the text is refused.
        attachMoneyCheck(&money);
        attachRateCheck(&rate, QStringLiteral("净残值率"));
        attachIntCheck(&count, IntDefault::Zero);
        money.setText(QStringLiteral("-5"));
        QVERIFY(!CheckMoneyEdit(&money));
        QCOMPARE(t.messages().lastText(), NegativeAmountMessage);
        money.setText(QStringLiteral("1,5"));
        QVERIFY(!CheckMoneyEdit(&money));
        QCOMPARE(t.messages().lastText(), MoneyMessage);
        // A refused text stays as pasted so the user can correct it, unlike the values the exit
        // checks silently replace.
        QCOMPARE(money.text(), QStringLiteral("1,5"));
        rate.setText(QStringLiteral("150"));
        QVERIFY(!CheckRateEdit(&rate, QStringLiteral("净残值率")));
        QCOMPARE(t.messages().lastText(), QStringLiteral("净残值率必须在0到100之间！"));
        // The whole-number check with a zero default still refuses a negative count with the
        // negative-number message.
        count.setText(QStringLiteral("-1"));
        QVERIFY(!CheckIntEdit(&count, IntDefault::Zero));
        QCOMPARE(t.messages().lastText(), NegativeNumberMessage);
        // A free number (a search criterion, say) keeps its sign.
        QLineEdit free(QStringLiteral("-2.5"));
        // With no caption the rate check reads a free number, so a negative decimal passes.
        QVERIFY(CheckRateEdit(&free));
    }

    // Every number and date field of the card: a pasted value that is no
    // value of the field stops the save, by the button and by Alt+S alike.
    void cardRefusesPastedValues_data() {
        // Range message expected for rates above 100, while malformed or negative rates get
        // RateMessage in the rows below.
        const QString rate = QStringLiteral("净残值率必须在0到100之间！");
        // Built from the caption of 出厂日期, since the date refusal names the field it came from.
        const QString notADate = dateRefusal(QStringLiteral("出厂日期"));
        // The batch count has its own length message, separate from IntLength.
        const QString batchLength =
            QStringLiteral("输入的批量增加数据已经超过整型数据长度！整型数据长度只有10位。");
        // An empty message: a custom date, named by its caption.
        addPastedRows({{0, "Edtzcdj", "-5", NegativeAmountMessage},
                       {0, "Edtzcdj", "1,5", MoneyMessage},
                       {0, "Edtzcdj", "1,0", MoneyMessage},
                       {0, "Edtzcdj", "12.34567", MoneyMessage},
                       {0, "Edtzcdj", "abc", MoneyMessage},
                       {0, "Edtljzj", "-5", NegativeAmountMessage},
                       {0, "Edtljzj", "1,5", MoneyMessage},
                       {0, "Edtjczl", "150", rate},
                       {0, "Edtjczl", "100.5", rate},
                       {0, "Edtjczl", "-5", RateMessage},
                       {0, "Edtjczl", "1,5", RateMessage},
                       {0, "Edtzdysz1", "1,5", MoneyMessage},
                       {0, "Edtzdysz4", "abc", MoneyMessage},
                       {0, "Edtzcsl", "-5", QStringLiteral("资产数量不能小于1！"), NegativeNumberMessage},
                       {0, "Edtzcsl", "1,0", IntLength},
                       {0, "Edtsynx", "1,0", IntLength},
                       {0, "Edtsynx", "+5", IntLength},
                       {0, "DTgzrq", "2027-02-30", QStringLiteral("请填写该资产的购置日期！")},
                       {0, "DTccrq", "2027-02-30", notADate},
                       {0, "DTccrq", "abc", notADate},
                       {0, "DTzdyrq1", "2027-02-30", QString()},
                       {0, "DTzdyrq3", "abc", QString()},
                       {0, "Edtplzj", "1,0", batchLength},
                       {0, "Edtplzj", "-2", QStringLiteral("请填写批量增加的数值！"), NegativeNumberMessage}},
                      {"card"});
    }
    // Rows come from addPastedRows, one field and the message expected from a save with a value
    // pasted into it.
    void cardRefusesPastedValues() {
        QFETCH(QString, field);
        QFETCH(QString, message);
        TestDb t;
        // Turns the automatic code off so the code the helper types is kept and does not stop the
        // save.
        Sql::exec(t.db(), QStringLiteral("UPDATE baseset SET ZCID_Add=0"));
        // Renames the first custom date so its refusal must carry the new caption, while zdyrq3
        // keeps its stored one.
        Sql::exec(t.db(), QStringLiteral("UPDATE zdsz SET new_name='保修到期' WHERE zd='zdyrq1'"));
        // An empty message is resolved here and not in the _data slot, because the caption is read
        // from the database each test creates.
        if (message.isEmpty())
            message = dateRefusal(caption(t.db(), field == QLatin1String("DTzdyrq1") ? "zdyrq1" : "zdyrq3"));
        Tfrmzcgl_add card(AssetCardMode::Add, nullptr);
        QVERIFY(activate(&card));
        fillValidCard(card);
        // The batch count is read only while batch add is ticked, so that row ticks the box first.
        if (field == QLatin1String("Edtplzj")) findWidget<QCheckBox>(&card, "CheckBox1")->setChecked(true);
        // Snapshot of zcinfo taken before the paste, compared afterwards to show the refused save
        // wrote nothing.
        const QStringList before = tableDump(t.db(), {QStringLiteral("zcinfo")});
        // pasteAndSave returns the messages shown; the list must hold exactly the one refusal, not
        // a second message as well.
        QCOMPARE(pasteAndSave(t.messages(), findWidget<QLineEdit>(&card, field),
                              findWidget<QPushButton>(&card, "BtnSave")),
                 QStringList{message});
        // The refused field takes the focus back so the user lands on the value to correct.
        QCOMPARE(card.focusWidget()->objectName(), field);
        QCOMPARE(tableDump(t.db(), {QStringLiteral("zcinfo")}), before);
    }

    // An empty date stays allowed where the card allows it.
    void cardKeepsEmptyDates() {
        // Counterpart of the refusals: an empty 出厂日期 and a rate at its upper bound must both save.
        TestDb t;
        Sql::exec(t.db(), QStringLiteral("UPDATE baseset SET ZCID_Add=0"));
        Tfrmzcgl_add card(AssetCardMode::Add, nullptr);
        card.show();
        fillValidCard(card);
        card.setFieldText(QStringLiteral("ccrq"), QString());
        // Rate 100 is the inclusive bound and must save; it is stored in units as 100 × 10000 =
        // 1000000.
        card.setFieldText(QStringLiteral("jczl"), QStringLiteral("100"));
        card.BtnSaveClick();
        QCOMPARE(t.messages().lastText(), QStringLiteral("资产〖台式电脑〗信息录入成功！"));
        // The leading '|' shows the empty date comes back as empty text; in SQL, concatenating a
        // NULL yields NULL, so a NULL date would not give "|1000000".
        QCOMPARE(columnValues(t.db(), QStringLiteral("SELECT ccrq || '|' || jczl FROM zcinfo")),
                 QStringList{"|1000000"});
    }

    // The batch edit's value edits take the same readers.
    void batchEditRefusesPastedValues_data() {
        // The batch edit names the field by its caption and calls a bad rate or price "not an
        // amount", whether the text is malformed or negative.
        const QString rateNoAmount = QStringLiteral("批量修改“净残值率”的值不是货币型！");
        const QString priceNoAmount = QStringLiteral("批量修改“资产单价”的值不是货币型！");
        const QString notADate = dateRefusal(QStringLiteral("出厂日期"));
        addPastedRows(
            {{0, "净残值率", "150", QStringLiteral("净残值率必须在0到100之间！")},
             {0, "净残值率", "1,5", rateNoAmount},
             {0, "净残值率", "-5", rateNoAmount},
             {0, "资产单价", "-5", priceNoAmount},
             {0, "资产单价", "1,0", priceNoAmount},
             {0, "资产单价", "12.34567", priceNoAmount},
             {0, "资产数量", "1,0", QStringLiteral("批量修改“资产数量”的值不是整数型！")},
             {0, "资产数量", "-5", QStringLiteral("资产数量不能小于1！")},
             {0, "使用年限", "+5", QStringLiteral("批量修改“使用年限”的值不是整数型！")},
             {0, "出厂日期", "2027-02-30", notADate},
             {0, "出厂日期", "abc", notADate},
             {0, "购置日期", "abc", QStringLiteral("批量修改“购置日期”的值不能为空或错误的日期格式！")}},
            {"batch edit"});
    }
    // Each row chooses a field in the batch edit's field box, pastes a value into its value edit
    // and saves, expecting one refusal and an unchanged table.
    void batchEditRefusesPastedValues() {
        QFETCH(QString, field);
        QFETCH(QString, message);
        TestDb t;
        // Two assets with amounts in units: quantity 2 at 100000 (10) costs 200000, less 30000
        // depreciation leaves 170000, and rate 50000 is 5.
        for (const char* code : {"A1", "A2"})
            Sql::exec(
                t.db(),
                QStringLiteral("INSERT INTO zcinfo(zcbh, zcmc, zcsl, dj, yz, ljzj, jz, jczl, ccrq, gzrq) "
                               "VALUES(?,'桌子',2,100000,200000,30000,170000,50000,'2019-05-06',"
                               "'2019-05-06')"),
                {QLatin1String(code)});
        DataGrid grid;
        AssetList::setup(&grid);
        QVERIFY(AssetList::showAll(&grid));
        // Both rows are selected in the list, matching the two codes the form is given.
        for (int r : {0, 1})
            grid.view()->selectionModel()->select(grid.model()->index(r, 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
        Tfrmzcgl_batch_editzc form({QStringLiteral("A1"), QStringLiteral("A2")}, &grid);
        QVERIFY(activate(&form));
        auto* box = findWidget<QComboBox>(&form, "Cmbfield");
        // The field is chosen by its caption; findText returns -1 for a caption not in the box.
        box->setCurrentIndex(box->findText(field));
        // Date fields are edited in DTRqValue and the rest in EdtNewValue, so the paste must go to
        // the edit the chosen field uses.
        const bool date = field.endsWith(QStringLiteral("日期"));
        const QStringList before = tableDump(t.db(), {QStringLiteral("zcinfo")});
        QCOMPARE(pasteAndSave(t.messages(), findWidget<QLineEdit>(&form, date ? "DTRqValue" : "EdtNewValue"),
                              findWidget<QPushButton>(&form, "BtnSave")),
                 QStringList{message});
        QCOMPARE(tableDump(t.db(), {QStringLiteral("zcinfo")}), before);
    }
};

// QTEST_MAIN supplies main() and runs every private slot; the moc include is needed because the
// class is defined in this .cpp file.
QTEST_MAIN(TestTypedValues)
#include "tst_typedvalues.moc"
