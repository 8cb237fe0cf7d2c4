// The rows a report reads: compact rows give back what the SQL driver gave,
// a query waits to be read where the report is laid out (through a
// connection of that thread), a cancel there keeps nothing, and a list
// grid's rows come in the grid's order with only the fields a template reads.
#include "db/kvdata.h"
#include "db/money.h"
#include "db/sql.h"
#include "reports/report.h"
#include "reports/reportdata.h"
#include "reports/reportpreview.h"
#include "widgets/gridmodel.h"

#include "fixture.h"

#include "reporttests.h"

#include <QProgressDialog>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <QWidget>

#include <limits>

namespace {

const QString Values = QStringLiteral(
    "select 'A''B\"C' as t, '' as e, null as n, 9223372036854775807 as big, -9223372036854775807-1 as small, "
    "2.5 as r, x'010203' as b, '资产“甲”' as cjk, x'' as eb, 'after' as t2, 'café' as l1, "
    "hex(zeroblob(100)) as long1, replace(hex(zeroblob(100)), '0', '长') as long2");
constexpr int ValueColumns = 13;

// Every value of every row as the driver gives it, with its type.
QVector<QVector<QVariant>> driverRows(QSqlDatabase db, const QString& sql) {
    QSqlQuery q = Sql::exec(db, sql);
    QVector<QVector<QVariant>> out;
    while (q.next()) {
        QVector<QVariant> row;
        for (int c = 0; c < q.record().count(); ++c)
            row << q.value(c);
        out << row;
    }
    return out;
}

QVector<QVector<QVariant>> sourceRows(const ReportDataSource& s, int columns) {
    QVector<QVector<QVariant>> out;
    for (int r = 0; r < s.rowCount(); ++r) {
        QVector<QVariant> row;
        for (int c = 0; c < columns; ++c)
            row << s.value(r, c);
        out << row;
    }
    return out;
}

// Same values, same types, same nulls.
void compareRows(const QVector<QVector<QVariant>>& got, const QVector<QVector<QVariant>>& want) {
    QCOMPARE(got.size(), want.size());
    for (int r = 0; r < got.size(); ++r) {
        QCOMPARE(got[r].size(), want[r].size());
        for (int c = 0; c < got[r].size(); ++c) {
            QCOMPARE(got[r][c].typeId(), want[r][c].typeId());
            QCOMPARE(got[r][c].isNull(), want[r][c].isNull());
            QCOMPARE(got[r][c], want[r][c]);
        }
    }
}

Report listReport() {
    Report r;
    QString error;
    r.loadData(QByteArrayLiteral("<report><page paper=\"A4\"/>"
                                 "<band type=\"data\" source=\"RMDBDataSet1\" height=\"5\">"
                                 "<memo x=\"0\" y=\"0\" w=\"90\" h=\"5\">[zcbh]|[zcmc]|[yz]</memo></band>"
                                 "<band type=\"summary\" height=\"5\">"
                                 "<memo name=\"Meo_hj\" x=\"0\" y=\"0\" w=\"90\" h=\"5\">x</memo></band>"
                                 "</report>"),
               &error);
    return r;
}

void addAssets(QSqlDatabase db, int n) {
    Sql::exec(db,
              QStringLiteral("with recursive k(i) as (select 1 union all select i+1 from k where i<?) "
                             "insert into zcinfo(zcbh, zcmc, sybm, yz) select printf('ZC%06d', i), "
                             "case i % 3 when 0 then '椅子' when 1 then '电脑' else 'A''B' end, "
                             "'财务部', i * 10000 from k"),
              {n});
}

} // namespace

class TestReportData : public QObject {
    Q_OBJECT
  private slots:
    // Read at once (a temporary table only this connection sees) and read
    // later: both give the driver's values and types, also for texts met
    // again in a column, Latin-1 next to UTF-16, bytes of odd length before
    // a text, and lengths past one byte.
    void rowsKeepTheDriversValues() {
        TestDb t;
        compareRows(sourceRows(QueryDataSource(t.db(), Values + QStringLiteral(" union all ") + Values),
                               ValueColumns),
                    driverRows(t.db(), Values + QStringLiteral(" union all ") + Values));
        Sql::exec(t.db(), QStringLiteral("create temp table t1 as ") + Values);
        const QueryDataSource atOnce(t.db(), QStringLiteral("select * from t1"));
        QVERIFY(atOnce.isRead());
        compareRows(sourceRows(atOnce, ValueColumns), driverRows(t.db(), QStringLiteral("select * from t1")));
    }

    void moneyColumnsComeOutAsAmounts() {
        TestDb t;
        Sql::exec(t.db(), QStringLiteral("insert into zcinfo(zcbh, yz, jz) values ('Z1', ?, null)"),
                  {std::numeric_limits<qint64>::max()});
        const QueryDataSource s(t.db(), QStringLiteral("select zcbh, yz, jz, id from zcinfo"), {},
                                {QStringLiteral("zcinfo")});
        QCOMPARE(s.rowCount(), 1);
        QCOMPARE(s.value(0, s.fieldIndex(QStringLiteral("YZ"))).value<Money>(),
                 Money::fromDb(std::numeric_limits<qint64>::max()));
        QVERIFY(s.value(0, s.fieldIndex(QStringLiteral("jz"))).isNull());
        QCOMPARE(s.value(0, s.fieldIndex(QStringLiteral("id"))).typeId(), int(QMetaType::LongLong));
    }

