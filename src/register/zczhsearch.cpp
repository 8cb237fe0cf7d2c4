/*
 * Describes the combined asset search as data. Small builders turn a control name, caption and
 * column into SearchCriterion records, and TCriteriaSearchForm builds the form and the "and"
 * condition from them. CardSearch::criteria and dateRanges provide the fields shared with other
 * card searches. combinedSearch adds four custom lists, texts and numbers on the 自定义项目 page, three
 * custom date ranges and the expiry flag. The table numberFields ties each comparison suffix to
 * its column and check kind, and criteria, combinedSearch and attachNumberChecks all index into
 * it. The form's constructor attaches the number checks and shows the custom columns under their
 * configured captions.
 */
#include "zczhsearch.h"

#include "assetfilter.h"
#include "core/modal.h"
#include "core/txn.h"
#include "db/clock.h"
#include "fieldchecks.h"
#include "searchvalue.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace {
using K = SearchCriterion::Kind;

// Each criterion carries one of these as its page. The builders default to BasePage, and the
// custom items pass CustomPage.
const QString BasePage = QStringLiteral("基础项目");
const QString CustomPage = QStringLiteral("自定义项目");

using Number = SearchValue::Kind;

// suffix produces the object names of the pair of controls, column is the zcinfo column compared,
// and kind picks the default value and the value check.
struct NumberField {
    const char* suffix; // Cmbtj_<suffix>, Edtvalue_<suffix>
    const char* column;
    Number kind;
};

// Every builder starts here: control name, caption, column and page, with the other
// SearchCriterion fields left at their defaults.
SearchCriterion text(const QString& name, const QString& label, const QString& column,
                     const QString& page = BasePage) {
    SearchCriterion c;
    c.name = name;
    c.label = label;
    c.column = column;
    c.page = page;
    return c;
}

// pickTable and pickColumn name the table and column whose values the control offers; clause goes
// with that lookup, as "where pid>=0" does for categories and departments.
SearchCriterion pick(const QString& name, const QString& label, const QString& column, const QString& table,
                     const QString& pickColumn, const QString& clause = {}, const QString& page = BasePage) {
    SearchCriterion c = text(name, label, column, page);
    c.pickTable = table;
    c.pickColumn = pickColumn;
    c.pickClause = clause;
    return c;
}

// The comparison combo is both the criterion's name and its from control, and the value edit is
// its to control. For suffix "zcsl" these are Cmbtj_zcsl and Edtvalue_zcsl.
SearchCriterion number(const QString& suffix, const QString& label, const QString& column, Number kind,
                       const QString& page = BasePage) {
    SearchCriterion c = text(QStringLiteral("Cmbtj_") + suffix, label, column, page);
    c.kind = K::Number;
    c.fromName = c.name;
    c.toName = QStringLiteral("Edtvalue_") + suffix;
    // Whole-number fields start at "1"; amounts and free numbers start at "0".
    c.valueText = kind == Number::Whole ? QStringLiteral("1") : QStringLiteral("0");
    c.valueRefusal = SearchValue::reader(kind);
    return c;
}

// from and to name the two date controls; name is the control that turns the range on, such as
// Check_gzrq.
SearchCriterion range(const QString& name, const QString& label, const QString& column, const QString& from,
                      const QString& to, const QString& page = BasePage) {
    SearchCriterion c = text(name, label, column, page);
    c.kind = K::DateRange;
    c.fromName = from;
    c.toName = to;
    return c;
}

