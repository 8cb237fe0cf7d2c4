// Compact and repair: both files rebuilt in place and checked, the main
// connection reopened and the asset list reloaded in every case.
#include "admin/compact.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "fixture.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQueryModel>

// Tests the compact-and-repair action and Compact::compactFile against a fresh TestDb per test,
// checking what TestDb records of the shown messages and counting calls to the reload callback.
// One test bloats the main file with free pages and leaves a partly fetched query open on
// DM->ADOC1() in DM->AQR_Zcinfo. It then checks that the callback runs once, that the file shrinks
// and that the list can be read in full. Other tests cover a damaged scratch file, a declined
// confirmation, a missing right and a missing file.
class TestCompact : public QObject {
    Q_OBJECT

    static qint64 pragma(QSqlDatabase db, const char* name) {
        return Sql::count(db, QStringLiteral("PRAGMA %1").arg(QLatin1String(name)));
    }
    // Many assets, then half of them deleted: the file holds free pages.
    static void fillAndThin(QSqlDatabase db) {
        // One transaction, so the 2000 inserts are written together.
        QVERIFY(db.transaction());
        // Numbers run A00000 to A01999; the zero padding keeps string order equal to numeric
        // order. Odd i gives 台式机, and the 200-character bz makes the rows big enough to leave free
        // pages.
        for (int i = 0; i < 2000; ++i)
            Sql::exec(db, QStringLiteral("INSERT INTO zcinfo(zcbh, zcmc, bz) VALUES(?, ?, ?)"),
                      {QStringLiteral("A%1").arg(i, 5, 10, QLatin1Char('0')),
                       i % 2 ? QStringLiteral("台式机") : QStringLiteral("打印机"),
                       QString(200, QLatin1Char('x'))});
        QVERIFY(db.commit());
        // Removes A00000 to A00999, which leaves 1000 rows.
        Sql::exec(db, QStringLiteral("DELETE FROM zcinfo WHERE zcbh < 'A01000'"));
        // The truncating checkpoint moves the WAL into the main file, so freelist_count and the
        // file size show the deletion.
        Sql::exec(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    static void setQuery(QSqlQueryModel& m, const QString& sql) {
        QSqlQuery q(DM->ADOC1());
        QVERIFY(q.exec(sql));
        // The model takes the query over, so its statement stays open while rows remain unfetched.
        m.setQuery(std::move(q));
    }

  private slots:
    void compactingWhileASearchIsShownReloadsTheFullList() {
        TestDb t;
        fillAndThin(t.db());
        QVERIFY(pragma(t.db(), "freelist_count") > 0);
        const qint64 sizeBefore = QFileInfo(t.dm().mainPath()).size();
        // A search result only partly fetched: its statement is still running.
        QSqlQueryModel list;
        setQuery(list, QStringLiteral("SELECT zcbh FROM zcinfo WHERE zcmc='台式机' ORDER BY zcbh"));
        QVERIFY(list.canFetchMore());
        // The list is local, so it is set back to nullptr at the end of the test.
        DM->AQR_Zcinfo = &list;
        int reloads = 0;
        CompactAndRepair([&] {
            ++reloads;
            setQuery(list, QStringLiteral("SELECT zcbh FROM zcinfo ORDER BY zcbh"));
        });
        QCOMPARE(t.messages().texts(), QStringList({QStringLiteral("确实要压缩和修复数据库文件吗？"),
                                                    QStringLiteral("数据库压缩和修复成功！")}));
        QCOMPARE(reloads, 1);
        // rowCount counts only fetched rows, so everything is fetched before comparing.
        while (list.canFetchMore())
            list.fetchMore();
        QCOMPARE(list.rowCount(), 1000);
        QVERIFY(t.db().isOpen());
        QCOMPARE(pragma(t.db(), "freelist_count"), 0);
        QVERIFY(QFileInfo(t.dm().mainPath()).size() < sizeBefore);
        // The second connection is left closed afterwards.
        QVERIFY(!t.dm().ADOC2().isOpen());
        DM->AQR_Zcinfo = nullptr;
    }

    void damagedFileIsReportedAndTheListStillReloads() {
        TestDb t;
        // Garbage over the pages of the scratch database after its header page.
        {
            QFile f(t.dm().scratchPath());
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(4096);
            // The 8192 bytes of 0x5a start at offset 4096.
            f.write(QByteArray(8192, '\x5a'));
        }
        int reloads = 0;
        CompactAndRepair([&] { ++reloads; });
        QCOMPARE(t.messages().last().icon, MsgIcon::Error);
        QVERIFY(!t.messages().texts().contains(QStringLiteral("数据库压缩和修复成功！")));
        QCOMPARE(reloads, 1);
        QVERIFY(t.db().isOpen());
        // The main connection still answers queries after the failure.
        QCOMPARE(Sql::count(t.db(), QStringLiteral("SELECT count(*) FROM baseset")), 1);
    }

    void refusedOrDeclinedDoesNothing() {
        TestDb t;
        int reloads = 0;
        // Declining the confirmation ends the call with no second message. With sjwh_compress set
        // to 0 the refusal comes without any question.
        t.messages().answerNo();
        CompactAndRepair([&] { ++reloads; });
        QCOMPARE(t.messages().texts(), QStringList{QStringLiteral("确实要压缩和修复数据库文件吗？")});
        Sql::exec(t.db(), QStringLiteral("UPDATE operator SET sjwh_compress=0"));
        t.messages().clear();
        CompactAndRepair([&] { ++reloads; });
        QCOMPARE(t.messages().texts(), QStringList{QStringLiteral("对不起，您没有这个权限！")});
        QCOMPARE(reloads, 0);
        QVERIFY(t.db().isOpen());
    }

    void missingFileIsAnError() {
        TestDb t;
        QString error;
        // A path that does not exist returns false with an error text.
        QVERIFY(!Compact::compactFile(t.dir() + QStringLiteral("/none.db"), &error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_MAIN(TestCompact)
#include "tst_compact.moc"
