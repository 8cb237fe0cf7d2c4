// Splitting part of an asset off into a new one.
#include "db/money.h"
#include "db/sql.h"
#include "fixture.h"
#include "register/assetsplit.h"

#include <QSqlQuery>

using namespace AssetSplit;

// Each split test creates S1, either with source() or with its own INSERT. It then compares the
// zcinfo rows that values() formats.
class TestAssetSplit : public QObject {
    Q_OBJECT

    static Request request(const QString& qty, const QString& code = QStringLiteral("N1")) {
        Request r;
        r.sourceCode = QStringLiteral("S1");
        // checks() calls validate with no TestDb, so the quantity check works from this value
        // alone.
        r.sourceQuantity = 5;
        r.quantity = qty;
        r.newCode = code;
        r.department = QStringLiteral("技术部");
        r.location = QStringLiteral("仓库");
        r.custodian = QStringLiteral("李四");
        r.remark = QStringLiteral(" 拆出 ");
        return r;
    }
    static void source(QSqlDatabase db) {
        Sql::exec(
            db,
            QStringLiteral(
                "INSERT INTO zcinfo(zcbh, zcmc, zcsl, dj, yz, ljzj, jz, sybm, djr, djrq, zdylb1, yjsynx) "
                "VALUES('S1','打印机',5,?,?,?,?,'财务部','王五','2020-01-02','甲',6)"),
            {Money::fromInt(200).toDb(), Money::fromInt(1000).toDb(), Money::fromInt(100).toDb(),
             Money::fromInt(900).toDb()});
        // One picture row under S1, so the split can be shown to leave it with the source.
        Sql::exec(db, QStringLiteral("INSERT INTO zctp(zcbh) VALUES('S1')"));
    }
    static QString values(QSqlDatabase db, const QString& code) {
        QSqlQuery q =
            Sql::exec(db, QStringLiteral("SELECT zcsl, yz, ljzj, jz, dj FROM zcinfo WHERE zcbh=?"), {code});
        // An empty string stands for no asset with that code.
        if (!q.next()) return {};
        // Formats the row as quantity/yz/ljzj/jz/dj, with the money values in two decimals.
        return QStringLiteral("%1/%2/%3/%4/%5")
            .arg(q.value(0).toInt())
            .arg(Money::fromDb(q.value(1)).toText(), Money::fromDb(q.value(2)).toText(),
                 Money::fromDb(q.value(3)).toText(), Money::fromDb(q.value(4)).toText());
    }

  private slots:
    void checks_data() {
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("no quantity") << ""
                                     << "N1"
                                     << "请填写拆分数量！";
        // A quantity equal to the source's 5 is refused, because the split part must be smaller.
        QTest::newRow("whole quantity") << "5"
                                        << "N1"
                                        << "拆分数量必须小于资产数量！";
        // A code of one space counts as missing.
        QTest::newRow("no code") << "2"
                                 << " "
                                 << "请填写新资产编号！";
        QTest::newRow("quote") << "2"
                               << "N'1"
                               << "资产编号中不能出现引号！";
    }
    void checks() {
        QFETCH(QString, qty);
        QFETCH(QString, code);
        QFETCH(QString, message);
        const auto p = validate(request(qty, code));
        QVERIFY(p.has_value());
        QCOMPARE(p->message, message);
        // Splitting 4 of 5 passes, so a single unit left on the source is enough.
        QVERIFY(!validate(request(QStringLiteral("4"))).has_value());
    }

    void splitDividesTheValues() {
        TestDb t;
        source(t.db());
        QVERIFY(!split(request(QStringLiteral("2"))).has_value());
        // Two of five units: yz 1000 × 2/5 = 400, ljzj 100 × 2/5 = 40, and jz 400 − 40 = 360. The
        // unit price 200 stays the same on both rows.
        QCOMPARE(values(t.db(), QStringLiteral("N1")), QStringLiteral("2/400.00/40.00/360.00/200.00"));
        // S1 keeps the remainder: 3 units, 600, 60 and 540.
        QCOMPARE(values(t.db(), QStringLiteral("S1")), QStringLiteral("3/600.00/60.00/540.00/200.00"));
        QSqlQuery n = Sql::exec(
            t.db(),
            QStringLiteral(
                "SELECT sybm, cfdd, bgry, bz, djr, djrq, zdylb1, zcmc, yjsynx FROM zcinfo WHERE zcbh='N1'"));
        QVERIFY(n.next());
        // The department comes from the request, not the source's 财务部. The remark is stored
        // trimmed, and djr, djrq, zdylb1 and yjsynx are copied from S1.
        QCOMPARE(n.value(0).toString(), QStringLiteral("技术部"));
        QCOMPARE(n.value(3).toString(), QStringLiteral("拆出"));
        QCOMPARE(n.value(4).toString(), QStringLiteral("王五"));
        QCOMPARE(n.value(5).toString(), QStringLiteral("2020-01-02"));
        QCOMPARE(n.value(6).toString(), QStringLiteral("甲"));
        QCOMPARE(n.value(8).toInt(), 6);
        // Pictures stay with the source.
        QCOMPARE(Sql::count(t.db(), QStringLiteral("SELECT count(*) FROM zctp WHERE zcbh='S1'")), 1);
    }

    void unevenShareKeepsTheTotal() {
        TestDb t;
        // 100 over 3 units does not divide evenly, which tests how the remainder is shared.
        Sql::exec(t.db(), QStringLiteral("INSERT INTO zcinfo(zcbh, zcsl, yz, ljzj) VALUES('S1', 3, ?, ?)"),
                  {Money::fromInt(100).toDb(), Money::fromInt(10).toDb()});
        Request r = request(QStringLiteral("1"));
        r.sourceQuantity = 3;
        QVERIFY(!split(r).has_value());
        const qint64 sum = Sql::scalar(t.db(), QStringLiteral("SELECT sum(yz) FROM zcinfo")).toLongLong();
        // The stored units add up to exactly 100. With N1 at 33.3333, S1 must hold 66.6667.
        QCOMPARE(sum, Money::fromInt(100).units());
        QCOMPARE(Money::fromDb(Sql::scalar(t.db(), QStringLiteral("SELECT yz FROM zcinfo WHERE zcbh='N1'")))
                     .toPlainText(),
                 QStringLiteral("33.3333"));
    }

    void takenCodeIsRefused() {
        TestDb t;
        source(t.db());
        // N1 is held only by a disposed card in qlzcinfo, and that is enough to refuse it as the
        // new code.
        Sql::exec(t.db(), QStringLiteral("INSERT INTO qlzcinfo(zcbh) VALUES('N1')"));
        const auto p = split(request(QStringLiteral("2")));
        QVERIFY(p.has_value());
        QCOMPARE(p->message, QStringLiteral("拆分后的新资产编号重复，请检查！"));
        // The source still has 5 units, so the refused split changed nothing on S1.
        QCOMPARE(values(t.db(), QStringLiteral("S1")).left(2), QStringLiteral("5/"));
    }
};

QTEST_MAIN(TestAssetSplit)
#include "tst_assetsplit.moc"
