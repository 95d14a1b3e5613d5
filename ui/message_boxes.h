#pragma once

#include <QString>

class QWidget;

// The program's message boxes and the rules of what they show. Each opens through Dialogs::Exec.

// The title of every message box: the executable's file name without folders,
// cut at its first full stop, every character after the first in lower case.
QString ApplicationTitle(const QString &executablePath);
QString ApplicationTitle();

// An error text as the error box shows it: a full stop is added when the last
// character comes after the full stop in code order.
QString WithFullStop(const QString &message);

// Places a box in the middle of the screen its parent (or the cursor) is on.
void CentreOnScreen(QWidget *dialog);

// A path short enough for a message box: a long one keeps its start and its end.
QString ShortenedPath(const QString &path);

// Boxes are centred on the screen, as the main window's design fixes, except those of a window
// marked here: they are centred on that window (a secondary window placed beside the main one).
void CentreBoxesOnWindow(QWidget *window);

// The plain message box: the text and OK, no icon, modal, centred on the screen.
void ShowMessage(QWidget *parent, const QString &text);

// The error box: error icon, OK and the message with WithFullStop applied.
void ShowErrorBox(QWidget *parent, const QString &message);

// A question with «Да» and «Нет», «Нет» the default (also for Esc): true for «Да».
bool AskYesNo(QWidget *parent, const QString &question);
