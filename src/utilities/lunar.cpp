#include "lunar.h"

#include <array>

namespace Lunar {

namespace {

// The Julian day number of each table year's first day, worked out once.
const std::array<qint64, YearCount>& newYearDays() {
    static const std::array<qint64, YearCount> days = [] {
        std::array<qint64, YearCount> d{};
        for (int i = 0; i < YearCount; ++i)
            d[i] = QDate(FirstYear + i, Years[i].month, Years[i].day).toJulianDay();
        return d;
    }();
    return days;
}

} // namespace

QDate firstDay() {
    return QDate(1901, 1, 1);
}

QDate lastDay() {
    return QDate(2099, 12, 31);
}

Date fromSolar(const QDate& date) {
    if (!date.isValid() || date < firstDay() || date > lastDay()) return Date();
    const auto& newYears = newYearDays();
    const qint64 jd = date.toJulianDay();
    // The lunar year that begins in the date's Gregorian year, or the one before.
    int i = date.year() - FirstYear;
    if (jd < newYears[i]) --i;
    const YearEntry& entry = Years[i];
    int offset = int(jd - newYears[i]);
    const int months = entry.leapMonth ? 13 : 12;
    for (int k = 0; k < months; ++k) {
        const int length = (entry.bigMonths >> k) & 1 ? 30 : 29;
        if (offset >= length) {
            offset -= length;
            continue;
        }
        Date lunar;
        lunar.year = FirstYear + i;
        // Months after the leap month are one place further than their number.
        const bool afterLeap = entry.leapMonth && k > entry.leapMonth;
        lunar.leap = entry.leapMonth && k == entry.leapMonth;
        lunar.month = afterLeap || lunar.leap ? k : k + 1;
        lunar.day = offset + 1;
        lunar.monthDays = length;
        return lunar;
    }
    return Date(); // not reached: every day of the range lies in a table year
}

} // namespace Lunar
