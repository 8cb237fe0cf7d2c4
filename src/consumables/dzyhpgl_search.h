#pragma once
// The item search (低值易耗品资料查询), opened by 查找 of the items list: nine
// text criteria and four number criteria; on 查询 the list takes the new
// statement. A number criterion with an operator needs its value, and the
// value must be an amount (预设单价) or a 32-bit whole number.
#include "basedata/criteriasearch.h"

class Tfrmdzyhpgl_search : public TCriteriaSearchForm {
    Q_OBJECT
  public:
    explicit Tfrmdzyhpgl_search(QWidget* parent = nullptr);
};
