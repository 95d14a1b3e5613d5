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
class DictionaryView final : public QListView
{
    Q_OBJECT

public:
    explicit DictionaryView(QWidget *parent = nullptr);

    // Makes `row` the only selected row and scrolls it into view.
    void SelectAndShow(int row);

    // No row is ever hidden, so all rows are one range.
    void selectAll() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
        const QList<int> &roles = QList<int>()) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
};
