/*
 * Manages departments in a tree on the left and the staff table bgry in a grid on the right, in
 * one dialog that also works as a picker. Choosing a tree node reloads the grid through showStaff.
 * Every action that changes data first checks a right with CheckRight, then refreshes the grid or
 * edits the tree. In picker mode the choice button is enabled, a double-click chooses instead of
 * modifying, and the chosen name is kept for ChooseCustodian to read after the modal loop. Print
 * and report design go through hooks held in one function-local static, which SetStaffListPrinting
 * fills.
 */
#include "bmygzl.h"

#include "basedata/bmygzl_add.h"
#include "basedata/bmygzl_addbm.h"
#include "basedata/bmygzl_in_excel.h"
#include "basedata/bmygzl_search.h"
#include "basedata/trees.h"
#include "core/checkright.h"
#include "core/icons.h"
#include "core/modal.h"
#include "core/msg.h"
#include "core/share.h"
#include "core/txn.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"
#include "widgets/datagrid.h"
#include "widgets/exportgrid.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Used at start-up, for the tree's root and by refresh; it takes no parameters.
const QString AllStaff = QStringLiteral("select * from bgry");

// Empty until SetStaffListPrinting is called. The print and design buttons test each hook and do
// nothing while it is unset.
StaffListPrinting& printing() {
    static StaffListPrinting p;
    return p;
}

// Draws people who have left in red in every column, and 是否离职 as a check box.
class StaffDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    // Both Text and HighlightedText turn red, so a person who has left stays red while selected.
    // The static_cast requires the view's model to be a SqlGridModel, as buildGrid sets up. A
    // column index outside columns() yields an empty field and so no check box.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const auto* model = static_cast<const SqlGridModel*>(index.model());
        if (model->value(index.row(), QStringLiteral("sflz")).toBool()) {
            option->palette.setColor(QPalette::Text, Qt::red);
            option->palette.setColor(QPalette::HighlightedText, Qt::red);
        }
        if (model->columns().value(index.column()).field == QLatin1String("sflz")) {
            option->features |= QStyleOptionViewItem::HasCheckIndicator;
            option->checkState =
                model->value(index.row(), QStringLiteral("sflz")).toBool() ? Qt::Checked : Qt::Unchecked;
            // The text is cleared so that only the check box shows, not the stored value.
            option->text.clear();
        }
    }
};

QPushButton* deptButton(const QString& name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}
} // namespace

