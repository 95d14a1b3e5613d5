#pragma once

#include <QString>

class QFileDialog;

// Where the program's file dialogs open, and how they end.

// The user's documents folder, or the home folder where there is none: where the first list of
// a run is saved.
QString DocumentsFolder();

// Opens `dialog` in the folder of `lastFile` with its name filled in; where there was none, or
// its folder is gone, in `startFolder` with no name.
void OfferLastFile(QFileDialog &dialog, const QString &lastFile, const QString &startFolder);

// Lets go of a dialog whose owner is going. On Windows Qt's file dialog writes its state (the
// last folder, its history) into the registry, HKCU\Software\QtProject, from its destructor,
// and no redirection of settings reaches that: there the dialog is left undestroyed, hidden
// and without a parent, for the system to reclaim at the end of the process. Elsewhere it is
// deleted (the application sends its settings to a folder of its own).
void ReleaseFileDialog(QFileDialog *dialog);
