/*
 * Presents the marked lines of a Dictionary as a flat list of one column. List() copies the set
 * bits of the marks into an ascending vector, and the mappings go from row to line by index and
 * from line to row by binary search. Signals of the source keep the vector current: a change of
 * lines or marks rebuilds it inside a model reset, while other data changes are passed on for the
 * rows they touch.
 */
#include "core/matched_lines.h"

#include "core/dictionary.h"

#include <algorithm>

void MatchedLines::setSourceModel(QAbstractItemModel *sourceModel)
{
    // A model of another type casts to null, and without asserts it then counts as no source.
    auto *dictionary = qobject_cast<Dictionary *>(sourceModel);
    Q_ASSERT(dictionary || !sourceModel);
    beginResetModel();
    // The former source's connections must go, or its signals would go on resetting this model.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    QAbstractProxyModel::setSourceModel(dictionary);
    m_dictionary = dictionary;
    List();
    if (dictionary) {
        // Lines coming or going move every row after them: list the rows again. Neither
        // happens while a count's result is shown, so a reset costs nothing in use.
        const auto about = [this] { beginResetModel(); };
        // The marks are read only after the source has finished its change, so the reset begun by
        // `about` stays open until then.
        const auto done = [this] {
            List();
            endResetModel();
        };
        m_connections = {
            connect(dictionary, &QAbstractItemModel::modelAboutToBeReset, this, about),
            connect(dictionary, &QAbstractItemModel::modelReset, this, done),
            connect(dictionary, &QAbstractItemModel::rowsAboutToBeInserted, this, about),
            connect(dictionary, &QAbstractItemModel::rowsInserted, this, done),
            connect(dictionary, &QAbstractItemModel::rowsAboutToBeRemoved, this, about),
            connect(dictionary, &QAbstractItemModel::rowsRemoved, this, done),
            connect(dictionary, &QAbstractItemModel::dataChanged, this, &MatchedLines::SourceDataChanged),
            connect(dictionary, &QObject::destroyed, this,
                [this] {
                    beginResetModel();
                    // Cleared before List(), which then empties the rows instead of reading marks
                    // from a dying object.
                    m_dictionary = nullptr;
                    List();
                    endResetModel();
                }),
        };
    }
    endResetModel();
}

QModelIndex MatchedLines::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || column != 0 || row < 0 || size_t(row) >= m_lines.size())
        return {};
    return createIndex(row, column);
}

QModelIndex MatchedLines::parent(const QModelIndex &) const
{
    return {};
}

int MatchedLines::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

int MatchedLines::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_dictionary ? 0 : 1;
}

bool MatchedLines::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

QModelIndex MatchedLines::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!m_dictionary || !proxyIndex.isValid() || proxyIndex.model() != this)
        return {};
    return m_dictionary->index(LineOfRow(proxyIndex.row()));
}

QModelIndex MatchedLines::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!m_dictionary || !sourceIndex.isValid() || sourceIndex.model() != m_dictionary)
        return {};
    // Relies on m_lines being ascending; a line that is not marked gives an invalid index.
    const auto found = std::lower_bound(m_lines.begin(), m_lines.end(), sourceIndex.row());
    if (found == m_lines.end() || *found != sourceIndex.row())
        return {};
    return createIndex(int(found - m_lines.begin()), 0);
}

int MatchedLines::RowOfLine(qsizetype line) const
{
    if (m_lines.empty())
        return -1;
    const auto found = std::lower_bound(m_lines.begin(), m_lines.end(), line);
    return found == m_lines.end() ? 0 : int(found - m_lines.begin());
}

int MatchedLines::NextMarkedRow(int row, bool forward) const
{
    const int rows = int(m_lines.size());
    if (rows == 0)
        return -1;
    if (row < 0)
        return forward ? 0 : rows - 1;
    // Adding rows - 1 steps back without a negative remainder: of 3 rows, row 0 goes to (0 + 2) %
    // 3 = 2.
    return (row + (forward ? 1 : rows - 1)) % rows;
}

std::optional<LineView> MatchedLines::WholeText(int row) const
{
    return m_dictionary->Line(LineOfRow(row));
}

void MatchedLines::List()
{
    m_lines.clear();
    if (!m_dictionary) {
        // clear() keeps the capacity, so the memory is given back separately.
        m_lines.shrink_to_fit();
        return;
    }
    const LineBits &marks = m_dictionary->Marks();
    m_lines.reserve(size_t(marks.Count()));
    marks.ForEach([this](qsizetype line) { m_lines.push_back(int(line)); });
}

void MatchedLines::Relist()
{
    beginResetModel();
    List();
    endResetModel();
}

void MatchedLines::SourceDataChanged(
    const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    // An empty role list means that any role may have changed, marks included.
    if (roles.isEmpty() || roles.contains(Dictionary::MarkedRole)) {
        Relist();
        return;
    }
    const auto first = std::lower_bound(m_lines.begin(), m_lines.end(), topLeft.row());
    const auto last = std::upper_bound(first, m_lines.end(), bottomRight.row());
    if (first != last)
        emit dataChanged(createIndex(int(first - m_lines.begin()), 0),
            createIndex(int(last - m_lines.begin()) - 1, 0), roles);
}
