#pragma once
// The perpetual calendar of the tools menu: a month of solar dates with their
// lunar dates (the table of lunar.h, 1901–2099) and festivals.
#include "lunar.h"

#include <QDate>
#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QSpinBox;

namespace Wnl {
using LunarDate = Lunar::Date;

// The lunar date; invalid (no lunar date) outside 1901–2099.
LunarDate lunarDate(const QDate& date);
// "正月" … "腊月", "闰" before a leap month.
QString lunarMonthName(const LunarDate& lunar);
// "初一" … "三十".
QString lunarDayName(int day);
// "乙巳年(蛇)".
QString lunarYearName(int cycleYear);
// The names of every solar, lunar and week festival on the date (no lunar
// ones for a date without a lunar date).
QStringList festivals(const QDate& date);
// What a day cell shows under the solar day: the first festival, else the
// lunar month on its first day, else the lunar day; without a lunar date only
// a solar or week festival, else nothing.
QString cellText(const QDate& date);
// The full description: solar date and weekday, lunar date (where there is
// one), festivals.
QString describe(const QDate& date);
} // namespace Wnl

// The month view: navigation by year and month, a grid of six weeks
// (Sunday first), the selected date's description below it.
class TLssCalendar : public QWidget {
    Q_OBJECT
  public:
    explicit TLssCalendar(QWidget* parent = nullptr);

    QDate date() const { return m_date; }
    // Selects the date and shows its month.
    void setDate(const QDate& date);
    // The date in a cell of the grid (row 0..5, column 0..6 from Sunday).
    QDate cellDate(int row, int column) const;

  signals:
    void dateChanged(const QDate& date);

  private:
    void showMonthOf(int year, int month);

    QDate m_date;
    QSpinBox* m_year = nullptr;
    QComboBox* m_month = nullptr;
    QWidget* m_grid = nullptr;
    QLabel* m_info = nullptr;
};

class Tfrmwnl : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmwnl(QWidget* parent = nullptr);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    TLssCalendar* m_calendar = nullptr;
};
