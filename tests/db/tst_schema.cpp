// The blank databases: every table and column, the seed rows, the rules
// that all later code relies on (ids never reused, exact money).
#include "db/kvdata.h"
#include "db/money.h"
#include "db/password.h"
#include "db/rights.h"
#include "db/schema.h"
#include "db/sql.h"
#include "db/sqlext.h"
#include "fixture.h"

#include <QSqlQuery>
#include <QSqlRecord>

// Qt Test case whose private slots each build their own TestDb. Each slot checks the main or
// scratch database: its tables, columns, seed rows and the upgrades done when a folder is opened.
// It works through the Sql helpers and the data manager returned by dm().
class TestSchema : public QObject {
    Q_OBJECT

    static QStringList tablesOf(QSqlDatabase db) {
        // Collects the user tables in name order, leaving out SQLite's own sqlite_ tables, so
        // callers can compare the result with a fixed sorted list.
        QStringList names;
        QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND "
                                                   "name NOT LIKE 'sqlite_%' ORDER BY name"));
        while (q.next())
            names << q.value(0).toString();
        return names;
    }

    // The name column of each table that stores initials.
    static QHash<QString, QString> formerNameColumns() {
        // Maps each table to the column its pyjm initials belong to;
        // formerInitialsRefreshedOnOpening uses it to build its INSERT and SELECT per data row,
        // and a table missing here would yield an empty column name.
        return {{"bmfl", "bm_name"}, {"bgry", "ygxm"},       {"zcfl", "lb_name"},
                {"dzyhp", "wpmc"},   {"dzyhpfl", "fl_name"}, {"gyszl", "mc"}};
    }

  private slots:
    // A data folder made before the later indexes gets them at its next
    // opening; duplicate archived codes keep it opening without the unique
    // index, and a later opening adds it once they are gone.
    void laterIndexesAddedOnOpening() {
        TestDb t;
        // Reports which of the three later indexes now exist on the reopened main connection,
        // sorted by name so the expected lists can be written in a fixed order.
        const auto indexes = [&] {
            QStringList out;
            QSqlQuery q =
                Sql::exec(t.dm().ADOC1(),
                          QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND name IN "
                                         "('ux_gyszl_bh','ux_qlzcinfo_zcbh','ix_zcinfo_sort_yz') "
                                         "ORDER BY name"));
            while (q.next())
                out << q.value(0).toString();
            return out;
        };
        // Dropping all three makes the folder look as if it was written before they existed.
        for (const char* drop : {"ux_gyszl_bh", "ux_qlzcinfo_zcbh", "ix_zcinfo_sort_yz"})
            Sql::exec(t.db(), QStringLiteral("DROP INDEX %1").arg(QLatin1String(drop)));
        // Two rows with the same zcbh make the unique index on qlzcinfo impossible to build; the
        // quotes in the values also show they are bound, not pasted into the SQL.
        for (int i = 0; i < 2; ++i)
            Sql::exec(t.db(), QStringLiteral("INSERT INTO qlzcinfo (zcbh, zcmc) VALUES (?, ?)"),
                      {QStringLiteral("A'1"), QStringLiteral("显示器 19'")});
        // The opening must still succeed while the duplicate codes block one index.
        QVERIFY(t.dm().ReopenMain());
        // Only the two indexes whose data allows them come back; ux_qlzcinfo_zcbh stays absent.
        QCOMPARE(indexes(), (QStringList{"ix_zcinfo_sort_yz", "ux_gyszl_bh"}));
        // Deleting the row with the highest rowid leaves a single 'A''1' row, so the unique index
        // can now be built.
        Sql::exec(t.dm().ADOC1(),
                  QStringLiteral("DELETE FROM qlzcinfo WHERE rowid = (SELECT max(rowid) FROM qlzcinfo)"));
        QVERIFY(t.dm().ReopenMain());
        // With the duplicate gone, this opening adds the third index.
        QCOMPARE(indexes(), (QStringList{"ix_zcinfo_sort_yz", "ux_gyszl_bh", "ux_qlzcinfo_zcbh"}));
    }

    // A data folder of earlier versions stored the initials of their
    // character table (市场部 FCB); its next opening rewrites those to today's,
    // in the form they were stored in, and leaves initials the user typed.
    void formerInitialsRefreshedOnOpening_data() {
        // Each data row gives the table, the stored name, the initials an earlier version stored,
        // and the initials expected after the opening.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("opened");
        QTest::newRow("department") << "bmfl"
                                    << "市场部"
                                    << "FCB"
                                    << "SCB";
        // SCBM is not what the earlier version would give for 市场部, so it counts as typed by the
        // user and is kept.
        QTest::newRow("department typed") << "bmfl"
                                          << "市场部"
                                          << "SCBM"
                                          << "SCBM";
        // FC would be the old initials of a different name, not of 市场部, so this row also counts as
        // typed and is kept.
        QTest::newRow("typed as the old ones would be for another name") << "bmfl"
                                                                         << "市场部"
                                                                         << "FC"
                                                                         << "FC";
        QTest::newRow("custodian") << "bgry"
                                   << "王已"
                                   << "WS"
                                   << "WY";
        QTest::newRow("asset category") << "zcfl"
                                        << "塔吊"
                                        << "DD"
                                        << "TD";
        QTest::newRow("item") << "dzyhp"
                              << "红旗轿车"
                              << "GQJC"
                              << "HQJC";
        QTest::newRow("item category") << "dzyhpfl"
                                       << "鸟类"
                                       << "DL"
                                       << "NL";
        QTest::newRow("supplier") << "gyszl"
                                  << "广州分公司"
                                  << "AZFGS"
                                  << "GZFGS";
        // The stored form is followed letter by letter: a lowercase first letter stays lowercase,
        // so aFC becomes aSC.
        QTest::newRow("letter case as GetPyjm gave it") << "bmfl"
                                                        << "a市场"
                                                        << "aFC"
                                                        << "aSC";
        // With the same name stored in capitals, AFC becomes ASC.
        QTest::newRow("capitals as the editors store") << "bmfl"
                                                       << "a市场"
                                                       << "AFC"
                                                       << "ASC";
        // The quote in the name is carried through unchanged into the rewritten initials.
        QTest::newRow("quote in name") << "gyszl"
                                       << "市'场"
                                       << "F'C"
                                       << "S'C";
        // When old and new initials agree, the stored value is already right and stays.
        QTest::newRow("unchanged characters") << "bmfl"
                                              << "财务部"
                                              << "CWB"
                                              << "CWB";
        // Empty initials are not filled in from the name.
        QTest::newRow("empty stays") << "bmfl"
                                     << "市场部"
                                     << ""
                                     << "";
    }
    void formerInitialsRefreshedOnOpening() {
        QFETCH(QString, table);
        QFETCH(QString, name);
        QFETCH(QString, stored);
        QFETCH(QString, opened);
        TestDb t;
        // Picks the table's name column for the statements below.
        const QString nameColumn = formerNameColumns().value(table);
        // The row holding the initials as the earlier version stored them.
        Sql::exec(t.db(), QStringLiteral("INSERT INTO %1(%2, pyjm) VALUES(?, ?)").arg(table, nameColumn),
                  {name, stored});
        // A row the user named since, with initials matching nothing.
        Sql::exec(t.db(), QStringLiteral("INSERT INTO %1(%2, pyjm) VALUES(?, NULL)").arg(table, nameColumn),
                  {name});
        // A user_version of 0 marks the folder as older than the rewrite, so the next opening
        // performs it.
        Sql::exec(t.db(), QStringLiteral("PRAGMA user_version=0"));
        QVERIFY(t.dm().ReopenMain());
        // Reads the pyjm of a row with this name; the condition picks either the row with stored
        // initials or the one left NULL.
        const auto pyjm = [&](const QString& condition) {
            return Sql::scalar(
                t.dm().ADOC1(),
                QStringLiteral("SELECT pyjm FROM %1 WHERE %2=? AND %3").arg(table, nameColumn, condition),
                {name});
        };
        // The row with stored initials now holds the expected value for this data row.
        QCOMPARE(pyjm(QStringLiteral("pyjm IS NOT NULL")).toString(), opened);
        // The NULL row must still match pyjm IS NULL, so the rewrite did not fill initials the
        // folder never stored.
        QVERIFY(pyjm(QStringLiteral("pyjm IS NULL")).isValid());
        // The opening records InitialsRefreshedVersion, which keeps the rewrite from running
        // again.
        QCOMPARE(Sql::scalar(t.dm().ADOC1(), QStringLiteral("PRAGMA user_version")).toInt(),
                 Schema::InitialsRefreshedVersion);
    }

    // The rewrite runs once: initials the user types afterwards that equal
    // the old ones stay, and a new folder never needs it.
    void formerInitialsRefreshedOnce() {
        TestDb t;
        // A new folder already starts at InitialsRefreshedVersion, so no rewrite is pending.
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("PRAGMA user_version")).toInt(),
                 Schema::InitialsRefreshedVersion);
        // Initials equal to the old style, entered after the version was recorded.
        Sql::exec(t.db(),
                  QStringLiteral("INSERT INTO bmfl(id, bm_name, pyjm, pid) VALUES(1, '市场部', 'FCB', 0)"));
        QVERIFY(t.dm().ReopenMain());
        // The opening leaves FCB alone because the version shows the rewrite is done.
        QCOMPARE(Sql::scalar(t.dm().ADOC1(), QStringLiteral("SELECT pyjm FROM bmfl WHERE id=1")).toString(),
                 QStringLiteral("FCB"));
    }

    // All tables in one transaction: a failure on the last leaves every
    // stored value and the folder's version as they were, and the opening
    // reports it; the next opening that succeeds does the whole rewrite.
    void formerInitialsRefreshIsOneTransaction() {
        TestDb t;
        // One row in bmfl and one in gyszl, both holding old-style initials.
        Sql::exec(t.db(),
                  QStringLiteral("INSERT INTO bmfl(id, bm_name, pyjm, pid) VALUES(1, '市场部', 'FCB', 0)"));
        Sql::exec(t.db(),
                  QStringLiteral("INSERT INTO gyszl(bh, mc, pyjm) VALUES('1', '广州分公司', 'AZFGS')"));
        // The trigger aborts every update on gyszl, so the rewrite fails when it reaches that
        // table.
        Sql::exec(t.db(), QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON gyszl "
                                         "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        // Forces the rewrite at the next opening.
        Sql::exec(t.db(), QStringLiteral("PRAGMA user_version=0"));
        QString error;
        // The opening reports failure and passes the trigger's message through error.
        QVERIFY(!t.dm().ReopenMain(&error));
        QVERIFY2(error.contains(QStringLiteral("refused")), qPrintable(error));
        QSqlDatabase db = t.dm().ADOC1(); // reopened by the next statement
        // bmfl keeps FCB: its update was rolled back together with the failed one.
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT pyjm FROM bmfl WHERE id=1")).toString(),
                 QStringLiteral("FCB"));
        // The version also stays 0, so the next opening tries the whole rewrite again.
        QCOMPARE(Sql::scalar(db, QStringLiteral("PRAGMA user_version")).toInt(), 0);
        // Without the trigger, the retry can complete.
        Sql::exec(db, QStringLiteral("DROP TRIGGER refuse"));
        QVERIFY(t.dm().ReopenMain());
        // Both tables now carry the new initials from a single successful opening.
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT pyjm FROM bmfl WHERE id=1")).toString(),
                 QStringLiteral("SCB"));
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT pyjm FROM gyszl")).toString(),
                 QStringLiteral("GZFGS"));
    }

    // A scratch database of an earlier version, without the outbound
    // note's basket: connecting adds the table; the rows the other baskets
    // hold stay where they are.
    void olderScratchDatabaseGainsItsTables() {
        TestDb t;
        // ADOC2 is the scratch connection opened here.
        t.dm().ConnectTempDb();
        // Dropping tempckwp imitates a scratch database made before that table existed.
        Sql::exec(t.dm().ADOC2(), QStringLiteral("DROP TABLE tempckwp"));
        // A row in another basket, with the quote doubled in the literal, which must survive
        // reconnecting.
        Sql::exec(t.dm().ADOC2(), QStringLiteral("INSERT INTO temprkwp (wpbh, sl) VALUES ('A''1', 5)"));
        // Disconnecting and connecting again runs the connection's table check on the altered
        // file.
        t.dm().DisconnectTempDb();
        t.dm().ConnectTempDb();
        QVERIFY(tablesOf(t.dm().ADOC2()).contains(QStringLiteral("tempckwp")));
        // The recreated table has its full eight columns.
        QCOMPARE(t.dm().ADOC2().record(QStringLiteral("tempckwp")).count(), 8);
        // The temprkwp row is read back unchanged as A'1|5.
        QCOMPARE(columnValues(t.dm().ADOC2(), QStringLiteral("SELECT wpbh||'|'||sl FROM temprkwp")),
                 QStringList{QStringLiteral("A'1|5")});
        // The added table starts empty; nothing is copied into it.
        QCOMPARE(Sql::count(t.dm().ADOC2(), QStringLiteral("SELECT count(*) FROM tempckwp")), 0);
    }

    void tableCounts() {
        TestDb t;
        // The main database holds 44 tables. The scratch database holds exactly these seven, in
        // sorted order.
        QCOMPARE(tablesOf(t.db()).size(), 44);
        t.dm().ConnectTempDb();
        QCOMPARE(tablesOf(t.dm().ADOC2()), QStringList({"tempckwp", "tempkcpd", "temprkwp", "tempzcdb",
                                                        "tempzcgh", "tempzcjc", "tempzcql"}));
    }

    void columnsMatchDefinition() {
        TestDb t;
        t.dm().ConnectTempDb();
        // Walks both table definitions: main tables against t.db(), scratch tables against ADOC2.
        for (const auto* list : {&Schema::mainTables(), &Schema::scratchTables()}) {
            for (const Schema::Table& table : *list) {
                // The database is chosen by which definition list the outer loop is on.
                QSqlDatabase db = list == &Schema::mainTables() ? t.db() : t.dm().ADOC2();
                const QSqlRecord rec = db.record(table.name);
                QStringList actual;
                for (int i = 0; i < rec.count(); ++i)
                    actual << rec.fieldName(i);
                QStringList expected;
                for (const auto& c : table.columns)
                    expected << c.name;
                // Names are compared as ordered lists, so a reordered or extra column fails as
                // well as a missing one.
                QCOMPARE(actual, expected);
            }
        }
        // Spot checks of columns named in the register's own words.
        const QSqlRecord z = t.db().record(QStringLiteral("zcinfo"));
        // zcinfo has 42 columns and includes zdyrq3 and jczl; qlzcinfo has one column fewer.
        QCOMPARE(z.count(), 42);
        QVERIFY(z.contains(QStringLiteral("zdyrq3")) && z.contains(QStringLiteral("jczl")));
        QCOMPARE(t.db().record(QStringLiteral("qlzcinfo")).count(), 41);
        // id, czy, pass, the rights, the initial-password flag
        QCOMPARE(t.db().record(QStringLiteral("operator")).count(), 3 + 134 + 1);
    }

    // A folder written before the pinyin indexes gets them at its next
    // opening, with the collation version that made their keys; a changed
    // version has them built again. The file stays sound throughout.
    void pinyinIndexesAddedAndKeptInStep() {
        TestDb t;
        // Two CJK names and a Latin name with a quote go into zcinfo, giving the index keys to
        // build.
        for (const char* name : {"乙", "甲", "A'1"})
            Sql::exec(t.db(), QStringLiteral("INSERT INTO zcinfo(zcbh, zcmc) VALUES(?, ?)"),
                      {QString::fromUtf8(name), QString::fromUtf8(name)});
        // Removing the index and the version column makes the folder look as if it was written
        // before the pinyin indexes.
        Sql::exec(t.db(), QStringLiteral("DROP INDEX ix_zcinfo_sort_zcmc"));
        Sql::exec(t.db(), QStringLiteral("ALTER TABLE baseset DROP COLUMN sortkey_version"));
        // The opening recreates the index and records SqlExt::pinyinKeyVersion in the newly added
        // column.
        QVERIFY(t.dm().ReopenMain());
        QVERIFY(Sql::exists(t.db(),
                            QStringLiteral("SELECT 1 FROM sqlite_master WHERE name='ix_zcinfo_sort_zcmc'")));
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("SELECT sortkey_version FROM baseset")).toString(),
                 SqlExt::pinyinKeyVersion());
        // A stored version that differs from the current one makes the next opening rebuild the
        // indexes.
        Sql::exec(t.db(), QStringLiteral("UPDATE baseset SET sortkey_version='0.0.0.0'"));
        QVERIFY(t.dm().ReopenMain());
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("SELECT sortkey_version FROM baseset")).toString(),
                 SqlExt::pinyinKeyVersion());
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("PRAGMA integrity_check")).toString(),
                 QStringLiteral("ok"));
        QStringList names;
        // Sorting by PINYIN_KEY puts 甲 (jia) before 乙 (yi), and the Latin name comes after both.
        QSqlQuery q = Sql::exec(t.db(), QStringLiteral("SELECT zcmc FROM zcinfo ORDER BY PINYIN_KEY(zcmc)"));
        while (q.next())
            names << q.value(0).toString();
        QCOMPARE(names, (QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("A'1")}));
    }

    void namesAreCaseInsensitive() {
        TestDb t;
        // The register spells some names in two ways; each reaches one column.
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("SELECT BackPath FROM baseset")).toString(),
                 QString::fromLatin1(Schema::BackPathDefaultMarker));
        // Operator and ID differ in case from the operator table and its id column, yet they
        // resolve.
        QCOMPARE(Sql::count(t.db(), QStringLiteral("SELECT count(ID) FROM Operator")), 1);
        // Key text compares without regard to case.
        Sql::exec(t.db(), QStringLiteral("INSERT INTO zcinfo(zcbh) VALUES('ab01')"));
        QCOMPARE(Sql::count(t.db(), QStringLiteral("SELECT count(*) FROM zcinfo WHERE zcbh=?"),
                            {QStringLiteral("AB01")}),
                 1);
        // An uppercase copy collides with the existing key, and Sql::exec throws DbError.
        QVERIFY_THROWS_EXCEPTION(
            DbError, Sql::exec(t.db(), QStringLiteral("INSERT INTO zcinfo(zcbh) VALUES('AB01')")));
    }

    void seedRows() {
        TestDb t;
        QSqlDatabase db = t.db();
        // baseset holds exactly one settings row.
        QCOMPARE(Sql::count(db, QStringLiteral("SELECT count(*) FROM baseset")), 1);
        QSqlQuery b = Sql::exec(db, QStringLiteral("SELECT zcid_mid, ygid_length, wpid_length, gysid_length, "
                                                   "rz_alert_num, LastBackDate, softname FROM baseset"));
        QVERIFY(b.next());
        // zcid_mid has between 1 and 16 characters.
        const QString mid = b.value(0).toString();
        QVERIFY(mid.size() >= 1 && mid.size() <= 16);
        // Values 1 to 3 (ygid_length, wpid_length, gysid_length) each lie between 1 and 10.
        for (int i = 1; i <= 3; ++i)
            QVERIFY(b.value(i).toInt() >= 1 && b.value(i).toInt() <= 10);
        QVERIFY(b.value(4).toInt() >= 1);
        // LastBackDate starts as empty text because no backup has been made yet.
        QCOMPARE(b.value(5).toString(), QString());
        QVERIFY(!b.value(6).toString().isEmpty());

        // The administrator holds every right and the initial password as a hash.
        QSqlQuery op = Sql::exec(db, QStringLiteral("SELECT * FROM operator"));
        QVERIFY(op.next());
        // The first operator row is the administrator.
        QCOMPARE(op.value(QStringLiteral("czy")).toString(), QStringLiteral("系统管理员"));
        const QString pass = op.value(QStringLiteral("pass")).toString();
        // The stored pass does not contain the plain password, yet Password::verify accepts 888
        // and rejects a near miss.
        QVERIFY(!pass.contains(QStringLiteral("888")));
        QVERIFY(Password::verify(QStringLiteral("888"), pass));
        QVERIFY(!Password::verify(QStringLiteral("889"), pass));
        // Every column listed by allRights holds 1 for this row.
        for (const Right& r : allRights())
            QCOMPARE(op.value(r.column).toInt(), 1);
        // The administrator is the only operator row.
        QVERIFY(!op.next());

        // Tree roots.
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT bm_name FROM bmfl WHERE pid=-1")).toString(),
                 QStringLiteral("部门列表"));
        // The asset category root carries id 0 with pid -1.
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT id FROM zcfl WHERE pid=-1 AND lb_name='资产分类'"))
                     .toInt(),
                 0);
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT fl_name FROM dzyhpfl WHERE pid=-1")).toString(),
                 QStringLiteral("所有分类"));
    }

    void layoutRows() {
        TestDb t;
        // Layout rows expected per table; 41+17+12+14+16+13+12+15+12 adds up to 152.
        const QList<QPair<QString, int>> counts = {{"zcinfo", 41}, {"zczj", 17}, {"zcwx", 12},
                                                   {"zcdb", 14},   {"zcgh", 16}, {"zcjc", 13},
                                                   {"zcql", 12},   {"zcpd", 15}, {"dzyhpgl", 12}};
        int total = 0;
        for (const auto& [key, n] : counts) {
            QCOMPARE(Sql::count(t.db(), QStringLiteral("SELECT count(*) FROM fieldshow WHERE table_name=?"),
                                {key}),
                     n);
            // index_id follows id order from 0.
            QSqlQuery q = Sql::exec(
                t.db(),
                QStringLiteral("SELECT index_id, is_show FROM fieldshow WHERE table_name=? ORDER BY id"),
                {key});
            // Within each table, index_id counts 0, 1, 2 and so on in id order, and every row
            // starts shown.
            for (int i = 0; q.next(); ++i) {
                QCOMPARE(q.value(0).toInt(), i);
                QCOMPARE(q.value(1).toInt(), 1);
            }
            total += n;
        }
        QCOMPARE(total, 152);
        // The table total equals the sum above, so fieldshow holds no rows for any other table.
        QCOMPARE(Sql::count(t.db(), QStringLiteral("SELECT count(*) FROM fieldshow")), 152);
        // The caption of jczl includes the percent sign.
        QCOMPARE(
            Sql::scalar(t.db(),
                        QStringLiteral(
                            "SELECT f_name FROM fieldshow WHERE table_name='zcinfo' AND field_name='jczl'"))
                .toString(),
            QStringLiteral("净残值率%"));
    }

    void customCaptionsAgreeWithLayout() {
        TestDb t;
        // zdsz starts with 15 caption rows.
        QCOMPARE(Sql::count(t.db(), QStringLiteral("SELECT count(*) FROM zdsz")), 15);
        // Joins each zdsz field to its zcinfo layout row; a field with no layout row would drop
        // out of the join.
        QSqlQuery q = Sql::exec(
            t.db(),
            QStringLiteral("SELECT z.zd, z.old_name, z.new_name, f.f_name FROM zdsz z JOIN fieldshow f "
                           "ON f.table_name='zcinfo' AND f.field_name=z.zd"));
        int n = 0;
        while (q.next()) {
            // Both the old and new name match the layout caption, so the two tables start in
            // agreement.
            QCOMPARE(q.value(1).toString(), q.value(3).toString());
            QCOMPARE(q.value(2).toString(), q.value(3).toString());
            ++n;
        }
        // All 15 rows joined, so each zdsz field has a zcinfo layout row.
        QCOMPARE(n, 15);
        QCOMPARE(
            Sql::scalar(t.db(), QStringLiteral("SELECT new_name FROM zdsz WHERE zd='zdylb1'")).toString(),
            QStringLiteral("自定义列表一"));
        QCOMPARE(
            Sql::scalar(t.db(), QStringLiteral("SELECT new_name FROM zdsz WHERE zd='zdyrq3'")).toString(),
            QStringLiteral("自定义日期三"));
    }

    void deletedLastIdIsNeverReused() {
        TestDb t;
        QSqlDatabase db = t.db();
        Sql::exec(db, QStringLiteral("INSERT INTO zcinfo(zcbh) VALUES('A1')"));
        Sql::exec(db, QStringLiteral("INSERT INTO zcinfo(zcbh) VALUES('A2')"));
        // The id of the later of the two rows, for example 2 if they got 1 and 2.
        const qint64 last = Sql::scalar(db, QStringLiteral("SELECT max(id) FROM zcinfo")).toLongLong();
        Sql::exec(db, QStringLiteral("DELETE FROM zcinfo WHERE id=?"), {last});
        // After that row is deleted, the new row gets last+1 (3 in the example), not the freed id.
        Sql::exec(db, QStringLiteral("INSERT INTO zcinfo(zcbh) VALUES('A3')"));
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT id FROM zcinfo WHERE zcbh='A3'")).toLongLong(),
                 last + 1);
    }

    void moneyIsExact() {
        TestDb t;
        QSqlDatabase db = t.db();
        // Text goes through Money into its database form and back; all four decimals survive.
        Sql::exec(db, QStringLiteral("INSERT INTO zcinfo(zcbh, yz) VALUES('M1', ?)"),
                  {Money::fromText(QStringLiteral("12.3456")).toDb()});
        QCOMPARE(Money::fromDb(Sql::scalar(db, QStringLiteral("SELECT yz FROM zcinfo WHERE zcbh='M1'")))
                     .toPlainText(),
                 QStringLiteral("12.3456"));
        // Clears the table so the sum covers only the three rows below.
        Sql::exec(db, QStringLiteral("DELETE FROM zcinfo"));
        for (int i = 0; i < 3; ++i)
            Sql::exec(db, QStringLiteral("INSERT INTO zcinfo(zcbh, yz) VALUES(?, ?)"),
                      {QStringLiteral("S%1").arg(i), Money::fromText(QStringLiteral("0.10")).toDb()});
        // Three times 0.10 summed in the database gives exactly 0.30, where binary floating point
        // would give 0.30000000000000004.
        QCOMPARE(Money::fromDb(Sql::scalar(db, QStringLiteral("SELECT sum(yz) FROM zcinfo"))).toText(),
                 QStringLiteral("0.30"));
    }

    void emptyDateIsEmptyText() {
        TestDb t;
        Sql::exec(t.db(), QStringLiteral("INSERT INTO zcinfo(zcbh) VALUES('D1')"));
        // A purchase date never set reads back as an empty string.
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("SELECT gzrq FROM zcinfo")).toString(), QString());
        // Empty text falls outside any date range, so such rows never show up in date filters.
        QCOMPARE(
            Sql::count(t.db(),
                       QStringLiteral(
                           "SELECT count(*) FROM zcinfo WHERE gzrq BETWEEN '2000-01-01' AND '2099-12-31'")),
            0);
    }
};

// QTEST_MAIN supplies main() and runs every private slot. The moc include is needed because the
// Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestSchema)
#include "tst_schema.moc"
