#pragma once

#include "ui/dialogs.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <functional>

// Drives the real dialog rather than the preset answers of Dialogs: the next T shown is
// handed to `act` once it is open, from its own event loop. While this object lives, boxes and
// dialogs without a preset answer open for real; it stops watching when it goes, so nothing
// waits past the test that made it.
template <typename T> class WhenShown final : public QObject
{
public:
    explicit WhenShown(std::function<void(T *)> act)
        : m_act(std::move(act)),
          m_answeredUnexpected(Dialogs::SetAnswerUnexpected(false))
    {
        qApp->installEventFilter(this);
    }
    ~WhenShown() override { Dialogs::SetAnswerUnexpected(m_answeredUnexpected); }

    bool Fired() const { return m_fired; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_fired || event->type() != QEvent::Show)
            return false;
        if (auto *dialog = qobject_cast<T *>(watched)) {
            m_fired = true;
            QTimer::singleShot(0, this, [this, shown = QPointer<T>(dialog)] {
                if (shown)
                    m_act(shown);
            });
        }
        return false;
    }

private:
    std::function<void(T *)> m_act;
    bool m_answeredUnexpected;
    bool m_fired = false;
};
