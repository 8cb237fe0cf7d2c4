#pragma once
// Deleting a saved note from its list, without widgets. Each deletion is one
// transaction that takes the note's effect back through the stock ledger and
// the supplier account: an inbound note's lines leave the stock and the cost
// price (worked backwards from the current stock and cost), its payments and
// its amounts leave the supplier's account; an outbound note's lines return
// to stock, its refunds and amounts leave the account; a count note's
// differences are taken back. Nothing is checked against later notes, and
// the stock may go below 0. A failure at any step changes nothing.
#include <QString>
#include <QVariantList>

namespace NoteRemoval {

enum class Kind { Inbound, Outbound, Count };

// The note's lines in the order they are taken back (the lines grid's order):
// a statement yielding wpbh and sl, zje (inbound), wpbh and sl (outbound) or
// wpbh and yksl (count). Empty: the lines in the order they were written.
struct LineOrder {
    QString sql;
    QVariantList params;
};

struct Result {
    bool ok = false;
    QString error; // the database's or the refusal's message
};

// Deletes the note whose header row has this `id` (rkd, ckd or pdd).
Result remove(Kind kind, qint64 id, const LineOrder& order = {});

// The lines' columns the deletion reads, for a LineOrder over a grid.
QString lineColumns(Kind kind);

} // namespace NoteRemoval
