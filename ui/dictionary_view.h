#pragma once

#include "ui/row_view.h"

class Dictionary;
class DictionaryRows;
class MatchedLines;

// The dictionary's view (MemVoc): a RowView of the dictionary's lines with marked lines in red.
// It shows either the whole dictionary or only its marked lines (MatchedLines), and asks the
// model it shows, as DictionaryRows, which line a row holds and where the marked rows are.
// Hovering it where no line's own text shows tells the dictionary's size.
class DictionaryView final : public RowView
{
    Q_OBJECT

public:
    explicit DictionaryView(QWidget *parent = nullptr);

    // Shows `dictionary`, all of it.
    void SetDictionary(Dictionary *dictionary);

    // Makes the next (or previous) marked line after the current one, wrapping
    // round, the current and only selected line, and gives the view the focus
    // so that the selection shows. False, and nothing changes, when no line is marked.
    bool ShowNextMatch() { return ShowMatch(true); }
    bool ShowPreviousMatch() { return ShowMatch(false); }

    // Makes line `line` current and selected and scrolls to it, where a count leaves the view:
    // from there the first F3 (Shift+F3) goes to the first (last) marked line, until the current
    // line moves.
    void ShowCountEnd(qsizetype line);

    // Shows only the marked lines, or the whole dictionary again. The current
    // line stays on its word or, when that is not shown any more, moves to the
    // first marked line after it.
    void SetOnlyMatches(bool only);
    bool OnlyMatches() const { return m_onlyMatches; }

    // Makes the row of dictionary line `line` the current and only selected one, centred; when
    // only the marked lines show and `line` is not one of them, the whole dictionary first.
    void ShowLine(qsizetype line);

    // The keys named when the view is hovered, below the dictionary's size; none when empty.
    // A screen reader has them as the view's description.
    void SetKeyHint(const QString &hint);

protected:
    bool event(QEvent *event) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
        const QList<int> &roles = QList<int>()) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    bool ShowMatch(bool forward);
    // The dictionary line of the current row, or -1.
    qsizetype CurrentLine() const;

    // The model shown, as DictionaryRows; null before a dictionary is set.
    const DictionaryRows *Shown() const;
    void Show(QAbstractItemModel *shown);

    Dictionary *m_dictionary = nullptr;
    MatchedLines *m_matches = nullptr;
    bool m_onlyMatches = false;
    qsizetype m_countEnd = -1; // the line a count left current, while it stays so
    QString m_keyHint;
};
