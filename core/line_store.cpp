#include "core/line_store.h"

#include "core/line_grouping.h"
#include "core/parallel.h"
#include "core/platform/large_buffer.h"
#include "core/slot_counts.h"
#include "core/words.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {

// Starts are 32-bit: more text than that is as good as no memory left.
void CheckAddressable(qsizetype units)
{
    if (units > qsizetype(std::numeric_limits<quint32>::max()))
        throw std::bad_alloc();
}

// Room left after a load, so that the first words added do not move a large buffer: an eighth
// more lines (or 4,096), untouched memory until words are added.
qsizetype SpareLines(qsizetype lines)
{
    return std::max<qsizetype>(4096, lines / 8);
}
constexpr qsizetype SpareUnits = 64 * 1024;

constexpr qsizetype WideRecordSize = 8;

// Makes sure one more entry fits without an allocation. QList::reserve(size() + 1) would
// allocate exactly that, copying the whole list at every add; append grows the list
// geometrically, and removing the entry again keeps its room.
template <typename T> void MakeRoomForOne(QList<T> &list)
{
    list.append(T{});
    list.removeLast();
}

} // namespace

LineView LineText::At(qsizetype start, qsizetype length, bool wide) const
{
    const char *text
        = start < m_tailFrom ? m_text.constData() + start : m_tail.constData() + (start - m_tailFrom);
    if (!wide)
        return LineView::Narrow(text, length);
    quint32 record[2];
    std::memcpy(record, text, sizeof record);
    return QStringView(m_wide).sliced(record[0], record[1]);
}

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

LineView LineStore::OddLine(qsizetype i) const
{
    const qsizetype start = m_starts[i];
    if (!IsWide(i))
        return LineView::Narrow(TextAt(start), Length(i));
    WideRecord record;
    std::memcpy(&record, TextAt(start), sizeof record);
    return QStringView(m_wide).sliced(record.start, record.length);
}

qsizetype LineStore::Length(qsizetype i) const
{
    if (m_signatures[i].Has(LineSignature::Noted))
        return NotedLength(m_starts[i]);
    return qsizetype(m_starts[i + 1]) - qsizetype(m_starts[i]);
}

qsizetype LineStore::NotedLength(qsizetype start) const
{
    const auto note = std::lower_bound(
        m_notes.begin(), m_notes.end(), quint32(start), [](const Note &n, quint32 s) { return n.start < s; });
    Q_ASSERT(note != m_notes.end() && note->start == start);
    return note->length;
}

void LineStore::SetNote(qsizetype i, qsizetype length)
{
    if (m_signatures[i].Has(LineSignature::Noted))
        return;
    const quint32 start = m_starts[i];
    const auto at = std::lower_bound(
        m_notes.begin(), m_notes.end(), start, [](const Note &n, quint32 s) { return n.start < s; });
    m_notes.insert(at, Note{start, quint32(length)});
    m_signatures[i].bits |= LineSignature::Noted;
}

void LineStore::DropNote(qsizetype i)
{
    if (!m_signatures[i].Has(LineSignature::Noted))
        return;
    const quint32 start = m_starts[i];
    const auto at = std::lower_bound(
        m_notes.begin(), m_notes.end(), start, [](const Note &n, quint32 s) { return n.start < s; });
    Q_ASSERT(at != m_notes.end() && at->start == start);
    m_notes.erase(at);
    m_signatures[i].bits &= ~LineSignature::Noted;
}

