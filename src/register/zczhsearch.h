#pragma once
// The combined asset search (资产组合查找): every field of the asset card,
// the custom fields under their configured captions, number comparisons, date
// ranges and the expiry test, joined with "and" into one condition of the
// main window's asset list.
#include "assetfilter.h"
#include "basedata/criteriasearch.h"

#include <optional>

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
