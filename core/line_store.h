#pragma once

#include "core/line_view.h"
#include "core/signature.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The text of a store's lines, kept apart from the store: it stays as it was whatever later
// happens to the store, and costs nothing while the store writes nothing (see ShareText).
class LineText
{
public:
    // The text of a line that started at `start` with `length` bytes in the store; `wide` when
    // the store kept it in its side store.
    LineView At(qsizetype start, qsizetype length, bool wide) const;

private:
    friend class LineStore;

    QByteArray m_text;
    QByteArray m_tail;
    qsizetype m_tailFrom = std::numeric_limits<qsizetype>::max();
    QString m_wide;
};

// The dictionary's lines packed together, 20 bytes a line and a byte a letter: one buffer for
// all the text, one character a byte (NarrowCode), and per line where its text starts and its
// LineSignature; a line's text ends where the next one's starts. A line with a character the
// code page lacks (only pasted text has one) keeps its UTF-16 units in a side store, and in the
// text eight bytes that say where. A million lines are a few allocations, and a copy shares them.
//
// Appending writes after the text; removing a line leaves its text behind as garbage (the line
// before it then keeps its length apart, Noted), which is squeezed out once it is more than half
// of the buffer.
class LineStore
{
public:
    LineStore() = default;
    static LineStore FromLines(const QStringList &lines);

    qsizetype Count() const { return m_signatures.size(); }
    bool IsEmpty() const { return m_signatures.isEmpty(); }
    LineView Line(qsizetype i) const
    {
        const quint64 bits = m_signatures[i].bits;
        const qsizetype start = m_starts[i];
        if (bits & (LineSignature::Noted | LineSignature::Wide)) [[unlikely]]
            return OddLine(i);
        return LineView::Narrow(TextAt(start), qsizetype(m_starts[i + 1]) - start);
    }
    // Where line i's text starts, for LineText::At. Lines keep their text in line order: no line
    // starts before an earlier one.
    qsizetype Start(qsizetype i) const { return m_starts[i]; }
    bool IsWide(qsizetype i) const { return m_signatures[i].Has(LineSignature::Wide); }
    const LineSignature &Signature(qsizetype i) const { return m_signatures[i]; }
    const LineSignature *Signatures() const { return m_signatures.constData(); }

    // Index of the first line equal to `word` under CompareWords, or -1.
    qsizetype IndexOf(QStringView word) const;

    // Appends a line that the caller knows no line of the store equals.
    void AppendNew(QStringView line);
    void Remove(qsizetype i);

    // The lines' text, shared. From then on the store writes nothing into that text: lines added
    // later go to a text buffer of their own (until the next compaction), so that neither this
    // store nor the holder of the text has to copy it.
    LineText ShareText();

    // Bytes of text held, the text of removed lines included until a compaction.
    qsizetype TextUnits() const { return m_text.size() + m_tail.size(); }

private:
    friend class LineStoreBuilder;
    friend class LineGrouping;
    // The tests' view of the buffers' room (tests/store_lines.h).
    friend struct LineStoreProbe;

    static constexpr qsizetype NoTail = std::numeric_limits<qsizetype>::max();
    // Where a wide line's units are in the side store: the eight bytes its text holds.
    struct WideRecord
    {
        quint32 start;
        quint32 length;
    };
    // The length of a line whose text ends before the next one's start.
    struct Note
    {
        quint32 start;
        quint32 length;
    };

    const char *TextAt(qsizetype start) const
    {
        return start < m_tailFrom ? m_text.constData() + start : m_tail.constData() + (start - m_tailFrom);
    }
    LineView OddLine(qsizetype i) const;
    // Bytes of line i's text (eight for a wide line).
    qsizetype Length(qsizetype i) const;
    qsizetype NotedLength(qsizetype start) const;
    void SetNote(qsizetype i, qsizetype length);
    void DropNote(qsizetype i);

    void Compact();
    void AppendWithSignature(QStringView line, LineSignature signature);
    // Room for `length` more bytes of text where nobody else reads, at the end of the lines.
    char *TextRoom(qsizetype length);

