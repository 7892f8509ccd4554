#pragma once

#include <QStringView>
#include <QtGlobal>

// Dates as the game's history scripts write them: "year.month.day" in a
// calendar of 365 days, without leap days.
namespace GameCalendar {

constexpr qint64 invalid = -1;

// 31, 28, 31, 30, ... for months 1 to 12; 0 for any other month.
int daysInMonth(int month);

// The date as one number that orders like the date itself,
// year * 10000 + month * 100 + day, or `invalid` when the text is not a date
// of the calendar: three parts of decimal digits, a month from 1 to 12 and a
// day that the month has.
qint64 dateValue(QStringView text);

// A span of whole years in the units of dateValue. Month and day stay as they
// are, which is exact because no year has a 29 February.
constexpr qint64 years(int count)
{
    return qint64(count) * 10000;
}

} // namespace GameCalendar
