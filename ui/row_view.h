#pragma once

#include <QListView>
#include <QStyledItemDelegate>

#include <utility>

class RowDelegate;

// A read-only list of lines, one a row, every row of the same height: rows selectable (Ctrl+A,
// Shift- and Ctrl-click), long lines elided, Ctrl+C copies the selected rows' lines whole, one
// a line, in row order. The model shown may implement RowTexts, through which whole lines are
// copied; rows it says show no line (headers) are left out. The keys move over the rows that
// can be selected only.
//
// A row's place is its number times the row height. QListView would lay out every row after
// each reset, addition or removal (its own tables grow with the rows: seconds for fifteen
// million); here all geometry is worked out from the row number, and no work grows with the
// rows.
class RowView : public QListView
{
    Q_OBJECT

public:
    explicit RowView(QWidget *parent = nullptr);

    // Who is told when a view's model, current row or selection changes: the screen reader's
    // side sets it once, so that the view needs to know nothing of it.
    struct Watcher
    {
        void (*modelSet)(RowView *view, QAbstractItemModel *model) = nullptr;
        void (*currentMoved)(RowView *view) = nullptr;
        void (*selectionChanged)(RowView *view, int selected, int deselected) = nullptr;
    };
    static void SetWatcher(const Watcher &watcher);

    // Paints the rows with `delegate`, a RowDelegate of their own look, in place of the plain one.
    void SetRowDelegate(RowDelegate *delegate);

    // Makes `row` the current and only selected row and scrolls it into view.
    void SelectAndShow(int row, ScrollHint hint = EnsureVisible);
    // Makes the first row that can be selected the current and only selected one, the list shown
    // from its top.
    void SelectFirst();

    // Copies the lines of the selected rows, or of every row, to the clipboard. Running out of
    // memory for the text shows the error box instead.
    void CopySelected();
    void CopyAll();

    // What the view says while it has no rows; nothing by default.
    void SetEmptyText(const QString &text);

    // No row is ever hidden, so all rows are one range.
    void selectAll() override;
    // The rows of `model` are followed for a screen reader too.
    void setModel(QAbstractItemModel *model) override;

    QRect visualRect(const QModelIndex &index) const override;
    QModelIndex indexAt(const QPoint &point) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    void doItemsLayout() override;

protected:
    // QListView's own accessibility updates list every selected index (a million after Ctrl+A)
    // and ask its item layout, which this view skips, for a row's place: AccessibleRows tells a
    // screen reader instead.
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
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
    void CopyRows(const QList<std::pair<int, int>> &ranges);
    int Rows() const;
    int RowHeight() const;
    int FirstShownRow() const;
    // Rows that fit the viewport whole (at least one).
    int RowsPerPage() const;
    QModelIndex IndexOfRow(int row) const;
    // The first row from `row` on, going by `step` (1 or -1), that can be selected; failing that,
    // the nearest one the other way; invalid when no row can be.
    QModelIndex SelectableRowFrom(int row, int step) const;

    mutable int m_rowHeight = 0; // 0: to be measured
    QString m_emptyText;
};

// How a RowView shows a row: as Qt's styled item, and hovering a row whose line does not show
// whole brings up a tooltip with the text the row shows, in rows short enough for the screen.
// Views with rows of their own look derive from it.
class RowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;
};
