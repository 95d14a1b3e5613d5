#include "ui/file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

QString DocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void OfferLastFile(QFileDialog &dialog, const QString &lastFile, const QString &startFolder)
{
    const QFileInfo last(lastFile);
    if (lastFile.isEmpty() || !last.absoluteDir().exists()) {
        dialog.setDirectory(startFolder);
        return;
    }
    // The folder and the name apart: Windows' own dialog takes only a name to fill in.
    dialog.setDirectory(last.absolutePath());
    dialog.selectFile(last.fileName());
}
