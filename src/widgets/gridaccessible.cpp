#include "widgets/gridaccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSet>
#include <QTableView>

#include <algorithm>

namespace GridAccessible {

QList<int> shownColumns(const QTableView* view) {
    QList<int> out;
    const QHeaderView* h = view->horizontalHeader();
    const int columns = view->model() ? view->model()->columnCount() : 0;
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (c >= 0 && c < columns && !h->isSectionHidden(c)) out << c;
    }
    return out;
}

namespace {

QAccessibleInterface* tableOf(QTableView* view) {
    return view ? QAccessible::queryAccessibleInterface(view) : nullptr;
}

// The header of one shown column: its title.
class HeaderAccessible : public Leaf {
  public:
    HeaderAccessible(QTableView* view, int column) : Leaf(view), m_view(view), m_column(column) {}
    bool isValid() const override {
        return m_view && m_view->model() && m_column < m_view->model()->columnCount();
    }
    QString text(QAccessible::Text t) const override {
        if (!isValid() || t != QAccessible::Name) return {};
        return m_view->model()->headerData(m_column, Qt::Horizontal).toString();
    }
    QRect rect() const override {
        if (!isValid()) return {};
        const QHeaderView* h = m_view->horizontalHeader();
        const QRect section(h->sectionViewportPosition(m_column), 0, h->sectionSize(m_column), h->height());
        return {h->viewport()->mapToGlobal(section.topLeft()), section.size()};
    }
    QAccessible::Role role() const override { return QAccessible::ColumnHeader; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.invisible = !isValid() || !m_view->isVisible() || m_view->isColumnHidden(m_column);
        return s;
    }

  private:
    QPointer<QTableView> m_view;
    int m_column;
};

// One cell of a shown column.
class CellAccessible : public Leaf, public QAccessibleTableCellInterface {
  public:
    CellAccessible(QTableView* view, const QModelIndex& index) : Leaf(view), m_view(view), m_index(index) {}
    bool isValid() const override { return m_view && m_index.isValid(); }
    QString text(QAccessible::Text t) const override {
        if (!isValid() || t != QAccessible::Name) return {};
        return m_index.data(Qt::DisplayRole).toString();
    }
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect cell = m_view->visualRect(m_index);
        return {m_view->viewport()->mapToGlobal(cell.topLeft()), cell.size()};
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.readOnly = true;
        s.selectable = s.focusable = true;
        s.multiSelectable = m_view->selectionMode() == QAbstractItemView::MultiSelection;
        s.extSelectable = m_view->selectionMode() == QAbstractItemView::ExtendedSelection;
        s.selected = isSelected();
        s.focused = m_view->hasFocus() && m_view->currentIndex().row() == m_index.row() &&
                    m_view->currentIndex().column() == m_index.column();
        s.invisible = !m_view->isVisible() || m_view->isColumnHidden(m_index.column()) ||
                      !m_view->viewport()->rect().intersects(m_view->visualRect(m_index));
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this)
                                                    : nullptr;
    }

    bool isSelected() const override {
        return isValid() && m_view->selectionModel() && m_view->selectionModel()->isSelected(m_index);
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override {
        return isValid() ? int(shownColumns(m_view).indexOf(m_index.column())) : -1;
    }
    int rowIndex() const override { return isValid() ? m_index.row() : -1; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return tableOf(m_view); }

  private:
    QPointer<QTableView> m_view;
    QPersistentModelIndex m_index;
};

