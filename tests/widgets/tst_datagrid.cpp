// The list grid: lazy rows with whole-query footers, title sort, formats
// bound to fields, selection, append-and-show, find.
#include "db/sql.h"
#include "fixture.h"
#include "widgets/datagrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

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
        sel->select(g.model()->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        sel->select(g.model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(g.selectedRows(), (QList<int>{1, 3}));
        QCOMPARE(g.selectedKeys(), (QVariantList{2, 4}));
        g.clearSelection();
        QVERIFY(g.selectedRows().isEmpty());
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
        QVERIFY(g.selectedRowsInClickOrder().isEmpty());
        pick(2, QItemSelectionModel::Select);
        pick(0, QItemSelectionModel::Select);
        QCOMPARE(g.selectedRowsInClickOrder(), (QList<int>{2, 0}));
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
            QCOMPARE(g.currentRow(), -1);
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
