/*
 * Tfrmgyszl lists suppliers from gyszl in one DataGrid whose toolbar adds and modifies through
 * Tfrmgyszl_add, deletes, searches, imports, exports, prints and opens the account summary of the
 * current supplier. Every reload goes through showSuppliers, which reruns a query and moves to the
 * first row. In picker mode the 选择 button is enabled, and choosing stores the current row's code
 * and name before accepting, so the caller reads them after the modal run. ResolveSupplierBox
 * serves the note forms: it resolves a supplier combo box and its code label through
 * Suppliers::resolveField and shows the message that fits the outcome.
 */
#include "gyszl.h"

#include "basedata/listgrid.h"
#include "consumables/gys_bill_info.h"
#include "consumables/gyszl_add.h"
#include "consumables/gyszl_in_excel.h"
#include "consumables/gyszl_search.h"
#include "consumables/supplierrules.h"
#include "core/checkright.h"
#include "core/icons.h"
#include "core/modal.h"
#include "core/msg.h"
#include "core/txn.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"
#include "widgets/datagrid.h"
#include "widgets/listroutines.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// AllSuppliers is the unfiltered query used at start and on refresh; ListKey names the list texts
// used by export and print.
const QString AllSuppliers = QStringLiteral("select * from gyszl");
const QString ListKey = QStringLiteral("Tfrmgyszl.DBGridEh1");
} // namespace

