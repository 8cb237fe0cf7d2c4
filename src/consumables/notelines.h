#pragma once
// The lines of the consumables notes before they are saved, without widgets.
// Items are picked into a basket of the scratch database, one per kind of
// note (`temprkwp` inbound, `tempckwp` outbound, `tempkcpd` stock counts), so
// that rows one kind leaves behind are never offered to another; leaving the
// picker moves the basket into pending lines of the open note (`rkinfo`,
// `ckinfo`, `pdinfo`) keyed by the note number and the computer name, in one
// transaction of the main connection. Basket rows and pending lines have no
// key column of their own and are addressed by their rowid. Every value is
// bound; failures throw DbError.
#include "db/money.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// Which note the lines belong to.
enum class LineKind { Inbound, Outbound, Count };

// One line as the line dialog shows and takes it: the item's descriptive
// texts and, by kind, price and quantity (inbound, outbound) or the count.
struct NoteLine {
    QString wpbh, wpmc, wpfl, txm, ggxh, dw, cd;
    qint64 kcsx = 0;
    // 当前库存: the item's book stock (inbound, count); for an outbound line
    // the quantity still available (see NoteLines::available).
    qint64 stock = 0;
    // Inbound and outbound.
    Money dj;
    qint64 sl = 1;
    Money zje;
    // Count: cost price (two decimals), book stock when picked, counted
    // quantity, difference and its value (two decimals).
    Money cbj;
    qint64 kcsl = 0, pdsl = 0, yksl = 0;
    Money ykje;
};

// The note's pending lines: its number and this computer's name.
struct PendingKey {
    QString number;
    QString computerName;
    QString key() const { return number + computerName; }
};

namespace NoteLines {

// The fixed names of a kind: basket table, pending-line table, its number
// and key columns.
struct Tables {
    QString basket, lines, numberColumn, keyColumn;
};
const Tables& tables(LineKind kind);

// sl × dj exactly; nothing when it leaves the range of an amount.
std::optional<Money> amount(qint64 sl, Money dj);
// A count's difference (counted − book) and its value (difference × cost
// price, two decimals); nothing when the value leaves the range.
std::optional<std::pair<qint64, Money>> difference(qint64 counted, qint64 book, Money cbj);

inline const QString AmountTooLarge =
    QStringLiteral("总金额（单价乘数量）超出了金额的范围，请检查单价和数量！");

// The basket, in picking order. `lineid` is the row's rowid.
struct BasketRow {
    qint64 lineid = 0;
    NoteLine line;
};
QList<BasketRow> basket(LineKind kind);
qint64 basketCount(LineKind kind);
// Appends a row (its amount computed from sl and dj, or the count's
// difference as given); returns its rowid.
qint64 appendToBasket(LineKind kind, const NoteLine& line);
// Rewrites dj, sl, zje (count: pdsl, yksl, ykje) of one basket row.
void updateBasketRow(LineKind kind, qint64 lineid, const NoteLine& line);
void removeBasketRow(LineKind kind, qint64 lineid);
void clearBasket(LineKind kind);
// Everything of the item in the basket (outbound availability).
qint64 basketQuantity(LineKind kind, const QString& wpbh);

// Moves the whole basket into pending lines of the note, in basket order, in
// one transaction of the main connection; the basket rows moved are deleted
// only after the commit. Returns the number of lines added. A failure adds no
// line and keeps the basket; the error is thrown.
int moveBasket(LineKind kind, const PendingKey& key);

// The statement of a note's pending lines (key bound), in the order they
// were written, with the rowid as `lineid`.
QString pendingSelect(LineKind kind);
qint64 pendingCount(LineKind kind, const PendingKey& key);
Money pendingTotal(LineKind kind, const PendingKey& key);
// Everything of the item in the note's pending lines.
qint64 pendingQuantity(LineKind kind, const PendingKey& key, const QString& wpbh);
// One pending line as stored.
NoteLine pendingLine(LineKind kind, qint64 lineid);
// Rewrites dj, sl, zje (count: pdsl, yksl, ykje) of the note's pending line
// in its own transaction; a line that is no longer the note's is refused.
void updatePendingLine(LineKind kind, const PendingKey& key, qint64 lineid, const NoteLine& line);
void removePendingLine(LineKind kind, const PendingKey& key, qint64 lineid);
// Deletes every pending line of the note in one transaction.
void clearPending(LineKind kind, const PendingKey& key);

// What an outbound line may still take of an item with stock `kcsl`: the
// stock less what the basket (b) and the note's pending lines (q) hold of
// it, adding back the quantity of the row being edited. Picking: kcsl − b −
// q; editing a basket row of `own`: kcsl + own − b − q; editing a pending
// line of `own`: kcsl + own − q.
enum class EditedRow { None, Basket, Pending };
qint64 available(qint64 kcsl, qint64 basketQty, qint64 pendingQty, EditedRow edited, qint64 own);

// Descriptive columns of an item (wpfl, cd, kcsx, kcsl, ...) by code, for a
// line dialog filled from a basket row or pending line. Nothing when the
// item is gone.
std::optional<NoteLine> itemByCode(const QString& wpbh);

} // namespace NoteLines
