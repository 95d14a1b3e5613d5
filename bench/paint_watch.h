#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>

#include <initializer_list>
#include <map>

// Counts paint events per widget, so that a command is timed until its result is on screen.
class PaintWatch final : public QObject
{
public:
    void Watch(QWidget *widget) { widget->installEventFilter(this); }
    void Reset() { m_painted.clear(); }

    // Processes events until every widget in `widgets` has painted since the last Reset().
    bool WaitFor(std::initializer_list<QWidget *> widgets)
    {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            bool all = true;
            for (QWidget *w : widgets)
                all = all && m_painted.count(w) > 0;
            if (all)
                return true;
            if (waited.elapsed() > 20000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_painted[watched];
        return false;
    }

private:
    std::map<QObject *, int> m_painted;
};
