#include "signature.h"

#include "line_view.h"
#include "narrow_code.h"
#include "words.h"

#include <QRandomGenerator>

#include <algorithm>
#include <bit>

quint64 HashKey()
{
    // Any point but the two that make every polynomial of one degree constant.
    static const quint64 key = 2 + QRandomGenerator::system()->bounded(quint64((quint64(1) << 61) - 4));
    return key;
}

void LineHasher::AddUnit(char16_t folded)
{
    Add(NarrowCode::NoCharacter);
    Add(uchar(folded & 0xFF));
    Add(uchar(folded >> 8));
}

quint32 LineHasher::Take()
{
    if (m_shift > 0)
        AddChunk();
    quint64 hash = MulMod(m_hash, m_key) + m_count;
    hash = hash >= Prime ? hash - Prime : hash;
    m_hash = 0;
    m_count = 0;
    return quint32(hash);
}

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

namespace {

// The signature's bit of a folded unit: the Russian letters each their own, the rest one.
int SignatureBit(char16_t folded)
{
    return std::min(LetterBit(folded), int(LineSignature::OtherBit));
}

// Set in a unit's mask when the code page lacks its folded unit: the hash takes it apart.
constexpr quint64 EscapedBit = quint64(1) << 63;

// What a byte of the code page is to a signature, worked out once.
class ByteClasses
{
public:
    struct Class
    {
        quint64 mask; // the unit's bit in Letters(), and EscapedBit
        quint8 bit;
        quint8 folded; // the byte of the folded unit, for the hash
        quint8 rank;
    };

    ByteClasses()
    {
        const NarrowCode &code = Narrow();
        for (int b = 0; b < 256; ++b) {
            const char16_t folded = code.Folded(uchar(b));
            const int foldedByte = code.Byte(folded);
            Class &c = m_classes[size_t(b)];
            c.bit = quint8(SignatureBit(folded));
            c.mask = (quint64(1) << c.bit) | (foldedByte < 0 ? EscapedBit : 0);
            c.folded = quint8(foldedByte < 0 ? NarrowCode::NoCharacter : foldedByte);
            c.rank = quint8(LineSignature::RankOf(folded));
        }
    }
    const Class &operator[](uchar byte) const { return m_classes[byte]; }

private:
    std::array<Class, 256> m_classes{};
};

const ByteClasses &ClassesOfBytes()
{
    static const ByteClasses classes;
    return classes;
}

// Which letters occur once, twice and three times or more, unit by unit.
struct Occurrences
{
    quint64 once = 0;
    quint64 twice = 0;
    quint64 thrice = 0;

    void Add(quint64 mask)
    {
        thrice |= twice & mask;
        twice |= once & mask;
        once |= mask;
    }
};

// The signature from what a pass over the line found; `counts(bits)` counts the units of each
// Russian letter in `bits` when some occurs three times or more.
template <typename Counts>
LineSignature Finish(const Occurrences &seen, int first, int second, quint32 hash, Counts counts)
{
    LineSignature s;
    const quint64 repeated = seen.twice & LineSignature::RussianLetters;
    const quint64 thrice = seen.thrice & LineSignature::RussianLetters;
    quint64 flags = 0;
    int multiplicity = 0;
    int top = 0;
    if (thrice != 0) {
        const std::array<quint32, 33> times = counts(thrice);
        quint32 most = 0;
        for (quint64 rest = thrice; rest != 0; rest &= rest - 1)
            most = std::max(most, times[size_t(std::countr_zero(rest))]);
        if (std::popcount(thrice) == 1) {
            flags |= LineSignature::SingleTop;
            top = std::countr_zero(thrice);
        }
        if (most > quint32(LineSignature::MaxMultiplicity)) {
            flags |= LineSignature::NeedsText;
            most = LineSignature::MaxMultiplicity;
        }
        multiplicity = int(most);
    } else {
        multiplicity = repeated != 0 ? 2 : (seen.once & LineSignature::RussianLetters) != 0 ? 1 : 0;
    }
    if (seen.once & (quint64(1) << LineSignature::OtherBit))
        flags |= LineSignature::NeedsText;
    if (repeated >> 32)
        flags |= LineSignature::YoRepeated;
    s.bits = (seen.once & LineSignature::LetterBits) | quint64(first) << LineSignature::FirstShift
        | quint64(second) << LineSignature::SecondShift | quint64(top) << LineSignature::TopShift
        | quint64(multiplicity) << LineSignature::MultiplicityShift | flags;
    s.repeated = quint32(repeated);
    s.hash = hash;
    return s;
}

} // namespace

LineSignature NarrowSignature(const uchar *bytes, qsizetype length)
{
    const ByteClasses &classes = ClassesOfBytes();
    Occurrences seen;
    LineHasher hasher;
    for (qsizetype i = 0; i < length; ++i) {
        const ByteClasses::Class &c = classes[bytes[i]];
        seen.Add(c.mask);
        hasher.Add(c.folded);
    }
    quint32 hash = hasher.Take();
    if (seen.once & EscapedBit) {
        // A folded unit the code page lacks (µ folds to μ): the hash takes its two bytes.
        const NarrowCode &code = Narrow();
        for (qsizetype i = 0; i < length; ++i) {
            if (classes[bytes[i]].mask & EscapedBit)
                hasher.AddUnit(code.Folded(bytes[i]));
            else
                hasher.Add(classes[bytes[i]].folded);
        }
        hash = hasher.Take();
    }
    const int first = length > 0 ? classes[bytes[0]].rank : 0;
    const int second = length > 1 ? classes[bytes[1]].rank : 0;
    return Finish(seen, first, second, hash, [&](quint64) {
        std::array<quint32, 33> times{};
        for (qsizetype i = 0; i < length; ++i) {
            const int bit = classes[bytes[i]].bit;
            if (bit < LineSignature::OtherBit)
                ++times[size_t(bit)];
        }
        return times;
    });
}

LineSignature SignatureOf(QStringView line)
{
    const NarrowCode &code = Narrow();
    Occurrences seen;
    LineHasher hasher;
    for (const QChar c : line) {
        const char16_t folded = FoldUnit(c.unicode());
        seen.Add(quint64(1) << SignatureBit(folded));
        if (const int byte = code.Byte(folded); byte >= 0)
            hasher.Add(uchar(byte));
        else
            hasher.AddUnit(folded);
    }
    const auto rank = [&](qsizetype i) { return LineSignature::RankOf(FoldUnit(line[i].unicode())); };
    const int first = line.size() > 0 ? rank(0) : 0;
    const int second = line.size() > 1 ? rank(1) : 0;
    return Finish(seen, first, second, hasher.Take(), [&](quint64) {
        std::array<quint32, 33> times{};
        for (const QChar c : line) {
            const int bit = SignatureBit(FoldUnit(c.unicode()));
            if (bit < LineSignature::OtherBit)
                ++times[size_t(bit)];
        }
        return times;
    });
}

LineSignature SignatureOf(LineView line)
{
    return line.IsNarrow() ? NarrowSignature(line.Bytes(), line.size()) : SignatureOf(line.Units());
}
