// The automatic asset code and the rows tied to an asset by its code.
#include "db/kvdata.h"
#include "db/sql.h"
#include "fixture.h"
#include "register/assetrules.h"

// Each test opens a fresh TestDb and writes the numbering rule or rows straight into it with SQL.
// It then calls AssetRules without passing a database, so every expected value relies on
// AssetRules seeing the rows this TestDb holds.
class TestAssetRules : public QObject {
    Q_OBJECT

    static void setRule(QSqlDatabase db, const QString& prefix, const QString& mid, const QString& suffix) {
        // The rule is kept in baseset's zcid_first, zcid_mid and zcid_last. The UPDATE has no
        // WHERE, so it rewrites every baseset row. It only takes effect if the fresh TestDb
        // already holds a baseset row.
        Sql::exec(db, QStringLiteral("UPDATE baseset SET zcid_first=?, zcid_mid=?, zcid_last=?"),
                  {prefix, mid, suffix});
    }
    static void addAsset(QSqlDatabase db, qint64 id, const QString& code) {
        // Only id and zcbh are set. The numbering cases depend on these ids, not on the order in
        // which rows are inserted.
        Sql::exec(db, QStringLiteral("INSERT INTO zcinfo(id, zcbh) VALUES(?, ?)"), {id, code});
    }

