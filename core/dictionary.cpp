/*
 * Keeps the lines, a mark bit for each and an edition number in step, and tells the views of
 * changes through the list model's signals. Adding, deleting and replacing change store and marks
 * together between the begin and end calls and raise the edition; marking leaves it alone.
 * LineOfListedWord relies on that number to know whether an old position still holds.
 */
#include "core/dictionary.h"

#include "core/display_text.h"
#include "core/list_data.h"

#include <utility>

Dictionary::Dictionary(QObject *parent) : QAbstractListModel(parent) { }

int Dictionary::NextMarkedRow(int row, bool forward) const
{
    if (m_marks.IsEmpty())
        return -1;
    qsizetype found = forward ? m_marks.Next(row + 1) : m_marks.Previous(row < 0 ? m_marks.Size() : row - 1);
    // Wraps round: with rows 2 and 7 marked, going forward from 7 gives 2 and back from 2 gives 7.
    if (found < 0)
        found = forward ? m_marks.Next(0) : m_marks.Previous(m_marks.Size() - 1);
    return int(found);
}

int Dictionary::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(Count());
}

QVariant Dictionary::data(const QModelIndex &index, int role) const
{
    return ListData(*this, index, [&](int row) { return Data(row, role); });
}

QVariant Dictionary::Data(int row, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        return DisplayText(Line(row));
    case MarkedRole:
        return IsMarked(row);
    default:
        return {};
    }
}

bool Dictionary::AddIfAbsent(QStringView line)
{
    if (IndexOf(line) >= 0)
        return false;
    const int row = int(Count());
    // The new line and its unmarked bit are both in place before endInsertRows(), when views may
    // start to read the row.
    beginInsertRows({}, row, row);
    m_store.AppendNew(line);
    m_marks.Resize(Count());
    ++m_edition;
    endInsertRows();
    return true;
}

void Dictionary::Delete(qsizetype i)
{
    Q_ASSERT(i >= 0 && i < Count());
    beginRemoveRows({}, int(i), int(i));
    m_store.Remove(i);
    m_marks.Remove(i);
    ++m_edition;
    endRemoveRows();
}

qsizetype Dictionary::LineOfListedWord(quint64 edition, qsizetype start, QStringView word) const
{
    if (edition != m_edition)
        return IndexOf(word);
    // The lines' starts ascend with the lines; an empty line may share its start with the line
    // after it, but a listed word is never empty.
    qsizetype low = 0;
    qsizetype high = Count();
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        const qsizetype at = m_store.Start(middle);
        if (at < start || (at == start && Line(middle).isEmpty()))
            low = middle + 1;
        else
            high = middle;
    }
    if (low < Count() && m_store.Start(low) == start && !Line(low).isEmpty())
        return low;
    return IndexOf(word);
}

void Dictionary::Clear()
{
    ReplaceAll(LineStore());
}

void Dictionary::ReplaceAll(LineStore store)
{
    LineBits marks(store.Count()); // before the reset: a failure leaves everything as it was
    beginResetModel();
    m_store = std::move(store);
    m_marks = std::move(marks);
    ++m_edition;
    endResetModel();
}

void Dictionary::SetMarks(LineBits marks)
{
    Q_ASSERT(marks.Size() == Count());
    // The new marks are in place before the signal. If either set is empty, the span of the other
    // covers the changes; otherwise the whole list is reported.
    const LineBits old = std::exchange(m_marks, std::move(marks));
    if (old.IsEmpty())
        EmitMarkedChanged(m_marks);
    else if (m_marks.IsEmpty())
        EmitMarkedChanged(old);
    else
        emit dataChanged(index(0), index(int(Count()) - 1), {MarkedRole});
}

void Dictionary::UnmarkAll()
{
    SetMarks(LineBits(Count()));
}

void Dictionary::EmitMarkedChanged(const LineBits &changed)
{
    if (changed.IsEmpty())
        return;
    const qsizetype first = changed.Next(0);
    const qsizetype last = changed.Previous(changed.Size() - 1);
    emit dataChanged(index(int(first)), index(int(last)), {MarkedRole});
}
