#include "core/dictionary_parser.h"

#include "core/narrow_code.h"
#include "core/utf8.h"
#include "core/windows1251.h"
#include "core/words.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char CtrlZ = '\x1a';
constexpr qsizetype FollowingBytes = 8;

// What a byte or a character is to the parser.
enum Kind : quint8 { Invalid, Letter, Cr, Lf, Utf8Lead };

struct Entry
{
    char16_t unit = 0;
    uchar narrow = 0; // the letter's byte in the store (NarrowCode)
    Kind kind = Invalid;
    bool defined = false; // the encoding has a character here
};

Entry EntryOf(char16_t unit)
{
    Entry entry;
    entry.unit = unit;
    entry.defined = true;
    if (unit == u'\r') {
        entry.kind = Cr;
    } else if (unit == u'\n') {
        entry.kind = Lf;
    } else if (IsWordLetter(QChar(unit))) {
        entry.kind = Letter;
        entry.narrow = uchar(Narrow().Byte(unit));
    }
    return entry;
}

// What each byte of the file is, worked out once: in Windows-1251 from its table, so that a
// file is then checked and stored in one pass over its bytes with no call per character, and
// the alphabet stays defined by IsWordLetter alone. The store keeps a letter as its
// Windows-1251 byte. In UTF-8 the ASCII bytes stand for themselves, and the two-byte sequences
// of the Cyrillic block (leads D0 and D1, where every Russian letter is) have a table of their
// own; anything else is no word letter.
class ByteTables
{
public:
    ByteTables()
    {
        for (int b = 0; b < 0x80; ++b)
            m_utf8[size_t(b)] = EntryOf(char16_t(b));
        for (int b = 0x80; b < 0x100; ++b)
            m_utf8[size_t(b)].kind = b == 0xD0 || b == 0xD1 ? Utf8Lead : Invalid;
        for (int i = 0; i < 128; ++i)
            m_cyrillic[size_t(i)] = EntryOf(char16_t(0x400 + i));

        for (int b = 0; b < 256; ++b) {
            if (const std::optional<char16_t> unit = DecodeWindows1251(uchar(b)))
                m_windows1251[size_t(b)] = EntryOf(*unit);
        }
        // The store keeps a line of a Windows-1251 file byte for byte.
        for (int b = 0; b < 256; ++b)
            Q_ASSERT(m_windows1251[size_t(b)].kind != Letter || m_windows1251[size_t(b)].narrow == b);
    }

    const Entry &Windows1251(char byte) const { return m_windows1251[uchar(byte)]; }
    const Entry &Utf8(char byte) const { return m_utf8[uchar(byte)]; }
    // The character of a lead D0 or D1 and the byte after it, when that is a continuation byte.
    const Entry &Cyrillic(char lead, char next) const
    {
        return m_cyrillic[size_t(((uchar(lead) & 1) << 6) | (uchar(next) & 0x3F))];
    }

private:
    std::array<Entry, 256> m_windows1251{};
    std::array<Entry, 256> m_utf8{};
    std::array<Entry, 128> m_cyrillic{};
};

const ByteTables &Tables()
{
    static const ByteTables tables;
    return tables;
}

bool IsContinuation(char byte)
{
    return (uchar(byte) & 0xC0) == 0x80;
}

} // namespace

qsizetype DataLength(QByteArrayView piece)
{
    const qsizetype stop = piece.indexOf(CtrlZ);
    return stop < 0 ? piece.size() : stop;
}

namespace {

// LF, CR and UTF-8 continuation bytes in `piece`: sixteen bytes a step where the processor has
// SSE2, as the first pass reads the whole file and does little else.
struct ByteCounts
{
    qint64 lf = 0;
    qint64 cr = 0;
    qint64 continuation = 0;
};

ByteCounts CountBytes(QByteArrayView piece)
{
    ByteCounts counts;
    const char *p = piece.data();
    const char *const end = p + piece.size();
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i topTwo = _mm_set1_epi8(char(0xC0));
    const __m128i continuation = _mm_set1_epi8(char(0x80));
    const auto sum = [](__m128i bytes) {
        const __m128i halves = _mm_sad_epu8(bytes, _mm_setzero_si128());
        return qint64(_mm_cvtsi128_si32(halves) + _mm_extract_epi16(halves, 4));
    };
    while (end - p >= 16) {
        // Each match subtracts one (all ones) from a byte counter; at most 255 steps a round.
        __m128i lfs = _mm_setzero_si128();
        __m128i crs = _mm_setzero_si128();
        __m128i continuations = _mm_setzero_si128();
        for (int step = 0; step < 255 && end - p >= 16; ++step, p += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            lfs = _mm_sub_epi8(lfs, _mm_cmpeq_epi8(bytes, lf));
            crs = _mm_sub_epi8(crs, _mm_cmpeq_epi8(bytes, cr));
            continuations
                = _mm_sub_epi8(continuations, _mm_cmpeq_epi8(_mm_and_si128(bytes, topTwo), continuation));
        }
        counts.lf += sum(lfs);
        counts.cr += sum(crs);
        counts.continuation += sum(continuations);
    }
#endif
    for (; p < end; ++p) {
        counts.lf += *p == '\n';
        counts.cr += *p == '\r';
        counts.continuation += IsContinuation(*p);
    }
    return counts;
}

} // namespace

