#pragma once
// The one clock of the program. "Today" and "now" come from here, so tests can
// fix them and every date rule (record numbers, ranges, expiry) is repeatable.
#include <QDate>
#include <QDateTime>
#include <QString>

namespace Clock {
QDateTime now();
QDate today();
// Fixes the clock at a moment (tests); an invalid value returns to real time.
void setFixed(const QDateTime& moment);
void reset();

// Stored forms: dates "yyyy-MM-dd", date-times "yyyy-MM-dd HH:mm:ss", and the
// empty string for "no date".
QString dateText(const QDate& d);
QString dateTimeText(const QDateTime& dt);
QString todayText();
QString nowText();
// Accepts "yyyy-MM-dd" strictly; an empty or malformed text gives an invalid date.
QDate parseDate(const QString& text);
} // namespace Clock
