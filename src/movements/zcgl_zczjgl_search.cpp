/*
 * Builds the criteria search over the stored depreciation results and opens it as a form. A
 * configuration is assembled from three kinds of criteria: text and pick-list criteria on
 * `zcinfo`/`zc_zj` columns, one numeric criterion per entry of `numberFields()` (an operator combo
 * plus a value edit), and a purchase-date range. The statement is produced by
 * `Depreciation::searchSql`. The constructor hands this configuration and the button names to
 * `TCriteriaSearchForm`, then attaches value checks to the numeric edits and widens the two date
 * pickers. The numeric edits are looked up by the same `Edt<suffix>` names the criteria were given
 * as `toName`, so both loops must read the same list.
 */
#include "zcgl_zczjgl_search.h"

#include "movements/depreciation.h"
#include "register/searchvalue.h"

#include <QLineEdit>

namespace {
using K = SearchCriterion::Kind;

using Number = SearchValue::Kind;

// One numeric criterion. `kind` chooses both the value reader stored in the criterion and the
// check attached to its edit.
struct NumberField {
    const char* suffix; // Cmb<suffix>_tj, Edt<suffix>
    const char* label;
    const char* column;
    Number kind;
    const char* empty; // an operator without a value
};

// Built once on first call and shared by `depreciationSearch()` and the constructor, so the two
// loops see the same entries in the same order.
const QList<NumberField>& numberFields() {
    static const QList<NumberField> f = {
        {"zcsl", "资产数量", "zcinfo.zcsl", Number::Whole, "请输入资产数量！"},
        {"zjnx", "折旧年限", "zcinfo.yjsynx", Number::Whole, "请输入折旧年限！"},
        {"yz", "原值", "zcinfo.yz", Number::Amount, "请输入资产原值！"},
        {"jczl", "净残值率%", "zcinfo.jczl", Number::FreeNumber, "请输入净残值率！"},
        {"byzj", "本月折旧", "zc_zj.byzj", Number::Amount, "请输入本月折旧！"},
        {"ljzj", "累计折旧", "zc_zj.ljzj", Number::Amount, "请输入累计折旧！"},
        {"jz", "净值", "zc_zj.jz", Number::Amount, "请输入净值！"},
        {"cz", "残值", "zc_zj.cz", Number::Amount, "请输入残值！"}};
    return f;
}

// A plain criterion: object name, label and column only. Labels are converted from UTF-8 because
// they are Chinese literals, while names and columns are ASCII and read as Latin-1.
SearchCriterion text(const char* name, const char* label, const char* column) {
    SearchCriterion c;
    c.name = QLatin1String(name);
    c.label = QString::fromUtf8(label);
    c.column = QLatin1String(column);
    return c;
}

// A criterion whose choices come from `table.pickColumn`, optionally narrowed by `clause`; with
// the default empty clause every row of the table is offered.
SearchCriterion pick(const char* name, const char* label, const char* column, const char* table,
                     const char* pickColumn, const char* clause = "") {
    SearchCriterion c = text(name, label, column);
    c.pickTable = QLatin1String(table);
    c.pickColumn = QLatin1String(pickColumn);
    c.pickClause = QLatin1String(clause);
    return c;
}

// Criteria are appended in the order they are to appear: eight text/pick criteria, then the eight
// numeric ones, then the date range.
CriteriaSearchConfig depreciationSearch() {
    QList<SearchCriterion> c;
    SearchCriterion method = text("Cmbzjff", "折旧方法", "zcinfo.zjff");
    method.items = {QStringLiteral("平均年限法"), QStringLiteral("年数总和法"),
                    QStringLiteral("双倍余额递减法")};
    // The department choices are limited to rows with `pid>=0`. The lookup excludes the root, and
    // `guardMessage` is the warning for a value containing quotes.
    SearchCriterion department =
        pick("Cmbsybm", "使用部门", "zcinfo.sybm", "bmfl", "bm_name", "where pid>=0");
    department.lookup = Pyjm::DepartmentNoRoot;
    department.guardMessage = QStringLiteral("使用部门栏内数值里不能出现引号，否则无法定位！");
    c << text("Edtzcbh", "资产编号", "zc_zj.zcbh")
      << pick("Cmbzcmc", "资产名称", "zcinfo.zcmc", "zcmc_set", "zcmc")
      << text("Edtggxh", "规格型号", "zcinfo.ggxh") << method
      << pick("Cmbzjfs", "增加方式", "zcinfo.zjfs", "zjfs_set", "zjfs")
      << pick("Cmbsyqk", "使用情况", "zcinfo.syqk", "syqk_set", "syqk") << department
      << pick("Cmbcfdd", "存放地点", "zcinfo.cfdd", "cfdd_set", "cfdd")
      << categoryCriterion(QStringLiteral("Edtzcfl"), QStringLiteral("资产分类"),
                           QStringLiteral("zcinfo.zcfl"));
    for (const NumberField& f : numberFields()) {
        // The criterion starts with an empty name; two lines down the name becomes the operator
        // combo's, so the criterion is found by its `Cmb<suffix>_tj` widget.
        SearchCriterion n = text("", f.label, f.column);
        n.kind = K::Number;
        n.fromName = QStringLiteral("Cmb%1_tj").arg(QLatin1String(f.suffix));
        n.name = n.fromName;
        n.toName = QStringLiteral("Edt") + QLatin1String(f.suffix);
        // Whole-number fields start at 1 and the others at 0, e.g. `Edtzcsl` shows 1 and `Edtyz`
        // shows 0.
        n.valueText = f.kind == Number::Whole ? QStringLiteral("1") : QStringLiteral("0");
        // The value text is read (and refused when unreadable) by the reader matching the field's
        // kind.
        n.valueRefusal = SearchValue::reader(f.kind);
        n.operators = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral(">"),
                       QStringLiteral("<"), QStringLiteral(">="), QStringLiteral("<=")};
        n.emptyMessage = QString::fromUtf8(f.empty);
        c << n;
    }
    // `Check1` is the criterion's own name; the two date pickers bound the range from and to.
    SearchCriterion bought = text("Check1", "购置日期", "zcinfo.gzrq");
    bought.kind = K::DateRange;
    bought.fromName = QStringLiteral("IN_DTP1");
    bought.toName = QStringLiteral("IN_DTP2");
    c << bought;
    CriteriaSearchConfig config{QStringLiteral("frmzcgl_zczjgl_search"), QStringLiteral("查询"),
                                QStringLiteral("zcinfo"), c};
    config.statement = Depreciation::searchSql;
    return config;
}

