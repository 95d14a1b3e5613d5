#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// Deterministic test dictionaries: the same seed gives the same bytes on every machine, so
// figures from different runs describe the same data.

// A small, fast generator with a fully defined sequence (std::mt19937 distributions are not
// portable between standard libraries).
class SplitMix64
{
public:
    explicit SplitMix64(std::uint64_t seed) : m_state(seed) { }

    std::uint64_t Next()
    {
        std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    // Uniform in [0, bound).
    std::uint32_t Below(std::uint32_t bound) { return std::uint32_t((Next() >> 32) * bound >> 32); }

private:
    std::uint64_t m_state;
};

// A dictionary file of `lines` lines in Windows-1251, CR LF after every line: mostly lower-case
// Russian words with Russian letter frequencies and a word-form length mix (mean about 8),
// some capitalised or upper-case, about 2 % Latin words and about 3 % repeats of earlier lines
// (half of them in another case).
QByteArray MakeDictionaryBytes(qsizetype lines, std::uint64_t seed);

// A list merged from several sources: the words of MakeDictionaryBytes each on twelve lines,
// `lines` in all, shuffled.
QByteArray MakeRepeatedDictionaryBytes(qsizetype lines, std::uint64_t seed);

// A lower-case Russian word of `length` letters drawn with the same letter frequencies.
QString MakeRussianWord(int length, std::uint64_t seed);
