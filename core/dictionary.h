#pragma once

#include "snapshot.h"

#include <QAbstractListModel>
#include <QStringList>

#include <functional>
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
    // Adds `line` unless a line equal to it is there; true when it did. One
    // scan of the dictionary, where IndexOf and then Add take two.
    bool AddIfAbsent(const QString &line);
    void Delete(qsizetype i);
    // Index of the first line equal to `word` under CompareWords, or -1.
    qsizetype IndexOf(QStringView word) const;
    void Clear();
    void ReplaceAll(const QStringList &lines);
    // The same with the lines' signatures already made (by the file reader);
    // `signatures` holds one per line, in order.
    void ReplaceAll(const QStringList &lines, QList<LineSignature> signatures);

    bool IsMarked(qsizetype i) const { return m_marked.at(size_t(i)); }
    void Mark(qsizetype i);
    void MarkLines(const std::vector<int> &lines);
    // Calls `find` with a function that marks one line; the views are told
    // once, when `find` returns, however many lines it marked.
    void MarkLines(const std::function<void(const std::function<void(int line)> &mark)> &find);
    void UnmarkAll();

    // A copy for one count; shares the data, so it is cheap at any size.
    DictionarySnapshot Snapshot() const { return {m_lines, m_signatures}; }

private:
    void Append(const QString &line, bool firstOfClass);
    void EmitMarkedChanged(qsizetype first, qsizetype last);

    QStringList m_lines;
    QList<LineSignature> m_signatures; // with the classes marked
    std::vector<bool> m_marked;
    qsizetype m_markedCount = 0;
};
