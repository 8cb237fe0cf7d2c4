#pragma once
// The supplier search (供应商资料查询) of the supplier list: every column,
// fuzzy or exact, every value bound.
#include "basedata/criteriasearch.h"

class Tfrmgyszl_search : public TCriteriaSearchForm {
    Q_OBJECT
  public:
    explicit Tfrmgyszl_search(QWidget* parent = nullptr);
};
