#include "core/line_grouping.h"

#include "core/slot_counts.h"

#include "core/parallel.h"
#include "core/platform/large_buffer.h"
#include "core/prefetch.h"
#include "core/words.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Thrown out of a sort when the grouping is to stop.
struct Stopped
{
};

// How much of the grouping's work is done: the lines and keys its passes have gone through, of
// all the passes', counted by every part. Once the keys are known the work left is known
// better, and the share done goes on from where it stands.
struct GroupingWork
{
    std::atomic<qint64> passed{0};

    // From now on, `left` more lines and keys are to be gone through.
    void Left(qint64 left)
    {
        m_from = Done();
        m_passedFrom = passed.load(std::memory_order_relaxed);
        m_left = std::max<qint64>(left, 1);
    }
    double Done() const
    {
        const double since = double(passed.load(std::memory_order_relaxed) - m_passedFrom);
        return std::min(1.0, m_from + (1 - m_from) * since / double(m_left));
    }

private:
    // Set between the passes only, when no part counts.
    double m_from = 0;
    qint64 m_passedFrom = 0;
    qint64 m_left = 1;
};

// Asks whether to go on after every so many steps of work (a line looked at, two lines' text
// compared), so that a stop is seen within a fraction of a millisecond whatever the input.
class WorkClock
{
public:
    // `keepGoing` is asked on one thread only (null on the others); `stop` tells them all.
    WorkClock(const std::function<bool(double done)> *keepGoing, std::atomic<bool> &stop, qint64 &comparisons,
        GroupingWork &work)
        : m_keepGoing(keepGoing),
          m_stop(stop),
          m_comparisons(comparisons),
          m_work(work)
    { }
    // The comparisons and the items passed are counted here and added at each question: the
    // shared counters would otherwise pass their cache line between the cores at every step.
    ~WorkClock()
    {
        m_comparisons += m_compared;
        m_work.passed.fetch_add(m_passed, std::memory_order_relaxed);
    }
    WorkClock(const WorkClock &) = delete;
    WorkClock &operator=(const WorkClock &) = delete;

    // A step of work that has gone through `items` lines or keys. The question is asked every
    // so many steps or items, whichever come first: a step can be a whole bucket of keys sorted.
    bool Step(qint64 items = 0)
    {
        m_passed += items;
        if ((++m_steps & (Interval - 1)) != 0 && m_passed < ItemsInterval)
            return true;
        m_comparisons += std::exchange(m_compared, 0);
        m_work.passed.fetch_add(std::exchange(m_passed, 0), std::memory_order_relaxed);
        if (m_stop.load(std::memory_order_relaxed))
            return false;
        if (m_keepGoing && *m_keepGoing && !(*m_keepGoing)(m_work.Done())) {
            m_stop = true;
            return false;
        }
        return true;
    }
    // Two lines' text compared; throws Stopped when the grouping is to stop.
    void Compared(qint64 items = 0)
    {
        ++m_compared;
        if (!Step(items))
            throw Stopped();
    }

private:
    static constexpr qint64 Interval = 1024;
    static constexpr qint64 ItemsInterval = 16 * 1024;
    const std::function<bool(double done)> *m_keepGoing;
    std::atomic<bool> &m_stop;
    qint64 &m_comparisons;
    GroupingWork &m_work;
    qint64 m_compared = 0;
    qint64 m_passed = 0;
    qint64 m_steps = 0;
};

// One bit per line.
class LineFlags
{
public:
    LineFlags() = default;
    LineFlags(qsizetype lines, const std::function<bool(double done)> &keepGoing)
        : m_own(Words(lines), true, keepGoing),
          m_words(m_own.Data())
    { }
    // In the caller's memory: Words(lines) of them at `words`, zeroed here.
    LineFlags(qsizetype lines, quint64 *words) : m_words(words) { std::fill_n(m_words, Words(lines), 0); }
    static size_t Words(qsizetype lines) { return size_t(lines + 63) / 64; }
    bool Stopped() const { return m_own.Stopped(); }
    void Set(qsizetype i) { m_words[size_t(i) / 64] |= quint64(1) << (i % 64); }
    quint64 Word(size_t w) const { return m_words[w]; }

private:
    Scratch<quint64> m_own; // unless in the caller's memory
    quint64 *m_words = nullptr;
};

