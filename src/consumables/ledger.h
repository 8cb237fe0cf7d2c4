#pragma once
// What the notes do to the stock of items (`dzyhp`) and to the suppliers'
// running accounts (`gysyfyt`). Plain classes working on the connection they
// are given, inside the caller's transaction: a refusal or a database error
// throws (DbError, MoneyOverflow) and the caller's transaction rolls back.
#include "db/money.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

// Cost price after receiving `quantity` at `price` (amount `amount`) into a
// stock of `stock` at cost `cost`: (amount + stock × cost) ÷ (stock +
// quantity) in ten-thousandths, halves to even. A stock of 0 or below takes
// the line's price: there is nothing to average with, and the formula would
// divide by zero or give a negative cost. Nothing when the result leaves the
// range of an amount.
std::optional<Money> AverageCost(qint64 stock, Money cost, qint64 quantity, Money price, Money amount);
// The cost price before an inbound line is taken back out: (stock × cost −
// amount) ÷ (stock − quantity), halves to even; 0 when the stock is not above
// the quantity or the stock's value is below the line's amount.
std::optional<Money> CostWithoutLine(qint64 stock, Money cost, qint64 quantity, Money amount);

class StockLedger {
  public:
    explicit StockLedger(QSqlDatabase db) : m_db(db) {}

    // An inbound line raises the stock and averages the cost price.
    void inbound(const QString& wpbh, qint64 quantity, Money price, Money amount);
    // Deleting an inbound note: lowers the stock and takes the line out of
    // the cost price. A later line of the same item sees what the earlier
    // one left.
    void reverseInbound(const QString& wpbh, qint64 quantity, Money amount);
    // An outbound line lowers the stock (the cost price stays); its reversal
    // raises it again.
    void outbound(const QString& wpbh, qint64 quantity);
    void reverseOutbound(const QString& wpbh, qint64 quantity);
    // A count line adds its difference (counted − book); its reversal takes it off.
    void count(const QString& wpbh, qint64 difference);
    void reverseCount(const QString& wpbh, qint64 difference);

  private:
    void addStock(const QString& wpbh, qint64 delta);
    QSqlDatabase m_db;
};

// One side of a supplier's account row: what is owed in all, settled, and
// still outstanding.
struct AccountAmounts {
    Money total, settled, outstanding;
};

class SupplierAccount {
  public:
    // Payable: purchases on inbound notes (yfje, yf, wfje). Refund: returns
    // on outbound notes (ytje, yt, wtje).
    enum class Side { Payable, Refund };

    explicit SupplierAccount(QSqlDatabase db) : m_db(db) {}

    // A saved note adds its total, the part settled and the part
    // outstanding; the row is created on first use (the other side 0).
    void book(Side side, const QString& gysbh, const QString& gysmc, const AccountAmounts& a);
    // A payment or refund of `amount` moves it from outstanding to settled.
    // Without a row for the code one is created holding the note's figures
    // after the payment (`ifNew`).
    void settle(Side side, const QString& gysbh, const QString& gysmc, Money amount,
                const AccountAmounts& ifNew);
    // Deleting a note takes its three figures off again (a missing row is
    // left missing; a note without supplier code touches no row).
    void reverse(Side side, const QString& gysbh, const AccountAmounts& a);

    // The row's figures of one side; all 0 when there is no row.
    AccountAmounts amounts(Side side, const QString& gysbh) const;
    bool hasRow(const QString& gysbh) const;

  private:
    void add(Side side, const QString& gysbh, const QString& gysmc, const AccountAmounts& delta, bool create);
    QSqlDatabase m_db;
};