PieceCounts CountPiece(QByteArrayView piece, TextFormat format, bool atStart)
{
    const ByteCounts bytes = CountBytes(piece);
    PieceCounts counts;
    counts.lineFeeds = bytes.lf;
    // Every byte is a unit but CR, LF, UTF-8's continuation bytes and its byte-order mark: never
    // less than the parser writes for any start of the piece, valid or not.
    counts.units = piece.size() - bytes.lf - bytes.cr;
    if (format.utf8) {
        counts.units -= bytes.continuation;
        if (atStart && piece.startsWith(Utf8ByteOrderMark))
            counts.units -= 1;
    }
    return counts;
}

namespace {

#if defined(__SSE2__)

// Sixteen bytes at a time, each byte looked at beside the one before it.
template <bool Utf8> class QuickStep
{
public:
    explicit QuickStep(bool lfLines) : m_lfLines(lfLines) { }

    // The bytes at `p`, which follow the last ones looked at: marks in the result the bytes that
    // may be amiss, and counts into `lineFeeds` and `special` (CR, LF and continuation bytes:
    // no unit) one for each, in each byte's lane.
    __m128i Look(const char *p, __m128i &lineFeeds, __m128i &special)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i before = _mm_or_si128(_mm_slli_si128(v, 1), _mm_srli_si128(m_last, 15));
        m_last = v;
        const __m128i cr = _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'));
        const __m128i lf = _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'));
        const __m128i crBefore = _mm_cmpeq_epi8(before, _mm_set1_epi8('\r'));
        __m128i ok
            = _mm_or_si128(Within(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 25), _mm_or_si128(cr, lf));
        // A CR wants an LF after it; with CR LF lines an LF wants a CR before it.
        __m128i amiss = _mm_andnot_si128(lf, crBefore);
        if (!m_lfLines)
            amiss = _mm_or_si128(amiss, _mm_andnot_si128(crBefore, lf));
        __m128i notUnit = _mm_or_si128(cr, lf);
        if constexpr (Utf8) {
            const __m128i continuation
                = _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(char(0xC0))), _mm_set1_epi8(char(0x80)));
            const __m128i lead0 = _mm_cmpeq_epi8(before, _mm_set1_epi8(char(0xD0)));
            const __m128i lead1 = _mm_cmpeq_epi8(before, _mm_set1_epi8(char(0xD1)));
            const __m128i after0
                = _mm_or_si128(Within(v, char(0x90), 0x2F), _mm_cmpeq_epi8(v, _mm_set1_epi8(char(0x81))));
            const __m128i after1
                = _mm_or_si128(Within(v, char(0x80), 0x0F), _mm_cmpeq_epi8(v, _mm_set1_epi8(char(0x91))));
            const __m128i letter = _mm_or_si128(_mm_and_si128(lead0, after0), _mm_and_si128(lead1, after1));
            // A lead wants a letter's continuation after it, and a continuation byte a lead.
            amiss = _mm_or_si128(
                amiss, _mm_andnot_si128(letter, _mm_or_si128(_mm_or_si128(lead0, lead1), continuation)));
            const __m128i lead = _mm_cmpeq_epi8(_mm_or_si128(v, _mm_set1_epi8(1)), _mm_set1_epi8(char(0xD1)));
            ok = _mm_or_si128(ok, _mm_or_si128(continuation, lead));
            notUnit = _mm_or_si128(notUnit, continuation);
        } else {
            const __m128i high = _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(char(0xC0))), v);
            // Ё (A8) and ё (B8), the only bytes that are B8 with bit 4 set.
            const __m128i yo
                = _mm_cmpeq_epi8(_mm_or_si128(v, _mm_set1_epi8(0x10)), _mm_set1_epi8(char(0xB8)));
            ok = _mm_or_si128(ok, _mm_or_si128(high, yo));
        }
        lineFeeds = _mm_sub_epi8(lineFeeds, lf);
        special = _mm_sub_epi8(special, notUnit);
        return _mm_or_si128(amiss, _mm_andnot_si128(ok, _mm_set1_epi8(char(0xFF))));
    }

    // The sum of the lanes of counts gathered by Look.
    static qint64 Sum(__m128i counts)
    {
        const __m128i halves = _mm_sad_epu8(counts, _mm_setzero_si128());
        return qint64(_mm_cvtsi128_si32(halves) + _mm_extract_epi16(halves, 4));
    }

