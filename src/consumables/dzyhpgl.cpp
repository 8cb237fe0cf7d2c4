/*
 * Manages the consumable items list: a category tree on the left filters a DataGrid of dzyhp rows
 * on the right. A toolbar adds, modifies, deletes, searches, refreshes, prints, exports and
 * imports items. The list's statement is held in m_sql and m_params. showItems replaces it and
 * clears m_kept; applyQuery runs it, widened by the ids in m_kept, so items saved through the item
 * dialog stay visible. Tree changes, search and refresh all go through showItems, while delete and
 * import only refresh the grid's current query.
 */
#include "dzyhpgl.h"

#include "basedata/trees.h"
#include "consumables/dzyhpfl.h"
#include "consumables/dzyhpgl_add.h"
#include "consumables/dzyhpgl_in_excel.h"
#include "consumables/dzyhpgl_search.h"
#include "consumables/itemrules.h"
#include "core/checkright.h"
#include "core/icons.h"
#include "core/modal.h"
#include "core/msg.h"
#include "core/txn.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"
#include "register/gridlayout.h"
#include "widgets/datagrid.h"
#include "widgets/listroutines.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The unfiltered statement, used for the first load, the root node and refresh.
const QString AllItems = QStringLiteral("select * from dzyhp");
// The key under which the grid's column layout is loaded, edited and saved.
const QString LayoutKey = QStringLiteral("dzyhpgl");
// The key whose list texts caption the printed and exported list.
const QString ListKey = QStringLiteral("Tfrmdzyhpgl.DBGridEh1");
constexpr PyjmLookup CategoryLookup{BaseTable::ItemCategories, PyjmMatch::InitialsOrName};
} // namespace

Tfrmdzyhpgl::Tfrmdzyhpgl(QWidget* parent)
    : TTreeForm(CategoryLookup, QStringLiteral("输入物品分类名称或拼音简码查找"),
                QStringLiteral("物品分类栏内数值里不能出现引号，否则无法快速查找！"), parent) {
    setObjectName(QStringLiteral("frmdzyhpgl"));
    setWindowTitle(QStringLiteral("物品资料管理"));
    resize(1000, 600);

    auto* left = new QGroupBox(QStringLiteral("低值易耗品分类"), this);
    m_tree->setToolTip(QStringLiteral("鼠标右键弹出快捷菜单"));
    m_tree->setAccessibleName(QStringLiteral("低值易耗品分类"));
    m_tree->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The tree's only popup action opens the category editor.
    QAction* categories = m_tree->addAction(QStringLiteral("易耗品分类"));
    categories->setObjectName(QStringLiteral("pop_dzyhpfl"));
    connect(categories, &QAction::triggered, this, &Tfrmdzyhpgl::pop_dzyhpflClick);
    auto* searchLabel = new QLabel(QStringLiteral("物品分类"), left);
    searchLabel->setBuddy(m_search);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->addWidget(m_tree);
    leftLayout->addWidget(searchLabel);
    leftLayout->addWidget(m_search);
    left->setFixedWidth(200);

    auto* right = new QGroupBox(QStringLiteral("低值易耗品资料列表"), this);
    buildGrid();
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->addWidget(buildToolBar());
    rightLayout->addWidget(m_grid);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(left);
    layout->addWidget(right, 1);

    // Two handlers share this signal: one relists the items of the node, the other opens it.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &Tfrmdzyhpgl::TreeView1Change);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [](QTreeWidgetItem* item) {
        if (item) item->setExpanded(true);
    });
    BusyCursor busy;
    showItems(AllItems);
}

void Tfrmdzyhpgl::buildGrid() {
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->view()->setAccessibleName(QStringLiteral("低值易耗品资料列表"));
    SqlGridModel* model = m_grid->model();
    model->setSchemaTable(QStringLiteral("dzyhp"));
    model->setKeyField(QStringLiteral("id"));
    // Code, barcode, category, model, unit, stock, price, origin and stock limits are centred;
    // name and remarks keep the default alignment.
    for (const char* f : {"wpbh", "txm", "wpfl", "ggxh", "dw", "kcsl", "ysdj", "cd", "kcsx", "kcxx"})
        model->setAlignment(QLatin1String(f), Qt::AlignCenter);
    // Footers: the label under wpbh, the row count under wpmc through %1, and the stock total
    // under kcsl.
    model->setFooter(QStringLiteral("wpbh"), {FooterKind::Text, QStringLiteral("合计：")});
    model->setFooter(QStringLiteral("wpmc"), {FooterKind::Count, QStringLiteral("%1")});
    model->setFooter(QStringLiteral("kcsl"), {FooterKind::Sum, {}});
    m_grid->view()->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_grid->view()->setToolTip(QStringLiteral("双击修改，鼠标右键，可以设置表格属性！"));
    m_grid->view()->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->view()->setContextMenuPolicy(Qt::ActionsContextMenu);
    const std::tuple<const char*, QString, void (Tfrmdzyhpgl::*)()> popup[] = {
        {"pop_gridshow", QStringLiteral("设置表格列显示"), &Tfrmdzyhpgl::pop_gridshowClick},
        {"pop_gridsave", QStringLiteral("保存表格的属性"), &Tfrmdzyhpgl::pop_gridsaveClick}};
    for (const auto& [name, caption, slot] : popup) {
        QAction* a = m_grid->view()->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
    }
    connect(m_grid, &DataGrid::rowDoubleClicked, this, &Tfrmdzyhpgl::DBGridEh1DblClick);
    // The saved layout is applied after the columns and footers are set up.
    LoadGridLayout(m_grid, LayoutKey);
}

