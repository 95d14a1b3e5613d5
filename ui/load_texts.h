#pragma once

#include "core/refusal.h"

#include <QString>

class QWidget;
struct DictionaryFile;
struct InvalidByte;

// The texts of loading a dictionary and its own boxes: the warning before, the progress dialog,
// the refusal and what the error box says when a file gave no dictionary.
namespace LoadText {
inline const QString ConfirmLoad
    = QStringLiteral("В словаре есть слова.\r\nПри загрузке из файла словарь будет "
                     "утерян!\r\nВы уверены, что хотите продолжить?");
inline const QString InvalidFile = QStringLiteral("Файл содержит недопустимые символы!");
inline const QString Progress = QStringLiteral("Загрузка словаря…");
inline const QString Cancel = QStringLiteral("Отмена");
} // namespace LoadText

// What the error box says when a dictionary file gave no dictionary (not for a file refused
// for its characters, which has a dialog of its own, nor for a cancelled load): what failed
// and why, or that the file changed while it was read or holds more than a dictionary can.
QString FileProblemMessage(const DictionaryFile &file);

// Where a refused file went wrong, for the box under «Файл содержит недопустимые символы!», from
// what the read found out over the whole file (`refusal`): that the file is UTF-8 and/or has LF
// line ends, and how to fix it; or the line and the character that no reading takes, in UTF-8
// where the line is UTF-8; or that the file mixes encodings. Never a letter.
QString InvalidFileDetails(const InvalidByte &invalid, const RefusalReading &refusal = {});

// The question after a refused file that another reading explains: UTF-8, LF-only line ends, or
// both. Empty when nothing explains the refusal.
QString ReadingQuestion(const RefusalReading &reading);

// The warning before a load replaces the dictionary: OK (the default) or Cancel.
bool ConfirmLoad(QWidget *parent);

// The error dialog for a file with characters other than letters and line breaks; `details`
// says where, below the fixed text.
void ShowInvalidFile(QWidget *parent, const QString &details = {});
