// Record numbers: the proposal from the newest row of the day, the 12-digit
// carry, the move to a free number inside the saving transaction and the
// refusal once a day's 9999 numbers are used.
#include "db/clock.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "fixture.h"
#include "movements/movementsave.h"
#include "movements/recordno.h"
#include "movements/transfer.h"

// Checks record numbers made of a prefix, eight date digits and four sequence digits. NextRecordNo
// proposes the number after the newest row, by id, stored for that prefix and date. Helpers write
// zc_db rows and one zcinfo card directly. The save slots store extra rows between the proposal
// and Transfer::insertOne, to show that the save moves on to a free number, or refuses past 9999
// and writes nothing. RecordNo::following is checked on its own as a step on the twelve digits.
class TestRecordNo : public QObject {
    Q_OBJECT

    // Stores transfer records with these numbers, in this order (so in
    // ascending `id`).
    static void storeTransfers(const QStringList& numbers) {
        // Insertion order sets ascending ids, and the newest id decides the proposal, so the order
        // of the list matters.
        for (const QString& n : numbers)
            Sql::exec(DM->ADOC1(), QStringLiteral("INSERT INTO zc_db (db_id, zcbh) VALUES (?, 'A1')"), {n});
    }
    static void asset() {
        Sql::exec(DM->ADOC1(),
                  QStringLiteral("INSERT INTO zcinfo (zcbh, zcmc, sybm) VALUES ('A1', '电脑', '财务部')"));
    }
    static qint64 assetId() {
        return Sql::scalar(DM->ADOC1(), QStringLiteral("SELECT id FROM zcinfo WHERE zcbh='A1'")).toLongLong();
    }
    // Only the date varies between entries. The other fields are fixed, and the last two are left
    // empty.
    static Transfer::Entry entry(const QDate& date) {
        return {date,
                QStringLiteral("技术部"),
                QStringLiteral("机房"),
                QStringLiteral("李四"),
                QStringLiteral("张三"),
                QString(),
                QString()};
    }

  private slots:
    void proposal_data() {
        QTest::addColumn<QStringList>("stored"); // in id order
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("proposal");
        const QDate day(2024, 1, 15);
        QTest::newRow("first of the day") << QStringList() << day << "DB202401150001";
        // The twelve digits step as one number, so 0009 becomes 0010.
        QTest::newRow("sequence carries as one number")
            << QStringList{"DB202401150009"} << day << "DB202401150010";
        // 0003 has the larger id, so the proposal is 0004 even though 0007 exists.
        QTest::newRow("the newest row decides, not the largest number")
            << QStringList{"DB202401150007", "DB202401150003"} << day << "DB202401150004";
        QTest::newRow("other days are independent")
            << QStringList{"DB202401140005", "DB202401160002"} << day << "DB202401150001";
        // The newer row dated 2024-02-01 is ignored; the 15th's own newest, 0002, gives 0003.
        QTest::newRow("a past day continues its own sequence")
            << QStringList{"DB202401150002", "DB202402010008"} << day << "DB202401150003";
        // 202401159999 + 1 = 202401160000, so the carry reaches the date digits.
        QTest::newRow("after 9999 the carry reaches the date")
            << QStringList{"DB202401159999"} << day << "DB202401160000";
        // When the stored sequence is not digits, the day starts again at 0001.
        QTest::newRow("a malformed stored number starts the day again")
            << QStringList{"DB20240115abcd"} << day << "DB202401150001";
    }
    void proposal() {
        QFETCH(QStringList, stored);
        QFETCH(QDate, date);
        QFETCH(QString, proposal);
        TestDb t;
        storeTransfers(stored);
        QCOMPARE(NextRecordNo(QStringLiteral("DB"), QStringLiteral("zc_db"), QStringLiteral("db_id"), date),
                 proposal);
    }

    // Every numbered table of both subsystems answers with its own prefix.
    void everyMemberProposes() {
        TestDb t;
        for (const RecordNo::Kind& k : RecordNo::kinds())
            QCOMPARE(NextRecordNo(k, QDate(2024, 3, 1)), k.prefix + QStringLiteral("202403010001"));
    }

    void onlyTheMembersNamesReachTheStatement() {
        TestDb t;
        // A prefix and table that are not a registered pairing, such as DB with zc_ql or XX with
        // zc_db, throw DbError.
        QVERIFY_THROWS_EXCEPTION(DbError, NextRecordNo(QStringLiteral("DB"), QStringLiteral("zc_ql"),
                                                       QStringLiteral("ql_id"), QDate(2024, 1, 1)));
        QVERIFY_THROWS_EXCEPTION(DbError, NextRecordNo(QStringLiteral("XX"), QStringLiteral("zc_db"),
                                                       QStringLiteral("db_id"), QDate(2024, 1, 1)));
    }