QWidget* Tfrmdzyhpgl::buildToolBar() {
    auto* bar = new QToolBar(QStringLiteral("工具栏"), this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setIconSize(QSize(20, 20));
    // Each toolbar button is created with its object name, caption, icon and slot in one call.
    const auto add = [&](const char* name, const QString& text, void (Tfrmdzyhpgl::*handler)(),
                         const char* icon) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setIcon(actionIcon(QLatin1String(icon)));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        bar->addWidget(b);
        connect(b, &QToolButton::clicked, this, handler);
    };
    add("TBtnAdd", QStringLiteral("新增(&N)"), &Tfrmdzyhpgl::TBtnAddClick, "add");
    add("TBtnModify", QStringLiteral("修改(&M)"), &Tfrmdzyhpgl::TBtnModifyClick, "modify");
    add("TBtnDelete", QStringLiteral("删除(&D)"), &Tfrmdzyhpgl::TBtnDeleteClick, "delete");
    bar->addSeparator();
    add("TBtnSearch", QStringLiteral("查找(&S)"), &Tfrmdzyhpgl::TBtnSearchClick, "search");
    add("TBtnRefresh", QStringLiteral("刷新(&R)"), &Tfrmdzyhpgl::TBtnRefreshClick, "refresh");
    add("TBtnPrint", QStringLiteral("打印(&P)"), &Tfrmdzyhpgl::TBtnPrintClick, "print");
    add("TBtnExcel", QStringLiteral("导出(&E)"), &Tfrmdzyhpgl::TBtnExcelClick, "export");
    add("TBtnInExcel", QStringLiteral("导入(&I)"), &Tfrmdzyhpgl::TBtnInExcelClick, "import");
    bar->addSeparator();
    // Closing rejects the form, as QDialog::reject does.
    add("TBtnClose", QStringLiteral("关闭(&X)"), &Tfrmdzyhpgl::reject, "close");
    keepToolBarWhole(bar);
    return bar;
}

void Tfrmdzyhpgl::showItems(const QString& sql, const QVariantList& params) {
    m_sql = sql;
    m_params = params;
    // A new statement drops the kept ids, so items kept under the previous statement leave the
    // list.
    m_kept.clear();
    applyQuery();
    // The first row becomes current after each new statement.
    m_grid->setCurrentRow(0);
}

// Items added or changed through the dialog stay on the list, also when the
// node or search in force would not list them, until the list is read anew.
void Tfrmdzyhpgl::applyQuery() {
    if (m_kept.isEmpty()) {
        m_grid->setQuery(DM->ADOC1(), m_sql, m_params);
        return;
    }
    // The kept ids follow the statement's own parameters, in the same order as the placeholders:
    // first those inside the wrapped statement, then the id list.
    QVariantList params = m_params;
    for (qint64 id : std::as_const(m_kept))
        params << id;
    // For example, with m_kept {12, 40} the list is "id in (?,?)" and the parameters are m_params
    // then 12 and 40. m_sql must yield an id column, and the result is ordered by id, whatever
    // order m_sql had.
    m_grid->setQuery(
        DM->ADOC1(),
        QStringLiteral("select * from dzyhp where id in (select id from (%1)) or id in (%2) order by id")
            .arg(m_sql, QStringLiteral("?,").repeated(int(m_kept.size())).chopped(1)),
        params);
}

void Tfrmdzyhpgl::TreeView1Change() {
    const QTreeWidgetItem* item = m_tree->currentItem();
    if (!item) return;
    BusyCursor busy;
    // The root lists every item. Any other node lists items whose wpfl equals the node's trimmed
    // text, so items of its subcategories are not listed.
    if (!item->parent())
        showItems(AllItems);
    else
        showItems(QStringLiteral("select * from dzyhp where wpfl=?"), {Text::trim(item->text(0))});
}

