#pragma once

#include <QStringView>
#include <QtGlobal>

#include <array>
#include <cstring>

class LineView;

// A compact summary of one dictionary line, kept beside the line so that a count or a lookup can
// decide almost every line without reading its text. 16 bytes: with fifteen million lines every
// byte here is fifteen megabytes to load.
//
// Letters are the Russian ones (а–я, ё after folding); any other unit, Latin letters included,
// counts as one "other" letter and leaves the decision to the text (NeedsText).
struct LineSignature
{
    // Bits of `bits`: 0–32 the folded Russian letters present (LetterBit), 33 any other unit;
    // then the ranks of the first two units, the top letter, the multiplicity and the flags.
    enum Flag : quint64 {
        // A unit is not a Russian letter, or a letter occurs more often than Multiplicity() can
        // say: only the text can tell whether the line fits a word.
        NeedsText = quint64(1) << 56,
        // No earlier line of the dictionary is equal to this one as a word. Set by the store.
        FirstOfClass = quint64(1) << 57,
        // Only the letter Top() occurs more than twice.
        SingleTop = quint64(1) << 58,
        // ё occurs at least twice (the 33rd bit of Repeated()).
        YoRepeated = quint64(1) << 59,
        // The store keeps the line's length apart: its text ends before the next line's starts.
        Noted = quint64(1) << 60,
        // The store keeps the line in UTF-16 in its side store.
        Wide = quint64(1) << 61,
    };
    // The flags the store sets; the rest of a signature follows from the text.
    static constexpr quint64 StoreFlags = FirstOfClass | Noted | Wide;

    static constexpr int OtherBit = 33;
    static constexpr quint64 RussianLetters = (quint64(1) << 33) - 1;
    static constexpr quint64 LetterBits = (quint64(1) << 34) - 1;
    static constexpr int FirstShift = 34;
    static constexpr int SecondShift = 40;
    static constexpr int TopShift = 46;
    static constexpr int MultiplicityShift = 52;
    static constexpr int MaxMultiplicity = 15;

    quint64 bits = 0;
    quint32 repeated = 0; // а–я present at least twice (bit k for а + k)
    quint32 hash = 0; // of the folded units (LineHasher): lines equal as words have equal hashes

    // One bit per folded Russian letter present, and OtherBit.
    quint64 Letters() const { return bits & LetterBits; }
    // The Russian letters present at least twice, as in Letters().
    quint64 Repeated() const { return repeated | ((bits >> 59 & 1) << 32); }
    // RankOf the first and second folded units; 0 where the line is shorter.
    int First() const { return int(bits >> FirstShift & 63); }
    int Second() const { return int(bits >> SecondShift & 63); }
    // With SingleTop: the LetterBit of the letter that occurs Multiplicity() times.
    int Top() const { return int(bits >> TopShift & 63); }
    // The most times one Russian letter occurs in the line, up to MaxMultiplicity.
    int Multiplicity() const { return int(bits >> MultiplicityShift & 15); }
    bool Has(Flag flag) const { return (bits & flag) != 0; }

    // True when the text alone makes both summaries equal (the store's flags aside).
    bool SameText(const LineSignature &other) const
    {
        return hash == other.hash && repeated == other.repeated && ((bits ^ other.bits) & ~StoreFlags) == 0;
    }

    // A unit's place in CompareWords order (a–z 1..26, а–я 27..58, ё 59), so that a byte orders
    // the first units of most lines; UnknownRank for any other unit, whose order only the text
    // can tell.
    static constexpr int UnknownRank = 63;
    static int RankOf(char16_t folded)
    {
        if (folded >= u'a' && folded <= u'z')
            return 1 + (folded - u'a');
        if (folded >= u'а' && folded <= u'я')
            return 27 + (folded - u'а');
        return folded == u'ё' ? 59 : UnknownRank;
    }
};

static_assert(sizeof(LineSignature) == 16);

// Bit of a folded unit in the letter masks the counter and the found words use on text:
// а–я 0..31, ё 32, a–z 33..58, anything else 63. In a signature, bits 33 and up are one.
inline constexpr int OtherUnitBit = 63;
int LetterBit(char16_t folded);

// FoldUnit and LetterBit of a unit, from a table for the Latin and Cyrillic
// blocks (every unit a dictionary word can have) and computed for the rest.
class UnitClasses
{
public:
    struct Class
    {
        char16_t folded;
        quint8 bit;
    };

    UnitClasses();

    Class operator()(char16_t unit) const { return unit < TableSize ? m_table[unit] : Compute(unit); }

private:
    static constexpr char16_t TableSize = 0x500;
    static Class Compute(char16_t unit);

