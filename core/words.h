#pragma once

#include <QChar>
#include <QStringView>

// The alphabet of dictionary words (Russian and basic Latin letters) and the
// one comparison by which two words are equal or ordered.

// True for exactly the 118 letters: А–я, Ё, ё, A–Z, a–z.
bool IsWordLetter(QChar c);

// The entry fields' rule for a typed character: word letters and Backspace
// pass unchanged, anything else becomes U+0000, which drops the key press.
QChar FilterTypedChar(QChar c);

// The simple case folding of a unit outside ASCII and the Cyrillic letters А–я, Ё, ё.
char16_t FoldOtherUnit(char16_t unit);

// The unit every comparison works on: the simple case folding of one UTF-16 unit. The
// alphabet's letters, and ASCII, fold here without a call; the rest by Qt's rule.
inline char16_t FoldUnit(char16_t unit)
{
    if (unit < 0x80)
        return unit >= u'A' && unit <= u'Z' ? char16_t(unit + 0x20) : unit;
    if (unit >= u'А' && unit <= u'я')
        return unit <= u'Я' ? char16_t(unit + 0x20) : unit;
    if (unit == u'Ё' || unit == u'ё')
        return u'ё';
    return FoldOtherUnit(unit);
}

// Case-insensitive comparison of two words: negative, zero or positive.
// Units are folded one by one and compared by value; a proper prefix is less.
int CompareWords(QStringView a, QStringView b);
