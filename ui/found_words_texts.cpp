/*
 * Composes the window's Russian texts from words and counts, with each noun's form picked by its
 * number.
 */
#include "ui/found_words_texts.h"

#include "ui/russian_plural.h"

QString ShortWord(const QString &word)
{
    constexpr qsizetype longest = 40;
    if (word.size() <= longest)
        return word;
    // A character outside the BMP takes two units. If its first half is the 40th unit, the cut
    // moves back to 39 so that the pair is not split.
    const qsizetype cut = word[longest - 1].isHighSurrogate() ? longest - 1 : longest;
    return word.left(cut) + u'…';
}

QString FoundWordsTitle(const QString &word)
{
    return u"Найденные слова — «%1»"_qs.arg(ShortWord(word));
}

QString GroupHeader(qsizetype length, qsizetype words)
{
    static const QString one = u"буква"_qs, few = u"буквы"_qs, many = u"букв"_qs;
    static const QString word = u"слово"_qs, twoWords = u"слова"_qs, fiveWords = u"слов"_qs;
    return u"%1 %2 — %3 %4"_qs.arg(GroupedNumber(length), RussianPlural(length, one, few, many),
        GroupedNumber(words), RussianPlural(words, word, twoWords, fiveWords));
}

QString FoundSummary(const FoundWords &words)
{
    QString text = u"Найдено: %1."_qs.arg(GroupedNumber(words.Count()));
    // No words means no lengths to name, so the text ends after the count.
    if (words.IsEmpty())
        return text;
    // One shared length is given as a single number: 5 and 5 read «Длина: 5.».
    if (words.Shortest() == words.Longest())
        text += u" Длина: %1."_qs.arg(GroupedNumber(words.Longest()));
    else
        text += u" Длина: от %1 до %2."_qs.arg(
            GroupedNumber(words.Shortest()), GroupedNumber(words.Longest()));
    if (words.IsFiltered())
        text += u" Показано: %1 из %2."_qs.arg(
            GroupedNumber(words.ShownCount()), GroupedNumber(words.Count()));
    return text;
}
