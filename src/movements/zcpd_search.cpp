/*
 * Builds the stocktaking list's criteria search. stocktakingSearch describes every criterion (text
 * boxes, pick lists, the four number criteria from the Numbers table and three date ranges) and
 * hands them, with the layout's button names, to TCriteriaSearchForm. The constructor then looks
 * up the number boxes by object name to add the "<>" operator and their value checks.
 * BtnSearchClick builds the condition, wraps it in Stocktaking::listSql and runs it once; only a
 * statement that ran is kept for statement() and values(), and the dialog then closes accepted.
 */
#include "zcpd_search.h"

#include "core/msg.h"
#include "core/txn.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "movements/zcpdrules.h"
#include "register/assetfilter.h"
#include "register/fieldchecks.h"
#include "register/searchvalue.h"

#include <QComboBox>
#include <QLineEdit>

namespace {
using K = SearchCriterion::Kind;

// The number criteria: operator box, value box, label, column, the
// message when an operator is chosen without a value, and what the value is.
struct NumberCriterion {
    const char* op;
    const char* value;
    const char* label;
    const char* column;
    const char* emptyMessage;
    SearchValue::Kind kind;
};
// Each entry yields one Number criterion in stocktakingSearch and one setup pass in the
// constructor; the operator box's name doubles as the criterion's name and its fromName.
const NumberCriterion Numbers[] = {
    {"Cmbyz_tj", "Edtyz", "资产原值", "yz", "请输入资产原值！", SearchValue::Kind::Amount},
    {"Cmbzmsl_tj", "Edtzmsl", "账面数量", "zcsl", "请输入账面数量！", SearchValue::Kind::Whole},
    {"Cmbpdsl_tj", "Edtpdsl", "盘点数量", "pdsl", "请输入盘点数量！", SearchValue::Kind::Whole},
    {"Cmbyksl_tj", "Edtyksl", "盈亏数量", "yksl", "请输入盈亏数量！", SearchValue::Kind::Whole},
};

// The base of every criterion: name is the widget's object name, label the caption decoded as
// UTF-8, column the list column it filters; kind is not set here, range and the number loop set
// it.
SearchCriterion text(const char* name, const char* label, const char* column) {
    SearchCriterion c;
    c.name = QLatin1String(name);
    c.label = QString::fromUtf8(label);
    c.column = QLatin1String(column);
    return c;
}

// A criterion whose widget offers the values of pickColumn in table, narrowed by clause when one
// is given (the department list passes "where pid>=0").
SearchCriterion pick(const char* name, const char* label, const char* column, const char* table,
                     const char* pickColumn, const char* clause = "") {
    SearchCriterion c = text(name, label, column);
    c.pickTable = QLatin1String(table);
    c.pickColumn = QLatin1String(pickColumn);
    c.pickClause = QLatin1String(clause);
    return c;
}

// A date range: name is the check box that switches it on, from and to name the two date editors.
SearchCriterion range(const char* name, const char* label, const char* column, const char* from,
                      const char* to) {
    SearchCriterion c = text(name, label, column);
    c.kind = K::DateRange;
    c.fromName = QLatin1String(from);
    c.toName = QLatin1String(to);
    return c;
}

// The columns are those of the count's list (Stocktaking::listSql); the
// table names the one whose money columns compare in ten-thousandths (yz).
CriteriaSearchConfig stocktakingSearch() {
    QList<SearchCriterion> c;
    // Department and custodian also get a lookup and a message that refuses quotes in their value.
    SearchCriterion department = pick("Cmbsybm", "使用部门", "sybm", "bmfl", "bm_name", "where pid>=0");
    department.lookup = Pyjm::DepartmentNoRoot;
    department.guardMessage = QStringLiteral("使用部门栏内数值里不能出现引号，否则无法定位！");
    SearchCriterion custodian = pick("Cmbbgry", "保管人员", "bgry", "bgry", "ygxm");
    custodian.lookup = Pyjm::Custodian;
    custodian.guardMessage = QStringLiteral("保管人员栏内数值里不能出现引号，否则无法定位！");
    SearchCriterion method = text("Cmbzjff", "折旧方法", "zjff");
    method.items = AssetFilter::depreciationMethods();
    c << text("Edtzcbh", "资产编号", "zcbh") << pick("Cmbzcmc", "资产名称", "zcmc", "zcmc_set", "zcmc")
      << text("Edtggxh", "规格型号", "ggxh")
      << categoryCriterion(QStringLiteral("Edtzcfl"), QStringLiteral("资产分类"), QStringLiteral("zcfl"))
      << pick("Cmbzjfs", "增加方式", "zjfs", "zjfs_set", "zjfs")
      << pick("Cmbsyqk", "使用情况", "syqk", "syqk_set", "syqk") << department << custodian
      << pick("Cmbcfdd", "存放地点", "cfdd", "cfdd_set", "cfdd") << method
      << text("Edtsccj", "生产厂家", "sccj") << text("Edtxxpz", "详细配置", "xxpz")
      << pick("Cmbpdr", "盘 点 人", "pdr", "bgry", "ygxm");
    // For a number criterion fromName is the operator box itself and toName the value edit; the
    // value starts as "0" and valueRefusal holds the reader for the entry's kind (Amount for 资产原值,
    // Whole for the three quantities).
    for (const NumberCriterion& n : Numbers) {
        SearchCriterion s = text(n.op, n.label, n.column);
        s.kind = K::Number;
        s.fromName = s.name;
        s.toName = QLatin1String(n.value);
        s.valueText = QStringLiteral("0");
        s.emptyMessage = QString::fromUtf8(n.emptyMessage);
        s.valueRefusal = SearchValue::reader(n.kind);
        c << s;
    }
    c << range("Check1", "盘点日期", "pdrq", "PD_DTP1", "PD_DTP2")
      << range("Check2", "出厂日期", "ccrq", "CC_DTP1", "CC_DTP2")
      << range("Check3", "购置日期", "gzrq", "GZ_DTP1", "GZ_DTP2");
    return {QStringLiteral("frmzcpd_search"), QStringLiteral("查询"), QStringLiteral("zcinfo"), c};
}

// Only the button names differ from the default layout.
CriteriaSearchLayout stocktakingLayout() {
    CriteriaSearchLayout layout;
    layout.searchName = QStringLiteral("SearchBtn");
    layout.cancelName = QStringLiteral("CancelBtn");
    return layout;
}
} // namespace

