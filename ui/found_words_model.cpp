#include "found_words_model.h"

#include "dictionary.h"
#include "found_words_texts.h"
#include "list_data.h"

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
        return header ? GroupHeader(group.length, group.shown)
                      : Dictionary::DisplayText(m_words.Word(at.match));
    case WholeTextRole:
        return header ? QVariant() : QVariant(m_words.Word(at.match).toString());
    case HeaderRole:
        return header;
    case ShareRole:
        return header && m_largestShown > 0 ? QVariant(double(group.shown) / double(m_largestShown))
                                            : QVariant();
    default:
        return {};
    }
}

Qt::ItemFlags FoundWordsModel::flags(const QModelIndex &index) const
{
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

void FoundWordsModel::SetFilter(qsizetype from, qsizetype to, QStringView letters)
{
    beginResetModel();
    m_words.SetFilter(from, to, letters);
    Measure();
    endResetModel();
}

void FoundWordsModel::Measure()
{
    m_largestShown = 0;
    for (const FoundWords::Group &group : m_words.Groups())
        m_largestShown = std::max(m_largestShown, group.shown);
}

LineView FoundWordsModel::WordAt(int row) const
{
    const FoundWords::Row at = m_words.RowAt(row);
    return at.match < 0 ? LineView() : m_words.Word(at.match);
}

QString FoundWordsModel::WordsOfRows(QList<std::pair<int, int>> ranges) const
{
    // In the list's order, each row once, whatever order the ranges were selected in.
    std::sort(ranges.begin(), ranges.end());
    QList<std::pair<int, int>> merged;
    for (const auto &range : std::as_const(ranges)) {
        if (!merged.isEmpty() && range.first <= merged.last().second + 1)
            merged.last().second = std::max(merged.last().second, range.second);
        else
            merged.append(range);
    }
    // Whole words straight from the text into one string: one allocation for a million words.
    const auto forEachWord = [&](auto f) {
        for (const auto &[first, last] : std::as_const(merged)) {
            for (int row = first; row <= last; ++row) {
                if (const FoundWords::Row at = m_words.RowAt(row); at.match >= 0)
                    f(m_words.Word(at.match));
            }
        }
    };
    qsizetype units = 0;
    forEachWord([&](LineView word) { units += word.size() + 1; });
    QString text;
    text.reserve(units);
    forEachWord([&](LineView word) {
        if (!text.isEmpty())
            text += u'\n';
        word.AppendTo(text);
    });
    return text;
}
