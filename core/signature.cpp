#include "core/signature.h"

#include "core/line_view.h"
#include "core/narrow_code.h"
#include "core/words.h"

#include <QRandomGenerator>

#include <algorithm>
#include <bit>
#include <cstring>

quint64 DrawHashKey()
{
    // Any point but the two that make every polynomial of one degree constant.
    return 2 + QRandomGenerator::system()->bounded(quint64((quint64(1) << 61) - 4));
}

void LineHasher::AddUnit(char16_t folded)
{
    Add(NarrowCode::NoCharacter);
    Add(uchar(folded & 0xFF));
    Add(uchar(folded >> 8));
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
// Set in a unit's mask when it is no word letter: its folding takes the table.
constexpr quint64 NotLetterBit = quint64(1) << 62;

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
            c.mask = (quint64(1) << c.bit) | (foldedByte < 0 ? EscapedBit : 0)
                | (IsWordLetter(QChar(code.Unit(uchar(b)))) ? 0 : NotLetterBit);
            m_masks[size_t(b)] = c.mask;
            c.folded = quint8(foldedByte < 0 ? NarrowCode::NoCharacter : foldedByte);
            c.rank = quint8(LineSignature::RankOf(folded));
        }
    }
    const Class &operator[](uchar byte) const { return m_classes[byte]; }
    const quint64 *Masks() const { return m_masks.data(); }

private:
    std::array<Class, 256> m_classes{};
    std::array<quint64, 256> m_masks{};
};

// Up to eight bytes from `p` as a little-endian number, the rest zero: no byte after them is read.
quint64 LoadUpTo8(const uchar *p, qsizetype n)
{
    quint64 value = 0;
    if (n >= 8) {
        std::memcpy(&value, p, 8);
    } else if (n >= 4) {
        quint32 low;
        quint32 high;
        std::memcpy(&low, p, 4);
        std::memcpy(&high, p + n - 4, 4);
        value = quint64(low) | quint64(high) << (8 * (n - 4));
    } else if (n > 0) {
        value = quint64(p[0]) | quint64(p[n / 2]) << (8 * (n / 2)) | quint64(p[n - 1]) << (8 * (n - 1));
    }
    return value;
}

// Windows-1251 word letters folded eight at a time: А–Я and A–Z to lower case, Ё to ё.
quint64 FoldLetters(quint64 letters)
{
    constexpr quint64 ones = 0x0101010101010101u;
    const quint64 yo = letters ^ (0xA8 * ones);
    // 0x80 in each byte that was Ё, exactly.
    const quint64 isYo = ~(((yo & 0x7F * ones) + 0x7F * ones) | yo | 0x7F * ones);
    return letters | 0x20 * ones | isYo >> 3;
}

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
        if ((thrice & (thrice - 1)) == 0) {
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
    const quint64 *masks = classes.Masks();
    Occurrences seen;
    quint64 once = 0;
    quint64 twice = 0;
    quint64 thrice = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const quint64 mask = masks[bytes[i]];
        thrice |= twice & mask;
        twice |= once & mask;
        once |= mask;
    }
    seen.once = once;
    seen.twice = twice;
    seen.thrice = thrice;

    quint32 hash = 0;
    if (!(once & (EscapedBit | NotLetterBit))) {
        // Letters only, as in every line of a file: folded seven at a time.
        const quint64 key = HashKey();
        quint64 state = 0;
        qsizetype at = 0;
        for (; at + 7 <= length; at += 7)
            state
                = LineHasher::Step(state, key, FoldLetters(LoadUpTo8(bytes + at, 7)) & LineHasher::ChunkBits);
        if (at < length) {
            const quint64 rest = (quint64(1) << (8 * (length - at))) - 1;
            state = LineHasher::Step(state, key, FoldLetters(LoadUpTo8(bytes + at, length - at)) & rest);
        }
        hash = LineHasher::Finish(state, key, quint64(length));
    } else if (!(once & EscapedBit)) {
        LineHasher hasher;
        constexpr qsizetype block = 56;
        uchar folded[block + 8] = {};
        for (qsizetype at = 0; at < length; at += block) {
            const qsizetype size = std::min(block, length - at);
            for (qsizetype i = 0; i < size; ++i)
                folded[i] = classes[bytes[at + i]].folded;
            hasher.AddBlock(folded, size);
        }
        hash = hasher.Take();
    } else {
        // A folded unit the code page lacks (µ folds to μ): the hash takes its two bytes.
        LineHasher hasher;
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