    // A source made on the window's connection is read when the report is
    // laid out, through another connection: it sees what is committed, not
    // the window connection's open transaction.
    void queryIsReadWhereTheReportIsLaidOut() {
        TestDb t;
        addAssets(t.db(), 300);
        Report r = listReport();
        auto source = std::make_shared<QueryDataSource>(
            t.db(), QStringLiteral("select zcbh, zcmc, yz from zcinfo order by zcbh"), QVariantList{},
            QStringList{QStringLiteral("zcinfo")});
        QVERIFY(!source->isRead());
        r.setDataSource(QStringLiteral("RMDBDataSet1"), source);
        r.setCountText(QStringLiteral("Meo_hj"), QStringLiteral("rmdbdataset1"),
                       [](int n) { return QStringLiteral("共有记录数：%1条").arg(n); });
        QVERIFY(r.anyThreadSources());
        QVERIFY(t.db().transaction());
        Sql::exec(t.db(), QStringLiteral("delete from zcinfo where id > 100"));
        QWidget owner;
        PreparedReport beside;
        QVERIFY(ReportPreview::prepare(r, &owner, &beside));
        t.db().rollback();
        QVERIFY(source->isRead());
        const QStringList texts = allTexts(beside);
        QCOMPARE(texts.last(), QStringLiteral("共有记录数：300条"));
        QCOMPARE(texts.first(), QStringLiteral("ZC000001|电脑|1"));
        QVERIFY(texts.contains(QStringLiteral("ZC000002|A'B|2")));
        // Laid out again here (the rows are in): the same pages.
        QCOMPARE(allTexts(r.prepare()), texts);
    }

    // 取消 while the rows are read keeps none; the next layout reads them all.
    void cancelWhileReadingKeepsNothing() {
        TestDb t;
        addAssets(t.db(), 200000);
        Report r = listReport();
        auto source = std::make_shared<QueryDataSource>(
            t.db(), QStringLiteral("select zcbh, zcmc, yz from zcinfo order by zcmc, zcbh desc"));
        r.setDataSource(QStringLiteral("RMDBDataSet1"), source);
        QWidget owner;
        QTimer click;
        connect(&click, &QTimer::timeout, [&] {
            if (auto* p = owner.findChild<QProgressDialog*>(QStringLiteral("PrepareProgress"))) p->cancel();
        });
        click.start(1);
        PreparedReport cancelled;
        QVERIFY(!ReportPreview::prepare(r, &owner, &cancelled));
        click.stop();
        QCOMPARE(cancelled.pageCount(), 0);
        QVERIFY(!source->isRead());
        QCOMPARE(source->rowCount(), 200000);
    }

    // A statement that fails where it is read reports the database's error.
    void failureWhereReadIsAnError() {
        TestDb t;
        Report r = listReport();
        r.setDataSource(
            QStringLiteral("RMDBDataSet1"),
            std::make_shared<QueryDataSource>(t.db(), QStringLiteral("select nosuch from zcinfo")));
        QWidget owner;
        PreparedReport pages;
        QVERIFY_THROWS_EXCEPTION(DbError, ReportPreview::prepare(r, &owner, &pages));
    }

    // A list grid sorted by a title: its rows in the grid's order, the
    // fields asked for among the table's columns, a field the list's
    // statement lacks prints empty; read beside the window's connection.
    void gridRowsFollowTheGridBeside() {
        TestDb t;
        addAssets(t.db(), 700);
        SqlGridModel model;
        model.setSchemaTable(QStringLiteral("zcinfo"));
        model.setKeyField(QStringLiteral("id"));
        model.setQuery(t.db(), QStringLiteral("select id, zcbh, zcmc, yz from zcinfo where id > ?"), {5});
        model.setSort(QStringLiteral("zcmc"), Qt::DescendingOrder);
        GridRowsDataSource rows(&model, QStringLiteral("zcinfo"),
                                {QStringLiteral("ZCBH"), QStringLiteral("yz"), QStringLiteral("sybm")});
        QVERIFY(rows.anyThread());
        QVERIFY(rows.read({}));
        model.waitForTotals();
        QCOMPARE(rows.rowCount(), model.rowCount());
        QCOMPARE(rows.rowCount(), 695);
        QCOMPARE(rows.fieldIndex(QStringLiteral("zcmc")), -1); // not asked for
        const int code = rows.fieldIndex(QStringLiteral("zcbh"));
        const int amount = rows.fieldIndex(QStringLiteral("yz"));
        QVERIFY(code >= 0 && amount >= 0);
        for (int row = 0; row < rows.rowCount(); ++row) {
            QCOMPARE(rows.value(row, code), model.value(row, QStringLiteral("zcbh")));
            QCOMPARE(rows.value(row, amount).value<Money>(),
                     Money::fromDb(model.value(row, QStringLiteral("yz"))));
        }
        const int dept = rows.fieldIndex(QStringLiteral("sybm"));
        QVERIFY(dept < 0 || rows.value(0, dept).isNull());
    }
};

QTEST_MAIN(TestReportData)
#include "tst_reportdata.moc"
