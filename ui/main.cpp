/*
 * Sets up the application object, its language and its icon, then shows the main window and
 * returns the event loop's exit code.
 */
#include "ui/UMain.h"
#include "ui/application.h"
#include "ui/russian_qt.h"
#include "ui/thread_room.h"

#include <QIcon>

int main(int argc, char *argv[])
{
    UseOneHeapArena();
    SlovarApplication app(argc, argv);
    UseRussianForQt(app);
    QGuiApplication::setDesktopFileName(QStringLiteral("slovar"));
    QIcon builtInIcon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        builtInIcon.addFile(QStringLiteral(":/icons/slovar-%1.png").arg(size), QSize(size, size));
    // The built-in sizes serve only when the icon theme has no such icon.
    app.setWindowIcon(QIcon::fromTheme(QStringLiteral("slovar"), builtInIcon));

    TMainForm MainForm;
    MainForm.show();
    return app.exec();
}
