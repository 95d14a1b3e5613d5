#pragma once

#include "snapshot.h"

#include <QAbstractListModel>
#include <QStringList>

#include <vector>

// The dictionary: an ordered list of lines (words; repeats and empty lines may
// come from a file), each of which may be marked as a match of the last count.
// Views show it through the model interface; commands use the operations below.
class Dictionary final : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { MarkedRole = Qt::UserRole + 1 };

    explicit Dictionary(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    qsizetype Count() const { return m_lines.size(); }
    const QString &Line(qsizetype i) const { return m_lines.at(i); }
    const QStringList &Lines() const { return m_lines; }

    void Add(const QString &line);
    void Delete(qsizetype i);
    // Index of the first line equal to `word` under CompareWords, or -1.
    qsizetype IndexOf(QStringView word) const;
    void Clear();
    void ReplaceAll(const QStringList &lines);

    bool IsMarked(qsizetype i) const { return m_marked.at(size_t(i)); }
    void Mark(qsizetype i);
    void MarkLines(const std::vector<int> &lines);
    void UnmarkAll();

    // A copy for one count; shares the data, so it is cheap at any size.
    DictionarySnapshot Snapshot() const { return {m_lines, m_signatures}; }

private:
    void EmitMarkedChanged(qsizetype first, qsizetype last);

    QStringList m_lines;
    QList<LineSignature> m_signatures;
    std::vector<bool> m_marked;
    qsizetype m_markedCount = 0;
};