qsizetype LineStore::IndexOf(QStringView word) const
{
    // The first equal line starts its class, and equal words have equal signatures, so only
    // those lines are compared.
    const LineSignature wanted = SignatureOf(word);
    const LineSignature *signatures = m_signatures.constData();
    const auto equal = [&](qsizetype i) {
        const LineSignature &s = signatures[i];
        return s.SameText(wanted) && s.Has(LineSignature::FirstOfClass) && CompareWords(Line(i), word) == 0;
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
    signature.bits |= LineSignature::FirstOfClass;
    AppendWithSignature(line, signature);
}

char *LineStore::TextRoom(qsizetype length)
{
    if (m_textShared && m_tailFrom == NoTail)
        m_tailFrom = m_text.size();
    QByteArray &text = m_tailFrom == NoTail ? m_text : m_tail;
    const qsizetype base = m_tailFrom == NoTail ? 0 : m_tailFrom;
    const qsizetype start = base + text.size();
    CheckAddressable(start + length);
    const qsizetype n = Count();
    if (n > 0 && qsizetype(m_starts[n]) != start) {
        // Garbage lies between the last line's text and the new one's.
        SetNote(n - 1, Length(n - 1));
        m_starts[n] = quint32(start);
    }
    text.resize(text.size() + length);
    return text.data() + text.size() - length;
}

void LineStore::AppendWithSignature(QStringView line, LineSignature signature)
{
    const NarrowCode &code = Narrow();
    const bool narrow
        = std::all_of(line.begin(), line.end(), [&](QChar c) { return code.Byte(c.unicode()) >= 0; });
    if (m_starts.isEmpty())
        m_starts.append(quint32(m_tailFrom == NoTail ? m_text.size() : m_tailFrom + m_tail.size()));
    // Room for the two entries first, so that a failed allocation leaves the store as it was.
    MakeRoomForOne(m_starts);
    MakeRoomForOne(m_signatures);
    if (narrow) {
        EncodeNarrow(line, TextRoom(line.size()));
    } else {
        CheckAddressable(m_wide.size() + line.size());
        const WideRecord record{quint32(m_wide.size()), quint32(line.size())};
        char *room = TextRoom(WideRecordSize);
        std::memcpy(room, &record, sizeof record);
        m_wide.append(line);
        signature.bits |= LineSignature::Wide;
        ++m_wideLines;
    }
    const qsizetype end = m_tailFrom == NoTail ? m_text.size() : m_tailFrom + m_tail.size();
    m_starts.append(quint32(end));
    m_signatures.append(signature);
}

LineText LineStore::ShareText()
{
    m_textShared = true;
    LineText text;
    text.m_text = m_text;
    text.m_tail = m_tail;
    text.m_tailFrom = m_tailFrom;
    text.m_wide = m_wide;
    return text;
}

void LineStore::Remove(qsizetype i)
{
    Q_ASSERT(i >= 0 && i < Count());
    const LineSignature removed = m_signatures.at(i);
    if (removed.Has(LineSignature::FirstOfClass)) {
        // The next line equal to it, if any, now starts the class.
        const LineView line = Line(i);
        for (qsizetype j = i + 1, n = Count(); j < n; ++j) {
            if (m_signatures.at(j).SameText(removed) && CompareWords(Line(j), line) == 0) {
                m_signatures[j].bits |= LineSignature::FirstOfClass;
                break;
            }
        }
    }
    if (removed.Has(LineSignature::Wide)) {
        WideRecord record;
        std::memcpy(&record, TextAt(m_starts[i]), sizeof record);
        m_wideGarbage += record.length;
        --m_wideLines;
    }
    const qsizetype length = Length(i);
    DropNote(i);
    m_garbage += length;
    const qsizetype n = Count();
    if (n == 1) {
        *this = LineStore();
        return;
    }
    if (i == n - 1) {
        // The line before now ends the text, where its own text ends; the room after it is free
        // again unless someone else reads it.
        const qsizetype end = m_starts[i - 1] + Length(i - 1);
        DropNote(i - 1);
        m_starts.removeLast();
        m_starts[i] = quint32(end);
        QByteArray &text = m_tailFrom == NoTail ? m_text : m_tail;
        const qsizetype base = m_tailFrom == NoTail ? 0 : m_tailFrom;
        if ((m_tailFrom != NoTail || !m_textShared) && end >= base) {
            m_garbage -= text.size() - (end - base);
            text.truncate(end - base);
        }
    } else {
        // The line before keeps its length apart when the next start is no longer its end.
        if (i > 0 && qsizetype(m_starts[i + 1]) != m_starts[i - 1] + Length(i - 1))
            SetNote(i - 1, Length(i - 1));
        m_starts.removeAt(i);
    }
    m_signatures.removeAt(i);
    if (m_garbage > TextUnits() / 2 || m_wideGarbage > m_wide.size() / 2)
        Compact();
}

void LineStore::Compact()
{
    const qsizetype n = Count();
    QByteArray text;
    QString wide;
    text.reserve(TextUnits() - m_garbage + SpareUnits);
    wide.reserve(m_wide.size() - m_wideGarbage);
    for (qsizetype i = 0; i < n; ++i) {
        const LineView line = Line(i);
        m_starts[i] = quint32(text.size());
        if (line.IsNarrow()) {
            text.append(reinterpret_cast<const char *>(line.Bytes()), line.size());
        } else {
            const WideRecord record{quint32(wide.size()), quint32(line.size())};
            text.append(reinterpret_cast<const char *>(&record), sizeof record);
            wide.append(line.Units());
        }
        m_signatures[i].bits &= ~LineSignature::Noted;
    }
    m_starts[n] = quint32(text.size());
    // Fresh buffers that nobody else reads, with every line in them.
    m_text = std::move(text);
    m_tail = QByteArray();
    m_tailFrom = NoTail;
    m_textShared = false;
    m_wide = std::move(wide);
    m_notes.clear();
    m_garbage = 0;
    m_wideGarbage = 0;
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
    CheckAddressable(units);
    QByteArray &text = m_store.m_text;
    text.resize(units + SpareUnits); // uninitialised: the writers fill it
    m_store.m_starts.reserve(lines + 1 + SpareLines(lines));
    m_store.m_signatures.reserve(lines + SpareLines(lines));
    const std::vector<LargeBuffer> buffers{
        {text.data(), size_t(text.size()), size_t(units)},
        {m_store.m_starts.data(), size_t(m_store.m_starts.capacity()) * sizeof(quint32),
            size_t(lines + 1) * sizeof(quint32)},
        {m_store.m_signatures.data(), size_t(m_store.m_signatures.capacity()) * sizeof(LineSignature),
            size_t(lines) * sizeof(LineSignature)},
    };
    if ((keepGoing && !keepGoing(0)) || !PrepareLargeBuffers(buffers, threads, keepGoing))
        return false;
    // The lists are filled in place, so they take their full size now.
    m_store.m_starts.resize(lines + 1);
    m_store.m_signatures.resize(lines);

    // The slot counts of the grouping's first step, one table for each part.
    m_slots.clear();
    const int bits = SlotBits(lines, int(parts.size()));
    for (size_t i = 0; i < parts.size(); ++i) {
        m_slots.push_back(
            std::make_unique<SlotCounts>(bits, [&](double) { return !keepGoing || keepGoing(1); }));
        if (m_slots.back()->Stopped())
            return false;
    }

    m_writers.assign(parts.size(), LineWriter());
    qsizetype base = 0;
    qsizetype line = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        LineWriter &writer = m_writers[i];
        writer.m_slots = m_slots[i].get();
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
        m_seen += m_slots->Add(m_pending[size_t(m_counted++ % Pending)]);
}

void LineWriter::CountPending()
{
    if (!m_slots)
        return;
    for (; m_counted < m_lines; ++m_counted)
        m_seen += m_slots->Add(m_pending[size_t(m_counted % Pending)]);
}

qsizetype LineStoreBuilder::SharedEstimate() const
{
    // A line found in a slot another line had before shares it, and so does (at least) that
    // line; lines of a word repeated in several parts are missed. Half as many again as found
    // comes close for lists of different words and for lists of repeats. Before the end, the
    // share found so far stands for every line.
    qsizetype seen = 0;
    qsizetype counted = 0;
    qsizetype lines = 0;
    for (const LineWriter &writer : m_writers) {
        seen += std::atomic_ref<qsizetype>(writer.m_seenShown).load(std::memory_order_relaxed);
        counted += std::atomic_ref<qsizetype>(writer.m_linesShown).load(std::memory_order_relaxed);
        lines += writer.m_lineCount;
    }
    const qsizetype found = counted > 0 ? qsizetype(double(seen) * double(lines) / double(counted)) : 0;
    return std::min(lines, found + found / 2);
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
    std::vector<std::unique_ptr<SlotCounts>> counted = std::move(m_slots);
    LineStore store = std::exchange(m_store, LineStore());
    if (store.m_signatures.isEmpty())
        return LineStore();
    store.m_starts.last() = quint32(m_end);
    if (m_everyHash) {
        for (LineSignature &signature : store.m_signatures)
            signature.hash = *m_everyHash;
        counted.clear(); // counted for other hashes
    }
    if (!MarkFirstOfClass(
            store, store.m_signatures.data(), keepGoing, counts, threads, std::move(counted), partStarted)
        || (keepGoing && !keepGoing(1)))
        return std::nullopt;
    return store;
}
