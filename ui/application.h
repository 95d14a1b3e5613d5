#pragma once

#include <QApplication>
#include <QTemporaryDir>

// The application object. Each command catches and shows its own failures (ShowCurrentException):
// Qt Widgets is built without exception support, so an exception that unwinds through its frames
// skips their clean-up, and nothing can mend that afterwards. notify() is only the last resort
// that shows such an exception in the error box rather than ending the program.
//
// The program has no settings, and Qt's own are not ours to write: Qt's file dialog saves its
// side panel, history and columns into the user's Qt-wide settings file, which every Qt
// program reads. Settings this process writes go to a folder of its own, removed at the end.
class SlovarApplication final : public QApplication
{
    Q_OBJECT

public:
    SlovarApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

private:
    QTemporaryDir m_settings;
};

// Shows the exception being handled in the error box; call it from a catch block.
void ShowCurrentException(QWidget *parent);