// Only the search and cancel button names differ from the form's defaults.
CriteriaSearchLayout depreciationLayout() {
    CriteriaSearchLayout layout;
    layout.searchName = QStringLiteral("SearchBtn");
    layout.cancelName = QStringLiteral("CancelBtn");
    return layout;
}
} // namespace

// The criteria form is built from the configuration first; the numeric edits and date pickers it
// contains are then adjusted by name.
Tfrmzcgl_zczjgl_search::Tfrmzcgl_zczjgl_search(QWidget* parent)
    : TCriteriaSearchForm(depreciationSearch(), parent, depreciationLayout()) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setMinimumWidth(380); // room for the two dates side by side
    // Each numeric edit gets the input check for its kind, the same kind whose reader the
    // criterion holds.
    for (const NumberField& f : numberFields()) {
        SearchValue::attachCheck(findChild<QLineEdit*>(QStringLiteral("Edt") + QLatin1String(f.suffix)),
                                 f.kind);
    }
    const QStringList dateNames{QStringLiteral("购置日期自"), QStringLiteral("购置日期至")};
    // The two pickers are `IN_DTP1` and `IN_DTP2`, the from and to names given to the date
    // criterion.
    for (int i = 0; i < 2; ++i) {
        auto* date = findChild<QWidget*>(QStringLiteral("IN_DTP%1").arg(i + 1));
        date->setAccessibleName(dateNames[i]);
        // The whole date and the drop-down button.
        date->setMinimumWidth(date->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 36);
    }
}
