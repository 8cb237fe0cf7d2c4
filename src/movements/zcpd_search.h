#pragma once
// The search of the stocktaking list (查询): the criteria search form over
// the count's list, with thirteen text criteria, four numbers (an operator
// with a value) and three date ranges. On 查询 the list gets the count's
// statement narrowed by the criteria set.
#include "basedata/criteriasearch.h"

class Tfrmzcpd_search : public TCriteriaSearchForm {
    Q_OBJECT
  public:
    explicit Tfrmzcpd_search(QWidget* parent = nullptr);

    // The list's statement and values, valid after 查询 succeeded.
    QString statement() const { return m_statement; }
    QVariantList values() const { return m_values; }

  public slots:
    // A chosen operator needs its value, one the value's field takes; then
    // the statement is tried, and a failure keeps the window open.
    void BtnSearchClick() override;

  private:
    QString m_statement;
    QVariantList m_values;
};
