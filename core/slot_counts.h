#pragma once

#include "core/platform/large_buffer.h"
#include "core/prefetch.h"

#include <QtGlobal>

#include <algorithm>
#include <bit>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

// The grouping's scratch memory, and its first filter: which lines' hashes another line shares.

// A buffer of plain values for the grouping's own use, faulted in up front when large. A large
// one starts on a large page and fills whole ones, so that no part of it falls back to small
// pages, each of which costs microseconds at its first write on a virtual machine.
template <typename T> class Scratch
{
public:
    Scratch() = default;
    // Allocated only: for the caller to prepare with other buffers (Buffer()).
    explicit Scratch(size_t size)
        : m_data(Allocate(size)),
          m_size(size)
    { }
    // Stopped when `keepGoing`, asked while the memory is faulted in on `threads` threads (with
    // how much of this thread's share is done), says so.
    Scratch(size_t size, bool zeroed, const std::function<bool(double done)> &keepGoing, int threads = 1)
        : m_data(Allocate(size)),
          m_size(size),
          m_stopped(
              !PrepareLargeBuffers({{m_data.get(), Capacity(size), size * sizeof(T)}}, threads, keepGoing))
    {
        if (zeroed && !m_stopped)
            std::fill_n(m_data.get(), size, T());
    }
    bool Stopped() const { return m_stopped; }
    T *Data() const { return m_data.get(); }
    T &operator[](size_t i) const { return m_data.get()[i]; }
    size_t Size() const { return m_size; }
    LargeBuffer Buffer() const { return {m_data.get(), Capacity(m_size), m_size * sizeof(T)}; }

private:
    static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>);
    struct Free
    {
        std::align_val_t alignment;
        void operator()(T *data) const { ::operator delete(data, alignment); }
    };
    using Owned = std::unique_ptr<T, Free>;
    static size_t Capacity(size_t size)
    {
        const size_t bytes = std::max<size_t>(size * sizeof(T), 1);
        return bytes < LargePageSize / 2 ? bytes : (bytes + LargePageSize - 1) & ~(LargePageSize - 1);
    }
    static Owned Allocate(size_t size)
    {
        const size_t capacity = Capacity(size);
        const std::align_val_t alignment{capacity >= LargePageSize ? LargePageSize : 64};
        return Owned(static_cast<T *>(::operator new(capacity, alignment)), Free{alignment});
    }

    Owned m_data;
    size_t m_size = 0;
    bool m_stopped = false;
};

// Two bits for each of 2^bits hash slots: whether one line had a hash of that slot, and
// whether two did. Both bits of a slot share a cache line.
// Bits for a table that `lines` lines are counted into, in `tables` tables merged later.
inline int SlotBits(qsizetype lines, int tables)
{
    return std::clamp(int(std::bit_width(quint64(lines / std::max(tables, 1)))) + 3, 10, 26);
}

class SlotCounts
{
public:
    SlotCounts(int bits, const std::function<bool(double done)> &keepGoing)
        : m_shift(32 - bits),
          m_own(Words(bits), true, keepGoing),
          m_words(m_own.Data()),
          m_size(m_own.Size())
    { }
    // In the caller's memory: `words`, Words(bits) of them, zeroed here.
    SlotCounts(int bits, quint64 *words)
        : m_shift(32 - bits),
          m_words(words),
          m_size(Words(bits))
    {
        std::fill_n(m_words, m_size, 0);
    }
    static size_t Words(int bits) { return 2 * ((size_t(1) << bits) / 64); }
    bool Stopped() const { return m_own.Stopped(); }

    // True when a line had a hash of this slot before.
    bool Add(quint32 hash)
    {
        const quint32 at = Slot(hash);
        quint64 *pair = &m_words[2 * (at >> 6)];
        const quint64 bit = quint64(1) << (at & 63);
        const quint64 seen = pair[0] & bit;
        pair[1] |= seen;
        pair[0] |= bit;
        return seen != 0;
    }
    // The slots are far apart in memory: asking for one early hides most of the wait.
    Q_ALWAYS_INLINE void Prefetch(quint32 hash) const { PrefetchAddress(&m_words[2 * (Slot(hash) >> 6)]); }
    bool Shared(quint32 hash) const
    {
        const quint32 at = Slot(hash);
        return m_words[2 * (at >> 6) + 1] >> (at & 63) & 1;
    }

    // Takes in what `other` counted, for the pairs of words from `begin` to `end`.
    void Merge(const SlotCounts &other, size_t begin, size_t end)
    {
        for (size_t w = 2 * begin; w < 2 * end; w += 2) {
            m_words[w + 1] |= other.m_words[w + 1] | (m_words[w] & other.m_words[w]);
            m_words[w] |= other.m_words[w];
        }
    }
    size_t Pairs() const { return m_size / 2; }

private:
    quint32 Slot(quint32 hash) const { return (hash * 0x9e3779b1u) >> m_shift; }

    int m_shift;
    Scratch<quint64> m_own; // unless in the caller's memory
    quint64 *m_words;
    size_t m_size;
};

// What a read counted for the grouping: a table for each of its parts, at the front of room
// that the grouping's keys and flags take once the tables are merged (GroupingRoomWords). The
// room is made and faulted in with the store: the grouping then meets little fresh memory of
// its own, and what fresh memory costs now (whether the system has large pages to give) is
// nearly all in the sizing.
struct CountedSlots
{
    Scratch<quint64> room;
    std::vector<std::unique_ptr<SlotCounts>> tables; // in `room`
};
