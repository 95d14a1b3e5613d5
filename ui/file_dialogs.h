#pragma once

#include <QString>

class QFileDialog;

// Where the program's file dialogs open (how they are made and end: platform/file_dialog_lifetime.h).

// The user's documents folder, or the home folder where there is none: where the first list of
// a run is saved.
QString DocumentsFolder();

// Opens `dialog` in the folder of `lastFile` with its name filled in; where there was none, or
// its folder is gone, in `startFolder` with no name.
void OfferLastFile(QFileDialog &dialog, const QString &lastFile, const QString &startFolder);
