/*
 * Keeps the stock quantity and moving-average cost price of each item in dzyhp, and each
 * supplier's payable and refund figures in gysyfyt. Inbound lines and their reversal read kcsl and
 * cbj, compute the new cost price in 128-bit arithmetic through AverageCost or CostWithoutLine,
 * and write both back. Outbound and count lines change only kcsl, through addStock.
 * SupplierAccount maps a Side to three columns and sends book, settle and reverse through add,
 * which reads the row, adds in Money and writes the sums back.
 */
#include "ledger.h"

#include "db/sql.h"
#include "db/text.h"

#include <QSqlQuery>

#include <limits>

namespace {
// n / d rounded to an integer, halves to even; d > 0.
__int128 divHalfEven(__int128 n, __int128 d) {
    // Truncating division rounds toward zero, so a negative n leaves a negative remainder, and the
    // next step moves it to the floor. Example: n = -7, d = 2 gives q = -3, r = -1, then r = 1, q
    // = -4; 2r equals d and -4 is even, so -3.5 rounds to -4. With n = 7 the quotient 3 is odd, so
    // 3.5 rounds up to 4.
    __int128 q = n / d;
    __int128 r = n % d;
    if (r < 0) {
        r += d;
        q -= 1;
    }
    // Now n = q·d + r with 0 <= r < d.
    if (2 * r > d || (2 * r == d && (q % 2 != 0))) q += 1;
    return q;
}
// Narrows a 128-bit result back to the 64-bit units of a Money; any value outside qint64 gives
// nullopt instead of wrapping.
std::optional<Money> fitting(__int128 units) {
    if (units > std::numeric_limits<qint64>::max() || units < std::numeric_limits<qint64>::min())
        return std::nullopt;
    return Money::fromUnits(static_cast<qint64>(units));
}
Money orThrow(std::optional<Money> m) {
    if (!m) throw MoneyOverflow();
    return *m;
}
// __builtin_add_overflow reports wrap-around instead of leaving it undefined, so a stock change
// that does not fit throws DbError rather than storing a wrapped count.
qint64 checkedAdd(qint64 a, qint64 b) {
    qint64 r = 0;
    if (__builtin_add_overflow(a, b, &r)) throw DbError(QStringLiteral("库存数量超出范围！"));
    return r;
}
} // namespace

std::optional<Money> AverageCost(qint64 stock, Money cost, qint64 quantity, Money price, Money amount) {
    // Widened before adding so stock + quantity cannot overflow. A negative quantity larger than
    // the stock makes it 0 or below, which also falls back to the line's price. Example: stock 10
    // at 200 units, 5 in for 1000 units gives (1000 + 2000) ÷ 15 = 200.
    const __int128 denominator = static_cast<__int128>(stock) + quantity;
    if (stock <= 0 || denominator <= 0) return price;
    const __int128 numerator =
        static_cast<__int128>(amount.units()) + static_cast<__int128>(stock) * cost.units();
    return fitting(divHalfEven(numerator, denominator));
}

// Undoes AverageCost: with stock 15 at 200 units, taking back 5 worth 1000 gives (3000 − 1000) ÷
// 10 = 200, the cost before that inbound line.
std::optional<Money> CostWithoutLine(qint64 stock, Money cost, qint64 quantity, Money amount) {
    if (stock <= quantity) return Money();
    const __int128 numerator = static_cast<__int128>(stock) * cost.units() - amount.units();
    // Stock issued since at a lower average can leave less value than the
    // line brought in: no cost price below 0.
    if (numerator < 0) return Money();
    return fitting(divHalfEven(numerator, static_cast<__int128>(stock) - quantity));
}

void StockLedger::inbound(const QString& wpbh, qint64 quantity, Money price, Money amount) {
    // A missing item reads as stock 0, so AverageCost takes the line's price.
    QSqlQuery q = Sql::exec(m_db, QStringLiteral("select kcsl, cbj from dzyhp where wpbh=?"), {wpbh});
    qint64 stock = 0;
    Money cost;
    if (q.next()) {
        stock = q.value(0).toLongLong();
        cost = Money::fromDb(q.value(1));
    }
    // The average is taken against the stock before the line; kcsl then grows by quantity through
    // checkedAdd, which throws on overflow.
    const Money average = orThrow(AverageCost(stock, cost, quantity, price, amount));
    Sql::exec(m_db, QStringLiteral("update dzyhp set kcsl=?, cbj=? where wpbh=?"),
              {checkedAdd(stock, quantity), average.toDb(), wpbh});
}

void StockLedger::reverseInbound(const QString& wpbh, qint64 quantity, Money amount) {
    QSqlQuery q = Sql::exec(m_db, QStringLiteral("select kcsl, cbj from dzyhp where wpbh=?"), {wpbh});
    if (!q.next()) return; // the item is gone: nothing to take back
    const qint64 stock = q.value(0).toLongLong();
    const Money cost = Money::fromDb(q.value(1));
    // Here cost must still include the line being reversed, so reversals of several lines of one
    // item depend on the order in which they run.
    const Money before = orThrow(CostWithoutLine(stock, cost, quantity, amount));
    Sql::exec(m_db, QStringLiteral("update dzyhp set kcsl=?, cbj=? where wpbh=?"),
              {checkedAdd(stock, -quantity), before.toDb(), wpbh});
}

