#include "application.h"

#include "messages.h"

#include <QLibraryInfo>
#include <QTranslator>

#include <exception>

SlovarApplication::SlovarApplication(int &argc, char **argv) : QApplication(argc, argv) { }

bool SlovarApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc &) {
        ShowErrorBox(activeWindow(), QStringLiteral("Недостаточно памяти"));
    } catch (const std::exception &e) {
        ShowErrorBox(activeWindow(), QString::fromUtf8(e.what()));
    } catch (...) {
        ShowErrorBox(activeWindow(), QStringLiteral("Непредвиденная ошибка"));
    }
    return false;
}

void SlovarApplication::LoadQtTranslation()
{
    auto *translator = new QTranslator(this);
    if (translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
            QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(translator);
    else
        delete translator;
}
