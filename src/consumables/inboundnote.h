#pragma once
// Saving an inbound note (入库单) without widgets: in one transaction the
// pending lines under the note's key raise the stock and average the cost
// price of their items in line order, take the note's number (moved on until
// no header and no other key's lines carry it), and the header, the payment
// record and the supplier's account row are written.
#include "consumables/itemrules.h"
#include "consumables/notelines.h"
#include "db/money.h"

#include <QDate>
#include <QString>

#include <optional>

namespace Inbound {

inline const QString Cash = QStringLiteral("现付");

struct NoteHeader {
    QString rkdh;         // the proposed note number (RK…)
    QString computerName; // the pending lines' key is rkdh + computerName
    QDate rkrq;
    QString gysbh, gysmc; // both empty without a supplier
    QString fkfs;         // "现付", anything else is on account (挂帐)
    QString rklx, jsr, bz, czy;
    Money partial; // on account: the amount paid at once (0: nothing)
    QString fkdh;  // the proposed payment number (FK…)
};

// The key of a note's pending lines.
inline QString lineKey(const QString& rkdh, const QString& computerName) {
    return rkdh + computerName;
}

struct SaveResult {
    bool ok = false;
    QString rkdh; // the number saved under
    QString fkdh; // the payment's number; empty without a payment record
    Money total;
    QString error; // the message of a refusal or of the database
};

// The number for a new note of `date`: the day's next number, moved on
// while a header or another key's pending lines carry it. Throws DbError
// (also when the day's numbers are used up).
QString proposeNumber(const QDate& date, const QString& computerName);
// The note's pending lines follow a new number (a change of date or
// number), in one transaction. False with the message on failure.
bool rekeyPending(const QString& oldNumber, const QString& newNumber, const QString& computerName,
                  QString* error);

// Refuses a typed supplier that was not resolved to a code or whose code is
// not the supplier of that name, a note without lines, and a partial
// payment above the total; otherwise saves (without a supplier name no
// code is written). A failure
// at any step writes nothing.
SaveResult save(const NoteHeader& note);

// A new item (stock and cost price 0) and its first pending line of the
// note (quantity `sl` at `dj`), in one transaction: both or neither. A code
// already held is refused (CodeTaken); an amount beyond the range fails.
Items::SaveResult addItemWithLine(const Items::ItemValues& item, Money dj, qint64 sl, const PendingKey& key);

} // namespace Inbound
