// Saving the asset card: the checks in order, single and batch add, modify.
#include "db/money.h"
#include "db/sql.h"
#include "fixture.h"
#include "register/assetrules.h"
#include "register/assetsave.h"

using namespace AssetSave;

// Each validation case starts from card(), which validate accepts, and changes a single column.
// Each save test opens a fresh TestDb and reads zcinfo back with SQL.
class TestAssetSave : public QObject {
    Q_OBJECT

    static CardValues card() {
        // Quantity 3 at price 1.5, with ljzj 1, should give yz 4.50 and jz 3.50. Both are typed as
        // 999 so that any use of the screen's values would show. Here ccrq and zdysz3 are blank
        // and zdysz2 and zdysz4 are 0, and the card is still accepted.
        return {{"zcbh", "ZC0007"},     {"zcmc", "台式电脑"}, {"zcfl", "电子设备"},   {"cfdd", "机房"},
                {"sybm", "财务部"},     {"bgry", "张三"},     {"gzrq", "2024-05-06"}, {"zcsl", "3"},
                {"dj", "1.5"},          {"ljzj", "1"},        {"jczl", "5"},          {"yjsynx", "5"},
                {"zjff", "平均年限法"}, {"yz", "999"},        {"jz", "999"},          {"djrq", "2024-05-06"},
                {"ccrq", ""},           {"zdysz1", "2.25"},   {"zdysz2", "0"},        {"zdysz3", ""},
                {"zdysz4", "0"}};
    }
    static Money moneyOf(QSqlDatabase db, const char* column, const QString& code) {
        // The column name is pasted into the SQL, while the code is bound as a parameter. The
        // stored value is read back through Money::fromDb.
        return Money::fromDb(Sql::scalar(
            db, QStringLiteral("SELECT %1 FROM zcinfo WHERE zcbh=?").arg(QLatin1String(column)), {code}));
    }

