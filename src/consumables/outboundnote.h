#pragma once
// Saving an outbound note (出库单) without widgets. An issue (no supplier)
// takes items out of the store to a receiving person and department; a
// return (a supplier resolved) sends them back to that supplier, who refunds
// at once ("现付") or on account ("挂帐", possibly with a partial refund). In
// one transaction the pending lines under the note's key lower the stock of
// their items, take the note's number (moved on until no header and no other
// key's lines carry it), and the header is written; a return also writes its
// refund record and the supplier's account row.
#include "consumables/pendinglines.h"
#include "db/money.h"

#include <QDate>
#include <QString>

namespace Outbound {

inline const QString Cash = QStringLiteral("现付");
inline const QString OnAccount = QStringLiteral("挂帐");
inline const QString UnknownSupplier = QStringLiteral("没有该供应商的资料，请重新选择或先输入该供应商资料！");
inline const QString PartialAboveTotal = QStringLiteral("部分退款金额不能大于总应退金额！");
inline const QString NoLines = QStringLiteral("表格内还没有选择出库明细物品！");
inline const QString AboveStock = QStringLiteral("出库数量不能大于库存数量！");

struct NoteHeader {
    QString ckdh;         // the proposed note number (CK…)
    QString computerName; // the pending lines' key is ckdh + computerName
    QDate ckrq;
    QString gysbh, gysmc; // a return: the resolved supplier; an issue: both empty
    QString tkfs;         // a return: "现付", anything else is on account
    QString cklx;
    QString person; // 领用人 of an issue, 经手人 of a return
    QString lybm;   // the receiving department of an issue (a return has none)
    QString bz, czy;
    Money partial; // a return on account: the amount refunded at once (0: nothing)
    QString tkdh;  // the proposed refund number (TK…)
};

inline QString lineKey(const QString& ckdh, const QString& computerName) {
    return PendingKey{ckdh, computerName}.key();
}

struct SaveResult {
    bool ok = false;
    QString ckdh; // the number saved under
    QString tkdh; // the refund record's number; empty without one
    Money total;
    QString error; // the message of a refusal or of the database
};

// The number for a new note of `date`. Throws DbError (also when the day's
// numbers are used up).
QString proposeNumber(const QDate& date, const QString& computerName);
bool rekeyPending(const QString& oldNumber, const QString& newNumber, const QString& computerName,
                  QString* error);

// Refuses a supplier name without a resolved code, a note without lines and
// a partial refund above the total; otherwise saves. A failure at any step
// writes nothing. The stock is not tested again: it may go below zero.
SaveResult save(const NoteHeader& note);

// What the line dialog offers as the quantity still available of an item
// (NoteLines::available over its stock, the picking basket and this note's
// pending lines; pending lines of other notes never count). Throws DbError.
qint64 available(const QString& wpbh, const PendingKey& note,
                 NoteLines::EditedRow edited = NoteLines::EditedRow::None, qint64 ownQuantity = 0);

} // namespace Outbound
