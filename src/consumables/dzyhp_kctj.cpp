/*
 * Runs the stock statistics window: four filter inputs and a button row above an item grid.
 * showAll reloads the category list and shows every item in stock, and 统计 rebuilds the grid query
 * from the filters; in both cases Items::stockSql writes the SQL and fills the parameter list. The
 * cost-price dialog opens from its button or a double-click, is gated by a right, edits the grid's
 * current row and refreshes the grid itself. Print and export share one key for their list texts.
 */
#include "dzyhp_kctj.h"

#include "basedata/enterfocus.h"
#include "basedata/picklist.h"
#include "basedata/pyjm.h"
#include "consumables/iteminfo.h"
#include "consumables/itemrules.h"
#include "core/checkright.h"
#include "core/dialogbuttons.h"
#include "core/modal.h"
#include "core/msg.h"
#include "core/txn.h"
#include "db/kvdata.h"
#include "db/money.h"
#include "db/sql.h"
#include "db/text.h"
#include "register/fieldchecks.h"
#include "widgets/datagrid.h"
#include "widgets/listroutines.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Key of the list texts shared by print and export, so both output the same headings.
const QString ListKey = QStringLiteral("Tfrmdzyhp_kctj.DBGridEh1");

// autoDefault is off so that pressing Enter in a filter box does not click whichever button the
// dialog treats as default.
QPushButton* button(const char* name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}
} // namespace

