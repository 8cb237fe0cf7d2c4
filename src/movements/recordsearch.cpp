/*
 * Builds the search window for each of the five movement record lists, plus a launcher that shows
 * it modally and returns its condition. Small factories (text, pick, department, custodian, dates,
 * number) produce SearchCriterion values. One list function per kind puts them in the order the
 * condition is built. info() maps a kind to the window's object name, its record table and that
 * list function. recordSearchConfig joins the criteria with a statement builder that ANDs the
 * condition onto the list's select. TRecordSearchForm adds the per-kind layout and the repair cost
 * check, and RecordSearch runs the form and hands back its filter or nothing.
 */
#include "recordsearch.h"

#include "core/modal.h"
#include "register/fieldchecks.h"
#include "register/searchvalue.h"

#include <QLineEdit>

namespace {
using K = SearchCriterion::Kind;

// The base criterion: widget name, caption and qualified column the condition is built on. Every
// other factory starts from it and overwrites what it needs.
SearchCriterion text(const char* name, const char* label, const char* column) {
    SearchCriterion c;
    c.name = QLatin1String(name);
    c.label = QString::fromUtf8(label);
    c.column = QLatin1String(column);
    return c;
}

// An editable box with the items of a base-data column.
SearchCriterion pick(const char* name, const char* label, const char* column, const char* table,
                     const char* pickColumn, const char* clause = "") {
    // Adds the source of the box's items to a text criterion. The clause defaults to empty; in
    // this file only department() passes one.
    SearchCriterion c = text(name, label, column);
    c.pickTable = QLatin1String(table);
    c.pickColumn = QLatin1String(pickColumn);
    c.pickClause = QLatin1String(clause);
    return c;
}

SearchCriterion assetName(const char* column) {
    return pick("Cmbzcmc", "资产名称", column, "zcmc_set", "zcmc");
}

SearchCriterion usage(const char* column) {
    return pick("Cmbsyqk", "使用情况", column, "syqk_set", "syqk");
}

SearchCriterion location(const char* name, const char* label, const char* column) {
    return pick(name, label, column, "cfdd_set", "cfdd");
}

// Departments (every one but the root) completed by name or initials on
// leaving the box; a quote is refused with the box's own message.
SearchCriterion department(const char* name, const char* label, const char* column) {
    // The guard message is built from the label, so a department box captioned 借出部门 gives a
    // message naming 借出部门.
    SearchCriterion c = pick(name, label, column, "bmfl", "bm_name", "where pid>=0");
    c.lookup = Pyjm::Department;
    c.guardMessage = QString::fromUtf8(label) + QStringLiteral("栏内数值里不能出现引号，否则无法定位！");
    return c;
}

SearchCriterion custodian(const char* name, const char* label, const char* column) {
    // Same shape as department(), but over the custodian table and with no clause narrowing its
    // items.
    SearchCriterion c = pick(name, label, column, "bgry", "ygxm");
    c.lookup = Pyjm::Custodian;
    c.guardMessage = QString::fromUtf8(label) + QStringLiteral("栏内数值里不能出现引号，否则无法定位！");
    return c;
}

SearchCriterion dates(const char* check, const char* label, const char* column, const char* from,
                      const char* to) {
    // The check box name (Check1, Check2, …) becomes the criterion's name. The two date pickers
    // are named in fromName and toName.
    SearchCriterion c = text(check, label, column);
    c.kind = K::DateRange;
    c.fromName = QLatin1String(from);
    c.toName = QLatin1String(to);
    return c;
}

SearchCriterion number(const char* suffix, const char* label, const char* column, const char* first,
                       const char* empty, const std::function<QString(const QString&)>& reader) {
    // The name starts empty because it is derived from the suffix. For "jysl", name and fromName
    // become Cmbjysl_tj and toName becomes Edtjysl.
    SearchCriterion c = text("", label, column);
    c.kind = K::Number;
    c.fromName = QStringLiteral("Cmb%1_tj").arg(QLatin1String(suffix));
    c.name = c.fromName;
    c.toName = QStringLiteral("Edt") + QLatin1String(suffix);
    // The value box's starting text: "1" for the quantity and "0" for the repair cost.
    c.valueText = QLatin1String(first);
    // Six comparison operators are offered, with equality first.
    c.operators = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral(">"),
                   QStringLiteral("<"), QStringLiteral(">="), QStringLiteral("<=")};
    c.emptyMessage = QString::fromUtf8(empty);
    // The reader turns the typed value into a refusal message. In the shown callers an empty
    // message means the text is accepted.
    c.valueRefusal = reader;
    return c;
}

SearchCriterion quantity(const char* column) {
    // The quantity must be a whole number; wholeRefusal is given the message to use when it is
    // not.
    return number("jysl", "借用数量", column, "1", "请输入借用数量！", [](const QString& text) {
        return FieldCheck::wholeRefusal(text, QStringLiteral("输入的不是整数！请检查。"));
    });
}

