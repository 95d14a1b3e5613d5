#pragma once

#include "core/line_store.h"
#include "core/signature.h"
#include "core/slot_counts.h"

#include <QtGlobal>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct GroupingCounts;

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

    char *m_text = nullptr; // where the part's text starts
    qsizetype m_base = 0; // its bytes before that
    qsizetype m_units = 0;
    quint32 *m_starts = nullptr;
    LineSignature *m_signatures = nullptr;
    qsizetype m_lineCount = 0;
    qsizetype m_used = 0;
    qsizetype m_lines = 0;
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
    CountedSlots m_slots; // a table for each writer
    qsizetype m_end = 0; // bytes of text up to the last part's end
    std::optional<quint32> m_everyHash;
};
