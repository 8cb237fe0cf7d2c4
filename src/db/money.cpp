/*
 * Implements the fixed-point currency as a 64-bit count of ten-thousandths. Any step that could
 * leave that range is computed in 128 bits or with the compiler's overflow builtins. The checked
 * forms then return nothing, and the others throw MoneyOverflow. The helper roundDiv does every
 * rounding half away from zero, for ratios, for rounding to fewer decimals and for formatting.
 * Text comes in through parse and goes out through formatUnits, which also takes 128-bit totals.
 */
#include "money.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {
constexpr qint64 Max = std::numeric_limits<qint64>::max();
constexpr qint64 Min = std::numeric_limits<qint64>::min();

bool fits(__int128 v) {
    return v >= Min && v <= Max;
}

// n/d rounded to the nearest integer, halves away from zero; d > 0.
__int128 roundDiv(__int128 n, __int128 d) {
    __int128 q = n / d;
    const __int128 r = n % d;
    // Twice the remainder's size at least d means at least half, so the quotient moves away from
    // zero: n=-7, d=2 gives q=-3, r=-1, 2>=2, so -4.
    if (2 * (r < 0 ? -r : r) >= d) q += (n < 0 ? -1 : 1);
    return q;
}
} // namespace

qint64 roundDivHalfAway(qint64 num, qint64 den) {
    // Widened first, so that negating qint64's minimum cannot overflow; moving den's sign onto num
    // keeps roundDiv's d > 0 rule.
    __int128 n = num, d = den;
    if (d < 0) {
        n = -n;
        d = -d;
    }
    return static_cast<qint64>(roundDiv(n, d));
}

Money Money::fromInt(qint64 whole) {
    qint64 units = 0;
    // Whole units times Scale: fromInt(12) gives 120000.
    if (__builtin_mul_overflow(whole, Scale, &units)) throw MoneyOverflow();
    return Money(units);
}

std::optional<Money> Money::plus(Money o) const {
    qint64 r = 0;
    if (__builtin_add_overflow(m_units, o.m_units, &r)) return std::nullopt;
    return Money(r);
}

std::optional<Money> Money::minus(Money o) const {
    qint64 r = 0;
    if (__builtin_sub_overflow(m_units, o.m_units, &r)) return std::nullopt;
    return Money(r);
}

std::optional<Money> Money::times(qint64 n) const {
    qint64 r = 0;
    if (__builtin_mul_overflow(m_units, n, &r)) return std::nullopt;
    return Money(r);
}

std::optional<Money> Money::timesRatio(qint64 num, qint64 den) const {
    if (den == 0) return std::nullopt;
    // The product of two 64-bit numbers always fits in 128 bits.
    __int128 n = static_cast<__int128>(m_units) * num;
    __int128 d = den;
    if (d < 0) {
        n = -n;
        d = -d;
    }
    // units 10000 (1.0000) times 1/3 gives n=10000, d=3, so 3333 (0.3333).
    const __int128 q = roundDiv(n, d);
    if (!fits(q)) return std::nullopt;
    return Money(static_cast<qint64>(q));
}

Money Money::rounded(int decimals) const {
    if (decimals >= 4) return *this;
    qint64 step = 1;
    for (int i = decimals; i < 4; ++i)
        step *= 10;
    // step is 10^(4-decimals): 12.3456 (123456) to two decimals gives roundDiv(123456, 100) = 1235
    // (remainder 56), so 123500, which is 12.35.
    const __int128 r = roundDiv(m_units, step) * step;
    if (!fits(r)) throw MoneyOverflow();
    return Money(static_cast<qint64>(r));
}