Tfrmgyszl::Tfrmgyszl(bool picker, QWidget* parent) : QDialog(parent), m_picker(picker) {
    setObjectName(QStringLiteral("frmgyszl"));
    setWindowTitle(picker ? QStringLiteral("供应商资料管理     (双击选择供应商资料)")
                          : QStringLiteral("供应商资料管理"));
    resize(1100, 560);

    auto* bar = new QToolBar(QStringLiteral("工具栏"), this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    // Creates a button, connects it to a member handler, and returns it so a caller can add a
    // tooltip or keep the pointer.
    const auto add = [&](const char* name, const QString& text, const char* icon,
                         void (Tfrmgyszl::*handler)()) {
        QToolButton* b = addListButton(bar, QLatin1String(name), text, QLatin1String(icon));
        connect(b, &QToolButton::clicked, this, handler);
        return b;
    };
    add("TBtnAdd", QStringLiteral("新增(&N)"), "add", &Tfrmgyszl::TBtnAddClick);
    add("TBtnModify", QStringLiteral("修改(&M)"), "modify", &Tfrmgyszl::TBtnModifyClick);
    add("TBtnDelete", QStringLiteral("删除(&D)"), "delete", &Tfrmgyszl::TBtnDeleteClick);
    bar->addSeparator();
    add("TBtnSearch", QStringLiteral("查找(&S)"), "search", &Tfrmgyszl::TBtnSearchClick);
    add("TBtnRefresh", QStringLiteral("刷新(&R)"), "refresh", &Tfrmgyszl::TBtnRefreshClick);
    add("TBtnOutExcel", QStringLiteral("导出(E)"), "export", &Tfrmgyszl::TBtnOutExcelClick);
    add("TBtnInExcel", QStringLiteral("导入(&I)"), "import", &Tfrmgyszl::TBtnInExcelClick);
    add("TBtnPrint", QStringLiteral("打印(&P)"), "print", &Tfrmgyszl::TBtnPrintClick);
    add("TBtnBill", QStringLiteral("往来账务"), "depreciation", &Tfrmgyszl::TBtnBillClick)
        ->setToolTip(QStringLiteral("查询供应货账务情况"));
    bar->addSeparator();
    // Kept because its enabled state is what the double-click handler tests to choose or to
    // modify.
    m_choice = add("TBtnChoice", QStringLiteral("选择(&C)"), "choose", &Tfrmgyszl::TBtnChoiceClick);
    m_choice->setEnabled(picker);
    // Close rejects, so a picker closed this way leaves chosenCode and chosenName empty.
    add("TBtnClose", QStringLiteral("关闭(&X)"), "close", &Tfrmgyszl::reject);
    keepToolBarWhole(bar);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->view()->setAccessibleName(QStringLiteral("供应商资料列表"));
    SqlGridModel* model = m_grid->model();
    // The id key is what currentKey returns for delete and modify.
    model->setSchemaTable(QStringLiteral("gyszl"));
    model->setKeyField(QStringLiteral("id"));
    m_grid->setColumns({{QStringLiteral("bh"), QStringLiteral("供应商编号"), 86},
                        {QStringLiteral("mc"), QStringLiteral("供应商名称"), 110},
                        {QStringLiteral("lxr"), QStringLiteral("联系人"), 90},
                        {QStringLiteral("lxdh"), QStringLiteral("联系电话"), 90},
                        {QStringLiteral("sj"), QStringLiteral("手机"), 90},
                        {QStringLiteral("cz"), QStringLiteral("传真"), 90},
                        {QStringLiteral("lxdz"), QStringLiteral("联系地址"), 150},
                        {QStringLiteral("yhzh"), QStringLiteral("银行账号"), 120},
                        {QStringLiteral("bz"), QStringLiteral("备注"), 130}});
    model->setFormat(QStringLiteral("bh"), GridFormat::Text);
    model->setFooter(QStringLiteral("bh"), {FooterKind::Text, QStringLiteral("合计：")});
    model->setFooter(QStringLiteral("mc"), {FooterKind::Count, QStringLiteral("%1")});
    m_grid->view()->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_grid->view()->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->view()->setToolTip(picker ? QStringLiteral("双击选择供应商资料！")
                                      : QStringLiteral("双击供应商所在栏进行修改，单击列表头进行排序！"));
    connect(m_grid, &DataGrid::rowDoubleClicked, this, &Tfrmgyszl::DBGridEh1DblClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(m_grid, 1);

    // The busy cursor lasts until the constructor returns.
    BusyCursor busy;
    showSuppliers(AllSuppliers);
    // A picker starts in its list, so Enter chooses at once.
    if (picker) m_grid->view()->setFocus();
}

// The trimmed name wins; the code is tried only when the name is blank or its lookup leaves id
// invalid. Example: name blank and code given runs only the bh lookup. When neither finds a row
// the grid stays on row 0; a database error is shown and the grid is left as is.
void Tfrmgyszl::startOn(const QString& code, const QString& name) {
    try {
        QVariant id;
        if (const QString typed = Text::trim(name); !typed.isEmpty())
            id = Sql::scalar(DM->ADOC1(), QStringLiteral("SELECT id FROM gyszl WHERE mc=?"), {typed});
        if (!id.isValid() && !code.isEmpty())
            id = Sql::scalar(DM->ADOC1(), QStringLiteral("SELECT id FROM gyszl WHERE bh=?"), {code});
        if (id.isValid()) m_grid->locate(id);
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
}

void Tfrmgyszl::showSuppliers(const QString& sql, const QVariantList& params) {
    // Every reload starts on the first supplier.
    m_grid->setQuery(DM->ADOC1(), sql, params);
    m_grid->setCurrentRow(0);
}

void Tfrmgyszl::TBtnAddClick() {
    // Add mode; the grid is passed so the dialog can refresh it and move to the saved row.
    Tfrmgyszl_add dialog(true, m_grid, this);
    Modal::exec(&dialog);
}

void Tfrmgyszl::TBtnModifyClick() {
    if (m_grid->isEmpty()) {
        Msg::info(QStringLiteral("没有要修改的供应商资料！"));
        return;
    }
    Tfrmgyszl_add dialog(false, m_grid, this);
    Modal::exec(&dialog);
}

// Nothing is tested first: notes, payments and the account row keep the
// supplier's code and name.
void Tfrmgyszl::TBtnDeleteClick() {
    if (m_grid->isEmpty()) {
        Msg::info(QStringLiteral("没有要删除的供应商资料！"));
        return;
    }
    const QString question = QStringLiteral("确实要删除供应商〖%1〗，《%2》吗？")
                                 .arg(m_grid->currentValue(QStringLiteral("bh")).toString(),
                                      m_grid->currentValue(QStringLiteral("mc")).toString());
    if (!Msg::question(question)) return;
    try {
        // Deletes by the row's id key; on a database error the message is shown and the list is
        // not refreshed.
        Suppliers::deleteSupplier(m_grid->currentKey().toLongLong());
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    m_grid->refresh();
}

void Tfrmgyszl::TBtnSearchClick() {
    Tfrmgyszl_search search(this);
    // Only an accepted search replaces the list, using the SQL and parameters the search dialog
    // built.
    if (Modal::exec(&search) != QDialog::Accepted) return;
    BusyCursor busy;
    showSuppliers(search.sql(), search.params());
}

void Tfrmgyszl::TBtnRefreshClick() {
    BusyCursor busy;
    showSuppliers(AllSuppliers);
}

void Tfrmgyszl::TBtnOutExcelClick() {
    ExportToExcel(m_grid, listTexts(ListKey));
}

void Tfrmgyszl::TBtnPrintClick() {
    PrintGridList(m_grid, listTexts(ListKey));
}

// No right is needed to import.
void Tfrmgyszl::TBtnInExcelClick() {
    Tfrmgyszl_in_excel dialog(this);
    // The grid is refreshed only when at least one row was imported.
    connect(&dialog, &ExcelImportDialog::imported, m_grid, [this](int rows) {
        if (rows > 0) m_grid->refresh();
    });
    Modal::exec(&dialog);
}

void Tfrmgyszl::TBtnBillClick() {
    if (m_grid->isEmpty()) {
        Msg::info(QStringLiteral("表格内没有要查询账务信息的供应商资料！"));
        return;
    }
    // The emptiness check runs before the right check, and the summary opens only when CheckRight
    // returns true.
    if (!CheckRight(QStringLiteral("dzyhp_gysbill"))) return;
    // The summary is preset to the current row's name.
    Tfrmgys_bill_info summary(m_grid->currentValue(QStringLiteral("mc")).toString(), this);
    Modal::exec(&summary);
}

void Tfrmgyszl::TBtnChoiceClick() {
    if (m_grid->isEmpty()) {
        Msg::info(QStringLiteral("表格内没有要选择的供应商资料！"));
        return;
    }
    // Stored before accept so they are readable after the dialog's modal run returns.
    m_chosenCode = m_grid->currentValue(QStringLiteral("bh")).toString();
    m_chosenName = m_grid->currentValue(QStringLiteral("mc")).toString();
    accept();
}

void Tfrmgyszl::DBGridEh1DblClick(int row) {
    // A negative row is ignored.
    if (row < 0) return;
    // The choice button is enabled only for a picker, so a double-click chooses there and modifies
    // otherwise.
    if (m_choice->isEnabled())
        TBtnChoiceClick();
    else
        TBtnModifyClick();
}

// On a database error the code label is cleared and None is returned, without the unknown-supplier
// warning; otherwise the label takes whatever code resolveField returned.
Suppliers::FieldMatch::Outcome ResolveSupplierBox(QComboBox* box, QLabel* code, QWidget* pickButton,
                                                  const QString& quoteMessage) {
    using Outcome = Suppliers::FieldMatch::Outcome;
    Suppliers::FieldMatch found;
    try {
        found = Suppliers::resolveField(box->currentText(), code->text());
    } catch (const DbError& e) {
        code->clear();
        Msg::exception(e.message());
        // Nothing was found: the box holds no supplier code.
        return Outcome::None;
    }
    code->setText(found.code);
    // Empty shows nothing; One writes the stored name into the box; Several empties the box and
    // moves the focus to `pickButton` only when one is given.
    switch (found.outcome) {
    case Outcome::Empty:
        break;
    case Outcome::One:
        box->setEditText(found.name);
        break;
    case Outcome::Quote:
        Msg::warning(quoteMessage, QStringLiteral("失败"));
        box->setFocus();
        break;
    case Outcome::None:
        // The typed name stays for correction.
        Msg::warning(Suppliers::UnknownSupplier, QStringLiteral("提醒"));
        box->setFocus();
        break;
    case Outcome::Several:
        box->setEditText(QString());
        Msg::info(QStringLiteral("存在多个符合该条件的供应商记录，请使用\r\r后面的选择按钮具体选择！"));
        if (pickButton) pickButton->setFocus();
        break;
    }
    return found.outcome;
}
