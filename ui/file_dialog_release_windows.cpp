#include "file_dialogs.h"

#include <QFileDialog>

void ReleaseFileDialog(QFileDialog *dialog)
{
    if (!dialog)
        return;
    // Never destroyed, so never written: see the header. One dialog a window, made once.
    dialog->hide();
    dialog->setParent(nullptr);
}
