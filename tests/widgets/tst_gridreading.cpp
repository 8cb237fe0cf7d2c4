// What a list grid shows can be read: dates and amounts are never cut off
// in the program's font although the stored column widths were measured for
// a smaller one (and those widths are kept for the layout), and the footer's
// figures reach screen readers, as does the table: its shown columns only.
#include "accessibletable.h"
#include "core/fonts.h"
#include "db/money.h"
#include "db/sql.h"
#include "fixture.h"
#include "widgets/datagrid.h"
#include "widgets/gridaccessible.h"

#include <QAccessible>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>

namespace {
// Stored widths as the design has them: pixel widths for 9-point 宋体.
const QList<GridColumn> Columns = {{QStringLiteral("zcbh"), QStringLiteral("资产编号"), 60},
                                   {QStringLiteral("gzrq"), QStringLiteral("购置日期"), 66},
                                   {QStringLiteral("ggxh"), QStringLiteral("规格型号"), 40, false},
                                   {QStringLiteral("yz"), QStringLiteral("原值"), 50},
                                   {QStringLiteral("zcsl"), QStringLiteral("资产数量"), 30},
                                   {QStringLiteral("bz"), QStringLiteral("备注"), 90}};

void fill(QSqlDatabase db) {
    // Amounts whose sum is wider than any one of them.
    const QList<qint64> values = {99999998, 88888888, 7};
    for (int i = 0; i < values.size(); ++i)
        Sql::exec(db,
                  QStringLiteral("INSERT INTO zcinfo(zcbh, zcmc, gzrq, yz, zcsl, bz) VALUES(?,?,?,?,?,?)"),
                  {QStringLiteral("A%1").arg(i), QStringLiteral("台式电脑"), QStringLiteral("2014-04-21"),
                   Money::fromInt(values[i]).toDb(), 1200000 + i, QStringLiteral("一段很长的备注文字")});
}

void open(DataGrid& grid, QSqlDatabase db) {
    grid.model()->setSchemaTable(QStringLiteral("zcinfo"));
    grid.model()->setKeyField(QStringLiteral("id"));
    grid.model()->setFooter(QStringLiteral("zcbh"), {FooterKind::Text, QStringLiteral("数据记录：")});
    grid.model()->setFooter(QStringLiteral("yz"), {FooterKind::Sum, {}});
    grid.model()->setFooter(QStringLiteral("zcsl"), {FooterKind::Sum, {}});
    grid.setColumns(Columns);
    QVERIFY(grid.setQuery(db, QStringLiteral("SELECT * FROM zcinfo")));
}

// The text fits the column without being elided, with the item's margins.
bool showsWhole(const DataGrid& grid, int column, const QString& text) {
    const QTableView* view = grid.view();
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const int room = view->horizontalHeader()->sectionSize(column) - 2 * margin;
    return view->fontMetrics().elidedText(text, Qt::ElideRight, room) == text;
}

int columnOf(const QString& field) {
    for (int i = 0; i < Columns.size(); ++i)
        if (Columns[i].field == field) return i;
    return -1;
}
} // namespace

