#pragma once
// The search over the stored depreciation results (查找 of the depreciation
// window): the criteria search form over `zcinfo` joined with `zc_zj`; on
// 查询 its statement becomes the depreciation list's.
#include "basedata/criteriasearch.h"

class Tfrmzcgl_zczjgl_search : public TCriteriaSearchForm {
    Q_OBJECT
  public:
    explicit Tfrmzcgl_zczjgl_search(QWidget* parent = nullptr);
};
