// Payments of inbound notes and refunds of returns: the outstanding amount
// to the fen settles the note, the record and the account row follow, and
// refusals write nothing.
#include "consumables/settlement.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "fixture.h"

namespace {
// Calls Settlement's figures, rounding and settle functions on notes written straight into rkd and
// ckd, then compares all five tables through state(). A Request carries the side, note number,
// amount, handler and a proposed FK or TK number for today. settle either writes the payment or
// refund record, updates the note's paid and unpaid columns and the supplier's account row, or
// refuses and leaves every table as it was. Amounts are Money, stored in ten-thousandths, so
// 33.3333 yuan is 333333.
const QDate Today(2024, 6, 1);
using Side = Settlement::Side;

Money money(const char* text) {
    return Money::fromText(QLatin1String(text));
}
// An inbound note on account with the given total, paid and unpaid amounts in yuan; gysbh may be
// empty, as zeroPaymentAndFirstRefund uses.
void addInbound(const QString& rkdh, const QString& gysbh, const char* total, const char* paid,
                const char* unpaid) {
    Sql::exec(
        DM->ADOC1(),
        QStringLiteral("insert into rkd (rkdh, rkrq, gysbh, gysmc, fkfs, rklx, yfje, yf, wfje, jsr, czy, bz) "
                       "values (?, '2024-05-01', ?, '甲公司', '挂帐', '购置', ?, ?, ?, '', '', '')"),
        {rkdh, gysbh, money(total).toDb(), money(paid).toDb(), money(unpaid).toDb()});
}
// A return on account with nothing refunded yet: yt 0 and wtje equal to the total.
void addReturn(const QString& ckdh, const QString& gysbh, const char* total) {
    Sql::exec(DM->ADOC1(),
              QStringLiteral("insert into ckd (ckdh, ckrq, gysbh, gysmc, tkfs, cklx, ytje, yt, wtje) "
                             "values (?, '2024-05-01', ?, '乙', '挂帐', '退货', ?, 0, ?)"),
              {ckdh, gysbh, money(total).toDb(), money(total).toDb()});
}
// The proposed number is FK or TK followed by the day's first serial; the expected records show
// settle uses it as given.
Settlement::Request request(Side side, const QString& note, Money amount) {
    Settlement::Request r;
    r.side = side;
    r.noteNumber = note;
    r.amount = amount;
    r.jsr = QStringLiteral("张三");
    r.czy = QStringLiteral("系统管理员");
    r.proposedNumber = (side == Side::Payable ? QStringLiteral("FK") : QStringLiteral("TK")) +
                       QStringLiteral("202406010001");
    r.today = Today;
    return r;
}
// Notes, payment records, refund records and account rows as one string, tables split by " / " and
// rows by commas.
QString state() {
    QStringList out;
    for (const char* sql :
         {"select rkdh||'|'||fkfs||'|'||yf||'|'||wfje from rkd order by id",
          "select ckdh||'|'||tkfs||'|'||yt||'|'||wtje from ckd order by id",
          "select fkdh||'|'||fkrq||'|'||fkje||'|'||rklx||'|'||gysbh||'|'||rkdh from gysyfkinfo order by id",
          "select tkdh||'|'||tkje||'|'||gysbh||'|'||ckdh from gysytkinfo order by id",
          "select gysbh||'|'||yfje||'|'||yf||'|'||wfje||'|'||ytje||'|'||yt||'|'||wtje from gysyfyt order by "
          "gysbh"})
        out << columnValues(DM->ADOC1(), QLatin1String(sql)).join(QLatin1Char(','));
    return out.join(QStringLiteral(" / "));
}
} // namespace

