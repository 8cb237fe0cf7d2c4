#pragma once
// Record numbers of the movement records and the consumables notes: a
// two-letter prefix, the date as yyyyMMdd and a four-digit sequence of that
// prefix and day (DB202401150001). The number column is not unique: every row
// of one batch or note shares its number. The newest row of a day (highest
// `id`) decides the next number, not the highest number.
#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <stdexcept>

namespace RecordNo {

// One numbered table: its prefix, table and number column (fixed names, the
// only ones these routines paste into a statement).
struct Kind {
    QString prefix;
    QString table;
    QString column;
};
// JC zc_jc.jc_id, DB zc_db.db_id, GH zc_gh.gh_id, QL zc_ql.ql_id, RK rkd.rkdh,
// FK gysyfkinfo.fkdh, CK ckd.ckdh, TK gysytkinfo.tkdh, PD pdd.pddh.
const QList<Kind>& kinds();
const Kind& kind(const QString& prefix);

inline const QString Exhausted = QStringLiteral("该日期的单据编号已超过9999，不能保存！");

// A number that cannot be issued for its date (the day's 9999 numbers are
// used up). Thrown inside the saving transaction, which then rolls back.
class ExhaustedError : public std::runtime_error {
  public:
    ExhaustedError() : std::runtime_error("record numbers exhausted") {}
};

// Runs `body` in one transaction of the main connection; a number used up
// inside it (ExhaustedError) rolls back like any failure, with the message
// Exhausted. False with the message in `error` on failure.
bool RunNumberedSave(const std::function<void()>& body, QString* error);

// prefix + date as yyyyMMdd.
QString dayKey(const QString& prefix, const QDate& date);
// The number after `number` in the exact 12-digit arithmetic of date and
// sequence (…150009 → …150010; …159999 → …160000, which is no longer that
// day's number). Empty when the number's last 12 characters are not digits.
QString following(const QString& number);

} // namespace RecordNo

// The proposal for a new record of `date`: the first of the day is the day
// key + "0001", otherwise the newest row of that day (by `id`) plus one. The
// table and column must be one of RecordNo::kinds(). Throws DbError.
QString NextRecordNo(const QString& prefix, const QString& table, const QString& column, const QDate& date);

// At saving, inside the saving transaction: the number to write, the
// proposed one moved on until no stored row holds it. A number that is not
// a number of `date` (the day's sequence passed 9999) throws
// RecordNo::ExhaustedError, and the save writes nothing. Throws DbError.
QString BumpRecordNo(const QString& prefix, const QString& table, const QString& column,
                     const QString& number, const QDate& date);
// The same for a kind.
inline QString BumpRecordNo(const RecordNo::Kind& k, const QString& number, const QDate& date) {
    return BumpRecordNo(k.prefix, k.table, k.column, number, date);
}
inline QString NextRecordNo(const RecordNo::Kind& k, const QDate& date) {
    return NextRecordNo(k.prefix, k.table, k.column, date);
}
