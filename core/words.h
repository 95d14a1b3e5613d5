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

// The unit every comparison works on: the simple case folding of one UTF-16 unit.
inline char16_t FoldUnit(char16_t unit)
{
    return QChar::toCaseFolded(unit);
}

// Case-insensitive comparison of two words: negative, zero or positive.
// Units are folded one by one and compared by value; a proper prefix is less.
int CompareWords(QStringView a, QStringView b);
