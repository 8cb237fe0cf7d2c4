#pragma once
// The lines of a consumables note while it is entered: rows of its line table
// whose number column holds the proposed note number and whose key column
// holds that number followed by the computer's name. Only the note's header
// row, written by the save, makes them a saved note's lines. The routines
// here are shared by the inbound, outbound and count notes.
#include <QDate>
#include <QSqlDatabase>
#include <QString>

namespace PendingLines {

// One kind of note: the prefix of its numbers (whose header table and number
// column RecordNo knows) and its line table with the number and key columns.
struct Note {
    QString prefix;
    QString lines;
    QString numberColumn;
    QString keyColumn;
};
// RK rkinfo.rkdh/rkid_bak, CK ckinfo.ckdh/ckid_bak, PD pdinfo.pddh/pdid_bak.
const Note& inbound();
const Note& outbound();
const Note& count();

// The key of a note's pending lines.
inline QString key(const QString& number, const QString& computerName) {
    return number + computerName;
}

// The note number to use: `proposed` moved on while a header or the lines
// of another key carry it. `ownKey` is the key whose lines are this entry's
// (empty: each candidate's own key, so an interrupted entry's lines get their
// number back). Throws RecordNo::ExhaustedError past the day's 9999th number
// and DbError.
QString freeNumber(QSqlDatabase db, const Note& note, const QString& proposed, const QString& ownKey,
                   const QString& computerName, const QDate& date);

// The number for a new note of `date` (the day's next number, made free as
// above). Throws DbError, also when the day's numbers are used up.
QString propose(const Note& note, const QDate& date, const QString& computerName);

// Inside the caller's transaction: the lines under `fromKey` take `number`
// and its key.
void rekeyIn(QSqlDatabase db, const Note& note, const QString& fromKey, const QString& number,
             const QString& computerName);

// The note's pending lines follow a new number (a change of date or
// number), in one transaction. False with the message on failure.
bool rekey(const Note& note, const QString& oldNumber, const QString& newNumber, const QString& computerName,
           QString* error);

// Deletes every pending line of the key: in one transaction (删除所有明细),
// or as one statement (the closing question's No). False with the message.
bool removeAll(const Note& note, const QString& number, const QString& computerName, QString* error);

// The number of pending lines under the key. Throws DbError.
qint64 lineCount(const Note& note, const QString& number, const QString& computerName);

} // namespace PendingLines