Tfrmbmygzl::Tfrmbmygzl(bool picker, QWidget* parent)
    : TTreeForm(Pyjm::Department, QStringLiteral("输入部门名称或名称拼音简码查找"),
                QStringLiteral("部门栏内数值里不能出现引号，否则无法快速定位！"), parent),
      m_picker(picker) {
    setObjectName(QStringLiteral("frmbmygzl"));
    setWindowTitle(QStringLiteral("部门及保管人员管理"));
    resize(1000, 600);

    auto* left = new QGroupBox(QStringLiteral("部门列表"), this);
    m_tree->setToolTip(QStringLiteral("鼠标右键弹出快递菜单"));
    auto* searchLabel = new QLabel(QStringLiteral("部门名称："), left);
    searchLabel->setBuddy(m_search);
    QPushButton* add = deptButton(QStringLiteral("BtnAddDept"), QStringLiteral("新增部门"), left);
    QPushButton* edit = deptButton(QStringLiteral("BtnEditDept"), QStringLiteral("修改部门"), left);
    QPushButton* remove = deptButton(QStringLiteral("BtnDeleteDept"), QStringLiteral("删除部门"), left);
    connect(add, &QPushButton::clicked, this, &Tfrmbmygzl::BtnAddDeptClick);
    connect(edit, &QPushButton::clicked, this, &Tfrmbmygzl::BtnEditDeptClick);
    connect(remove, &QPushButton::clicked, this, &Tfrmbmygzl::BtnDeleteDeptClick);
    // The context menu holds one action per department button, and each action clicks its button.
    // Right-click therefore goes through the same handlers and rights checks.
    m_tree->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (QPushButton* b : {add, edit, remove}) {
        auto* action = new QAction(b->text(), m_tree);
        connect(action, &QAction::triggered, b, &QPushButton::click);
        m_tree->addAction(action);
    }
    auto* search = new QHBoxLayout;
    search->addWidget(searchLabel);
    search->addWidget(m_search);
    auto* deptButtons = new QHBoxLayout;
    deptButtons->addWidget(add);
    deptButtons->addWidget(edit);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->addWidget(m_tree);
    leftLayout->addLayout(search);
    leftLayout->addLayout(deptButtons);
    leftLayout->addWidget(remove);

    auto* right = new QGroupBox(QStringLiteral("保管人员资料列表"), this);
    auto* leftNote = new QLabel(QStringLiteral("(红色表示的员工已离职)"), right);
    leftNote->setStyleSheet(QStringLiteral("color: red"));
    buildGrid();
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->addWidget(leftNote);
    rightLayout->addWidget(buildToolBar());
    rightLayout->addWidget(m_grid);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(left);
    layout->addWidget(right, 1);

    // Both connections run on every change: the first reloads the staff list, the second expands
    // the new current item. The lambda takes only the signal's first argument.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &Tfrmbmygzl::TreeView1Change);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [](QTreeWidgetItem* item) {
        if (item) item->setExpanded(true);
    });

    // The busy cursor lasts until the constructor returns, covering the first load of every staff
    // row.
    BusyCursor busy;
    showStaff(AllStaff);
    // m_choice exists only after buildToolBar, called above. Its enabled state is what
    // DBGridEh1DblClick uses to tell picker mode apart.
    m_choice->setEnabled(picker);
    m_grid->view()->setToolTip(picker ? QStringLiteral("双击选取人员资料！")
                                      : QStringLiteral("双击修改人员资料！"));
    if (picker) m_grid->view()->setFocus();
}