private:
    // Unsigned `low <= x <= low + span`, which SSE2 has no comparison for.
    static __m128i Within(__m128i x, char low, char span)
    {
        const __m128i t = _mm_sub_epi8(x, _mm_set1_epi8(low));
        return _mm_cmpeq_epi8(_mm_min_epu8(t, _mm_set1_epi8(span)), t);
    }

    const bool m_lfLines;
    __m128i m_last = _mm_setzero_si128(); // what comes before: the start of a character
};

#endif

// Whether every byte the quick step takes for a letter is one in the parser's tables: each
// Windows-1251 byte, each ASCII byte and each two-byte Cyrillic sequence of UTF-8, sixteen
// bytes of it at a time.
bool QuickStepAgrees()
{
    const ByteTables &tables = Tables();
    if (tables.Windows1251('\r').kind != Cr || tables.Windows1251('\n').kind != Lf
        || tables.Utf8('\xD0').kind != Utf8Lead || tables.Utf8('\xD1').kind != Utf8Lead)
        return false;
    const auto agrees = [](QByteArrayView run, bool utf8) {
        return !LetterPaths::QuickStepTakes(run, utf8).value_or(false) || LetterPaths::TableTakes(run, utf8);
    };
    for (int b = 0; b < 256; ++b) {
        if (!agrees(QByteArray(16, char(b)), false) || (b < 0x80 && !agrees(QByteArray(16, char(b)), true)))
            return false;
        for (const char lead : {'\xD0', '\xD1'}) {
            QByteArray pairs;
            for (int k = 0; k < 8; ++k)
                pairs.append(lead).append(char(b));
            if (b >= 0x80 && b < 0xC0 && !agrees(pairs, true))
                return false;
        }
    }
    return true;
}

} // namespace

DataCheck::DataCheck(TextFormat format)
    : m_format(format),
      m_quick([] {
          static const bool agrees = QuickStepAgrees();
          return agrees;
      }())
{ }

qsizetype DataCheck::Feed(QByteArrayView bytes, bool last)
{
    return m_format.utf8 ? Check<true>(bytes, last) : Check<false>(bytes, last);
}

