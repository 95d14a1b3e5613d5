/*
 * Presses the button of a QProgressDialog as soon as one is shown anywhere in the application. An
 * event filter on qApp sees the show event, and a zero timer then runs the callback and the click.
 */
#pragma once

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <functional>

// Cancels a load's progress dialog as soon as it shows, calling `onCancel` just before.
class ProgressCanceller final : public QObject
{
public:
    explicit ProgressCanceller(std::function<void()> onCancel, QObject *parent = nullptr)
        : QObject(parent),
          m_onCancel(std::move(onCancel))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        if (auto *progress = qobject_cast<QProgressDialog *>(watched)) {
            // The dialog is the timer's context, so the call is dropped if the dialog is deleted
            // first.
            QTimer::singleShot(0, progress, [this, progress] {
                m_onCancel();
                if (auto *cancel = progress->findChild<QPushButton *>())
                    cancel->click();
            });
        }
        return false;
    }

private:
    std::function<void()> m_onCancel;
};
