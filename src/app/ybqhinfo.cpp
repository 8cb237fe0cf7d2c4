/*
 * Lists the rows of table ybqh in a read-only grid and lets the user filter, sort, add, modify and
 * delete them. A search reads the combo box (which column) and the line edit (which text) only
 * when it runs, and stores them in m_whereColumn and m_whereText. Header clicks set the sort
 * column and order. reload rebuilds the whole query from that state each time and then makes a row
 * current by its id. Adding and modifying go through Tfrmybqhinfo_add, whose saved signal passes
 * the new or changed id back to reload.
 */
#include "ybqhinfo.h"

#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"
#include "modal.h"
#include "ybqhinfo_add.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// The list's columns: the hidden key, then what the grid shows.
const char* const Columns[] = {"id", "province", "city", "tel_id", "post_id"};
// Model column 0 holds id. reload hides it, header clicks on it are refused, and rowOfId and
// currentRow read it.
constexpr int IdColumn = 0;
// Caption and pixel width of one visible column. ShownColumns[i] describes model column i+1 and
// Columns[i+1], so the two arrays must keep the same order.
struct Shown {
    const char* caption;
    int width;
};
const Shown ShownColumns[] = {{"省份", 120}, {"城市", 130}, {"区号", 80}, {"邮编", 90}};

QPushButton* addButton(QWidget* parent, QHBoxLayout* row, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Turned off so that no button becomes the dialog's default on focus and takes the Enter key
    // that the search box turns into a search.
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}
} // namespace

Tfrmybqhinfo::Tfrmybqhinfo(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmybqhinfo"));
    setWindowTitle(QStringLiteral("邮编区号查询"));

    auto* bar = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("查询条件："), this);
    m_field = new QComboBox(this);
    m_field->setObjectName(QStringLiteral("CmbTiaoJian"));
    // Combo item i is the caption of Columns[i + 1]; SearchBtnClick relies on this order to map
    // the chosen index to a column name.
    for (const Shown& c : ShownColumns)
        m_field->addItem(QString::fromUtf8(c.caption));
    label->setBuddy(m_field);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("TxtSearch"));
    m_search->setAccessibleName(QStringLiteral("查询内容"));
    bar->addWidget(label);
    bar->addWidget(m_field);
    bar->addWidget(m_search, 1);
    auto* search = addButton(this, bar, "SearchBtn", QStringLiteral("查询(&S)"));
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    auto* add = addButton(this, actions, "AddBtn", QStringLiteral("添加(&A)"));
    auto* edit = addButton(this, actions, "EditBtn", QStringLiteral("修改(&E)"));
    auto* remove = addButton(this, actions, "DeleteBtn", QStringLiteral("删除(&D)"));
    auto* exit = addButton(this, actions, "ExitBtn", QStringLiteral("退出(&X)"));

    m_model = new QSqlQueryModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setToolTip(QStringLiteral("单击列表头进行排序！"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);

    connect(search, &QPushButton::clicked, this, &Tfrmybqhinfo::SearchBtnClick);
    connect(m_search, &QLineEdit::returnPressed, this, &Tfrmybqhinfo::SearchBtnClick);
    connect(add, &QPushButton::clicked, this, &Tfrmybqhinfo::AddBtnClick);
    connect(edit, &QPushButton::clicked, this, &Tfrmybqhinfo::EditBtnClick);
    // A double-click edits the row under the cursor, because the press before it has already made
    // that row current.
    connect(m_grid, &QTableView::doubleClicked, this, &Tfrmybqhinfo::EditBtnClick);
    connect(remove, &QPushButton::clicked, this, &Tfrmybqhinfo::DeleteBtnClick);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &Tfrmybqhinfo::DBGridEh1TitleBtnClick);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_grid, 1);
    layout->addLayout(actions);
    resize(500, 420);

    // Province is the default filter column. The first reload has no condition yet and lists every
    // row ordered by id.
    m_field->setCurrentIndex(0);
    reload();
}

