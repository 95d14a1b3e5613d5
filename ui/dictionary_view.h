#pragma once

#include <QListView>

class Dictionary;
class DictionaryRows;
class MatchedLines;

class QHelpEvent;
class QStyleOptionViewItem;

// Hovering a row whose text `item` (its style option, filled in) does not show whole: a tooltip
// with that text in rows short enough for the screen. False, and nothing shown, when it fits.
bool ShowLinePreview(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &item);

// The read-only dictionary view: one word a row, marked lines in red, rows selectable, Ctrl+C
// copies the selected words one per line in dictionary order. It shows either the whole
// dictionary or only its marked lines (MatchedLines), and asks the model it shows, as
// DictionaryRows, which line a row holds and where the marked rows are.
//
// Every row has the same height, so a row's place is its number times that height. QListView
// would lay out every row after each load, addition or removal (its own tables grow with the
// rows: seconds for fifteen million); here all geometry is worked out from the row number, and
// no work grows with the dictionary.
class DictionaryView final : public QListView
{
    Q_OBJECT

public:
    explicit DictionaryView(QWidget *parent = nullptr);

    // Shows `dictionary`, all of it.
    void SetDictionary(Dictionary *dictionary);

    // Makes `row` the current and only selected row and scrolls it into view.
    void SelectAndShow(int row, ScrollHint hint = EnsureVisible);

    // Makes the next (or previous) marked line after the current one, wrapping
    // round, the current and only selected line, and gives the view the focus
    // so that the selection shows. False, and nothing changes, when no line is marked.
    bool ShowNextMatch() { return ShowMatch(true); }
    bool ShowPreviousMatch() { return ShowMatch(false); }

    // Shows only the marked lines, or the whole dictionary again. The current
    // line stays on its word or, when that is not shown any more, moves to the
    // first marked line after it.
    void SetOnlyMatches(bool only);
    bool OnlyMatches() const { return m_onlyMatches; }

    // The keys named when the view is hovered, below the dictionary's size; none when empty.
    void SetKeyHint(const QString &hint) { m_keyHint = hint; }

    // The colour a row's text is painted with when it is not selected: red for a marked line,
    // else the palette's.
    QColor TextColour(int row) const;

    // No row is ever hidden, so all rows are one range.
    void selectAll() override;

    QRect visualRect(const QModelIndex &index) const override;
    QModelIndex indexAt(const QPoint &point) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    void doItemsLayout() override;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
        const QList<int> &roles = QList<int>()) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;

    void paintEvent(QPaintEvent *event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent *event) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex &index) const override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QSize viewportSizeHint() const override;

private:
    // What hovering the view shows where no line's own text does: the dictionary's size at
    // this moment, and the key hint.
    QString SizeAndKeysText() const;
    // The selected rows' words, one a line, in dictionary order.
    QString SelectedText() const;
    int Rows() const;
    int RowHeight() const;
    int FirstShownRow() const;
    // Rows that fit the viewport whole (at least one).
    int RowsPerPage() const;
    QModelIndex IndexOfRow(int row) const;

    mutable int m_rowHeight = 0; // 0: to be measured

    bool ShowMatch(bool forward);
    // The dictionary line of the current row, or -1.
    qsizetype CurrentLine() const;

    // The model shown, as DictionaryRows; null before a dictionary is set.
    const DictionaryRows *Shown() const;
    void Show(QAbstractItemModel *shown);

    Dictionary *m_dictionary = nullptr;
    MatchedLines *m_matches = nullptr;
    bool m_onlyMatches = false;
    QString m_keyHint;
};