// Ticked, the list holds only the assets whose purchase date plus their
// useful life in years lies before today. Compared on the stored date text
// with today's year and "MM-dd" bound, so no date function of the database
// is needed; an asset without a purchase date never counts as expired.
SearchCriterion expiry() {
    // The column is empty because the whole test lives in conditions.
    SearchCriterion c = text(QStringLiteral("Check_DaoQi"), QStringLiteral("包括已到期的资产"), QString());
    c.kind = K::Flag;
    const QDate today = Clock::today();
    // substr(gzrq,1,4) is the year and substr(gzrq,6,5) the "MM-dd" part of text shaped as
    // yyyy-MM-dd. An asset counts when year plus yjsynx is below this year, or equals it with the
    // month-day still ahead of today.
    c.conditions = {QStringLiteral("gzrq<>'' and (cast(substr(gzrq,1,4) as integer)+yjsynx<? or "
                                   "(cast(substr(gzrq,1,4) as integer)+yjsynx=? and substr(gzrq,6,5)<?))")};
    // Bound in the order of the three ? marks: year, year, then today's "MM-dd".
    c.conditionParams = {today.year(), today.year(), today.toString(QStringLiteral("MM-dd"))};
    return c;
}

// Built once. Entries 0 to 6 are the card's seven numbers and 7 to 10 the custom numbers szx1 to
// szx4, so the order here must match both criteria and combinedSearch.
const QList<NumberField>& numberFields() {
    static const QList<NumberField> f = {
        {"zcsl", "zcsl", Number::Whole},        {"dj", "dj", Number::Amount},
        {"yz", "yz", Number::Amount},           {"synx", "yjsynx", Number::Whole},
        {"jczl", "jczl", Number::FreeNumber},   {"ljzj", "ljzj", Number::Amount},
        {"jz", "jz", Number::Amount},           {"szx1", "zdysz1", Number::FreeNumber},
        {"szx2", "zdysz2", Number::FreeNumber}, {"szx3", "zdysz3", Number::FreeNumber},
        {"szx4", "zdysz4", Number::FreeNumber}};
    return f;
}

// Captions of the custom items: index i-1 for item i.
const QStringList Ordinals{QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                           QStringLiteral("四")};

} // namespace