// Looks up the trimmed name by exact match on ygxm and moves the grid to that person's id. An
// empty name or a name with no match leaves the current row as it is; a database error is shown as
// a message.
void Tfrmbmygzl::startOn(const QString& name) {
    const QString typed = Text::trim(name);
    if (typed.isEmpty()) return;
    try {
        const QVariant id =
            Sql::scalar(DM->ADOC1(), QStringLiteral("SELECT id FROM bgry WHERE ygxm=?"), {typed});
        if (id.isValid()) m_grid->locate(id);
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
}

void Tfrmbmygzl::buildGrid() {
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    SqlGridModel* model = m_grid->model();
    // The schema table and key field are what let currentKey and locate work with bgry ids.
    model->setSchemaTable(QStringLiteral("bgry"));
    model->setKeyField(QStringLiteral("id"));
    m_grid->setColumns({{QStringLiteral("ygbh"), QStringLiteral("编号")},
                        {QStringLiteral("ygxm"), QStringLiteral("姓名")},
                        {QStringLiteral("xb"), QStringLiteral("性别"), 50},
                        {QStringLiteral("bmmc"), QStringLiteral("工作部门"), 100},
                        {QStringLiteral("lysj"), QStringLiteral("录用时间")},
                        {QStringLiteral("sfzh"), QStringLiteral("身份证号"), 140},
                        {QStringLiteral("lxdh"), QStringLiteral("联系电话"), 100},
                        {QStringLiteral("sj"), QStringLiteral("手机"), 100},
                        {QStringLiteral("lxdz"), QStringLiteral("联系地址"), 160},
                        {QStringLiteral("sflz"), QStringLiteral("是否离职"), 60},
                        {QStringLiteral("lzsj"), QStringLiteral("离职时间")},
                        {QStringLiteral("bz"), QStringLiteral("备注"), 160}});
    for (const char* f : {"ygbh", "ygxm", "xb", "bmmc", "lysj", "sflz", "lzsj"})
        model->setAlignment(QLatin1String(f), Qt::AlignCenter);
    model->setFormat(QStringLiteral("ygbh"), GridFormat::Text);
    // Footers: a caption under ygbh, and the row count under ygxm, put into %1.
    model->setFooter(QStringLiteral("ygbh"), {FooterKind::Text, QStringLiteral("人数合计：")});
    model->setFooter(QStringLiteral("ygxm"), {FooterKind::Count, QStringLiteral("%1")});
    m_grid->view()->setItemDelegate(new StaffDelegate(m_grid->view()));
    m_grid->view()->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(m_grid, &DataGrid::rowDoubleClicked, this, &Tfrmbmygzl::DBGridEh1DblClick);
}

QWidget* Tfrmbmygzl::buildToolBar() {
    auto* bar = new QToolBar(QStringLiteral("工具栏"), this);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Each button gets its name, text, icon and handler. The button is returned so a caller can
    // add a tooltip or keep it, as m_choice does.
    const auto add = [&](const char* name, const QString& text, void (Tfrmbmygzl::*handler)(),
                         const char* icon) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setIcon(actionIcon(QLatin1String(icon)));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        bar->addWidget(b);
        connect(b, &QToolButton::clicked, this, handler);
        return b;
    };
    add("TBtnAdd", QStringLiteral("新增(&N)"), &Tfrmbmygzl::TBtnAddClick, "add");
    add("TBtnModify", QStringLiteral("修改(&M)"), &Tfrmbmygzl::TBtnModifyClick, "modify");
    add("TBtnDelete", QStringLiteral("删除(&D)"), &Tfrmbmygzl::TBtnDeleteClick, "delete");
    bar->addSeparator();
    add("TBtnSearch", QStringLiteral("查找(&S)"), &Tfrmbmygzl::TBtnSearchClick, "search");
    add("TBtnRefresh", QStringLiteral("刷新(&R)"), &Tfrmbmygzl::TBtnRefreshClick, "refresh");
    add("TBtnPrint", QStringLiteral("打印(&P)"), &Tfrmbmygzl::TBtnPrintClick, "print");
    add("TBtnReportDesgin", QStringLiteral("报表设计"), &Tfrmbmygzl::TBtnReportDesginClick, "design")
        ->setToolTip(QStringLiteral("点击设计保管人员报表"));
    add("TBtnExcel", QStringLiteral("导出(&E)"), &Tfrmbmygzl::TBtnExcelClick, "export");
    add("TBtnInExcel", QStringLiteral("导入(&I)"), &Tfrmbmygzl::TBtnInExcelClick, "import");
    bar->addSeparator();
    m_choice = add("TBtnChoice", QStringLiteral("选择(&C)"), &Tfrmbmygzl::TBtnChoiceClick, "choose");
    m_choice->setToolTip(QStringLiteral("选择保管人员"));
    bar->addSeparator();
    // Closing is a reject, so a picker closed this way leaves m_chosen unset.
    add("TBtnClose", QStringLiteral("关闭(&X)"), &Tfrmbmygzl::reject, "close");
    keepToolBarWhole(bar);
    return bar;
}

// Every list change goes through here: the grid runs the query with its parameters, then the first
// row becomes current.
void Tfrmbmygzl::showStaff(const QString& sql, const QVariantList& params) {
    m_grid->setQuery(DM->ADOC1(), sql, params);
    m_grid->setCurrentRow(0);
}

// The root lists every person; a department only its own staff, not those of
// its sub-departments.
void Tfrmbmygzl::TreeView1Change() {
    const QTreeWidgetItem* item = m_tree->currentItem();
    if (!item) return;
    BusyCursor busy;
    // A node without a parent is the root. Otherwise the trimmed department name is bound as the
    // query's only parameter.
    if (!item->parent())
        showStaff(AllStaff);
    else
        showStaff(QStringLiteral("select * from bgry where bmmc=?"), {Text::trim(item->text(0))});
}

void Tfrmbmygzl::BtnAddDeptClick() {
    // The right is checked first. With no current item, the dialog gets an empty parent name and
    // nullptr is passed on to AddTreeNode.
    if (!CheckRight(QStringLiteral("base_bmyg_addbm"))) return;
    QTreeWidgetItem* parentNode = m_tree->currentItem();
    Tfrmbmygzl_addbm dialog(parentNode ? parentNode->text(0) : QString(), {}, this);
    if (Modal::exec(&dialog) != QDialog::Accepted) return;
    AddTreeNode(m_tree, parentNode, dialog.savedName());
}

