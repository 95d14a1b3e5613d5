#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QFileDialog;

// The one place where the program opens its message boxes and file dialogs. Every box and
// dialog goes through Exec or ChooseFile, so that a test (or the benchmark) can preset the
// answer to the next one instead of waiting for it to show.
namespace Dialogs {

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

} // namespace Dialogs
