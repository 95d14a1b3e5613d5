#pragma once

#include "core/found_words.h"
#include "core/platform/file_access.h"

#include <QString>

#include <array>

class QIODevice;
struct SaveResult;

namespace SaveText {
inline const QString WordListType = QStringLiteral("Список слов, UTF-8 (*.txt)");
inline const QString DictionaryType = QStringLiteral("Словарь, Windows-1251 (*.txt)");
} // namespace SaveText

// The types «Сохранить…» in «Найденные слова» offers, in the order the save dialog shows them,
// the first the default: the dialog's name filter and how that type writes the shown words. A
// new type is a row here and a writer.
struct SaveType
{
    QString nameFilter;
    FileError (*write)(QIODevice &device, const FoundWords &words);
};
const std::array<SaveType, 2> &SaveTypes();
// The type at `place` among SaveTypes; the first for a place outside them.
const SaveType &SaveTypeAt(qsizetype place);

// «Не удалось сохранить файл «…»: <причина>» for the error box.
QString SaveFailedMessage(const SaveResult &result);
