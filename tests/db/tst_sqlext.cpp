// What the program adds to SQLite: the pinyin collation and its sort keys,
// the exact column total, on both connections and after a reopen; and the
// empty text bound where a value is missing.
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/sqlext.h"
#include "fixture.h"

#include <QSqlQuery>

namespace {
QStringList ordered(QSqlDatabase db, const QString& orderBy) {
    return columnValues(db, QStringLiteral("SELECT v FROM t ORDER BY %1, rowid").arg(orderBy));
}
void fill(QSqlDatabase db, const QStringList& values) {
    Sql::exec(db, QStringLiteral("CREATE TEMP TABLE t(v TEXT)"));
    for (const QString& v : values)
        Sql::exec(db, QStringLiteral("INSERT INTO t(v) VALUES(?)"), {v});
}
} // namespace

class TestSqlExt : public QObject {
    Q_OBJECT
  private slots:
    void pinyinOrder_data() {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("names") << QStringList{"张三", "李四", "王五", "阿明"}
                               << QStringList{"阿明", "李四", "王五", "张三"};
        // Code-point order would give 保险柜, 办公桌, 桌子, 电脑, 阿里服务器.
        QTest::newRow("asset names") << QStringList{"桌子", "电脑", "办公桌", "阿里服务器", "保险柜"}
                                     << QStringList{"阿里服务器", "办公桌", "保险柜", "电脑", "桌子"};
        // The Chinese ordering puts Han characters before Latin letters;
        // digits come first, letter case is the last difference.
        QTest::newRow("digits, han, latin, case last")
            << QStringList{"PC", "张三", "pc", "2号楼"} << QStringList{"2号楼", "张三", "pc", "PC"};
        QTest::newRow("same start, longer later")
            << QStringList{"财务部二", "财务部", "财务"} << QStringList{"财务", "财务部", "财务部二"};
    }
    void pinyinOrder() {
        QFETCH(QStringList, values);
        QFETCH(QStringList, sorted);
        TestDb t;
        fill(t.db(), values);
        // The collation and the sort keys give one order.
        QCOMPARE(ordered(t.db(), QStringLiteral("v COLLATE PINYIN")), sorted);
        QCOMPARE(ordered(t.db(), QStringLiteral("PINYIN_KEY(v)")), sorted);
        QStringList reversed = sorted;
        std::reverse(reversed.begin(), reversed.end());
        QCOMPARE(ordered(t.db(), QStringLiteral("PINYIN_KEY(v) DESC")), reversed);
        for (int i = 1; i < sorted.size(); ++i) {
            QVERIFY(SqlExt::comparePinyin(sorted[i - 1], sorted[i]) < 0);
            QVERIFY(SqlExt::pinyinSortKey(sorted[i - 1]) < SqlExt::pinyinSortKey(sorted[i]));
        }
    }

    // Every key the database gives is the one the program computes for the
    // text: for names met again and again among thousands of others, a
    // number stored as a number, and texts that differ only past a shared
    // start.
    void sortKeysOfRepeatedTexts() {
        TestDb t;
        Sql::exec(t.db(), QStringLiteral("CREATE TEMP TABLE t(v)"));
        QSqlDatabase db = t.db();
        db.transaction();
        QStringList values;
        for (int i = 0; i < 9000; ++i)
            values << (i % 3 == 0 ? QStringLiteral("办公桌") : QStringLiteral("资产%1号").arg(i % 5000));
        values << QStringLiteral("12") << QStringLiteral("办公桌子") << QStringLiteral("办公");
        for (const QString& v : values)
            Sql::exec(db, QStringLiteral("INSERT INTO t(v) VALUES(?)"), {v});
        Sql::exec(db, QStringLiteral("INSERT INTO t(v) VALUES(12)"));
        db.commit();
        QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT v, PINYIN_KEY(v) FROM t ORDER BY rowid"));
        int n = 0;
        while (q.next()) {
            const QString v = q.value(0).toString();
            QVERIFY2(q.value(1).toByteArray() == SqlExt::pinyinSortKey(v), qPrintable(v));
            ++n;
        }
        QCOMPARE(n, values.size() + 1);
    }

