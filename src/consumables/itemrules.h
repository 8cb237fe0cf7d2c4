#pragma once
// The rules of consumable items (`dzyhp`) and of their category tree
// (`dzyhpfl`), without widgets: the item dialog's checks and writes, the
// category writes, the stock-alert condition and the stock statistics query.
// The item dialog, the inbound note's new-item dialog and the imports share
// them.
#include "core/msg.h"
#include "db/money.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <optional>

namespace Items {

// The texts of the item dialog as typed (trimmed by the rules).
struct ItemInput {
    QString wpbh, wpmc, pyjm, wpfl, txm, ggxh, dw, cd, ysdj, kcsx, kcxx, bz;
};

// The inputs a refusal puts the focus on.
enum class ItemField { Wpbh, Wpmc, Ysdj, Kcsx, Kcxx };

struct Refusal {
    QString text;
    QString caption = QStringLiteral("提示");
    MsgIcon icon = MsgIcon::Information;
    ItemField focus = ItemField::Wpbh;
};

inline const QString IntLengthMessage =
    QStringLiteral("输入的数据已经超过整型数据长度！整型数据长度只有10位。");

// The rule of the stock limits, kept by the item dialog and the item import
// alike: a whole number of 32 bits, not below 0.
enum class LimitProblem { None, NotWhole, Negative };
LimitProblem limitProblem(const QString& text);

// The checks made before the database is asked, in the dialog's order: code
// empty or holding a quote, name empty, price and limits empty, then a price
// that is no amount and limits outside the 32-bit range.
std::optional<Refusal> checkInput(const ItemInput& in);

// The descriptive columns of an item as stored (stock and cost price are the
// notes' business and never written here).
struct ItemValues {
    QString wpbh, wpmc, pyjm, wpfl, txm, ggxh, dw, cd;
    Money ysdj;
    int kcsx = 0, kcxx = 0;
    QString bz;
};
// The input converted; call after checkInput found nothing.
ItemValues valuesOf(const ItemInput& in);

// Another item (not `exceptId`) holds the code, as the database compares
// codes (case-insensitively). Throws DbError.
bool codeTaken(QSqlDatabase db, const QString& code, qint64 exceptId = -1);
// A note line, saved or pending, of an inbound, outbound or count note
// carries the code. Throws DbError.
bool codeInNoteLines(QSqlDatabase db, const QString& code);

enum class SaveOutcome { Saved, CodeTaken, CodeInUse, Failed };
struct SaveResult {
    SaveOutcome outcome = SaveOutcome::Failed;
    qint64 id = 0;
    QString error; // Failed: the database's message
    // The message of a refusal found at saving (CodeTaken, CodeInUse).
    std::optional<Refusal> refusal() const;
};

// Adds an item in one transaction: the code test, then the row.
SaveResult addItem(const ItemValues& v);
// Changes the item `id`, whose code was `oldCode`, in one transaction. A new
// code (other than a change of letter case) is tested against the other
// items and refused while note lines carry the old code: deleting an older
// note could not find its item again to reverse its stock and cost.
SaveResult modifyItem(qint64 id, const QString& oldCode, const ItemValues& v);
// Deletes the item; nothing else is looked at. Throws DbError.
void deleteItem(qint64 id);

// Sets the cost price of one item (the statistics' cost dialog). Throws DbError.
void setCostPrice(qint64 id, Money price);
// Sets the two stock limits of one item (the alert list's dialog). Throws DbError.
void setLimits(qint64 id, int upper, int lower);

// The category tree.
inline const QString RootCategory = QStringLiteral("所有分类");
enum class CategoryOutcome { Saved, Duplicate, Failed };
// Adds `name` under the category `parentName` (id = the largest id + 1; the
// parent's id is 0 when no category has that name) after the duplicate test,
// in one transaction. `error` takes the database's message on failure.
CategoryOutcome addCategory(const QString& parentName, const QString& name, const QString& pyjm,
                            QString* error);
// Renames `oldName` and carries the name into the items of that category
// (`dzyhp`.`wpfl`) in one transaction; the duplicate test runs only when the
// name changed beyond letter case. Count lines (`pdinfo`) keep the old name.
CategoryOutcome renameCategory(const QString& oldName, const QString& name, const QString& pyjm,
                               QString* error);
// Deletes the category by name; its items keep the name. Throws DbError.
void deleteCategory(const QString& name);
// The initials stored for a category. Throws DbError.
QString categoryPyjm(const QString& name);
// The number of categories (the root included). Throws DbError.
qint64 categoryCount();

// An item is on alert when its stock has reached a limit.
inline const QString AlertCondition = QStringLiteral("(kcsl>=kcsx or kcsl<=kcxx)");
// The alert list's statement: the alert condition in brackets, the search's
// condition (already joined, with its values) after it, and the rows kept on
// the list by id whatever their stock (a changed row stays until 刷新).
QString alertSql(const QString& searchCondition, const QList<qint64>& keptIds, QVariantList* params);

// The stock statistics: items in stock with 库存成本 = 库存数量 × 成本价,
// computed by the database in whole ten-thousandths. Each non-empty filter is
// matched as part of its column.
struct StockFilter {
    QString wpmc, ggxh, wpfl, cd;
};
QString stockSql(const StockFilter& filter, QVariantList* params);

} // namespace Items
