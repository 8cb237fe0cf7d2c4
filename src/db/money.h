#pragma once
// Money: the currency type of the register, kept exactly as the database keeps
// it, as a whole number of ten-thousandths (four decimals). Never a double.
#include <QString>
#include <QVariant>
#include <QtGlobal>

class Money {
  public:
    static constexpr qint64 Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(qint64 tenThousandths) { return Money(tenThousandths); }
    static constexpr Money fromInt(qint64 whole) { return Money(whole * Scale); }
    // Parses "12.3456", "-0.5", "1,234.50", "+3". More than four decimals are
    // rounded half away from zero. Returns false on anything else (empty text too).
    static bool parse(const QString& text, Money* out);
    static Money fromText(const QString& text, bool* ok = nullptr);
    // Reads a stored column value (integer ten-thousandths); NULL and empty are 0.
    static Money fromDb(const QVariant& v);

    constexpr qint64 units() const { return m_units; }
    QVariant toDb() const { return QVariant(m_units); }
    bool isZero() const { return m_units == 0; }

    // "###0.00": no thousands separators, two decimals, rounded half away from zero.
    QString toText() const { return toText(2); }
    QString toText(int decimals) const;
    // Four decimals with trailing zeros dropped ("12.3456", "12.5", "12"), for edits.
    QString toPlainText() const;

    Money operator+(Money o) const { return Money(m_units + o.m_units); }
    Money operator-(Money o) const { return Money(m_units - o.m_units); }
    Money operator-() const { return Money(-m_units); }
    Money& operator+=(Money o) {
        m_units += o.m_units;
        return *this;
    }
    Money& operator-=(Money o) {
        m_units -= o.m_units;
        return *this;
    }
    Money operator*(qint64 n) const { return Money(m_units * n); }
    // Multiply by a rational factor num/den, rounding half away from zero to
    // the currency's four decimals (used for rates and proportional shares).
    Money mulDiv(qint64 num, qint64 den) const;
    // Multiply by a rate given as Money (e.g. 5.0000 meaning 5 %, rate/100).
    Money percentOf(Money percent) const { return mulDiv(percent.m_units, 100 * Scale); }
    // Multiply by another money-scaled factor (e.g. unit price x rate).
    Money mulMoney(Money factor) const { return mulDiv(factor.m_units, Scale); }
    // Round to a number of decimals (0..4), half away from zero.
    Money rounded(int decimals) const;

    auto operator<=>(const Money&) const = default;

  private:
    constexpr explicit Money(qint64 u) : m_units(u) {}
    qint64 m_units = 0;
};

// Rounds num/den to the nearest integer, halves away from zero; den != 0.
qint64 roundDivHalfAway(qint64 num, qint64 den);
