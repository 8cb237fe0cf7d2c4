/*
 * Sets up the generic criteria search over qlzcinfo: every card criterion, with a quote warning
 * per caption, plus the date ranges, all on one page. The statement is built through the history
 * list's listSql, so the results have that list's columns and key.
 */
#include "zcgl_zcql_info_history_search.h"

#include "core/txn.h"
#include "register/zczhsearch.h"
#include "zcgl_zcql_info_history.h"

namespace {
CriteriaSearchConfig historySearch() {
    CriteriaSearchConfig c;
    c.objectName = QStringLiteral("Tfrmzcgl_zcql_info_history_search");
    c.caption = QStringLiteral("查询");
    c.table = QStringLiteral("qlzcinfo");
    c.criteria = CardSearch::criteria([](const QString& caption) {
        // For example, a criterion captioned "资产名称" gets the message "资产名称栏内数值里不能出现引号，否则无法定位！".
        return caption + QStringLiteral("栏内数值里不能出现引号，否则无法定位！");
    });
    c.criteria << CardSearch::dateRanges();
    // One page: the card's custom fields are not searched here.
    for (SearchCriterion& s : c.criteria)
        s.page.clear();
    c.statement = [](const QString& where) { return Tfrmzcgl_zcql_info_history::listSql(where); };
    return c;
}
} // namespace

Tfrmzcgl_zcql_info_history_search::Tfrmzcgl_zcql_info_history_search(QWidget* parent)
    : TCriteriaSearchForm(historySearch(), parent, CardSearch::layout()) {
    BusyCursor busy;
    CardSearch::attachNumberChecks(this);
}
