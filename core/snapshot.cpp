#include "snapshot.h"

#include "words.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <vector>

int LetterBit(char16_t folded)
{
    if (folded >= u'а' && folded <= u'я')
        return folded - u'а';
    if (folded == u'ё')
        return 32;
    if (folded >= u'a' && folded <= u'z')
        return 33 + (folded - u'a');
    return OtherUnitBit;
}

UnitClasses::UnitClasses()
{
    for (char16_t u = 0; u < TableSize; ++u)
        m_table[u] = Compute(u);
}

UnitClasses::Class UnitClasses::Compute(char16_t unit)
{
    const char16_t folded = FoldUnit(unit);
    return {folded, quint8(LetterBit(folded))};
}

const UnitClasses &ClassesOfUnits()
{
    static const UnitClasses classes;
    return classes;
}

LineSignature SignatureOf(QStringView line)
{
    const UnitClasses &classes = ClassesOfUnits();
    SignatureBuilder builder;
    for (QChar c : line) {
        const UnitClasses::Class unit = classes(c.unicode());
        builder.Add(unit.folded, unit.bit);
    }
    return builder.Take();
}

namespace {

// Two bits for each of 2^bits hash slots: whether one line had a hash of that
// slot, and whether two did. Both bits of a slot share a cache line.
class SlotCounts
{
public:
    explicit SlotCounts(int bits)
        : m_shift(32 - bits),
          m_words(new quint64[2 * ((size_t(1) << bits) / 64 + 1)]())
    { }

    void Add(quint32 hash)
    {
        const quint32 at = Slot(hash);
        quint64 *pair = &m_words[2 * (at >> 6)];
        const quint64 bit = quint64(1) << (at & 63);
        pair[1] |= pair[0] & bit;
        pair[0] |= bit;
    }

    bool Shared(quint32 hash) const
    {
        const quint32 at = Slot(hash);
        return m_words[2 * (at >> 6) + 1] >> (at & 63) & 1;
    }

private:
    quint32 Slot(quint32 hash) const { return (hash * 0x9e3779b1u) >> m_shift; }

    int m_shift;
    std::unique_ptr<quint64[]> m_words;
};

} // namespace

void MarkFirstOfClass(const QStringList &lines, QList<LineSignature> &signatures)
{
    Q_ASSERT(lines.size() == signatures.size());
    const qsizetype n = signatures.size();
    if (n == 0)
        return;
    LineSignature *s = signatures.data();

    // A line whose hash slot no other line has starts a class. A few
    // megabytes of bits settle most lines that way; only the lines of shared
    // slots go through the exact table below.
    SlotCounts counts(std::clamp(int(std::bit_width(quint64(n))) + 3, 10, 26));
    qsizetype shared = 0;
    for (qsizetype i = 0; i < n; ++i)
        counts.Add(s[i].hash);
    for (qsizetype i = 0; i < n; ++i) {
        s[i].flags |= LineSignature::FirstOfClass;
        shared += counts.Shared(s[i].hash);
    }
    if (shared == 0)
        return;

    // The first line of each class among those, found in line order, in an
    // open-addressed table that keeps the hash beside the line, so that a
    // probe reads no signature. At most 60 % full.
    struct Slot
    {
        quint32 hash;
        qint32 line; // -1: empty
    };
    const int tableBits = std::min(int(std::bit_width(quint64(shared * 5 / 3))), 31);
    const quint32 tableMask = (quint32(1) << tableBits) - 1;
    std::vector<Slot> table(size_t(tableMask) + 1, Slot{0, -1});
    for (qsizetype i = 0; i < n; ++i) {
        const quint32 hash = s[i].hash;
        if (!counts.Shared(hash))
            continue;
        for (quint32 at = (hash * 0x85ebca6bu) >> (32 - tableBits);; at = (at + 1) & tableMask) {
            Slot &slot = table[at];
            if (slot.line < 0) {
                slot = {hash, qint32(i)};
                break;
            }
            // Equal hashes are almost always equal lines: straight to the text.
            if (slot.hash == hash && CompareWords(lines[slot.line], lines[i]) == 0) {
                s[i].flags &= ~LineSignature::FirstOfClass;
                break;
            }
        }
    }
}

DictionarySnapshot DictionarySnapshot::FromLines(const QStringList &lines)
{
    DictionarySnapshot snapshot;
    snapshot.lines = lines;
    snapshot.signatures.reserve(lines.size());
    for (const QString &line : lines)
        snapshot.signatures.append(SignatureOf(line));
    MarkFirstOfClass(snapshot.lines, snapshot.signatures);
    return snapshot;
}
