// Setting one field of many assets at once.
#include "db/money.h"
#include "db/sql.h"
#include "fixture.h"
#include "register/assetbatchedit.h"

#include <QSqlQuery>

using namespace AssetBatchEdit;

// Each slot builds its own TestDb. The two static helpers write an asset straight into zcinfo and
// read one back as "quantity/price/yz/jz", so every check is one string comparison.
class TestAssetBatchEdit : public QObject {
    Q_OBJECT

    static void asset(QSqlDatabase db, const QString& code, int qty, const char* price, const char* dep) {
        // Price and accumulated depreciation are given in display units and stored through
        // Money::toDb. yz and jz are not set here, which is why an asset never touched by apply
        // reads back as "1/1/0/0".
        Sql::exec(
            db, QStringLiteral("INSERT INTO zcinfo(zcbh, zcsl, dj, ljzj, ccrq) VALUES(?,?,?,?,'2020-01-01')"),
            {code, qty, Money::fromText(QLatin1String(price)).toDb(),
             Money::fromText(QLatin1String(dep)).toDb()});
    }
    // The expected strings show amounts such as 25 and 37.5 without padded decimals, so the
    // comparisons depend on Money::toPlainText for the three amount columns.
    static QString row(QSqlDatabase db, const QString& code) {
        QSqlQuery q =
            Sql::exec(db, QStringLiteral("SELECT zcsl, dj, yz, jz FROM zcinfo WHERE zcbh=?"), {code});
        q.next();
        return QStringLiteral("%1/%2/%3/%4")
            .arg(q.value(0).toInt())
            .arg(Money::fromDb(q.value(1)).toPlainText(), Money::fromDb(q.value(2)).toPlainText(),
                 Money::fromDb(q.value(3)).toPlainText());
    }

