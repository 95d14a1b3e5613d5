/*
 * Makes dialogs with new and releases them with delete, which ignores null.
 */
#include "ui/platform/file_dialog_lifetime.h"

#include <QFileDialog>

QFileDialog *MakeFileDialog(QWidget *parent)
{
    return new QFileDialog(parent);
}

void ReleaseFileDialog(QFileDialog *dialog)
{
    delete dialog;
}
