/*
 * Builds word lists and single words from weighted random draws. A weight table becomes a Sampler,
 * a SplitMix64 seeded by the caller picks cells from it, and a list's letters are gathered as
 * UTF-16 and written out as Windows-1251 bytes. The repeated list is made by cutting the output of
 * MakeDictionaryBytes into lines and shuffling them. The output depends on the exact sequence of
 * draws, so adding, dropping or reordering one changes the data that follow for the same seed.
 */
#include "generator.h"

#include <QList>

#include <array>
#include <vector>

namespace {

struct Weighted
{
    char16_t letter;
    int weight; // per ten thousand
};

// Letter frequencies of Russian text.
constexpr std::array<Weighted, 33> RussianLetters{{
    {u'о', 1097},
    {u'е', 845},
    {u'а', 801},
    {u'и', 735},
    {u'н', 670},
    {u'т', 626},
    {u'с', 547},
    {u'р', 473},
    {u'в', 454},
    {u'л', 440},
    {u'к', 349},
    {u'м', 321},
    {u'д', 298},
    {u'п', 281},
    {u'у', 262},
    {u'я', 201},
    {u'ы', 190},
    {u'ь', 174},
    {u'г', 170},
    {u'з', 165},
    {u'б', 159},
    {u'ч', 144},
    {u'й', 121},
    {u'х', 97},
    {u'ж', 94},
    {u'ш', 73},
    {u'ю', 64},
    {u'ц', 48},
    {u'щ', 36},
    {u'э', 32},
    {u'ф', 26},
    {u'ё', 4},
    {u'ъ', 4},
}};

// Letter frequencies of English text, for the Latin words.
constexpr std::array<Weighted, 26> LatinLetters{{
    {u'e', 1270},
    {u't', 906},
    {u'a', 817},
    {u'o', 751},
    {u'i', 697},
    {u'n', 675},
    {u's', 633},
    {u'h', 609},
    {u'r', 599},
    {u'd', 425},
    {u'l', 403},
    {u'c', 278},
    {u'u', 276},
    {u'm', 241},
    {u'w', 236},
    {u'f', 223},
    {u'g', 202},
    {u'y', 197},
    {u'p', 193},
    {u'b', 149},
    {u'v', 98},
    {u'k', 77},
    {u'j', 15},
    {u'x', 15},
    {u'q', 10},
    {u'z', 7},
}};

// Lengths of word forms in a full-form Russian word list, per thousand (index = length).
constexpr std::array<int, 26> LengthWeights{
    0, 2, 10, 30, 60, 90, 120, 135, 135, 120, 95, 70, 50, 33, 22, 14, 8, 5, 3, 2, 1, 1, 1, 1, 1, 1};

// Draws an item by weight in O(1) from a table of 2^16 cells.
class Sampler
{
public:
    // Gives each item a run of cells proportional to its weight. The running total is scaled, not
    // each weight, so rounding errors do not add up and the last item ends exactly at CellCount.
    // The weights need not add up to a round figure: о, with 1097 of 10001, gets 71892992 / 10001
    // = 7188 cells. An item of weight 0 gets none and is never drawn.
    template <typename Items, typename WeightOf> Sampler(const Items &items, WeightOf weightOf)
    {
        int total = 0;
        for (const auto &item : items)
            total += weightOf(item);
        m_cells.reserve(CellCount);
        int index = 0;
        int passed = 0;
        for (const auto &item : items) {
            passed += weightOf(item);
            const auto end = size_t(qint64(passed) * CellCount / total);
            while (m_cells.size() < end)
                m_cells.push_back(std::uint16_t(index));
            ++index;
        }
    }

    int Draw(SplitMix64 &random) const { return m_cells[random.Below(CellCount)]; }

private:
    static constexpr std::uint32_t CellCount = 1 << 16;
    std::vector<std::uint16_t> m_cells;
};

// Built on the first call and then shared, so the table is filled once a process.
const Sampler &RussianSampler()
{
    static const Sampler sampler(RussianLetters, [](const Weighted &w) { return w.weight; });
    return sampler;
}

const Sampler &LatinSampler()
{
    static const Sampler sampler(LatinLetters, [](const Weighted &w) { return w.weight; });
    return sampler;
}

const Sampler &LengthSampler()
{
    static const Sampler sampler(LengthWeights, [](int w) { return w; });
    return sampler;
}

// Windows-1251 byte of a Russian letter or an ASCII Latin one.
char Cp1251(char16_t u)
{
    // The letters а to я stand in the same order in Unicode and Windows-1251, so the offset
    // carries over: к is 10 past а and gives 0xEA. The letter ё lies outside that run in both and
    // needs its own case.
    if (u >= u'а' && u <= u'я')
        return char(0xE0 + (u - u'а'));
    if (u >= u'А' && u <= u'Я')
        return char(0xC0 + (u - u'А'));
    if (u == u'ё')
        return char(0xB8);
    if (u == u'Ё')
        return char(0xA8);
    return char(u);
}

char16_t Upper(char16_t u)
{
    if (u >= u'а' && u <= u'я')
        return char16_t(u - (u'а' - u'А'));
    if (u == u'ё')
        return u'Ё';
    if (u >= u'a' && u <= u'z')
        return char16_t(u - (u'a' - u'A'));
    return u;
}

char16_t Lower(char16_t u)
{
    if (u >= u'А' && u <= u'Я')
        return char16_t(u + (u'а' - u'А'));
    if (u == u'Ё')
        return u'ё';
    if (u >= u'A' && u <= u'Z')
        return char16_t(u + (u'a' - u'A'));
    return u;
}

} // namespace