    // No value and the empty text have one key: a sort puts them together
    // (in their tie-break order), before every text.
    void missingAndEmptyTextSortAlike() {
        TestDb t;
        Sql::exec(t.db(), QStringLiteral("CREATE TEMP TABLE t(v TEXT)"));
        for (const QVariant& v : {QVariant(QStringLiteral("乙")), QVariant(QStringLiteral("")), QVariant(),
                                  QVariant(QStringLiteral("甲")), QVariant(QStringLiteral(""))})
            Sql::exec(t.db(), QStringLiteral("INSERT INTO t(v) VALUES(?)"), {v});
        QCOMPARE(columnValues(t.db(), QStringLiteral("SELECT rowid FROM t ORDER BY PINYIN_KEY(v), rowid")),
                 (QStringList{"2", "3", "5", "4", "1"}));
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("SELECT PINYIN_KEY(NULL) = PINYIN_KEY('')")).toInt(), 1);
    }

    void sum128IsExact_data() {
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("total");
        const qint64 big = 1844674407370940000LL; // 92,233,720,368,547 x 2 in ten-thousandths
        QTest::newRow("no rows") << QVariantList{} << "0";
        QTest::newRow("small") << QVariantList{1, 2, QVariant(), 3} << "6";
        QTest::newRow("past 64 bits") << QVariantList{big, big, big, big, big, big} << "11068046444225640000";
        QTest::newRow("past 64 bits negative")
            << QVariantList{-big, -big, -big, -big, -big, -big} << "-11068046444225640000";
        QTest::newRow("back inside") << QVariantList{std::numeric_limits<qint64>::max(), qint64(1),
                                                     qint64(-2)}
                                     << QString::number(std::numeric_limits<qint64>::max() - 1);
    }
    void sum128IsExact() {
        QFETCH(QVariantList, values);
        QFETCH(QString, total);
        TestDb t;
        Sql::exec(t.db(), QStringLiteral("CREATE TEMP TABLE n(v INTEGER)"));
        for (const QVariant& v : values)
            Sql::exec(t.db(), QStringLiteral("INSERT INTO n(v) VALUES(?)"), {v});
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("SELECT SUM128(v) FROM n")).toString(), total);
    }

    // A total of totals (a statistics list's footer over its groups' sums)
    // is exact: a group's total past 64 bits, which SUM128 gives as digits,
    // counts as that number and not as SQLite's rounded reading of the text.
    // Other text still counts as nothing.
    void sum128TotalsItsOwnTotals() {
        TestDb t;
        Sql::exec(t.db(), QStringLiteral("CREATE TEMP TABLE n(g, v INTEGER)"));
        const qint64 max = std::numeric_limits<qint64>::max();
        for (const auto& [g, v] : QList<QPair<QString, QVariant>>{{"A", max},
                                                                  {"A", max},
                                                                  {"A", qint64(3)},
                                                                  {"B", -max},
                                                                  {"B", -max},
                                                                  {"B", -max},
                                                                  {"C", QVariant()}})
            Sql::exec(t.db(), QStringLiteral("INSERT INTO n(g, v) VALUES(?, ?)"), {g, v});
        QCOMPARE(columnValues(t.db(), QStringLiteral("SELECT SUM128(v) FROM n GROUP BY g ORDER BY g")),
                 (QStringList{"18446744073709551617", "-27670116110564327421", "0"}));
        const QString whole = Sql::scalar(t.db(), QStringLiteral("SELECT SUM128(v) FROM n")).toString();
        QCOMPARE(whole, QStringLiteral("-9223372036854775804"));
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral(
                                         "SELECT SUM128(s) FROM (SELECT SUM128(v) AS s FROM n GROUP BY g)"))
                     .toString(),
                 whole);
        QCOMPARE(
            Sql::scalar(t.db(), QStringLiteral("SELECT SUM128(x) FROM (SELECT '18446744073709551617' AS x "
                                               "UNION ALL SELECT '1x' UNION ALL SELECT '-1')"))
                .toString(),
            QStringLiteral("18446744073709551616"));
    }

    // Floating values (computed amounts) are summed unrounded: the total keeps
    // its fraction as decimal text, cut after 20 decimals, whole numbers
    // beside it stay exact, and a whole total comes back as an integer.
    void sum128KeepsFractions_data() {
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("total");
        const qint64 max = std::numeric_limits<qint64>::max();
        QTest::newRow("fractions of a yuan") << QVariantList{0.4, 0.4, 0.4} << "1.20000000000000006661";
        QTest::newRow("binary tenths exactly") << QVariantList{0.1, 0.2} << "0.30000000000000001665";
        QTest::newRow("a third") << QVariantList{190.0, 760.0 / 3, 240.0} << "683.33333333333334280723";
        QTest::newRow("negative") << QVariantList{-0.5, -0.25} << "-0.75";
        QTest::newRow("negative with a whole part") << QVariantList{qint64(-3), 0.25} << "-2.75";
        QTest::newRow("positive across zero") << QVariantList{qint64(1), -0.25} << "0.75";
        QTest::newRow("fractions making a whole") << QVariantList{0.5, 0.25, 0.25, qint64(2)} << "3";
        QTest::newRow("beside a 64-bit whole") << QVariantList{max, 0.5} << "9223372036854775807.5";
        QTest::newRow("past 64 bits") << QVariantList{max, max, -0.5} << "18446744073709551613.5";
        QTest::newRow("text and NULL count as nothing")
            << QVariantList{0.5, QVariant(), QStringLiteral("甲")} << "0.5";
    }
    void sum128KeepsFractions() {
        QFETCH(QVariantList, values);
        QFETCH(QString, total);
        TestDb t;
        Sql::exec(t.db(), QStringLiteral("CREATE TEMP TABLE n(v)"));
        for (const QVariant& v : values)
            Sql::exec(t.db(), QStringLiteral("INSERT INTO n(v) VALUES(?)"), {v});
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("SELECT SUM128(v) FROM n")).toString(), total);
    }

    // A floating value too large to count to the fraction (or no number at
    // all) gives the plain floating sum rather than a wrong exact one.
    void sum128FallsBackForHugeFloats() {
        TestDb t;
        Sql::exec(t.db(), QStringLiteral("CREATE TEMP TABLE n(v)"));
        for (const QVariant& v : {QVariant(1e300), QVariant(qint64(1)), QVariant(0.5)})
            Sql::exec(t.db(), QStringLiteral("INSERT INTO n(v) VALUES(?)"), {v});
        const QVariant sum = Sql::scalar(t.db(), QStringLiteral("SELECT SUM128(v) FROM n"));
        QCOMPARE(sum.typeId(), int(QMetaType::Double));
        QCOMPARE(sum.toDouble(), 1e300);
    }

    // Both connections have them, and so does the main one reopened by the
    // next statement after maintenance closed it.
    void installedOnEveryConnection() {
        TestDb t;
        const QString probe =
            QStringLiteral("SELECT SUM128(x) || (CASE WHEN '张' COLLATE PINYIN < '李' THEN 'a' ELSE 'b' END) "
                           "|| (length(PINYIN_KEY('阿')) > 0) FROM (SELECT 1 AS x)");
        QCOMPARE(Sql::scalar(t.db(), probe).toString(), QStringLiteral("1b1"));
        t.dm().ConnectTempDb();
        QCOMPARE(Sql::scalar(t.dm().ADOC2(), probe).toString(), QStringLiteral("1b1"));
        t.dm().CloseMain();
        QCOMPARE(Sql::scalar(t.db(), probe).toString(), QStringLiteral("1b1"));
    }

    // A missing text is bound as '', never NULL ('' stands for no date).
    void missingTextIsStoredEmpty() {
        TestDb t;
        Sql::exec(t.db(), QStringLiteral("INSERT INTO zcinfo(zcbh, ccrq, bz) VALUES(?,?,?)"),
                  {QStringLiteral("A1"), QString(), QString()});
        QCOMPARE(Sql::count(t.db(), QStringLiteral("SELECT count(*) FROM zcinfo WHERE ccrq='' AND bz=''")),
                 1);
        // A fresh database holds no NULL in its settings row either.
        QCOMPARE(Sql::count(t.db(), QStringLiteral("SELECT count(*) FROM baseset WHERE zcid_last IS NULL OR "
                                                   "LastBackDate IS NULL OR gs_fr IS NULL")),
                 0);
    }
};

QTEST_MAIN(TestSqlExt)
#include "tst_sqlext.moc"
