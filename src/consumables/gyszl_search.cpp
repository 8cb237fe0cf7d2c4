/*
 * Builds the supplier search form from a criteria configuration: a form name, a title, gyszl, and
 * ten text criteria, each tying an input's object name and caption to a column.
 */
#include "gyszl_search.h"

namespace {
// Makes one criterion; name and column come from Latin-1 literals, and every other field keeps its
// default.
SearchCriterion text(const char* name, const QString& label, const char* column) {
    SearchCriterion c;
    c.name = QLatin1String(name);
    c.label = label;
    c.column = QLatin1String(column);
    return c;
}

CriteriaSearchConfig supplierSearch() {
    return {QStringLiteral("frmgyszl_search"),
            QStringLiteral("供应商资料查询"),
            QStringLiteral("gyszl"),
            {text("Edtgysbh", QStringLiteral("供应商编号"), "bh"),
             text("Edtgysmc", QStringLiteral("供应商名称"), "mc"),
             text("Edtpyjm", QStringLiteral("拼音简码"), "pyjm"),
             text("Edtlxr", QStringLiteral("联 系 人"), "lxr"),
             text("Edtlxdh", QStringLiteral("联系电话"), "lxdh"),
             text("Edtmobile", QStringLiteral("手    机"), "sj"),
             text("Edtcz", QStringLiteral("传    真"), "cz"),
             text("Edtlxdz", QStringLiteral("联系地址"), "lxdz"),
             text("Edtyhzh", QStringLiteral("银行账号"), "yhzh"),
             text("Edtbz", QStringLiteral("备    注"), "bz")}};
}
} // namespace

Tfrmgyszl_search::Tfrmgyszl_search(QWidget* parent) : TCriteriaSearchForm(supplierSearch(), parent) {}