template <bool Utf8> qsizetype DataCheck::Check(QByteArrayView bytes, bool last)
{
    const char *const data = bytes.data();
    const qsizetype length = last ? bytes.size() : DictionaryParser::CompleteLength(bytes, m_format);
    const auto opens = [](char byte) { return byte == '\r' || (Utf8 && (byte == '\xD0' || byte == '\xD1')); };
#if defined(__SSE2__)
    if (m_quick) {
        // Where something may be amiss, the parser looks from the start of the character there
        // (a CR or a lead just before belongs to it) up to the bytes left for the next time, as
        // a CR or a lead just before them is refused for what follows it there.
        const auto locate = [&](qsizetype at) {
            const qsizetype from = at > 0 && opens(data[at - 1]) ? at - 1 : at;
            const qsizetype to = std::min(bytes.size(), at + 64 + 16);
            return Locate(bytes, from, to, last && to == bytes.size(), at);
        };
        QuickStep<Utf8> step(m_format.lfLines);
        __m128i lineFeeds = _mm_setzero_si128();
        __m128i special = _mm_setzero_si128();
        const auto take = [&] {
            m_lineFeeds += step.Sum(lineFeeds);
            m_units -= step.Sum(special);
            lineFeeds = special = _mm_setzero_si128();
        };
        alignas(16) char padded[64];
        int steps = 0;
        for (qsizetype at = 0; at < length; at += 64) {
            const int n = int(std::min<qsizetype>(64, length - at));
            const char *block = data + at;
            if (n < 64) {
                std::copy_n(block, n, padded);
                std::fill(padded + n, padded + 64, '\0');
                block = padded;
            }
            __m128i blockLineFeeds = _mm_setzero_si128();
            __m128i blockSpecial = _mm_setzero_si128();
            const __m128i a = step.Look(block, blockLineFeeds, blockSpecial);
            const __m128i b = step.Look(block + 16, blockLineFeeds, blockSpecial);
            const __m128i c = step.Look(block + 32, blockLineFeeds, blockSpecial);
            const __m128i d = step.Look(block + 48, blockLineFeeds, blockSpecial);
            bool amiss;
            if (n == 64) {
                amiss = _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) != 0;
            } else {
                const auto bits = [](__m128i x, int shift) {
                    return quint64(uint(_mm_movemask_epi8(x)) & 0xFFFFu) << shift;
                };
                amiss
                    = ((bits(a, 0) | bits(b, 16) | bits(c, 32) | bits(d, 48)) & ((quint64(1) << n) - 1)) != 0;
            }
            // Nothing may be left open at the end: a CR or a lead there is refused.
            if (amiss || (at + n == length && opens(data[length - 1]))) {
                take(); // the counts up to `at`, for where the parser refuses a byte
                steps = 0;
                if (!locate(at))
                    return -1;
            }
            lineFeeds = _mm_add_epi8(lineFeeds, blockLineFeeds);
            special = _mm_add_epi8(special, blockSpecial);
            m_units += n;
            if (++steps == 63) { // a lane gains at most 4 a step and holds 255
                take();
                steps = 0;
            }
        }
        take();
        if (Utf8 && m_offset == 0 && length >= 3 && bytes.startsWith(Utf8ByteOrderMark))
            m_units -= 1; // skipped, as the parser skips it
    } else
#endif
    {
        // The parser alone, where the quick step cannot stand in for it.
        if (!Locate(bytes, 0, bytes.size(), last, 0))
            return -1;
        const PieceCounts counts = CountPiece(bytes.first(length), m_format, m_offset == 0);
        m_lineFeeds += counts.lineFeeds;
        m_units += counts.units;
    }
    m_offset += length;
    if (length > 0)
        m_previous = uchar(data[length - 1]);
    return length;
}

bool DataCheck::Locate(QByteArrayView bytes, qsizetype from, qsizetype to, bool last, qsizetype countedTo)
{
    const QByteArrayView window = bytes.sliced(from, to - from);
    const qsizetype fed = last ? window.size() : DictionaryParser::CompleteLength(window, m_format);
    DictionaryParser parser(
        m_format, m_offset + from, m_lineFeeds + 1, from > 0 ? uchar(bytes[from - 1]) : m_previous);
    parser.Feed(window.first(fed));
    if (parser.WantsMore())
        return true;
    m_invalid = parser.Invalid();
    const qsizetype refused = qsizetype(m_invalid.offset - m_offset);
    if (refused > countedTo) {
        const PieceCounts before
            = CountPiece(bytes.sliced(countedTo, refused - countedTo), m_format, m_offset + countedTo == 0);
        m_lineFeeds += before.lineFeeds;
        m_units += before.units;
    }
    return false;
}

qsizetype DictionaryParser::CompleteLength(QByteArrayView piece, TextFormat format)
{
    qsizetype length = piece.size();
    if (format.utf8) {
        // Back over the continuation bytes to the start of the last character: when its
        // sequence is not complete yet, it waits for the next piece.
        qsizetype start = length;
        while (start > 0 && length - start < 3 && IsContinuation(piece[start - 1]))
            --start;
        if (start > 0) {
            const int need = Utf8SequenceLength(uchar(piece[start - 1]));
            if (need > 1 && length - (start - 1) < need)
                length = start - 1;
        }
    }
    // A CR at the end: its LF, if any, is in the next piece.
    if (length > 0 && piece[length - 1] == '\r')
        --length;
    return length;
}

DictionaryParser::DictionaryParser(TextFormat format, LineWriter &writer, qint64 offset, qint64 line)
    : m_format(format),
      m_writer(&writer),
      m_offset(offset),
      m_line(line),
      m_previous(offset > 0 ? '\n' : -1)
{ }

DictionaryParser::DictionaryParser(TextFormat format, qint64 offset, qint64 line, int previous)
    : m_format(format),
      m_writer(nullptr),
      m_offset(offset),
      m_line(line),
      m_previous(previous)
{ }

