/*
 * Holds the Russian strings handed to screen readers for the controls of both windows, the load
 * bar and the marked rows of a list. Each constant is inline, so all sources that include the
 * header share one QString. The naming functions skip an empty string, so a control that has just
 * a Help text here keeps the name Qt gives it.
 */
#pragma once

#include <QString>

// What a screen reader says of the controls: the names of those whose caption does not tell
// them apart, and what a control does where its name alone does not say.
namespace AccessibleText {
inline const QString CountWord = QStringLiteral("Слово для подсчёта");
inline const QString CountWordHelp = QStringLiteral(
    "Сколько слов словаря составляется из букв этого слова. Только русские и латинские буквы.");
inline const QString DictionaryWord = QStringLiteral("Слово для словаря");
inline const QString DictionaryWordHelp = QStringLiteral(
    "Слово, которое добавить в словарь или удалить из него. Только русские и латинские буквы.");
inline const QString AddHelp = QStringLiteral("Добавляет слово для словаря в конец словаря");
inline const QString DeleteHelp
    = QStringLiteral("Удаляет из словаря первую строку, равную слову для словаря");
inline const QString ClearHelp = QStringLiteral("Удаляет все слова словаря");
inline const QString LoadHelp = QStringLiteral("Заменяет словарь словами из текстового файла");
// The keys are written out in the text, so a shortcut changed in the window has to be changed here
// too; the same holds for the other texts that name keys.
inline const QString ContinueHelp = QStringLiteral("Возвращает словарь к обычному виду и к правке. "
                                                   "Пока виден результат: F3 — следующее найденное слово, "
                                                   "Shift+F3 — предыдущее, Ctrl+F — только найденные, "
                                                   "Ctrl+L — найденные слова по длине");
inline const QString DictionaryList = QStringLiteral("Слова словаря");
inline const QString DictionaryHelp
    = QStringLiteral("Ctrl+A — выделить все слова, Ctrl+C — скопировать выделенные");
// The label's name until TellCount replaces it with the caption of a count.
inline const QString CountResult = QStringLiteral("Результат подсчёта");
// A red line: one of the count's words.
inline const QString MarkedRow = QStringLiteral("найдено");

inline const QString FoundList = QStringLiteral("Список найденных слов");
inline const QString FoundListHelp
    = QStringLiteral("Слова по длине, с заголовком для каждой длины. Enter — показать слово в словаре, "
                     "Ctrl+C — скопировать выделенные");
inline const QString Summary = QStringLiteral("Итог");
// Repeats count: a letter typed twice asks for words that hold it twice.
inline const QString LettersHelp = QStringLiteral(
    "Показывать только слова, в которых есть каждая из этих букв столько раз, сколько она набрана");
inline const QString CopyHelp = QStringLiteral("Копирует показанные слова, по одному в строке");
inline const QString SaveHelp = QStringLiteral("Сохраняет показанные слова в файл");

inline const QString LoadBar = QStringLiteral("Загрузка словаря");
} // namespace AccessibleText
