#pragma once
// The search of the archived cards: every text field of the card, fuzzy or
// exact, the seven numbers and the three date ranges (from 30 days ago to
// today), joined with "and" into the disposed-assets history's statement.
#include "basedata/criteriasearch.h"

class Tfrmzcgl_zcql_info_history_search : public TCriteriaSearchForm {
    Q_OBJECT
  public:
    explicit Tfrmzcgl_zcql_info_history_search(QWidget* parent = nullptr);
};