void StockLedger::addStock(const QString& wpbh, qint64 delta) {
    const QVariant stock = Sql::scalar(m_db, QStringLiteral("select kcsl from dzyhp where wpbh=?"), {wpbh});
    // An invalid QVariant means there is no row for the code, and the change is dropped without
    // error.
    if (!stock.isValid()) return;
    Sql::exec(m_db, QStringLiteral("update dzyhp set kcsl=? where wpbh=?"),
              {checkedAdd(stock.toLongLong(), delta), wpbh});
}

void StockLedger::outbound(const QString& wpbh, qint64 quantity) {
    addStock(wpbh, -quantity);
}
void StockLedger::reverseOutbound(const QString& wpbh, qint64 quantity) {
    addStock(wpbh, quantity);
}
// The difference is added as it stands, so a negative difference lowers kcsl; reverseCount
// subtracts the same figure.
void StockLedger::count(const QString& wpbh, qint64 difference) {
    addStock(wpbh, difference);
}
void StockLedger::reverseCount(const QString& wpbh, qint64 difference) {
    addStock(wpbh, -difference);
}

namespace {
struct SideColumns {
    const char* total;
    const char* settled;
    const char* outstanding;
};
// The names come out in the order of AccountAmounts: total, settled, outstanding. They are the
// only text that amounts and add put into their SQL, so no caller value reaches the statement
// text.
SideColumns columnsOf(SupplierAccount::Side side) {
    return side == SupplierAccount::Side::Payable ? SideColumns{"yfje", "yf", "wfje"}
                                                  : SideColumns{"ytje", "yt", "wtje"};
}
void requireCode(const QString& gysbh) {
    if (gysbh.trimmed().isEmpty()) throw DbError(QStringLiteral("没有供应商编号，不能记入供应商账务！"));
}
} // namespace

bool SupplierAccount::hasRow(const QString& gysbh) const {
    return Sql::exists(m_db, QStringLiteral("select 1 from gysyfyt where gysbh=?"), {gysbh});
}

AccountAmounts SupplierAccount::amounts(Side side, const QString& gysbh) const {
    const SideColumns c = columnsOf(side);
    QSqlQuery q =
        Sql::exec(m_db,
                  QStringLiteral("select %1, %2, %3 from gysyfyt where gysbh=?")
                      .arg(QLatin1String(c.total), QLatin1String(c.settled), QLatin1String(c.outstanding)),
                  {gysbh});
    AccountAmounts a;
    if (q.next()) {
        a.total = Money::fromDb(q.value(0));
        a.settled = Money::fromDb(q.value(1));
        a.outstanding = Money::fromDb(q.value(2));
    }
    return a;
}

void SupplierAccount::add(Side side, const QString& gysbh, const QString& gysmc, const AccountAmounts& delta,
                          bool create) {
    const SideColumns c = columnsOf(side);
    // With create false a missing row stays missing and the delta is dropped; settle and reverse
    // rely on this.
    if (!hasRow(gysbh)) {
        if (!create) return;
        // Every amount column written, so later sums never meet an empty one.
        Sql::exec(m_db,
                  QStringLiteral("insert into gysyfyt (gysbh, gysmc, yfje, yf, wfje, ytje, yt, wtje) "
                                 "values (?, ?, 0, 0, 0, 0, 0, 0)"),
                  {gysbh, gysmc});
    }
    // Read, add with checked arithmetic, write back: SQLite would turn an
    // overflowing integer sum into an inexact real.
    const AccountAmounts now = amounts(side, gysbh);
    Sql::exec(m_db,
              QStringLiteral("update gysyfyt set %1=?, %2=?, %3=? where gysbh=?")
                  .arg(QLatin1String(c.total), QLatin1String(c.settled), QLatin1String(c.outstanding)),
              {(now.total + delta.total).toDb(), (now.settled + delta.settled).toDb(),
               (now.outstanding + delta.outstanding).toDb(), gysbh});
}

void SupplierAccount::book(Side side, const QString& gysbh, const QString& gysmc, const AccountAmounts& a) {
    // A blank code throws here, so no note is booked under an empty key.
    requireCode(gysbh);
    add(side, gysbh, gysmc, a, true);
}

void SupplierAccount::settle(Side side, const QString& gysbh, const QString& gysmc, Money amount,
                             const AccountAmounts& ifNew) {
    requireCode(gysbh);
    if (!hasRow(gysbh)) {
        // A first payment to a supplier without a row stores ifNew as the row's figures, because
        // there are no existing figures to move between.
        add(side, gysbh, gysmc, ifNew, true);
        return;
    }
    // Example: total 500, settled 0, outstanding 500; paying 200 gives 500, 200, 300, and total is
    // untouched.
    add(side, gysbh, gysmc, {Money(), amount, -amount}, false);
}

void SupplierAccount::reverse(Side side, const QString& gysbh, const AccountAmounts& a) {
    // Unlike book and settle, a blank code is not an error here: book refuses blank codes, so such
    // a note added nothing to take off.
    if (Text::trim(gysbh).isEmpty()) return;
    add(side, gysbh, QString(), {-a.total, -a.settled, -a.outstanding}, false);
}
