#pragma once

#include <QString>

#include <array>

struct SaveResult;

// What «Сохранить…» in «Найденные слова» writes: a list to read, or the words as a dictionary
// file that loads back.
enum class SaveFormat { WordList, Dictionary };

namespace SaveText {
inline const QString WordListType = QStringLiteral("Список слов, UTF-8 (*.txt)");
inline const QString DictionaryType = QStringLiteral("Словарь, Windows-1251 (*.txt)");
} // namespace SaveText

// The save dialog's file types, in the order it offers them, the first the default: each one's
// format and the dialog's name filter for it.
struct SaveType
{
    SaveFormat format;
    QString nameFilter;
};
const std::array<SaveType, 2> &SaveTypes();
// The format of the type at `place` among SaveTypes; the first type's for a place outside them.
SaveFormat SaveFormatAt(qsizetype place);

// «Не удалось сохранить файл «…»: <причина>» for the error box.
QString SaveProblemMessage(const SaveResult &result);
