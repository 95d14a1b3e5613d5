#include "ui/application.h"

#include "ui/message_boxes.h"
#include "ui/platform/memory_reserve.h"
#include "ui/thread_room.h"
#include "ui/window_texts.h"

#include <QSemaphore>
#include <QSettings>
#include <QThreadPool>

#include <algorithm>
#include <exception>
#include <memory>

namespace {

// Qt's raster engine hands a large translucent fill to the global thread pool and waits for it.
// A pool with no thread left (they end after half a minute idle) makes one then, and when none
// can be made (memory or threads used up) the fill waits for ever: the window hangs. So the
// pool's threads are made now, while they can be, and kept for the program's life. Painting
// needs little stack, and a few threads are plenty for the window's fills.
void KeepPaintingThreads()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    pool->setStackSize(512 * 1024);
    pool->setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 4));
    // Each task holds its thread until all have started, so each gets a thread of its own.
    struct Start
    {
        QSemaphore started;
        QSemaphore release;
    };
    const auto start = std::make_shared<Start>();
    const int count = pool->maxThreadCount();
    for (int i = 0; i < count; ++i) {
        pool->start([start] {
            start->started.release();
            start->release.acquire();
        });
    }
    // A thread that cannot be made never starts its task: give up waiting for it.
    start->started.tryAcquire(count, 5000);
    start->release.release(count);
}

} // namespace

SlovarApplication::SlovarApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    KeepPaintingThreads();
    TakeMemoryReserve();
    KeepRoomForOtherThreads();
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
