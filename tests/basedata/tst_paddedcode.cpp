// NextPaddedCode: follows the number of the row added last, padded to the
// configured width, never cut; leaves the box alone for other numbers.
#include "basedata/paddedcode.h"
#include "db/sql.h"
#include "fixture.h"

class TestPaddedCode : public QObject {
    Q_OBJECT
  private slots:
    // width is written to ygid_length, and numbers are inserted into bgry in the order listed.
    // Widths 0 and 11 give no proposal at all, while 1 and 10 do. The proposal follows the row
    // added last, not the largest: after 0050 then 0007 it is 0008. 9999 plus one gives 10000,
    // longer than width 4. A last number that is not numeric, such as A-17, gives nothing.
    // 2147483647 plus one gives 2147483648, so the count goes past a 32-bit int.
    void proposal_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("numbers"); // in the order they were added
        QTest::addColumn<bool>("proposed");
        QTest::addColumn<QString>("code");
        QTest::newRow("empty, width 4") << 4 << QStringList() << true << QStringLiteral("0001");
        QTest::newRow("empty, width 10") << 10 << QStringList() << true << QStringLiteral("0000000001");
        QTest::newRow("empty, width 1") << 1 << QStringList() << true << QStringLiteral("1");
        QTest::newRow("empty, width 0") << 0 << QStringList() << false << QString();
        QTest::newRow("empty, width 11") << 11 << QStringList() << false << QString();
        QTest::newRow("after 0009") << 4 << QStringList{QStringLiteral("0009")} << true
                                    << QStringLiteral("0010");
        QTest::newRow("never cut") << 4 << QStringList{QStringLiteral("9999")} << true
                                   << QStringLiteral("10000");
        QTest::newRow("last added, not largest")
            << 4 << QStringList{QStringLiteral("0050"), QStringLiteral("0007")} << true
            << QStringLiteral("0008");
        QTest::newRow("not a number") << 4 << QStringList{QStringLiteral("A-17")} << false << QString();
        QTest::newRow("largest 32-bit number")
            << 4 << QStringList{QStringLiteral("2147483647")} << true << QStringLiteral("2147483648");
    }
    void proposal() {
        QFETCH(int, width);
        QFETCH(QStringList, numbers);
        QFETCH(bool, proposed);
        QFETCH(QString, code);
        TestDb t;
        // The width is bound as a parameter, so 0 and 11 reach the table unchanged.
        Sql::exec(t.db(), QStringLiteral("update baseset set ygid_length=?"), {width});
        for (const QString& n : numbers)
            Sql::exec(t.db(), QStringLiteral("insert into bgry (ygbh, ygxm) values (?, ?)"),
                      {n, QStringLiteral("某")});
        // PaddedCode::Staff reads bgry's numbers and the ygid_length width.
        const std::optional<QString> p = NextPaddedCode(PaddedCode::Staff);
        QCOMPARE(p.has_value(), proposed);
        // The value is read only when a proposal was expected; otherwise *p would touch an empty
        // optional.
        if (proposed) QCOMPARE(*p, code);
    }

    // Supplier takes gysid_length and Item takes wpid_length. With their tables empty, each starts
    // at 1, padded to 3 and 5 digits: 001 and 00001.
    void otherTablesUseTheirWidth() {
        TestDb t;
        Sql::exec(t.db(), QStringLiteral("update baseset set gysid_length=3, wpid_length=5"));
        QCOMPARE(NextPaddedCode(PaddedCode::Supplier).value_or(QString()), QStringLiteral("001"));
        QCOMPARE(NextPaddedCode(PaddedCode::Item).value_or(QString()), QStringLiteral("00001"));
    }
};

QTEST_GUILESS_MAIN(TestPaddedCode)
#include "tst_paddedcode.moc"
