// What a list grid shows can be read: dates and amounts are never cut off
// in the program's font although the stored column widths were measured for
// a smaller one (and those widths are kept for the layout), and the footer's
// figures reach screen readers, as does the table: its shown columns only,
// its headers lasting through sorts, its selection told by rows, and the
// cell it says has the focus the one it announced.
#include "accessibletable.h"
#include "core/fonts.h"
#include "db/money.h"
#include "db/sql.h"
#include "fixture.h"
#include "widgets/datagrid.h"
#include "widgets/gridaccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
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
// A list with names to sort by pinyin, in an order unlike the keys'.
const QList<GridColumn> NamedColumns = {{QStringLiteral("zcbh"), QStringLiteral("资产编号"), 60},
                                        {QStringLiteral("zcmc"), QStringLiteral("资产名称"), 80},
                                        {QStringLiteral("ggxh"), QStringLiteral("规格型号"), 40, false},
                                        {QStringLiteral("yz"), QStringLiteral("原值"), 50},
                                        {QStringLiteral("bz"), QStringLiteral("备注"), 90}};
enum NamedColumn { Code, Name, Model, Cost, Note };

void openNamed(DataGrid& grid, QSqlDatabase db, int rows) {
    const QStringList names = {"台式电脑", "笔记本", "打印机", "阿里服务器", "扫描仪"};
    for (int i = 0; i < rows; ++i)
        Sql::exec(db, QStringLiteral("INSERT INTO zcinfo(zcbh, zcmc, ggxh, yz, bz) VALUES(?,?,?,?,?)"),
                  {QStringLiteral("N%1").arg(i, 2, 10, QLatin1Char('0')), names[i % names.size()],
                   QStringLiteral("型号%1").arg(i), Money::fromInt(100 + i).toDb(),
                   QStringLiteral("第%1行").arg(i)});
    grid.model()->setSchemaTable(QStringLiteral("zcinfo"));
    grid.model()->setKeyField(QStringLiteral("id"));
    grid.setColumns(NamedColumns);
    QVERIFY(grid.setQuery(db, QStringLiteral("SELECT * FROM zcinfo")));
    grid.resize(900, 300);
    grid.show();
    QApplication::setActiveWindow(&grid);
    grid.view()->setFocus();
}

// Where a header that a screen reader holds fails to read as the header of
// `column` (its name, role, place among the table's children, and where it
// is on screen); empty when it reads right.
QString headerMisread(QAccessibleInterface* table, QAccessibleInterface* header, DataGrid& grid, int column) {
    const QHeaderView* h = grid.view()->horizontalHeader();
    const int place = int(GridAccessible::shownColumns(grid.view()).indexOf(column));
    if (!header->isValid()) return QStringLiteral("invalid");
    if (header->role() != QAccessible::ColumnHeader) return QStringLiteral("role");
    if (header->text(QAccessible::Name) != grid.columns()[column].caption)
        return QStringLiteral("name '%1'").arg(header->text(QAccessible::Name));
    if (table->indexOfChild(header) != place || table->child(place) != header)
        return QStringLiteral("index %1, not %2").arg(table->indexOfChild(header)).arg(place);
    const QRect r = header->rect();
    if (r.width() != h->sectionSize(column) ||
        h->logicalIndexAt(h->viewport()->mapFromGlobal(r.center())) != column ||
        table->childAt(r.center().x(), r.center().y()) != header)
        return QStringLiteral("rect over another column");
    return {};
}

