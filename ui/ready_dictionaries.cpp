#include "ui/ready_dictionaries.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QUrl>

QString ReadyDictionariesFolder()
{
    const QDir folder(
        QCoreApplication::applicationDirPath() + u'/' + QString::fromUtf8(SLOVAR_DICTIONARIES_FROM_PROGRAM));
    return folder.exists() ? folder.canonicalPath() : QString();
}

void OfferReadyDictionaries(QFileDialog &dialog)
{
    const QString folder = ReadyDictionariesFolder();
    if (folder.isEmpty())
        return;
    // The dialog keeps its side panel in Qt's user settings, so the entry may be back from last
    // time; the side panel shows a folder once however often it is given.
    dialog.setSidebarUrls(dialog.sidebarUrls() << QUrl::fromLocalFile(folder));
}