void Tfrmybqhinfo::reload(qint64 select) {
    QString sql = QStringLiteral("SELECT id, province, city, tel_id, post_id FROM ybqh");
    // Only names taken from Columns reach the SQL text; the typed text goes in as a bound value.
    // Backslash is declared as LIKE's escape character, so a backslash in the pattern makes the
    // next % or _ literal.
    if (!m_whereColumn.isEmpty()) sql += QStringLiteral(" WHERE %1 LIKE ? ESCAPE '\\'").arg(m_whereColumn);
    // m_sortColumn starts at -1, so rows are ordered by id until a header is clicked. id is
    // appended after a sorted column so that rows with equal values keep one fixed order across
    // reloads.
    if (m_sortColumn > IdColumn)
        sql += QStringLiteral(" ORDER BY %1 %2, id")
                   .arg(QString::fromLatin1(Columns[m_sortColumn]),
                        m_sortOrder == Qt::AscendingOrder ? QStringLiteral("ASC") : QStringLiteral("DESC"));
    else
        sql += QStringLiteral(" ORDER BY id");
    QSqlDatabase db = DM->ADOC1();
    // The model needs a scrollable query, so it is prepared here rather
    // than through Sql::exec (which runs forward-only).
    QSqlQuery q(db);
    // The connection is opened on demand, and each step runs only if the one before it succeeded.
    bool ok = (db.isOpen() || db.open()) && q.prepare(sql);
    if (ok && !m_whereColumn.isEmpty()) q.addBindValue(Text::likeContains(m_whereText));
    ok = ok && q.exec();
    if (!ok) {
        m_model->clear();
        // When prepare or exec failed, the query holds the error. When only opening the database
        // failed, the query has none, so the database's error is shown instead.
        Msg::exception(q.lastError().isValid() ? q.lastError().text() : db.lastError().text());
        return;
    }
    // Read before setQuery. The model has no columns only before the first successful load or
    // after a failed one cleared it, so widths the user changed survive later reloads.
    const bool firstLoad = m_model->columnCount() == 0;
    m_model->setQuery(std::move(q));
    for (int i = 0; i < int(std::size(ShownColumns)); ++i) {
        m_model->setHeaderData(i + 1, Qt::Horizontal, QString::fromUtf8(ShownColumns[i].caption));
        if (firstLoad) m_grid->setColumnWidth(i + 1, ShownColumns[i].width);
    }
    m_grid->setColumnHidden(IdColumn, true);
    // An id of 0, or one no longer listed, gives -1, which qMax turns into the first row. Column 1
    // is used because column 0 is hidden.
    const int row = select != 0 ? rowOfId(select) : -1;
    if (m_model->rowCount() > 0) m_grid->setCurrentIndex(m_model->index(qMax(row, 0), 1));
}

int Tfrmybqhinfo::rowOfId(qint64 id) {
    for (int r = 0;; ++r) {
        // QSqlQueryModel fetches rows in batches, so when r reaches the rows fetched so far
        // another batch is pulled before giving up. Looking for an id near the end can therefore
        // load the whole result.
        if (r >= m_model->rowCount() && m_model->canFetchMore()) m_model->fetchMore();
        if (r >= m_model->rowCount()) return -1;
        if (m_model->record(r).value(IdColumn).toLongLong() == id) return r;
    }
}

std::optional<YbqhRow> Tfrmybqhinfo::currentRow() const {
    const QModelIndex index = m_grid->currentIndex();
    if (!index.isValid()) return std::nullopt;
    const QSqlRecord r = m_model->record(index.row());
    return YbqhRow{r.value(0).toLongLong(), r.value(1).toString(), r.value(2).toString(),
                   r.value(3).toString(), r.value(4).toString()};
}

void Tfrmybqhinfo::SearchBtnClick() {
    // The combo index is offset by one past id; for example, index 1 gives "city".
    m_whereColumn = QString::fromLatin1(Columns[m_field->currentIndex() + 1]);
    m_whereText = Text::trim(m_search->text());
    reload();
}

// The dialog writes the row; the list reloads and shows it as current.
void Tfrmybqhinfo::openEditor(bool addMode, const YbqhRow& row) {
    // The dialog lives on the stack only while Modal::exec runs.
    Tfrmybqhinfo_add dialog(addMode, row, this);
    // Each saved id reloads the list with that row current.
    connect(&dialog, &Tfrmybqhinfo_add::saved, this, [this](qint64 id) { reload(id); });
    Modal::exec(&dialog);
}

void Tfrmybqhinfo::AddBtnClick() {
    openEditor(true, {});
}

void Tfrmybqhinfo::EditBtnClick() {
    const auto row = currentRow();
    if (!row) {
        Msg::info(QStringLiteral("表格内没有要修改的邮编区号数据！"));
        return;
    }
    openEditor(false, *row);
}

void Tfrmybqhinfo::DeleteBtnClick() {
    const auto row = currentRow();
    if (!row) {
        Msg::info(QStringLiteral("没有要删除的邮编区号数据！"));
        return;
    }
    if (!Msg::question(
            QStringLiteral("确实要删除【%1】省，城市为〖%2〗的记录吗？？").arg(row->province, row->city)))
        return;
    // The row after the deleted one becomes current (or the one before).
    const int at = m_grid->currentIndex().row();
    // For example, with 5 rows and row 4 current, row 3 is kept. With a single row, neighbour is
    // -1, next stays 0, and reload leaves no row current because the list is then empty.
    const int neighbour = at + 1 < m_model->rowCount() ? at + 1 : at - 1;
    // The id is read now, because after the delete and reload the row numbers shift.
    const qint64 next = neighbour >= 0 ? m_model->record(neighbour).value(IdColumn).toLongLong() : 0;
    try {
        // If the delete throws, the list is left untouched and not reloaded.
        Ybqh::remove(row->id);
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    reload(next);
}

void Tfrmybqhinfo::DBGridEh1TitleBtnClick(int column) {
    if (column <= IdColumn) return;
    // Clicking the sorted column while it is ascending switches it to descending; any other click
    // sorts ascending. For example, clicking city three times gives ascending, descending,
    // ascending.
    m_sortOrder = column == m_sortColumn && m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                              : Qt::AscendingOrder;
    m_sortColumn = column;
    m_grid->horizontalHeader()->setSortIndicatorShown(true);
    m_grid->horizontalHeader()->setSortIndicator(column, m_sortOrder);
    // The current row's id is passed on so the same record stays current after the order changes.
    reload(currentRow() ? currentRow()->id : 0);
}
