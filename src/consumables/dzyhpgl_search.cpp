/*
 * Describes the item search as data and hands it to TCriteriaSearchForm. It has nine text
 * criteria: the category and unit have pick lists, and the category can also be matched by
 * initials. Four number criteria are built from the Numbers table. Each number criterion gets an
 * operator box Cmb<column>_tj, a value box Edt<column> starting at 0, a message for a missing
 * value, and a reader for an amount (ysdj) or a whole number. The constructor later looks these
 * widgets up by the same names, so itemSearch and the constructor must agree on them.
 */
#include "dzyhpgl_search.h"

#include "register/fieldchecks.h"
#include "register/searchvalue.h"

#include <QComboBox>
#include <QLineEdit>

namespace {
using K = SearchCriterion::Kind;

// One row of Numbers. `money` chooses the amount reader and the digits-and-point key filter
// instead of whole numbers and digits only.
struct NumberCriterion {
    const char* column;
    const char* label;
    const char* emptyMessage;
    bool money;
};

const NumberCriterion Numbers[] = {{"ysdj", "预设单价", "请输入预设单价！", true},
                                   {"kcsl", "库存数量", "请输入库存数量！", false},
                                   {"kcsx", "库存上限", "请输入库存上限！", false},
                                   {"kcxx", "库存下限", "请输入库存下限！", false}};

// Sets only the name, label and column; every other field keeps SearchCriterion's default. The
// number criteria start from this too.
SearchCriterion text(const char* name, const QString& label, const char* column) {
    SearchCriterion c;
    c.name = QLatin1String(name);
    c.label = label;
    c.column = QLatin1String(column);
    return c;
}

CriteriaSearchConfig itemSearch() {
    SearchCriterion category = text("Cmbwpfl", QStringLiteral("物品分类"), "wpfl");
    category.pickTable = QStringLiteral("dzyhpfl");
    category.pickColumn = QStringLiteral("fl_name");
    // The pick list takes only categories whose pid is at least 0.
    category.pickClause = QStringLiteral("where pid>=0");
    // Typed text in the category box is matched against the categories' initials only.
    category.lookup = PyjmLookup{BaseTable::ItemCategories, PyjmMatch::InitialsOnly};
    category.guardMessage = QStringLiteral("物品分类栏内数值里不能出现引号，否则无法快速查找！");
    SearchCriterion unit = text("Cmbdw", QStringLiteral("单    位"), "dw");
    unit.pickTable = QStringLiteral("jldw_set");
    unit.pickColumn = QStringLiteral("jldw");
    QList<SearchCriterion> criteria{text("Edtwpbh", QStringLiteral("物品编号"), "wpbh"),
                                    text("Edtwpmc", QStringLiteral("物品名称"), "wpmc"),
                                    text("Edtpyjm", QStringLiteral("拼音简码"), "pyjm"),
                                    category,
                                    text("Edttxm", QStringLiteral("条 形 码"), "txm"),
                                    text("Edtggxh", QStringLiteral("规格型号"), "ggxh"),
                                    unit,
                                    text("Edtcd", QStringLiteral("产    地"), "cd"),
                                    text("Edtbz", QStringLiteral("备    注"), "bz")};
    for (const NumberCriterion& n : Numbers) {
        const QString column = QLatin1String(n.column);
        SearchCriterion c = text("", QString::fromUtf8(n.label), n.column);
        c.kind = K::Number;
        // The name and fromName are both the operator box's name; toName is the value box.
        c.name = c.fromName = QStringLiteral("Cmb%1_tj").arg(column);
        c.toName = QStringLiteral("Edt") + column;
        c.valueText = QStringLiteral("0");
        c.emptyMessage = QString::fromUtf8(n.emptyMessage);
        c.valueRefusal = SearchValue::reader(n.money ? SearchValue::Kind::Amount : SearchValue::Kind::Whole);
        criteria << c;
    }
    return {QStringLiteral("frmdzyhpgl_search"), QStringLiteral("低值易耗品资料查询"),
            QStringLiteral("dzyhp"), criteria};
}
} // namespace

Tfrmdzyhpgl_search::Tfrmdzyhpgl_search(QWidget* parent) : TCriteriaSearchForm(itemSearch(), parent) {
    findChild<QComboBox*>(QStringLiteral("Cmbwpfl"))
        ->setToolTip(QStringLiteral("输入物品分类的拼音简码，软件自动识别。"));
    // The operators of these criteria, "<>" among them; the value boxes
    // take digits (and the point for the price) only.
    for (const NumberCriterion& n : Numbers) {
        const QString column = QLatin1String(n.column);
        auto* op = findChild<QComboBox*>(QStringLiteral("Cmb%1_tj").arg(column));
        // The empty first entry means no operator, and a criterion with an operator needs its
        // value.
        op->clear();
        op->addItems({QString(), QStringLiteral("="), QStringLiteral("<>"), QStringLiteral(">"),
                      QStringLiteral("<"), QStringLiteral(">="), QStringLiteral("<=")});
        FieldCheck::installKeyFilter(findChild<QLineEdit*>(QStringLiteral("Edt") + column),
                                     n.money ? FieldCheck::Keys::DigitsAndPoint : FieldCheck::Keys::Digits);
    }
}