QByteArray MakeDictionaryBytes(qsizetype lines, std::uint64_t seed)
{
    SplitMix64 random(seed);
    QByteArray bytes;
    bytes.reserve(lines * 11);
    std::vector<std::u16string> made; // every line so far, for the repeats
    made.reserve(size_t(lines));
    std::u16string word;
    for (qsizetype i = 0; i < lines; ++i) {
        const std::uint32_t kind = random.Below(1000);
        // The first line has nothing to repeat, so a kind below 30 makes a lower-case Russian word
        // there.
        if (kind < 30 && !made.empty()) {
            // A repeat of an earlier line; every other one in another case.
            word = made[random.Below(std::uint32_t(made.size()))];
            if (kind < 15) {
                // The first letter decides for the whole word: кот becomes КОТ, while Кот and КОТ
                // become кот.
                const bool up = word.empty() || word[0] == Lower(word[0]);
                for (char16_t &u : word)
                    u = up ? Upper(u) : Lower(u);
            }
        } else {
            const int length = std::max(1, LengthSampler().Draw(random));
            // Of the thousand kinds, 30 to 49 are Latin, 50 to 109 capitalised, 110 to 119
            // upper-case, and those from 120 on lower-case Russian.
            const bool latin = kind >= 30 && kind < 50;
            word.clear();
            for (int k = 0; k < length; ++k) {
                word.push_back(latin ? LatinLetters[size_t(LatinSampler().Draw(random))].letter
                                     : RussianLetters[size_t(RussianSampler().Draw(random))].letter);
            }
            if (kind >= 50 && kind < 110) // proper names and sentence starts
                word[0] = Upper(word[0]);
            else if (kind >= 110 && kind < 120) // abbreviations
                for (char16_t &u : word)
                    u = Upper(u);
        }
        for (char16_t u : word)
            bytes.append(Cp1251(u));
        bytes.append("\r\n", 2);
        made.push_back(word);
    }
    return bytes;
}

QByteArray MakeRepeatedDictionaryBytes(qsizetype lines, std::uint64_t seed)
{
    constexpr qsizetype repeats = 12;
    // Rounded up, so that no word is needed on more than twelve places: 100 lines take 9 words,
    // the first on twelve lines and the others on eleven.
    const QByteArray words = MakeDictionaryBytes((lines + repeats - 1) / repeats, seed);
    // Views into `words`, which must stay alive and unchanged until the last append. Repeats made
    // by MakeDictionaryBytes stay in, so a word can stand on more than twelve lines.
    std::vector<QByteArrayView> distinct;
    for (qsizetype at = 0; at < words.size();) {
        const qsizetype end = words.indexOf("\r\n", at);
        distinct.push_back(QByteArrayView(words).sliced(at, end + 2 - at));
        at = end + 2;
    }
    std::vector<quint32> order(static_cast<size_t>(lines));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = quint32(i % distinct.size());
    SplitMix64 random(seed ^ 0x12);
    // A Fisher-Yates shuffle from the back: each place takes one of the entries not yet placed,
    // its own included.
    for (size_t i = order.size(); i > 1; --i)
        std::swap(order[i - 1], order[random.Below(std::uint32_t(i))]);
    QByteArray bytes;
    bytes.reserve(words.size() * repeats);
    for (const quint32 word : order)
        bytes.append(distinct[word]);
    return bytes;
}

QString MakeRussianWord(int length, std::uint64_t seed)
{
    SplitMix64 random(seed);
    QString word;
    word.reserve(length);
    for (int k = 0; k < length; ++k)
        word.append(QChar(RussianLetters[size_t(RussianSampler().Draw(random))].letter));
    return word;
}