    std::array<Class, TableSize> m_table;
};

const UnitClasses &ClassesOfUnits();

// The key of every line's hash, drawn once per process.
quint64 DrawHashKey();
inline quint64 HashKey()
{
    static const quint64 key = DrawHashKey();
    return key;
}

// A hash of a line's folded units that no file can aim at: the units, as the bytes of the code
// page where it has them, are the coefficients of a polynomial evaluated at a random point
// (HashKey) modulo the prime 2^61 - 1. Two different lines collide for at most about one key in
// 2^31 whatever they are, so a file made to collide can only be a matter of luck.
class LineHasher
{
public:
    void Add(uchar byte)
    {
        m_chunk |= quint64(byte) << m_shift;
        ++m_count;
        m_shift += 8;
        if (m_shift == 56)
            AddChunk();
    }
    // A folded unit that the code page lacks, as a byte that no character has and its two bytes.
    void AddUnit(char16_t folded);
    // Adds a chunk of `count` bytes (seven but at the end), at a chunk's start.
    void AddChunk(quint64 chunk, qsizetype count)
    {
        m_count += quint64(count);
        m_chunk = chunk;
        if (count == 7)
            AddChunk();
        else
            m_shift = int(count) * 8;
    }
    // Adds `count` bytes at once, at a chunk's start; eight bytes from each seventh on are read.
    // Only the last block added may end inside a chunk.
    void AddBlock(const uchar *bytes, qsizetype count)
    {
        Q_ASSERT(m_shift == 0);
        qsizetype at = 0;
        for (; at + 7 <= count; at += 7) {
            quint64 chunk;
            std::memcpy(&chunk, bytes + at, sizeof chunk);
            m_chunk = chunk & ChunkBits;
            AddChunk();
        }
        m_count += quint64(count);
        if (at < count) {
            quint64 chunk;
            std::memcpy(&chunk, bytes + at, sizeof chunk);
            m_shift = int(count - at) * 8;
            m_chunk = chunk & ((quint64(1) << m_shift) - 1);
        }
    }
    // The hash of what was added; the hasher starts again.
    quint32 Take()
    {
        if (m_shift > 0)
            AddChunk();
        quint32 hash = Finish(m_hash, m_key, m_count);
        m_hash = 0;
        m_count = 0;
        return hash;
    }

    // The same, a chunk at a time, for a caller that keeps the state in its own registers.
    static quint64 Step(quint64 hash, quint64 key, quint64 chunk)
    {
        const quint64 next = MulMod(hash, key) + chunk;
        return next >= Prime ? next - Prime : next;
    }
    static quint32 Finish(quint64 hash, quint64 key, quint64 count)
    {
        return quint32(Step(hash, key, count));
    }

    static constexpr quint64 Prime = (quint64(1) << 61) - 1;
    static constexpr quint64 ChunkBits = (quint64(1) << 56) - 1;

private:
    static quint64 MulMod(quint64 a, quint64 b)
    {
#if defined(__SIZEOF_INT128__)
        __extension__ typedef unsigned __int128 Product;
        const Product product = static_cast<Product>(a) * b;
        const quint64 sum = (quint64(product) & Prime) + quint64(product >> 61);
#else
        // a, b < 2^61: the product in 32-bit halves.
        const quint64 aHigh = a >> 32, aLow = a & 0xFFFFFFFFu, bHigh = b >> 32, bLow = b & 0xFFFFFFFFu;
        const quint64 low = aLow * bLow;
        const quint64 middle = aHigh * bLow + aLow * bHigh + (low >> 32); // < 2^62
        const quint64 high = aHigh * bHigh + (middle >> 32); // the product's bits 64 and up
        const quint64 productLow = (middle << 32) | (low & 0xFFFFFFFFu);
        const quint64 sum = (productLow & Prime) + ((productLow >> 61) | (high << 3));
#endif
        return sum >= Prime ? sum - Prime : sum;
    }
    void AddChunk()
    {
        m_hash = Step(m_hash, m_key, m_chunk);
        m_chunk = 0;
        m_shift = 0;
    }

    quint64 m_key = HashKey();
    quint64 m_hash = 0;
    quint64 m_chunk = 0;
    quint64 m_count = 0;
    int m_shift = 0;
};

// The signature of a line of the code page's bytes (NarrowCode), the store's flags unset.
LineSignature NarrowSignature(const uchar *bytes, qsizetype length);
// The signature of any line, the store's flags unset: the same for a line whichever way it is
// kept.
LineSignature SignatureOf(QStringView line);
LineSignature SignatureOf(LineView line);