// The table: its children are the shown columns' headers, then each row's
// shown cells, made on demand and kept (registered) until the rows or the
// columns change.
class TableAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
  public:
    explicit TableAccessible(QTableView* view) : QAccessibleWidget(view, QAccessible::Table) {}
    ~TableAccessible() override { forgetChildren(); }

    QTableView* view() const { return static_cast<QTableView*>(widget()); }

    // The interface of a row's cell (row -1: the column's header), of a
    // logical column.
    QAccessibleInterface* cell(int row, int column) const {
        if (!view()->model() || row < -1 || row >= rowCount() || column < 0 ||
            column >= view()->model()->columnCount())
            return nullptr;
        const QPair<int, int> key(row, column);
        auto it = m_children.constFind(key);
        if (it != m_children.cend()) return QAccessible::accessibleInterface(*it);
        QAccessibleInterface* made =
            row < 0 ? static_cast<QAccessibleInterface*>(new HeaderAccessible(view(), column))
                    : new CellAccessible(view(), view()->model()->index(row, column));
        const QAccessible::Id id = QAccessible::registerAccessibleInterface(made);
        m_children.insert(key, id);
        return made;
    }
    // A child's index from its row (-1: the headers) and shown place.
    int indexOf(int row, int place) const { return (row + 1) * columnCount() + place; }
    void forgetChildren() {
        for (QAccessible::Id id : std::as_const(m_children))
            QAccessible::deleteAccessibleInterface(id);
        m_children.clear();
    }

    // QAccessibleInterface
    int childCount() const override {
        const int columns = columnCount();
        return columns == 0 ? 0 : (rowCount() + 1) * columns;
    }
    QAccessibleInterface* child(int index) const override {
        const QList<int> shown = shownColumns(view());
        if (index < 0 || shown.isEmpty() || index >= (rowCount() + 1) * int(shown.size())) return nullptr;
        return cell(index / int(shown.size()) - 1, shown[index % int(shown.size())]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (auto it = m_children.cbegin(); it != m_children.cend(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) != child) continue;
            const int place = int(shownColumns(view()).indexOf(it.key().second));
            return place < 0 ? -1 : indexOf(it.key().first, place);
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint global(x, y);
        QHeaderView* h = view()->horizontalHeader();
        if (h->isVisible() && h->rect().contains(h->mapFromGlobal(global))) {
            const int column = h->logicalIndexAt(h->viewport()->mapFromGlobal(global));
            return column >= 0 ? cell(-1, column) : nullptr;
        }
        const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(global));
        return index.isValid() && !view()->isColumnHidden(index.column()) ? cell(index.row(), index.column())
                                                                          : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        const QModelIndex current = view()->currentIndex();
        if (!view()->hasFocus() || !current.isValid()) return nullptr;
        const QList<int> shown = shownColumns(view());
        if (shown.isEmpty()) return nullptr;
        return cell(current.row(), shown.contains(current.column()) ? current.column() : shown.first());
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // QAccessibleTableInterface: rows are the model's, columns the shown ones.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        const QList<int> shown = shownColumns(view());
        return row >= 0 && column >= 0 && column < shown.size() ? cell(row, shown[column]) : nullptr;
    }
    int selectedCellCount() const override { return int(selectedCells().size()); }
    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> cells;
        const QList<int> shown = shownColumns(view());
        for (int row : selectedRows())
            for (int column : shown)
                if (view()->selectionModel()->isSelected(view()->model()->index(row, column)))
                    cells << cell(row, column);
        return cells;
    }
    QString columnDescription(int column) const override {
        const QList<int> shown = shownColumns(view());
        return column >= 0 && column < shown.size()
                   ? view()->model()->headerData(shown[column], Qt::Horizontal).toString()
                   : QString();
    }
    QString rowDescription(int) const override { return {}; }
    int columnCount() const override { return int(shownColumns(view()).size()); }
    int rowCount() const override { return view()->model() ? view()->model()->rowCount() : 0; }
    int selectedColumnCount() const override { return int(selectedColumns().size()); }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    QList<int> selectedColumns() const override {
        QList<int> out;
        const QList<int> shown = shownColumns(view());
        for (int place = 0; place < shown.size(); ++place)
            if (isColumnSelected(place)) out << place;
        return out;
    }
    QList<int> selectedRows() const override {
        QList<int> out;
        if (!view()->selectionModel()) return out;
        QSet<int> rows;
        for (const QModelIndex& i : view()->selectionModel()->selectedIndexes())
            if (!view()->isColumnHidden(i.column())) rows.insert(i.row());
        out = QList<int>(rows.cbegin(), rows.cend());
        std::sort(out.begin(), out.end());
        return out;
    }
    bool isColumnSelected(int column) const override {
        const QList<int> shown = shownColumns(view());
        return column >= 0 && column < shown.size() && view()->selectionModel() &&
               view()->selectionModel()->isColumnSelected(shown[column]);
    }
    bool isRowSelected(int row) const override {
        return view()->selectionModel() && view()->selectionModel()->isRowSelected(row);
    }
    // Rows are what a grid selects: a screen reader adds or drops a row.
    bool selectRow(int row) override { return selectRows(row, QItemSelectionModel::Select); }
    bool unselectRow(int row) override { return selectRows(row, QItemSelectionModel::Deselect); }
    bool selectColumn(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override {
        if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged) forgetChildren();
    }

  private:
    bool selectRows(int row, QItemSelectionModel::SelectionFlags how) {
        if (!view()->selectionModel() || row < 0 || row >= rowCount()) return false;
        view()->selectionModel()->select(view()->model()->index(row, 0), how | QItemSelectionModel::Rows);
        return true;
    }
    // (row, logical column) -> the registered child; row -1 for a header.
    mutable QHash<QPair<int, int>, QAccessible::Id> m_children;
};

QList<QAccessibleInterface*> CellAccessible::columnHeaderCells() const {
    auto* table = dynamic_cast<TableAccessible*>(tableOf(m_view));
    if (!table || !isValid()) return {};
    return {table->cell(-1, m_index.column())};
}

void notify(QTableView* view, const QModelIndex& index, QAccessible::Event what) {
    if (!QAccessible::isActive()) return;
    const int child = childIndex(view, index);
    if (child < 0) return;
    QAccessibleEvent event(view, what);
    event.setChild(child);
    QAccessible::updateAccessibility(&event);
}
} // namespace

QAccessibleInterface* forTable(QTableView* view) {
    return new TableAccessible(view);
}

int childIndex(const QTableView* view, const QModelIndex& index) {
    const QList<int> shown = shownColumns(view);
    if (!index.isValid() || shown.isEmpty()) return -1;
    const int place = int(shown.indexOf(index.column()));
    return (index.row() + 1) * int(shown.size()) + qMax(place, 0);
}

void cellFocused(QTableView* view, const QModelIndex& index) {
    notify(view, index, QAccessible::Focus);
}

void cellSelected(QTableView* view, const QModelIndex& index, bool selected) {
    notify(view, index, selected ? QAccessible::SelectionAdd : QAccessible::SelectionRemove);
}

void columnsChanged(QTableView* view) {
    if (!QAccessible::isActive()) return;
    QAccessibleTableModelChangeEvent event(view, QAccessibleTableModelChangeEvent::ModelReset);
    QAccessible::updateAccessibility(&event);
}

} // namespace GridAccessible