// Each part costs a table and a pass: worth it only for many lines.
int GroupingParts(qsizetype lines, int threads)
{
    return lines >= 64 * 1024 ? std::max(threads, 1) : 1;
}

// Whether `n` bytes at `a` and at `b` are the same, reading no byte after them: most lines are
// short, and a call to memcmp costs more than the comparison.
bool SameBytes(const uchar *a, const uchar *b, qsizetype n)
{
    const auto load = [](const uchar *p, auto value) {
        std::memcpy(&value, p, sizeof value);
        return value;
    };
    if (n >= 8) {
        for (qsizetype at = 0; at + 8 < n; at += 8) {
            if (load(a + at, quint64()) != load(b + at, quint64()))
                return false;
        }
        return load(a + n - 8, quint64()) == load(b + n - 8, quint64());
    }
    if (n >= 4)
        return load(a, quint32()) == load(b, quint32())
            && load(a + n - 4, quint32()) == load(b + n - 4, quint32());
    return n == 0 || (a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1]);
}

// A line to group: its hash and then its number, which order the keys. Eight bytes, a word of
// the room the reading leaves for them.
using Key = quint64;

Key KeyOf(quint32 hash, qsizetype line)
{
    return quint64(hash) << 32 | quint64(line);
}
quint32 HashOf(Key key)
{
    return quint32(key >> 32);
}
qsizetype LineOf(Key key)
{
    return qsizetype(quint32(key));
}

// A key compared reaches its line's place and then its text, anywhere in the store, where the
// other passes go through their lines and keys in order: it counts as that many of theirs.
constexpr qint64 ComparedKeyItems = 8;

} // namespace

// The grouping proper: a friend of the store, for its text.
class LineGrouping
{
public:
    LineGrouping(const LineStore &store, LineSignature *s, const std::function<bool(double)> &keepGoing,
        GroupingCounts *counts, int threads)
        : m_store(store),
          m_s(s),
          m_n(store.Count()),
          m_keepGoing(keepGoing),
          m_counts(counts),
          m_parts(GroupingParts(store.Count(), threads)),
          m_plain(store.m_wideLines == 0 && store.m_notes.empty()),
          m_starts(store.m_starts.constData())
    { }

    bool Run(CountedSlots counted, const std::function<void(int part)> &partStarted);

private:
    // The work of the passes left: over every line (counting the slots unless the reading did,
    // finding the shared ones, marking), over every key (its memory unless the room holds them,
    // gathering, sorting), and over the keys to compare, until they are found taken to be as
    // many as the lines.
    void WorkLeft(int linePasses, int keyPasses, qsizetype keys, qsizetype compared)
    {
        m_work.Left(qint64(m_n) * linePasses + keyPasses * qint64(keys) + ComparedKeyItems * qint64(compared));
    }

    // Lines [begin, end) of a part: whole words of a LineFlags each.
    std::pair<qsizetype, qsizetype> LinesOf(int part) const
    {
        const auto bound
            = [&](int k) { return k == m_parts ? m_n : std::min(m_n, (m_n / m_parts * k) & ~qsizetype(63)); };
        return {bound(part), bound(part + 1)};
    }
    // Whether to go on while memory is faulted in: part 0 asks the caller.
    std::function<bool(double done)> GoOn(int part)
    {
        return [this, part](double) {
            return !m_stop && (part != 0 || !m_keepGoing || m_keepGoing(m_work.Done()));
        };
    }
    WorkClock Clock(int part, qint64 &comparisons)
    {
        return WorkClock(part == 0 ? &m_keepGoing : nullptr, m_stop, comparisons, m_work);
    }
    // Part 0 counts where the caller reads, as it goes.
    qint64 &Comparisons(int part)
    {
        return part == 0 && m_counts ? m_counts->comparisons : m_comparisons[size_t(part)];
    }
    // A line's place is asked for first, its text when the place has come.
    Q_ALWAYS_INLINE void PrefetchPlace(Key key) const
    {
        if (m_plain)
            PrefetchAddress(m_starts + LineOf(key));
    }
    Q_ALWAYS_INLINE void PrefetchText(Key key) const
    {
        if (m_plain)
            PrefetchAddress(m_store.TextAt(m_starts[LineOf(key)]));
    }
    bool Equal(LineView a, LineView b) const
    {
        if (a.size() != b.size())
            return false;
        if (a.IsNarrow() && b.IsNarrow() && SameBytes(a.Bytes(), b.Bytes(), a.size()))
            return true;
        return CompareWords(a, b) == 0;
    }

