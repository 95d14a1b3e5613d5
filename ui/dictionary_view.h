#pragma once

#include <QIdentityProxyModel>
#include <QListView>

class Dictionary;

// Shows the lines that the dictionary marks in red; the others keep the
// palette's text colour.
class MarkedInRed final : public QIdentityProxyModel
{
    Q_OBJECT

public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The view asks for the index of every row each time it lays the rows
    // out; for the dictionary, a flat list, the general mapping is skipped.
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    void setSourceModel(QAbstractItemModel *sourceModel) override;

private:
    const Dictionary *m_dictionary = nullptr; // the source, when it is a Dictionary
};

// The read-only dictionary view: one word a row, rows selectable, Ctrl+C
// copies the selected words one per line in dictionary order.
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

    // Makes `row` the only selected row and scrolls it into view.
    void SelectAndShow(int row);

    // No row is ever hidden, so all rows are one range.
    void selectAll() override;

    QRect visualRect(const QModelIndex &index) const override;
    QModelIndex indexAt(const QPoint &point) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    void doItemsLayout() override;

protected:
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
    // The selected rows' words, one a line, in dictionary order.
    QString SelectedText() const;
    int Rows() const;
    int RowHeight() const;
    int FirstShownRow() const;
    // Rows that fit the viewport whole (at least one).
    int RowsPerPage() const;
    QModelIndex IndexOfRow(int row) const;

    mutable int m_rowHeight = 0; // 0: to be measured
};
