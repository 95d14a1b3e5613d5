#pragma once

#include "measure.h"

#include <QTest>
#include <QWidget>

// The form's control of that object name; a trial cannot go on without it.
inline QWidget *ControlOf(QWidget &form, const char *name)
{
    auto *widget = form.findChild<QWidget *>(QString::fromLatin1(name));
    if (!widget)
        Fail(u"no control "_qs + QString::fromLatin1(name));
    return widget;
}

// Shows the form and waits until it is on screen and has settled.
inline void ShowForTrial(QWidget &form)
{
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        Fail(u"the window was not shown"_qs);
    QTest::qWait(50);
}
