/*
 * Ties three window-wide shortcuts to the dictionary view's match navigation and filter.
 * SetEnabled switches them together with the view's hint, and they stay off until it is first
 * called with true.
 */
#include "ui/result_keys.h"

#include "ui/dictionary_view.h"
#include "ui/window_texts.h"

#include <QShortcut>

ResultKeys::ResultKeys(QWidget *window, DictionaryView *view)
    : QObject(window),
      m_view(view),
      m_next(new QShortcut(QKeySequence(Qt::Key_F3), window)),
      m_previous(new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), window)),
      m_onlyMatches(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), window))
{
    connect(m_next, &QShortcut::activated, view, &DictionaryView::ShowNextMatch);
    connect(m_previous, &QShortcut::activated, view, &DictionaryView::ShowPreviousMatch);
    // The view is the context object, so the connection ends with it and the lambda never uses a
    // destroyed view.
    connect(m_onlyMatches, &QShortcut::activated, view, [view] {
        view->SetOnlyMatches(!view->OnlyMatches());
        // The current line's selection shows only while the view has the focus.
        view->setFocus(Qt::ShortcutFocusReason);
    });
    SetEnabled(false);
}

void ResultKeys::SetEnabled(bool enabled)
{
    for (QShortcut *shortcut : {m_next, m_previous, m_onlyMatches})
        shortcut->setEnabled(enabled);
    // Otherwise the view would stay filtered with its key disabled. Switching on leaves the filter
    // as it is.
    if (!enabled)
        m_view->SetOnlyMatches(false);
    m_view->SetKeyHint(enabled ? WindowText::KeyHint : QString());
}
