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
    // The lines, grouped into classes (defined with the builder, line_store_builder.cpp).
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
    // Room left after the text of a load or a compaction for words added later.
    static constexpr qsizetype SpareUnits = 64 * 1024;
    // Starts are 32-bit: more text than that is as good as no memory left (std::bad_alloc).
    static void CheckAddressable(qsizetype units);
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

// The most bytes of text a store holds: starts are 32-bit.
inline constexpr qint64 LineStoreMaxUnits = std::numeric_limits<quint32>::max();
// The most lines a store holds: a view numbers its rows with an int.
inline constexpr qint64 LineStoreMaxLines = std::numeric_limits<int>::max();