  private slots:
    void checksInOrder_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        // Names the input the problem points at, and caption is the title the message is shown
        // under.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("caption");
        // A code of a single space counts as missing, so the code is trimmed before this check.
        QTest::newRow("no code") << "zcbh"
                                 << " "
                                 << "请填写资产编号！"
                                 << "Edtzcbh"
                                 << "提示";
        QTest::newRow("quote in code") << "zcbh"
                                       << "A'1"
                                       << "资产编号中不能出现引号！"
                                       << "Edtzcbh"
                                       << "提示";
        QTest::newRow("no name") << "zcmc"
                                 << ""
                                 << "请填写资产名称！"
                                 << "Cmbzcmc"
                                 << "提示";
        QTest::newRow("no category") << "zcfl"
                                     << ""
                                     << "请选择资产的类别！"
                                     << "Edtssfl"
                                     << "提示";
        QTest::newRow("no place") << "cfdd"
                                  << ""
                                  << "请填写该资产的存放地点！"
                                  << "Cmbcfdd"
                                  << "提示";
        QTest::newRow("no department") << "sybm"
                                       << ""
                                       << "请填写该资产的使用部门！"
                                       << "Cmbsybm"
                                       << "提示";
        QTest::newRow("no custodian") << "bgry"
                                      << ""
                                      << "请填写该资产的保管人员！"
                                      << "Cmbbgry"
                                      << "提示";
        // 30 February is not a real date, and it gets the same message as a missing date.
        QTest::newRow("bad purchase date") << "gzrq"
                                           << "2024-02-30"
                                           << "请填写该资产的购置日期！"
                                           << "DTgzrq"
                                           << "提示";
        // Zero years of life is the one case here shown under 提醒 rather than 提示.
        QTest::newRow("life 0") << "yjsynx"
                                << "0"
                                << "使用年限不能为0！"
                                << "Edtsynx"
                                << "提醒";
        QTest::newRow("no method") << "zjff"
                                   << ""
                                   << "请填写该资产的折旧方法！"
                                   << "Cmbzjff"
                                   << "提示";
        // A name that is not one of the known methods, here the accepted name without its last
        // character, gets a different message from an empty one.
        QTest::newRow("unknown method") << "zjff"
                                        << "平均年限"
                                        << "所填写的折旧方法不存在，请在下拉列表中选取！"
                                        << "Cmbzjff"
                                        << "提示";
        // Custom number fields must read as money. 1.2.3 fails, while the empty zdysz3 and the 0
        // values in card() pass.
        QTest::newRow("custom number") << "zdysz3"
                                       << "1.2.3"
                                       << "输入的不是货币型数据！请检查。"
                                       << "Edtzdysz3"
                                       << "提示";
        // Non-numeric price text gets the same money message, pointing at Edtzcdj.
        QTest::newRow("price pasted") << "dj"
                                      << "abc"
                                      << "输入的不是货币型数据！请检查。"
                                      << "Edtzcdj"
                                      << "提示";
    }
    void checksInOrder() {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(QString, control);
        QFETCH(QString, caption);
        CardValues v = card();
        // insert replaces the card's value for that column, so exactly one field is wrong in each
        // row.
        v.insert(column, value);
        // std::nullopt as the second argument means a single add with no batch count.
        const auto p = validate(v, std::nullopt);
        QVERIFY(p.has_value());
        QCOMPARE(p->message, message);
        QCOMPARE(p->control, control);
        QCOMPARE(p->caption, caption);
    }

    void acceptedCard() {
        CardValues v = card();
        // A trailing space after the method name is still accepted, so the name is trimmed before
        // it is matched.
        v.insert(QStringLiteral("zjff"), QStringLiteral("平均年限法 "));
        QVERIFY(!validate(v, std::nullopt).has_value());
        // An empty batch-count string, unlike nullopt, is refused with a request to fill in the
        // count.
        const auto p = validate(v, QString());
        QVERIFY(p.has_value());
        QCOMPARE(p->message, QStringLiteral("请填写批量增加的数值！"));
    }

    void singleAddComputesValues() {
        TestDb t;
        // insertOne returns an empty optional when the card is saved, and a problem otherwise.
        QVERIFY(!insertOne(card()).has_value());
        // 原值 and 净值 come from the fields, not from the screen's 999.
        QCOMPARE(moneyOf(t.db(), "yz", "ZC0007").toText(), QStringLiteral("4.50"));
        // 3 × 1.5 gives 4.50, and less ljzj 1 gives 3.50.
        QCOMPARE(moneyOf(t.db(), "jz", "ZC0007").toText(), QStringLiteral("3.50"));
        QCOMPARE(moneyOf(t.db(), "zdysz1", "ZC0007").toPlainText(), QStringLiteral("2.25"));
        // The blank ccrq reads back as an empty string, and gzrq keeps its year-month-day form.
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("SELECT ccrq FROM zcinfo")).toString(), QString());
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("SELECT gzrq FROM zcinfo")).toString(),
                 QStringLiteral("2024-05-06"));
        // The same code again, or a code a disposed asset holds, is refused.
        const auto dup = insertOne(card());
        QVERIFY(dup.has_value());
        QCOMPARE(dup->message, QStringLiteral("资产编号重复，请检查！"));
        // A duplicate code is reported with the error icon as well as its message.
        QCOMPARE(dup->icon, MsgIcon::Error);
        Sql::exec(t.db(), QStringLiteral("INSERT INTO qlzcinfo(zcbh) VALUES('OLD1')"));
        CardValues v = card();
        // old1 differs from the disposed OLD1 only in case and is still refused. The taken-code
        // check covers qlzcinfo and ignores case.
        v.insert(QStringLiteral("zcbh"), QStringLiteral("old1"));
        QVERIFY(insertOne(v).has_value());
    }

    void batchAdd() {
        TestDb t;
        Sql::exec(t.db(),
                  QStringLiteral("UPDATE baseset SET zcid_first='ZC', zcid_mid='0000', zcid_last=''"));
        Sql::exec(t.db(), QStringLiteral("INSERT INTO zcinfo(id, zcbh) VALUES(6, 'ZC0006')"));
        // Three cards are written. The card's ZC0007 is the first code, and the expected codes
        // continue as ZC0008 and ZC0009 under the ZC/0000 rule.
        insertBatch(card(), 3);
        QCOMPARE(
            Sql::count(t.db(), QStringLiteral(
                                   "SELECT count(*) FROM zcinfo WHERE zcbh IN ('ZC0007','ZC0008','ZC0009')")),
            3);
        // After the batch, the next proposal is ZC0010, right after the last code written.
        QCOMPARE(AssetRules::NextAssetCode(), QStringLiteral("ZC0010"));
    }

    void batchSkipsDisposedCodesAndRefusesATakenFirstCode() {
        TestDb t;
        Sql::exec(t.db(),
                  QStringLiteral("UPDATE baseset SET zcid_first='ZC', zcid_mid='0000', zcid_last=''"));
        Sql::exec(t.db(), QStringLiteral("INSERT INTO zcinfo(id, zcbh) VALUES(6, 'ZC0006')"));
        // ZC0008 belongs to a disposed asset: the generated codes pass it by.
        Sql::exec(t.db(), QStringLiteral("INSERT INTO qlzcinfo(zcbh) VALUES('ZC0008')"));
        // ZC0008 is passed over, so the three cards get ZC0007, ZC0009 and ZC0010.
        insertBatch(card(), 3);
        QCOMPARE(
            Sql::count(t.db(), QStringLiteral(
                                   "SELECT count(*) FROM zcinfo WHERE zcbh IN ('ZC0007','ZC0009','ZC0010')")),
            3);
        // A typed first code that is taken rolls the whole batch back.
        CardValues v = card();
        v.insert(QStringLiteral("zcbh"), QStringLiteral("ZC0006"));
        try {
            // ZC0006 is already in the register. insertBatch then throws a DbError whose message
            // names that code, instead of returning a problem.
            insertBatch(v, 3);
            QFAIL("a taken code was written");
        } catch (const DbError& e) {
            QVERIFY(e.message().contains(QStringLiteral("ZC0006")));
        }
        // Four rows remain: ZC0006 and the three from the first batch, so no card of the failed
        // batch was kept.
        QCOMPARE(Sql::count(t.db(), QStringLiteral("SELECT count(*) FROM zcinfo")), 4);
    }

    void modifyMovesTheRecords() {
        TestDb t;
        QVERIFY(!insertOne(card()).has_value());
        // Records under ZC0007 in three code-linked tables and in zc_zj, so the code change can be
        // traced in each.
        for (const char* table : {"zctp", "zc_jc", "zc_zj", "qlzcinfo"})
            Sql::exec(t.db(),
                      QStringLiteral("INSERT INTO %1(zcbh) VALUES('ZC0007')").arg(QLatin1String(table)));
        CardValues v = card();
        v.insert(QStringLiteral("zcbh"), QStringLiteral("B1"));
        v.insert(QStringLiteral("zcsl"), QStringLiteral("4"));
        // modify takes the old code and the new card. With zcsl 4, yz becomes 4 × 1.5 = 6.00.
        QVERIFY(!modify(QStringLiteral("ZC0007"), v).has_value());
        QCOMPARE(moneyOf(t.db(), "yz", "B1").toText(), QStringLiteral("6.00"));
        QCOMPARE(Sql::count(t.db(), QStringLiteral("SELECT count(*) FROM zctp WHERE zcbh='B1'")), 1);
        QCOMPARE(Sql::count(t.db(), QStringLiteral("SELECT count(*) FROM zc_jc WHERE zcbh='B1'")), 1);
        QCOMPARE(Sql::count(t.db(), QStringLiteral("SELECT count(*) FROM qlzcinfo WHERE zcbh='B1'")), 1);
        // zctp, zc_jc and qlzcinfo now hold B1, while zc_zj keeps its row under the old ZC0007.
        QCOMPARE(Sql::count(t.db(), QStringLiteral("SELECT count(*) FROM zc_zj WHERE zcbh='ZC0007'")), 1);
        // Changing to a taken code is refused and changes nothing.
        v.insert(QStringLiteral("zcbh"), QStringLiteral("TAKEN"));
        // TAKEN is written to zcinfo before modify runs, so the new code is already in the
        // register.
        Sql::exec(t.db(), QStringLiteral("INSERT INTO zcinfo(zcbh) VALUES('TAKEN')"));
        QVERIFY(modify(QStringLiteral("B1"), v).has_value());
        // The zctp row is still under B1, so the refused change moved no records.
        QCOMPARE(Sql::count(t.db(), QStringLiteral("SELECT count(*) FROM zctp WHERE zcbh='B1'")), 1);
        // A case-only change of its own code is allowed.
        v.insert(QStringLiteral("zcbh"), QStringLiteral("b1"));
        // b1 differs from B1 only in case. It is accepted because the code it would clash with is
        // the asset's own.
        QVERIFY(!modify(QStringLiteral("B1"), v).has_value());
    }
};

QTEST_MAIN(TestAssetSave)
#include "tst_assetsave.moc"
