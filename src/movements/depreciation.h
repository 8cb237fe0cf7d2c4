#pragma once
// Depreciation of the asset cards for one month, without widgets: the
// computation of one card (a pure function), the run over the register that
// fills `zc_zj` and the result list, the save of the results into the
// register, and the statements of the result list, its search and the five
// printouts.
//
// Notation of one card: N the useful life in years (`yjsynx`), cz = yz ×
// jczl / 100 the residual value, B = yz − cz the amount to depreciate,
// yf the whole months from the purchase month to the chosen month (the
// purchase month itself 0), nf the year of use the chosen month lies in (the
// smallest integer not below yf / 12, also for negative yf), r = 1 − 2/N,
// a1 = yz × 2/N and s(k) = B × (N + 1 − k) / (N × (N + 1) / 2).
//
// Amounts are computed in double precision, the one place where a floating
// value touches money: the list shows and sums the unrounded values, and
// each value is rounded once, to four decimals with ties to even, when it
// is stored as Money.
#include "db/money.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

namespace Depreciation {

// `zjff` of the cards that are not depreciated; they are left out altogether.
extern const QString NotDepreciated;

enum class Method { StraightLine, SumOfYears, DoubleDeclining, Other };
// By the method's text: "平均年限法", "年数总和法", "双倍余额递减法"; any
// other text counts as fully depreciated.
Method methodOf(const QString& zjff);

struct Card {
    QString zcbh;
    QString zjff;
    Money yz;
    Money jczl; // residual rate in percent: 5.0000 is 5 %
    qint64 yjsynx = 0;
    QString gzrq; // "yyyy-MM-dd"
};

struct Result {
    int yf = 0;
    int nf = 0;
    double byzj = 0; // this month's depreciation
    double ljzj = 0; // accumulated through this month
    double jz = 0;   // net value, yz − ljzj
    double cz = 0;   // residual value
};

// Whether the formulas can compute the card: it needs a purchase date, and a
// depreciating method a useful life of at least one year.
bool computable(const Card& card);

// The card's depreciation in the month year-month (month 1..12); the card is
// computable. Double-declining never accumulates more than B (so the net
// value never falls below the residual value) and its monthly amount is
// never negative nor more than what was left below B at the end of the
// previous month; for the usual cards (the residual value below the book
// value of the last two years) these bounds change nothing.
Result compute(const Card& card, int year, int month);

// The values of the method's formulas as they stand, without the bounds of
// compute(): what the bounds are measured against.
Result formulas(const Card& card, int year, int month);

// A computed amount as stored: rounded once to four decimals, ties to even
// (the amount times 10,000 rounded to the nearest whole number). Nothing
// when it is not a finite amount that fits the currency type.
std::optional<Money> toMoney(double amount);

// The month edits' rules, applied when an edit is left and again before a
// computation: an empty year or 0 becomes the current year, and so does a
// year before 1900 or after 2070; an empty month, 0 or a month above 12
// becomes the current month (without a leading zero). Any other text is
// returned as it stands. The edits take at most four and two digits.
QString normalYear(const QString& text, const QDate& today);
QString normalMonth(const QString& text, const QDate& today);

// "select count(*) from zcinfo": every card, whatever its method.
qint64 registerCount();

struct RunOutcome {
    // Cards the formulas cannot compute (codes, in register order); when any,
    // nothing was computed or written.
    QStringList refused;
    // Cards whose amounts do not fit the currency type; likewise.
    QStringList outOfRange;
    int rows = 0; // cards computed and written
};

// Computes every card whose method is not NotDepreciated for the month, in
// register order. When every card can be computed and there is at least one,
// `zc_zj` is emptied and refilled (one prepared insert per row, the amounts
// rounded as toMoney) and the result list's rows are replaced, in one
// transaction. Without such cards nothing in `zc_zj` changes and the result
// list is emptied. Throws DbError; then nothing has changed.
RunOutcome run(int year, int month);

// The rows of a run: each computed card, its key and its amounts as stored.
struct Computed {
    qint64 id = 0;
    QString zcbh;
    Result result;
    Money byzj, ljzj, jz, cz;
};
} // namespace Depreciation
// Moved, not copied, when a list of them grows (a run lists a million).
Q_DECLARE_TYPEINFO(Depreciation::Computed, Q_RELOCATABLE_TYPE);
namespace Depreciation {
struct Computation {
    RunOutcome outcome; // rows is set once written
    QList<Computed> rows;
    bool cancelled = false;
};
// Reads the cards through `db` (only the columns the formulas need) and
// computes them as run() does; `stop` is asked every few thousand cards and
// ends the reading with `cancelled` set when it returns true. Throws DbError.
Computation computeAll(QSqlDatabase db, int year, int month, const std::function<bool()>& stop = {});

// run() beside the window's thread: a thread of its own takes the file's
// write lock and writes `zc_zj` and the result list's table in one
// transaction, while another reads and computes the cards through a
// connection of its own and hands them over a few thousand at a time. The
// commit waits for the window's thread: `goOn` is asked there while the work runs (every hundredth of a
// second) and a false answer before the commit cancels, `zc_zj` and the
// result list then stay as they were. Otherwise the new list takes the place
// of the old one at the commit. Without a file the window's connection
// shares with another thread, runs on the window's thread. Throws DbError;
// then nothing has changed.
Computation runBeside(int year, int month, const std::function<bool()>& goOn);

// "delete from zc_zj" when it holds rows (no transaction), and the result
// list emptied: what the window does when it opens.
void clearResults();
// The result list emptied, `zc_zj` kept: what the window does when it closes.
void clearList();

// The result list of the last run, in register order: the columns of the
// list in its design order, the unrounded amounts (yf, nf, byzj, ljzj, jz,
// cz) and `id`, the card's key.
QString resultSql();
// The search over the stored results, in register order: the same columns
// from `zcinfo` and `zc_zj` (yf and nf empty); `where` is the search's
// condition, empty for every stored row.
QString searchSql(const QString& where);

// One row of the save: the card and its two stored amounts.
struct Saved {
    QString zcbh;
    Money ljzj;
    Money jz;
};
// The rows of the save from a computation, in register order.
QList<Saved> savedRows(const QList<Computed>& rows);
// The rows of a list statement (result list or search), in the list's order.
// Amounts of the result list are converted as toMoney; those of a search are
// the stored ones. Throws DbError.
QList<Saved> listedRows(const QString& sql, const QVariantList& params, bool computed);
// Writes ljzj and jz of each card, by its code, in one transaction. Throws
// DbError; then the register is unchanged.
void save(const QList<Saved>& rows);
// The same updates through `db`, one prepared statement reused for all; the
// caller holds the transaction. Throws DbError.
void writeSaved(QSqlDatabase db, const QList<Saved>& rows);
// save() beside the window's thread: the rows of the computation
// `computed`, or when that is empty the rows of the list statement `sql`
// (stored amounts; it must not read temporary tables), read and written
// through a connection of its own. `goOn` as in runBeside(): a false answer
// before the commit writes nothing. False when cancelled. Throws DbError;
// then the register is unchanged.
bool saveBeside(const QList<Computed>& computed, const QString& sql, const QVariantList& params,
                const std::function<bool()>& goOn);
// listedRows() through `db`.
QList<Saved> listedRows(QSqlDatabase db, const QString& sql, const QVariantList& params, bool computed);

// The five printouts of the stored results, all of `zc_zj` whatever the list
// shows.
enum class Printout { Plain2, ByCategory, ByDepartment, CategoryTotals, DepartmentTotals };
struct PrintoutInfo {
    QString templateName; // report/<name>.rmf
    QString designRight;  // the designer's right
};
PrintoutInfo printoutInfo(Printout p);
QString printoutSql(Printout p);

} // namespace Depreciation
