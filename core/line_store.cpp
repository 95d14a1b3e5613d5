#include "core/line_store.h"

#include "core/words.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {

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

void LineStore::CheckAddressable(qsizetype units)
{
    if (units > qsizetype(std::numeric_limits<quint32>::max()))
        throw std::bad_alloc();
}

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