  private slots:
    void nextCode_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("mid");
        QTest::addColumn<QString>("suffix");
        // Each entry is split at its first colon by nextCode: the part before becomes the id and
        // the rest becomes the code.
        QTest::addColumn<QStringList>("existing"); // "id:code"
        QTest::addColumn<QString>("expected");
        // With no codes stored, counting starts from the middle value: 0000 plus one, padded to
        // its four digits, gives 0001.
        QTest::newRow("empty register, no prefix") << ""
                                                   << "0000"
                                                   << "" << QStringList() << "0001";
        // No stored code starts with ZC, so ids 40 and 41 are ignored and counting restarts from
        // the middle value. The suffix -A follows the digits.
        QTest::newRow("new prefix ignores ids") << "ZC"
                                                << "0000"
                                                << "-A" << QStringList{"40:X1", "41:X2"} << "ZC0001-A";
        QTest::newRow("new prefix after 0099") << "ZC"
                                               << "0099"
                                               << "" << QStringList() << "ZC000100";
        // ZC0005 puts the prefix ZC in use, so the number is the largest id in the table plus one:
        // 41 + 1 = 42. This holds even though id 41 carries an unrelated code.
        QTest::newRow("prefix in use follows largest id")
            << "ZC"
            << "0000"
            << "" << QStringList{"5:ZC0005", "41:OTHER"} << "ZC0042";
        // An empty prefix matches every code, so id 12344 leads to 12345. It keeps its fifth digit
        // instead of being cut to the four digits of 0000.
        QTest::newRow("never cut") << ""
                                   << "0000"
                                   << "" << QStringList{"12344:A"} << "12345";
        // ZC7 starts with Z, so the shorter prefix counts as in use. Id 7 gives 8, padded to the
        // three digits of 000.
        QTest::newRow("shorter prefix counts longer codes") << "Z"
                                                            << "000"
                                                            << "" << QStringList{"7:ZC7"} << "Z008";
        // ZC03 matches zc regardless of case. Id 3 gives 04 in two digits, and the result keeps
        // the rule's lowercase prefix.
        QTest::newRow("prefix compares without case") << "zc"
                                                      << "00"
                                                      << "" << QStringList{"3:ZC03"} << "zc04";
    }
    void nextCode() {
        QFETCH(QString, prefix);
        QFETCH(QString, mid);
        QFETCH(QString, suffix);
        QFETCH(QStringList, existing);
        QFETCH(QString, expected);
        TestDb t;
        setRule(t.db(), prefix, mid, suffix);
        for (const QString& e : existing)
            addAsset(t.db(), e.section(':', 0, 0).toLongLong(), e.section(':', 1));
        QCOMPARE(AssetRules::NextAssetCode(), expected);
        QCOMPARE(AssetRules::NextAssetCode(), expected); // proposing reserves nothing
    }

    void disposedCodeIsSkipped() {
        TestDb t;
        setRule(t.db(), QStringLiteral("ZC"), QStringLiteral("0000"), QString());
        addAsset(t.db(), 1, QStringLiteral("ZC0001"));
        addAsset(t.db(), 2, QStringLiteral("ZC0002"));
        // ZC0003 was disposed: its card lives on in qlzcinfo with its records.
        Sql::exec(t.db(), QStringLiteral("INSERT INTO qlzcinfo(zcbh) VALUES('ZC0003')"));
        // By the largest-id rule, ids 1 and 2 would give 3. ZC0003 is held by the disposed card in
        // qlzcinfo, so the proposal moves on to ZC0004.
        QCOMPARE(AssetRules::NextAssetCode(), QStringLiteral("ZC0004"));
        // Lowercase zc0003 is still found, so codeTaken looks at qlzcinfo and ignores case.
        QVERIFY(AssetRules::codeTaken(QStringLiteral("zc0003")));
        // A code held only in qlzcinfo is taken but is not in the register.
        QVERIFY(!AssetRules::inRegister(QStringLiteral("ZC0003")));
    }

    void badMiddleNumberIsAnError() {
        TestDb t;
        setRule(t.db(), QStringLiteral("ZC"), QStringLiteral("abc"), QString());
        // A middle value that is not a number makes NextAssetCode throw DbError instead of
        // proposing a code.
        QVERIFY_THROWS_EXCEPTION(DbError, AssetRules::NextAssetCode());
    }

    // Fills every table tied to code A, plus a depreciation row.
    static void fillRecords(QSqlDatabase db, const QString& code) {
        // One zc_fssb row names the code in fzcbh, with S1 in szcbh. Each of the nine tables below
        // then gets one row under zcbh, zc_zj included.
        Sql::exec(db, QStringLiteral("INSERT INTO zc_fssb(fzcbh, szcbh) VALUES(?, 'S1')"), {code});
        for (const char* table :
             {"zctp", "zc_pd", "zc_wx", "zc_jc", "zc_gh", "zc_db", "zc_ql", "qlzcinfo", "zc_zj"})
            Sql::exec(db, QStringLiteral("INSERT INTO %1(zcbh) VALUES(?)").arg(QString::fromLatin1(table)),
                      {code});
    }
    // Counts the rows holding the code in every table and column that codeTables() lists. The
    // zc_zj row is outside that list, since after deletion refs reads 0 for A while A's zc_zj row
    // remains.
    static qint64 refs(QSqlDatabase db, const QString& code) {
        qint64 n = 0;
        for (const AssetRules::CodeRef& r : AssetRules::codeTables())
            n += Sql::count(db, QStringLiteral("SELECT count(*) FROM %1 WHERE %2=?").arg(r.table, r.column),
                            {code});
        return n;
    }

    void deleteRemovesEverythingButDepreciation() {
        TestDb t;
        addAsset(t.db(), 1, QStringLiteral("A"));
        addAsset(t.db(), 2, QStringLiteral("B"));
        fillRecords(t.db(), QStringLiteral("A"));
        fillRecords(t.db(), QStringLiteral("B"));
        QString error;
        // deleteAsset runs inside t.dm().transaction, whose result must be true for the checks
        // below to mean anything.
        QVERIFY(t.dm().transaction([] { AssetRules::deleteAsset(QStringLiteral("A")); }, &error));
        QCOMPARE(refs(t.db(), QStringLiteral("A")), 0);
        QVERIFY(!AssetRules::inRegister(QStringLiteral("A")));
        QCOMPARE(Sql::count(t.db(), QStringLiteral("SELECT count(*) FROM zc_zj WHERE zcbh='A'")), 1);
        // All 9 rows of the other asset are untouched, so deletion reaches only the given code.
        QCOMPARE(refs(t.db(), QStringLiteral("B")), 9);
        // firstMissing returns the first listed code that is not in the register, here the deleted
        // A after B. When every listed code is present, it returns an empty string.
        QCOMPARE(AssetRules::firstMissing({QStringLiteral("B"), QStringLiteral("A")}), QStringLiteral("A"));
        QCOMPARE(AssetRules::firstMissing({QStringLiteral("B")}), QString());
    }

    void moveKeepsDepreciationUnderTheOldCode() {
        TestDb t;
        addAsset(t.db(), 1, QStringLiteral("A"));
        fillRecords(t.db(), QStringLiteral("A"));
        QString error;
        QVERIFY(t.dm().transaction(
            [] { AssetRules::moveCodeReferences(QStringLiteral("A"), QStringLiteral("B")); }, &error));
        // After the move, no counted row is left under A and all 9 are under B, while the single
        // zc_zj row stays under A.
        QCOMPARE(refs(t.db(), QStringLiteral("A")), 0);
        QCOMPARE(refs(t.db(), QStringLiteral("B")), 9);
        QCOMPARE(Sql::count(t.db(), QStringLiteral("SELECT count(*) FROM zc_zj WHERE zcbh='A'")), 1);
    }
};

QTEST_MAIN(TestAssetRules)
#include "tst_assetrules.moc"
