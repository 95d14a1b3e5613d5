#include "application.h"

#include "memory_reserve.h"
#include "messages.h"

#include <exception>

SlovarApplication::SlovarApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    TakeMemoryReserve();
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
        ShowErrorBox(parent, QStringLiteral("Недостаточно памяти"));
    } catch (const std::exception &e) {
        ShowErrorBox(parent, QString::fromUtf8(e.what()));
    } catch (...) {
        ShowErrorBox(parent, QStringLiteral("Непредвиденная ошибка"));
    }
}
