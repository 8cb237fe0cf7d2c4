#include "datagrid.h"
#include "gridaccessible.h"

#include "core/msg.h"
#include "core/txn.h"
#include "db/schema.h"
#include "db/sql.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <limits>
#include <optional>
#include <utility>

// The table of a grid. Its one rule: while the list has rows, at least one
// row is shown selected and the current row is one of them, so a command
// that takes the current row or the selection never acts on a row the user
// does not see selected. Qt's own handling lets the current row fall out of
// the selection (Ctrl+click or Ctrl+Space on it, Ctrl+arrows, Ctrl+Home/End,
// Ctrl+right-click, a click below the last row); after each click and key
// the current row is settled back into the selection.
//
// The row that code makes current (a list's first row, the row located
// after a save, the row left when the program drops the selection) is shown
// selected, but it is not a choice of the user: his first Ctrl+click or
// Ctrl+Space starts a selection of its own instead of adding to it. Enter
// on a row does what a double-click does where the list has a double-click
// action.
namespace {
void installAccessibility();
} // namespace

class GridView : public QTableView {
  public:
    explicit GridView(QWidget* parent) : QTableView(parent) { installAccessibility(); }

    // Makes the row of `index` current and the only row selected, as code
    // sets it; Shift then ranges from it.
    void showByCode(const QModelIndex& index) {
        const QScopedValueRollback byCode(m_codeSelects, true);
        setCurrentIndexWith(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_byCode = true;
    }

    // The rule after anything that may have broken it: a current row no
    // longer selected goes back to the row that was current before, when
    // that row is still selected, else to the nearest selected row; with
    // nothing selected the current row (or the first) is selected alone, as
    // code selects it. An empty list keeps nothing.
    void settle(const QModelIndex& before = {}) {
        QItemSelectionModel* s = selectionModel();
        if (!model() || !s || model()->rowCount() == 0) return;
        const QModelIndex current = currentIndex();
        if (current.isValid() && s->isRowSelected(current.row())) return;
        const QModelIndexList selected = s->selectedRows();
        if (selected.isEmpty()) {
            showByCode(model()->index(current.isValid() ? current.row() : 0, firstShownColumn()));
            return;
        }
        int row = -1;
        if (before.isValid() && before.model() == model() && s->isRowSelected(before.row())) {
            row = before.row();
        } else {
            const int from = current.isValid() ? current.row() : 0;
            for (const QModelIndex& i : selected) {
                const int d = qAbs(i.row() - from), best = qAbs(row - from);
                if (row < 0 || d < best || (d == best && i.row() > row)) row = i.row();
            }
        }
        // What the user deselected stays deselected when a Shift range
        // follows: the selection so far is taken as it stands.
        s->select(QModelIndex(), QItemSelectionModel::Select);
        setCurrentIndexWith(model()->index(row, current.isValid() ? current.column() : firstShownColumn()),
                            QItemSelectionModel::NoUpdate);
    }

    // The column of a row's first shown cell: the leftmost on screen (0
    // with none shown).
    int firstShownColumn() const {
        const QList<int> shown = GridAccessible::shownColumns(this);
        return shown.isEmpty() ? 0 : shown.first();
    }

    // A current cell in a column hidden after it was made current (a layout
    // or the user hid it) moves to its row's first shown cell, the cell
    // screen readers are told has the focus, the selection as it was: Qt's
    // keys do not move from a hidden cell.
    void keepCurrentShown() {
        const QModelIndex current = currentIndex();
        if (!current.isValid() || !isColumnHidden(current.column())) return;
        const int column = firstShownColumn();
        if (!isColumnHidden(column))
            setCurrentIndexWith(current.sibling(current.row(), column), QItemSelectionModel::NoUpdate);
    }

    std::function<bool()> enterAction;

  protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override {
        if (m_forced) return *m_forced;
        QItemSelectionModel::SelectionFlags command = QTableView::selectionCommand(index, event);
        if (event && event->type() == QEvent::KeyPress) {
            // Ctrl moves as the key alone does (Ctrl+Home/End to the first or
            // last row): the row moved to is selected, never left behind.
            const auto* key = static_cast<const QKeyEvent*>(event);
            if (command == QItemSelectionModel::NoUpdate && (key->modifiers() & Qt::ControlModifier) &&
                isNavigationKey(key->key())) {
                const QKeyEvent plain(key->type(), key->key(), key->modifiers() & ~Qt::ControlModifier,
                                      key->text(), key->isAutoRepeat(), key->count());
                command = QTableView::selectionCommand(index, &plain);
            }
        }
        if (!event || command == QItemSelectionModel::NoUpdate) return command;
        if (m_byCode && (command & QItemSelectionModel::Toggle)) command |= QItemSelectionModel::Clear;
        m_byCode = false;
        return command;
    }
    // Ctrl+A and every other change of the selection but the code's own
    // makes the selection the user's.
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override {
        if (!m_codeSelects) m_byCode = false;
        // Screen readers hear of the cells as the grid's table numbers them
        // (GridAccessible), not as QTableView would, counting hidden columns.
        // The first cell of each change (its range's top left), without
        // listing every cell: Ctrl+A over a long list selects millions.
        if (!selected.isEmpty()) GridAccessible::cellSelected(this, selected.first().topLeft(), true);
        if (!deselected.isEmpty()) GridAccessible::cellSelected(this, deselected.first().topLeft(), false);
        QAbstractItemView::selectionChanged(selected, deselected);
    }
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
        if (current.isValid()) GridAccessible::cellFocused(this, current);
        QAbstractItemView::currentChanged(current, previous);
    }
    void keyPressEvent(QKeyEvent* event) override {
        const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                           !(event->modifiers() & ~Qt::KeypadModifier);
        if (enter && enterAction && enterAction()) {
            event->accept();
            return;
        }
        keepCurrentShown();
        settled([&] { QTableView::keyPressEvent(event); });
    }
    void mousePressEvent(QMouseEvent* event) override {
        settled([&] { QTableView::mousePressEvent(event); });
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        settled([&] { QTableView::mouseReleaseEvent(event); });
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        settled([&] { QTableView::mouseDoubleClickEvent(event); });
    }
    // Qt makes the first row current, unselected, when the focus comes in
    // without a current row.
    void focusInEvent(QFocusEvent* event) override {
        QTableView::focusInEvent(event);
        settle();
    }

