/*
 * Destroys the given file dialog at once.
 */
#include "file_dialogs.h"

#include <QFileDialog>

void ReleaseFileDialog(QFileDialog *dialog)
{
    // Deleting null does nothing, so no check is needed.
    delete dialog;
}
