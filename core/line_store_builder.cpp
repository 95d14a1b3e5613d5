#include "core/line_store_builder.h"

#include "core/line_grouping.h"
#include "core/platform/large_buffer.h"
#include "core/slot_counts.h"

#include <algorithm>
#include <utility>

namespace {

// Room left after a load, so that the first words added do not move a large buffer: an eighth
// more lines (or 4,096), untouched memory until words are added.
qsizetype SpareLines(qsizetype lines)
{
    return std::max<qsizetype>(4096, lines / 8);
}

} // namespace

LineStore LineStore::FromLines(const QStringList &lines)
{
    LineStore store;
    store.m_signatures.reserve(lines.size());
    store.m_starts.reserve(lines.size() + 1);
    for (const QString &line : lines)
        store.AppendWithSignature(line, SignatureOf(line));
    if (!MarkFirstOfClass(store, store.m_signatures.data(), {}, nullptr, 1))
        return {};
    return store;
}

bool LineStoreBuilder::Reserve(
    const std::vector<Part> &parts, const std::function<bool(double done)> &keepGoing, int threads)
{
    qsizetype lines = 0;
    qsizetype units = 0;
    for (const Part &part : parts) {
        lines += part.lines;
        units += part.units;
    }
    LineStore::CheckAddressable(units);
    QByteArray &text = m_store.m_text;
    text.resize(units + LineStore::SpareUnits); // uninitialised: the writers fill it
    m_store.m_starts.reserve(lines + 1 + SpareLines(lines));
    m_store.m_signatures.reserve(lines + SpareLines(lines));
    // The grouping's room, holding the slot tables first.
    const int bits = SlotBits(lines, int(parts.size()));
    const size_t tableWords = SlotCounts::Words(bits);
    m_slots = CountedSlots{
        Scratch<quint64>(std::max(GroupingRoomWords(lines, threads), tableWords * parts.size())), {}};
    const std::vector<LargeBuffer> buffers{
        {text.data(), size_t(text.size()), size_t(units)},
        m_slots.room.Buffer(),
        {m_store.m_starts.data(), size_t(m_store.m_starts.capacity()) * sizeof(quint32),
            size_t(lines + 1) * sizeof(quint32)},
        {m_store.m_signatures.data(), size_t(m_store.m_signatures.capacity()) * sizeof(LineSignature),
            size_t(lines) * sizeof(LineSignature)},
    };
    // How far: the bytes faulted in, of the buffers, then the lists' bytes as they take their
    // size, then the slot counts' tables as they are zeroed.
    const double tableBytes = double(tableWords * sizeof(quint64));
    const double listBytes = double(lines) * double(sizeof(quint32) + sizeof(LineSignature));
    const double bufferBytes = double(units) + listBytes + double(m_slots.room.Buffer().used);
    const double allBytes = std::max(1.0, bufferBytes + listBytes + tableBytes * double(parts.size()));
    const auto going = [&](double bytes) { return !keepGoing || keepGoing(bytes / allBytes); };
    if (!going(0)
        || !PrepareLargeBuffers(buffers, threads, [&](double done) { return going(done * bufferBytes); }))
        return false;
    // The lists are filled in place, so they take their full size now. Qt zeroes what a list
    // grows by: a slice at a time, asking between, as that is a write over all their memory.
    constexpr qsizetype slice = 1 << 20;
    for (qsizetype size = 0; size < lines + 1;) {
        size = std::min(size + slice, lines + 1);
        m_store.m_starts.resize(size);
        m_store.m_signatures.resize(std::min(size, lines));
        if (!going(bufferBytes + double(size) / double(lines + 1) * listBytes))
            return false;
    }

    // The slot counts of the grouping's first step, one table for each part.
    const double listed = bufferBytes + listBytes;
    for (size_t i = 0; i < parts.size(); ++i) {
        m_slots.tables.push_back(std::make_unique<SlotCounts>(bits, m_slots.room.Data() + i * tableWords));
        if (!going(listed + double(i + 1) * tableBytes))
            return false;
    }

    m_writers.assign(parts.size(), LineWriter());
    qsizetype base = 0;
    qsizetype line = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        LineWriter &writer = m_writers[i];
        writer.m_slots = m_slots.tables[i].get();
        writer.m_text = text.data() + base;
        writer.m_base = base;
        writer.m_units = parts[i].units;
        writer.m_starts = m_store.m_starts.data() + line;
        writer.m_signatures = m_store.m_signatures.data() + line;
        writer.m_lineCount = parts[i].lines;
        base += parts[i].units;
        line += parts[i].lines;
    }
    m_end = base;
    return true;
}

void LineWriter::CountHash(quint32 hash)
{
    if (!m_slots)
        return;
    const qsizetype lines = m_lines + 1;
    m_slots->Prefetch(hash);
    m_pending[size_t(m_lines % Pending)] = hash;
    if (lines - m_counted > Pending - 1)
        m_slots->Add(m_pending[size_t(m_counted++ % Pending)]);
}

void LineWriter::CountPending()
{
    if (!m_slots)
        return;
    for (; m_counted < m_lines; ++m_counted)
        m_slots->Add(m_pending[size_t(m_counted % Pending)]);
}

LineStoreBuilder::LineStoreBuilder() = default;
LineStoreBuilder::~LineStoreBuilder() = default;

bool LineStoreBuilder::Full() const
{
    return std::all_of(
        m_writers.begin(), m_writers.end(), [](const LineWriter &writer) { return writer.Full(); });
}

std::optional<LineStore> LineStoreBuilder::Finish(const std::function<bool(double done)> &keepGoing,
    GroupingCounts *counts, int threads, const std::function<void(int part)> &partStarted)
{
    Q_ASSERT(Full());
    for (LineWriter &writer : m_writers)
        writer.CountPending();
    // The room after the text is kept for later additions.
    m_store.m_text.resize(m_end);
    m_writers.clear();
    CountedSlots counted = std::exchange(m_slots, CountedSlots());
    LineStore store = std::exchange(m_store, LineStore());
    if (store.m_signatures.isEmpty())
        return LineStore();
    store.m_starts.last() = quint32(m_end);
    if (m_everyHash) {
        for (LineSignature &signature : store.m_signatures)
            signature.hash = *m_everyHash;
        counted.tables.clear(); // counted for other hashes
    }
    if (!MarkFirstOfClass(
            store, store.m_signatures.data(), keepGoing, counts, threads, std::move(counted), partStarted)
        || (keepGoing && !keepGoing(1)))
        return std::nullopt;
    return store;
}