  private:
    // Runs Qt's handling of a click or key, then puts the current row back
    // into the selection if the handling took it out. A Ctrl+click or
    // Ctrl+Space that dropped the user's only selected row, which the rule
    // puts back, leaves the selection as it was: the row stays the user's,
    // and his next Ctrl+click adds to it.
    template <class Handling> void settled(Handling handle) {
        const QPersistentModelIndex before = currentIndex();
        const bool usersAlone = !m_byCode && selectedAlone(before);
        handle();
        settle(before);
        if (usersAlone && selectedAlone(before)) m_byCode = false;
    }
    // The row of `index` is the only row selected.
    bool selectedAlone(const QModelIndex& index) const {
        const QItemSelection selection = selectionModel() ? selectionModel()->selection() : QItemSelection();
        if (!index.isValid() || selection.isEmpty()) return false;
        for (const QItemSelectionRange& range : selection)
            if (range.top() != index.row() || range.bottom() != index.row()) return false;
        return true;
    }
    static bool isNavigationKey(int key) {
        switch (key) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            return true;
        default:
            return false;
        }
    }
    // QAbstractItemView::setCurrentIndex with the given selection command;
    // it also makes the row the start of the next Shift range.
    void setCurrentIndexWith(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) {
        const QScopedValueRollback forced(m_forced, std::optional(command));
        setCurrentIndex(index);
    }
    std::optional<QItemSelectionModel::SelectionFlags> m_forced;
    mutable bool m_byCode = false;
    bool m_codeSelects = false;
};

