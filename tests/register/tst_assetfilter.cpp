// Conditions of the asset list from the navigation tree and the search panel.
#include "db/money.h"
#include "db/sql.h"
#include "fixture.h"
#include "register/assetfilter.h"

#include <QSqlQuery>

using namespace AssetFilter;

// Checks each AssetFilter condition builder by running its SQL on a small set of assets and
// comparing the codes found.
class TestAssetFilter : public QObject {
    Q_OBJECT

    static QStringList codes(QSqlDatabase db, const AssetCondition& c) {
        // Ordering by code makes the result directly comparable with the expected list.
        QStringList out;
        QSqlQuery q = Sql::exec(db, c.sql() + QStringLiteral(" ORDER BY zcbh"), c.params);
        while (q.next())
            out << q.value(QStringLiteral("zcbh")).toString();
        return out;
    }
    static void asset(QSqlDatabase db, const QString& code, const QString& name, const QString& price,
                      int qty, const QString& bought, const QString& cat = QString()) {
        // Every asset gets the method 平均年限法, so the method node in treeNodes matches all of them.
        Sql::exec(
            db,
            QStringLiteral(
                "INSERT INTO zcinfo(zcbh, zcmc, dj, zcsl, gzrq, zcfl, zjff) VALUES(?,?,?,?,?,?,?)"),
            {code, name, Money::fromText(price).toDb(), qty, bought, cat, QStringLiteral("平均年限法")});
    }

