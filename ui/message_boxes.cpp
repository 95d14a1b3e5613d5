/*
 * Builds the program's message boxes and runs them through Dialogs::Exec. ShowMessage and
 * ShowErrorBox share ShowBox, while AskYesNo builds its own box for its two buttons;
 * CentreOnScreen places each before it runs. It reads a property that CentreBoxesOnWindow sets, so
 * a window must be marked before its boxes open.
 */
#include "ui/message_boxes.h"

#include "ui/dialogs.h"
#include "ui/platform/memory_reserve.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QMessageBox>
#include <QScreen>

namespace {
constexpr char CentredOnWindow[] = "slovarBoxesCentredOnWindow";
} // namespace

void CentreOnScreen(QWidget *dialog)
{
    QWidget *parent = dialog->parentWidget();
    // A dialog not moved is centred on its parent's window as it shows, at its final size.
    if (parent && parent->window()->property(CentredOnWindow).toBool())
        return;
    QScreen *screen = parent ? parent->screen() : QGuiApplication::screenAt(QCursor::pos());
    // screenAt gives null when the cursor is on no screen.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // The size has to be settled first: centring uses the frame's width and height.
    dialog->adjustSize();
    QRect frame = dialog->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    dialog->move(frame.topLeft());
}

namespace {

void ShowBox(QWidget *parent, QMessageBox::Icon icon, const QString &text)
{
    QMessageBox box(icon, ApplicationTitle(), text, QMessageBox::Ok, parent);
    // Keeps Qt from reading markup into a text that happens to contain tags.
    box.setTextFormat(Qt::PlainText);
    CentreOnScreen(&box);
    Dialogs::Exec(box);
}

} // namespace

void CentreBoxesOnWindow(QWidget *window)
{
    window->setProperty(CentredOnWindow, true);
}

QString ApplicationTitle(const QString &executablePath)
{
    // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole string. "/opt/SLOVAR.v2.exe"
    // becomes "SLOVAR.v2.exe", then "SLOVAR", then "Slovar".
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
    // Compares codes: "!" (33) and "." (46) stay as they are, while a letter or digit gets the
    // full stop.
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

QString ShortenedPath(const QString &path)
{
    constexpr qsizetype longest = 100;
    const QString native = QDir::toNativeSeparators(path);
    if (native.size() <= longest)
        return native;
    // 49 characters, the ellipsis and 50 more make exactly 100.
    return native.left(longest / 2 - 1) + u'…' + native.right(longest / 2);
}

void ShowMessage(QWidget *parent, const QString &text)
{
    ShowBox(parent, QMessageBox::NoIcon, text);
}

void ShowErrorBox(QWidget *parent, const QString &message)
{
    const MemoryReserveReleased room; // the box may be about memory running out
    ShowBox(parent, QMessageBox::Critical, WithFullStop(message));
}

bool AskYesNo(QWidget *parent, const QString &question)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Подтверждение"), question,
        QMessageBox::Yes | QMessageBox::No, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    CentreOnScreen(&box);
    return Dialogs::Exec(box) == QMessageBox::Yes;
}