bool Money::parse(const QString& textIn, Money* out) {
    QString text = textIn.trimmed();
    text.remove(QLatin1Char(','));
    if (text.isEmpty()) return false;
    bool negative = false;
    int i = 0;
    if (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) {
        negative = text[0] == QLatin1Char('-');
        i = 1;
    }
    // Digits are gathered in 128 bits, so a long run of them cannot wrap
    // before the range test below.
    constexpr __int128 Limit = static_cast<__int128>(Max) + 1;
    __int128 whole = 0;
    int wholeDigits = 0;
    for (; i < text.size() && text[i].isDigit(); ++i) {
        // isDigit also accepts other scripts' decimal digits, whose code points lie above '9';
        // they are refused.
        if (text[i].unicode() > '9') return false;
        whole = whole * 10 + (text[i].unicode() - '0');
        ++wholeDigits;
        if (whole > Limit) return false;
    }
    qint64 frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        ++i;
        for (; i < text.size() && text[i].isDigit(); ++i) {
            if (text[i].unicode() > '9') return false;
            const int d = text[i].unicode() - '0';
            if (fracDigits < 4) {
                frac = frac * 10 + d;
            } else if (fracDigits == 4) {
                // Only the fifth decimal decides the rounding: "0.12345" gives 1235, while
                // "0.123449" gives 1234.
                roundUp = d >= 5;
            }
            ++fracDigits;
        }
        // A lone point, with or without a sign, is refused.
        if (wholeDigits == 0 && fracDigits == 0) return false;
    } else if (wholeDigits == 0) {
        return false;
    }
    // Anything left over, such as letters or a second point, refuses the whole text.
    if (i != text.size()) return false;
    // Pads the fraction to four digits: "1.5" gives frac 5, so 5000.
    for (int k = fracDigits; k < 4; ++k)
        frac *= 10;
    __int128 units = whole * Scale + frac + (roundUp ? 1 : 0);
    if (negative) units = -units;
    // The range is kept symmetric, so every amount can also be negated.
    if (units > Max || units < -Max) return false;
    if (out) *out = Money(static_cast<qint64>(units));
    return true;
}

Money Money::fromText(const QString& text, bool* ok) {
    Money m;
    const bool good = parse(text, &m);
    if (ok) *ok = good;
    return good ? m : Money();
}

Money Money::fromDb(const QVariant& v) {
    if (v.isNull()) return Money();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        if (s.isEmpty()) return Money();
        bool ok = false;
        // A string of pure integer text is taken as ten-thousandths; other text such as "12.50" is
        // read as an amount.
        const qint64 n = s.toLongLong(&ok);
        if (ok) return Money(n);
        return fromText(s);
    }
    return Money(v.toLongLong());
}

std::optional<Money> Money::fromComputed(double value) {
    // Beyond 1e15 no double has cents; the range ends below that anyway.
    if (!std::isfinite(value) || std::fabs(value) >= 1e15) return std::nullopt;
    char text[64];
    // Fixed notation without a precision gives the shortest text that reads back as the same
    // double.
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    if (error != std::errc()) return std::nullopt;
    const char* p = text;
    const bool negative = *p == '-';
    if (negative) ++p;
    __int128 cents = 0;
    for (; p < end && *p != '.'; ++p)
        cents = cents * 10 + (*p - '0');
    if (p < end) ++p; // the decimal point
    // Two decimals are taken, padded with zeros: 7700.165 gives cents 770016, and the next digit
    // '5' makes it 770017, so units 77001700.
    for (int i = 0; i < 2; ++i)
        cents = cents * 10 + (p < end ? *p++ - '0' : 0);
    // The rest is exact decimal digits: half a cent or more rounds up.
    if (p < end && *p >= '5') ++cents;
    const __int128 units = (negative ? -cents : cents) * (Scale / 100);
    if (units > std::numeric_limits<qint64>::max() || units < std::numeric_limits<qint64>::min())
        return std::nullopt;
    return Money(static_cast<qint64>(units));
}

QString Money::formatUnits(__int128 units, int decimals) {
    decimals = qBound(0, decimals, 4);
    __int128 step = 1;
    for (int i = decimals; i < 4; ++i)
        step *= 10;
    const __int128 r = roundDiv(units, step);
    // Takes the size without negating the minimum directly, which would overflow.
    unsigned __int128 a =
        r < 0 ? static_cast<unsigned __int128>(-(r + 1)) + 1 : static_cast<unsigned __int128>(r);
    unsigned __int128 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    const auto digits = [](unsigned __int128 v) {
        QString s;
        do {
            s.prepend(QLatin1Char(char('0' + int(v % 10))));
            v /= 10;
        } while (v);
        return s;
    };
    // units -123456 with 2 decimals gives r=-1235, a=1235, so "12" plus "35", then the sign:
    // "-12.35".
    QString s = digits(a / scale);
    if (decimals > 0) s += QLatin1Char('.') + digits(a % scale).rightJustified(decimals, QLatin1Char('0'));
    // The sign follows the rounded value, so -0.0040 at two decimals prints "0.00".
    if (r < 0) s.prepend(QLatin1Char('-'));
    return s;
}

QString Money::toText(int decimals) const {
    return formatUnits(m_units, decimals);
}

QString Money::toPlainText() const {
    QString s = toText(4);
    // Trailing zeros go, then a bare point: "12.5000" gives "12.5" and "12.0000" gives "12".
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    return s;
}
