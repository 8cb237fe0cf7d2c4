#pragma once
// The numbers of the consumables notes while their lines are pending (rows
// of the line table under the proposed number and the key number + computer
// name, NoteLines): the proposal, the number made free at saving, and the
// lines following a new number. Shared by the inbound, outbound and count
// notes.
#include "consumables/notelines.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

namespace PendingLines {

// RK, CK, PD: the prefix of the note numbers of a kind (RecordNo knows their
// header tables).
QString prefix(LineKind kind);

// The note number to use: `proposed` moved on while a header or the lines
// of another key carry it. `ownKey` is the key whose lines are this entry's
// (empty: each candidate's own key, so an interrupted entry's lines get their
// number back). Throws RecordNo::ExhaustedError past the day's 9999th number
// and DbError.
QString freeNumber(QSqlDatabase db, LineKind kind, const QString& proposed, const QString& ownKey,
                   const QString& computerName, const QDate& date);

// The number for a new note of `date` (the day's next number, made free as
// above). Throws DbError, also when the day's numbers are used up.
QString propose(LineKind kind, const QDate& date, const QString& computerName);

// Inside the caller's transaction: the lines under `fromKey` take `number`
// and its key.
void rekeyIn(QSqlDatabase db, LineKind kind, const QString& fromKey, const QString& number,
             const QString& computerName);

// The note's pending lines follow a new number (a change of date or
// number), in one transaction. False with the message on failure.
bool rekey(LineKind kind, const QString& oldNumber, const QString& newNumber, const QString& computerName,
           QString* error);

} // namespace PendingLines
