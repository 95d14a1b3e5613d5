#include "line_store.h"

#include "large_buffer.h"
#include "words.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <numeric>
#include <thread>
#include <vector>

namespace {

// Starts and lengths are 32-bit: more text than that is as good as no memory left.
void CheckAddressable(qsizetype units)
{
    if (units > qsizetype(std::numeric_limits<quint32>::max()))
        throw std::bad_alloc();
}

// Room left after a load, so that the first words added do not move a large buffer.
constexpr qsizetype SpareLines = 4096;
constexpr qsizetype SpareUnits = 64 * 1024;

template <typename T>
bool ReserveLarge(QList<T> &list, qsizetype count, const std::function<bool()> &keepGoing = {})
{
    list.reserve(count);
    return PrepareLargeBuffer(
        list.data(), size_t(list.capacity()) * sizeof(T), size_t(count) * sizeof(T), keepGoing);
}

// Two bits for each of 2^bits hash slots: whether one line had a hash of that slot, and
// whether two did. Both bits of a slot share a cache line.
class SlotCounts
{
public:
    explicit SlotCounts(int bits) : m_shift(32 - bits), m_size(2 * ((size_t(1) << bits) / 64 + 1))
    {
        m_words.reset(new quint64[m_size]);
        PrepareLargeBuffer(m_words.get(), m_size * sizeof(quint64), m_size * sizeof(quint64));
        std::fill_n(m_words.get(), m_size, 0);
    }

    void Add(quint32 hash)
    {
        const quint32 at = Slot(hash);
        quint64 *pair = &m_words[2 * (at >> 6)];
        const quint64 bit = quint64(1) << (at & 63);
        pair[1] |= pair[0] & bit;
        pair[0] |= bit;
    }

    // The slots are far apart in memory: asking for one early hides most of the wait.
    void Prefetch(quint32 hash) const { PrefetchAddress(&m_words[2 * (Slot(hash) >> 6)]); }

    bool Shared(quint32 hash) const
    {
        const quint32 at = Slot(hash);
        return m_words[2 * (at >> 6) + 1] >> (at & 63) & 1;
    }

private:
    quint32 Slot(quint32 hash) const { return (hash * 0x9e3779b1u) >> m_shift; }

    int m_shift;
    size_t m_size;
    std::unique_ptr<quint64[]> m_words;
};

// Thrown out of a sort when the grouping is to stop.
struct Stopped
{
};

// Asks `keepGoing` after every so many steps of work (a line looked at, two lines' text
// compared), so that a stop is seen within a fraction of a millisecond whatever the input.
class WorkClock
{
public:
    // `keepGoing` is asked on one thread only (null on the others); `stop` tells them all.
    WorkClock(const std::function<bool(double done)> *keepGoing, std::atomic<bool> &stop, qint64 &comparisons)
        : m_keepGoing(keepGoing),
          m_stop(stop),
          m_comparisons(comparisons)
    { }

