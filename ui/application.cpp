#include "application.h"

#include "memory_reserve.h"
#include "message_boxes.h"
#include "window_texts.h"

#include <QSettings>

#include <exception>

SlovarApplication::SlovarApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    TakeMemoryReserve();
    // Where no folder could be made, a path below a file: nothing can be written there.
    const QString folder = m_settings.isValid() ? m_settings.path() : QStringLiteral("/dev/null/slovar");
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, folder);
}

bool SlovarApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentException(activeWindow());
    }
    return false;
}

void ShowCurrentException(QWidget *parent)
{
    try {
        throw;
    } catch (const std::bad_alloc &) {
        ShowErrorBox(parent, WindowText::OutOfMemory);
    } catch (const std::exception &e) {
        ShowErrorBox(parent, QString::fromUtf8(e.what()));
    } catch (...) {
        ShowErrorBox(parent, WindowText::UnexpectedError);
    }
}