    bool CountSlots(int part, SlotCounts &counts);
    bool FindShared(int part, const SlotCounts &counts);
    bool Gather(int part);
    bool Sort(int part, size_t firstBucket, size_t endBucket);
    bool Compare(int part);
    void SortBucket(Key *keys, size_t size, std::vector<Key> &spare) const;
    LineView Text(Key key) const
    {
        const qsizetype line = LineOf(key);
        return m_plain ? LineView::Narrow(m_store.TextAt(m_starts[line]), m_starts[line + 1] - m_starts[line])
                       : m_store.Line(line);
    }
    bool Mark(int part);

    const LineStore &m_store;
    LineSignature *const m_s;
    const qsizetype m_n;
    const std::function<bool(double)> &m_keepGoing;
    GroupingCounts *const m_counts;
    const int m_parts;
    const bool m_plain; // every line narrow and its length from the next start
    const quint32 *const m_starts;
    std::atomic<bool> m_stop{false};
    std::vector<qint64> m_comparisons;

    int m_bucketBits = 0;
    LineFlags m_shared; // lines whose hash slot another line has too
    std::vector<std::vector<qsizetype>> m_bucketEnds; // per part: where its keys of each bucket go
    std::vector<qsizetype> m_bucketStarts; // of all parts' keys, and their end
    Scratch<quint64> m_room; // where the reading left it: see GroupingRoomWords
    Key *m_keys = nullptr;
    std::vector<std::pair<qsizetype, qsizetype>> m_compared; // per part: its keys to compare
    std::vector<LineFlags> m_notFirst; // per part
    GroupingWork m_work;
};

bool LineGrouping::CountSlots(int part, SlotCounts &counts)
{
    qint64 unused = 0;
    WorkClock clock = Clock(part, unused);
    // Named, not bound: lambdas below take them (clang 14 cannot capture a binding).
    const qsizetype begin = LinesOf(part).first;
    const qsizetype end = LinesOf(part).second;
    constexpr qsizetype ahead = 16;
    for (qsizetype i = begin; i < end; ++i) {
        if (!clock.Step(1))
            return false;
        if (i + ahead < end)
            counts.Prefetch(m_s[i + ahead].hash);
        counts.Add(m_s[i].hash);
    }
    return true;
}

bool LineGrouping::FindShared(int part, const SlotCounts &counts)
{
    qint64 unused = 0;
    WorkClock clock = Clock(part, unused);
    // Named, not bound: lambdas below take them (clang 14 cannot capture a binding).
    const qsizetype begin = LinesOf(part).first;
    const qsizetype end = LinesOf(part).second;
    std::vector<qsizetype> &ends = m_bucketEnds[size_t(part)];
    const int shift = 32 - m_bucketBits;
    constexpr qsizetype ahead = 16;
    for (qsizetype i = begin; i < end; ++i) {
        if (!clock.Step(1))
            return false;
        if (i + ahead < end)
            counts.Prefetch(m_s[i + ahead].hash);
        const quint32 hash = m_s[i].hash;
        if (counts.Shared(hash)) {
            m_shared.Set(i);
            ++ends[shift == 32 ? 0 : hash >> shift];
        }
    }
    return true;
}

bool LineGrouping::Gather(int part)
{
    qint64 unused = 0;
    WorkClock clock = Clock(part, unused);
    // Named, not bound: lambdas below take them (clang 14 cannot capture a binding).
    const qsizetype begin = LinesOf(part).first;
    const qsizetype end = LinesOf(part).second;
    std::vector<qsizetype> &next = m_bucketEnds[size_t(part)]; // here: where the next key goes
    const int shift = 32 - m_bucketBits;
    Key *const keys = m_keys;
    for (qsizetype w = begin / 64; w * 64 < end; ++w) {
        if (!clock.Step(std::popcount(m_shared.Word(size_t(w)))))
            return false;
        for (quint64 bits = m_shared.Word(size_t(w)); bits != 0; bits &= bits - 1) {
            const qsizetype i = w * 64 + std::countr_zero(bits);
            const quint32 hash = m_s[i].hash;
            keys[next[shift == 32 ? 0 : hash >> shift]++] = KeyOf(hash, i);
        }
    }
    return true;
}

