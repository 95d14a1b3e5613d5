#pragma once

#include <QObject>
#include <QString>

class DictionaryView;
class QShortcut;
class QWidget;

// The keys that help with a count's result, anywhere in the window while it is shown: F3 and
// Shift+F3 go to the next and previous red line, Ctrl+F shows only the red lines and back. The
// dictionary view's tooltip names them meanwhile, below the dictionary's size.
class ResultKeys final : public QObject
{
    Q_OBJECT

public:
    ResultKeys(QWidget *window, DictionaryView *view);

    // On in result mode. Off, the keys do nothing and the view shows the whole dictionary.
    void SetEnabled(bool enabled);

private:
    DictionaryView *m_view;
    QShortcut *m_next;
    QShortcut *m_previous;
    QShortcut *m_onlyMatches;
};