Tfrmdzyhp_kctj::Tfrmdzyhp_kctj(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmdzyhp_kctj"));
    setWindowTitle(QStringLiteral("物品库存统计"));
    resize(1000, 600);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Edtwpmc"));
    m_model = new QLineEdit(this);
    m_model->setObjectName(QStringLiteral("Edtggxh"));
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("Cmbwpfl"));
    m_category->setEditable(true);
    m_category->setToolTip(QStringLiteral("输入物品分类的首拼快速定位"));
    m_category->setMinimumWidth(140);
    m_origin = new QLineEdit(this);
    m_origin->setObjectName(QStringLiteral("Edtcd"));
    LocateByPyjmOnExit(m_category, PyjmLookup{BaseTable::ItemCategories, PyjmMatch::InitialsOnly},
                       QStringLiteral("物品分类栏内数值里不能出现引号，否则无法快速定位！"));

    auto* filters = new QHBoxLayout;
    // Each caption becomes the buddy label of its input, and the input takes stretch 1 so the four
    // share the width.
    const std::pair<QString, QWidget*> inputs[] = {{QStringLiteral("按物品名称："), m_name},
                                                   {QStringLiteral("按规格型号："), m_model},
                                                   {QStringLiteral("按物品分类："), m_category},
                                                   {QStringLiteral("按 产 地："), m_origin}};
    for (const auto& [caption, input] : inputs) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(input);
        filters->addWidget(label);
        filters->addWidget(input, 1);
    }

    auto* buttons = new QHBoxLayout;
    // Object name, caption and slot of each button, in the order they appear in the row.
    const std::tuple<const char*, QString, void (Tfrmdzyhp_kctj::*)()> actions[] = {
        {"Btntongji", QStringLiteral("统计(&T)"), &Tfrmdzyhp_kctj::BtntongjiClick},
        {"BtnRefresh", QStringLiteral("刷新(&R)"), &Tfrmdzyhp_kctj::BtnRefreshClick},
        {"BtnEditCbj", QStringLiteral("修改成本价"), &Tfrmdzyhp_kctj::BtnEditCbjClick},
        {"BtnPrint", QStringLiteral("打印(&P)"), &Tfrmdzyhp_kctj::BtnPrintClick},
        {"BtnExport", QStringLiteral("导出EXCEL"), &Tfrmdzyhp_kctj::BtnExportClick}};
    for (const auto& [name, caption, slot] : actions) {
        QPushButton* b = button(name, caption, this);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    }
    // Found by the object name given in the table above; the two names must stay the same.
    findChild<QPushButton*>(QStringLiteral("BtnRefresh"))->setToolTip(QStringLiteral("显示所有物品库存统计"));
    buttons->addStretch();
    // Added after the stretch, so closing sits apart at the right end of the row.
    QPushButton* close = button("BtnClose", QStringLiteral("关闭(&X)"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->view()->setAccessibleName(QStringLiteral("物品库存统计"));
    // The key field id is what currentKey returns, and the cost-price dialog uses it as the item
    // to change.
    SqlGridModel* model = m_grid->model();
    model->setSchemaTable(QStringLiteral("dzyhp"));
    model->setKeyField(QStringLiteral("id"));
    m_grid->setColumns({{QStringLiteral("wpbh"), QStringLiteral("物品编号"), 80},
                        {QStringLiteral("wpmc"), QStringLiteral("物品名称"), 120},
                        {QStringLiteral("txm"), QStringLiteral("条形码"), 90},
                        {QStringLiteral("wpfl"), QStringLiteral("物品分类"), 90},
                        {QStringLiteral("ggxh"), QStringLiteral("规格型号"), 80},
                        {QStringLiteral("dw"), QStringLiteral("单位"), 50},
                        {QStringLiteral("cd"), QStringLiteral("产地"), 70},
                        {QStringLiteral("cbj"), QStringLiteral("成本价"), 80},
                        {QStringLiteral("kcsl"), QStringLiteral("库存数量"), 70},
                        {QStringLiteral("kccb"), QStringLiteral("库存成本"), 100}});
    // Yuan amounts with their sign, as every money column of the item lists.
    model->setFormat(QStringLiteral("cbj"), GridFormat::Yuan);
    model->setFormat(QStringLiteral("kccb"), GridFormat::Yuan);
    // The item code column carries a label, the name column the row count, and the quantity and
    // cost columns their totals.
    model->setFooter(QStringLiteral("wpbh"), {FooterKind::Text, QStringLiteral("物品共：")});
    model->setFooter(QStringLiteral("wpmc"), {FooterKind::Count, QStringLiteral("%1")});
    model->setFooter(QStringLiteral("kcsl"), {FooterKind::Sum, {}});
    model->setFooter(QStringLiteral("kccb"), {FooterKind::Sum, {}});
    m_grid->view()->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_grid->view()->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->view()->setToolTip(QStringLiteral("双击修改该物品的成本价！"));
    // A double-click that hits no row gives -1 and is ignored.
    connect(m_grid, &DataGrid::rowDoubleClicked, this, [this](int row) {
        if (row >= 0) BtnEditCbjClick();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addLayout(buttons);
    layout->addWidget(m_grid, 1);

    showAll();
}

// The category list (every category but the root), then every item in stock.
void Tfrmdzyhp_kctj::showAll() {
    // The busy cursor is released before the error message so the message shows with a normal
    // cursor; after a failed category read the grid is left untouched.
    BusyCursor busy;
    m_category->clear();
    try {
        FillPickList(m_category, QStringLiteral("dzyhpfl"), QStringLiteral("fl_name"),
                     QStringLiteral("where pid>=0"));
    } catch (const DbError& e) {
        busy.release();
        Msg::exception(e.message());
        return;
    }
    // No category is selected after the fill, so the box starts empty.
    m_category->setCurrentIndex(-1);
    QVariantList params;
    // stockSql appends the values its SQL refers to into params, which go with the query.
    const QString sql = Items::stockSql({}, &params);
    m_grid->setQuery(DM->ADOC1(), sql, params);
    m_grid->setCurrentRow(0);
}

void Tfrmdzyhp_kctj::BtntongjiClick() {
    BusyCursor busy;
    QVariantList params;
    // The filters are passed in the order name, model, category, origin; the category is whatever
    // text is in the box, typed or picked.
    const QString sql = Items::stockSql(
        {m_name->text(), m_model->text(), m_category->currentText(), m_origin->text()}, &params);
    m_grid->setQuery(DM->ADOC1(), sql, params);
    m_grid->setCurrentRow(0);
}

// showAll runs first and empties the category list; the typed text is then cleared so the boxes
// match the unfiltered list.
void Tfrmdzyhp_kctj::BtnRefreshClick() {
    showAll();
    m_name->clear();
    m_model->clear();
    m_category->setEditText(QString());
    m_origin->clear();
}

// An empty grid is reported before the right is checked.
void Tfrmdzyhp_kctj::BtnEditCbjClick() {
    if (m_grid->isEmpty()) {
        Msg::info(QStringLiteral("表格内没有要修改成本价的数据！"));
        return;
    }
    if (!CheckRight(QStringLiteral("dzyhp_kctj_editcbj"))) return;
    Tfrmdzyhp_kctj_cbj dialog(m_grid, this);
    Modal::exec(&dialog);
}

void Tfrmdzyhp_kctj::BtnPrintClick() {
    PrintGridList(m_grid, listTexts(ListKey));
}

void Tfrmdzyhp_kctj::BtnExportClick() {
    ExportToExcel(m_grid, listTexts(ListKey));
}

// The dialog works on the list's current row: the item info group reads that row, and the old
// price is shown as read-only text converted from the stored value.
Tfrmdzyhp_kctj_cbj::Tfrmdzyhp_kctj_cbj(DataGrid* list, QWidget* parent) : QDialog(parent), m_list(list) {
    setObjectName(QStringLiteral("frmdzyhp_kctj_cbj"));
    setWindowTitle(QStringLiteral("修改物品成本价"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    ItemInfoGroup info = makeItemInfoGroup(this, list);
    m_old = addItemInfoRow(info, QStringLiteral("原成本价"), "Edtycbj", true);
    m_old->setText(Money::fromDb(list->currentValue(QStringLiteral("cbj"))).toText());
    m_new = addItemInfoRow(info, QStringLiteral("现成本价"), "Edtxcbj", false);
    FieldCheck::attachMoneyCheck(m_new);

    auto* ok = button("Btnok", QStringLiteral("确定(&O)"), this);
    auto* cancel = button("Btnclose", QStringLiteral("取消(&C)"), this);
    connect(ok, &QPushButton::clicked, this, &Tfrmdzyhp_kctj_cbj::BtnokClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the new price moves the focus to 确定.
    MoveFocusOnEnter(m_new, ok);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(info.group);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_new->setFocus();
}

// Only the cost price changes; the list is read again so that 库存成本 and
// the footers follow.
void Tfrmdzyhp_kctj_cbj::BtnokClick() {
    // Steps in order: an empty field, then a refusal from the amount check (which also covers
    // malformed text), then the question. The question shows the old price text and the typed text
    // as entered. If the update throws, the dialog stays open with its input; after a successful
    // update the grid is refreshed before the dialog closes.
    const QString text = Text::trim(m_new->text());
    if (text.isEmpty()) {
        Msg::info(QStringLiteral("请填写现成本价！"));
        m_new->setFocus();
        return;
    }
    Money price;
    if (const QString refusal = FieldCheck::amountRefusal(text); !refusal.isEmpty()) {
        Msg::show(QStringLiteral("提示"), refusal, MsgIcon::Error);
        m_new->setFocus();
        return;
    }
    FieldCheck::readAmount(text, &price);
    if (!Msg::question(QStringLiteral("确实要将该物品成本价由原来的【%1】元调整为现在的【%2】元吗？")
                           .arg(m_old->text(), text)))
        return;
    try {
        Items::setCostPrice(m_list->currentKey().toLongLong(), price);
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    m_list->refresh();
    Msg::info(QStringLiteral("成本价调整成功！"));
    accept();
}
