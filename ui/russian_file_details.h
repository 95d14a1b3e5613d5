#pragma once

class QFileDialog;

// Qt's own file dialog writes its files' sizes and dates in the system's locale, whatever the
// default one: through a proxy of its model they read in Russian, as the rest of it does.
// Windows' own dialog is left to speak the system's language.
void ShowFileDetailsInRussian(QFileDialog &dialog);
