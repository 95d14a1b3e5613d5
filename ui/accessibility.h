#pragma once

class QLabel;
class QProgressBar;
class QProgressDialog;
class QString;
class QWidget;

// What a screen reader is given beyond Qt's own: the windows as windows, the lists of lines as
// lists that make their rows only when asked (AccessibleRowList), and names and descriptions.

// Makes the program's own accessible interfaces known to Qt; once is enough, more is harmless.
void InstallAccessibleInterfaces();

// Names and describes the controls of the main window and of «Найденные слова», found by their
// object names.
void NameMainWindowControls(QWidget &mainWindow);
void NameFoundWordsControls(QWidget &foundWords);
void NameLoadProgress(QProgressDialog &dialog, QProgressBar &bar);

// The count's label has been given `caption`: a reader hears it as one line, even when it is
// the same as the last count's.
void TellCount(QLabel &label, const QString &caption);
