#pragma once
// The search windows of the five movement record lists (lending, returns,
// transfers, repairs, disposals): the criteria search form configured per
// list with its text criteria (fuzzy or exact), its number criterion
// (借用数量 a whole number, 维修费用 an amount), its date ranges (from
// 1 January to today) and its department and custodian boxes completed on
// leaving them. The window tries the list's statement with the condition
// and hands the condition back; the list then shows it.
#include "basedata/criteriasearch.h"
#include "recordquery.h"

#include <functional>
#include <optional>

enum class RecordSearchKind { Lending, Return, Transfer, Repair, Disposal };

// The criteria of one list's search, in the order its condition is built.
// `select` is the list's statement (the records joined with their cards,
// without ORDER BY); the condition is added to it with AND.
CriteriaSearchConfig recordSearchConfig(RecordSearchKind kind, const QString& select);

class TRecordSearchForm : public TCriteriaSearchForm {
    Q_OBJECT
  public:
    TRecordSearchForm(RecordSearchKind kind, const QString& select, QWidget* parent = nullptr);
    // The condition of the last successful 查询 (empty: the whole list).
    RecordFilter filter() const { return {where(), params()}; }
};

// What a list hands TRecordQueryForm::setSearch: the window over `select`,
// shown modally; its condition, or nothing when it was cancelled.
std::function<std::optional<RecordFilter>(QWidget*)> RecordSearch(RecordSearchKind kind,
                                                                  const QString& select);
