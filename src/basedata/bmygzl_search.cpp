/*
 * Builds the staff search over table bgry and hands it to TCriteriaSearchForm, which creates one
 * input per criterion in list order. That order is also the tab order and the order of the
 * and-joined condition. With 13 criteria, within the form's limit of 14 rows, they stay in one
 * column.
 */
#include "bmygzl_search.h"

namespace {
CriteriaSearchConfig staffSearch() {
    using K = SearchCriterion::Kind;
    const auto text = [](const char* name, const QString& label, const char* column) {
        SearchCriterion c;
        c.name = QLatin1String(name);
        c.label = label;
        c.column = QLatin1String(column);
        return c;
    };
    SearchCriterion sex = text("CmbSex", QStringLiteral("性    别"), "xb");
    sex.kind = K::Choice;
    // The empty first item leaves sex unset; 男 or 女 is compared with = even in fuzzy mode, being a
    // Choice.
    sex.items = QStringList{QString(), QStringLiteral("男"), QStringLiteral("女")};
    SearchCriterion department = text("Edtgzbm", QStringLiteral("工作部门"), "bmmc");
    department.pickTable = QStringLiteral("bmfl");
    department.pickColumn = QStringLiteral("bm_name");
    // A Text criterion with a pick table becomes an editable drop-down of bm_name from bmfl under
    // this clause; typed text is still searched fuzzily or exactly.
    department.pickClause = QStringLiteral("where pid>=0");
    department.lookup = Pyjm::DepartmentNoRoot;
    SearchCriterion left = text("CmbSflz", QStringLiteral("是否离职"), "sflz");
    left.kind = K::YesNo;
    left.items = QStringList{QString(), QStringLiteral("未离职"), QStringLiteral("已离职")};
    // Item 1 gives sflz=0, item 2 gives sflz=1; the empty item 0 adds nothing.
    left.conditions = QStringList{QStringLiteral("sflz=0"), QStringLiteral("sflz=1")};
    // Built on text(), so a range keeps its check box's name and caption; from and to name the two
    // date edits.
    const auto range = [&](const char* name, const QString& label, const char* column, const char* from,
                           const char* to) {
        SearchCriterion c = text(name, label, column);
        c.kind = K::DateRange;
        c.fromName = QLatin1String(from);
        c.toName = QLatin1String(to);
        return c;
    };
    return {QStringLiteral("frmbmygzl_search"),
            QStringLiteral("保管人员资料查询"),
            QStringLiteral("bgry"),
            {text("Edtygbh", QStringLiteral("编    号"), "ygbh"),
             text("Edtname", QStringLiteral("姓    名"), "ygxm"),
             text("Edtpyjm", QStringLiteral("拼音简码"), "pyjm"), sex,
             text("Edtlxdh", QStringLiteral("联系电话"), "lxdh"),
             text("Edtmobile", QStringLiteral("手    机"), "sj"),
             text("Edtsfzh", QStringLiteral("身份证号"), "sfzh"), department,
             text("Edtlxdz", QStringLiteral("联系地址"), "lxdz"),
             text("Edtbz", QStringLiteral("备    注"), "bz"), left,
             range("Chklysj", QStringLiteral("录用时间"), "lysj", "DT1_Lysj", "DT2_Lysj"),
             range("Chklzsj", QStringLiteral("离职时间"), "lzsj", "DT1_Lzsj", "DT2_Lzsj")}};
}
} // namespace

Tfrmbmygzl_search::Tfrmbmygzl_search(QWidget* parent) : TCriteriaSearchForm(staffSearch(), parent) {}
