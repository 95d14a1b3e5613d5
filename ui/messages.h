#pragma once

#include <QString>

class QWidget;

// The program's fixed message texts.
namespace Msg {
inline const QString EnterWord = QStringLiteral("Введите слово!");
inline const QString WordExists = QStringLiteral("Такое слово уже есть в словаре!");
inline const QString NoSuchWord = QStringLiteral("Такого слова нет в словаре!");
inline const QString FillDictionary = QStringLiteral("Заполните словарь!");
inline const QString ConfirmLoad
    = QStringLiteral("В словаре есть слова.\r\nПри загрузке из файла словарь будет "
                     "утерян!\r\nВы уверены, что хотите продолжить?");
inline const QString InvalidFile = QStringLiteral("Файл содержит недопустимые символы!");
inline const QString WordTooLong = QStringLiteral("Слово слишком длинное: не больше 100 000 букв.");
inline const QString CountCaption = QStringLiteral("Кол-во размещений данного слова в словаре: \r\n");
} // namespace Msg

// The title of every message box: the executable's file name without folders,
// cut at its first full stop, every character after the first in lower case.
QString ApplicationTitle(const QString &executablePath);
QString ApplicationTitle();

// An error text as the error box shows it: a full stop is added when the last
// character comes after the full stop in code order.
QString WithFullStop(const QString &message);

// The plain message box: the text and OK, no icon, modal, centred on the screen.
void ShowMessage(QWidget *parent, const QString &text);

// The error box: error icon, OK and the message with WithFullStop applied.
void ShowErrorBox(QWidget *parent, const QString &message);

// The warning before a load replaces the dictionary: OK (the default) or Cancel.
bool ConfirmLoad(QWidget *parent);

// The error dialog for a file with characters other than letters and line breaks; `details`
// says where, below the fixed text.
void ShowInvalidFile(QWidget *parent, const QString &details = {});

// A question with «Да» and «Нет», «Нет» the default (also for Esc): true for «Да».
bool AskYesNo(QWidget *parent, const QString &question);

// Places a dialog in the middle of the screen its parent (or the cursor) is on.
void CentreOnScreen(QWidget *dialog);
