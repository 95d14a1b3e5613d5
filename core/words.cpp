/*
 * Decides which characters may form a word and orders words by folding both sides unit by unit,
 * without building folded copies.
 */
#include "core/words.h"

#include <algorithm>

bool IsWordLetter(QChar c)
{
    const char16_t u = c.unicode();
    // Ё (U+0401) and ё (U+0451) lie outside the А–я range, so they need their own tests.
    return (u >= u'А' && u <= u'я') // U+0410..U+044F
        || u == u'Ё' || u == u'ё' || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

QChar FilterTypedChar(QChar c)
{
    constexpr char16_t backspace = 0x0008;
    if (IsWordLetter(c) || c.unicode() == backspace)
        return c;
    return QChar(char16_t(0));
}

char16_t FoldOtherUnit(char16_t unit)
{
    return QChar::toCaseFolded(unit);
}

int CompareWords(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    const QChar *pa = a.data();
    const QChar *pb = b.data();
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t fa = FoldUnit(pa[i].unicode());
        const char16_t fb = FoldUnit(pb[i].unicode());
        // Order follows code values, not the alphabet: ё (U+0451) sorts after я (U+044F).
        if (fa != fb)
            return fa < fb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}
