/*
 * Chooses a noun form by a number's last two digits, and groups digits for reading.
 */
#include "ui/russian_plural.h"

const QString &RussianPlural(qint64 n, const QString &one, const QString &few, const QString &many)
{
    const qint64 units = (n < 0 ? -n : n) % 10;
    const qint64 tens = (n < 0 ? -n : n) % 100;
    // Tested before the units: 112 ends in 2 but takes `many`.
    if (tens >= 11 && tens <= 14)
        return many;
    if (units == 1)
        return one;
    if (units >= 2 && units <= 4)
        return few;
    return many;
}

QString GroupedNumber(qint64 n)
{
    QString digits = QString::number(n < 0 ? -n : n);
    // From the right, 1234567 is split at 4, then 1.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QChar(0xA0)); // no-break: a number never breaks across lines
    return n < 0 ? u'-' + digits : digits;
}