    // `done`: how much of the whole grouping is done, for the progress bar.
    bool Step(double done)
    {
        if (++m_steps % Interval != 0)
            return true;
        if (m_stop.load(std::memory_order_relaxed))
            return false;
        if (m_keepGoing && *m_keepGoing && !(*m_keepGoing)(done)) {
            m_stop = true;
            return false;
        }
        return true;
    }
    // Two lines' text compared; throws Stopped when the grouping is to stop.
    void Compared(double done)
    {
        ++m_comparisons;
        if (!Step(done))
            throw Stopped();
    }

private:
    static constexpr qint64 Interval = 16 * 1024;
    const std::function<bool(double done)> *m_keepGoing;
    std::atomic<bool> &m_stop;
    qint64 &m_comparisons;
    qint64 m_steps = 0;
};

// Which of `parts` parts of the grouping a hash belongs to: its top bits.
int PartOf(quint32 hash, int parts)
{
    return int((quint64(hash) * quint64(parts)) >> 32);
}

//
// The lines whose hashes fall in `part` of `parts` (PartOf) only: the parts share no class and
// can be grouped at once.
//
// Every part marks its own share of the lines first; the lines it finds are not the first of
// their class go to `notFirst` when there are several parts, so that no two threads write to
// the same signatures (the lines of all parts are mixed in every cache line).
bool MarkPart(const LineStore &store, LineSignature *s, WorkClock &clock, int part, int parts,
    std::vector<quint32> &notFirst)
{
    const qsizetype n = store.Count();
    const auto mine = [part, parts](quint32 hash) { return parts == 1 || PartOf(hash, parts) == part; };
    // The share of the progress each of the four steps below takes.
    const auto at = [n](int pass, qsizetype i) { return (double(pass) + double(i) / double(n)) / 4; };
    for (qsizetype i = n / parts * part, end = part + 1 == parts ? n : n / parts * (part + 1); i < end; ++i) {
        if (!clock.Step(at(0, i)))
            return false;
        s[i].flags |= LineSignature::FirstOfClass;
    }
    const auto drop = [&](qsizetype line) {
        if (parts == 1)
            s[line].flags &= ~LineSignature::FirstOfClass;
        else
            notFirst.push_back(quint32(line));
    };

    // A line whose hash slot no other line has starts a class. A few megabytes of bits settle
    // most lines that way; only the lines of shared slots are looked at again.
    SlotCounts slotCounts(std::clamp(int(std::bit_width(quint64(n / parts))) + 3, 10, 26));
    constexpr qsizetype ahead = 16;
    const auto prefetch = [&](qsizetype i) {
        if (i + ahead < n)
            slotCounts.Prefetch(s[i + ahead].hash);
    };
    for (qsizetype i = 0; i < n; ++i) {
        if (!clock.Step(at(0, i)))
            return false;
        prefetch(i);
        if (mine(s[i].hash))
            slotCounts.Add(s[i].hash);
    }
    // The lines of shared slots as hash and line, bucketed by the hash's top bits in line order.
    constexpr int bucketBits = 16;
    std::vector<qsizetype> bucketEnds(size_t(1) << bucketBits, 0);
    qsizetype shared = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (!clock.Step(at(1, i)))
            return false;
        prefetch(i);
        if (mine(s[i].hash) && slotCounts.Shared(s[i].hash)) {
            ++bucketEnds[s[i].hash >> (32 - bucketBits)];
            ++shared;
        }
    }
    if (shared == 0)
        return true;
    std::partial_sum(bucketEnds.begin(), bucketEnds.end(), bucketEnds.begin());
    std::vector<qsizetype> next(bucketEnds.size());
    std::copy(bucketEnds.begin(), bucketEnds.end() - 1, next.begin() + 1);
    std::unique_ptr<quint64[]> keys(new quint64[size_t(shared)]); // hash, then line
    for (qsizetype i = 0; i < n; ++i) {
        if (!clock.Step(at(2, i)))
            return false;
        prefetch(i);
        const quint32 hash = s[i].hash;
        if (mine(hash) && slotCounts.Shared(hash))
            keys[size_t(next[hash >> (32 - bucketBits)]++)] = quint64(hash) << 32 | quint64(i);
    }

