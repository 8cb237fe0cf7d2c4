#pragma once
// Paying an inbound note on account and refunding a return to a supplier,
// without widgets: one design in two configurations. In one transaction the
// record (付款 FK… / 退款 TK…, numbered with today's date) is written, the
// supplier's account row settled and the note's paid and unpaid amounts
// moved; the note turns "现付" once nothing remains. Amounts are read from
// the note row at full precision.
#include "consumables/ledger.h"
#include "db/money.h"
#include "register/fieldchecks.h"

#include <QDate>
#include <QString>

namespace Settlement {

using Side = SupplierAccount::Side; // Payable: payment of an inbound note; Refund: refund of a return

// Amounts paid or refunded are typed in yuan and fen: two decimals at most.
inline constexpr FieldCheck::AmountRule TypedAmount{2, FieldCheck::Sign::NonNegative};
// What is outstanding may hold four decimals (prices of four decimals). The
// amount that settles it is that amount to the fen: the most that may be
// typed, and what a remainder is shown as, so that the remainder shown
// after a payment is exactly the amount that settles the rest.
Money settlingAmount(Money outstanding);
// What a typed amount moves: the outstanding amount itself when the amount
// settles it, else the amount.
Money amountMoved(Money typed, Money outstanding);
// What remains after a typed amount (not above the settling amount), as
// shown and as it will be settled: the settling amount less the amount.
Money remainder(Money typed, Money outstanding);

// The figures of a note as stored.
struct NoteFigures {
    bool found = false;
    QString gysbh, gysmc, type; // type: rklx / cklx
    QString date;               // rkrq / ckrq
    Money total, settled, outstanding;
};
// Throws DbError.
NoteFigures noteFigures(Side side, const QString& noteNumber);

struct Request {
    Side side = Side::Payable;
    QString noteNumber; // rkdh / ckdh
    Money amount;
    QString jsr, bz, czy;
    QString proposedNumber; // FK… / TK… as shown
    QDate today;
};

struct Result {
    bool ok = false;
    QString number; // the record's number as saved
    QString error;
};

// Checks (amount not above the outstanding amount or the amount that
// settles it, a handler, a refund's supplier code) and saves the amount
// moved; a failure writes nothing.
Result settle(const Request& request);

} // namespace Settlement
