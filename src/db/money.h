#pragma once
// Money: the currency type of the register, kept exactly as the database keeps
// it, as a whole number of ten-thousandths (four decimals). Never a double.
// Its range is that of a 64-bit integer of ten-thousandths (±922337203685477.5807);
// arithmetic that would leave it is caught, never wrapped around.
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <optional>
#include <stdexcept>

// Thrown by Money's operators when a result leaves the range. Callers that
// handle typed or stored values use the checked forms (plus, minus, times)
// first and refuse the value with a message naming the field.
class MoneyOverflow : public std::overflow_error {
  public:
    MoneyOverflow() : std::overflow_error("金额超出了允许的范围") {}
};

class Money {
  public:
    static constexpr qint64 Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(qint64 tenThousandths) { return Money(tenThousandths); }
    // Throws MoneyOverflow outside the range.
    static Money fromInt(qint64 whole);
    // Parses "12.3456", "-0.5", "1,234.50", "+3" over the whole range. More
    // than four decimals are rounded half away from zero. Returns false on
    // anything else (empty text, a value outside the range too).
    static bool parse(const QString& text, Money* out);
    static Money fromText(const QString& text, bool* ok = nullptr);
    // Reads a stored column value (integer ten-thousandths); NULL and empty are 0.
    static Money fromDb(const QVariant& v);
    // A computed floating amount to the cent as a reader rounds it: the
    // decimal the double prints as (its shortest form that reads back as the
    // same double: 7700.165, not the binary 7700.16499...) rounded half away
    // from zero to two decimals (7700.17). Nothing for a value outside the
    // range, infinite or not a number.
    static std::optional<Money> fromComputed(double value);

    constexpr qint64 units() const { return m_units; }
    QVariant toDb() const { return QVariant(m_units); }
    bool isZero() const { return m_units == 0; }

    // "###0.00": no thousands separators, two decimals, rounded half away from zero.
    QString toText() const { return toText(2); }
    QString toText(int decimals) const;
    // Four decimals with trailing zeros dropped ("12.3456", "12.5", "12"), for edits.
    QString toPlainText() const;
    // The same format for a number of ten-thousandths beyond the 64-bit range
    // (a column total), exact.
    static QString formatUnits(__int128 units, int decimals = 2);

    // Checked arithmetic: nothing when the result leaves the range.
    std::optional<Money> plus(Money o) const;
    std::optional<Money> minus(Money o) const;
    std::optional<Money> times(qint64 n) const;
    // num/den rounded half away from zero to four decimals; nothing when the
    // result leaves the range or den is 0.
    std::optional<Money> timesRatio(qint64 num, qint64 den) const;

    // The same operations for values already known to fit: a result outside
    // the range throws MoneyOverflow instead of wrapping around.
    Money operator+(Money o) const { return orThrow(plus(o)); }
    Money operator-(Money o) const { return orThrow(minus(o)); }
    Money operator-() const { return orThrow(Money().minus(*this)); }
    Money& operator+=(Money o) { return *this = *this + o; }
    Money& operator-=(Money o) { return *this = *this - o; }
    Money operator*(qint64 n) const { return orThrow(times(n)); }
    // Multiply by a rational factor num/den, rounding half away from zero to
    // the currency's four decimals (used for rates and proportional shares).
    Money mulDiv(qint64 num, qint64 den) const { return orThrow(timesRatio(num, den)); }
    // Multiply by a rate given as Money (e.g. 5.0000 meaning 5 %, rate/100).
    Money percentOf(Money percent) const { return mulDiv(percent.m_units, 100 * Scale); }
    // Multiply by another money-scaled factor (e.g. unit price x rate).
    Money mulMoney(Money factor) const { return mulDiv(factor.m_units, Scale); }
    // Round to a number of decimals (0..4), half away from zero.
    Money rounded(int decimals) const;

    auto operator<=>(const Money&) const = default;

  private:
    constexpr explicit Money(qint64 u) : m_units(u) {}
    static Money orThrow(std::optional<Money> m) {
        if (!m) throw MoneyOverflow();
        return *m;
    }
    qint64 m_units = 0;
};

// Rounds num/den to the nearest integer, halves away from zero; den != 0.
qint64 roundDivHalfAway(qint64 num, qint64 den);
