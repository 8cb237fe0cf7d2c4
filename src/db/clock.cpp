/*
 * Serves today and now from a fixed moment when one is set, otherwise from the system clock, and
 * turns dates into and out of their stored text forms.
 */
#include "clock.h"

namespace {
QDateTime g_fixed;
}

namespace Clock {
QDateTime now() {
    return g_fixed.isValid() ? g_fixed : QDateTime::currentDateTime();
}
QDate today() {
    return now().date();
}
void setFixed(const QDateTime& moment) {
    g_fixed = moment;
}
void reset() {
    g_fixed = QDateTime();
}

QString dateText(const QDate& d) {
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}
QString dateTimeText(const QDateTime& dt) {
    return dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}
QString todayText() {
    return dateText(today());
}
QString nowText() {
    return dateTimeText(now());
}
QDate parseDate(const QString& text) {
    // The length check first turns away any text that is not ten characters long, such as one with
    // a one-digit month.
    if (text.size() != 10) return {};
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}
} // namespace Clock
