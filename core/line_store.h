#pragma once

#include "prefetch.h"
#include "signature.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <limits>
#include <optional>
#include <vector>

// The text of a store's lines, kept apart from the store: it stays as it was whatever later
// happens to the store, and costs nothing while the store writes nothing (see ShareText).
class LineText
{
public:
    // The text of a line that started at `start` with `length` units in the store.
    QStringView At(qsizetype start, qsizetype length) const
    {
        return start < m_tailFrom ? QStringView(m_text).sliced(start, length)
                                  : QStringView(m_tail).sliced(start - m_tailFrom, length);
    }

private:
    friend class LineStore;

    QString m_text;
    QString m_tail;
    qsizetype m_tailFrom = std::numeric_limits<qsizetype>::max();
};

// The dictionary's lines packed together: one UTF-16 buffer for all the text, and per line its
// start, its length and its LineSignature. A million lines are four allocations rather than a
// million, and a copy shares all four.
//
// Appending writes after the text; removing a line leaves its text behind as garbage, which is
// squeezed out once it is more than half of the buffer.
class LineStore
{
public:
    LineStore() = default;
    static LineStore FromLines(const QStringList &lines);

    qsizetype Count() const { return m_signatures.size(); }
    bool IsEmpty() const { return m_signatures.isEmpty(); }
    QStringView Line(qsizetype i) const { return TextAt(m_starts[i], m_lengths[i]); }
    // Where line i's text starts, for LineText::At. Lines keep their text in line order: no line
    // starts before an earlier one.
    qsizetype Start(qsizetype i) const { return m_starts[i]; }
    const LineSignature &Signature(qsizetype i) const { return m_signatures[i]; }
    const LineSignature *Signatures() const { return m_signatures.constData(); }

    // Asks the processor for line `i`'s place in the store, or (once that is near) its text.
    void Prefetch(qsizetype i, bool text) const
    {
        if (text) {
            PrefetchAddress(m_text.constData() + m_starts[i]);
        } else {
            PrefetchAddress(m_starts.constData() + i);
            PrefetchAddress(m_lengths.constData() + i);
        }
    }

    // Index of the first line equal to `word` under CompareWords, or -1.
    qsizetype IndexOf(QStringView word) const;

    // Appends a line that the caller knows no line of the store equals.
    void AppendNew(QStringView line);
    void Remove(qsizetype i);

    // The lines' text, shared. From then on the store writes nothing into that text: lines added
    // later go to a text buffer of their own (until the next compaction), so that neither this
    // store nor the holder of the text has to copy it.
    LineText ShareText();

    // Units of text held, the text of removed lines included until a compaction.
    qsizetype TextUnits() const { return m_text.size() + m_tail.size(); }

private:
    friend class LineStoreBuilder;
    // The tests' view of the buffers' room (tests/store_lines.h).
    friend struct LineStoreProbe;

    static constexpr qsizetype NoTail = std::numeric_limits<qsizetype>::max();

    void Compact();
    QStringView TextAt(qsizetype start, qsizetype length) const
    {
        return start < m_tailFrom ? QStringView(m_text).sliced(start, length)
                                  : QStringView(m_tail).sliced(start - m_tailFrom, length);
    }
    // Appends a line's text where nobody else reads; returns its start.
    qsizetype AppendText(QStringView line);
    void AppendWithSignature(QStringView line, const LineSignature &signature);
    // The text of the removed last line becomes room again, unless someone else reads it.
    bool FreeLastText(qsizetype start, qsizetype length);

    QString m_text;
    QString m_tail; // lines added after m_text was shared; empty when m_tailFrom is NoTail
    qsizetype m_tailFrom = NoTail; // lines starting here or later are in m_tail
    bool m_textShared = false;
    QList<quint32> m_starts;
    QList<quint32> m_lengths;
    QList<LineSignature> m_signatures; // the classes marked
    qsizetype m_garbage = 0;
};

// The most units of text a store holds: starts and lengths are 32-bit.
inline constexpr qint64 LineStoreMaxUnits = std::numeric_limits<quint32>::max();
// The most lines a store holds: a view numbers its rows with an int.
inline constexpr qint64 LineStoreMaxLines = std::numeric_limits<int>::max();

// Writes the lines of one part of a store being built, with no allocation per line: the units of
// each line go straight into the text buffer, then the line ends with its signature. A part
// holds what it was sized for and no more; the writers of different parts may work at once,
// each in a cache line of its own.
class alignas(64) LineWriter
{
public:
    // Room for `more` units after the `written` units of the current line: where the line
    // starts, or null when the part has no more room for text.
    QChar *Room(qsizetype written, qsizetype more)
    {
        return m_used + written + more <= m_units + m_slack ? m_text + m_used : nullptr;
    }
    // The current line ends after `length` units; false when the part has no room for a line.
    bool EndLine(qsizetype length, const LineSignature &signature)
    {
        if (m_lines == m_lineCount || m_used + length > m_units + m_slack)
            return false;
        m_starts[m_lines] = quint32(m_base + m_used);
        m_lengths[m_lines] = quint32(length);
        m_signatures[m_lines] = signature;
        ++m_lines;
        m_used += length;
        return true;
    }
    // Exactly the lines and units the part was sized for are written.
    bool Full() const { return m_lines == m_lineCount && m_used == m_units; }

private:
    friend class LineStoreBuilder;

    QChar *m_text = nullptr; // where the part's text starts
    qsizetype m_base = 0; // its units before that
    qsizetype m_units = 0;
    qsizetype m_slack = 0;
    quint32 *m_starts = nullptr;
    quint32 *m_lengths = nullptr;
    LineSignature *m_signatures = nullptr;
    qsizetype m_lineCount = 0;
    qsizetype m_used = 0;
    qsizetype m_lines = 0;
};

// What grouping the equal lines of a store did, for tests.
struct GroupingCounts
{
    qint64 comparisons = 0; // of two lines' text
};

// Builds a store in parts of known sizes, each filled by a LineWriter of its own.
class LineStoreBuilder
{
public:
    struct Part
    {
        qsizetype lines = 0;
        qsizetype units = 0;
    };

    // Sizes every buffer once for these parts, with some room left for lines added later. A
    // writer may ask for `slack` units of room beyond its part at a time. Throws std::bad_alloc
    // when memory runs out (or the parts' text would pass LineStoreMaxUnits: the room after the
    // last part is never addressed); false when `keepGoing`, asked now and then, says to stop.
    bool Reserve(
        const std::vector<Part> &parts, qsizetype slack, const std::function<bool()> &keepGoing = {});

    LineWriter &Writer(qsizetype part) { return m_writers[size_t(part)]; }

    // Every part holds exactly what it was sized for.
    bool Full() const;

    // The store, with the lines equal as words grouped into classes on `threads` threads;
    // nothing when `keepGoing`, told now and then (on this thread) how much of that is done
    // (0 to 1), says to stop. Every thread catches what it throws and is joined; then running
    // out of memory on any of them throws std::bad_alloc here. `partStarted`, for tests, is
    // called on each thread as it starts its part of the grouping (part 0 on this one).
    std::optional<LineStore> Finish(const std::function<bool(double done)> &keepGoing = {},
        GroupingCounts *counts = nullptr, int threads = 1,
        const std::function<void(int part)> &partStarted = {});

private:
    LineStore m_store;
    std::vector<LineWriter> m_writers;
    qsizetype m_end = 0; // units of text up to the last part's end
};