// The footer row: one cell under each shown column, following its width,
// position and the horizontal scroll of the table.
class GridFooterBar : public QWidget {
  public:
    GridFooterBar(QTableView* view, SqlGridModel* model, QWidget* parent)
        : QWidget(parent), m_view(view), m_model(model) {
        setObjectName(QStringLiteral("GridFooter"));
        setAccessibleName(QStringLiteral("合计行"));
        setFixedHeight(view->verticalHeader()->defaultSectionSize() + 4);
        QHeaderView* h = view->horizontalHeader();
        const auto repaint = [this] { update(); };
        connect(h, &QHeaderView::sectionResized, this, repaint);
        connect(h, &QHeaderView::sectionMoved, this, repaint);
        connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
        connect(model, &SqlGridModel::footerChanged, this, repaint);
        connect(model, &QAbstractItemModel::modelReset, this, repaint);
        // Screen readers hear the new figures.
        connect(model, &SqlGridModel::footerChanged, this, [this] {
            if (!QAccessible::isActive()) return;
            QAccessibleEvent changed(this, QAccessible::VisibleDataChanged);
            QAccessible::updateAccessibility(&changed);
        });
    }

    SqlGridModel* model() const { return m_model; }
    // The shown columns in grid order (logical indexes).
    QList<int> shownColumns() const { return GridAccessible::shownColumns(m_view); }
    // The cell under a column, in the bar's coordinates.
    QRect cellRect(int column) const {
        QHeaderView* h = m_view->horizontalHeader();
        // The table's viewport is a sibling's child: map through the grid.
        const int origin = m_view->viewport()->mapTo(parentWidget(), QPoint(0, 0)).x() - x();
        return {origin + h->sectionViewportPosition(column), 0, h->sectionSize(column), height()};
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        for (int c : shownColumns()) {
            const QRect cell = cellRect(c);
            p.setPen(palette().mid().color());
            p.drawRect(cell.adjusted(0, 0, -1, -1));
            p.setPen(palette().windowText().color());
            const QString& field = m_model->columns()[c].field;
            p.drawText(cell.adjusted(3, 0, -3, 0), int(m_model->footer(field).alignment | Qt::AlignVCenter),
                       m_model->footerText(field));
        }
    }

  private:
    QTableView* m_view;
    SqlGridModel* m_model;
};

namespace {
// One footer cell for screen readers: its figure as the name, the column's
// title as the description.
class FooterCellAccessible : public GridAccessible::Leaf {
  public:
    FooterCellAccessible(GridFooterBar* bar, int column) : Leaf(bar), m_bar(bar), m_column(column) {}
    bool isValid() const override { return m_bar && m_column < m_bar->model()->columnCount(); }
    QString text(QAccessible::Text t) const override {
        if (!isValid()) return {};
        const GridColumn& column = m_bar->model()->columns()[m_column];
        switch (t) {
        case QAccessible::Name:
        case QAccessible::Value:
            return m_bar->model()->footerText(column.field);
        case QAccessible::Description:
            return column.caption;
        default:
            return {};
        }
    }
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect cell = m_bar->cellRect(m_column);
        return {m_bar->mapToGlobal(cell.topLeft()), cell.size()};
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.readOnly = true;
        s.invisible = !isValid() || !m_bar->isVisible() || !m_bar->shownColumns().contains(m_column);
        return s;
    }

  private:
    QPointer<GridFooterBar> m_bar;
    int m_column;
};

