#include "line_store.h"

#include "large_buffer.h"
#include "words.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <memory>
#include <new>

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

template <typename T> void ReserveLarge(QList<T> &list, qsizetype count)
{
    list.reserve(count);
    PrepareLargeBuffer(list.data(), size_t(list.capacity()) * sizeof(T), size_t(count) * sizeof(T));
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
    void Prefetch(quint32 hash) const
    {
#if defined(__GNUC__)
        __builtin_prefetch(&m_words[2 * (Slot(hash) >> 6)]);
#else
        Q_UNUSED(hash);
#endif
    }

    bool Shared(quint32 hash) const
    {
        const quint32 at = Slot(hash);
        return m_words[2 * (at >> 6) + 1] >> (at & 63) & 1;
    }

private:
    quint32 Slot(quint32 hash) const
    {
        return (hash * 0x9e3779b1u) >> m_shift;
    }

    int m_shift;
    size_t m_size;
    std::unique_ptr<quint64[]> m_words;
};

// Sets LineSignature::FirstOfClass on the first line of every class of lines equal under
// CompareWords, and clears it on the others. No string per line: lines are keyed by hash and
// only lines of equal hashes have their text compared.
bool MarkFirstOfClass(
    const LineStore &store, LineSignature *s, const std::function<bool(double done)> &keepGoing)
{
    const qsizetype n = store.Count();
    if (n == 0)
        return true;
    // Asked every 64 Ki lines of each of the three passes: a few milliseconds apart at most.
    const auto stopAt = [&keepGoing, n](int pass, qsizetype i) {
        return i % 65536 == 0 && keepGoing && !keepGoing((double(pass) + double(i) / double(n)) / 3);
    };

    // A line whose hash slot no other line has starts a class. A few megabytes of bits settle
    // most lines that way; only the lines of shared slots go through the exact table below.
    SlotCounts counts(std::clamp(int(std::bit_width(quint64(n))) + 3, 10, 26));
    constexpr qsizetype ahead = 16;
    const auto prefetch = [&](qsizetype i) {
        if (i + ahead < n)
            counts.Prefetch(s[i + ahead].hash);
    };
    qsizetype shared = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (stopAt(0, i))
            return false;
        prefetch(i);
        counts.Add(s[i].hash);
    }
    for (qsizetype i = 0; i < n; ++i) {
        if (stopAt(1, i))
            return false;
        prefetch(i);
        s[i].flags |= LineSignature::FirstOfClass;
        shared += counts.Shared(s[i].hash);
    }
    if (shared == 0)
        return true;

    // The first line of each class among those, found in line order, in an open-addressed
    // table that keeps the hash beside the line, so that a probe reads no signature. At most
    // 60 % full.
    struct Slot
    {
        quint32 hash;
        qint32 line; // -1: empty
    };
    const int tableBits = std::min(int(std::bit_width(quint64(shared * 5 / 3))), 31);
    const quint32 tableMask = (quint32(1) << tableBits) - 1;
    const size_t tableSize = size_t(tableMask) + 1;
    std::unique_ptr<Slot[]> table(new Slot[tableSize]);
    PrepareLargeBuffer(table.get(), tableSize * sizeof(Slot), tableSize * sizeof(Slot));
    std::fill_n(table.get(), tableSize, Slot{0, -1});
    const auto at = [&](quint32 hash) { return (hash * 0x85ebca6bu) >> (32 - tableBits); };
    for (qsizetype i = 0; i < n; ++i) {
        if (stopAt(2, i))
            return false;
        // Two steps ahead: the bits of a later line, then the table slot of a nearer one.
        prefetch(i);
        if (i + ahead / 2 < n && counts.Shared(s[i + ahead / 2].hash)) {
#if defined(__GNUC__)
            __builtin_prefetch(&table[at(s[i + ahead / 2].hash)]);
#endif
        }
        const quint32 hash = s[i].hash;
        if (!counts.Shared(hash))
            continue;
        for (quint32 slotAt = at(hash);; slotAt = (slotAt + 1) & tableMask) {
            Slot &slot = table[slotAt];
            if (slot.line < 0) {
                slot = {hash, qint32(i)};
                break;
            }
            // Equal hashes are almost always equal lines: straight to the text.
            if (slot.hash == hash && CompareWords(store.Line(slot.line), store.Line(i)) == 0) {
                s[i].flags &= ~LineSignature::FirstOfClass;
                break;
            }
        }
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
    builder.Reserve(lines.size(), units);
    for (const QString &line : lines) {
        QChar *start = builder.Room(0, line.size());
        std::copy(line.begin(), line.end(), start);
        builder.EndLine(line.size(), SignatureOf(line));
    }
    return *builder.Finish();
}

qsizetype LineStore::IndexOf(QStringView word) const
{
    // The first equal line starts its class, and equal words have equal signatures, so only
    // those lines are compared.
    const LineSignature wanted = SignatureOf(word);
    const LineSignature *signatures = m_signatures.constData();
    for (qsizetype i = 0, n = m_signatures.size(); i < n; ++i) {
        const LineSignature &s = signatures[i];
        if (s.SameText(wanted) && (s.flags & LineSignature::FirstOfClass) && CompareWords(Line(i), word) == 0)
            return i;
    }
    return -1;
}

void LineStore::Append(QStringView line)
{
    CheckAddressable(TextUnits() + line.size());
    LineSignature signature = SignatureOf(line);
    if (IndexOf(line) < 0)
        signature.flags |= LineSignature::FirstOfClass;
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

void LineStoreBuilder::Reserve(qsizetype lines, qsizetype units)
{
    CheckAddressable(units);
    QString &text = m_store.m_text;
    text.resize(m_used + units + SpareUnits);
    PrepareLargeBuffer(
        text.data(), size_t(text.size()) * sizeof(QChar), size_t(m_used + units) * sizeof(QChar));
    const qsizetype count = Count() + lines + SpareLines;
    ReserveLarge(m_store.m_starts, count);
    ReserveLarge(m_store.m_lengths, count);
    ReserveLarge(m_store.m_signatures, count);
}

QChar *LineStoreBuilder::Room(qsizetype written, qsizetype more)
{
    QString &text = m_store.m_text;
    const qsizetype needed = m_used + written + more;
    if (needed > text.size()) {
        CheckAddressable(needed);
        text.resize(std::max(needed, text.size() + text.size() / 2));
    }
    return text.data() + m_used;
}

void LineStoreBuilder::EndLine(qsizetype length, const LineSignature &signature)
{
    Q_ASSERT(m_used + length <= m_store.m_text.size());
    m_store.m_starts.append(quint32(m_used));
    m_store.m_lengths.append(quint32(length));
    m_store.m_signatures.append(signature);
    m_used += length;
}

std::optional<LineStore> LineStoreBuilder::Finish(const std::function<bool(double done)> &keepGoing)
{
    m_store.m_text.resize(m_used); // keeps the room after it for later additions
    m_used = 0;
    LineStore store = std::exchange(m_store, LineStore());
    if (!MarkFirstOfClass(store, store.m_signatures.data(), keepGoing) || (keepGoing && !keepGoing(1)))
        return std::nullopt;
    return store;
}