// The category editor; closing it rebuilds the tree, which selects the root
// again and so lists every item.
void Tfrmdzyhpgl::pop_dzyhpflClick() {
    if (!CheckRight(QStringLiteral("dzyhp_yhpfl"))) return;
    {
        // The inner scope destroys the editor before the tree is reloaded.
        Tfrmdzyhpfl editor(false, this);
        Modal::exec(&editor);
    }
    LoadTree(m_tree, BaseTable::ItemCategories);
}

void Tfrmdzyhpgl::keepSaved(Tfrmdzyhpgl_add* dialog) {
    // Connected before the dialog opens, so each save made while it is open passes through here.
    connect(dialog, &Tfrmdzyhpgl_add::saved, this, [this](qint64 id) {
        // A row the list's statement gives anyway keeps the list (and its sort) as it is.
        try {
            // An id already kept needs nothing. Otherwise the grid refreshes, and if the row is
            // now in the result nothing is kept; only when refresh fails or the row is absent is
            // the id kept and the query rebuilt.
            if (m_kept.contains(id) || (m_grid->refresh() && m_grid->model()->rowOfKey(id) >= 0)) return;
        } catch (const DbError& e) {
            Msg::exception(e.message());
            return;
        }
        m_kept.append(id);
        applyQuery();
    });
}

void Tfrmdzyhpgl::TBtnAddClick() {
    Tfrmdzyhpgl_add dialog(true, m_grid, this);
    keepSaved(&dialog);
    // The selected node, the root "所有分类" included.
    if (!isEmpty() && m_tree->currentItem()) dialog.setCategory(m_tree->currentItem()->text(0));
    Modal::exec(&dialog);
}

void Tfrmdzyhpgl::TBtnModifyClick() {
    // An empty grid is refused here; the dialog receives the grid itself.
    if (m_grid->isEmpty()) {
        Msg::info(QStringLiteral("没有要修改的低值易耗品资料！"));
        return;
    }
    Tfrmdzyhpgl_add dialog(false, m_grid, this);
    keepSaved(&dialog);
    Modal::exec(&dialog);
}

// Nothing is tested first: stock and note lines of the item stay as they are.
void Tfrmdzyhpgl::TBtnDeleteClick() {
    if (m_grid->isEmpty()) {
        Msg::info(QStringLiteral("没有要删除的低值易耗品资料！"));
        return;
    }
    // The question names the current row's code and name.
    const QString question = QStringLiteral("确实要删除低值易耗品资料〖%1〗，《%2》吗？")
                                 .arg(m_grid->currentValue(QStringLiteral("wpbh")).toString(),
                                      m_grid->currentValue(QStringLiteral("wpmc")).toString());
    if (!Msg::question(question)) return;
    try {
        // Deletes by the current row's key, the id column set in buildGrid.
        Items::deleteItem(m_grid->currentKey().toLongLong());
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    // Refresh reloads the grid's current query, so the list keeps its filter and the deleted row
    // drops out.
    m_grid->refresh();
}

// The search replaces the list's statement; the tree keeps its selection.
void Tfrmdzyhpgl::TBtnSearchClick() {
    Tfrmdzyhpgl_search search(this);
    if (Modal::exec(&search) != QDialog::Accepted) return;
    BusyCursor busy;
    // The search's statement and parameters replace the list's, and the kept ids are dropped as
    // with any new statement.
    showItems(search.sql(), search.params());
}

// Every item, whatever node is selected (the tree selection does not change).
void Tfrmdzyhpgl::TBtnRefreshClick() {
    BusyCursor busy;
    showItems(AllItems);
}

void Tfrmdzyhpgl::TBtnPrintClick() {
    // Prints the grid as it stands, captioned with the list texts under ListKey.
    PrintGridList(m_grid, listTexts(ListKey));
}

void Tfrmdzyhpgl::TBtnExcelClick() {
    ExportToExcel(m_grid, listTexts(ListKey));
}

void Tfrmdzyhpgl::TBtnInExcelClick() {
    Tfrmdzyhpgl_in_excel dialog(this);
    // The imported rows show in the list at once.
    connect(&dialog, &ExcelImportDialog::imported, m_grid, [this](int rows) {
        if (rows > 0) m_grid->refresh();
    });
    Modal::exec(&dialog);
}

void Tfrmdzyhpgl::pop_gridshowClick() {
    // Changes the grid's column layout, stored under LayoutKey.
    EditGridLayout(m_grid, LayoutKey);
}

void Tfrmdzyhpgl::pop_gridsaveClick() {
    // Saves the grid's current column layout under LayoutKey, which buildGrid loads next time.
    SaveGridLayout(m_grid, LayoutKey);
}

void Tfrmdzyhpgl::DBGridEh1DblClick(int row) {
    // A double click outside the rows gives a negative row and is ignored.
    if (row >= 0) TBtnModifyClick();
}
