#pragma once

#include "dictionary_rows.h"
#include "line_bits.h"
#include "line_store.h"

#include <QAbstractListModel>
#include <QStringList>

// The dictionary: an ordered list of lines (words; repeats and empty lines may come from a
// file), each of which may be marked as a match of the last count. Views show it through the
// model interface; commands use the operations below.
class Dictionary final : public QAbstractListModel, public DictionaryRows
{
    Q_OBJECT

public:
    // DisplayRole is the line cut to DisplayLength units with an ellipsis after, so that
    // drawing a row costs the same however long its line is; WholeTextRole is the line itself.
    enum Role { MarkedRole = Qt::UserRole + 1, WholeTextRole };
    static constexpr qsizetype DisplayLength = 256;

    explicit Dictionary(QObject *parent = nullptr);

    // A line as DisplayRole shows it.
    static QString DisplayText(LineView line);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Row and line are one number here.
    qsizetype LineOfRow(int row) const override { return row; }
    int RowOfLine(qsizetype line) const override { return int(line); }
    int NextMarkedRow(int row, bool forward) const override;

    qsizetype Count() const { return m_store.Count(); }
    LineView Line(qsizetype i) const { return m_store.Line(i); }
    // The lines as they are now; a count reads them in place. A copy shares them.
    const LineStore &Store() const { return m_store; }
    // The lines' text, to be read after the dictionary has changed (LineStore::ShareText).
    LineText ShareText() { return m_store.ShareText(); }

    void Add(QStringView line);
    // Adds `line` unless a line equal to it is there; true when it did. One scan of the
    // dictionary, where IndexOf and then Add take two.
    bool AddIfAbsent(QStringView line);
    void Delete(qsizetype i);
    // Index of the first line equal to `word` under CompareWords, or -1.
    qsizetype IndexOf(QStringView word) const { return m_store.IndexOf(word); }
    void Clear();
    void ReplaceAll(LineStore store);
    void ReplaceAll(const QStringList &lines) { ReplaceAll(LineStore::FromLines(lines)); }

    bool IsMarked(qsizetype i) const { return m_marks.Test(i); }
    const LineBits &Marks() const { return m_marks; }
    // Marks exactly the lines set in `marks` (one bit per line); the views hear of it once.
    void SetMarks(LineBits marks);
    void UnmarkAll();

private:
    // Appends `line`; `knownNew`: the caller has just found no equal line.
    void Insert(QStringView line, bool knownNew);
    QVariant Data(int row, int role) const;
    void EmitMarkedChanged(const LineBits &changed);

    LineStore m_store;
    LineBits m_marks;
};