// The selected department for a rename or delete; the empty tree and the root
// are refused with the given messages.
QTreeWidgetItem* Tfrmbmygzl::departmentForChange(const QString& emptyMessage, const QString& rootMessage) {
    if (isEmpty()) {
        Msg::info(emptyMessage);
        return nullptr;
    }
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item || isRoot(item)) {
        Msg::error(rootMessage);
        return nullptr;
    }
    return item;
}

void Tfrmbmygzl::BtnEditDeptClick() {
    QTreeWidgetItem* item = departmentForChange(QStringLiteral("没有要修改的部门名称！"),
                                                QStringLiteral("【部门列表】为系统默认，不能被修改！"));
    // The department is checked before the right, so the empty-tree and root messages appear even
    // without the right.
    if (!item || !CheckRight(QStringLiteral("base_bmyg_editbm"))) return;
    Session().SelectedKey = item->text(0);
    Tfrmbmygzl_addbm dialog(item->parent() ? item->parent()->text(0) : QString(), item->text(0), this);
    if (Modal::exec(&dialog) != QDialog::Accepted) return;
    // Still the old name, since the item's text changes only on the next line.
    const QString oldName = item->text(0);
    // Once renamed, a list filtered by this department has the old name as its only parameter, so
    // it is rerun through TreeView1Change with the new text; any other list is just refreshed.
    item->setText(0, dialog.savedName());
    // The staff of the department now carry the new name: show it at once,
    // and keep listing the department when the list showed it.
    if (m_grid->model()->params() == QVariantList{oldName})
        TreeView1Change();
    else
        m_grid->refresh();
}