// Asset name, spec, lending department and usage are read from the joined zcinfo row; the rest
// come from zc_jc.
QList<SearchCriterion> lending() {
    return {text("Edtzcbh", "资产编号", "zc_jc.zcbh"),
            assetName("zcinfo.zcmc"),
            text("Edtggxh", "规格型号", "zcinfo.ggxh"),
            department("Cmbjcbm", "借出部门", "zcinfo.sybm"),
            usage("zcinfo.syqk"),
            text("Edtjcr", "借 出 人", "zc_jc.jcr"),
            department("Cmbjybm", "借用部门", "zc_jc.jybm"),
            text("Edtjyr", "借 用 人", "zc_jc.jyr"),
            text("Edtpzr", "批 准 人", "zc_jc.pzr"),
            text("Edtbz", "备    注", "zc_jc.bz"),
            quantity("zc_jc.jysl"),
            dates("Check1", "借出日期", "zc_jc.jcrq", "HireOut_DTP1", "HireOut_DTP2"),
            dates("Check2", "拟还日期", "zc_jc.nhrq", "Return_DTP1", "Return_DTP2")};
}

// Same shape as lending() over zc_gh. It adds the cancellation people and a third date range for
// the actual return.
QList<SearchCriterion> returns() {
    return {text("Edtzcbh", "资产编号", "zc_gh.zcbh"),
            assetName("zcinfo.zcmc"),
            text("Edtggxh", "规格型号", "zcinfo.ggxh"),
            department("Cmbjcbm", "借出部门", "zcinfo.sybm"),
            usage("zcinfo.syqk"),
            department("Cmbjybm", "借用部门", "zc_gh.jybm"),
            text("Edtjcr", "借 出 人", "zc_gh.jcr"),
            text("Edtjyr", "借 用 人", "zc_gh.jyr"),
            quantity("zc_gh.jysl"),
            text("Edtjcpzr", "借出批准人", "zc_gh.jcpzr"),
            text("Edtzxr", "注 销 人", "zc_gh.zxr"),
            text("Edtzxpzr", "注销批准人", "zc_gh.zxpzr"),
            text("Edtbz", "备    注", "zc_gh.bz"),
            dates("Check1", "借出日期", "zc_gh.jcrq", "HireOut_DTP1", "HireOut_DTP2"),
            dates("Check2", "拟还日期", "zc_gh.nhrq", "Nihuan_DTP1", "Nihuan_DTP2"),
            dates("Check3", "归还日期", "zc_gh.ghrq", "Return_DTP1", "Return_DTP2")};
}

// Transfers have no number criterion. Instead they search both sides of the move: out and in
// department, old and new location, old and new custodian.
QList<SearchCriterion> transfers() {
    return {text("Edtzcbh", "资产编号", "zc_db.zcbh"),
            assetName("zcinfo.zcmc"),
            text("Edtggxh", "规格型号", "zcinfo.ggxh"),
            usage("zcinfo.syqk"),
            department("Cmbdcbm", "调出部门", "zc_db.dcbm"),
            department("Cmbdrbm", "调入部门", "zc_db.drbm"),
            location("Cmbycfdd", "原存放地点", "zc_db.ycfdd"),
            location("Cmbxcfdd", "现存放地点", "zc_db.xcfdd"),
            custodian("Cmbybgry", "原保管人员", "zc_db.ybgry"),
            custodian("Cmbxbgry", "现保管人员", "zc_db.xbgry"),
            text("Edtdbr", "调 拨 人", "zc_db.dbr"),
            text("Edtpzr", "批 准 人", "zc_db.pzr"),
            text("Edtbz", "备    注", "zc_db.bz"),
            dates("Check1", "调拨日期", "zc_db.dbrq", "DB_DTP1", "DB_DTP2")};
}

// The cost criterion uses SearchValue's Amount reader, so its typed value is judged as an amount
// rather than a whole number.
QList<SearchCriterion> repairs() {
    return {text("Edtzcbh", "资产编号", "zc_wx.zcbh"),
            assetName("zcinfo.zcmc"),
            text("Edtggxh", "规格型号", "zcinfo.ggxh"),
            department("Cmbsybm", "使用部门", "zcinfo.sybm"),
            usage("zcinfo.syqk"),
            text("Edtxlyy", "修理原因", "zc_wx.xlyy"),
            text("Edtwxqk", "维修情况", "zc_wx.wxqk"),
            number("wxfy", "维修费用", "zc_wx.wxfy", "0", "请输入维修费用！",
                   SearchValue::reader(SearchValue::Kind::Amount)),
            text("Edtpjsm", "配件说明", "zc_wx.pjsm"),
            text("Edtpzr", "批 准 人", "zc_wx.pzr"),
            text("Edtbz", "备    注", "zc_wx.bz"),
            dates("Check1", "修理日期", "zc_wx.xlrq", "DTP1", "DTP2")};
}

