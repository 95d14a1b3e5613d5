#pragma once

#include "core/line_store_builder.h"
#include "core/signature.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// The dictionary file's format: one word per line, every line of word letters only (IsWordLetter),
// empty lines allowed, everything from the first Ctrl-Z (0x1A) on ignored. The ordinary format
// is Windows-1251 with lines separated by CR LF; a final CR LF starts no further line.
//
// Two switches give the other readings a load can offer for a refused file.
struct TextFormat
{
    // UTF-8, decoded strictly (no invalid, overlong or surrogate sequences); a byte-order mark at
    // the very start is skipped. Otherwise Windows-1251.
    bool utf8 = false;
    // An LF ends a line and a CR just before it is dropped; a lone CR is still refused.
    // Otherwise only CR LF ends a line.
    bool lfLines = false;

    friend bool operator==(const TextFormat &, const TextFormat &) = default;
};

// Where the data stopped being valid.
struct InvalidByte
{
    TextFormat format; // how the data was read
    qint64 line = 0; // from 1
    qint64 offset = 0; // of the byte in the file, from 0
    // The byte, or CR for a CR that no LF follows (also one at the very end).
    uchar byte = 0;
    // The byte before it in the file, or -1 at the start.
    int previous = -1;
    // Up to 8 bytes from that byte on, so that the window can tell other encodings apart.
    QByteArray following;
    // The refused character as the format that was read decodes the bytes there: the
    // Windows-1251 character of the byte, or the whole UTF-8 character the byte starts. Not
    // `decodable` when the bytes there are no character of that encoding (a byte Windows-1251
    // lacks, an invalid UTF-8 sequence).
    bool decodable = false;
    char32_t character = 0;
};

// The data of a file ends at its first Ctrl-Z: the length of `piece` before it, or its size.
qsizetype DataLength(QByteArrayView piece);

// What the first pass of a read counts in a piece of data, to size the store: exact for valid
// data, and never less than the parser takes from invalid data before refusing it. `atStart`:
// the piece starts the data, where UTF-8 may have a byte-order mark.
struct PieceCounts
{
    qint64 lineFeeds = 0;
    qint64 units = 0;
};
PieceCounts CountPiece(QByteArrayView piece, TextFormat format, bool atStart);

// The first pass over a file's data: finds the first byte that makes it invalid, where
// DictionaryParser refuses it, and counts the lines and units before it, storing nothing. Sixty-
// four bytes are checked a step; only where a step finds something amiss does a parser that
// stores nothing look at the bytes, so a refusal is told exactly as the parser tells it.
class DataCheck
{
public:
    explicit DataCheck(TextFormat format);

    // Checks `bytes`, the data that follows what was checked before, up to its last complete
    // character (DictionaryParser::CompleteLength) or, when `last`, to its end: how many bytes
    // it took, the rest to be fed again in front of the next bytes; -1 once the data is known to
    // be invalid (see Invalid).
    qsizetype Feed(QByteArrayView bytes, bool last);

    // The line ends and units of the data taken; after a refusal, of the data before the refused
    // byte.
    qint64 LineFeeds() const { return m_lineFeeds; }
    qint64 Units() const { return m_units; }
    const InvalidByte &Invalid() const { return m_invalid; }

private:
    template <bool Utf8> qsizetype Check(QByteArrayView bytes, bool last);
    // Runs a parser from `from`, the start of a character, up to `to` (or the last complete
    // character before it); false when it refuses a byte, whose place and counts are then noted.
    bool Locate(QByteArrayView bytes, qsizetype from, qsizetype to, bool last, qsizetype countedTo);

    const TextFormat m_format;
    const bool m_quick; // the quick step agrees with the parser's tables
    qint64 m_offset = 0; // of the next byte to check
    qint64 m_lineFeeds = 0;
    qint64 m_units = 0;
    int m_previous = -1; // the byte before the next one
    InvalidByte m_invalid;
};

// Turns the bytes of a dictionary file, fed piece by piece, into lines of a store, checking every
// byte as it goes, so the first invalid byte stops the work at once. No platform calls: the
// caller reads the file, cuts it at Ctrl-Z (DataLength) and feeds every piece but the last one
// cut at CompleteLength, so that no line end or character is split between two pieces.
class DictionaryParser
{
public:
    // Writes the lines into `writer`, which must outlive the parser. The data fed starts at
    // `offset` in the file, at the start of line number `line`.
    DictionaryParser(TextFormat format, LineWriter &writer, qint64 offset = 0, qint64 line = 1);
    // Only checks the data, storing nothing. The data fed starts at `offset` in the file, in line
    // number `line`, at the start of a character (not between a CR and its LF); `previous` is
    // the byte before it, or -1 at the start of the file.
    DictionaryParser(TextFormat format, qint64 offset, qint64 line, int previous);

    // The length of the start of `piece` that splits no character and no CR LF: the rest, a few
    // bytes at most, goes in front of the next piece.
    static qsizetype CompleteLength(QByteArrayView piece, TextFormat format);

    // False once the data is known to be invalid, or has more than the writer has room for.
    bool WantsMore() const { return !m_failed && !m_overflowed; }

    void Feed(QByteArrayView bytes);
    // The data has ended: true when it was valid, and then the last line is ended too.
    bool Finish();
    // The data held more lines or text than the writer was sized for: not the data counted.
    bool Overflowed() const { return m_overflowed; }

    const InvalidByte &Invalid() const { return m_invalid; }

private:
    template <bool Utf8, bool LfLines> void Scan(QByteArrayView bytes);
    template <bool Utf8, bool LfLines> void Check(QByteArrayView bytes);
    void Fail(QByteArrayView bytes, qsizetype at);
    bool EndLine(qsizetype length);

    const TextFormat m_format;
    LineWriter *m_writer; // null when only checking
    qsizetype m_written = 0; // bytes of the unfinished line
    qint64 m_offset; // of the next byte fed
    qint64 m_line; // the unfinished line's number
    int m_previous; // the last byte fed
    bool m_failed = false;
    bool m_overflowed = false;
    InvalidByte m_invalid;
};

// The parser's ways of telling a letter, for the test that holds its fast paths to its byte
// tables, which are made from Windows1251 and IsWordLetter alone: whether each takes all of
// `bytes` (sixteen for a fast path) for letters. A fast path the processor lacks says nothing.
namespace LetterPaths {
bool TableTakes(QByteArrayView bytes, bool utf8);
// The first pass's quick step (sixteen bytes at a time, CR LF lines).
std::optional<bool> QuickStepTakes(QByteArrayView sixteen, bool utf8);
// The second pass's copy of a run of Windows-1251 letters.
std::optional<bool> CopyTakes(QByteArrayView sixteen);
} // namespace LetterPaths
