#include "money.h"

qint64 roundDivHalfAway(qint64 num, qint64 den) {
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const __int128 n = num;
    const __int128 q = n / den;
    const __int128 r = n % den;
    __int128 result = q;
    if (2 * (r < 0 ? -r : r) >= den) result += (n < 0 ? -1 : 1);
    return static_cast<qint64>(result);
}

Money Money::mulDiv(qint64 num, qint64 den) const {
    const __int128 n = static_cast<__int128>(m_units) * num;
    __int128 d = den;
    __int128 nn = n;
    if (d < 0) {
        nn = -nn;
        d = -d;
    }
    __int128 q = nn / d;
    const __int128 r = nn % d;
    if (2 * (r < 0 ? -r : r) >= d) q += (nn < 0 ? -1 : 1);
    return Money(static_cast<qint64>(q));
}

Money Money::rounded(int decimals) const {
    if (decimals >= 4) return *this;
    qint64 step = 1;
    for (int i = decimals; i < 4; ++i)
        step *= 10;
    return Money(roundDivHalfAway(m_units, step) * step);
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
    qint64 whole = 0;
    int wholeDigits = 0;
    for (; i < text.size() && text[i].isDigit(); ++i) {
        if (text[i].unicode() > '9') return false;
        whole = whole * 10 + (text[i].unicode() - '0');
        if (++wholeDigits > 14) return false;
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
                roundUp = d >= 5;
            }
            ++fracDigits;
        }
        if (wholeDigits == 0 && fracDigits == 0) return false;
    } else if (wholeDigits == 0) {
        return false;
    }
    if (i != text.size()) return false;
    for (int k = fracDigits; k < 4; ++k)
        frac *= 10;
    qint64 units = whole * Scale + frac + (roundUp ? 1 : 0);
    if (out) *out = Money(negative ? -units : units);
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
        const qint64 n = s.toLongLong(&ok);
        if (ok) return Money(n);
        return fromText(s);
    }
    return Money(v.toLongLong());
}

QString Money::toText(int decimals) const {
    const Money r = rounded(decimals);
    const qint64 a = r.m_units < 0 ? -r.m_units : r.m_units;
    QString s = QString::number(a / Scale);
    if (decimals > 0) {
        qint64 frac = a % Scale;
        for (int i = decimals; i < 4; ++i)
            frac /= 10;
        s += QLatin1Char('.') + QString::number(frac).rightJustified(decimals, QLatin1Char('0'));
    }
    if (r.m_units < 0) s.prepend(QLatin1Char('-'));
    return s;
}

QString Money::toPlainText() const {
    QString s = toText(4);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    return s;
}