namespace CardSearch {

// Builds the card's criteria in on-screen order. Only category, department and custodian get a
// Pyjm lookup and a quote guard message, built by quoteMessage from their own label.
QList<SearchCriterion> criteria(const std::function<QString(const QString& caption)>& quoteMessage) {
    QList<SearchCriterion> c;
    c << text(QStringLiteral("Edtzcbh"), QStringLiteral("资产编号"), QStringLiteral("zcbh"))
      << pick(QStringLiteral("Cmbzcmc"), QStringLiteral("资产名称"), QStringLiteral("zcmc"),
              QStringLiteral("zcmc_set"), QStringLiteral("zcmc"))
      << text(QStringLiteral("Edtggxh"), QStringLiteral("规格型号"), QStringLiteral("ggxh"))
      << text(QStringLiteral("Edtxxpz"), QStringLiteral("详细配置"), QStringLiteral("xxpz"))
      << text(QStringLiteral("Edtgbbm"), QStringLiteral("国标编码"), QStringLiteral("gbbm"))
      << text(QStringLiteral("Edtsccj"), QStringLiteral("生产厂家"), QStringLiteral("sccj"));
    SearchCriterion category =
        pick(QStringLiteral("Cmbzcfl"), QStringLiteral("资产分类"), QStringLiteral("zcfl"),
             QStringLiteral("zcfl"), QStringLiteral("lb_name"), QStringLiteral("where pid>=0"));
    category.lookup = Pyjm::Category;
    category.guardMessage = quoteMessage(category.label);
    c << category
      << pick(QStringLiteral("Cmbcfdd"), QStringLiteral("存放地点"), QStringLiteral("cfdd"),
              QStringLiteral("cfdd_set"), QStringLiteral("cfdd"));
    SearchCriterion department =
        pick(QStringLiteral("Cmbsybm"), QStringLiteral("使用部门"), QStringLiteral("sybm"),
             QStringLiteral("bmfl"), QStringLiteral("bm_name"), QStringLiteral("where pid>=0"));
    department.lookup = Pyjm::Department;
    department.guardMessage = quoteMessage(department.label);
    SearchCriterion custodian = pick(QStringLiteral("Cmbbgry"), QStringLiteral("保管人员"),
                                     QStringLiteral("bgry"), QStringLiteral("bgry"), QStringLiteral("ygxm"));
    custodian.lookup = Pyjm::Custodian;
    custodian.guardMessage = quoteMessage(custodian.label);
    SearchCriterion method =
        text(QStringLiteral("Cmbzjff"), QStringLiteral("折旧方法"), QStringLiteral("zjff"));
    // 折旧方法 offers the fixed list from AssetFilter rather than a table lookup.
    method.items = AssetFilter::depreciationMethods();
    c << department << custodian << method
      << pick(QStringLiteral("Cmbsyqk"), QStringLiteral("使用情况"), QStringLiteral("syqk"),
              QStringLiteral("syqk_set"), QStringLiteral("syqk"))
      << pick(QStringLiteral("Cmbzjfs"), QStringLiteral("增加方式"), QStringLiteral("zjfs"),
              QStringLiteral("zjfs_set"), QStringLiteral("zjfs"))
      << pick(QStringLiteral("Cmbjldw"), QStringLiteral("计量单位"), QStringLiteral("jldw"),
              QStringLiteral("jldw_set"), QStringLiteral("jldw"));
    const QStringList numberLabels{QStringLiteral("资产数量"), QStringLiteral("资产单价"),
                                   QStringLiteral("原    值"), QStringLiteral("使用年限"),
                                   QStringLiteral("净残值率"), QStringLiteral("累计折旧"),
                                   QStringLiteral("净    值")};
    // numberLabels has seven captions, so only the first seven numberFields are used here; the
    // four custom numbers are left for combinedSearch.
    for (int i = 0; i < numberLabels.size(); ++i) {
        const NumberField& f = numberFields()[i];
        c << number(QLatin1String(f.suffix), numberLabels[i], QLatin1String(f.column), f.kind);
    }
    c << pick(QStringLiteral("Cmbdjr"), QStringLiteral("登 记 人"), QStringLiteral("djr"),
              QStringLiteral("operator"), QStringLiteral("czy"))
      << text(QStringLiteral("Edtbz"), QStringLiteral("备    注"), QStringLiteral("bz"));
    return c;
}

// Each range pairs a check box with two date pickers, named DTP1_ and DTP2_ after the column.
QList<SearchCriterion> dateRanges() {
    return {range(QStringLiteral("Check_gzrq"), QStringLiteral("购置日期"), QStringLiteral("gzrq"),
                  QStringLiteral("DTP1_gzrq"), QStringLiteral("DTP2_gzrq")),
            range(QStringLiteral("Check_ccrq"), QStringLiteral("出厂日期"), QStringLiteral("ccrq"),
                  QStringLiteral("DTP1_ccrq"), QStringLiteral("DTP2_ccrq")),
            range(QStringLiteral("Check_djrq"), QStringLiteral("登记日期"), QStringLiteral("djrq"),
                  QStringLiteral("DTP1_djrq"), QStringLiteral("DTP2_djrq"))};
}

CriteriaSearchLayout layout() {
    CriteriaSearchLayout layout;
    layout.searchName = QStringLiteral("SearchBtn");
    layout.cancelName = QStringLiteral("CancelBtn");
    // Date ranges open covering the last 30 days.
    layout.rangeDaysBack = 30;
    return layout;
}

// Walks all eleven number fields and skips any value edit the form lacks, so a form carrying only
// the card's seven numbers still gets its checks.
void attachNumberChecks(QWidget* form) {
    for (const NumberField& f : numberFields()) {
        auto* value = form->findChild<QLineEdit*>(QStringLiteral("Edtvalue_") + QLatin1String(f.suffix));
        if (value) SearchValue::attachCheck(value, f.kind);
    }
}

} // namespace CardSearch