void Tfrmbmygzl::BtnDeleteDeptClick() {
    QTreeWidgetItem* item = departmentForChange(QStringLiteral("没有要删除的部门数据！"),
                                                QStringLiteral("【部门列表】为系统默认，不能被删除！"));
    if (!item || !CheckRight(QStringLiteral("base_bmyg_deletebm"))) return;
    // A department that still has sub-departments is refused, so only a leaf can be deleted.
    if (item->childCount() > 0) {
        Msg::error(QStringLiteral("准备删除的部门下还有子部门，不能被删除！"));
        return;
    }
    const QString name = item->text(0);
    if (!Msg::question(QStringLiteral("确实要删除部门【%1】吗？").arg(name))) return;
    try {
        // Only the bmfl row is deleted; staff rows in bgry that name the department are left as
        // they are.
        Sql::exec(DM->ADOC1(), QStringLiteral("delete from bmfl where bm_name=?"), {name});
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    // The tree item is removed only after the database delete succeeded.
    delete item;
}

// Shows the message and returns true when the grid has no rows, so the caller stops.
bool Tfrmbmygzl::listIsEmpty(const QString& message) const {
    if (!m_grid->isEmpty()) return false;
    Msg::info(message);
    return true;
}

void Tfrmbmygzl::TBtnAddClick() {
    if (!CheckRight(QStringLiteral("base_bmyg_addyg"))) return;
    Tfrmbmygzl_add dialog(true, m_grid, this);
    const QTreeWidgetItem* item = m_tree->currentItem();
    // An empty tree presets the root department's name, and a selected non-root department presets
    // its own name. With the root or no item selected, nothing is preset.
    if (isEmpty())
        dialog.setDepartment(baseTableInfo(BaseTable::Departments).rootName);
    else if (item && !isRoot(item))
        dialog.setDepartment(item->text(0));
    Modal::exec(&dialog);
}

void Tfrmbmygzl::TBtnModifyClick() {
    // The empty-list message comes before the rights check.
    if (listIsEmpty(QStringLiteral("没有要修改的保管人员资料！"))) return;
    if (!CheckRight(QStringLiteral("base_bmyg_edityg"))) return;
    Tfrmbmygzl_add dialog(false, m_grid, this);
    Modal::exec(&dialog);
}

void Tfrmbmygzl::TBtnDeleteClick() {
    if (listIsEmpty(QStringLiteral("没有要删除的保管人员资料！"))) return;
    if (!CheckRight(QStringLiteral("base_bmyg_deleteyg"))) return;
    const QString question = QStringLiteral("确实要删除保管人员〖%1〗，《%2》吗？")
                                 .arg(m_grid->currentValue(QStringLiteral("ygbh")).toString(),
                                      m_grid->currentValue(QStringLiteral("ygxm")).toString());
    if (!Msg::question(question)) return;
    try {
        // Deletes by the grid's key field id, set in buildGrid, not by the number or name shown in
        // the question.
        Sql::exec(DM->ADOC1(), QStringLiteral("delete from bgry where id=?"), {m_grid->currentKey()});
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    m_grid->refresh();
}

void Tfrmbmygzl::TBtnSearchClick() {
    Tfrmbmygzl_search search(this);
    // The search dialog supplies both the SQL and its parameters; cancelling leaves the list as it
    // is.
    if (Modal::exec(&search) != QDialog::Accepted) return;
    BusyCursor busy;
    showStaff(search.sql(), search.params());
}

void Tfrmbmygzl::TBtnRefreshClick() {
    BusyCursor busy;
    showStaff(AllStaff);
}

void Tfrmbmygzl::TBtnPrintClick() {
    if (listIsEmpty(QStringLiteral("表格内没有要打印的保管人员资料！"))) return;
    if (printing().print) printing().print(m_grid);
}

void Tfrmbmygzl::TBtnReportDesginClick() {
    if (printing().design) printing().design();
}

void Tfrmbmygzl::TBtnExcelClick() {
    if (listIsEmpty(QStringLiteral("表格内没有要导出的保管人员资料！"))) return;
    BusyCursor busy;
    TDBGridToExcel exporter(this);
    try {
        exporter.ExportGrid(m_grid);
    } catch (const DbError& e) {
        // The cursor is restored before the message so the message is not shown under the busy
        // cursor; BusyCursor still ends at scope exit.
        RestoreCursor();
        Msg::exception(e.reason());
    }
}

void Tfrmbmygzl::TBtnInExcelClick() {
    if (!CheckRight(QStringLiteral("base_bmyg_inexcel"))) return;
    Tfrmbmygzl_in_excel dialog(this);
    // The imported rows show in the list at once.
    connect(&dialog, &ExcelImportDialog::imported, m_grid, [this] { m_grid->refresh(); });
    Modal::exec(&dialog);
}

void Tfrmbmygzl::TBtnChoiceClick() {
    if (listIsEmpty(QStringLiteral("表格内没有可以选择的人员资料！"))) return;
    // The name, not the id, is what ChooseCustodian hands back.
    m_chosen = m_grid->currentValue(QStringLiteral("ygxm")).toString();
    accept();
}

void Tfrmbmygzl::DBGridEh1DblClick(int row) {
    // A negative row is ignored. Otherwise the choice button, enabled only in picker mode, decides
    // between choosing and modifying.
    if (row < 0) return;
    if (m_choice->isEnabled())
        TBtnChoiceClick();
    else
        TBtnModifyClick();
}

// Replaces both hooks for every form opened afterwards, since they live in one static.
void SetStaffListPrinting(const StaffListPrinting& p) {
    printing() = p;
}

// Opens a non-picker form modally after the base_bmyg right check.
void OpenBmygzl(QWidget* parent) {
    if (!CheckRight(QStringLiteral("base_bmyg"))) return;
    Tfrmbmygzl form(false, parent);
    Modal::exec(&form);
}

// Without the base_bmyg right, an empty string is returned and no form opens. startOn makes the
// caller's current custodian the grid's current row. The result is the name stored by
// TBtnChoiceClick, read after the modal loop ends.
QString ChooseCustodian(QWidget* parent, const QString& current) {
    if (!CheckRight(QStringLiteral("base_bmyg"))) return {};
    Tfrmbmygzl form(true, parent);
    form.startOn(current);
    Modal::exec(&form);
    return form.chosen();
}
