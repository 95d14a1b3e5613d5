#pragma once

#include "core/dictionary_rows.h"
#include "core/line_bits.h"
#include "core/line_store.h"

#include <QAbstractListModel>
#include <QStringList>

// The dictionary: an ordered list of lines (words; repeats and empty lines may come from a
// file), each of which may be marked as a match of the last count. Views show it through the
// model interface; commands use the operations below.
class Dictionary final : public QAbstractListModel, public DictionaryRows
{
    Q_OBJECT

public:
    // DisplayRole is the line as a row shows it (DisplayText); MarkedRole whether it is marked.
    enum Role { MarkedRole = Qt::UserRole + 1 };

    explicit Dictionary(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Row and line are one number here.
    qsizetype LineOfRow(int row) const override { return row; }
    int RowOfLine(qsizetype line) const override { return int(line); }
    int NextMarkedRow(int row, bool forward) const override;
    std::optional<LineView> WholeText(int row) const override { return Line(row); }

    qsizetype Count() const { return m_store.Count(); }
    LineView Line(qsizetype i) const { return m_store.Line(i); }
    // The lines as they are now; a count reads them in place. A copy shares them.
    const LineStore &Store() const { return m_store; }
    // The lines' text, to be read after the dictionary has changed (LineStore::ShareText).
    LineText ShareText() { return m_store.ShareText(); }

    // Changes whenever a line is added, deleted or replaced (marks do not count): as long as it
    // stays the same, every line is where it was.
    quint64 Edition() const { return m_edition; }

    // Adds `line` unless a line equal to it is there; true when it did. One scan of the
    // dictionary, where IndexOf and then adding would take two.
    bool AddIfAbsent(QStringView line);
    void Delete(qsizetype i);
    // Index of the first line equal to `word` under CompareWords, or -1.
    qsizetype IndexOf(QStringView word) const { return m_store.IndexOf(word); }
    // The line of a word listed from the lines (FoundWords) at `edition`, whose text started at
    // `start` (LineStore::Start): while the dictionary is still at that edition, that very line,
    // found by halving the lines, with no scan; after a change, the first line equal to `word`,
    // or -1 when there is none.
    qsizetype LineOfListedWord(quint64 edition, qsizetype start, QStringView word) const;
    void Clear();
    void ReplaceAll(LineStore store);
    void ReplaceAll(const QStringList &lines) { ReplaceAll(LineStore::FromLines(lines)); }

    bool IsMarked(qsizetype i) const { return m_marks.Test(i); }
    const LineBits &Marks() const { return m_marks; }
    // Marks exactly the lines set in `marks` (one bit per line); the views hear of it once.
    void SetMarks(LineBits marks);
    void UnmarkAll();

private:
    QVariant Data(int row, int role) const;
    void EmitMarkedChanged(const LineBits &changed);

    LineStore m_store;
    LineBits m_marks;
    quint64 m_edition = 0;
};