void LineGrouping::SortBucket(Key *keys, size_t size, std::vector<Key> &spare) const
{
    // A key's order is its hash's, then its line's. The keys of a bucket share their hash's top
    // bits and come in line order, so sorting stably by the hash's other bits is enough.
    if (size <= 32) {
        for (size_t i = 1; i < size; ++i) {
            const Key key = keys[i];
            size_t j = i;
            for (; j > 0 && keys[j - 1] > key; --j)
                keys[j] = keys[j - 1];
            keys[j] = key;
        }
        return;
    }
    if (spare.size() < size)
        spare.resize(size);
    // Digits of up to eleven bits, fewer for a small bucket, whose counts would cost more than
    // its keys.
    const int hashBits = 32 - m_bucketBits;
    const int widest = std::clamp(int(std::bit_width(size)) - 1, 4, 11);
    const int passes = (hashBits + widest - 1) / widest;
    const int digitBits = (hashBits + passes - 1) / passes;
    Key *from = keys;
    Key *to = spare.data();
    std::vector<quint32> counts(size_t(1) << digitBits);
    for (int pass = 0; pass < passes; ++pass) {
        const int shift = 32 + pass * digitBits;
        const quint64 mask = (quint64(1) << digitBits) - 1;
        std::fill(counts.begin(), counts.end(), 0);
        for (size_t i = 0; i < size; ++i)
            ++counts[size_t(from[i] >> shift & mask)];
        quint32 sum = 0;
        for (quint32 &count : counts)
            sum += std::exchange(count, sum);
        for (size_t i = 0; i < size; ++i)
            to[counts[size_t(from[i] >> shift & mask)]++] = from[i];
        std::swap(from, to);
    }
    if (from != keys)
        std::copy_n(from, size, keys);
}

bool LineGrouping::Sort(int part, size_t firstBucket, size_t endBucket)
{
    qint64 unused = 0;
    WorkClock clock = Clock(part, unused);
    Key *const keys = m_keys;
    const qsizetype begin = m_bucketStarts[firstBucket];
    qsizetype at = begin;
    qsizetype kept = begin;

    // Each bucket sorted; the keys of a hash that more than one line has, in order, then go to
    // the front, so that the lines to compare are asked for well ahead of their comparison. A
    // key whose hash no other line has is confirmed already.
    std::vector<Key> spare;
    for (size_t bucket = firstBucket; bucket < endBucket; ++bucket) {
        const qsizetype bucketEnd = m_bucketStarts[bucket + 1];
        SortBucket(keys + at, size_t(bucketEnd - at), spare);
        for (qsizetype run = at; run < bucketEnd;) {
            const quint32 hash = HashOf(keys[run]);
            qsizetype runEnd = run + 1;
            while (runEnd < bucketEnd && HashOf(keys[runEnd]) == hash)
                ++runEnd;
            if (runEnd - run > 1) {
                std::copy(keys + run, keys + runEnd, keys + kept);
                kept += runEnd - run;
            }
            run = runEnd;
        }
        if (!clock.Step(bucketEnd - at))
            return false;
        at = bucketEnd;
    }
    m_compared[size_t(part)] = {begin, kept};
    return true;
}