void DictionaryParser::Feed(QByteArrayView bytes)
{
    if (!WantsMore() || bytes.isEmpty())
        return;
    if (m_format.utf8 && m_offset == 0 && bytes.startsWith(Utf8ByteOrderMark)) {
        const qsizetype mark = qsizetype(sizeof(Utf8ByteOrderMark) - 1);
        m_offset = mark;
        m_previous = uchar(bytes[mark - 1]);
        bytes = bytes.sliced(mark);
        if (bytes.isEmpty())
            return;
    }
    if (!m_writer) {
        if (m_format.utf8)
            m_format.lfLines ? Check<true, true>(bytes) : Check<true, false>(bytes);
        else
            m_format.lfLines ? Check<false, true>(bytes) : Check<false, false>(bytes);
    } else if (m_format.utf8) {
        m_format.lfLines ? Scan<true, true>(bytes) : Scan<true, false>(bytes);
    } else {
        m_format.lfLines ? Scan<false, true>(bytes) : Scan<false, false>(bytes);
    }
}

namespace {

// Copies the Windows-1251 word letters (А–я, Ё, ё, A–Z, a–z) from `from` on to `to`, up to
// `size` bytes and no more than `room`: how many letters there are from `from` on (more than
// `room` when they do not fit). Sixteen bytes a step where the processor has SSE2, as a line is
// mostly letters; a step may write bytes after the letters, within `room`.
Q_ALWAYS_INLINE qsizetype CopyLetters(const char *from, qsizetype size, char *to, qsizetype room)
{
    qsizetype at = 0;
#if defined(__SSE2__)
    const __m128i c0 = _mm_set1_epi8(char(0xC0));
    const __m128i a8 = _mm_set1_epi8(char(0xA8));
    const __m128i b8 = _mm_set1_epi8(char(0xB8));
    const __m128i lowerCase = _mm_set1_epi8(0x20);
    const __m128i a = _mm_set1_epi8('a');
    const __m128i lastLatin = _mm_set1_epi8(25);
    for (; size - at >= 16 && room - at >= 16; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + at));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + at), bytes);
        const __m128i russian = _mm_cmpeq_epi8(_mm_max_epu8(bytes, c0), bytes);
        const __m128i yo = _mm_or_si128(_mm_cmpeq_epi8(bytes, a8), _mm_cmpeq_epi8(bytes, b8));
        // Upper case to lower, then a–z: nothing else lands there.
        const __m128i fromA = _mm_sub_epi8(_mm_or_si128(bytes, lowerCase), a);
        const __m128i latin = _mm_cmpeq_epi8(_mm_min_epu8(fromA, lastLatin), fromA);
        const int letters = _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(russian, yo), latin));
        if (letters != 0xFFFF)
            return at + std::countr_one(unsigned(letters));
    }
#endif
    const ByteTables &tables = Tables();
    for (; at < size && tables.Windows1251(from[at]).kind == Letter; ++at) {
        if (at < room)
            to[at] = from[at];
    }
    return at;
}

} // namespace

