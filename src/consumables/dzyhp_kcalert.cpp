/*
 * Shows the stock-alert list, whose rows come from the query that Items::alertSql builds, and lets
 * the user change one item's upper and lower limits or narrow the list by criteria. Three fields
 * drive every reload: m_where and m_params come from the last search, and m_kept holds the ids
 * edited since then, which alertSql receives so that edited rows stay listed. 刷新 clears all three,
 * a search replaces the first two and clears m_kept, and an accepted edit appends its id. The edit
 * dialog reads and writes the current row of the grid it is given; the search dialog is a criteria
 * form built from alertSearch.
 */
#include "dzyhp_kcalert.h"

#include "consumables/iteminfo.h"
#include "consumables/itemrules.h"
#include "core/checkright.h"
#include "core/icons.h"
#include "core/modal.h"
#include "core/msg.h"
#include "core/txn.h"
#include "db/kvdata.h"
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
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString ListKey = QStringLiteral("Tfrmdzyhp_kcalert.DBGridEh1");

// autoDefault is off, so a button that gains focus does not become the dialog's default and Enter
// does not press it.
QPushButton* button(const char* name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// Six text criteria, each with an object name, a label and a column. The category criterion also
// picks fl_name from dzyhpfl rows with pid>=0, looks up by pinyin initials only, and carries a
// refusal for quotes.
CriteriaSearchConfig alertSearch() {
    const auto text = [](const char* name, const QString& label, const char* column) {
        SearchCriterion c;
        c.name = QLatin1String(name);
        c.label = label;
        c.column = QLatin1String(column);
        return c;
    };
    SearchCriterion category = text("Cmbwpfl", QStringLiteral("物品分类"), "wpfl");
    category.pickTable = QStringLiteral("dzyhpfl");
    category.pickColumn = QStringLiteral("fl_name");
    category.pickClause = QStringLiteral("where pid>=0");
    category.lookup = PyjmLookup{BaseTable::ItemCategories, PyjmMatch::InitialsOnly};
    category.guardMessage = QStringLiteral("物品分类栏内数值里不能出现引号，否则无法定位！");
    return {QStringLiteral("frmdzyhp_kcalert_search"),
            QStringLiteral("库存警戒物品查询"),
            QStringLiteral("dzyhp"),
            {text("Edtwpbh", QStringLiteral("物品编号"), "wpbh"),
             text("Edtwpmc", QStringLiteral("物品名称"), "wpmc"),
             text("Edttxm", QStringLiteral("条 形 码"), "txm"), category,
             text("Edtggxh", QStringLiteral("规格型号"), "ggxh"),
             text("Edtcd", QStringLiteral("产　　地"), "cd")}};
}
} // namespace