bool LineGrouping::Compare(int part)
{
    WorkClock clock = Clock(part, Comparisons(part));
    LineFlags &notFirst = m_notFirst[size_t(part)];
    Key *const keys = m_keys;
    const auto [begin, kept] = m_compared[size_t(part)];

    // Lines of one hash are mostly one class, whose first line is the run's first: each other
    // line is compared with it once. The lines lie anywhere in the store: their places are asked
    // for well ahead, their text a little less.
    try {
        for (qsizetype run = begin; run < kept;) {
            const quint32 hash = HashOf(keys[run]);
            qsizetype runEnd = run + 1;
            while (runEnd < kept && HashOf(keys[runEnd]) == hash)
                ++runEnd;
            const LineView first = Text(keys[run]);
            qsizetype rest = run + 1;
            for (qsizetype k = run + 1; k < runEnd; ++k) {
                if (k + 32 < kept)
                    PrefetchPlace(keys[k + 32]);
                if (k + 16 < kept)
                    PrefetchText(keys[k + 16]);
                // The run's first key with its second.
                clock.Compared(ComparedKeyItems * (k == run + 1 ? 2 : 1));
                if (Equal(first, Text(keys[k])))
                    notFirst.Set(LineOf(keys[k]));
                else
                    keys[rest++] = keys[k];
            }
            // The others in text order, equal lines in line order: each class starts with its
            // first line.
            std::sort(keys + run + 1, keys + rest, [&](Key a, Key b) {
                clock.Compared();
                const int order = CompareWords(Text(a), Text(b));
                return order != 0 ? order < 0 : a < b;
            });
            for (qsizetype k = run + 2; k < rest; ++k) {
                clock.Compared();
                if (Equal(Text(keys[k - 1]), Text(keys[k])))
                    notFirst.Set(LineOf(keys[k]));
            }
            run = runEnd;
        }
    } catch (const Stopped &) {
        return false;
    }
    return true;
}

bool LineGrouping::Mark(int part)
{
    qint64 unused = 0;
    WorkClock clock = Clock(part, unused);
    // Named, not bound: lambdas below take them (clang 14 cannot capture a binding).
    const qsizetype begin = LinesOf(part).first;
    const qsizetype end = LinesOf(part).second;
    for (qsizetype w = begin / 64; w * 64 < end; ++w) {
        if (!clock.Step(std::min<qsizetype>(64, end - w * 64)))
            return false;
        // Each part marks lines anywhere in its own flags: one set for all would pass its
        // cache lines between the cores at every mark.
        quint64 notFirst = 0;
        for (const LineFlags &flags : m_notFirst)
            notFirst |= flags.Word(size_t(w));
        for (qsizetype i = w * 64, wordEnd = std::min(end, w * 64 + 64); i < wordEnd; ++i) {
            const quint64 first = (~notFirst >> (i % 64) & 1) * LineSignature::FirstOfClass;
            m_s[i].bits = (m_s[i].bits & ~quint64(LineSignature::FirstOfClass)) | first;
        }
    }
    return true;
}

