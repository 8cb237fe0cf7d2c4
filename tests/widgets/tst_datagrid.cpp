// The list grid: lazy rows with whole-query footers, title sort, formats
// bound to fields, selection, append-and-show, find.
#include "db/money.h"
#include "db/sql.h"
#include "db/sqlext.h"
#include "fixture.h"
#include "widgets/datagrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>

#include <algorithm>
#include <limits>

namespace {
// n assets: code "A0001"..., cost value i yuan and 50 fen (ten-thousandths), quantity i.
void addAssets(QSqlDatabase db, int from, int n) {
    db.transaction();
    for (int i = from; i < from + n; ++i)
        Sql::exec(db, QStringLiteral("INSERT INTO zcinfo (zcbh, zcmc, yz, zcsl) VALUES (?,?,?,?)"),
                  {QStringLiteral("A%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("资产%1").arg(i),
                   qint64(i) * 10000 + 5000, i});
    db.commit();
}

// n assets whose every order differs from the id order: names with ties,
// departments (indexed) and codes that run across the ids, money with ties,
// dates missing (NULL, as older rows hold them) next to empty ones.
struct Mixed {
    qint64 id;
    QString code, name, dept, date;
    qint64 cost;
};
QList<Mixed> addMixedAssets(QSqlDatabase db, int n) {
    static const QStringList names = {"张三", "李四", "王五", "阿明", "赵六", "钱七"};
    static const QStringList depts = {"财务部", "技术部", "办公室", "后勤部", "人事部", "采购部", "研发中心"};
    QList<Mixed> rows;
    db.transaction();
    for (int i = 1; i <= n; ++i) {
        const Mixed m{i,
                      QStringLiteral("K%1").arg((i * 37) % n, 4, 10, QLatin1Char('0')),
                      names[(i * 5) % names.size()],
                      depts[(i * 3) % depts.size()],
                      i % 5 == 0   ? QString()
                      : i % 5 == 1 ? QStringLiteral("")
                                   : QStringLiteral("2020-01-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0')),
                      qint64(i % 4) * 10000};
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO zcinfo(id, zcbh, zcmc, sybm, ccrq, yz) VALUES(?,?,?,?,?,?)"));
        for (const QVariant& v : {QVariant(m.id), QVariant(m.code), QVariant(m.name), QVariant(m.dept),
                                  m.date.isNull() ? QVariant() : QVariant(m.date), QVariant(m.cost)})
            q.addBindValue(v); // by hand: a missing date stays NULL, as in rows written before
        q.exec();
        rows << m;
    }
    db.commit();
    return rows;
}

QList<GridColumn> assetColumns() {
    return {{QStringLiteral("zcbh"), QStringLiteral("资产编号"), 100, true},
            {QStringLiteral("zcmc"), QStringLiteral("资产名称"), 120, true},
            {QStringLiteral("zcsl"), QStringLiteral("资产数量"), 60, true},
            {QStringLiteral("yz"), QStringLiteral("原值"), 90, true},
            {QStringLiteral("bz"), QStringLiteral("备注"), 90, false}};
}

void configure(DataGrid& g, QSqlDatabase db) {
    g.model()->setSchemaTable(QStringLiteral("zcinfo"));
    g.model()->setKeyField(QStringLiteral("id"));
    g.setColumns(assetColumns());
    g.model()->setFooter(QStringLiteral("zcmc"), {FooterKind::Count, {}});
    g.model()->setFooter(QStringLiteral("yz"), {FooterKind::Sum, {}});
    g.model()->setFooter(QStringLiteral("zcsl"), {FooterKind::Sum, {}});
    QVERIFY(g.setQuery(db, QStringLiteral("SELECT * FROM zcinfo WHERE zcsl>=?"), {1}));
}
} // namespace

class TestDataGrid : public QObject {
    Q_OBJECT
  private slots:
    void footerCoversWholeQueryNotLoadedRows() {
        TestDb t;
        addAssets(t.db(), 1, 1000);
        DataGrid g;
        configure(g, t.db());
        QCOMPARE(g.rowCount(), 1000);
        // Only the first block is read for the first screen, yet the footer
        // is the total of all 1000 rows.
        QCOMPARE(g.value(0, QStringLiteral("zcbh")).toString(), QStringLiteral("A0001"));
        QCOMPARE(g.footerText(QStringLiteral("zcmc")), QStringLiteral("共1000条记录"));
        QCOMPARE(g.footerText(QStringLiteral("zcsl")), QStringLiteral("500500"));
        QCOMPARE(g.footerText(QStringLiteral("yz")), QStringLiteral("501000.00"));
        // The first screen and its footer paint.
        g.resize(800, 400);
        QVERIFY(!g.grab().isNull());
        // A row far down is read on demand.
        QCOMPARE(g.value(999, QStringLiteral("zcbh")).toString(), QStringLiteral("A1000"));
        QCOMPARE(g.model()->data(g.model()->index(999, 3)).toString(), QStringLiteral("1000.50"));
    }

    void titleClickSortsAscendingThenAlternates() {
        TestDb t;
        addAssets(t.db(), 1, 300);
        DataGrid g;
        configure(g, t.db());
        QHeaderView* h = g.view()->horizontalHeader();
        const int yz = 3;
        const QStringList expectFirst = {QStringLiteral("A0001"), QStringLiteral("A0300"),
                                         QStringLiteral("A0001")};
        for (int click = 0; click < 3; ++click) {
            emit h->sectionClicked(yz);
            QCOMPARE(g.value(0, QStringLiteral("zcbh")).toString(), expectFirst[click]);
            QCOMPARE(h->sortIndicatorSection(), yz);
            QCOMPARE(h->sortIndicatorOrder(), click == 1 ? Qt::DescendingOrder : Qt::AscendingOrder);
        }
        // The current asset stays current through a sort.
        g.setCurrentRow(9);
        emit h->sectionClicked(yz);
        QCOMPARE(g.currentValue(QStringLiteral("zcbh")).toString(), QStringLiteral("A0010"));
        QCOMPARE(g.currentRow(), 290);
        // Another column starts ascending again, also by a real click on its
        // title; rows past the first block follow the order.
        g.resize(600, 300);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        const QPoint title(h->sectionViewportPosition(0) + h->sectionSize(0) / 2, h->height() / 2);
        for (const Qt::SortOrder expect : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, title);
            QCOMPARE(g.model()->sortOrder(), expect);
            QCOMPARE(h->sortIndicatorOrder(), expect);
            QCOMPARE(h->sortIndicatorSection(), 0);
        }
        QCOMPARE(g.value(299, QStringLiteral("zcbh")).toString(), QStringLiteral("A0001"));
    }

    void sortedRowsFarDownFollowTheOrder_data() {
        QTest::addColumn<QString>("keyField");
        QTest::newRow("read by key") << QStringLiteral("id");
        QTest::newRow("no key field") << QString();
    }
    void sortedRowsFarDownFollowTheOrder() {
        QFETCH(QString, keyField);
        TestDb t;
        addAssets(t.db(), 1, 1300);
        DataGrid g;
        g.model()->setSchemaTable(QStringLiteral("zcinfo"));
        g.model()->setKeyField(keyField);
        g.setColumns(assetColumns());
        QVERIFY(g.setQuery(t.db(), QStringLiteral("SELECT * FROM zcinfo")));
        g.sortByTitle(3);
        g.sortByTitle(3);
        for (int row : {1299, 1100, 0, 700})
            QCOMPARE(g.value(row, QStringLiteral("zcbh")).toString(),
                     QStringLiteral("A%1").arg(1300 - row, 4, 10, QLatin1Char('0')));
    }

    // Every list has one order, used for showing rows and for finding the row
    // of a key: the title sort (if any), then the list's own order, then the
    // key (after a title sort, in its direction unless the list has an order
    // of its own). The data is such that the database would read the statement in
    // another order (through the department index).
    void keyRowIsTheShownRow_data() {
        QTest::addColumn<QString>("sortField");
        QTest::addColumn<int>("sortOrder");
        QTest::addColumn<QString>("listOrder");
        QTest::addColumn<int>("listDirection");
        const int asc = Qt::AscendingOrder, desc = Qt::DescendingOrder;
        QTest::newRow("list order") << QString() << asc << QString() << asc;
        QTest::newRow("name by pinyin") << QStringLiteral("zcmc") << asc << QString() << asc;
        QTest::newRow("name by pinyin, descending") << QStringLiteral("zcmc") << desc << QString() << asc;
        QTest::newRow("department") << QStringLiteral("sybm") << asc << QString() << asc;
        QTest::newRow("money with ties") << QStringLiteral("yz") << desc << QString() << asc;
        QTest::newRow("missing and empty dates") << QStringLiteral("ccrq") << asc << QString() << asc;
        QTest::newRow("newest first") << QString() << asc << QStringLiteral("id") << desc;
        QTest::newRow("own order not the key") << QString() << asc << QStringLiteral("zcbh") << asc;
        QTest::newRow("sorted, own order descending")
            << QStringLiteral("zcmc") << asc << QStringLiteral("id") << desc;
    }
    void keyRowIsTheShownRow() {
        QFETCH(QString, sortField);
        QFETCH(int, sortOrder);
        QFETCH(QString, listOrder);
        QFETCH(int, listDirection);
        TestDb t;
        QList<Mixed> rows = addMixedAssets(t.db(), 600);
        DataGrid g;
        g.model()->setSchemaTable(QStringLiteral("zcinfo"));
        g.model()->setKeyField(QStringLiteral("id"));
        if (!listOrder.isEmpty()) g.model()->setListOrder(listOrder, Qt::SortOrder(listDirection));
        g.setColumns({{QStringLiteral("zcbh"), QStringLiteral("资产编号"), 100, true},
                      {QStringLiteral("zcmc"), QStringLiteral("资产名称"), 100, true}});
        QVERIFY(g.setQuery(t.db(), QStringLiteral("SELECT * FROM zcinfo")));
        if (!sortField.isEmpty()) g.model()->setSort(sortField, Qt::SortOrder(sortOrder));

        // The order expected, worked out here.
        const auto sign = [](int c, int order) { return order == Qt::DescendingOrder ? -c : c; };
        const auto cmp3 = [](auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); };
        std::stable_sort(rows.begin(), rows.end(), [&](const Mixed& a, const Mixed& b) {
            int c = 0;
            if (sortField == QLatin1String("zcmc")) c = SqlExt::comparePinyin(a.name, b.name);
            if (sortField == QLatin1String("sybm")) c = SqlExt::comparePinyin(a.dept, b.dept);
            if (sortField == QLatin1String("yz")) c = cmp3(a.cost, b.cost);
            if (sortField == QLatin1String("ccrq")) c = cmp3(a.date, b.date); // NULL and '' alike
            if ((c = sign(c, sortOrder))) return c < 0;
            if (listOrder == QLatin1String("zcbh"))
                c = cmp3(a.code, b.code);
            else // the key, in the title sort's direction when the list has no order of its own
                c = sign(cmp3(a.id, b.id), !listOrder.isEmpty()
                                               ? listDirection
                                               : (sortField.isEmpty() ? int(Qt::AscendingOrder) : sortOrder));
            return c < 0;
        });
        QList<qint64> expected, shown;
        for (const Mixed& m : rows)
            expected << m.id;
        for (int r = 0; r < g.rowCount(); ++r)
            shown << g.value(r, QStringLiteral("id")).toLongLong();
        QCOMPARE(shown, expected);

        for (qint64 key : {qint64(1), qint64(2), qint64(5), qint64(300), qint64(599), qint64(600)}) {
            QVERIFY(g.locate(key));
            QCOMPARE(g.currentKey().toLongLong(), key);
            QCOMPARE(g.currentRow(), int(expected.indexOf(key)));
            QVERIFY(g.refresh());
            QCOMPARE(g.currentKey().toLongLong(), key);
            QCOMPARE(g.currentRow(), int(expected.indexOf(key)));
        }
        QVERIFY(!g.locate(601));
    }

