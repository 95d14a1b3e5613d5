#pragma once

#include <QString>

// The Russian noun form that goes with the number `n`: `one` for 1, 21, 101 …,
// `few` for 2–4, 22–24 …, `many` for 0, 5–20, 25–30, 111 …
// («1 строка», «3 строки», «5 строк», «21 строка», «111 строк»).
const QString &RussianPlural(qint64 n, const QString &one, const QString &few, const QString &many);

// `n` with its digits in groups of three, as Russian writes them («146 269»), the groups joined by
// a no-break space (U+00A0) so that a number never breaks across lines.
QString GroupedNumber(qint64 n);