    QByteArray m_text;
    QByteArray m_tail; // lines added after m_text was shared; empty when m_tailFrom is NoTail
    qsizetype m_tailFrom = NoTail; // lines starting here or later are in m_tail
    bool m_textShared = false;
    QList<quint32> m_starts; // Count() + 1: the last is where the last line's text ends
    QList<LineSignature> m_signatures; // the classes marked
    QString m_wide; // the side store
    std::vector<Note> m_notes; // by start
    qsizetype m_garbage = 0;
    qsizetype m_wideGarbage = 0;
    qsizetype m_wideLines = 0;
};

class SlotCounts;

// The most bytes of text a store holds: starts are 32-bit.
inline constexpr qint64 LineStoreMaxUnits = std::numeric_limits<quint32>::max();
// The most lines a store holds: a view numbers its rows with an int.
inline constexpr qint64 LineStoreMaxLines = std::numeric_limits<int>::max();

// Writes the lines of one part of a store being built, with no allocation per line: the bytes of
// each line go straight into the text buffer, then the line ends and gets its signature. A part
// holds what it was sized for and no more; the writers of different parts may work at once,
// each in a cache line of its own.
class alignas(64) LineWriter
{
public:
    // Where the current line's text goes, and how many bytes there is room for after the
    // `written` ones already there.
    char *Line() const { return m_text + m_used; }
    qsizetype Room(qsizetype written) const { return m_units - m_used - written; }
    // The current line ends after `length` bytes; false when the part has no room for a line.
    bool EndLine(qsizetype length)
    {
        if (m_lines == m_lineCount || length > Room(0))
            return false;
        m_starts[m_lines] = quint32(m_base + m_used);
        const LineSignature signature
            = NarrowSignature(reinterpret_cast<const uchar *>(m_text + m_used), length);
        m_signatures[m_lines] = signature;
        CountHash(signature.hash);
        ++m_lines;
        m_used += length;
        return true;
    }
    // Exactly the lines and bytes the part was sized for are written.
    bool Full() const { return m_lines == m_lineCount && m_used == m_units; }
    // Lets another thread see how far the part has got (SharedEstimate), now and then.
    void Show()
    {
        std::atomic_ref<qsizetype>(m_linesShown).store(m_counted, std::memory_order_relaxed);
        std::atomic_ref<qsizetype>(m_seenShown).store(m_seen, std::memory_order_relaxed);
    }

private:
    friend class LineStoreBuilder;

    // The grouping's first step done on the way: each hash into the part's slot counts, a few
    // lines after its slot was asked for.
    void CountHash(quint32 hash);
    void CountPending();

    static constexpr int Pending = 8;
    SlotCounts *m_slots = nullptr;
    std::array<quint32, Pending> m_pending{};
    qsizetype m_counted = 0; // lines whose hashes are counted
    qsizetype m_seen = 0; // of them, those whose slot an earlier line of the part had
    mutable qsizetype m_linesShown = 0; // m_counted and m_seen as last shown
    mutable qsizetype m_seenShown = 0;

    char *m_text = nullptr; // where the part's text starts
    qsizetype m_base = 0; // its bytes before that
    qsizetype m_units = 0;
    quint32 *m_starts = nullptr;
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

    // Sizes every buffer once for these parts, with some room left for lines added later, on
    // `threads` threads. Throws std::bad_alloc when memory runs out (or the text would pass
    // LineStoreMaxUnits); false when `keepGoing`, told now and then (on this thread) how much of
    // that is done (0 to 1), says to stop.
    bool Reserve(const std::vector<Part> &parts, const std::function<bool(double done)> &keepGoing = {},
        int threads = 1);

    LineWriter &Writer(qsizetype part) { return m_writers[size_t(part)]; }

    // Every part holds exactly what it was sized for.
    bool Full() const;

    // About how many lines share their hash's slot with another line: what the grouping has to
    // sort and compare, for the progress bar. While the parts are written (on other threads), an
    // estimate from the lines their writers have shown.
    qsizetype SharedEstimate() const;

    // For tests: every line's hash set to this one, as if a file had been made against the hash.
    void SetEveryHash(quint32 hash) { m_everyHash = hash; }

    LineStoreBuilder();
    ~LineStoreBuilder();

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
    std::vector<std::unique_ptr<SlotCounts>> m_slots; // one for each writer
    qsizetype m_end = 0; // bytes of text up to the last part's end
    std::optional<quint32> m_everyHash;
};
