/*
 * Opens message boxes and file dialogs, or answers them without opening. Exec and ChooseFile each
 * take the oldest preset from their own queue; with none left they record and cancel the dialog if
 * unexpected ones are to be answered, and otherwise run it. The queues, the switch and the record
 * are shared by the whole process and have no lock, so calls must not come from several threads at
 * once.
 */
#include "ui/dialogs.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QPushButton>

#include <deque>
#include <utility>

namespace Dialogs {
namespace {

struct Preset
{
    QMessageBox::StandardButton button = QMessageBox::NoButton;
    QString path;
    std::function<void()> then;
    // Shared with whoever set the preset, so it outlives the queue entry; `seen` stays false if
    // the preset is cleared unused.
    std::shared_ptr<Shown> shown = std::make_shared<Shown>();
};

std::deque<Preset> &BoxPresets()
{
    static std::deque<Preset> presets;
    return presets;
}

std::deque<Preset> &FilePresets()
{
    static std::deque<Preset> presets;
    return presets;
}

bool &AnswerUnexpected()
{
    static bool on = false;
    return on;
}

QList<Shown> &Unexpected()
{
    static QList<Shown> shown;
    return shown;
}

std::shared_ptr<const Shown> Push(std::deque<Preset> &presets, Preset preset)
{
    // Copied before the move below, which leaves the preset's own pointer null.
    std::shared_ptr<const Shown> shown = preset.shown;
    presets.push_back(std::move(preset));
    return shown;
}

} // namespace

std::shared_ptr<const Shown> SetNextAnswer(QMessageBox::StandardButton button, std::function<void()> then)
{
    return Push(BoxPresets(), Preset{button, {}, std::move(then)});
}

std::shared_ptr<const Shown> SetNextFileName(const QString &path, std::function<void()> then)
{
    return Push(FilePresets(), Preset{QMessageBox::NoButton, path, std::move(then)});
}

std::shared_ptr<const Shown> SetNextFileCancel()
{
    // ChooseFile takes an empty path as a cancelled dialog.
    return SetNextFileName(QString());
}

bool SetAnswerUnexpected(bool on)
{
    return std::exchange(AnswerUnexpected(), on);
}

QList<Shown> TakeUnexpected()
{
    return std::exchange(Unexpected(), {});
}

qsizetype PendingPresets()
{
    return qsizetype(BoxPresets().size() + FilePresets().size());
}

void ClearPresets()
{
    BoxPresets().clear();
    FilePresets().clear();
}

Shown Describe(const QMessageBox &box)
{
    Shown shown;
    shown.seen = true;
    shown.title = box.windowTitle();
    shown.text = box.text();
    shown.informativeText = box.informativeText();
    shown.icon = box.icon();
    // A button that is not a standard one is listed as NoButton.
    for (QAbstractButton *button : box.buttons())
        shown.buttons.append(box.standardButton(button));
    if (box.defaultButton())
        shown.defaultButton = box.standardButton(box.defaultButton());
    return shown;
}

QMessageBox::StandardButton Exec(QMessageBox &box)
{
    if (!BoxPresets().empty()) {
        // The preset leaves the queue before `then` runs, so `then` may add presets or bring up
        // another box without meeting this one again.
        Preset preset = std::move(BoxPresets().front());
        BoxPresets().pop_front();
        *preset.shown = Describe(box);
        // Runs after the record is filled in, so it can already look at what was shown.
        if (preset.then)
            preset.then();
        return preset.button;
    }
    if (AnswerUnexpected()) {
        Unexpected().append(Describe(box));
        // Cancel is tried first: a box with Yes, No and Cancel gets Cancel, one with Yes and No
        // gets No.
        for (QMessageBox::StandardButton escape : {QMessageBox::Cancel, QMessageBox::No}) {
            if (box.button(escape))
                return escape;
        }
        return QMessageBox::Ok;
    }
    return QMessageBox::StandardButton(box.exec());
}

QString ChooseFile(QFileDialog &dialog)
{
    if (!FilePresets().empty()) {
        Preset preset = std::move(FilePresets().front());
        FilePresets().pop_front();
        preset.shown->seen = true;
        preset.shown->title = dialog.windowTitle();
        preset.shown->offered = dialog.selectedFiles();
        if (preset.then)
            preset.then();
        return preset.path.isEmpty() ? QString() : preset.path;
    }
    if (AnswerUnexpected()) {
        Shown shown;
        shown.seen = true;
        shown.title = dialog.windowTitle();
        shown.offered = dialog.selectedFiles();
        Unexpected().append(shown);
        return {};
    }
    // An accepted dialog may still have no file selected; the check keeps constFirst() below from
    // reading an empty list.
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    // A name typed quickly and confirmed with Enter can leave the name completer's
    // popup open after the dialog has closed; it would swallow the next click.
    for (QCompleter *completer : dialog.findChildren<QCompleter *>())
        completer->popup()->hide();
    return chosen ? dialog.selectedFiles().constFirst() : QString();
}

} // namespace Dialogs
