#pragma once

#include "core/dictionary_rows.h"

#include <QAbstractProxyModel>

#include <vector>

class Dictionary;

// The dictionary's marked lines alone, in dictionary order: row r is the r-th marked line. The
// rows are listed once from the bit set of marks (a million matches take a few milliseconds),
// not decided line by line through a filter. Any change of the dictionary's lines or marks
// lists them again.
class MatchedLines final : public QAbstractProxyModel, public DictionaryRows
{
    Q_OBJECT

public:
    using QAbstractProxyModel::QAbstractProxyModel;

    // The source must be a Dictionary, or null.
    void setSourceModel(QAbstractItemModel *sourceModel) override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;

    // Every row is marked: a line not shown goes to the next match after it.
    qsizetype LineOfRow(int row) const override { return m_lines[size_t(row)]; }
    int RowOfLine(qsizetype line) const override;
    int NextMarkedRow(int row, bool forward) const override;
    std::optional<LineView> WholeText(int row) const override;

private:
    void List();
    void Relist();
    void SourceDataChanged(
        const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);

    const Dictionary *m_dictionary = nullptr;
    std::vector<int> m_lines; // the marked lines, ascending
    QList<QMetaObject::Connection> m_connections;
};
