#pragma once

#include <QString>

// The main window's texts, and those that both windows share.
namespace WindowText {
inline const QString Title = QStringLiteral("Словарь");
inline const QString EnterWord = QStringLiteral("Введите слово!");
inline const QString WordExists = QStringLiteral("Такое слово уже есть в словаре!");
inline const QString NoSuchWord = QStringLiteral("Такого слова нет в словаре!");
inline const QString FillDictionary = QStringLiteral("Заполните словарь!");
inline const QString WordTooLong = QStringLiteral("Слово слишком длинное: не больше 100 000 букв.");
inline const QString CountCaption = QStringLiteral("Кол-во размещений данного слова в словаре: \r\n");
// Below the dictionary's size while a count's result shows.
inline const QString KeyHint
    = QStringLiteral("F3 — следующее найденное слово\nShift+F3 — предыдущее\nCtrl+F — только найденные\n"
                     "Ctrl+L — найденные слова по длине");
inline const QString CopyOutOfMemory = QStringLiteral("Недостаточно памяти, чтобы скопировать слова");
inline const QString OutOfMemory = QStringLiteral("Недостаточно памяти");
inline const QString UnexpectedError = QStringLiteral("Непредвиденная ошибка");
} // namespace WindowText

// The dictionary's size as hovering it tells: «В словаре 146 269 строк», «Словарь пуст».
QString DictionarySizeText(qsizetype lines);
