#pragma once

#include "core/found_words.h"
#include "core/row_texts.h"

#include <QAbstractListModel>

// The found words as a flat list: a header row for each group of one length that shows a word
// («5 букв — 102 слова»), then its words. Header rows cannot be selected.
class FoundWordsModel final : public QAbstractListModel, public RowTexts
{
    Q_OBJECT

public:
    // HeaderRole: whether the row is a group's header. ShareRole: for a header, its group's
    // shown words as a part (0 to 1] of the largest group's. DisplayRole shows a word as the
    // dictionary does (DisplayText).
    enum Role { HeaderRole = Qt::UserRole + 1, ShareRole };

    explicit FoundWordsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // A word whole; nothing for a header.
    std::optional<LineView> WholeText(int row) const override;

    const FoundWords &Words() const { return m_words; }
    // Lists these words, every one shown.
    void SetWords(FoundWords words);
    // See FoundWords::SetFilter.
    void SetFilter(const FoundWords::Filter &filter);

    bool IsHeader(int row) const { return m_words.RowAt(row).match < 0; }
    // Where the word of a row started in the lines it was listed from (FoundWords::Start); -1
    // for a header.
    qsizetype StartAt(int row) const;

private:
    QVariant Data(int row, int role) const;
    void Measure();

    FoundWords m_words;
    qsizetype m_largestShown = 0;
};
