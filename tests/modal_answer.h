#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>

// What a test saw of a modal dialog that it answered.
struct SeenDialog
{
    bool seen = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QMessageBox::StandardButton> buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Waits (in the background) for the next modal widget, hands it to `act`, and
// gives up after a few seconds so that a missing dialog fails rather than hangs.
inline void OnNextModal(std::function<void(QWidget *)> act)
{
    auto *timer = new QTimer(qApp);
    auto attempts = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, attempts, act] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal && ++*attempts < 500)
            return;
        timer->stop();
        timer->deleteLater();
        if (modal)
            act(modal);
    });
    timer->start(10);
}

// Answers the next message box with `button` and records what it showed.
inline std::shared_ptr<SeenDialog> AnswerNextBox(QMessageBox::StandardButton button = QMessageBox::Ok)
{
    auto seen = std::make_shared<SeenDialog>();
    OnNextModal([seen, button](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box) {
            modal->close();
            return;
        }
        seen->seen = true;
        seen->title = box->windowTitle();
        seen->text = box->text();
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
