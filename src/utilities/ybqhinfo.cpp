/*
 * Shows table ybqh in a DataGrid and drives its search, add, modify and delete commands. The
 * constructor builds the condition bar, the grid and the button row, then loads every row through
 * open; the search button and Enter in the search box call open again with the chosen column and
 * text. Add and modify go through openEditor, whose dialog writes the row and signals its id so
 * the grid reloads and makes that row current. Delete removes the current row with Ybqh::remove
 * and then makes a neighbouring row current.
 */
#include "ybqhinfo.h"

#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"
#include "core/modal.h"
#include "widgets/datagrid.h"
#include "utilities/ybqhinfo_add.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// The fields the condition box offers, in its order, with their captions.
const char* const SearchFields[] = {"province", "city", "tel_id", "post_id"};
// SearchCaptions must stay index-aligned with SearchFields: the combo box is filled from the
// captions, and SearchBtnClick maps the chosen index back into SearchFields.
const char* const SearchCaptions[] = {"省份", "城市", "区号", "邮编"};

// Auto-default is off so that no focused button takes Enter; Enter in the search box is left to
// its returnPressed connection.
QPushButton* addButton(QWidget* parent, QHBoxLayout* row, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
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
    for (const char* caption : SearchCaptions)
        m_field->addItem(QString::fromUtf8(caption));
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

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    // The key field lets currentKey, keyAt and refreshAndLocate work by id; the schema table gives
    // the column types the grid uses to widen date and money columns.
    m_grid->model()->setSchemaTable(QStringLiteral("ybqh"));
    m_grid->model()->setKeyField(QStringLiteral("id"));
    m_grid->setColumns({{QStringLiteral("province"), QStringLiteral("省份"), 120},
                        {QStringLiteral("city"), QStringLiteral("城市"), 130},
                        {QStringLiteral("tel_id"), QStringLiteral("区号"), 80},
                        {QStringLiteral("post_id"), QStringLiteral("邮编"), 90}});
    m_grid->view()->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->view()->setToolTip(QStringLiteral("单击列表头进行排序！"));

    connect(search, &QPushButton::clicked, this, &Tfrmybqhinfo::SearchBtnClick);
    connect(m_search, &QLineEdit::returnPressed, this, &Tfrmybqhinfo::SearchBtnClick);
    connect(add, &QPushButton::clicked, this, &Tfrmybqhinfo::AddBtnClick);
    connect(edit, &QPushButton::clicked, this, &Tfrmybqhinfo::EditBtnClick);
    // With this signal connected, Enter on a grid row also opens the editor, because the grid acts
    // on Enter only where rowDoubleClicked has a receiver.
    connect(m_grid, &DataGrid::rowDoubleClicked, this, &Tfrmybqhinfo::EditBtnClick);
    connect(remove, &QPushButton::clicked, this, &Tfrmybqhinfo::DeleteBtnClick);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_grid, 1);
    layout->addLayout(actions);
    resize(500, 420);

    m_field->setCurrentIndex(0);
    // An empty column loads every row ordered by id, with the first row current.
    open(QString(), QString());
}

void Tfrmybqhinfo::open(const QString& column, const QString& text) {
    QString sql = QStringLiteral("SELECT id, province, city, tel_id, post_id FROM ybqh");
    QVariantList params;
    if (!column.isEmpty()) {
        // The column name is pasted into the SQL text, so it comes only from SearchFields; the
        // typed text is a bound parameter that Text::likeContains turns into a contains pattern,
        // with backslash as the LIKE escape.
        sql += QStringLiteral(" WHERE %1 LIKE ? ESCAPE '\\'").arg(column);
        params << Text::likeContains(text);
    }
    sql += QStringLiteral(" ORDER BY id");
    // When the query fails, setQuery has already shown the error and returns false, so no row is
    // made current.
    if (m_grid->setQuery(DM->ADOC1(), sql, params)) m_grid->setCurrentRow(0);
}

std::optional<YbqhRow> Tfrmybqhinfo::currentRow() const {
    const int row = m_grid->currentRow();
    // A negative current row means the list is empty or has no current row.
    if (row < 0) return std::nullopt;
    const auto text = [&](const char* field) {
        return m_grid->value(row, QString::fromLatin1(field)).toString();
    };
    return YbqhRow{m_grid->currentKey().toLongLong(), text("province"), text("city"), text("tel_id"),
                   text("post_id")};
}

void Tfrmybqhinfo::SearchBtnClick() {
    // The combo box's index selects the field name; the search text is trimmed before it is
    // matched.
    open(QString::fromLatin1(SearchFields[m_field->currentIndex()]), Text::trim(m_search->text()));
}

// The dialog writes the row; the list reloads and shows it as current.
void Tfrmybqhinfo::openEditor(bool addMode, const YbqhRow& row) {
    // The dialog lives on the stack until Modal::exec returns. In add mode several saves can
    // happen before it closes, and each one reloads the list onto the new row.
    Tfrmybqhinfo_add dialog(addMode, row, this);
    connect(&dialog, &Tfrmybqhinfo_add::saved, this, [this](qint64 id) { m_grid->refreshAndLocate(id); });
    Modal::exec(&dialog);
}

void Tfrmybqhinfo::AddBtnClick() {
    // An empty YbqhRow has id 0, which marks an unsaved row.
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
    const int at = m_grid->currentRow();
    // The neighbour's key is read before the delete, while rows still have their old positions.
    // With 5 rows, current row 4 (the last) gives neighbour 3, and current row 2 gives 3.
    const int neighbour = at + 1 < m_grid->rowCount() ? at + 1 : at - 1;
    const QVariant next = m_grid->model()->keyAt(neighbour);
    try {
        Ybqh::remove(row->id);
    } catch (const DbError& e) {
        // On a database error the list is not reloaded and the deleted row stays current.
        Msg::exception(e.message());
        return;
    }
    // Reloads, then makes the neighbour current by its key.
    m_grid->refreshAndLocate(next);
}