namespace {

// The card's criteria come first, then the custom items, the date ranges and finally the expiry
// flag; the quote message names the field's caption.
CriteriaSearchConfig combinedSearch() {
    QList<SearchCriterion> c = CardSearch::criteria([](const QString& caption) {
        return caption + QStringLiteral("栏内数值里不能出现引号，否则无法快速定位！");
    });
    // List item i reads table zdy{i}, column zdy{i}, and filters column zdylb{i}. labelName is the
    // caption label that the constructor renames.
    for (int i = 1; i <= 4; ++i) {
        SearchCriterion list =
            pick(QStringLiteral("Cmblbx%1").arg(i), QStringLiteral("列表项") + Ordinals[i - 1],
                 QStringLiteral("zdylb%1").arg(i), QStringLiteral("zdy%1").arg(i),
                 QStringLiteral("zdy%1").arg(i), QString(), CustomPage);
        list.labelName = QStringLiteral("Lbllbx%1").arg(i);
        c << list;
    }
    for (int i = 1; i <= 4; ++i) {
        SearchCriterion t =
            text(QStringLiteral("Edtwbx%1").arg(i), QStringLiteral("文本项") + Ordinals[i - 1],
                 QStringLiteral("zdywb%1").arg(i), CustomPage);
        t.labelName = QStringLiteral("Lblwbx%1").arg(i);
        c << t;
    }
    for (int i = 1; i <= 4; ++i) {
        // 6+i maps i=1..4 to entries 7..10. For example, i=1 gives suffix szx1 and column zdysz1
        // with a free-number check.
        const NumberField& f = numberFields()[6 + i];
        SearchCriterion n = number(QLatin1String(f.suffix), QStringLiteral("数字项") + Ordinals[i - 1],
                                   QLatin1String(f.column), f.kind, CustomPage);
        n.labelName = QStringLiteral("Lblszx%1").arg(i);
        c << n;
    }
    c << CardSearch::dateRanges();
    for (int i = 1; i <= 3; ++i)
        c << range(QStringLiteral("Check_rqx%1").arg(i), QStringLiteral("日期项") + Ordinals[i - 1],
                   QStringLiteral("zdyrq%1").arg(i), QStringLiteral("DT1_rqx%1").arg(i),
                   QStringLiteral("DT2_rqx%1").arg(i), CustomPage);
    // Added last, so the expiry flag follows all ranges.
    c << expiry();

    // Form object name, title, the table searched (zcinfo) and the criteria.
    return {QStringLiteral("frmzczhsearch"), QStringLiteral("资产组合查找"), QStringLiteral("zcinfo"), c};
}

} // namespace

Tfrmzczhsearch::Tfrmzczhsearch(QWidget* parent)
    : TCriteriaSearchForm(combinedSearch(), parent, CardSearch::layout()) {
    // The busy cursor is held until the constructor returns, covering the loading of the custom
    // names.
    BusyCursor busy;
    CardSearch::attachNumberChecks(this);
    // The custom columns under the captions set for them.
    QHash<QString, QString> labels;
    // Maps each custom list, text and number column to the label that shows its caption.
    // LoadCustomFieldNames takes this form and the mapping.
    for (int i = 1; i <= 4; ++i) {
        labels.insert(QStringLiteral("zdylb%1").arg(i), QStringLiteral("Lbllbx%1").arg(i));
        labels.insert(QStringLiteral("zdywb%1").arg(i), QStringLiteral("Lblwbx%1").arg(i));
        labels.insert(QStringLiteral("zdysz%1").arg(i), QStringLiteral("Lblszx%1").arg(i));
    }
    FieldCheck::LoadCustomFieldNames(this, labels);
    const QHash<QString, QString> names = FieldCheck::customFieldNames();
    // Custom date items are check boxes, not labels, so their text is set here. A column without a
    // configured name keeps 日期项一..三.
    for (int i = 1; i <= 3; ++i) {
        const QString column = QStringLiteral("zdyrq%1").arg(i);
        if (names.contains(column))
            findChild<QCheckBox*>(QStringLiteral("Check_rqx%1").arg(i))->setText(names.value(column));
    }
}

// The condition is read before the form is destroyed. It exists only when the dialog was accepted.
std::optional<AssetCondition> OpenCombinedSearch(QWidget* parent) {
    Tfrmzczhsearch form(parent);
    if (Modal::exec(&form) != QDialog::Accepted) return std::nullopt;
    return form.assetCondition();
}
