#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>

#include <functional>
#include <memory>

class QFileDialog;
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

// The one place where the program opens its message boxes and file dialogs. Every box and
// dialog goes through Exec or ChooseFile, so that a test (or the benchmark) can preset the
// answer to the next one instead of waiting for it to show.
namespace Messages {

// What a box or file dialog showed when a preset answered it.
struct Shown
{
    bool seen = false;
    QString title;
    QString text;
    QString informativeText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QMessageBox::StandardButton> buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QStringList offered; // a file dialog's selected files when it opened
};

// The next message box shown is answered with `button` without opening; `then` runs once it is
// answered, before the program goes on. The result is filled in when the box comes.
std::shared_ptr<const Shown> SetNextAnswer(
    QMessageBox::StandardButton button, std::function<void()> then = {});
// The next file dialog returns `path` without opening; an empty path cancels it.
std::shared_ptr<const Shown> SetNextFileName(const QString &path, std::function<void()> then = {});
std::shared_ptr<const Shown> SetNextFileCancel();

// When on, a box or file dialog with no preset answer is not opened either: it is recorded
// and answered as Esc would (Cancel or No where it has them, else OK; a file dialog cancelled).
// Returns the setting it replaces.
bool SetAnswerUnexpected(bool on);
QList<Shown> TakeUnexpected();

// Presets not yet consumed, and forgetting them.
qsizetype PendingPresets();
void ClearPresets();

// What a box shows, as a preset records it.
Shown Describe(const QMessageBox &box);

// Runs `box` (modal) or answers it from a preset; returns the button pressed.
QMessageBox::StandardButton Exec(QMessageBox &box);
// Runs `dialog` or answers it from a preset; returns the file chosen, or a null string.
QString ChooseFile(QFileDialog &dialog);

} // namespace Messages