  private slots:
    void numberSearch_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("expected");
        // The prices 1.49, 1.50 and 1.51 straddle 1.5, so each operator's boundary is visible. 1.5
        // and 1.50 compare equal because amounts are compared as stored units.
        QTest::newRow("unit price <= 1.5") << "资产单价"
                                           << "<="
                                           << "1.5" << QStringList{"A", "B"};
        QTest::newRow("unit price = 1.50") << "资产单价"
                                           << "="
                                           << "1.50" << QStringList{"B"};
        QTest::newRow("unit price > 1.5") << "资产单价"
                                          << ">"
                                          << "1.5" << QStringList{"C"};
        QTest::newRow("quantity >= 2") << "资产数量"
                                       << ">="
                                       << "2" << QStringList{"B", "C"};
        // A fractional bound is accepted even on the quantity column: < 1.5 matches only A's
        // quantity of 1.
        QTest::newRow("quantity < 1.5") << "资产数量"
                                        << "<"
                                        << "1.5" << QStringList{"A"};
    }
    void numberSearch() {
        QFETCH(QString, caption);
        QFETCH(QString, op);
        QFETCH(QString, value);
        QFETCH(QStringList, expected);
        TestDb t;
        asset(t.db(), "A", "甲", "1.49", 1, "2024-01-01");
        asset(t.db(), "B", "乙", "1.50", 2, "2024-02-01");
        asset(t.db(), "C", "丙", "1.51", 3, "2024-03-01");
        AssetCondition c;
        // The condition is built from the field's column name, not its caption.
        QVERIFY(numberCondition(fieldByCaption(caption)->column, op, value, &c));
        QCOMPARE(codes(t.db(), c), expected);
    }

    void malformedNumberIsRefused() {
        AssetCondition c;
        QVERIFY(!numberCondition(QStringLiteral("dj"), QStringLiteral("<="), QStringLiteral("1;drop"), &c));
        // Typed amounts only: no separator, four decimals at most, no sign.
        for (const char* value : {"1,5", "15.00001", "-1", "1e1", "+1", "abc"})
            QVERIFY2(!numberCondition(QStringLiteral("yz"), QStringLiteral("="), QLatin1String(value), &c),
                     value);
        // <> is not among the operators numberCondition accepts.
        QVERIFY(!numberCondition(QStringLiteral("dj"), QStringLiteral("<>"), QStringLiteral("1"), &c));
        // An empty value is refused, so it never becomes a comparison with nothing.
        QVERIFY(!numberCondition(QStringLiteral("dj"), QStringLiteral("="), QString(), &c));
    }

    // Used as a LIKE wildcard, "0%" would also match 1000纯. Only 100%纯 is found, so % and ' are
    // matched literally.
    void textSearchFindsQuotesAndPercentLiterally() {
        TestDb t;
        asset(t.db(), "A", "O'Brien 台", "1", 1, "2024-01-01");
        asset(t.db(), "B", "100%纯", "1", 1, "2024-01-01");
        asset(t.db(), "C", "1000纯", "1", 1, "2024-01-01");
        QCOMPARE(codes(t.db(), textCondition(QStringLiteral("zcmc"), QStringLiteral("'B"))),
                 QStringList{"A"});
        QCOMPARE(codes(t.db(), textCondition(QStringLiteral("zcmc"), QStringLiteral("0%"))),
                 QStringList{"B"});
        // An empty text matches every row whose column is not null.
        QCOMPARE(codes(t.db(), textCondition(QStringLiteral("zcmc"), QString())),
                 (QStringList{"A", "B", "C"}));
    }

    // Both ends of the range are included. D, with no purchase date, is never matched.
    void dateRangeIncludesBothEnds() {
        TestDb t;
        asset(t.db(), "A", "甲", "1", 1, "2024-01-01");
        asset(t.db(), "B", "乙", "1", 1, "2024-01-31");
        asset(t.db(), "C", "丙", "1", 1, "2024-02-01");
        asset(t.db(), "D", "丁", "1", 1, "");
        QCOMPARE(codes(t.db(), dateCondition(QStringLiteral("gzrq"), QDate(2024, 1, 1), QDate(2024, 1, 31))),
                 (QStringList{"A", "B"}));
    }

    // Node levels: 0 is the root (all assets), 1 a heading (no condition), 2 a value under a
    // heading, and 3 a subcategory whose parent is passed as well.
    void treeNodes() {
        TestDb t;
        asset(t.db(), "A", "甲", "1", 1, "2024-01-01", "电子设备");
        asset(t.db(), "B", "乙", "1", 1, "2024-01-01", "计算机");
        AssetCondition c;
        QVERIFY(treeCondition(0, QString(), QStringLiteral("所有资产"), &c));
        QCOMPARE(codes(t.db(), c).size(), 2);
        QVERIFY(!treeCondition(1, QStringLiteral("所有资产"), QStringLiteral("折旧方法"), &c));
        QVERIFY(treeCondition(2, QStringLiteral("资产分类"), QStringLiteral("电子设备"), &c));
        QCOMPARE(codes(t.db(), c), QStringList{"A"});
        // A deeper category lists exactly its own assets.
        QVERIFY(treeCondition(3, QStringLiteral("电子设备"), QStringLiteral("计算机"), &c));
        QCOMPARE(codes(t.db(), c), QStringList{"B"});
        QVERIFY(treeCondition(2, QStringLiteral("折旧方法"), QStringLiteral("平均年限法"), &c));
        QCOMPARE(codes(t.db(), c).size(), 2);
        // A value with a quote is bound, not pasted.
        QVERIFY(treeCondition(2, QStringLiteral("保管人员"), QStringLiteral("O'Neil"), &c));
        QCOMPARE(codes(t.db(), c), QStringList());
        // A level-2 node under a heading without a known column yields no condition.
        QVERIFY(!treeCondition(2, QStringLiteral("其它"), QStringLiteral("x"), &c));
    }

    // Caption lookup trims spaces, and an empty caption gives nullptr instead of a field.
    void fieldTable() {
        QCOMPARE(searchFields().size(), 26);
        QCOMPARE(fieldByCaption(QStringLiteral(" 资产单价 "))->column, QStringLiteral("dj"));
        QVERIFY(fieldByCaption(QString()) == nullptr);
        QCOMPARE(fieldByCaption(QStringLiteral("折旧方法"))->kind, Kind::Method);
    }
};

// QTEST_MAIN supplies main, and the .moc include is needed because the Q_OBJECT class is declared
// in this .cpp.
QTEST_MAIN(TestAssetFilter)
#include "tst_assetfilter.moc"
