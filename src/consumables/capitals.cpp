/*
 * Spells a Money amount in Chinese capital numerals. It rounds to cents, writes the integer yuan
 * one place at a time from the units place leftwards, and then adds 角 and 分, or 整. A run of zeros
 * becomes one 零 only where the digit below the run is nonzero; the group places 元, 万 and 亿 keep
 * their unit even when their own digit is zero.
 */
#include "capitals.h"

namespace {
const QString Digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
// Units of integer places 1 to 13, counted from the units place leftwards.
const QString PlaceUnits = QStringLiteral("元拾佰仟万拾佰仟亿拾佰仟万");

QString digitChar(int d) {
    return Digits.mid(d, 1);
}
QString placeUnit(int place) {
    return place <= PlaceUnits.size() ? PlaceUnits.mid(place - 1, 1) : QString();
}
} // namespace

QString AmountToChineseCapitals(Money amount) {
    const qint64 units = amount.units();
    const bool negative = units < 0;
    // Negating through __int128 keeps the most negative qint64 from overflowing.
    const unsigned __int128 magnitude =
        negative ? static_cast<unsigned __int128>(-static_cast<__int128>(units)) : units;
    // Cents, halves away from zero (on the magnitude).
    const unsigned __int128 cents = (magnitude + 50) / 100;
    if (cents == 0) return QStringLiteral("零元整");

    // Below one yuan as a number, before rounding: no 元 and no 零 before the
    // hundredths.
    const bool small = magnitude < static_cast<unsigned __int128>(Money::Scale);
    const QString whole = QString::number(static_cast<quint64>(cents / 100));
    const int hundredths = static_cast<int>(cents % 10);
    const int tenths = static_cast<int>((cents / 10) % 10);

    QString integerText;
    int lowerDigit = -1;
    // Example for whole "1005": place 1 gives 伍元, place 2 gives 零 because the digit below it is 5,
    // place 3 gives nothing because the digit below it is zero, and place 4 gives 壹仟, so the
    // result is 壹仟零伍元.
    for (int place = 1; place <= whole.size(); ++place) {
        const int d = whole.at(whole.size() - place).digitValue();
        const bool lowerZero = place == 1 ? small : lowerDigit == 0;
        const bool groupPlace = place == 1 || place == 5 || place == 9;
        QString piece;
        if (d != 0)
            piece = digitChar(d) + placeUnit(place);
        else {
            piece = ChooseText(lowerZero || groupPlace, QString(), digitChar(0));
            if (place == 5 || place == 9 || (place == 1 && !small)) piece += placeUnit(place);
        }
        integerText.prepend(piece);
        lowerDigit = d;
    }
    // An empty 万 group still gets its 万 from place 5. For whole "100000000" the loop yields 壹亿万元,
    // and this replace turns that into 壹亿元.
    integerText.replace(QStringLiteral("亿万"), QStringLiteral("亿"));

    const QString hundredthsText =
        ChooseText(hundredths != 0, digitChar(hundredths) + QStringLiteral("分"), QStringLiteral("整"));
    QString tenthsText;
    if (tenths != 0)
        tenthsText = digitChar(tenths) + QStringLiteral("角");
    else if (hundredths != 0 && !small)
        tenthsText = digitChar(0);

    const QString text = integerText + tenthsText + hundredthsText;
    return negative ? QStringLiteral("负") + text : text;
}
