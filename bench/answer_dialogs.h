#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <functional>

// Answers the window's modal dialogs as soon as they are shown, without the polling delay a
// test can afford: a file dialog gets `path` typed into its name field and is accepted, a
// message box gets OK and is remembered (none is expected in the measured commands).
class DialogAnswerer final : public QObject
{
public:
    explicit DialogAnswerer(QObject *parent = nullptr) : QObject(parent) { qApp->installEventFilter(this); }

    void ChooseFile(const QString &path) { m_path = path; }
    // Called with the moment the file is chosen, just before the dialog closes.
    std::function<void()> onFileChosen;
    // When set, a load's progress dialog is cancelled as soon as it shows, and this is called
    // just before.
    std::function<void()> onCancelProgress;
    QStringList unexpectedMessages;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        if (auto *dialog = qobject_cast<QFileDialog *>(watched)) {
            QTimer::singleShot(0, dialog, [this, dialog] {
                if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                    name->setText(m_path);
                else
                    dialog->selectFile(m_path);
                if (onFileChosen)
                    onFileChosen();
                static_cast<QDialog *>(dialog)->accept();
            });
        } else if (auto *progress = qobject_cast<QProgressDialog *>(watched); progress && onCancelProgress) {
            QTimer::singleShot(0, progress, [this, progress] {
                onCancelProgress();
                if (auto *cancel = progress->findChild<QPushButton *>())
                    cancel->click();
            });
        } else if (auto *box = qobject_cast<QMessageBox *>(watched)) {
            unexpectedMessages.append(box->text());
            QTimer::singleShot(0, box, [box] { box->done(QMessageBox::Ok); });
        }
        return false;
    }

private:
    QString m_path;
};
