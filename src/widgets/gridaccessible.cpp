#include "widgets/gridaccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMultiHash>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>

#include <algorithm>
#include <limits>
#include <vector>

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

// The shown cell that stands for `index`: its own, or its row's first
// shown cell when its column is hidden (the current cell stays in a column
// the user hides). Invalid when no column is shown.
QModelIndex standIn(const QModelIndex& index, const QList<int>& shown) {
    if (!index.isValid() || shown.isEmpty()) return {};
    return shown.contains(index.column()) ? index : index.sibling(index.row(), shown.first());
}

// The cell a screen reader is told has the focus: the current cell's stand-in
// while the table has the focus.
QModelIndex focusedCell(const QTableView* view) {
    return view->hasFocus() ? standIn(view->currentIndex(), shownColumns(view)) : QModelIndex();
}

// The selection as runs of whole rows, each with the places (among the shown
// columns) selected throughout it: worked out from the selection's ranges,
// which may overlap, never cell by cell (Ctrl+A over a long list selects
// millions of cells). Runs hold at least one shown cell, in row order,
// disjoint; rows with only hidden cells selected are in none.
struct SelectedRun {
    int top = 0;
    int bottom = 0;
    QList<int> places;
    int height() const { return bottom - top + 1; }
};

QList<SelectedRun> selectedRuns(const QTableView* view) {
    QList<SelectedRun> runs;
    const QItemSelectionModel* s = view->selectionModel();
    const QAbstractItemModel* model = view->model();
    if (!s || !model) return runs;
    const QList<int> shown = shownColumns(view);
    const int rows = model->rowCount();
    // Where a range starts (+1) or ends (-1, the row after it) covering
    // columns left to right.
    struct Edge {
        int row, step, left, right;
    };
    std::vector<Edge> edges;
    const QItemSelection selection = s->selection();
    edges.reserve(2 * size_t(selection.size()));
    for (const QItemSelectionRange& r : selection) {
        if (!r.isValid() || r.parent().isValid()) continue;
        const int top = qMax(r.top(), 0), bottom = qMin(r.bottom(), rows - 1);
        const int left = qMax(r.left(), 0), right = qMin(r.right(), model->columnCount() - 1);
        if (top > bottom || left > right) continue;
        edges.push_back({top, 1, left, right});
        edges.push_back({bottom + 1, -1, left, right});
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.row < b.row; });
    // How many ranges cover each logical column from the row looked at on,
    // and the shown places they make selected there.
    std::vector<int> cover(size_t(model->columnCount()), 0);
    std::vector<int> places;
    // Each set of places once, shared by the runs that have it: many
    // Ctrl+clicks make as many runs of the same places.
    QMultiHash<size_t, QList<int>> distinct;
    const auto shared = [&distinct](const std::vector<int>& now) {
        const size_t key = qHashRange(now.begin(), now.end());
        for (auto it = distinct.constFind(key); it != distinct.cend() && it.key() == key; ++it)
            if (std::equal(now.begin(), now.end(), it->cbegin(), it->cend())) return *it;
        return *distinct.insert(key, QList<int>(now.begin(), now.end()));
    };
    for (size_t i = 0; i < edges.size();) {
        const int row = edges[i].row;
        for (; i < edges.size() && edges[i].row == row; ++i)
            for (int c = edges[i].left; c <= edges[i].right; ++c)
                cover[size_t(c)] += edges[i].step;
        if (i == edges.size()) break; // past the last range
        places.clear();
        for (int place = 0; place < shown.size(); ++place)
            if (cover[size_t(shown[place])] > 0) places.push_back(place);
        if (places.empty()) continue;
        const int bottom = edges[i].row - 1;
        if (!runs.isEmpty() && runs.last().bottom + 1 == row &&
            std::equal(places.begin(), places.end(), runs.last().places.cbegin(), runs.last().places.cend()))
            runs.last().bottom = bottom;
        else
            runs.append({row, bottom, shared(places)});
    }
    return runs;
}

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
    QTableView* view() const { return m_view; }
    int column() const { return m_column; }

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
        const QModelIndex focused = focusedCell(m_view);
        s.focused = focused.row() == m_index.row() && focused.column() == m_index.column();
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

    QTableView* view() const { return m_view; }
    QModelIndex index() const { return m_index; }
    // Whether this is the cell of `row` and logical `column` still.
    bool isAt(int row, int column) const {
        return isValid() && m_index.row() == row && m_index.column() == column;
    }

  private:
    QPointer<QTableView> m_view;
    QPersistentModelIndex m_index;
};

