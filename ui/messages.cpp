#include "messages.h"

#include "memory_reserve.h"

#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QScreen>

QString ApplicationTitle(const QString &executablePath)
{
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
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

void CentreOnScreen(QWidget *dialog)
{
    QWidget *parent = dialog->parentWidget();
    QScreen *screen = parent ? parent->screen() : QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    dialog->adjustSize();
    QRect frame = dialog->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    dialog->move(frame.topLeft());
}

static void ShowBox(QWidget *parent, QMessageBox::Icon icon, const QString &text)
{
    QMessageBox box(icon, ApplicationTitle(), text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    CentreOnScreen(&box);
    box.exec();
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

bool ConfirmLoad(QWidget *parent)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Предупреждение"), Msg::ConfirmLoad,
        QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    CentreOnScreen(&box);
    return box.exec() == QMessageBox::Ok;
}

void ShowInvalidFile(QWidget *parent, const QString &details)
{
    QMessageBox box(
        QMessageBox::Critical, QStringLiteral("Ошибка"), Msg::InvalidFile, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(details);
    CentreOnScreen(&box);
    box.exec();
}