  private slots:
    // Each row pairs a field caption and a typed value with the message and box caption that
    // validate must refuse it with. The box captions 提示, 修改失败 and 提醒 separate the kinds of
    // refusal.
    void checks_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("msgCaption");
        // An empty caption finds no field, so validate receives a null field and must still
        // refuse.
        QTest::newRow("no field") << ""
                                  << "x"
                                  << "请选择准备要修改的字段！"
                                  << "提示";
        // A single space counts as empty, so the value is trimmed before the emptiness check.
        QTest::newRow("empty category") << "资产分类"
                                        << " "
                                        << "批量修改“资产分类”的值不能为空！"
                                        << "提示";
        QTest::newRow("empty department") << "使用部门"
                                          << ""
                                          << "批量修改“使用部门”的值不能为空！"
                                          << "提示";
        // Month 13 is not a valid date, and it gets the same message as an empty date.
        QTest::newRow("bad purchase date") << "购置日期"
                                           << "2024-13-01"
                                           << "批量修改“购置日期”的值不能为空或错误的日期格式！"
                                           << "提示";
        // 1.5 parses as a number but not as a whole one, so the integer check must be stricter
        // than a numeric parse.
        QTest::newRow("quantity not whole") << "资产数量"
                                            << "1.5"
                                            << "批量修改“资产数量”的值不是整数型！"
                                            << "提示";
        QTest::newRow("price not money") << "资产单价"
                                         << "1.2.3"
                                         << "批量修改“资产单价”的值不是货币型！"
                                         << "提示";
        // A quote is refused with 修改失败 as the caption. The method field below has its own wording
        // for the same refusal.
        QTest::newRow("quote") << "规格型号"
                               << "a'b"
                               << "修改栏内数值里不能出现引号！"
                               << "修改失败";
        QTest::newRow("quote in method") << "折旧方法"
                                         << "a'b"
                                         << "折旧方法修改栏数值里不能出现引号！"
                                         << "修改失败";
        QTest::newRow("life 0 as on the card") << "使用年限"
                                               << "0"
                                               << "使用年限不能为0！"
                                               << "提醒";
        // The card turns a quantity below 1 into 1 and takes no minus sign.
        QTest::newRow("quantity 0 as on the card") << "资产数量"
                                                   << "0"
                                                   << "资产数量不能小于1！"
                                                   << "提醒";
        // A negative quantity shares the "less than 1" message with 0, while a negative life gets
        // its own message, separate from the one for 0.
        QTest::newRow("quantity negative") << "资产数量"
                                           << "-3"
                                           << "资产数量不能小于1！"
                                           << "提醒";
        QTest::newRow("life negative") << "使用年限"
                                       << "-3"
                                       << "使用年限不能小于0！"
                                       << "提醒";
        // 平均年限 is the start of the known method 平均年限法, so only an exact match from the list is
        // accepted.
        QTest::newRow("unknown method as on the card") << "折旧方法"
                                                       << "平均年限"
                                                       << "所填写的折旧方法不存在，请在下拉列表中选取！"
                                                       << "提示";
    }
    // Every row expects a refusal, so any value that validate lets through fails has_value here.
    // The field pointer from fieldByCaption goes to validate unchecked, including null.
    void checks() {
        QFETCH(QString, caption);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(QString, msgCaption);
        const auto p = validate(fieldByCaption(caption), value);
        QVERIFY(p.has_value());
        QCOMPARE(p->message, message);
        QCOMPARE(p->caption, msgCaption);
    }

    // Trace for A: quantity 2, price 1, depreciation 3. Setting the price to 12.5 gives yz
    // 2×12.5=25 and jz 25−3=22. Setting quantity 3 on A then gives yz 3×12.5=37.5 and jz
    // 37.5−3=34.5. For B it gives 3×100=300 and 300−50=250. Depreciation is never changed.
    void priceAndQuantityRecomputeValues() {
        TestDb t;
        asset(t.db(), QStringLiteral("A"), 2, "1", "3");
        asset(t.db(), QStringLiteral("B"), 1, "100", "50");
        apply({QStringLiteral("A")}, *fieldByCaption(QStringLiteral("资产单价")), QStringLiteral("12.5"));
        QCOMPARE(row(t.db(), QStringLiteral("A")), QStringLiteral("2/12.5/25/22"));
        apply({QStringLiteral("A"), QStringLiteral("B")}, *fieldByCaption(QStringLiteral("资产数量")),
              QStringLiteral("3"));
        QCOMPARE(row(t.db(), QStringLiteral("A")), QStringLiteral("3/12.5/37.5/34.5"));
        QCOMPARE(row(t.db(), QStringLiteral("B")), QStringLiteral("3/100/300/250"));
    }

    // A unit price or quantity whose 原值 would leave the range of amounts
    // for any selected asset is refused naming that asset, before anything
    // is written; apply() refuses it too (all or nothing).
    void valuesOutOfRangeAreRefused() {
        TestDb t;
        asset(t.db(), QStringLiteral("A"), 1, "1", "0");
        asset(t.db(), QStringLiteral("B"), 1000, "1", "0");
        const Field& price = *fieldByCaption(QStringLiteral("资产单价"));
        const QString big = QStringLiteral("99999999999999");
        // On its own the huge price is a valid amount. The range depends on each asset's quantity,
        // so only checkValues, which reads the selected assets, can refuse it.
        QVERIFY(!validate(&price, big).has_value());
        // A (quantity 1) stays in range and B (quantity 1000) does not, so the message names B.
        const auto p = checkValues({QStringLiteral("A"), QStringLiteral("B")}, price, big);
        QVERIFY(p.has_value());
        QCOMPARE(p->message,
                 QStringLiteral(
                     "资产〖B〗的原值（资产单价乘资产数量）超出了金额的范围，请检查资产单价和资产数量！"));
        // control names the edit box the caller should return focus to.
        QCOMPARE(p->control, QStringLiteral("EdtNewValue"));
        // apply repeats the check and throws before writing, so A keeps its old row even though A
        // alone would have fit.
        QVERIFY_THROWS_EXCEPTION(DbError, apply({QStringLiteral("A"), QStringLiteral("B")}, price, big));
        QCOMPARE(row(t.db(), QStringLiteral("A")), QStringLiteral("1/1/0/0"));
        QVERIFY(!checkValues({QStringLiteral("A")}, price, big).has_value());
        const Field& quantity = *fieldByCaption(QStringLiteral("资产数量"));
        // C holds the same huge price. Nine times it still fits, a thousand times it does not.
        asset(t.db(), QStringLiteral("C"), 1, "99999999999999", "0");
        QVERIFY(checkValues({QStringLiteral("C")}, quantity, QStringLiteral("1000")).has_value());
        QVERIFY(!checkValues({QStringLiteral("C")}, quantity, QStringLiteral("9")).has_value());
        // Other fields recompute nothing and are not checked here.
        QVERIFY(!checkValues({QStringLiteral("C")}, *fieldByCaption(QStringLiteral("规格型号")), big));
    }

    // A date field accepts an empty value. The confirmation wording differs between the date field
    // and the text field, so each ending is checked.
    void emptyValuesAndDates() {
        TestDb t;
        asset(t.db(), QStringLiteral("A"), 1, "1", "0");
        const Field& made = *fieldByCaption(QStringLiteral("出厂日期"));
        QVERIFY(!validate(&made, QString()).has_value());
        QVERIFY(question(made, QString(), 1).endsWith(QStringLiteral("”的值批量修改空值吗？")));
        apply({QStringLiteral("A")}, made, QString());
        // NULL and '' both read back as an empty QString here, so this only shows the date was
        // cleared.
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("SELECT ccrq FROM zcinfo")).toString(), QString());
        const Field& state = *fieldByCaption(QStringLiteral("使用情况"));
        QVERIFY(question(state, QString(), 4).endsWith(QStringLiteral("”的值批量修改成空值吗？")));
        // question only formats the count it is given; no assets are needed. The \r\r splits the
        // sentence over two lines.
        QCOMPARE(question(state, QStringLiteral("在用"), 4),
                 QStringLiteral("确实要将选中的这 4 条资产的“使用情况”的值批量\r\r修改成：在用 吗？"));
    }

    // The trigger makes B's update fail after A's has run. The count of 0 shows that A's change is
    // rolled back with it.
    void failureWritesNothing() {
        TestDb t;
        asset(t.db(), QStringLiteral("A"), 1, "1", "0");
        asset(t.db(), QStringLiteral("B"), 1, "1", "0");
        // A trigger makes the second update fail.
        Sql::exec(t.db(), QStringLiteral("CREATE TRIGGER stop BEFORE UPDATE ON zcinfo WHEN old.zcbh='B' "
                                         "BEGIN SELECT RAISE(ABORT, 'blocked'); END"));
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 apply({QStringLiteral("A"), QStringLiteral("B")},
                                       *fieldByCaption(QStringLiteral("规格型号")), QStringLiteral("X")));
        QCOMPARE(Sql::count(t.db(), QStringLiteral("SELECT count(*) FROM zcinfo WHERE ggxh='X'")), 0);
    }
};

// QTEST_MAIN supplies main, and the .moc include is needed because the Q_OBJECT class is declared
// in this .cpp.
QTEST_MAIN(TestAssetBatchEdit)
#include "tst_assetbatchedit.moc"