// The table: its children are the shown columns' headers, then each row's
// shown cells, made on demand and kept (registered). A column's header lives
// as long as its column is shown: a screen reader holding it reads it still
// after a sort or a refresh. Cells are known by row, so they go when the
// rows change (all of them at a reset, from the first row added or removed
// on) or the shown columns do.
class TableAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
    using CellKey = QPair<int, int>; // row, logical column

  public:
    explicit TableAccessible(QTableView* view) : QAccessibleWidget(view, QAccessible::Table) {}
    ~TableAccessible() override {
        forgetCells();
        forget(m_headers, [](int) { return true; });
    }

    QTableView* view() const { return static_cast<QTableView*>(widget()); }

    // The interface of a row's cell (row -1: the column's header), of a
    // logical column. One kept from before that no longer is that cell (its
    // rows changed while no screen reader was told) is made anew.
    QAccessibleInterface* cell(int row, int column) const {
        if (!view()->model() || row < -1 || row >= rowCount() || column < 0 ||
            column >= view()->model()->columnCount())
            return nullptr;
        if (row < 0) {
            auto it = m_headers.constFind(column);
            if (it != m_headers.cend()) return QAccessible::accessibleInterface(*it);
            auto* made = new HeaderAccessible(view(), column);
            m_headers.insert(column, QAccessible::registerAccessibleInterface(made));
            return made;
        }
        const CellKey key(row, column);
        auto it = m_cells.find(key);
        if (it != m_cells.end()) {
            auto* kept = static_cast<CellAccessible*>(QAccessible::accessibleInterface(*it));
            if (kept && kept->isAt(row, column)) return kept;
            QAccessible::deleteAccessibleInterface(*it);
            m_cells.erase(it);
        }
        auto* made = new CellAccessible(view(), view()->model()->index(row, column));
        m_cells.insert(key, QAccessible::registerAccessibleInterface(made));
        return made;
    }
    // A child's index from its row (-1: the headers) and shown place.
    int indexOf(int row, int place) const { return (row + 1) * columnCount() + place; }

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
        int row = -1, column = -1;
        if (auto* header = dynamic_cast<const HeaderAccessible*>(child); header && header->view() == view()) {
            column = header->column();
        } else if (auto* c = dynamic_cast<const CellAccessible*>(child); c && c->view() == view()) {
            row = c->index().row();
            column = c->index().column();
        }
        if (column < 0 || cell(row, column) != child) return -1;
        const int place = int(shownColumns(view()).indexOf(column));
        return place < 0 ? -1 : indexOf(row, place);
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
        const QModelIndex focused = focusedCell(view());
        return focused.isValid() ? cell(focused.row(), focused.column()) : nullptr;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // QAccessibleTableInterface: rows are the model's, columns the shown ones.
    // What is selected comes from the selection's ranges (selectedRuns).
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        const QList<int> shown = shownColumns(view());
        return row >= 0 && column >= 0 && column < shown.size() ? cell(row, shown[column]) : nullptr;
    }
    int selectedCellCount() const override {
        qint64 cells = 0;
        for (const SelectedRun& run : selectedRuns(view()))
            cells += qint64(run.height()) * run.places.size();
        return int(qMin<qint64>(cells, std::numeric_limits<int>::max()));
    }
    // Every selected cell's interface: as many as the cells selected.
    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> cells;
        const QList<int> shown = shownColumns(view());
        for (const SelectedRun& run : selectedRuns(view()))
            for (int row = run.top; row <= run.bottom; ++row)
                for (int place : run.places)
                    cells << cell(row, shown[place]);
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
    int selectedRowCount() const override { return rowsIn(selectedRuns(view())); }
    // A column is selected when all its rows are.
    QList<int> selectedColumns() const override {
        QList<int> out;
        const QList<SelectedRun> runs = selectedRuns(view());
        const int rows = rowCount(), columns = columnCount();
        for (int place = 0; place < columns; ++place)
            if (rows > 0 && rowsWith(runs, place) == rows) out << place;
        return out;
    }
    QList<int> selectedRows() const override {
        const QList<SelectedRun> runs = selectedRuns(view());
        QList<int> out;
        out.reserve(rowsIn(runs));
        for (const SelectedRun& run : runs)
            for (int row = run.top; row <= run.bottom; ++row)
                out << row;
        return out;
    }
    bool isColumnSelected(int column) const override {
        return column >= 0 && column < columnCount() && rowCount() > 0 &&
               rowsWith(selectedRuns(view()), column) == rowCount();
    }
    // A row is selected when a shown cell of it is, as selectedRows has it.
    bool isRowSelected(int row) const override {
        for (const SelectedRun& run : selectedRuns(view()))
            if (row >= run.top && row <= run.bottom) return true;
        return false;
    }
    // Rows are what a grid selects: a screen reader adds or drops a row.
    bool selectRow(int row) override { return selectRows(row, QItemSelectionModel::Select); }
    bool unselectRow(int row) override { return selectRows(row, QItemSelectionModel::Deselect); }
    bool selectColumn(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override {
        switch (event->modelChangeType()) {
        case QAccessibleTableModelChangeEvent::DataChanged:
            return;
        case QAccessibleTableModelChangeEvent::RowsInserted:
        case QAccessibleTableModelChangeEvent::RowsRemoved:
            // The rows before the first changed keep their cells.
            forgetCells(event->firstRow());
            return;
        case QAccessibleTableModelChangeEvent::ColumnsInserted:
        case QAccessibleTableModelChangeEvent::ColumnsRemoved: {
            // The columns from the first changed on are others now.
            const int first = event->firstColumn();
            forget(m_headers, [first](int column) { return column >= first; });
            break;
        }
        case QAccessibleTableModelChangeEvent::ModelReset:
            break;
        }
        // A reset (a sort, a refresh, a column hidden, shown or moved): the
        // cells go; the headers of the columns still shown stay.
        forgetCells();
        const QList<int> shown = shownColumns(view());
        forget(m_headers, [&shown](int column) { return !shown.contains(column); });
    }

  private:
    static int rowsIn(const QList<SelectedRun>& runs) {
        int rows = 0;
        for (const SelectedRun& run : runs)
            rows += run.height();
        return rows;
    }
    // Rows of the runs that hold the shown place.
    static int rowsWith(const QList<SelectedRun>& runs, int place) {
        int rows = 0;
        for (const SelectedRun& run : runs)
            if (run.places.contains(place)) rows += run.height();
        return rows;
    }
    bool selectRows(int row, QItemSelectionModel::SelectionFlags how) {
        if (!view()->selectionModel() || row < 0 || row >= rowCount()) return false;
        view()->selectionModel()->select(view()->model()->index(row, 0), how | QItemSelectionModel::Rows);
        return true;
    }
    // Deletes the children whose key `goes` says go: their ids are dead
    // to screen readers from then on.
    template <class Key, class Which> static void forget(QHash<Key, QAccessible::Id>& children, Which goes) {
        for (auto it = children.begin(); it != children.end();) {
            if (goes(it.key())) {
                QAccessible::deleteAccessibleInterface(*it);
                it = children.erase(it);
            } else {
                ++it;
            }
        }
    }
    void forgetCells(int fromRow = 0) {
        forget(m_cells, [fromRow](const CellKey& key) { return key.first >= fromRow; });
    }
    // Logical column -> its header; (row, logical column) -> the cell.
    mutable QHash<int, QAccessible::Id> m_headers;
    mutable QHash<CellKey, QAccessible::Id> m_cells;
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
    const QModelIndex cell = standIn(index, shown);
    return cell.isValid() ? (cell.row() + 1) * int(shown.size()) + int(shown.indexOf(cell.column())) : -1;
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