Tfrmdzyhp_kcalert::Tfrmdzyhp_kcalert(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmdzyhp_kcalert"));
    setWindowTitle(QStringLiteral("库存警戒物品"));
    resize(1000, 600);

    auto* bar = new QToolBar(QStringLiteral("工具栏"), this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setIconSize(QSize(20, 20));
    // Each entry holds an object name, a caption, a member slot and an icon name; the loop below
    // builds and connects one tool button per entry, and 关闭 is added separately after a separator
    // so that it rejects the dialog.
    const std::tuple<const char*, QString, void (Tfrmdzyhp_kcalert::*)(), const char*> actions[] = {
        {"TBtnModify", QStringLiteral("修改警戒值(&M)"), &Tfrmdzyhp_kcalert::TBtnModifyClick, "modify"},
        {"TBtnSearch", QStringLiteral("查找(&S)"), &Tfrmdzyhp_kcalert::TBtnSearchClick, "search"},
        {"TBtnRefresh", QStringLiteral("刷新(&R)"), &Tfrmdzyhp_kcalert::TBtnRefreshClick, "refresh"},
        {"TBtnExport", QStringLiteral("导出Excel(&E)"), &Tfrmdzyhp_kcalert::TBtnExportClick, "export"},
        {"TBtnPrint", QStringLiteral("打印(&P)"), &Tfrmdzyhp_kcalert::TBtnPrintClick, "print"}};
    for (const auto& [name, caption, slot, icon] : actions) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        b->setIcon(actionIcon(QLatin1String(icon)));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        bar->addWidget(b);
        connect(b, &QToolButton::clicked, this, slot);
    }
    // The lookup finds the button by the object name the loop set from the actions table, so that
    // name must stay TBtnModify.
    findChild<QToolButton*>(QStringLiteral("TBtnModify"))
        ->setToolTip(QStringLiteral("修改该商品的库存警戒值"));
    bar->addSeparator();
    auto* close = new QToolButton(bar);
    close->setObjectName(QStringLiteral("TBtnClose"));
    close->setText(QStringLiteral("关闭(&X)"));
    close->setIcon(actionIcon(QStringLiteral("close")));
    close->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->addWidget(close);
    keepToolBarWhole(bar);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->view()->setAccessibleName(QStringLiteral("库存警戒物品"));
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
                        {QStringLiteral("kcsl"), QStringLiteral("库存数量"), 70},
                        {QStringLiteral("kcsx"), QStringLiteral("库存上限"), 70},
                        {QStringLiteral("kcxx"), QStringLiteral("库存下限"), 70}});
    // The footer labels the list, counts its rows under wpmc and sums kcsl.
    model->setFooter(QStringLiteral("wpbh"), {FooterKind::Text, QStringLiteral("超警戒物品")});
    model->setFooter(QStringLiteral("wpmc"), {FooterKind::Count, QStringLiteral("%1")});
    model->setFooter(QStringLiteral("kcsl"), {FooterKind::Sum, {}});
    m_grid->view()->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_grid->view()->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->view()->setToolTip(QStringLiteral("双击修改该物品的库存警戒值"));
    // Only a real row opens the edit; a negative row from a double click outside the rows is
    // ignored.
    connect(m_grid, &DataGrid::rowDoubleClicked, this, [this](int row) {
        if (row >= 0) TBtnModifyClick();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(m_grid, 1);
    // The first query runs through refresh, so the dialog opens with no search and no kept ids.
    TBtnRefreshClick();
}

void Tfrmdzyhp_kcalert::reload() {
    BusyCursor busy;
    // The current key is taken before the requery and located afterwards. After editing id 42,
    // that id is in m_kept, so locate finds it again; an empty grid or a vanished key falls back
    // to row 0.
    const QVariant current = m_grid->isEmpty() ? QVariant() : m_grid->currentKey();
    // alertSql receives a pointer and may extend the parameter list. Working on a copy leaves
    // m_params as the search set it, so repeated reloads do not pile up parameters.
    QVariantList params = m_params;
    const QString sql = Items::alertSql(m_where, m_kept, &params);
    m_grid->setQuery(DM->ADOC1(), sql, params);
    if (!current.isValid() || !m_grid->locate(current)) m_grid->setCurrentRow(0);
}

void Tfrmdzyhp_kcalert::TBtnRefreshClick() {
    m_where.clear();
    m_params.clear();
    m_kept.clear();
    reload();
}

// The changed row stays on the list with its new limits, even when it is no
// longer on alert, until 刷新 or a search.
void Tfrmdzyhp_kcalert::TBtnModifyClick() {
    if (m_grid->isEmpty()) {
        Msg::info(QStringLiteral("表格内没有要修改的物品！"));
        return;
    }
    if (!CheckRight(QStringLiteral("dzyhp_kctj_kcalert_edit"))) return;
    // The id is read before the dialog opens. It is added to m_kept only when the dialog is
    // accepted and only if it is not already there, so m_kept holds no duplicates.
    const qint64 id = m_grid->currentKey().toLongLong();
    Tfrmdzyhp_kcalert_edit dialog(m_grid, this);
    if (Modal::exec(&dialog) != QDialog::Accepted) return;
    if (!m_kept.contains(id)) m_kept.append(id);
    reload();
}

void Tfrmdzyhp_kcalert::TBtnSearchClick() {
    Tfrmdzyhp_kcalert_search search(this);
    if (Modal::exec(&search) != QDialog::Accepted) return;
    m_where = search.where();
    m_params = search.params();
    m_kept.clear();
    reload();
}

void Tfrmdzyhp_kcalert::TBtnExportClick() {
    ExportToExcel(m_grid, listTexts(ListKey));
}

void Tfrmdzyhp_kcalert::TBtnPrintClick() {
    PrintGridList(m_grid, listTexts(ListKey));
}

Tfrmdzyhp_kcalert_edit::Tfrmdzyhp_kcalert_edit(DataGrid* list, QWidget* parent)
    : QDialog(parent), m_list(list) {
    setObjectName(QStringLiteral("frmdzyhp_kcalert_edit"));
    setWindowTitle(QStringLiteral("修改物品库存警戒值"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    ItemInfoGroup info = makeItemInfoGroup(this, list);
    m_upper = addItemInfoRow(info, QStringLiteral("库存上限"), "Edtkcsx", false);
    m_lower = addItemInfoRow(info, QStringLiteral("库存下限"), "Edtkcxx", false);
    // Both limits show as whole numbers; a null limit converts to 0.
    m_upper->setText(QString::number(list->currentValue(QStringLiteral("kcsx")).toLongLong()));
    m_lower->setText(QString::number(list->currentValue(QStringLiteral("kcxx")).toLongLong()));
    // Both boxes get the same integer check, with the length message shared with the item rules
    // and a default of zero.
    for (QLineEdit* e : {m_upper, m_lower})
        FieldCheck::attachIntCheck(e, FieldCheck::IntDefault::Zero, Items::IntLengthMessage);

    auto* ok = button("Btnok", QStringLiteral("确定(&O)"), this);
    auto* cancel = button("Btnclose", QStringLiteral("取消(&C)"), this);
    connect(ok, &QPushButton::clicked, this, &Tfrmdzyhp_kcalert_edit::BtnokClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(info.group);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    FocusNextOnEnter::install(this);
    m_upper->setFocus();
}

// The two limits are not compared with each other.
void Tfrmdzyhp_kcalert_edit::BtnokClick() {
    const QString upper = Text::trim(m_upper->text());
    const QString lower = Text::trim(m_lower->text());
    // The upper limit is checked before the lower. Within each, emptiness is tested first, then
    // wholeRefusal; the first failure shows its message, focuses that box and stops.
    for (const auto& [text, box, empty] :
         {std::tuple{upper, m_upper, QStringLiteral("库存上限数值不能为空！")},
          std::tuple{lower, m_lower, QStringLiteral("库存下限数值不能为空！")}}) {
        if (text.isEmpty()) {
            Msg::info(empty);
            box->setFocus();
            return;
        }
        if (const QString refusal = FieldCheck::wholeRefusal(text, Items::IntLengthMessage);
            !refusal.isEmpty()) {
            Msg::show(QStringLiteral("提示"), refusal, MsgIcon::Error);
            box->setFocus();
            return;
        }
    }
    if (!Msg::question(QStringLiteral("确实要修改该物品的库存警戒值吗？"))) return;
    try {
        // The key is read from the list again at save time. The texts reach toInt only after
        // passing wholeRefusal.
        Items::setLimits(m_list->currentKey().toLongLong(), upper.toInt(), lower.toInt());
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    Msg::info(QStringLiteral("库存警戒数值修改成功！"));
    // Accept is reached only after setLimits succeeds, which is what lets the caller keep and
    // relocate the row; a database error leaves the dialog open.
    accept();
}

Tfrmdzyhp_kcalert_search::Tfrmdzyhp_kcalert_search(QWidget* parent)
    : TCriteriaSearchForm(alertSearch(), parent) {
    // The combo is found by the category criterion's name, Cmbwpfl, and that name must match
    // alertSearch.
    findChild<QComboBox*>(QStringLiteral("Cmbwpfl"))
        ->setToolTip(QStringLiteral("输入物品分类的首拼快速定位"));
}
