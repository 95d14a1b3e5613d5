/*
 * Presents grouped words to a Qt view as one flat list. RowAt maps a row to its group and a match,
 * and a negative match marks the group's header; texts, shares and flags all follow from that
 * test. Both setters change the words and call Measure inside one model reset, so a view that
 * reads again after it finds rows and header shares that agree.
 */
#include "ui/found_words_model.h"

#include "core/display_text.h"
#include "core/list_data.h"
#include "ui/found_words_texts.h"

#include <algorithm>
#include <utility>

FoundWordsModel::FoundWordsModel(QObject *parent) : QAbstractListModel(parent) { }

int FoundWordsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_words.RowCount());
}

QVariant FoundWordsModel::data(const QModelIndex &index, int role) const
{
    return ListData(*this, index, [&](int row) { return Data(row, role); });
}

QVariant FoundWordsModel::Data(int row, int role) const
{
    const FoundWords::Row at = m_words.RowAt(row);
    const FoundWords::Group &group = m_words.Groups()[size_t(at.group)];
    const bool header = at.match < 0;
    switch (role) {
    case Qt::DisplayRole:
        return header ? GroupHeader(group.length, group.shown) : DisplayText(m_words.Word(at.match));
    case HeaderRole:
        return header;
    case ShareRole:
        // With 51 words shown beside a largest group of 102, the share is 0.5. Testing for zero
        // first keeps the division defined when no word is shown.
        return header && m_largestShown > 0 ? QVariant(double(group.shown) / double(m_largestShown))
                                            : QVariant();
    default:
        return {};
    }
}

Qt::ItemFlags FoundWordsModel::flags(const QModelIndex &index) const
{
    // An invalid index is answered before checkIndex sees it, because checkIndex logs a warning
    // when its check fails.
    if (!index.isValid()
        || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return Qt::NoItemFlags;
    if (IsHeader(index.row()))
        return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void FoundWordsModel::SetWords(FoundWords words)
{
    beginResetModel();
    m_words = std::move(words);
    Measure();
    endResetModel();
}

void FoundWordsModel::SetFilter(const FoundWords::Filter &filter)
{
    beginResetModel();
    m_words.SetFilter(filter);
    Measure();
    endResetModel();
}

void FoundWordsModel::Measure()
{
    // Starts again from zero, since a filter can shrink the largest group and an old maximum would
    // leave every share too small.
    m_largestShown = 0;
    for (const FoundWords::Group &group : m_words.Groups())
        m_largestShown = std::max(m_largestShown, group.shown);
}

std::optional<LineView> FoundWordsModel::WholeText(int row) const
{
    const FoundWords::Row at = m_words.RowAt(row);
    if (at.match < 0)
        return std::nullopt;
    return m_words.Word(at.match);
}

qsizetype FoundWordsModel::StartAt(int row) const
{
    const FoundWords::Row at = m_words.RowAt(row);
    return at.match < 0 ? -1 : m_words.Start(at.match);
}
