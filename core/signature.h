#pragma once

#include <QStringView>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <bit>
#include <utility>

// A compact summary of one dictionary line, kept beside the line so that a
// count or a lookup can decide almost every line without reading its text.
// 24 bytes: with a million lines every byte here is a megabyte to load.
struct LineSignature
{
    enum Flag : quint8 {
        // A unit is not a word letter, or a letter occurs more often than
        // Multiplicity() can say: only the text can tell whether the line fits a word.
        NeedsText = 1,
        // No earlier line of the dictionary is equal to this one as a word.
        // Set by the dictionary (MarkFirstOfClass), not by SignatureOf.
        FirstOfClass = 2,
        // Only the letter `top` occurs more than twice.
        SingleTop = 4,
    };
    static constexpr int MultiplicityShift = 4;
    static constexpr int MaxMultiplicity = 15;

    quint64 letters = 0; // one bit per folded letter present; bit 63 for any other unit
    quint64 repeated = 0; // the letters (bits 0..58) present at least twice
    quint32 hash = 0; // hash of the folded units (HashSeed): lines equal as words have equal hashes
    quint8 first = 0; // RankOf the first folded unit; 0 for an empty line
    quint8 second = 0; // RankOf the second folded unit; 0 when there is none
    quint8 flags = 0; // Flag bits; above MultiplicityShift, the Multiplicity()
    quint8 top = 0; // the LetterBit of a letter that occurs Multiplicity() times

    // The most times one letter occurs in the line, up to MaxMultiplicity.
    int Multiplicity() const { return flags >> MultiplicityShift; }

    // True when the text alone makes both summaries equal (the dictionary's flags aside).
    bool SameText(const LineSignature &other) const
    {
        return hash == other.hash && letters == other.letters && repeated == other.repeated
            && first == other.first && second == other.second && top == other.top
            && (flags & ~FirstOfClass) == (other.flags & ~FirstOfClass);
    }

    // A letter's place in CompareWords order (a–z 1..26, а–я 27..58, ё 59), so
    // that a byte orders the first units of most lines; UnknownRank for any
    // other unit, whose order only the text can tell.
    static constexpr quint8 UnknownRank = 255;
    static quint8 RankOf(char16_t folded)
    {
        if (folded >= u'a' && folded <= u'z')
            return quint8(1 + (folded - u'a'));
        if (folded >= u'а' && folded <= u'я')
            return quint8(27 + (folded - u'а'));
        return folded == u'ё' ? 59 : UnknownRank;
    }
};

static_assert(sizeof(LineSignature) == 24);

inline constexpr int OtherUnitBit = 63;

// Bit of a folded unit in LineSignature::letters: а–я 0..31, ё 32, a–z 33..58, else 63.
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

// The seed of every line's hash, drawn once per process, so that no file can be made whose
// lines all share a hash.
quint64 HashSeed();

// Builds a signature unit by unit, so that a reader can summarise a line while
// its text is still in the cache.
class SignatureBuilder
{
public:
    void Add(char16_t folded, int bit)
    {
        const quint64 mask = quint64(1) << bit;
        if (m_length == 0)
            m_signature.first = LineSignature::RankOf(folded);
        else if (m_length == 1)
            m_signature.second = LineSignature::RankOf(folded);
        ++m_length;
        if (bit == OtherUnitBit) {
            m_signature.flags |= LineSignature::NeedsText;
        } else if (++m_counts[size_t(bit)] == 2) {
            m_signature.repeated |= mask;
        }
        m_signature.letters |= mask;
        m_hash = (m_hash ^ folded) * 0x100000001b3u; // FNV-1a, 64-bit, from the seed
    }

    LineSignature Take()
    {
        LineSignature s = m_signature;
        // Every bit of the state into the 32 kept (a finaliser of MurmurHash3).
        quint64 mixed = m_hash;
        mixed = (mixed ^ (mixed >> 33)) * 0xff51afd7ed558ccdu;
        mixed = (mixed ^ (mixed >> 33)) * 0xc4ceb9fe1a85ec53u;
        s.hash = quint32(mixed >> 32);
        quint32 most = 0;
        int aboveTwice = 0;
        for (quint64 bits = s.letters & ~(quint64(1) << OtherUnitBit); bits != 0; bits &= bits - 1) {
            const int bit = std::countr_zero(bits);
            const quint32 count = std::exchange(m_counts[size_t(bit)], 0);
            aboveTwice += count > 2;
            if (count > most) {
                most = count;
                s.top = quint8(bit);
            }
        }
        if (most > LineSignature::MaxMultiplicity)
            s.flags |= LineSignature::NeedsText;
        if (aboveTwice == 1)
            s.flags |= LineSignature::SingleTop;
        s.flags |= quint8(
            std::min<quint32>(most, LineSignature::MaxMultiplicity) << LineSignature::MultiplicityShift);
        m_signature = LineSignature();
        m_hash = m_seed;
        m_length = 0;
        return s;
    }

private:
    LineSignature m_signature;
    quint64 m_seed = HashSeed();
    quint64 m_hash = m_seed;
    quint32 m_length = 0;
    std::array<quint32, 64> m_counts{};
};

LineSignature SignatureOf(QStringView line);
