/*
 * Words the dictionary's line count for the reader, with a separate text for zero.
 */
#include "ui/window_texts.h"

#include "ui/russian_plural.h"

QString DictionarySizeText(qsizetype lines)
{
    if (lines == 0)
        return u"Словарь пуст"_qs;
    return u"В словаре %1 %2"_qs.arg(
        GroupedNumber(lines), RussianPlural(lines, u"строка"_qs, u"строки"_qs, u"строк"_qs));
}
