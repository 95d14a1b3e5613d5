#pragma once

#include "found_words.h"

#include <QAbstractListModel>

// The found words as a flat list: a header row for each group of one length that shows a word
// («5 букв — 102 слова»), then its words. Header rows cannot be selected.
class FoundWordsModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    // HeaderRole: whether the row is a group's header. ShareRole: for a header, its group's
    // shown words as a part (0 to 1] of the largest group's. WholeTextRole: a word, whole
    // (DisplayRole cuts a long one, as the dictionary does).
    enum Role { HeaderRole = Qt::UserRole + 1, ShareRole, WholeTextRole };

    explicit FoundWordsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    const FoundWords &Words() const { return m_words; }
    // Lists these words, every one shown.
    void SetWords(FoundWords words);
    // See FoundWords::SetFilter.
    void SetFilter(qsizetype from, qsizetype to, QStringView letters);

    bool IsHeader(int row) const { return m_words.RowAt(row).match < 0; }
    // The word of a row, whole; empty for a header.
    LineView WordAt(int row) const;
    // The words of the rows in `ranges` (first and last row of each), one a line, in the
    // list's order.
    QString WordsOfRows(QList<std::pair<int, int>> ranges) const;

private:
    QVariant Data(int row, int role) const;
    void Measure();

    FoundWords m_words;
    qsizetype m_largestShown = 0;
};
