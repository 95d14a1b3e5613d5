/*
 * Builds the program's message boxes and decides how a box or file dialog gets its answer. The
 * functions that show a box set it up in full, centre it and pass it to Messages::Exec, so a
 * preset replaces only the opening, and the recorded title, text and buttons are the real ones.
 * Exec and ChooseFile follow one order: first the oldest preset of their own queue, then the
 * setting for unexpected dialogs, and only then a real modal dialog. The queues, the setting and
 * the list of unexpected dialogs are statics shared by the whole process, so presets left over
 * from one test would answer dialogs in the next unless ClearPresets() runs.
 */
#include "messages.h"

#include "memory_reserve.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QCursor>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <deque>
#include <utility>

QString ApplicationTitle(const QString &executablePath)
{
    // Without a slash lastIndexOf gives -1, so the whole string is kept. "/opt/MyTool.v2.exe"
    // becomes "MyTool.v2.exe", then "MyTool", then "Mytool".
    QString name = executablePath.mid(executablePath.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

QString ApplicationTitle()
{
    return ApplicationTitle(QCoreApplication::applicationFilePath());
}

QString WithFullStop(const QString &message)
{
    // The empty test must come first, as back() needs a character. Letters, digits and "?"
    // (U+003F) lie above the full stop (U+002E) and get one; "!" (U+0021), ")" and the full stop
    // itself do not.
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

void CentreOnScreen(QWidget *dialog)
{
    QWidget *parent = dialog->parentWidget();
    // screenAt gives null when the cursor is on no screen; the primary screen then stands in.
    QScreen *screen = parent ? parent->screen() : QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // The box has not been shown yet, so it must take its final size before its centre means
    // anything.
    dialog->adjustSize();
    QRect frame = dialog->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    dialog->move(frame.topLeft());
}

static void ShowBox(QWidget *parent, QMessageBox::Icon icon, const QString &text)
{
    QMessageBox box(icon, ApplicationTitle(), text, QMessageBox::Ok, parent);
    // Qt would otherwise guess the format and could render a text with angle brackets as HTML.
    box.setTextFormat(Qt::PlainText);
    CentreOnScreen(&box);
    Messages::Exec(box);
}

void ShowMessage(QWidget *parent, const QString &text)
{
    ShowBox(parent, QMessageBox::NoIcon, text);
}

void ShowErrorBox(QWidget *parent, const QString &message)
{
    // Declared before the text and box are built and destroyed after the box closes, so it covers
    // both.
    const MemoryReserveReleased room; // the box may be about memory running out
    ShowBox(parent, QMessageBox::Critical, WithFullStop(message));
}

bool ConfirmLoad(QWidget *parent)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Предупреждение"), Msg::ConfirmLoad,
        QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    // Closing the box without pressing a button counts as Cancel, so the function returns false.
    box.setEscapeButton(QMessageBox::Cancel);
    CentreOnScreen(&box);
    return Messages::Exec(box) == QMessageBox::Ok;
}

void ShowInvalidFile(QWidget *parent, const QString &details)
{
    QMessageBox box(
        QMessageBox::Critical, QStringLiteral("Ошибка"), Msg::InvalidFile, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(details);
    CentreOnScreen(&box);
    Messages::Exec(box);
}

namespace Messages {
namespace {

// One queued answer: `button` serves a message box, `path` a file dialog. `shown` is shared with
// whoever queued it, who can still read it after the preset has left the queue.
struct Preset
{
    QMessageBox::StandardButton button = QMessageBox::NoButton;
    QString path;
    std::function<void()> then;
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
    // The pointer is copied before the move, which would leave preset.shown null.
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
    // A null path is the mark for cancelling: ChooseFile returns a null string for it.
    return SetNextFileName(QString());
}

bool SetAnswerUnexpected(bool on)
{
    // The old value is returned so that a caller can put it back afterwards.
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
    // Records already handed out stay valid with `seen` false. The setting for unexpected dialogs
    // and their list are not touched.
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
    for (QAbstractButton *button : box.buttons())
        shown.buttons.append(box.standardButton(button));
    if (box.defaultButton())
        shown.defaultButton = box.standardButton(box.defaultButton());
    return shown;
}

QMessageBox::StandardButton Exec(QMessageBox &box)
{
    if (!BoxPresets().empty()) {
        // Taken off the queue before `then` runs, so that `then` may queue presets or open another
        // box without meeting this one again. The record is filled in first, so `then` can already
        // read it.
        Preset preset = std::move(BoxPresets().front());
        BoxPresets().pop_front();
        *preset.shown = Describe(box);
        if (preset.then)
            preset.then();
        return preset.button;
    }
    if (AnswerUnexpected()) {
        Unexpected().append(Describe(box));
        // The order gives Cancel for ConfirmLoad and No for AskYesNo; a box with neither falls
        // through to OK.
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
        // Just the title and the selected files are recorded for a file dialog; the other fields
        // keep their defaults.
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
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    // A name typed quickly and confirmed with Enter can leave the name completer's
    // popup open after the dialog has closed; it would swallow the next click.
    for (QCompleter *completer : dialog.findChildren<QCompleter *>())
        completer->popup()->hide();
    return chosen ? dialog.selectedFiles().constFirst() : QString();
}

} // namespace Messages

bool AskYesNo(QWidget *parent, const QString &question)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Подтверждение"), question,
        QMessageBox::Yes | QMessageBox::No, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    CentreOnScreen(&box);
    return Messages::Exec(box) == QMessageBox::Yes;
}
