#pragma once
// The staff search (保管人员资料查询) of the departments and custodians form.
#include "basedata/criteriasearch.h"

class Tfrmbmygzl_search : public TCriteriaSearchForm {
    Q_OBJECT
  public:
    explicit Tfrmbmygzl_search(QWidget* parent = nullptr);
};