    void following_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("next");
        QTest::newRow("plain") << "QL202401150001"
                               << "QL202401150002";
        QTest::newRow("carry") << "QL202401150099"
                               << "QL202401150100";
        // The step is plain arithmetic, so 202412319999 gives 202412320000 even though that is no
        // real date.
        QTest::newRow("into the date") << "QL202412319999"
                                       << "QL202412320000";
        QTest::newRow("not digits") << "QL2024011500x1"
                                    << "";
        QTest::newRow("too short") << "QL1"
                                   << "";
    }
    void following() {
        QFETCH(QString, number);
        QFETCH(QString, next);
        QCOMPARE(RecordNo::following(number), next);
    }

    // The save moves the proposal on until it is free, inside its
    // transaction; past the day's 9999 it refuses and writes nothing.
    void saveTakesAFreeNumber_data() {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("storedMeanwhile");
        QTest::addColumn<QString>("written"); // empty: refused
        QTest::newRow("proposal still free")
            << QStringList{"DB202401150007", "DB202401150003"} << QStringList() << "DB202401150004";
        // The proposal 0004 is computed before 0004 is stored, so the save must move on to 0005.
        QTest::newRow("proposal stored meanwhile") << QStringList{"DB202401150007", "DB202401150003"}
                                                   << QStringList{"DB202401150004"} << "DB202401150005";
        QTest::newRow("moved on more than once")
            << QStringList{"DB202401150003"}
            << QStringList{"DB202401150004", "DB202401150005", "DB202401150006"} << "DB202401150007";
        // Here the proposal has already carried into the next date, and the save refuses it.
        QTest::newRow("newest is 9999") << QStringList{"DB202401159999"} << QStringList() << "";
        // The proposal 9998 and then 9999 are taken, so moving on would pass 9999 and the save
        // refuses.
        QTest::newRow("moving on passes 9999")
            << QStringList{"DB202401159997"} << QStringList{"DB202401159998", "DB202401159999"} << "";
    }
    void saveTakesAFreeNumber() {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, storedMeanwhile);
        QFETCH(QString, written);
        TestDb t;
        asset();
        storeTransfers(stored);
        const QDate day(2024, 1, 15);
        const QString proposal = NextRecordNo(RecordNo::kind(QStringLiteral("DB")), day);
        storeTransfers(storedMeanwhile);
        // The row count before the save shows that a refusal writes nothing.
        const qint64 before = Sql::count(DM->ADOC1(), QStringLiteral("SELECT count(*) FROM zc_db"));
        const SaveOutcome out = Transfer::insertOne(assetId(), QStringLiteral("A1"), entry(day), proposal);
        if (written.isEmpty()) {
            QVERIFY(!out);
            QCOMPARE(*out.refusal, QStringLiteral("该日期的单据编号已超过9999，不能保存！"));
            QCOMPARE(Sql::count(DM->ADOC1(), QStringLiteral("SELECT count(*) FROM zc_db")), before);
            // The card's sybm keeps its old value, so a refused save leaves the card unchanged
            // too.
            QCOMPARE(Sql::scalar(DM->ADOC1(), QStringLiteral("SELECT sybm FROM zcinfo")).toString(),
                     QStringLiteral("财务部"));
            return;
        }
        QVERIFY(out);
        QCOMPARE(out.number, written);
        QCOMPARE(Sql::scalar(DM->ADOC1(), QStringLiteral("SELECT db_id FROM zc_db WHERE id=?"), {out.id})
                     .toString(),
                 written);
    }

    // A batch takes one number; the next proposal of the day follows it.
    void aBatchTakesOneNumber() {
        TestDb t;
        for (int i = 1; i <= 3; ++i)
            Sql::exec(DM->ADOC1(), QStringLiteral("INSERT INTO zcinfo (zcbh, zcmc) VALUES (?, '电脑')"),
                      {QStringLiteral("A%1").arg(i)});
        QList<Basket::Row> rows;
        for (int i = 1; i <= 3; ++i)
            rows << Basket::Row{{QStringLiteral("zcbh"), QStringLiteral("A%1").arg(i)},
                                {QStringLiteral("zcmc"), QStringLiteral("电脑")}};
        const QDate day(2024, 1, 15);
        const SaveOutcome out =
            Transfer::insertBatch(rows, entry(day), NextRecordNo(RecordNo::kind(QStringLiteral("DB")), day));
        QVERIFY(out);
        // All three rows of the batch share the one proposed number.
        QCOMPARE(columnValues(DM->ADOC1(), QStringLiteral("SELECT DISTINCT db_id FROM zc_db")),
                 QStringList{QStringLiteral("DB202401150001")});
        // The next proposal follows the batch's number as it would follow a single row's.
        QCOMPARE(NextRecordNo(RecordNo::kind(QStringLiteral("DB")), day), QStringLiteral("DB202401150002"));
    }
};

QTEST_MAIN(TestRecordNo)
#include "tst_recordno.moc"