class TestGridReading : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { installProgramFont(); }

    // Dates and amounts (cells and footer sums) show whole; a text column
    // and a whole-number column keep their given width.
    void datesAndAmountsShowWhole() {
        TestDb t;
        fill(t.db());
        DataGrid grid;
        open(grid, t.db());
        grid.resize(900, 300);
        grid.show();
        const int date = columnOf(QStringLiteral("gzrq"));
        const int amount = columnOf(QStringLiteral("yz"));
        for (int row = 0; row < grid.rowCount(); ++row) {
            QVERIFY(showsWhole(grid, date, grid.model()->index(row, date).data().toString()));
            QVERIFY(showsWhole(grid, amount, grid.model()->index(row, amount).data().toString()));
        }
        QCOMPARE(grid.footerText(QStringLiteral("yz")), QStringLiteral("188888893.00"));
        QVERIFY(showsWhole(grid, amount, grid.footerText(QStringLiteral("yz"))));
        QVERIFY(showsWhole(grid, columnOf(QStringLiteral("zcsl")), grid.footerText(QStringLiteral("zcsl"))));
        QCOMPARE(grid.view()->horizontalHeader()->sectionSize(columnOf(QStringLiteral("bz"))), 90);
    }

    // The layout keeps the stored widths, however wide the grid shows a
    // column; a width the user drags is kept and reported as dragged, and a
    // new layout starts from its own widths again.
    void storedWidthsStay() {
        TestDb t;
        fill(t.db());
        DataGrid grid;
        open(grid, t.db());
        const int date = columnOf(QStringLiteral("gzrq"));
        QVERIFY(grid.view()->horizontalHeader()->sectionSize(date) > 66);
        QCOMPARE(grid.columns()[date].width, 66);
        QCOMPARE(grid.columns()[columnOf(QStringLiteral("yz"))].width, 50);
        QVERIFY(!grid.columns()[columnOf(QStringLiteral("ggxh"))].visible);

        grid.view()->horizontalHeader()->resizeSection(date, 150);
        QVERIFY(grid.refresh());
        QCOMPARE(grid.view()->horizontalHeader()->sectionSize(date), 150);
        QCOMPARE(grid.columns()[date].width, 150);

        grid.setColumns(Columns);
        QCOMPARE(grid.columns()[date].width, 66);
        QVERIFY(showsWhole(grid, date, QStringLiteral("2014-04-21")));
    }

    // The footer row is a screen reader's footer with one cell per shown
    // column, in grid order: the figure as its name, the column's title as
    // its description; a new query's figures are read at once.
    void footerReadByScreenReaders() {
        TestDb t;
        fill(t.db());
        DataGrid grid;
        open(grid, t.db());
        grid.view()->horizontalHeader()->moveSection(columnOf(QStringLiteral("yz")), 0);
        grid.resize(900, 300);
        grid.show();
        auto* footer = grid.findChild<QWidget*>(QStringLiteral("GridFooter"));
        QVERIFY(footer && footer->isVisible());
        QAccessibleInterface* row = QAccessible::queryAccessibleInterface(footer);
        QVERIFY(row);
        QCOMPARE(row->role(), QAccessible::Footer);
        QStringList names, titles;
        for (int i = 0; i < row->childCount(); ++i) {
            QAccessibleInterface* cell = row->child(i);
            QVERIFY(cell && cell->isValid());
            QCOMPARE(cell->parent(), row);
            QCOMPARE(row->indexOfChild(cell), i);
            QVERIFY(
                footer->rect().translated(footer->mapToGlobal(QPoint(0, 0))).contains(cell->rect().center()));
            names << cell->text(QAccessible::Name);
            titles << cell->text(QAccessible::Description);
        }
        QCOMPARE(titles, (QStringList{"原值", "资产编号", "购置日期", "资产数量", "备注"}));
        QCOMPARE(names, (QStringList{"188888893.00", "数据记录：", "", "3600003", ""}));

        QVERIFY(grid.setQuery(t.db(), QStringLiteral("SELECT * FROM zcinfo WHERE zcbh=?"),
                              {QStringLiteral("A2")}));
        QCOMPARE(row->child(0)->text(QAccessible::Name), QStringLiteral("7.00"));
    }

    // A screen reader is given the table as the grid shows it: the shown
    // columns alone, in grid order (titles, count, each row's cells), the
    // hidden ones absent, after columns are moved, hidden or shown again.
    void tableReadByScreenReaders() {
        TestDb t;
        fill(t.db());
        DataGrid grid;
        open(grid, t.db());
        QHeaderView* h = grid.view()->horizontalHeader();
        h->moveSection(columnOf(QStringLiteral("yz")), 0);
        grid.resize(900, 300);
        grid.show();
        const auto readAsShown = [&](const QStringList& titles) {
            const ListAsRead read = readByScreenReader(&grid, 3);
            QVERIFY2(read.inconsistent.isEmpty(), qPrintable(read.inconsistent.join(QStringLiteral("; "))));
            QCOMPARE(read.titles, titles);
            const ListAsRead shown = shownByGrid(&grid, 3);
            QCOMPARE(read.titles, shown.titles);
            QCOMPARE(read.rows.size(), 3);
            QCOMPARE(read.rows, shown.rows);
        };
        // 规格型号 is hidden by the layout.
        readAsShown({"原值", "资产编号", "购置日期", "资产数量", "备注"});
        QCOMPARE(readByScreenReader(&grid, 1).rows.first().first(), QStringLiteral("99999998.00"));
        grid.view()->setColumnHidden(columnOf(QStringLiteral("zcbh")), true);
        readAsShown({"原值", "购置日期", "资产数量", "备注"});
        grid.view()->setColumnHidden(columnOf(QStringLiteral("ggxh")), false);
        h->moveSection(h->visualIndex(columnOf(QStringLiteral("bz"))), 1);
        readAsShown({"原值", "备注", "购置日期", "规格型号", "资产数量"});
    }

    // The cell made current or selected is announced by its place among
    // the table's children the screen reader was given (Qt's own numbering
    // counts hidden columns); a hidden column's cell stands for its row's
    // first shown cell.
    void cellsAnnouncedAsRead() {
        TestDb t;
        fill(t.db());
        DataGrid grid;
        open(grid, t.db());
        grid.view()->horizontalHeader()->moveSection(columnOf(QStringLiteral("yz")), 0);
        grid.show();
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid.view());
        const auto announced = [&](int row, const char* field) {
            const int child = GridAccessible::childIndex(
                grid.view(), grid.model()->index(row, columnOf(QLatin1String(field))));
            QAccessibleInterface* cell = table->child(child);
            return cell ? cell->text(QAccessible::Name) : QStringLiteral("<none>");
        };
        QCOMPARE(announced(2, "zcsl"), QStringLiteral("1200002"));
        QCOMPARE(announced(1, "bz"), QStringLiteral("一段很长的备注文字"));
        QCOMPARE(announced(0, "ggxh"), QStringLiteral("99999998.00")); // hidden: the row's first shown cell
    }
};

QTEST_MAIN(TestGridReading)
#include "tst_gridreading.moc"