QPoint sectionCenter(const QHeaderView* h, int column) {
    return {h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2};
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

    // A column's header held by a screen reader stays that column's header
    // through title clicks (the list sorted both ways), a refresh and a move
    // of the column: its name, its place among the table's children and its
    // rect on screen follow. Hiding a column may end its header; shown
    // again, the table gives one that reads right, and the other column's
    // header lived on meanwhile.
    void headersOutliveSorts() {
        ScreenReaderOn reader;
        if (!reader.isOn()) QSKIP("no accessibility on this platform");
        TestDb t;
        DataGrid grid;
        openNamed(grid, t.db(), 5);
        QHeaderView* h = grid.view()->horizontalHeader();
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid.view());
        QAccessibleInterface* name = table->child(1);
        QAccessibleInterface* code = table->child(0);
        QVERIFY(name && code);
        QCOMPARE(headerMisread(table, name, grid, Name), QString());
        const QAccessible::Id nameId = QAccessible::uniqueId(name), codeId = QAccessible::uniqueId(code);
        // Where the two headers held fail to read as theirs; empty when they
        // read right.
        const auto misread = [&]() -> QString {
            if (QAccessible::accessibleInterface(nameId) != name)
                return QStringLiteral("资产名称's header gone");
            if (QAccessible::accessibleInterface(codeId) != code)
                return QStringLiteral("资产编号's header gone");
            return headerMisread(table, name, grid, Name) + headerMisread(table, code, grid, Code);
        };

        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, sectionCenter(h, Name));
        QCOMPARE(grid.model()->sortField(), QStringLiteral("zcmc"));
        QCOMPARE(grid.model()->index(0, Name).data().toString(), QStringLiteral("阿里服务器"));
        QCOMPARE(misread(), QString());
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, sectionCenter(h, Name));
        QCOMPARE(grid.model()->sortOrder(), Qt::DescendingOrder);
        QCOMPARE(misread(), QString());
        QVERIFY(grid.refresh());
        QCOMPARE(misread(), QString());
        h->moveSection(h->visualIndex(Name), 0);
        QCOMPARE(misread(), QString());

        grid.view()->setColumnHidden(Name, true);
        QCOMPARE(headerMisread(table, code, grid, Code), QString());
        grid.view()->setColumnHidden(Name, false);
        QCOMPARE(headerMisread(table, table->child(0), grid, Name), QString());
        QVERIFY(QAccessible::accessibleInterface(codeId) == code);
        QCOMPARE(headerMisread(table, code, grid, Code), QString());
    }

    // Which rows, how many, and which cells and columns are selected, as a
    // screen reader asks the table, agree with what each cell says of
    // itself: for ranges apart, ranges sharing rows (one row's cells
    // selected in two ranges), the same rows selected twice, ranges of
    // hidden columns only, and Ctrl+A. Rows count once however many of
    // their cells are selected; cells of hidden columns are never counted.
    void selectionReadByRows() {
        TestDb t;
        DataGrid grid;
        openNamed(grid, t.db(), 10);
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid.view());
        QAccessibleTableInterface* ti = table->tableInterface();
        QVERIFY(ti);
        struct Range {
            int top, left, bottom, right; // logical columns
        };
        const struct {
            const char* name;
            QList<Range> ranges; // none: Ctrl+A
            QList<int> hidden;   // beside 规格型号
            QList<int> rows;
            int cells;
            QList<int> columns; // shown places wholly selected
        } cases[] = {
            {"ranges apart",
             {{1, Code, 2, Note}, {5, Code, 6, Note}, {9, Code, 9, Code}},
             {},
             {1, 2, 5, 6, 9},
             17,
             {}},
            {"one row's cells in two ranges",
             {{2, Code, 4, Name}, {3, Cost, 6, Note}},
             {},
             {2, 3, 4, 5, 6},
             14,
             {}},
            {"the same rows twice", {{1, Code, 3, Note}, {2, Code, 4, Note}}, {}, {1, 2, 3, 4}, 16, {}},
            {"hidden columns only",
             {{7, Model, 8, Model}, {4, Code, 4, Code}, {0, Name, 0, Model}},
             {Code},
             {0},
             1,
             {}},
            {"one column whole", {{0, Cost, 9, Cost}}, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 10, {2}},
            {"Ctrl+A", {}, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 40, {0, 1, 2, 3}},
        };
        for (const auto& c : cases) {
            const QByteArray what(c.name);
            for (int column = 0; column < NamedColumns.size(); ++column)
                grid.view()->setColumnHidden(column, column == Model || c.hidden.contains(column));
            if (c.ranges.isEmpty()) {
                QCOMPARE(QApplication::focusWidget(), grid.view());
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            } else {
                QItemSelection selection;
                for (const Range& r : c.ranges)
                    selection.append(QItemSelectionRange(grid.model()->index(r.top, r.left),
                                                         grid.model()->index(r.bottom, r.right)));
                grid.view()->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
                QVERIFY2(grid.view()->selectionModel()->selection().size() == c.ranges.size(), what);
            }
            // What each cell says of itself.
            QList<int> rows, columns;
            QList<QAccessibleInterface*> cells;
            for (int row = 0; row < ti->rowCount(); ++row)
                for (int place = 0; place < ti->columnCount(); ++place)
                    if (QAccessibleInterface* cell = ti->cellAt(row, place);
                        cell->tableCellInterface()->isSelected()) {
                        cells << cell;
                        if (rows.isEmpty() || rows.last() != row) rows << row;
                    }
            for (int place = 0; place < ti->columnCount(); ++place) {
                int selected = 0;
                for (QAccessibleInterface* cell : cells)
                    selected += cell->tableCellInterface()->columnIndex() == place;
                if (selected == ti->rowCount()) columns << place;
            }
            QVERIFY2(rows == c.rows, what);
            QVERIFY2(cells.size() == c.cells, what);
            QVERIFY2(columns == c.columns, what);
            // What the table says.
            QVERIFY2(ti->selectedRows() == rows, what);
            QVERIFY2(ti->selectedRowCount() == rows.size(), what);
            QVERIFY2(ti->selectedCellCount() == cells.size(), what);
            QVERIFY2(ti->selectedCells() == cells, what);
            QVERIFY2(ti->selectedColumns() == columns, what);
            QVERIFY2(ti->selectedColumnCount() == columns.size(), what);
            for (int row = 0; row < ti->rowCount(); ++row)
                QVERIFY2(ti->isRowSelected(row) == rows.contains(row), what);
            for (int place = 0; place < ti->columnCount(); ++place)
                QVERIFY2(ti->isColumnSelected(place) == columns.contains(place), what);
        }
    }

    // A list whose current cell's column the user hid: the table's focus
    // child (its row's first shown cell, leftmost on screen) is the one cell
    // that says it has the focus. Down then makes the row below current, and
    // the cell its focus event names is that row's such cell, the table's
    // focus child and the one cell that says so. Likewise with the columns
    // moved (the first shown cell is then another) and with the current
    // column shown.
    void focusedCellIsTheOneAnnounced() {
        const struct {
            const char* name;
            bool hideCurrent;
            bool costFirst; // 原值 moved to the front
            const char* before;
            const char* after;
        } cases[] = {
            {"current column hidden", true, false, "台式电脑", "笔记本"},
            {"current column hidden, another moved first", true, true, "100.00", "101.00"},
            {"current column shown", false, false, "N00", "N01"},
        };
        for (const auto& c : cases) {
            const QByteArray what(c.name);
            ScreenReaderOn reader;
            if (!reader.isOn()) QSKIP("no accessibility on this platform");
            TestDb t;
            DataGrid grid;
            openNamed(grid, t.db(), 3);
            QHeaderView* h = grid.view()->horizontalHeader();
            QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid.view());
            // The cells that say they have the focus.
            const auto focusedCells = [&] {
                QList<QAccessibleInterface*> focused;
                for (int i = table->tableInterface()->columnCount(); i < table->childCount(); ++i)
                    if (table->child(i)->state().focused) focused << table->child(i);
                return focused;
            };
            grid.setCurrentRow(0);
            QCOMPARE(grid.view()->currentIndex().column(), int(Code));
            if (c.hideCurrent) { // as 设置表格列显示 sets a layout
                QList<GridColumn> columns = grid.columns();
                columns[Code].visible = false;
                grid.setColumns(columns);
            }
            if (c.costFirst) h->moveSection(h->visualIndex(Cost), 0);
            QCOMPARE(grid.selectedRows(), QList<int>{0});
            QCOMPARE(QApplication::focusWidget(), grid.view());
            QAccessibleInterface* focusChild = table->focusChild();
            QVERIFY2(focusChild && focusChild->text(QAccessible::Name) == QString::fromUtf8(c.before), what);
            QVERIFY2(focusedCells() == QList<QAccessibleInterface*>{focusChild}, what);

            reader.heard.clear();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QVERIFY2(grid.currentRow() == 1, what);
            QVERIFY2(grid.selectedRows() == QList<int>{1}, what);
            const ScreenReaderOn::Heard* focus = reader.last(QAccessible::Focus, grid.view());
            QVERIFY2(focus, what);
            QAccessibleInterface* named = QAccessible::accessibleInterface(focus->named);
            QVERIFY2(named && named->text(QAccessible::Name) == QString::fromUtf8(c.after), what);
            QVERIFY2(table->focusChild() == named, what);
            QVERIFY2(focusedCells() == QList<QAccessibleInterface*>{named}, what);
        }
    }
};

QTEST_MAIN(TestGridReading)
#include "tst_gridreading.moc"
