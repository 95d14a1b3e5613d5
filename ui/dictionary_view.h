#pragma once

#include <QIdentityProxyModel>
#include <QListView>

// Shows the lines that the dictionary marks in red; the others keep the
// palette's text colour.
class MarkedInRed final : public QIdentityProxyModel
{
    Q_OBJECT

public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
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

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