bool LineGrouping::Run(CountedSlots counted, const std::function<void(int part)> &partStarted)
{
    if (m_n == 0)
        return true;
    m_comparisons.assign(size_t(m_parts), 0);
    std::vector<char> ok(size_t(m_parts), true);
    const auto allOk = [&] { return std::all_of(ok.begin(), ok.end(), [](char o) { return o; }); };
    m_room = std::move(counted.room);
    const bool inRoom = m_room.Size() >= GroupingRoomWords(m_n, m_parts);
    // The key passes: gathering and sorting, and the keys' memory unless the room holds them.
    WorkLeft(counted.tables.empty() ? 3 : 2, inRoom ? 2 : 3, m_n, m_n);
    const auto inParts = [&](const auto &work) {
        RunParts(m_parts, [&](int part) {
            ok[size_t(part)] = work(part);
            if (!ok[size_t(part)])
                m_stop = true;
        });
        return allOk();
    };

    // A line whose hash slot no other line has starts a class. A few megabytes of bits settle
    // most lines that way; only the lines of shared slots are looked at again.
    {
        std::vector<std::unique_ptr<SlotCounts>> counts = std::move(counted.tables);
        const bool countHere = counts.empty();
        if (countHere) {
            const int slotBits = SlotBits(m_n, m_parts);
            counts.resize(size_t(m_parts));
            if (!inParts([&](int part) {
                    if (partStarted)
                        partStarted(part);
                    counts[size_t(part)] = std::make_unique<SlotCounts>(slotBits, GoOn(part));
                    return !counts[size_t(part)]->Stopped() && CountSlots(part, *counts[size_t(part)]);
                }))
                return false;
        }
        const size_t pairs = counts[0]->Pairs();
        RunParts(m_parts, [&](int part) {
            if (partStarted && !countHere)
                partStarted(part);
            const size_t from = pairs / size_t(m_parts) * size_t(part);
            const size_t to = part + 1 == m_parts ? pairs : pairs / size_t(m_parts) * size_t(part + 1);
            for (size_t other = 1; other < counts.size(); ++other)
                counts[0]->Merge(*counts[other], from, to);
        });
        counts.resize(1);

        // The lines of shared slots as keys of hash and line, bucketed by the hash's top bits;
        // each part's keys of a bucket after those of the parts before it, in line order.
        m_bucketBits = std::clamp(int(std::bit_width(quint64(m_n) / 2048)), 0, 10);
        m_shared = LineFlags(m_n, GoOn(0));
        if (m_shared.Stopped())
            return false;
        m_bucketEnds.assign(size_t(m_parts), std::vector<qsizetype>(size_t(1) << m_bucketBits, 0));
        if (!inParts([&](int part) { return FindShared(part, *counts[0]); }))
            return false;
    }
    const size_t buckets = size_t(1) << m_bucketBits;
    m_bucketStarts.assign(buckets + 1, 0);
    qsizetype keys = 0;
    for (size_t b = 0; b < buckets; ++b) {
        m_bucketStarts[b] = keys;
        for (std::vector<qsizetype> &ends : m_bucketEnds)
            keys += std::exchange(ends[b], keys);
    }
    m_bucketStarts[buckets] = keys;
    WorkLeft(1, inRoom ? 2 : 3, keys, keys);
    m_compared.resize(size_t(m_parts));
    Scratch<Key> ownKeys;
    if (keys > 0) {
        if (inRoom) {
            m_keys = m_room.Data();
        } else {
            // Faulted in up front, split over the threads (a thread for every 32 MB at most): on
            // a virtual machine fresh memory costs about as much as the work done in it.
            const qint64 before = m_work.passed;
            ownKeys = Scratch<Key>(
                size_t(keys), false,
                [this, before, keys](double done) {
                    m_work.passed = before + qint64(done * double(keys));
                    return !m_stop && (!m_keepGoing || m_keepGoing(m_work.Done()));
                },
                m_parts);
            if (ownKeys.Stopped())
                return false;
            m_work.passed = before + keys; // told only before each slice, or not at all when small
            m_keys = ownKeys.Data();
        }
        if (!inParts([&](int part) { return Gather(part); }))
            return false;
        m_shared = LineFlags();
        // The buckets split so that each part has about as many keys.
        std::vector<size_t> firstBuckets(size_t(m_parts) + 1, buckets);
        firstBuckets[0] = 0;
        for (int part = 1, b = 0; part < m_parts; ++part) {
            const qsizetype wanted = keys / m_parts * part;
            while (size_t(b) < buckets && m_bucketStarts[size_t(b)] < wanted)
                ++b;
            firstBuckets[size_t(part)] = size_t(b);
        }
        if (!inParts(
                [&](int part) { return Sort(part, firstBuckets[size_t(part)], firstBuckets[size_t(part) + 1]); }))
            return false;
        qsizetype compared = 0;
        for (const auto &[begin, end] : m_compared)
            compared += end - begin;
        WorkLeft(1, 0, 0, compared);
        m_notFirst.resize(size_t(m_parts));
        if (!inParts([&](int part) {
                LineFlags &flags = m_notFirst[size_t(part)];
                flags = inRoom ? LineFlags(m_n, m_room.Data() + m_n + size_t(part) * LineFlags::Words(m_n))
                               : LineFlags(m_n, GoOn(part));
                return !flags.Stopped() && Compare(part);
            }))
            return false;
    }
    if (!inParts([&](int part) { return Mark(part); }))
        return false;
    if (m_counts) {
        for (size_t part = 1; part < m_comparisons.size(); ++part)
            m_counts->comparisons += m_comparisons[part];
    }
    return true;
}

size_t GroupingRoomWords(qsizetype lines, int threads)
{
    return size_t(lines) + size_t(GroupingParts(lines, threads)) * LineFlags::Words(lines);
}

bool MarkFirstOfClass(const LineStore &store, LineSignature *signatures,
    const std::function<bool(double done)> &keepGoing, GroupingCounts *counts, int threads,
    CountedSlots counted, const std::function<void(int part)> &partStarted)
{
    return LineGrouping(store, signatures, keepGoing, counts, threads).Run(std::move(counted), partStarted);
}
