#pragma once

class QFileDialog;
class QWidget;

// A file dialog that reads and writes no settings, and letting it go when its owner goes.
// Qt's file dialog opens its settings (QSettings(UserScope, "QtProject")) when it is made and
// writes its state (the last folder, its history) there when it is destroyed; on Windows those
// are the registry's, HKCU\Software\QtProject, which no redirection of settings reaches, and
// merely opening them makes the key. There a dialog is made while the process's
// HKEY_CURRENT_USER stands for no key at all, so that opening its settings finds and makes
// nothing, and it is never destroyed: a released dialog is hidden and left without a parent
// for the system to reclaim at the end of the process. Elsewhere a dialog is made and deleted
// as usual: the application sends settings to a folder of its own.
QFileDialog *MakeFileDialog(QWidget *parent);
void ReleaseFileDialog(QFileDialog *dialog);
