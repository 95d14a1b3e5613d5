#pragma once

#include "signature.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <limits>
#include <optional>

// The text of a store's lines, kept apart from the store: it stays as it was whatever later
// happens to the store, and costs nothing while the store writes nothing (see ShareText).
class LineText
{
public:
    // The text of a line that started at `start` with `length` units in the store.
    QStringView At(qsizetype start, qsizetype length) const
    {
        return start < m_tailFrom ? QStringView(m_text).sliced(start, length)
                                  : QStringView(m_tail).sliced(start - m_tailFrom, length);
    }

private:
    friend class LineStore;

    QString m_text;
    QString m_tail;
    qsizetype m_tailFrom = std::numeric_limits<qsizetype>::max();
};

// The dictionary's lines packed together: one UTF-16 buffer for all the text, and per line its
// start, its length and its LineSignature. A million lines are four allocations rather than a
// million, and a copy shares all four.
//
// Appending writes after the text; removing a line leaves its text behind as garbage, which is
// squeezed out once it is more than half of the buffer.
class LineStore
{
public:
    LineStore() = default;
    static LineStore FromLines(const QStringList &lines);

    qsizetype Count() const { return m_signatures.size(); }
    bool IsEmpty() const { return m_signatures.isEmpty(); }
    QStringView Line(qsizetype i) const { return TextAt(m_starts[i], m_lengths[i]); }
    // Where line i's text starts, for LineText::At.
    qsizetype Start(qsizetype i) const { return m_starts[i]; }
    const LineSignature &Signature(qsizetype i) const { return m_signatures[i]; }
    const LineSignature *Signatures() const { return m_signatures.constData(); }

    // Index of the first line equal to `word` under CompareWords, or -1.
    qsizetype IndexOf(QStringView word) const;

    void Append(QStringView line);
    void Remove(qsizetype i);

    // The lines' text, shared. From then on the store writes nothing into that text: lines added
    // later go to a text buffer of their own (until the next compaction), so that neither this
    // store nor the holder of the text has to copy it.
    LineText ShareText();

    // Units of text held, garbage included; the garbage alone.
    qsizetype TextUnits() const { return m_text.size() + m_tail.size(); }
    qsizetype GarbageUnits() const { return m_garbage; }

private:
    friend class LineStoreBuilder;

    static constexpr qsizetype NoTail = std::numeric_limits<qsizetype>::max();

    void Compact();
    QStringView TextAt(qsizetype start, qsizetype length) const
    {
        return start < m_tailFrom ? QStringView(m_text).sliced(start, length)
                                  : QStringView(m_tail).sliced(start - m_tailFrom, length);
    }
    // Appends a line's text where nobody else reads; returns its start.
    qsizetype AppendText(QStringView line);
    // The text of the removed last line becomes room again, unless someone else reads it.
    bool FreeLastText(qsizetype start, qsizetype length);

    QString m_text;
    QString m_tail; // lines added after m_text was shared; empty when m_tailFrom is NoTail
    qsizetype m_tailFrom = NoTail; // lines starting here or later are in m_tail
    bool m_textShared = false;
    QList<quint32> m_starts;
    QList<quint32> m_lengths;
    QList<LineSignature> m_signatures; // the classes marked
    qsizetype m_garbage = 0;
};

// Fills a store line by line with no allocation per line: the reader writes each line's units
// straight into the text buffer, then ends the line with its signature.
class LineStoreBuilder
{
public:
    // Sizes every buffer once for about `lines` lines of `units` units in all, with some room
    // left for lines added later. Growing past that works too, at the cost of a copy.
    void Reserve(qsizetype lines, qsizetype units);

    // Makes room for `more` units after the `written` units of the current line, and returns
    // where the line starts (the buffer may have moved).
    QChar *Room(qsizetype written, qsizetype more);
    // The current line ends after `length` units; `signature` summarises it.
    void EndLine(qsizetype length, const LineSignature &signature);

    qsizetype Count() const { return m_store.m_signatures.size(); }

    // The store, with the lines equal as words grouped into classes; nothing when `keepGoing`,
    // told now and then how much of that is done (0 to 1), says to stop.
    std::optional<LineStore> Finish(const std::function<bool(double done)> &keepGoing = {});

private:
    LineStore m_store;
    qsizetype m_used = 0; // units of m_store.m_text in use; the rest is room
};
