#include "accessibletable.h"

#include "widgets/datagrid.h"

#include <QAccessible>
#include <QTableView>

ListAsRead readByScreenReader(DataGrid* grid, int rows) {
    ListAsRead out;
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid->view());
    QAccessibleTableInterface* t = table ? table->tableInterface() : nullptr;
    if (!t) {
        out.inconsistent << QStringLiteral("no table interface");
        return out;
    }
    const int columns = t->columnCount();
    const auto disagree = [&](const QString& what) { out.inconsistent << what; };
    if (table->childCount() != (t->rowCount() + 1) * columns)
        disagree(QStringLiteral("child count %1").arg(table->childCount()));
    for (int c = 0; c < columns; ++c) {
        out.titles << t->columnDescription(c);
        QAccessibleInterface* header = table->child(c);
        if (!header || header->role() != QAccessible::ColumnHeader ||
            header->text(QAccessible::Name) != out.titles.last() || table->indexOfChild(header) != c)
            disagree(QStringLiteral("header %1").arg(c));
    }
    for (int r = 0; r < qMin(rows, t->rowCount()); ++r) {
        QStringList texts;
        for (int c = 0; c < columns; ++c) {
            QAccessibleInterface* cell = t->cellAt(r, c);
            QAccessibleTableCellInterface* ci = cell ? cell->tableCellInterface() : nullptr;
            if (!ci) {
                disagree(QStringLiteral("no cell %1,%2").arg(r).arg(c));
                texts << QString();
                continue;
            }
            texts << cell->text(QAccessible::Name);
            const int index = (r + 1) * columns + c;
            const QList<QAccessibleInterface*> headers = ci->columnHeaderCells();
            if (table->child(index) != cell || table->indexOfChild(cell) != index ||
                cell->parent() != table || ci->rowIndex() != r || ci->columnIndex() != c ||
                headers.size() != 1 || headers.first() != table->child(c))
                disagree(QStringLiteral("cell %1,%2").arg(r).arg(c));
        }
        out.rows << texts;
    }
    return out;
}

ListAsRead shownByGrid(DataGrid* grid, int rows) {
    ListAsRead out;
    const QList<GridColumn> shown = grid->visibleColumns();
    for (const GridColumn& c : shown)
        out.titles << c.caption;
    const QList<GridColumn> all = grid->columns();
    for (int r = 0; r < qMin(rows, grid->rowCount()); ++r) {
        QStringList texts;
        for (const GridColumn& c : shown) {
            int column = 0;
            while (all[column].field != c.field)
                ++column;
            texts << grid->model()->index(r, column).data().toString();
        }
        out.rows << texts;
    }
    return out;
}