Tfrmzcpd_search::Tfrmzcpd_search(QWidget* parent)
    : TCriteriaSearchForm(stocktakingSearch(), parent, stocktakingLayout()) {
    for (const NumberCriterion& n : Numbers) {
        // The quantities' differences are searched with "<>" too.
        findChild<QComboBox*>(QLatin1String(n.op))->insertItem(2, QStringLiteral("<>"));
        auto* value = findChild<QLineEdit*>(QLatin1String(n.value));
        // The quantities read 0 when left empty.
        if (n.kind == SearchValue::Kind::Amount)
            FieldCheck::attachMoneyCheck(value);
        else
            FieldCheck::attachIntCheck(value, FieldCheck::IntDefault::Zero);
    }
}

void Tfrmzcpd_search::BtnSearchClick() {
    if (numberValueRefused()) return;
    BusyCursor busy;
    QVariantList params;
    // condition fills params with the bound values and returns the WHERE text, which listSql puts
    // after the outer select of the joined count; an empty condition gives the whole list.
    const QString statement = Stocktaking::listSql(condition(&params));
    try {
        // The statement runs here only to prove it works; its rows are not read, and a DbError
        // keeps the window open with its message.
        Sql::exec(DM->ADOC1(), statement, params);
    } catch (const DbError& e) {
        // The busy cursor goes before the message box so the box doesn't show under a wait cursor.
        busy.release();
        Msg::exception(e.message());
        return;
    }
    // Statement and values are stored only after the statement ran, so a failed one never replaces
    // them.
    m_statement = statement;
    m_values = params;
    busy.release();
    accept();
}
