/*
 * Builds the WHERE parts of the asset list query from the navigation tree and the search panel.
 * The panel looks a field up by caption and calls the condition builder for its Kind; the tree
 * goes through treeCondition. Each builder returns an AssetCondition that holds where text and the
 * params to bind in order. Column names pass through Sql::ident, while user values only ever
 * travel as params. sql() then joins the where text onto the fixed select.
 */
#include "assetfilter.h"

#include "db/clock.h"
#include "db/money.h"
#include "db/schema.h"
#include "db/sql.h"
#include "db/text.h"
#include "fieldchecks.h"

QString AssetCondition::sql() const {
    // An empty where selects every asset. Otherwise the where text is appended as it is, and the
    // caller binds params to its placeholders.
    return where.isEmpty() ? QStringLiteral("select * from zcinfo")
                           : QStringLiteral("select * from zcinfo where ") + where;
}

namespace AssetFilter {

const QList<SearchField>& searchFields() {
    static const QList<SearchField> f = {
        {QStringLiteral("资产编号"), QStringLiteral("zcbh"), Kind::Text},
        {QStringLiteral("资产名称"), QStringLiteral("zcmc"), Kind::Text},
        {QStringLiteral("规格型号"), QStringLiteral("ggxh"), Kind::Text},
        {QStringLiteral("详细配置"), QStringLiteral("xxpz"), Kind::Text},
        {QStringLiteral("国标编码"), QStringLiteral("gbbm"), Kind::Text},
        {QStringLiteral("资产分类"), QStringLiteral("zcfl"), Kind::Text},
        {QStringLiteral("折旧方法"), QStringLiteral("zjff"), Kind::Method},
        {QStringLiteral("存放地点"), QStringLiteral("cfdd"), Kind::Text},
        {QStringLiteral("使用部门"), QStringLiteral("sybm"), Kind::Text},
        {QStringLiteral("保管人员"), QStringLiteral("bgry"), Kind::Text},
        {QStringLiteral("使用情况"), QStringLiteral("syqk"), Kind::Text},
        {QStringLiteral("生产厂家"), QStringLiteral("sccj"), Kind::Text},
        {QStringLiteral("出厂日期"), QStringLiteral("ccrq"), Kind::Date},
        {QStringLiteral("增加方式"), QStringLiteral("zjfs"), Kind::Text},
        {QStringLiteral("购置日期"), QStringLiteral("gzrq"), Kind::Date},
        {QStringLiteral("计量单位"), QStringLiteral("jldw"), Kind::Text},
        {QStringLiteral("资产数量"), QStringLiteral("zcsl"), Kind::Number},
        {QStringLiteral("资产单价"), QStringLiteral("dj"), Kind::Number},
        {QStringLiteral("资产原值"), QStringLiteral("yz"), Kind::Number},
        {QStringLiteral("使用年限"), QStringLiteral("yjsynx"), Kind::Number},
        {QStringLiteral("净残值率"), QStringLiteral("jczl"), Kind::Number},
        {QStringLiteral("累计折旧"), QStringLiteral("ljzj"), Kind::Number},
        {QStringLiteral("资产净值"), QStringLiteral("jz"), Kind::Number},
        {QStringLiteral("备注"), QStringLiteral("bz"), Kind::Text},
        {QStringLiteral("登记日期"), QStringLiteral("djrq"), Kind::Date},
        {QStringLiteral("登记人"), QStringLiteral("djr"), Kind::Text},
    };
    return f;
}

const SearchField* fieldByCaption(const QString& caption) {
    // The caption is trimmed first, so padded combo text still matches. An unknown or empty
    // caption gives nullptr. A returned pointer points into the static list and stays valid.
    const QString c = Text::trim(caption);
    for (const SearchField& f : searchFields())
        if (f.caption == c) return &f;
    return nullptr;
}

const QStringList& depreciationMethods() {
    static const QStringList m = {QStringLiteral("不计提折旧"), QStringLiteral("平均年限法"),
                                  QStringLiteral("年数总和法"), QStringLiteral("双倍余额递减法")};
    return m;
}

QString columnForHeading(const QString& heading) {
    static const QList<QPair<QString, QString>> map = {
        {QStringLiteral("折旧方法"), QStringLiteral("zjff")},
        {QStringLiteral("资产分类"), QStringLiteral("zcfl")},
        {QStringLiteral("增加方式"), QStringLiteral("zjfs")},
        {QStringLiteral("使用情况"), QStringLiteral("syqk")},
        {QStringLiteral("存放地点"), QStringLiteral("cfdd")},
        {QStringLiteral("使用部门"), QStringLiteral("sybm")},
        {QStringLiteral("保管人员"), QStringLiteral("bgry")},
    };
    // Headings are matched after trimming. A heading not in the map yields an empty string, which
    // treeCondition treats as no change.
    const QString h = Text::trim(heading);
    for (const auto& [text, column] : map)
        if (text == h) return column;
    return {};
}

namespace {
AssetCondition equals(const QString& column, const QString& value) {
    return {Sql::ident(column) + QStringLiteral("=?"), {value}};
}
} // namespace

bool treeCondition(int level, const QString& parentText, const QString& nodeText, AssetCondition* out) {
    // Level 0 is the root: an empty condition, which means all assets.
    if (level == 0) {
        *out = {};
        return true;
    }
    // Level 1 nodes are the headings themselves and filter nothing, so out is untouched and the
    // list stays as it was.
    if (level == 1) return false;
    // At level 2 the parent names the column through its heading. At level 3 and deeper the node
    // is a category, so node text X gives zcfl=? bound to X.
    const QString column = level == 2 ? columnForHeading(parentText) : QStringLiteral("zcfl");
    if (column.isEmpty()) return false;
    *out = equals(column, nodeText);
    return true;
}

AssetCondition textCondition(const QString& column, const QString& text) {
    // The backslash is declared as the LIKE escape, so characters that Text::likeContains escapes
    // match literally rather than as wildcards.
    return {Sql::ident(column) + QStringLiteral(" LIKE ? ESCAPE '\\'"),
            {Text::likeContains(Text::trim(text))}};
}

bool numberCondition(const QString& column, const QString& op, const QString& value, AssetCondition* out) {
    static const QStringList ops = {QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<"),
                                    QStringLiteral(">="), QStringLiteral("<=")};
    // The operator is pasted into the SQL, so it must be one of the five listed strings. Anything
    // else, including an empty op, refuses.
    if (!ops.contains(op)) return false;
    Money m;
    // A value that readAmount refuses produces no condition, and out is left untouched.
    if (!FieldCheck::readAmount(value, &m)) return false;
    QVariant bound;
    if (Schema::isMoneyColumn(QStringLiteral("zcinfo"), column)) {
        // Money columns store Money units, so the raw units count is bound, e.g. 12.5 binds as
        // 125000 ten-thousandths.
        bound = m.units();
    } else {
        // Whole-number columns compare with the number as typed (5.5 stays 5.5).
        if (m.units() % Money::Scale == 0)
            bound = m.units() / Money::Scale;
        else
            bound = double(m.units()) / Money::Scale;
    }
    *out = {Sql::ident(column) + op + QStringLiteral("?"), {bound}};
    return true;
}

AssetCondition dateCondition(const QString& column, const QDate& from, const QDate& to) {
    // Both dates go through Clock::dateText to the stored text form. BETWEEN includes both ends,
    // so from later than to matches no row.
    return {Sql::ident(column) + QStringLiteral(" BETWEEN ? AND ?"),
            {Clock::dateText(from), Clock::dateText(to)}};
}

AssetCondition methodCondition(const QString& method) {
    // The method is trimmed and compared exactly with zjff.
    return equals(QStringLiteral("zjff"), Text::trim(method));
}

} // namespace AssetFilter
