#pragma once
// Paying an inbound note on account and refunding a return to a supplier,
// without widgets: one design in two configurations. In one transaction the
// record (付款 FK… / 退款 TK…, numbered with today's date) is written, the
// supplier's account row settled and the note's paid and unpaid amounts
// moved; the note turns "现付" once nothing remains. Amounts are read from
// the note row at full precision.
#include "consumables/ledger.h"
#include "db/money.h"

#include <QDate>
#include <QString>

namespace Settlement {

using Side = SupplierAccount::Side; // Payable: payment of an inbound note; Refund: refund of a return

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

// Checks (amount not above the outstanding amount, a handler, a refund's
// supplier code) and saves; a failure writes nothing.
Result settle(const Request& request);

} // namespace Settlement