// The asset's columns come from the archived card, not the register.
QList<SearchCriterion> disposals() {
    // Only this list offers a pick over the disposal-method table.
    return {text("Edtzcbh", "资产编号", "zc_ql.zcbh"),
            assetName("qlzcinfo.zcmc"),
            text("Edtggxh", "规格型号", "qlzcinfo.ggxh"),
            usage("qlzcinfo.syqk"),
            department("Cmbsybm", "使用部门", "qlzcinfo.sybm"),
            location("Cmbcfdd", "存放地点", "qlzcinfo.cfdd"),
            custodian("Cmbbgry", "保管人员", "qlzcinfo.bgry"),
            pick("Cmbqlfs", "清理方式", "zc_ql.qlfs", "qlfs_set", "qlfs"),
            text("Edtqlr", "清 理 人", "zc_ql.qlr"),
            text("Edtpzr", "批 准 人", "zc_ql.pzr"),
            text("Edtbz", "备    注", "zc_ql.bz"),
            dates("Check1", "清理日期", "zc_ql.qlrq", "QL_DTP1", "QL_DTP2")};
}

// Per-kind constants. The criteria function pointer is called each time a configuration is built,
// so every window gets fresh criteria.
struct KindInfo {
    const char* objectName;
    const char* table; // the record table
    QList<SearchCriterion> (*criteria)();
};

KindInfo info(RecordSearchKind kind) {
    // Disposal breaks out to the return after the switch. That return also covers any value
    // outside the enumerators, so every path returns a KindInfo.
    switch (kind) {
    case RecordSearchKind::Lending:
        return {"Tfrmzcgl_zcjc_search", "zc_jc", lending};
    case RecordSearchKind::Return:
        return {"Tfrmzcgl_zcgh_search", "zc_gh", returns};
    case RecordSearchKind::Transfer:
        return {"Tfrmzcgl_zcdb_search", "zc_db", transfers};
    case RecordSearchKind::Repair:
        return {"Tfrmzcwx_info_search", "zc_wx", repairs};
    case RecordSearchKind::Disposal:
        break;
    }
    return {"Tfrmzcgl_zcql_search", "zc_ql", disposals};
}

// Every kind gets the same button names. Only transfers and repairs set the 查询方式 caption; the
// other three keep modeCaption as default-constructed.
CriteriaSearchLayout layoutOf(RecordSearchKind kind) {
    CriteriaSearchLayout layout;
    layout.searchName = QStringLiteral("SearchBtn");
    layout.cancelName = QStringLiteral("CancelBtn");
    if (kind == RecordSearchKind::Transfer || kind == RecordSearchKind::Repair)
        layout.modeCaption = QStringLiteral("查询方式：");
    return layout;
}
} // namespace

CriteriaSearchConfig recordSearchConfig(RecordSearchKind kind, const QString& select) {
    const KindInfo k = info(kind);
    // The window title is 查询 for every kind.
    CriteriaSearchConfig config{QLatin1String(k.objectName), QStringLiteral("查询"), QLatin1String(k.table),
                                k.criteria()};
    // The same statement the list shows a condition with.
    config.statement = [select](const QString& where) {
        // A non-empty condition is wrapped in parentheses so an OR inside it stays under the AND.
        // For example, where "a=1 OR b=2" gives select + " AND (a=1 OR b=2)".
        return where.isEmpty() ? select : select + QStringLiteral(" AND (") + where + QLatin1Char(')');
    };
    return config;
}

// Both the configuration and the layout are derived from kind before the base constructor runs.
TRecordSearchForm::TRecordSearchForm(RecordSearchKind kind, const QString& select, QWidget* parent)
    : TCriteriaSearchForm(recordSearchConfig(kind, select), parent, layoutOf(kind)) {
    // A fixed-size dialog with only a title and a close button.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // The cost takes digits and the point only; left empty it reads 0, left
    // with a text that is no amount it is refused there.
    if (kind == RecordSearchKind::Repair)
        FieldCheck::attachMoneyCheck(findChild<QLineEdit*>(QStringLiteral("Edtwxfy")));
}

std::function<std::optional<RecordFilter>(QWidget*)> RecordSearch(RecordSearchKind kind,
                                                                  const QString& select) {
    // kind and select are captured by value, so every call builds a new form on the stack and
    // discards it on return.
    return [kind, select](QWidget* parent) -> std::optional<RecordFilter> {
        TRecordSearchForm form(kind, select, parent);
        // Any result other than Accepted, including closing the window, counts as cancelled and
        // yields nullopt.
        if (Modal::exec(&form) != QDialog::Accepted) return std::nullopt;
        return form.filter();
    };
}
