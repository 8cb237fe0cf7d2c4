// The long lists open in an order an index serves, and so do the title sorts
// of their codes, dates and names: the first screen is read along an index
// instead of sorting the whole table (SQLite's "USE TEMP B-TREE FOR ORDER BY").
#include "db/sql.h"
#include "fixture.h"
#include "movements/loanlists.h"
#include "movements/recordlists.h"
#include "register/assetlist.h"
#include "widgets/datagrid.h"
#include "widgets/gridmodel.h"

#include <QSqlQuery>

namespace {
QString planOf(const SqlGridModel* model) {
    QSqlQuery q = Sql::exec(model->database(), QStringLiteral("EXPLAIN QUERY PLAN ") + model->orderedSql(),
                            model->params());
    QStringList steps;
    while (q.next())
        steps << q.value(3).toString();
    return steps.join(QLatin1Char('\n'));
}

// Default order first (empty field), then the title sorts both ways. Not
// even the rows of one name (many share one) may need a sort of their own
// ("USE TEMP B-TREE FOR RIGHT PART OF ORDER BY").
void checkOrders(SqlGridModel* model, const QStringList& sorts) {
    for (const QString& field : QStringList{QString()} + sorts)
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            if (!field.isEmpty()) model->setSort(field, order);
            const QString plan = planOf(model);
            QVERIFY2(
                !plan.contains(QLatin1String("TEMP B-TREE")),
                qPrintable(QStringLiteral("%1 by %2:\n%3\n%4")
                               .arg(model->schemaTable(), field.isEmpty() ? QStringLiteral("default") : field,
                                    model->orderedSql(), plan)));
        }
}

using Settings = RecordQueryConfig (*)();
} // namespace

class TestListOrders : public QObject {
    Q_OBJECT

  private slots:
    void assetList() {
        TestDb t;
        DataGrid grid;
        AssetList::setup(&grid);
        QVERIFY(AssetList::showAll(&grid));
        checkOrders(grid.model(), {QStringLiteral("zcbh"), QStringLiteral("zcmc"), QStringLiteral("zcfl"),
                                   QStringLiteral("sybm"), QStringLiteral("cfdd"), QStringLiteral("bgry"),
                                   QStringLiteral("gzrq"), QStringLiteral("yz"), QStringLiteral("jz")});
    }

    void recordLists_data() {
        QTest::addColumn<quintptr>("settings");
        QTest::addColumn<QStringList>("sorts");
        QTest::newRow("transfers") << quintptr(&Tfrmzcgl_zcdb_info::settings)
                                   << QStringList{"zcbh", "dbrq", "dcbm", "drbm"};
        QTest::newRow("repairs") << quintptr(&Tfrmzcwx_info::settings) << QStringList{};
        QTest::newRow("disposals") << quintptr(&Tfrmzcgl_zcql_info::settings) << QStringList{};
        QTest::newRow("lendings") << quintptr(&Tfrmzcgl_zcjc_info::settings) << QStringList{};
        QTest::newRow("returns") << quintptr(&Tfrmzcgl_zcgh_info::settings) << QStringList{};
    }
    void recordLists() {
        QFETCH(quintptr, settings);
        QFETCH(QStringList, sorts);
        TestDb t;
        TRecordQueryForm form(reinterpret_cast<Settings>(settings)());
        QVERIFY(form.applyFilter({}));
        auto* grid = form.findChild<DataGrid*>();
        QVERIFY(grid);
        checkOrders(grid->model(), sorts);
    }
};

QTEST_MAIN(TestListOrders)
#include "tst_listorders.moc"