// The footer row: one child per shown column, in grid order.
class FooterAccessible : public QAccessibleWidget {
  public:
    explicit FooterAccessible(GridFooterBar* bar) : QAccessibleWidget(bar, QAccessible::Footer) {}
    ~FooterAccessible() override {
        for (QAccessible::Id id : std::as_const(m_cells))
            QAccessible::deleteAccessibleInterface(id);
    }
    int childCount() const override { return bar()->shownColumns().size(); }
    QAccessibleInterface* child(int index) const override {
        const QList<int> shown = bar()->shownColumns();
        if (index < 0 || index >= shown.size()) return nullptr;
        const int column = shown[index];
        auto it = m_cells.find(column);
        if (it == m_cells.end())
            it = m_cells.insert(
                column, QAccessible::registerAccessibleInterface(new FooterCellAccessible(bar(), column)));
        return QAccessible::accessibleInterface(*it);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child)
                return bar()->shownColumns().indexOf(it.key());
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface* c = child(i); c && c->rect().contains(x, y)) return c;
        return nullptr;
    }

  private:
    GridFooterBar* bar() const { return static_cast<GridFooterBar*>(widget()); }
    mutable QHash<int, QAccessible::Id> m_cells; // logical column -> cell
};

// The grid's own interfaces for screen readers: its table (the shown
// columns only) and its footer row.
QAccessibleInterface* gridAccessibleFactory(const QString&, QObject* object) {
    if (auto* view = dynamic_cast<GridView*>(object)) return GridAccessible::forTable(view);
    if (auto* bar = dynamic_cast<GridFooterBar*>(object)) return new FooterAccessible(bar);
    return nullptr;
}

// Before the first grid's view is made, so that no interface of Qt's own
// is made for it first.
void installAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(gridAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
} // namespace

