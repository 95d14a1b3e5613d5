#pragma once

#include <QApplication>

// The application object. Each command catches and shows its own failures (ShowCurrentException):
// Qt Widgets is built without exception support, so an exception that unwinds through its frames
// skips their clean-up, and nothing can mend that afterwards. notify() is only the last resort
// that shows such an exception in the error box rather than ending the program.
class SlovarApplication final : public QApplication
{
    Q_OBJECT

public:
    SlovarApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

// Shows the exception being handled in the error box; call it from a catch block.
void ShowCurrentException(QWidget *parent);
