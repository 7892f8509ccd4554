/*
 * Reads a dotted date digit by digit and packs it into one sortable number, with month lengths
 * from a fixed table.
 */
#include "checks/gamecalendar.h"

namespace GameCalendar {

int daysInMonth(int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month >= 1 && month <= 12 ? days[month - 1] : 0;
}

qint64 dateValue(QStringView text)
{
    qint64 parts[3] = {0, 0, 0};
    int part = 0;
    int digits = 0;
    for (const QChar ch : text) {
        if (ch == QLatin1Char('.')) {
            if (digits == 0 || ++part > 2)
                return invalid;
            digits = 0;
            continue;
        }
        // Nine digits keep the year far from overflowing the value.
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9') || ++digits > 9)
            return invalid;
        parts[part] = parts[part] * 10 + (ch.unicode() - '0');
    }
    if (part != 2 || digits == 0)
        return invalid;
    const qint64 month = parts[1];
    const qint64 day = parts[2];
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(int(month)))
        return invalid;
    // 867.1.15 gives 8670000 + 100 + 15 = 8670115.
    return parts[0] * 10000 + month * 100 + day;
}

} // namespace GameCalendar
