/*
 * Builds a record list window from a RecordQueryConfig: a toolbar, a read-only grid over
 * config.select, and a context menu for the column layout. The constructor then calls FormShow to
 * load the stored layout and the whole list. Each action works on the grid's current row or on its
 * current statement. Behaviour specific to a list comes from config fields and from callbacks set
 * after construction: setModifyDialog for 修改 and setSearch for 查找, which stays disabled until a
 * search is set. insertButton and removeModify find the toolbar by its objectName "ToolBar1", so
 * that name must stay as set here.
 */
#include "recordquery.h"

#include "basedata/listgrid.h"
#include "core/checkright.h"
#include "core/icons.h"
#include "core/msg.h"
#include "core/txn.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "register/gridlayout.h"
#include "reports/printtemplate.h"
#include "reports/reportdata.h"
#include "widgets/datagrid.h"
#include "widgets/listroutines.h"

#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TRecordQueryForm::TRecordQueryForm(const RecordQueryConfig& config, QWidget* parent)
    : QDialog(parent), m_config(config), m_grid(new DataGrid(this)) {
    setObjectName(config.objectName);
    setWindowTitle(config.caption);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    resize(1000, 600);

    auto* bar = new QToolBar(QStringLiteral("工具栏"), this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setIconSize(QSize(20, 20));
    m_search = addListButton(bar, QStringLiteral("TBtnSearch"), QStringLiteral("查找(&S)"),
                             QStringLiteral("search"));
    // Enabled only by setSearch when a search window is provided.
    m_search->setEnabled(false);
    connect(m_search, &QToolButton::clicked, this, &TRecordQueryForm::TBtnSearchClick);
    // 全部 reuses FormShow, so the layout is reloaded and any search condition is dropped.
    connect(addListButton(bar, QStringLiteral("TBtnRefresh"), QStringLiteral("全部(&A)"),
                          QStringLiteral("refresh")),
            &QToolButton::clicked, this, &TRecordQueryForm::FormShow);
    connect(addListButton(bar, QStringLiteral("TBtnModify"), QStringLiteral("修改(&M)"),
                          QStringLiteral("modify")),
            &QToolButton::clicked, this, &TRecordQueryForm::TBtnModifyClick);
    connect(addListButton(bar, QStringLiteral("TBtnDelete"), QStringLiteral("删除(&D)"),
                          QStringLiteral("delete")),
            &QToolButton::clicked, this, &TRecordQueryForm::TBtnDeleteClick);
    bar->addSeparator();
    connect(addListButton(bar, QStringLiteral("TBtnExport"), QStringLiteral("导出Excel(&E)"),
                          QStringLiteral("export")),
            &QToolButton::clicked, this, &TRecordQueryForm::TBtnExportClick);

    // 打印: the list printout, then the vouchers.
    QToolButton* print =
        addListButton(bar, QStringLiteral("TBtnPrint"), QStringLiteral("打印(&P)"), QStringLiteral("print"));
    // The menu is parented to its button, which owns it.
    auto* printMenu = new QMenu(print);
    printMenu->setObjectName(QStringLiteral("PopupMenu_Print"));
    QAction* list = printMenu->addAction(config.printListCaption);
    list->setObjectName(config.printListAction);
    connect(list, &QAction::triggered, this, &TRecordQueryForm::printList);
    printMenu->addSeparator();
    for (int i = 0; i < config.vouchers.size(); ++i) {
        QAction* a = printMenu->addAction(config.vouchers[i].caption);
        a->setObjectName(config.vouchers[i].action);
        // The index is captured by value; the voucher itself is read from config at click time.
        connect(a, &QAction::triggered, this, [this, i] { printVoucher(i); });
    }
    print->setMenu(printMenu);
    print->setPopupMode(QToolButton::InstantPopup);

    // 报表设计: a menu when there are several templates.
    QToolButton* designer = addListButton(bar, QStringLiteral("TBtnDesigner"), QStringLiteral("报表设计(&G)"),
                                          QStringLiteral("design"));
    designer->setToolTip(QStringLiteral("点击设计打印报表"));
    // Any other count of designers, including none, gets a popup menu instead of a direct action.
    if (config.designers.size() == 1) {
        connect(designer, &QToolButton::clicked, this, [this] { design(0); });
    } else {
        auto* designMenu = new QMenu(designer);
        designMenu->setObjectName(QStringLiteral("PopupMenu_Designer"));
        for (int i = 0; i < config.designers.size(); ++i) {
            QAction* a = designMenu->addAction(config.designers[i].caption);
            a->setObjectName(config.designers[i].action);
            connect(a, &QAction::triggered, this, [this, i] { design(i); });
        }
        designer->setMenu(designMenu);
        designer->setPopupMode(QToolButton::InstantPopup);
    }
    bar->addSeparator();
    connect(
        addListButton(bar, QStringLiteral("TBtnClose"), QStringLiteral("关闭(&X)"), QStringLiteral("close")),
        &QToolButton::clicked, this, &QDialog::reject);
    keepToolBarWhole(bar);

    // The grid: read only, whole rows, title sort, find, one footer row.
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    SqlGridModel* m = m_grid->model();
    // The key field `id` is what currentKey returns, for example to the default delete.
    m->setSchemaTable(config.recordTable);
    m->setKeyField(QStringLiteral("id"));
    for (auto it = config.formats.cbegin(); it != config.formats.cend(); ++it)
        m->setFormat(it.key(), it.value());
    for (auto it = config.footers.cbegin(); it != config.footers.cend(); ++it)
        m->setFooter(it.key(), it.value());
    m_grid->view()->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->view()->setToolTip(QStringLiteral("双击修改；鼠标右键，可以设置表格属性！"));
    // A title without a title button does not sort.
    QHeaderView* header = m_grid->view()->horizontalHeader();
    // Replaces a direct title-click sort with one that first checks the unsortable field set.
    disconnect(header, &QHeaderView::sectionClicked, m_grid, &DataGrid::sortByTitle);
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        const QList<GridColumn>& columns = m_grid->model()->columns();
        // Guards the index against the model's column list before reading its field name.
        if (column >= 0 && column < columns.size() && m_config.unsortable.contains(columns[column].field))
            return;
        m_grid->sortByTitle(column);
    });
    // A double click takes the same path as 修改, including the empty and right checks; removeModify
    // drops this connection.
    connect(m_grid, &DataGrid::rowDoubleClicked, this, &TRecordQueryForm::TBtnModifyClick);

    auto* popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* show = popup->addAction(QStringLiteral("设置表格列显示"));
    show->setObjectName(QStringLiteral("pop_gridshow"));
    connect(show, &QAction::triggered, this, &TRecordQueryForm::pop_gridshowClick);
    QAction* save = popup->addAction(QStringLiteral("保存表格的属性"));
    save->setObjectName(QStringLiteral("pop_gridsave"));
    connect(save, &QAction::triggered, this, &TRecordQueryForm::pop_gridsaveClick);
    m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The request position is in viewport coordinates, so it is mapped from the viewport to place
    // the menu.
    connect(m_grid->view(), &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint& pos) { popup->popup(m_grid->view()->viewport()->mapToGlobal(pos)); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(bar);
    layout->addWidget(m_grid, 1);
    // Runs last, after the model's table, key, formats and footers are set, so the first query
    // uses them.
    FormShow();
}