class TestSettlement : public QObject {
    Q_OBJECT
  private slots:
    // An outstanding amount of four decimals is settled by that amount to
    // the fen, which the dialog offers and the question shows as the
    // remainder: 33.33 of 33.3333 pays 33.3333, 50.01 of 50.005 refunds
    // 50.005; the note becomes 现付 and the account row follows.
    void amountToTheFenSettles() {
        TestDb t;
        // Outstanding 33.3333 is not a whole number of fen.
        addInbound(QStringLiteral("RK1"), QStringLiteral("G01"), "100", "66.6667", "33.3333");
        addReturn(QStringLiteral("CK1"), QStringLiteral("G02"), "50.005");
        // G01's account row matches RK1: 1000000 payable, 666667 paid, 333333 unpaid.
        Sql::exec(
            t.db(),
            QStringLiteral("insert into gysyfyt values ('G01', '甲公司', 1000000, 666667, 333333, 0, 0, 0)"));
        const Settlement::NoteFigures f = Settlement::noteFigures(Side::Payable, QStringLiteral("RK1"));
        QVERIFY(f.found);
        QCOMPARE(f.outstanding, money("33.3333"));
        // 33.3333 to the fen is 33.33, the amount offered.
        QCOMPARE(Settlement::settlingAmount(f.outstanding), money("33.33"));
        // The remainder is taken against the amount to the fen: 33.33 − 10 = 23.33.
        QCOMPARE(Settlement::remainder(money("10"), f.outstanding), money("23.33"));
        // Paying 33.33 settles the full 33.3333: the record's fkje is 333333, not 333300.
        const Settlement::Result r =
            Settlement::settle(request(Side::Payable, QStringLiteral("RK1"), money("33.33")));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.number, QStringLiteral("FK202406010001"));
        // 50.005 to the fen is 50.01, so 50.01 leaves nothing; the refund then records 500050, the
        // exact outstanding.
        QCOMPARE(Settlement::remainder(money("50.01"), money("50.005")), Money());
        QVERIFY(Settlement::settle(request(Side::Refund, QStringLiteral("CK1"), money("50.01"))).ok);
        // Both notes become 现付 with nothing outstanding; G01's yf and wfje move to 1000000 and 0,
        // and G02 gets a new row with the return total as both ytje and yt.
        QCOMPARE(
            state(),
            QStringLiteral("RK1|现付|1000000|0 / CK1|现付|500050|0 / "
                           "FK202406010001|2024-06-01|333333|购置|G01|RK1 / TK202406010001|500050|G02|CK1 / "
                           "G01|1000000|1000000|0|0|0|0,G02|0|0|0|500050|500050|0"));
    }

    // A payment of 0 writes its record and leaves the note on account; a
    // refund to a supplier without an account row creates it.
    void zeroPaymentAndFirstRefund() {
        TestDb t;
        // No supplier code, so no account row is touched or created.
        addInbound(QStringLiteral("RK1"), QString(), "10", "0", "10");
        addReturn(QStringLiteral("CK1"), QStringLiteral("G02"), "50");
        // Zero is accepted and recorded with fkje 0; RK1 stays 挂帐 with its 100000 unpaid.
        QVERIFY(Settlement::settle(request(Side::Payable, QStringLiteral("RK1"), Money())).ok);
        // 5 of 50: CK1 stays 挂帐 with yt 50000 and wtje 450000, and G02's new row takes ytje
        // 500000, the return's total, yt 50000, wtje 450000.
        const Settlement::Result r =
            Settlement::settle(request(Side::Refund, QStringLiteral("CK1"), money("5")));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(state(),
                 QStringLiteral("RK1|挂帐|0|100000 / CK1|挂帐|50000|450000 / "
                                "FK202406010001|2024-06-01|0|购置||RK1 / TK202406010001|50000|G02|CK1 / "
                                "G02|0|0|0|500000|50000|450000"));
    }

    void refusalsWriteNothing_data() {
        QTest::addColumn<int>("side");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("jsr");
        QTest::addColumn<QString>("message");
        // One ten-thousandth above 33.3333.
        QTest::newRow("above outstanding") << int(Side::Payable) << "RK1"
                                           << "33.3334"
                                           << "张三"
                                           << "本次付款金额不能超过未付金额！";
        // 33.34 exceeds 33.33, the outstanding amount to the fen, so rounding lets only up to
        // 33.33 through.
        QTest::newRow("above the outstanding amount to the fen") << int(Side::Payable) << "RK1"
                                                                 << "33.34"
                                                                 << "张三"
                                                                 << "本次付款金额不能超过未付金额！";
        QTest::newRow("refund above outstanding") << int(Side::Refund) << "CK1"
                                                  << "50.0001"
                                                  << "张三"
                                                  << "本次退款金额不能超过未退金额！";
        // A handler of one space counts as none.
        QTest::newRow("no handler") << int(Side::Payable) << "RK1"
                                    << "1"
                                    << " "
                                    << "请填写经手人！";
        // CK2 was written without gysbh.
        QTest::newRow("refund without supplier code") << int(Side::Refund) << "CK2"
                                                      << "1"
                                                      << "张三"
                                                      << "该出库单没有供应商编号，不能退款！";
        // A negative amount gets the same refusal as one above the outstanding amount.
        QTest::newRow("negative") << int(Side::Payable) << "RK1"
                                  << "-1"
                                  << "张三"
                                  << "本次付款金额不能超过未付金额！";
    }
    void refusalsWriteNothing() {
        QFETCH(int, side);
        QFETCH(QString, note);
        QFETCH(QString, amount);
        QFETCH(QString, jsr);
        QFETCH(QString, message);
        TestDb t;
        // RK1, CK1 and CK2 give each row a note to aim at; the snapshot covers all of them.
        addInbound(QStringLiteral("RK1"), QStringLiteral("G01"), "100", "66.6667", "33.3333");
        addReturn(QStringLiteral("CK1"), QStringLiteral("G02"), "50");
        addReturn(QStringLiteral("CK2"), QString(), "50");
        const QString before = state();
        // The amount text is parsed by Money::fromText, "-1" included.
        Settlement::Request req = request(Side(side), note, Money::fromText(amount));
        req.jsr = jsr;
        const Settlement::Result r = Settlement::settle(req);
        QVERIFY(!r.ok);
        QCOMPARE(r.error, message);
        QCOMPARE(state(), before);
    }
};

QTEST_MAIN(TestSettlement)
#include "tst_settlement.moc"
