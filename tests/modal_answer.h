#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>

// What a test saw of a message box that it answered.
struct SeenDialog
{
    bool seen = false;
    QString title;
    QString text;
    QString informativeText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QMessageBox::StandardButton> buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Waits in the background until the active modal widget is a T and hands it
// to `act`. After a few seconds it gives up and closes whatever modal widget
// is open, so that a wrong or missing dialog fails the test instead of hanging it.
template <typename T> void OnNextModal(std::function<void(T *)> act)
{
    auto *timer = new QTimer(qApp);
    auto attempts = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, attempts, act] {
        QWidget *modal = QApplication::activeModalWidget();
        T *wanted = qobject_cast<T *>(modal);
        if (!wanted && ++*attempts < 500)
            return;
        timer->stop();
        timer->deleteLater();
        if (wanted)
            act(wanted);
        else if (modal)
            modal->close();
    });
    timer->start(10);
}

// Answers the next message box with `button` and records what it showed.
inline std::shared_ptr<SeenDialog> AnswerNextBox(QMessageBox::StandardButton button = QMessageBox::Ok)
{
    auto seen = std::make_shared<SeenDialog>();
    OnNextModal<QMessageBox>([seen, button](QMessageBox *box) {
        seen->seen = true;
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->informativeText = box->informativeText();
        seen->icon = box->icon();
        for (QAbstractButton *b : box->buttons())
            seen->buttons.append(box->standardButton(b));
        if (box->defaultButton())
            seen->defaultButton = box->standardButton(box->defaultButton());
        if (QAbstractButton *b = box->button(button))
            b->click();
        else
            box->reject();
    });
    return seen;
}

// What a test saw of a file dialog that it answered.
struct SeenFileDialog
{
    bool seen = false;
    QStringList offered; // the file names selected when it opened
};

// Answers the next file dialog by choosing `path`, or cancels it when `path` is empty.
inline std::shared_ptr<SeenFileDialog> AnswerFileDialog(const QString &path)
{
    auto seen = std::make_shared<SeenFileDialog>();
    OnNextModal<QFileDialog>([seen, path](QFileDialog *dialog) {
        seen->seen = true;
        seen->offered = dialog->selectedFiles();
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        // Typed into the name field: selectFile() leaves a focused field alone.
        if (auto *nameField = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            nameField->setText(path);
        else
            dialog->selectFile(path);
        static_cast<QDialog *>(dialog)->accept(); // validates like the Open button
    });
    return seen;
}