    // Within a bucket the keys sort by hash, then by line; a run of one hash is mostly one
    // class, whose first line is the run's first.
    try {
        qsizetype begin = 0;
        for (const qsizetype end : bucketEnds) {
            quint64 *const first = keys.get() + begin;
            std::sort(first, keys.get() + end, [&](quint64 a, quint64 b) {
                if (!clock.Step((3 + double(begin) / double(shared)) / 4))
                    throw Stopped();
                return a < b;
            });
            for (qsizetype run = begin; run < end;) {
                const quint32 hash = quint32(keys[size_t(run)] >> 32);
                qsizetype runEnd = run + 1;
                while (runEnd < end && quint32(keys[size_t(runEnd)] >> 32) == hash)
                    ++runEnd;
                const double done = (3 + double(run) / double(shared)) / 4;
                const auto line = [&](qsizetype k) { return qsizetype(quint32(keys[size_t(k)])); };
                // The lines of a bucket lie anywhere in the store: their places are asked for
                // well ahead, their text a little less.
                if (run + 32 < end)
                    store.Prefetch(line(run + 32), false);
                if (run + 16 < end)
                    store.Prefetch(line(run + 16), true);
                if (runEnd - run == 2) {
                    clock.Compared(done);
                    if (CompareWords(store.Line(line(run)), store.Line(line(run + 1))) == 0)
                        drop(line(run + 1));
                } else if (runEnd - run > 2) {
                    // Most often all of them are one word: the lines equal to the first are
                    // settled in one comparison each and drop out.
                    qsizetype rest = run + 1;
                    for (qsizetype k = run + 1; k < runEnd; ++k) {
                        clock.Compared(done);
                        if (CompareWords(store.Line(line(run)), store.Line(line(k))) == 0)
                            drop(line(k));
                        else
                            keys[size_t(rest++)] = keys[size_t(k)];
                    }
                    // The others in text order, equal lines in line order: each class starts
                    // with its first line.
                    std::sort(keys.get() + run + 1, keys.get() + rest, [&](quint64 a, quint64 b) {
                        clock.Compared(done);
                        const int order = CompareWords(
                            store.Line(qsizetype(quint32(a))), store.Line(qsizetype(quint32(b))));
                        return order != 0 ? order < 0 : a < b;
                    });
                    for (qsizetype k = run + 2; k < rest; ++k) {
                        clock.Compared(done);
                        if (CompareWords(store.Line(line(k - 1)), store.Line(line(k))) == 0)
                            drop(line(k));
                    }
                }
                run = runEnd;
            }
            begin = end;
        }
    } catch (const Stopped &) {
        return false;
    }
    return true;
}

// Sets LineSignature::FirstOfClass on the first line of every class of lines equal under
// CompareWords, and clears it on the others, in parts on `threads` threads.
//
// Every thread catches what it throws, and all are joined whatever happens; what one of them
// threw is thrown again here afterwards (running out of memory: std::bad_alloc).
bool MarkFirstOfClass(const LineStore &store, LineSignature *s,
    const std::function<bool(double done)> &keepGoing, GroupingCounts *counts, int threads,
    const std::function<void(int part)> &partStarted)
{
    const qsizetype n = store.Count();
    if (n == 0)
        return true;
    // Each part reads every signature: worth it only for many lines.
    const int parts = n >= 64 * 1024 ? std::max(threads, 1) : 1;
    std::atomic<bool> stop{false};
    std::vector<qint64> comparisons(size_t(parts), 0);
    qint64 &first = counts ? counts->comparisons : comparisons[0];
    std::vector<char> done(size_t(parts), false);
    std::vector<std::exception_ptr> thrown(static_cast<size_t>(parts));
    std::vector<std::vector<quint32>> notFirst(static_cast<size_t>(parts));
    const auto run = [&](int part) noexcept {
        // Counted on the thread's own stack, not side by side with the other threads' counts.
        qint64 compared = 0;
        WorkClock clock(part == 0 ? &keepGoing : nullptr, stop, part == 0 ? first : compared);
        try {
            if (partStarted)
                partStarted(part);
            done[size_t(part)] = MarkPart(store, s, clock, part, parts, notFirst[size_t(part)]);
        } catch (...) {
            thrown[size_t(part)] = std::current_exception();
        }
        if (part > 0)
            comparisons[size_t(part)] = compared;
        if (!done[size_t(part)])
            stop = true;
    };
    std::vector<std::thread> helpers;
    int part = 1;
    try {
        helpers.reserve(size_t(parts - 1));
        for (; part < parts; ++part)
            helpers.emplace_back(run, part);
    } catch (const std::exception &) {
        // No more threads to be had (or no memory for one): this one groups the rest.
    }
    run(0);
    for (; part < parts; ++part)
        run(part);
    for (std::thread &helper : helpers)
        helper.join();
    if (counts) {
        for (size_t i = 1; i < comparisons.size(); ++i)
            counts->comparisons += comparisons[i];
    }
    for (const std::exception_ptr &exception : thrown) {
        if (exception)
            std::rethrow_exception(exception);
    }
    if (!std::all_of(done.begin(), done.end(), [](char ok) { return ok; }))
        return false;
    for (const std::vector<quint32> &lines : notFirst) {
        for (const quint32 line : lines)
            s[line].flags &= ~LineSignature::FirstOfClass;
    }
    return true;
}

} // namespace