    // The current row is noted in the order it was shown in, also when its
    // rows are no longer held (scrolled far away): a sort keeps that asset,
    // not the one standing at its place in the new order.
    void sortKeepsCurrentRowNotHeldAnyMore() {
        TestDb t;
        addAssets(t.db(), 1, SqlGridModel::BlockRows * 66);
        DataGrid g;
        configure(g, t.db());
        g.setCurrentRow(3);
        for (int block = 1; block <= 65; ++block) // more blocks than are kept
            QVERIFY(g.value(block * SqlGridModel::BlockRows, QStringLiteral("zcbh")).isValid());
        g.model()->setSort(QStringLiteral("yz"), Qt::DescendingOrder);
        QCOMPARE(g.currentValue(QStringLiteral("zcbh")).toString(), QStringLiteral("A0004"));
        QCOMPARE(g.currentRow(), g.rowCount() - 4);
    }

    // The order of a title click: names by pinyin, codes as stored.
    void titleSortOrdersNamesByPinyinAndCodesAsStored_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("ascending");
        QTest::newRow("names") << QStringLiteral("zcmc") << QStringList{"张三", "李四", "王五", "阿明"}
                               << QStringList{"阿明", "李四", "王五", "张三"};
        QTest::newRow("custodians") << QStringLiteral("bgry") << QStringList{"王五", "张三", "阿明", "李四"}
                                    << QStringList{"阿明", "李四", "王五", "张三"};
        // By pinyin A_1 would come first; a code keeps the column's order
        // (letters without case, punctuation by its code).
        QTest::newRow("codes") << QStringLiteral("zcbh") << QStringList{"a1", "A_1", "A-1", "张1"}
                               << QStringList{"A-1", "a1", "A_1", "张1"};
    }
    void titleSortOrdersNamesByPinyinAndCodesAsStored() {
        QFETCH(QString, field);
        QFETCH(QStringList, values);
        QFETCH(QStringList, ascending);
        TestDb t;
        for (int i = 0; i < values.size(); ++i)
            Sql::exec(t.db(),
                      QStringLiteral("INSERT INTO zcinfo(zcbh, %1) VALUES(?, ?)")
                          .arg(field == QLatin1String("zcbh") ? QStringLiteral("zcmc") : field),
                      {field == QLatin1String("zcbh") ? values[i] : QStringLiteral("C%1").arg(i), values[i]});
        DataGrid g;
        g.model()->setSchemaTable(QStringLiteral("zcinfo"));
        g.model()->setKeyField(QStringLiteral("id"));
        g.setColumns({{field, QStringLiteral("列"), 100, true}});
        QVERIFY(g.setQuery(t.db(), QStringLiteral("SELECT * FROM zcinfo")));
        const auto shown = [&] {
            QStringList out;
            for (int r = 0; r < g.rowCount(); ++r)
                out << g.value(r, field).toString();
            return out;
        };
        g.sortByTitle(0);
        QCOMPARE(shown(), ascending);
        g.sortByTitle(0);
        std::reverse(ascending.begin(), ascending.end());
        QCOMPARE(shown(), ascending);
        QCOMPARE(g.model()->sortsByPinyin(field), field != QLatin1String("zcbh"));
    }

    // SQLite's SUM fails past 64 bits ("integer overflow"), which left the
    // list empty; the footer shows the exact total instead.
    void footerSumPastSixtyFourBits() {
        TestDb t;
        const qint64 cost = Money::fromText(QStringLiteral("92233720368547")).times(2)->units();
        for (int i = 0; i < 6; ++i)
            Sql::exec(t.db(), QStringLiteral("INSERT INTO zcinfo(zcbh, zcsl, yz) VALUES(?, 2, ?)"),
                      {QStringLiteral("B%1").arg(i), cost});
        DataGrid g;
        configure(g, t.db());
        QCOMPARE(g.rowCount(), 6);
        QCOMPARE(g.footerText(QStringLiteral("yz")), QStringLiteral("1106804644422564.00"));
        QCOMPARE(g.footerText(QStringLiteral("zcsl")), QStringLiteral("12"));
        QVERIFY(t.messages().messages.isEmpty());
        // Missing and empty values show alike, also in a money column.
        Sql::exec(t.db(), QStringLiteral("UPDATE zcinfo SET yz=NULL WHERE zcbh='B0'"));
        Sql::exec(t.db(), QStringLiteral("UPDATE zcinfo SET yz='' WHERE zcbh='B1'"));
        QVERIFY(g.refresh());
        QCOMPARE(g.model()->data(g.model()->index(0, 3)).toString(), QString());
        QCOMPARE(g.model()->data(g.model()->index(1, 3)).toString(), QString());
        QCOMPARE(g.footerText(QStringLiteral("yz")), QStringLiteral("737869762948376.00"));
    }

    // A footer sum is exact for every kind of value a list holds and is shown
    // in its column's format: computed floating amounts to the cent of their
    // unrounded total, stored ten-thousandths past 64 bits with their ￥ or %.
    void footerSumIsExactInEveryFormat_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("footer");
        const qint64 max = std::numeric_limits<qint64>::max();
        const qint64 wide = 9223372036854770000LL; // 922337203685477 yuan
        const auto real = int(GridFormat::Real);
        QTest::newRow("thirds") << real << QVariantList{190.0, 760.0 / 3, 240.0} << "683.33";
        QTest::newRow("each below half a yuan") << real << QVariantList{0.4, 0.4, 0.4} << "1.20";
        QTest::newRow("negative below half a yuan") << real << QVariantList{-0.4, -0.4, -0.4} << "-1.20";
        QTest::newRow("half a cent up") << real << QVariantList{0.0025, 0.0025} << "0.01";
        QTest::newRow("just below half a cent") << real << QVariantList{0.0024, 0.0025} << "0.00";
        QTest::newRow("no minus sign on zero") << real << QVariantList{-0.001} << "0.00";
        QTest::newRow("floating beside whole") << real << QVariantList{qint64(5), 0.125} << "5.13";
        QTest::newRow("whole past 64 bits") << real << QVariantList{max, max} << "18446744073709551614.00";
        QTest::newRow("yuan past 64 bits")
            << int(GridFormat::Yuan) << QVariantList{wide, wide} << "￥1844674407370954.00";
        QTest::newRow("yuan negative past 64 bits")
            << int(GridFormat::Yuan) << QVariantList{-wide, -wide} << "￥-1844674407370954.00";
        QTest::newRow("yuan small") << int(GridFormat::Yuan) << QVariantList{qint64(15000), QVariant()}
                                    << "￥1.50";
        QTest::newRow("money past 64 bits")
            << int(GridFormat::Money) << QVariantList{wide, wide, qint64(50)} << "1844674407370954.01";
        QTest::newRow("percent past 64 bits")
            << int(GridFormat::Percent) << QVariantList{wide, wide} << "1844674407370954.00%";
        QTest::newRow("integer past 64 bits")
            << int(GridFormat::Integer) << QVariantList{max, max, qint64(3)} << "18446744073709551617";
    }
    void footerSumIsExactInEveryFormat() {
        QFETCH(int, format);
        QFETCH(QVariantList, values);
        QFETCH(QString, footer);
        TestDb t;
        Sql::exec(t.db(), QStringLiteral("CREATE TEMP TABLE amounts(id INTEGER PRIMARY KEY, x)"));
        for (const QVariant& v : values)
            Sql::exec(t.db(), QStringLiteral("INSERT INTO amounts(x) VALUES(?)"), {v});
        DataGrid g;
        g.model()->setKeyField(QStringLiteral("id"));
        g.setColumns({{QStringLiteral("x"), QStringLiteral("金额"), 90, true}});
        g.model()->setFormat(QStringLiteral("x"), GridFormat(format));
        g.model()->setFooter(QStringLiteral("x"), {FooterKind::Sum, {}});
        QVERIFY(g.setQuery(t.db(), QStringLiteral("SELECT * FROM amounts")));
        QCOMPARE(g.footerText(QStringLiteral("x")), footer);
    }

    void movedMoneyColumnKeepsFormatAndFooter() {
        TestDb t;
        addAssets(t.db(), 1, 3);
        DataGrid g;
        configure(g, t.db());
        QHeaderView* h = g.view()->horizontalHeader();
        h->moveSection(h->visualIndex(3), 0);
        const QList<GridColumn> shown = g.visibleColumns();
        QCOMPARE(shown.first().field, QStringLiteral("yz"));
        QCOMPARE(shown.size(), 4); // the hidden 备注 is left out
        QCOMPARE(g.model()->data(g.model()->index(0, 3)).toString(), QStringLiteral("1.50"));
        QCOMPARE(g.footerText(QStringLiteral("yz")), QStringLiteral("7.50"));
        // The same field at another design position keeps its format too.
        QList<GridColumn> cols = assetColumns();
        cols.move(3, 0);
        g.setColumns(cols);
        QCOMPARE(g.model()->data(g.model()->index(1, 0)).toString(), QStringLiteral("2.50"));
        QCOMPARE(g.footerText(QStringLiteral("yz")), QStringLiteral("7.50"));
    }

    void appendedRowAndFooterShowAtOnce() {
        TestDb t;
        addAssets(t.db(), 1, 5);
        DataGrid g;
        configure(g, t.db());
        g.setCurrentRow(1);
        addAssets(t.db(), 6, 1);
        const qint64 id = Sql::scalar(t.db(), QStringLiteral("SELECT max(id) FROM zcinfo")).toLongLong();
        QVERIFY(g.refreshAndLocate(id));
        QCOMPARE(g.currentRow(), 5);
        QCOMPARE(g.currentValue(QStringLiteral("zcbh")).toString(), QStringLiteral("A0006"));
        QCOMPARE(g.footerText(QStringLiteral("zcmc")), QStringLiteral("共6条记录"));
        QCOMPARE(g.footerText(QStringLiteral("yz")), QStringLiteral("24.00"));
        // A dialog that holds only the shared model appends the same way.
        addAssets(t.db(), 7, 1);
        QAbstractItemModel* shared = g.model();
        qobject_cast<SqlGridModel*>(shared)->refreshTo(id + 1);
        QCOMPARE(g.currentValue(QStringLiteral("zcbh")).toString(), QStringLiteral("A0007"));
        QCOMPARE(g.footerText(QStringLiteral("zcmc")), QStringLiteral("共7条记录"));
        // A plain refresh keeps the current row by its key.
        g.setCurrentRow(2);
        QVERIFY(g.refresh());
        QCOMPARE(g.currentValue(QStringLiteral("zcbh")).toString(), QStringLiteral("A0003"));
    }

    void selectionGivesKeysInRowOrder() {
        TestDb t;
        addAssets(t.db(), 1, 5);
        DataGrid g;
        configure(g, t.db());
        QItemSelectionModel* sel = g.view()->selectionModel();
        sel->clearSelection(); // the list starts with its first row selected
        sel->select(g.model()->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        sel->select(g.model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(g.selectedRows(), (QList<int>{1, 3}));
        QCOMPARE(g.selectedKeys(), (QVariantList{2, 4}));
        // The program drops a selection to the current row, shown selected.
        g.setCurrentRow(1);
        sel->select(g.model()->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        g.clearSelection();
        QCOMPARE(g.selectedRows(), QList<int>{1});
        QVERIFY(!(g.model()->flags(g.model()->index(0, 0)) & Qt::ItemIsEditable));
    }

    // Batch commands take the selection in the order the rows were picked:
    // Ctrl+clicks in click order, a Shift range ascending, a row picked,
    // dropped and picked again at its last place; a new reading of the rows
    // forgets the order with the selection.
    void selectionInClickOrder() {
        TestDb t;
        addAssets(t.db(), 1, 8);
        DataGrid g;
        configure(g, t.db());
        QItemSelectionModel* sel = g.view()->selectionModel();
        sel->clearSelection(); // the list starts with its first row selected
        const auto pick = [&](int row, QItemSelectionModel::SelectionFlags how) {
            sel->select(g.model()->index(row, 0), how | QItemSelectionModel::Rows);
        };
        pick(5, QItemSelectionModel::Select);
        pick(1, QItemSelectionModel::Select);
        sel->select(QItemSelection(g.model()->index(6, 0), g.model()->index(7, 0)),
                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
        pick(3, QItemSelectionModel::Select);
        pick(1, QItemSelectionModel::Deselect);
        pick(1, QItemSelectionModel::Select);
        QCOMPARE(g.selectedRowsInClickOrder(), (QList<int>{5, 6, 7, 3, 1}));
        QCOMPARE(g.selectedKeysInClickOrder(), (QVariantList{6, 7, 8, 4, 2}));
        QCOMPARE(g.selectedRows(), (QList<int>{1, 3, 5, 6, 7}));
        g.refresh();
        // Read again, only the current row is selected.
        QCOMPARE(g.selectedRowsInClickOrder(), QList<int>{g.currentRow()});
        sel->clearSelection();
        pick(2, QItemSelectionModel::Select);
        pick(0, QItemSelectionModel::Select);
        QCOMPARE(g.selectedRowsInClickOrder(), (QList<int>{2, 0}));
    }

    // No click or key leaves the current row out of the rows shown
    // selected: Ctrl+click and Ctrl+Space that drop the current row move it
    // to the row that was current before, or to the nearest selected row,
    // and keep the only selected row (the user's still, so the next
    // Ctrl+click adds to it); Ctrl moves with the keys as the keys
    // alone do; Ctrl+right-click and a click below the last row keep the
    // current row; what code selects and the program's dropping of the
    // selection leave a row the user's first Ctrl+click replaces, and a
    // Shift range starts from the row shown current. Steps: click, ctrl,
    // shift, ctrlright <row>; below; keys <sequence>; code <row> (set by
    // code); clear (the program drops the selection).
    void userKeepsTheCurrentRowSelected_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("single");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("current");
        const auto row = [](const char* name, const char* steps, QList<int> selected, int current,
                            bool single = false) {
            QTest::newRow(name) << QString::fromLatin1(steps) << single << selected << current;
        };
        row("Ctrl+click the first of two again", "ctrl 3; ctrl 5; ctrl 3", {5}, 5);
        row("Ctrl+click the current of three", "click 4; ctrl 6; ctrl 8; ctrl 8", {4, 6}, 6);
        row("Ctrl+click the only selected row", "click 4; ctrl 4", {4}, 4);
        row("Ctrl+Space on the only selected row", "click 3; keys Ctrl+Space", {3}, 3);
        row("Ctrl+Space twice", "click 3; keys Ctrl+Space; keys Ctrl+Space", {3}, 3);
        row("Ctrl+Space drops the current of two", "click 3; ctrl 6; keys Ctrl+Space", {3}, 3);
        row("Ctrl+Space on the only selected row, then Ctrl+click", "click 2; keys Ctrl+Space; ctrl 5",
            {2, 5}, 5);
        row("Ctrl+click the only selected row, then Ctrl+click", "click 4; ctrl 4; ctrl 7", {4, 7}, 7);
        row("Ctrl+A, then Ctrl+click", "click 2; keys Ctrl+A; ctrl 6", {0, 1, 2, 3, 4, 5, 7, 8, 9}, 2);
        row("Ctrl+Down", "keys Ctrl+Down", {1}, 1);
        row("Ctrl+Down in a selection", "click 2; ctrl 5; keys Ctrl+Down", {6}, 6);
        row("Ctrl+End", "keys Ctrl+End", {9}, 9);
        row("Ctrl+Home", "click 4; keys Ctrl+Home", {0}, 0);
        row("Ctrl+Shift+End", "click 7; keys Ctrl+Shift+End", {7, 8, 9}, 9);
        row("Ctrl+right-click an unselected row", "click 4; ctrlright 6", {4}, 4);
        row("Ctrl+right-click a selected row", "click 4; ctrl 6; ctrlright 4", {4, 6}, 4);
        row("click below the last row", "click 2; ctrl 5; below", {5}, 5);
        row("set by code, then Ctrl+clicks", "code 2; ctrl 5; ctrl 7", {5, 7}, 7);
        row("set by code, then Ctrl+click on it", "code 2; ctrl 2; ctrl 7", {7}, 7);
        row("Shift+click from the row code set", "click 1; code 4; shift 6", {4, 5, 6}, 6);
        row("Shift+click after the current row was dropped", "click 2; ctrl 4; ctrl 4; shift 6",
            {2, 3, 4, 5, 6}, 6);
        row("a dropped row stays dropped under a Shift range", "click 2; ctrl 8; ctrl 4; ctrl 4; shift 3",
            {2, 3, 8}, 3);
        row("the program drops the selection", "click 2; shift 5; clear", {5}, 5);
        row("then a Ctrl+click starts anew", "click 2; shift 5; clear; ctrl 8", {8}, 8);
        row("single: Ctrl+click the selected row", "click 3; ctrl 3", {3}, 3, true);
        row("single: Ctrl+Space", "click 3; keys Ctrl+Space", {3}, 3, true);
        row("single: click below the last row", "click 3; below", {3}, 3, true);
        row("single: Ctrl+End", "click 3; keys Ctrl+End", {9}, 9, true);
    }
    void userKeepsTheCurrentRowSelected() {
        QFETCH(QString, steps);
        QFETCH(bool, single);
        QFETCH(QList<int>, selected);
        QFETCH(int, current);
        TestDb t;
        addAssets(t.db(), 1, 10);
        DataGrid g;
        configure(g, t.db());
        if (single) g.view()->setSelectionMode(QAbstractItemView::SingleSelection);
        g.resize(600, 500); // room below the last row
        g.show();
        QApplication::setActiveWindow(&g);
        QVERIFY(QTest::qWaitForWindowActive(&g));
        QTableView* v = g.view();
        QWidget* viewport = v->viewport();
        for (const QString& step : steps.split(QLatin1Char(';'))) {
            const QStringList w = step.trimmed().split(QLatin1Char(' '));
            const QPoint at = v->visualRect(g.model()->index(w.value(1).toInt(), 1)).center();
            if (w[0] == QLatin1String("click"))
                QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
            else if (w[0] == QLatin1String("ctrl"))
                QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, at);
            else if (w[0] == QLatin1String("shift"))
                QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, at);
            else if (w[0] == QLatin1String("ctrlright"))
                QTest::mouseClick(viewport, Qt::RightButton, Qt::ControlModifier, at);
            else if (w[0] == QLatin1String("below"))
                QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(5, viewport->height() - 3));
            else if (w[0] == QLatin1String("code"))
                g.setCurrentRow(w[1].toInt());
            else if (w[0] == QLatin1String("clear"))
                g.clearSelection();
            else if (w[0] == QLatin1String("keys")) {
                v->setFocus();
                const QKeyCombination k = QKeySequence(w[1])[0];
                QTest::keyClick(QApplication::focusWidget(), k.key(), k.keyboardModifiers());
            } else
                QFAIL(qPrintable(step));
            QVERIFY2(v->selectionModel()->isRowSelected(g.currentRow()), qPrintable(step));
        }
        QCOMPARE(g.selectedRows(), selected);
        QCOMPARE(g.currentRow(), current);
        QCOMPARE(g.actingRow(), current);
    }

    // A list with rows always shows its current row selected: a new query
    // starts on the first row, a refresh keeps the row, an empty list has
    // none.
    void currentRowIsShownSelected() {
        TestDb t;
        addAssets(t.db(), 1, 5);
        DataGrid g;
        configure(g, t.db());
        QCOMPARE(g.currentRow(), 0);
        QCOMPARE(g.selectedRows(), QList<int>{0});
        g.setCurrentRow(3);
        QVERIFY(g.refresh());
        QCOMPARE(g.currentRow(), 3);
        QCOMPARE(g.selectedRows(), QList<int>{3});
        QVERIFY(g.setQuery(t.db(), QStringLiteral("SELECT * FROM zcinfo WHERE zcsl>=?"), {1}));
        QCOMPARE(g.currentRow(), 0);
        QCOMPARE(g.selectedRows(), QList<int>{0});
        QVERIFY(g.setQuery(t.db(), QStringLiteral("SELECT * FROM zcinfo WHERE zcsl>?"), {1000}));
        QVERIFY(g.isEmpty());
        QCOMPARE(g.currentRow(), -1);
        QVERIFY(g.selectedRows().isEmpty());
    }

    void badQueryIsShownAndLeavesListEmpty() {
        TestDb t;
        DataGrid g;
        QVERIFY(!g.setQuery(t.db(), QStringLiteral("SELECT * FROM no_such_table")));
        QCOMPARE(t.messages().messages.size(), 1);
        QVERIFY(g.isEmpty());
    }

    void findMovesDownwardAndReportsMiss_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<int>("found");
        QTest::newRow("any column") << QString() << QStringLiteral("资产12") << false << 11;
        QTest::newRow("money as shown") << QStringLiteral("yz") << QStringLiteral("7.50") << true << 6;
        QTest::newRow("whole cell misses part")
            << QStringLiteral("zcmc") << QStringLiteral("资产1") << true << 0;
        QTest::newRow("not found") << QStringLiteral("zcbh") << QStringLiteral("ZZZ") << false << -1;
    }
    void findMovesDownwardAndReportsMiss() {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(bool, whole);
        QFETCH(int, found);
        TestDb t;
        addAssets(t.db(), 1, 400);
        DataGrid g;
        configure(g, t.db());
        g.showFindDialog();
        auto* dlg = g.findChild<GridFindDialog*>(QStringLiteral("GridFindDialog"));
        QVERIFY(dlg);
        findWidget<QLineEdit>(dlg, QStringLiteral("EdtFind"))->setText(text);
        auto* cmb = findWidget<QComboBox>(dlg, QStringLiteral("CmbColumn"));
        cmb->setCurrentIndex(cmb->findData(column));
        findWidget<QCheckBox>(dlg, QStringLiteral("ChkWhole"))->setChecked(whole);
        findWidget<QPushButton>(dlg, QStringLiteral("BtnFindNext"))->click();
        if (found < 0) {
            QCOMPARE(t.messages().lastText(), QStringLiteral("找不到“ZZZ”！"));
            QCOMPARE(g.currentRow(), 0); // the list stays on its first row
        } else {
            QCOMPARE(g.currentRow(), found);
            QVERIFY(t.messages().messages.isEmpty());
        }
        if (found == 11) { // the next match is searched below the current row
            QVERIFY(dlg->findNext());
            QCOMPARE(g.currentRow(), 119);
        }
    }
};

QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
