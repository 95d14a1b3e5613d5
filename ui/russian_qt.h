#pragma once

class QCoreApplication;

// Makes Qt's own texts (standard buttons, the file dialog) Russian whatever the system's locale:
// the default locale becomes Russian (numbers, dates, the names of file types), Qt's Russian
// translation is loaded, and the few of its strings that this translation lacks are supplied.
// Where Qt formats with the system's locale regardless (the file dialog's sizes and dates),
// the system's language stays.
void UseRussianForQt(QCoreApplication &app);