bool LetterPaths::TableTakes(QByteArrayView bytes, bool utf8)
{
    const ByteTables &tables = Tables();
    for (qsizetype i = 0; i < bytes.size();) {
        const char b = bytes[i];
        if ((utf8 ? tables.Utf8(b) : tables.Windows1251(b)).kind == Letter) {
            ++i;
        } else if (utf8 && tables.Utf8(b).kind == Utf8Lead && i + 1 < bytes.size()
            && IsContinuation(bytes[i + 1]) && tables.Cyrillic(b, bytes[i + 1]).kind == Letter) {
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

std::optional<bool> LetterPaths::QuickStepTakes(QByteArrayView sixteen, bool utf8)
{
    Q_ASSERT(sixteen.size() == 16);
#if defined(__SSE2__)
    __m128i lineFeeds = _mm_setzero_si128();
    __m128i special = _mm_setzero_si128();
    const __m128i amiss = utf8 ? QuickStep<true>(false).Look(sixteen.data(), lineFeeds, special)
                               : QuickStep<false>(false).Look(sixteen.data(), lineFeeds, special);
    return _mm_movemask_epi8(amiss) == 0;
#else
    Q_UNUSED(sixteen);
    Q_UNUSED(utf8);
    return std::nullopt;
#endif
}

std::optional<bool> LetterPaths::CopyTakes(QByteArrayView sixteen)
{
    Q_ASSERT(sixteen.size() == 16);
#if defined(__SSE2__)
    char copy[16];
    return CopyLetters(sixteen.data(), 16, copy, 16) == 16;
#else
    Q_UNUSED(sixteen);
    return std::nullopt;
#endif
}

template <bool Utf8, bool LfLines> void DictionaryParser::Check(QByteArrayView bytes)
{
    // Only where the first pass's quick step found something amiss: a byte at a time.
    const ByteTables &tables = Tables();
    const char *const data = bytes.data();
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        const Entry *entry = Utf8 ? &tables.Utf8(data[i]) : &tables.Windows1251(data[i]);
        if (Utf8 && entry->kind == Utf8Lead && i + 1 < size && IsContinuation(data[i + 1])
            && tables.Cyrillic(data[i], data[i + 1]).kind == Letter) {
            i += 2;
            ++m_written;
            continue;
        }
        if (entry->kind == Letter) {
            ++i;
            ++m_written;
            continue;
        }
        const bool crLf = data[i] == '\r' && i + 1 < size && data[i + 1] == '\n';
        if (crLf || (LfLines && data[i] == '\n')) {
            i += crLf ? 2 : 1;
            m_written = 0;
            ++m_line;
            continue;
        }
        return Fail(bytes, i);
    }
    m_offset += size;
    m_previous = uchar(data[size - 1]);
}

template <bool Utf8, bool LfLines> void DictionaryParser::Scan(QByteArrayView bytes)
{
    const ByteTables &tables = Tables();
    const char *const data = bytes.data();
    const qsizetype size = bytes.size();
    char *line = m_writer->Line();
    qsizetype written = m_written;
    qsizetype room = m_writer->Room(written);

    for (qsizetype i = 0; i < size;) {
        if constexpr (!Utf8) {
            // A Windows-1251 letter is stored as it is: a run of them at once.
            const qsizetype run = CopyLetters(data + i, size - i, line + written, room);
            if (run > room) {
                m_overflowed = true;
                return;
            }
            written += run;
            room -= run;
            i += run;
            if (i == size)
                break;
        } else {
            // A letter of the Cyrillic block takes two bytes; anything else there is refused
            // at its first byte.
            for (; i < size; ++i) {
                const Entry *entry = &tables.Utf8(data[i]);
                bool pair = false;
                if (entry->kind == Utf8Lead && i + 1 < size && IsContinuation(data[i + 1])) {
                    const Entry &letter = tables.Cyrillic(data[i], data[i + 1]);
                    if (letter.kind == Letter) {
                        entry = &letter;
                        pair = true;
                    }
                }
                if (entry->kind != Letter)
                    break;
                if (room == 0) {
                    m_overflowed = true;
                    return;
                }
                line[written++] = char(entry->narrow);
                --room;
                i += pair;
            }
            if (i == size)
                break;
        }
        const char byte = data[i];
        const bool crLf = byte == '\r' && i + 1 < size && data[i + 1] == '\n';
        if (crLf || (LfLines && byte == '\n')) {
            i += crLf ? 2 : 1;
            if (!EndLine(written))
                return;
            line = m_writer->Line();
            written = 0;
            room = m_writer->Room(0);
            continue;
        }
        m_written = written;
        return Fail(bytes, i);
    }
    m_written = written;
    m_offset += size;
    m_previous = uchar(data[size - 1]);
}

bool DictionaryParser::EndLine(qsizetype length)
{
    if (!m_writer->EndLine(length)) {
        m_overflowed = true;
        return false;
    }
    m_written = 0;
    ++m_line;
    return true;
}

void DictionaryParser::Fail(QByteArrayView bytes, qsizetype at)
{
    m_failed = true;
    m_invalid.format = m_format;
    m_invalid.line = m_line;
    m_invalid.offset = m_offset + at;
    m_invalid.byte = uchar(bytes[at]);
    m_invalid.previous = at > 0 ? uchar(bytes[at - 1]) : m_previous;
    m_invalid.following = bytes.sliced(at, std::min(FollowingBytes, bytes.size() - at)).toByteArray();
    if (m_format.utf8) {
        const Utf8Character decoded = DecodeUtf8(bytes.sliced(at));
        m_invalid.decodable = decoded.length > 0;
        m_invalid.character = decoded.character;
    } else {
        const Entry &entry = Tables().Windows1251(bytes[at]);
        m_invalid.decodable = entry.defined;
        m_invalid.character = entry.unit;
    }
}

bool DictionaryParser::Finish()
{
    if (!WantsMore())
        return false;
    // A final line end starts no line; anything after it does.
    return m_written == 0 || !m_writer || EndLine(m_written);
}
