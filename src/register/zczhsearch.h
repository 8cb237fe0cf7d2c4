#pragma once
// The combined asset search (资产组合查找): every field of the asset card,
// the custom fields under their configured captions, number comparisons, date
// ranges and the expiry test, joined with "and" into one condition of the
// main window's asset list.
#include "assetfilter.h"
#include "basedata/criteriasearch.h"

#include <functional>
#include <optional>

// What every search over asset cards shares (the combined search and the
// search of the archived cards).
namespace CardSearch {
// The card's criteria in the searches' order: the fourteen texts (资产编号 …
// 计量单位, the category, department and custodian completed on exit), the
// seven numbers (资产数量 … 净值; =, >, <, >=, <=), then 登记人 and 备注.
// `quoteMessage(caption)` is a completed field's refusal of a quote.
QList<SearchCriterion> criteria(const std::function<QString(const QString& caption)>& quoteMessage);
// The date ranges 购置日期, 出厂日期, 登记日期.
QList<SearchCriterion> dateRanges();
// 查询/取消 named SearchBtn and CancelBtn; date ranges from 30 days ago.
CriteriaSearchLayout layout();
// The exit checks of the number values on the form (whole numbers, amounts,
// rates), each as the card checks its field.
void attachNumberChecks(QWidget* form);
} // namespace CardSearch

class Tfrmzczhsearch : public TCriteriaSearchForm {
    Q_OBJECT
  public:
    explicit Tfrmzczhsearch(QWidget* parent = nullptr);

    // The asset list's condition, valid after 查询 succeeded.
    AssetCondition assetCondition() const { return {where(), params()}; }
};

// Opens the combined search modally. Returns the condition to apply to the
// asset list (AssetList::apply) after 查询, nothing after 取消. No right is
// required.
std::optional<AssetCondition> OpenCombinedSearch(QWidget* parent);
