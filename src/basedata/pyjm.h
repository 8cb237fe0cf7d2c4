#pragma once
// Pinyin initials (拼音简码) of names, and the name lookup of the base-data
// boxes: a box completes a few typed initials or part of a name to the first
// matching name of its table when the user leaves it.
#include "db/pinyininitials.h"

#include <QString>

class QWidget;

// GetPyjm (the initials of a text) comes from the table in db/pinyininitials.h.

// The base tables that carry pinyin initials (`pyjm`) beside a name.
enum class BaseTable {
    Departments,   // bmfl.bm_name, root "部门列表"
    Custodians,    // bgry.ygxm
    Categories,    // zcfl.lb_name, root "资产分类"
    ItemCategories // dzyhpfl.fl_name, root "所有分类"
};

// The fixed names of a base table, used to build its statements.
struct BaseTableInfo {
    QString table;
    QString nameColumn;
    QString rootName; // empty for a table that is not a tree
};
const BaseTableInfo& baseTableInfo(BaseTable table);

enum class PyjmMatch {
    InitialsOrName,      // the initials or the name contain the text
    InitialsOrWholeName, // the initials contain the text or the name equals it
    InitialsOnly         // the initials contain the text
};

struct PyjmLookup {
    BaseTable table;
    PyjmMatch match;
    bool withoutRoot = false; // never the tree's root
};

// The lookups of the base-data boxes.
namespace Pyjm {
inline constexpr PyjmLookup Department{BaseTable::Departments, PyjmMatch::InitialsOrName};
inline constexpr PyjmLookup DepartmentNoRoot{BaseTable::Departments, PyjmMatch::InitialsOrName, true};
inline constexpr PyjmLookup Custodian{BaseTable::Custodians, PyjmMatch::InitialsOrName};
inline constexpr PyjmLookup Category{BaseTable::Categories, PyjmMatch::InitialsOrWholeName};
} // namespace Pyjm

// The name of the first row (lowest id) that the text matches, or an empty
// string. The text is bound as a parameter with %, _ and \ escaped; an empty
// text matches every row, a text with a single quote none.
QString FindByPyjm(const PyjmLookup& lookup, const QString& text);

// The quote guard of the lookup boxes: true when the text holds a single
// quote; then guardMessage (when given) is shown with the caption "失败" and
// a warning icon, and the focus goes back to the box.
bool QuoteRefused(const QString& text, QWidget* box, const QString& guardMessage);

// Completes the text of a QComboBox or QLineEdit to the first matching name;
// no match leaves the text as typed. An empty (trimmed) text does nothing
// unless emptyMatchesAll. A text with a single quote shows guardMessage
// (caption "失败", warning icon) and puts the focus back on the box, or,
// without a guard message, leaves the text unchanged. Database errors are
// shown as exception messages.
void LocateByPyjm(QWidget* box, const PyjmLookup& lookup, const QString& guardMessage = {},
                  bool emptyMatchesAll = false);

// Runs LocateByPyjm each time the focus leaves the box for another control
// of the window (not for its own drop-down or completer popup, nor when the
// window itself loses the focus).
void LocateByPyjmOnExit(QWidget* box, const PyjmLookup& lookup, const QString& guardMessage = {},
                        bool emptyMatchesAll = false);

// Runs the completion of LocateByPyjmOnExit for the box of `window` that
// holds the focus, as leaving it would. Every save path calls it first: a
// save by an accelerator, by Enter or by a closing question never takes the
// focus out of the box last typed in. Nothing when the focus is elsewhere.
void LocateFocusedByPyjm(QWidget* window);
