#pragma once

#include <QApplication>

// The application object. An exception that escapes an event handler ends up
// here, is shown in the error box, and the program goes on.
class SlovarApplication final : public QApplication
{
    Q_OBJECT

public:
    SlovarApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

// Shows the exception being handled in the error box; call it from a catch block.
void ShowCurrentException(QWidget *parent);