LineStore LineStore::FromLines(const QStringList &lines)
{
    qsizetype units = 0;
    for (const QString &line : lines)
        units += line.size();
    LineStoreBuilder builder;
    builder.Reserve({{lines.size(), units}}, 0);
    LineWriter &writer = builder.Writer(0);
    for (const QString &line : lines) {
        QChar *start = writer.Room(0, line.size());
        std::copy(line.begin(), line.end(), start);
        writer.EndLine(line.size(), SignatureOf(line));
    }
    return *builder.Finish();
}

qsizetype LineStore::IndexOf(QStringView word) const
{
    // The first equal line starts its class, and equal words have equal signatures, so only
    // those lines are compared.
    const LineSignature wanted = SignatureOf(word);
    const LineSignature *signatures = m_signatures.constData();
    const auto equal = [&](qsizetype i) {
        const LineSignature &s = signatures[i];
        return s.SameText(wanted) && (s.flags & LineSignature::FirstOfClass)
            && CompareWords(Line(i), word) == 0;
    };
    const quint32 hash = wanted.hash;
    const qsizetype n = m_signatures.size();
    qsizetype i = 0;
    // Four hashes a step, with one branch: a loop with a branch a line ran at half the memory's
    // speed or at full speed depending on where it landed in the code.
    for (; i + 4 <= n; i += 4) {
        const bool any = (signatures[i].hash == hash) | (signatures[i + 1].hash == hash)
            | (signatures[i + 2].hash == hash) | (signatures[i + 3].hash == hash);
        if (any) {
            for (qsizetype j = i; j < i + 4; ++j) {
                if (equal(j))
                    return j;
            }
        }
    }
    for (; i < n; ++i) {
        if (equal(i))
            return i;
    }
    return -1;
}

void LineStore::AppendNew(QStringView line)
{
    Q_ASSERT(IndexOf(line) < 0);
    LineSignature signature = SignatureOf(line);
    signature.flags |= LineSignature::FirstOfClass;
    AppendWithSignature(line, signature);
}

void LineStore::AppendWithSignature(QStringView line, const LineSignature &signature)
{
    CheckAddressable(TextUnits() + line.size());
    m_starts.append(quint32(AppendText(line)));
    m_lengths.append(quint32(line.size()));
    m_signatures.append(signature);
}

qsizetype LineStore::AppendText(QStringView line)
{
    if (m_textShared && m_tailFrom == NoTail)
        m_tailFrom = m_text.size();
    QString &text = m_tailFrom == NoTail ? m_text : m_tail;
    const qsizetype start = m_tailFrom == NoTail ? text.size() : m_tailFrom + text.size();
    text.append(line);
    return start;
}

bool LineStore::FreeLastText(qsizetype start, qsizetype length)
{
    if (start >= m_tailFrom) {
        if (start - m_tailFrom + length != m_tail.size())
            return false;
        m_tail.truncate(start - m_tailFrom);
        return true;
    }
    if (m_textShared || m_tailFrom != NoTail || start + length != m_text.size())
        return false;
    m_text.truncate(start);
    return true;
}

LineText LineStore::ShareText()
{
    m_textShared = true;
    LineText text;
    text.m_text = m_text;
    text.m_tail = m_tail;
    text.m_tailFrom = m_tailFrom;
    return text;
}

void LineStore::Remove(qsizetype i)
{
    Q_ASSERT(i >= 0 && i < Count());
    const LineSignature removed = m_signatures.at(i);
    if (removed.flags & LineSignature::FirstOfClass) {
        // The next line equal to it, if any, now starts the class.
        for (qsizetype j = i + 1, n = Count(); j < n; ++j) {
            if (m_signatures.at(j).SameText(removed) && CompareWords(Line(j), Line(i)) == 0) {
                m_signatures[j].flags |= LineSignature::FirstOfClass;
                break;
            }
        }
    }
    const qsizetype start = m_starts.at(i);
    const qsizetype length = m_lengths.at(i);
    m_starts.removeAt(i);
    m_lengths.removeAt(i);
    m_signatures.removeAt(i);
    // Lines keep their text in line order, so the last line's text ends the buffer: its room is
    // free again. An empty line after another may start at the buffer's end, so only the last
    // line qualifies.
    if (i != Count() || !FreeLastText(start, length))
        m_garbage += length;
    if (m_signatures.isEmpty())
        *this = LineStore();
    else if (m_garbage > TextUnits() / 2)
        Compact();
}