DataGrid::DataGrid(QWidget* parent)
    : QWidget(parent), m_view(new GridView(this)), m_model(new SqlGridModel(this)) {
    m_view->setObjectName(QStringLiteral("gridView"));
    m_view->enterAction = [this] {
        if (!actsOnEnter()) return false;
        emit rowDoubleClicked(currentRow());
        return true;
    };
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setWordWrap(false);
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->verticalHeader()->hide();
    QHeaderView* h = m_view->horizontalHeader();
    h->setSectionsMovable(true);
    h->setSectionsClickable(true);
    h->setSortIndicatorShown(false);
    connect(h, &QHeaderView::sectionClicked, this, &DataGrid::sortByTitle);
    // Screen readers' columns follow the shown ones: moved, hidden, shown.
    connect(h, &QHeaderView::sectionMoved, this, [this] { GridAccessible::columnsChanged(m_view); });
    connect(h, &QHeaderView::sectionResized, this, [this](int, int oldSize, int newSize) {
        if ((oldSize == 0) != (newSize == 0)) GridAccessible::columnsChanged(m_view);
    });
    // A width the user drags is his: it is kept and stored as it is. Hiding
    // and showing a column are not resizes.
    connect(h, &QHeaderView::sectionResized, this, [this](int column, int oldSize, int newSize) {
        if (!m_fitting && oldSize > 0 && newSize > 0) m_userSized.insert(column);
    });
    // A row the user picks wins over one still waiting to be located.
    connect(m_view, &QTableView::pressed, m_model, &SqlGridModel::dropPendingLocate);
    connect(m_view, &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { emit rowDoubleClicked(i.row()); });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& i) { emit currentRowChanged(i.row()); });
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        m_keep = m_newQuery || currentRow() < 0 ? QVariant() : keepCurrent();
        m_keepRow = currentRow();
        m_selectedAt.clear();
    });
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection& deselected) {
                QItemSelectionModel* s = m_view->selectionModel();
                for (const QItemSelectionRange& r : deselected)
                    for (int row = r.top(); row <= r.bottom(); ++row)
                        if (!s->isRowSelected(row)) m_selectedAt.remove(row);
                for (const QItemSelectionRange& r : selected)
                    for (int row = r.top(); row <= r.bottom(); ++row)
                        if (!m_selectedAt.contains(row)) m_selectedAt.insert(row, m_selections++);
            });
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::restoreCurrent);
    // Rows found deleted when the totals come in may take the current row
    // or the selection with them.
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { m_view->settle(); });
    connect(m_model, &SqlGridModel::locateRequested, this, &DataGrid::locate);
    auto* find = new QShortcut(QKeySequence::Find, this);
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, &DataGrid::showFindDialog);

    m_footer = new GridFooterBar(m_view, m_model, this);
    m_footer->setVisible(false);
    connect(m_model, &SqlGridModel::footerChanged, this, [this] {
        m_footer->setVisible(m_model->hasFooter());
        fitColumns();
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    layout->addWidget(m_footer);
}

QTableView* DataGrid::view() const {
    return m_view;
}

bool DataGrid::setQuery(QSqlDatabase db, const QString& sql, const QVariantList& params,
                        const QString& sortField, Qt::SortOrder sortOrder) {
    m_view->horizontalHeader()->setSortIndicatorShown(false);
    m_newQuery = true;
    const auto done = qScopeGuard([this] { m_newQuery = false; });
    try {
        m_model->setQuery(db, sql, params, sortField, sortOrder);
        return true;
    } catch (const DbError& e) {
        RestoreCursor();
        Msg::exception(e.message());
        return false;
    }
}

QVariant DataGrid::keepCurrent() const {
    return m_model->keyField().isEmpty() ? QVariant(currentRow()) : currentKey();
}

// Re-reading the rows (refresh, sort) keeps the current row: by its key when
// the list has one, else by position; a row that left the list leaves its
// place to the row now there. A new query starts on its first row. Either
// way the row is shown selected: the row the list's commands act on is the
// one highlighted.
void DataGrid::restoreCurrent() {
    const QVariant keep = std::exchange(m_keep, QVariant());
    const int keptRow = std::exchange(m_keepRow, -1);
    if (rowCount() == 0) return;
    if (!keep.isValid()) {
        setCurrentRow(0);
        return;
    }
    if (m_model->keyField().isEmpty()) {
        setCurrentRow(qMin(keep.toInt(), rowCount() - 1));
        return;
    }
    // Where the row is in the new order may be known only later (a long
    // sorted list): meanwhile the list shows its top, its first row
    // selected, not whatever lies where the old order had the row.
    m_view->scrollToTop();
    int row = -1;
    try {
        row = m_model->rowOfKeyOrDefer(keep);
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
    if (row == SqlGridModel::Deferred)
        row = 0;
    else if (row < 0)
        row = qBound(0, keptRow, rowCount() - 1);
    setCurrentRow(row);
}

bool DataGrid::refresh() {
    try {
        m_model->refresh();
    } catch (const DbError& e) {
        RestoreCursor();
        Msg::exception(e.message());
        return false;
    }
    return true;
}

bool DataGrid::refreshAndLocate(const QVariant& key) {
    return refresh() && locate(key);
}

// A key deep in a long list may need the count or the key order being read
// on another thread: the row is then made current when they are in, and
// locate answers whether the key is in the list.
bool DataGrid::locate(const QVariant& key) {
    int row = -1;
    try {
        row = key.isValid() ? m_model->rowOfKeyOrDefer(key) : -1;
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
    if (row == SqlGridModel::Deferred) return true;
    if (row < 0) return false;
    setCurrentRow(row);
    return true;
}

bool DataGrid::updateRow(const QVariant& key) {
    int row = -1;
    try {
        row = m_model->updateRow(key);
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return false;
    }
    if (row < 0) { // read the list again; the row may have left it
        if (!refresh()) return false;
        locate(key);
        return true;
    }
    if (currentRow() != row) setCurrentRow(row);
    return true;
}

void DataGrid::setColumns(const QList<GridColumn>& columns) {
    QHeaderView* h = m_view->horizontalHeader();
    m_model->setColumns(columns);
    m_userSized.clear();
    {
        const QScopedValueRollback fitting(m_fitting, true);
        // Back to design order: positions come from the column list only.
        for (int i = 0; i < columns.size(); ++i)
            if (h->visualIndex(i) != i) h->moveSection(h->visualIndex(i), i);
        for (int i = 0; i < columns.size(); ++i) {
            h->resizeSection(i, columns[i].width);
            m_view->setColumnHidden(i, !columns[i].visible);
        }
    }
    fitColumns();
}

// The given widths are pixel widths for a smaller font than the one shown
// here: a column whose dates or amounts would be cut off is widened, without
// changing the width it keeps for the layout.
void DataGrid::fitColumns() {
    const QScopedValueRollback fitting(m_fitting, true);
    QHeaderView* h = m_view->horizontalHeader();
    const QList<GridColumn>& given = m_model->columns();
    for (int i = 0; i < given.size() && i < h->count(); ++i) {
        if (m_userSized.contains(i)) continue;
        const int width = qMax(given[i].width, neededWidth(i));
        if (h->sectionSize(i) != width) h->resizeSection(i, width);
    }
}

int DataGrid::neededWidth(int column) const {
    if (column < 0 || column >= m_model->columns().size()) return 0;
    const QString field = m_model->columns()[column].field;
    if (field.isEmpty()) return 0;
    QString sample;
    switch (Schema::columnType(m_model->schemaTable(), field)) {
    case Schema::ColType::Date:
        sample = QStringLiteral("0000-00-00");
        break;
    case Schema::ColType::DateTime:
        sample = QStringLiteral("0000-00-00 00:00:00");
        break;
    default:
        break;
    }
    switch (m_model->format(field)) {
    case GridFormat::Money:
        sample = QStringLiteral("00000000.00"); // up to a hundred million
        break;
    case GridFormat::Percent:
        sample = QStringLiteral("000.00%");
        break;
    default:
        break;
    }
    int width = 0;
    if (!sample.isEmpty()) {
        // The item delegate's text margins on both sides and the grid line.
        const int margin = m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1;
        width = m_view->fontMetrics().horizontalAdvance(sample) + 2 * margin + 2;
    }
    const QString footer = m_model->footerText(field);
    // The footer cell's text inset (3 on each side) and its frame.
    if (!footer.isEmpty()) width = qMax(width, m_footer->fontMetrics().horizontalAdvance(footer) + 8);
    return width;
}

QList<GridColumn> DataGrid::columns() const {
    QList<GridColumn> out = m_model->columns();
    const QHeaderView* h = m_view->horizontalHeader();
    for (int i = 0; i < out.size(); ++i) {
        out[i].visible = !h->isSectionHidden(i);
        if (out[i].visible && m_userSized.contains(i)) out[i].width = h->sectionSize(i);
    }
    return out;
}

QList<GridColumn> DataGrid::columnsInGridOrder() const {
    const QList<GridColumn> logical = columns();
    const QHeaderView* h = m_view->horizontalHeader();
    QList<GridColumn> out;
    for (int v = 0; v < logical.size(); ++v)
        out << logical[h->logicalIndex(v)];
    return out;
}

QList<GridColumn> DataGrid::visibleColumns() const {
    QList<GridColumn> out;
    for (const GridColumn& c : columnsInGridOrder())
        if (c.visible && !c.field.isEmpty()) out << c;
    return out;
}

int DataGrid::currentRow() const {
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void DataGrid::setCurrentRow(int row) {
    if (row < 0 || row >= rowCount()) return;
    const QModelIndex i = m_model->index(row, m_view->firstShownColumn());
    m_view->showByCode(i);
    m_view->scrollTo(i);
}

int DataGrid::actingRow() {
    m_view->settle();
    return currentRow();
}

QList<int> DataGrid::selectedRows() const {
    QList<int> rows;
    for (const QModelIndex& i : m_view->selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

QVariantList DataGrid::selectedKeys() const {
    QVariantList keys;
    for (int row : selectedRows())
        keys << m_model->keyAt(row);
    return keys;
}

QList<int> DataGrid::selectedRowsInClickOrder() const {
    QList<QPair<qint64, int>> picked;
    for (int row : selectedRows())
        picked.append({m_selectedAt.value(row, std::numeric_limits<qint64>::max()), row});
    std::sort(picked.begin(), picked.end());
    QList<int> rows;
    for (const auto& p : picked)
        rows << p.second;
    return rows;
}

QVariantList DataGrid::selectedKeysInClickOrder() const {
    QVariantList keys;
    for (int row : selectedRowsInClickOrder())
        keys << m_model->keyAt(row);
    return keys;
}

bool DataGrid::actsOnEnter() const {
    return currentRow() >= 0 && isSignalConnected(QMetaMethod::fromSignal(&DataGrid::rowDoubleClicked));
}

void DataGrid::clearSelection() {
    setCurrentRow(qMax(0, currentRow()));
}

void DataGrid::sortByTitle(int column) {
    if (column < 0 || column >= m_model->columnCount()) return;
    const QString field = m_model->columns()[column].field;
    if (field.isEmpty()) return;
    const bool again = m_model->sortField().compare(field, Qt::CaseInsensitive) == 0;
    const Qt::SortOrder order =
        again && m_model->sortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    BusyCursor busy;
    try {
        m_model->setSort(field, order);
    } catch (const DbError& e) {
        busy.release();
        Msg::exception(e.message());
        return;
    }
    QHeaderView* h = m_view->horizontalHeader();
    h->setSortIndicatorShown(true);
    h->setSortIndicator(column, order);
}

void DataGrid::showFindDialog() {
    if (!m_find) m_find = new GridFindDialog(this);
    m_find->updateColumns();
    m_find->show();
    m_find->raise();
    m_find->activateWindow();
}

GridFindDialog::GridFindDialog(DataGrid* grid)
    : QDialog(grid), m_grid(grid), m_text(new QLineEdit(this)), m_column(new QComboBox(this)),
      m_whole(new QCheckBox(QStringLiteral("整个单元格匹配(&W)"), this)) {
    setObjectName(QStringLiteral("GridFindDialog"));
    setWindowTitle(QStringLiteral("查找"));
    m_text->setObjectName(QStringLiteral("EdtFind"));
    m_column->setObjectName(QStringLiteral("CmbColumn"));
    m_whole->setObjectName(QStringLiteral("ChkWhole"));
    auto* next = new QPushButton(QStringLiteral("查找下一个(&F)"), this);
    next->setObjectName(QStringLiteral("BtnFindNext"));
    next->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("关闭(&C)"), this);
    close->setObjectName(QStringLiteral("BtnClose"));
    connect(next, &QPushButton::clicked, this, &GridFindDialog::findNext);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    auto* textLabel = new QLabel(QStringLiteral("查找内容(&N)："), this);
    textLabel->setBuddy(m_text);
    auto* columnLabel = new QLabel(QStringLiteral("查找范围(&R)："), this);
    columnLabel->setBuddy(m_column);
    form->addRow(textLabel, m_text);
    form->addRow(columnLabel, m_column);
    form->addRow(QString(), m_whole);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(next);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

void GridFindDialog::updateColumns() {
    const QString field = m_column->currentData().toString();
    m_column->clear();
    m_column->addItem(QStringLiteral("全部列"), QString());
    for (const GridColumn& c : m_grid->visibleColumns())
        m_column->addItem(c.caption, c.field);
    m_column->setCurrentIndex(qMax(0, m_column->findData(field)));
}

bool GridFindDialog::findNext() {
    const QString text = m_text->text();
    if (text.isEmpty()) return false;
    int row = -1;
    try {
        const int current = m_grid->currentRow();
        const int from = current >= 0 && current == m_foundAt ? current + 1 : qMax(0, current);
        row = m_grid->model()->findRow(m_column->currentData().toString(), text, from, m_whole->isChecked());
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return false;
    }
    if (row < 0) {
        Msg::info(QStringLiteral("找不到“%1”！").arg(text));
        return false;
    }
    m_foundAt = row;
    m_grid->setCurrentRow(row);
    return true;
}
