#pragma once

#include "core/found_words.h"

#include <QString>

// The texts of the «Найденные слова» window.
namespace FoundText {
inline const QString NothingFound = QStringLiteral("Ничего не найдено.");
inline const QString NothingShown = QStringLiteral("Ни одно слово не подходит под фильтр.");
inline const QString LengthFrom = QStringLiteral("Длина от");
inline const QString LengthTo = QStringLiteral("до");
inline const QString Letters = QStringLiteral("Содержит буквы:");
inline const QString Copy = QStringLiteral("Копировать");
inline const QString Save = QStringLiteral("Сохранить…");
} // namespace FoundText

// The counted word as the window names it: a word of more than 40 characters by its first 40
// and «…».
QString ShortWord(const QString &word);

// «Найденные слова — «кот»».
QString FoundWordsTitle(const QString &word);

// «14 букв — 1 слово», «5 букв — 102 слова».
QString GroupHeader(qsizetype length, qsizetype words);

// «Найдено: 505. Длина: от 2 до 14.», with «Показано: 47 из 505.» after it while a filter is set.
QString FoundSummary(const FoundWords &words);