void LineStore::Compact()
{
    QString text;
    text.reserve(TextUnits() - m_garbage + SpareUnits);
    for (qsizetype i = 0, n = Count(); i < n; ++i) {
        const QStringView line = Line(i);
        m_starts[i] = quint32(text.size());
        text.append(line);
    }
    // A fresh buffer that nobody else reads, with every line in it.
    m_text = std::move(text);
    m_tail = QString();
    m_tailFrom = NoTail;
    m_textShared = false;
    m_garbage = 0;
}

bool LineStoreBuilder::Reserve(
    const std::vector<Part> &parts, qsizetype slack, const std::function<bool()> &keepGoing)
{
    qsizetype lines = 0;
    qsizetype units = 0;
    qsizetype end = 0; // of the last part's text: no line starts or ends after it
    for (const Part &part : parts) {
        lines += part.lines;
        end = units + part.units;
        units += part.units + slack;
    }
    CheckAddressable(end);
    const auto stop = [&keepGoing] { return keepGoing && !keepGoing(); };
    QString &text = m_store.m_text;
    text.resize(units + SpareUnits); // uninitialised: the writers fill it
    if (!PrepareLargeBuffer(
            text.data(), size_t(text.size()) * sizeof(QChar), size_t(units) * sizeof(QChar), keepGoing))
        return false;
    // The lists are filled in place, so they take their full size now, a slice at a time.
    constexpr qsizetype slice = qsizetype(1) << 20;
    const auto size = [&](auto &list) {
        if (!ReserveLarge(list, lines + SpareLines, keepGoing))
            return false;
        for (qsizetype done = 0; done < lines;) {
            done = std::min(lines, done + slice);
            list.resize(done);
            if (stop())
                return false;
        }
        return true;
    };
    if (!size(m_store.m_starts) || !size(m_store.m_lengths) || !size(m_store.m_signatures))
        return false;

    m_writers.assign(parts.size(), LineWriter());
    qsizetype base = 0;
    qsizetype line = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        LineWriter &writer = m_writers[i];
        writer.m_text = text.data() + base;
        writer.m_base = base;
        writer.m_units = parts[i].units;
        writer.m_slack = slack;
        writer.m_starts = m_store.m_starts.data() + line;
        writer.m_lengths = m_store.m_lengths.data() + line;
        writer.m_signatures = m_store.m_signatures.data() + line;
        writer.m_lineCount = parts[i].lines;
        m_end = base + parts[i].units;
        base += parts[i].units + slack;
        line += parts[i].lines;
    }
    return true;
}

bool LineStoreBuilder::Full() const
{
    return std::all_of(
        m_writers.begin(), m_writers.end(), [](const LineWriter &writer) { return writer.Full(); });
}

std::optional<LineStore> LineStoreBuilder::Finish(const std::function<bool(double done)> &keepGoing,
    GroupingCounts *counts, int threads, const std::function<void(int part)> &partStarted)
{
    Q_ASSERT(Full());
    // The room after each part but the last stays between the parts' text, as garbage; the
    // room after the text is kept for later additions.
    m_store.m_text.resize(m_end);
    qsizetype units = 0;
    for (const LineWriter &writer : m_writers)
        units += writer.m_units;
    m_store.m_garbage = m_end - units;
    m_writers.clear();
    LineStore store = std::exchange(m_store, LineStore());
    if (!MarkFirstOfClass(store, store.m_signatures.data(), keepGoing, counts, threads, partStarted)
        || (keepGoing && !keepGoing(1)))
        return std::nullopt;
    return store;
}