QString TRecordQueryForm::listKey() const {
    // Key for the texts used by the Excel export and the list printout, e.g. objectName "X" gives
    // "X.DBGridEh1".
    return m_config.objectName + QStringLiteral(".DBGridEh1");
}

void TRecordQueryForm::setSearch(std::function<std::optional<RecordFilter>(QWidget*)> search) {
    m_searchWindow = std::move(search);
    m_search->setEnabled(bool(m_searchWindow));
}

bool TRecordQueryForm::applyFilter(const RecordFilter& filter) {
    QString sql = m_config.select;
    // Appended with AND, so config.select must already end in a WHERE clause. The parentheses keep
    // a condition such as "a=? OR b=?" from loosening the join: "… AND (a=? OR b=?)".
    if (!filter.condition.isEmpty()) sql += QStringLiteral(" AND (") + filter.condition + QLatin1Char(')');
    // Shows the busy cursor for the scope of the query.
    BusyCursor busy;
    // In the list's order from the first reading: the first screen comes
    // from the order's index, with no key order to read.
    return m_grid->setQuery(DM->ADOC1(), sql, filter.params, m_config.orderField, Qt::AscendingOrder);
}

QToolButton* TRecordQueryForm::insertButton(const QString& before, const QString& name,
                                            const QString& caption, const QString& icon,
                                            const QString& hint) {
    auto* bar = findChild<QToolBar*>(QStringLiteral("ToolBar1"));
    auto* b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setIcon(actionIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    QAction* at = nullptr;
    for (QAction* a : bar->actions())
        if (bar->widgetForAction(a) && bar->widgetForAction(a)->objectName() == before) at = a;
    bar->insertWidget(at, b);
    keepToolBarWhole(bar);
    return b;
}

void TRecordQueryForm::removeModify() {
    auto* bar = findChild<QToolBar*>(QStringLiteral("ToolBar1"));
    for (QAction* a : bar->actions())
        if (bar->widgetForAction(a) && bar->widgetForAction(a)->objectName() == QLatin1String("TBtnModify"))
            a->setVisible(false);
    // Removes every connection from rowDoubleClicked to this form, including the one made in the
    // constructor.
    disconnect(m_grid, &DataGrid::rowDoubleClicked, this, nullptr);
    m_grid->view()->setToolTip(QStringLiteral("鼠标右键，可以设置表格属性！"));
}

void TRecordQueryForm::FormShow() {
    LoadGridLayout(m_grid, m_config.layoutKey);
    // Selects the first row only when the query succeeded and returned rows.
    if (applyFilter({}) && !m_grid->isEmpty()) m_grid->setCurrentRow(0);
}

void TRecordQueryForm::TBtnSearchClick() {
    if (!m_searchWindow) return;
    // A cancelled search (nullopt) leaves the current list unchanged.
    if (const auto filter = m_searchWindow(this)) applyFilter(*filter);
}

void TRecordQueryForm::TBtnModifyClick() {
    if (m_grid->isEmpty()) {
        Msg::info(m_config.modifyEmpty);
        return;
    }
    // The empty check comes first, so an empty list shows its message without asking for the
    // right.
    if (!CheckRight(m_config.modifyRight)) return;
    // Without a current row the first row is chosen, so the modify dialog always has a row. If no
    // dialog was set, nothing opens.
    if (m_grid->currentRow() < 0) m_grid->setCurrentRow(0);
    if (m_modify) m_modify(this);
}

void TRecordQueryForm::TBtnDeleteClick() {
    if (m_grid->isEmpty()) {
        Msg::info(m_config.deleteEmpty);
        return;
    }
    if (m_grid->currentRow() < 0) m_grid->setCurrentRow(0);
    if (!Msg::question(m_config.deleteQuestion(m_grid))) return;
    const bool deleted = RunTransaction([this] {
        if (m_config.deleteRows) {
            m_config.deleteRows(m_grid);
            return;
        }
        // The default delete matches both the asset number and the row `id` of the current row.
        Sql::exec(
            DM->ADOC1(),
            QStringLiteral("DELETE FROM %1 WHERE zcbh=? AND id=?").arg(Sql::ident(m_config.recordTable)),
            {m_grid->currentValue(QStringLiteral("zcbh")), m_grid->currentKey()});
    });
    // On failure the list is left as it was, not reloaded.
    if (!deleted) return;
    // The whole list again: a search in force is dropped.
    FormShow();
}

void TRecordQueryForm::TBtnExportClick() {
    ExportToExcel(m_grid, listTexts(listKey()));
}

void TRecordQueryForm::printList() {
    PrintGridList(m_grid, listTexts(listKey()));
}

void TRecordQueryForm::printVoucher(int index) {
    const RecordVoucher& v = m_config.vouchers.at(index);
    // Every listed row, in the list's order (after a search: its result).
    SqlGridModel* m = m_grid->model();
    // The statement and its bound values are copied now and captured by value, so the voucher data
    // is the same query, search included, that the grid shows.
    const QString sql = m->orderedSql();
    const QVariantList params = m->params();
    const QStringList money = m_config.moneyTables;
    PrintFromTemplate p(v.templateName);
    p.check([this] {
        // Returning false after the message keeps an empty list from printing.
        if (!m_grid->isEmpty()) return true;
        Msg::info(m_config.voucherEmpty);
        return false;
    });
    p.checkTemplate();
    if (v.busyCursor) p.busyCursor();
    p.fillName()
        .source(QStringLiteral("RMDBDataSet1"),
                [sql, params, money] {
                    // The source lambda opens a new data source over the main connection each time
                    // it is called.
                    return std::make_shared<QueryDataSource>(DM->ADOC1(), sql, params, money);
                })
        .run();
}

void TRecordQueryForm::design(int index) {
    const RecordDesigner& d = m_config.designers.at(index);
    // The designer's right is passed along with the template name.
    DesignTemplate(d.templateName, d.right);
}

void TRecordQueryForm::pop_gridshowClick() {
    // Uses the same layoutKey that FormShow loads from.
    EditGridLayout(m_grid, m_config.layoutKey);
}

void TRecordQueryForm::pop_gridsaveClick() {
    // What is saved here is what the next FormShow loads.
    SaveGridLayout(m_grid, m_config.layoutKey);
}
