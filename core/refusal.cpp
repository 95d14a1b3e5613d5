#include "core/refusal.h"

#include "core/utf8.h"
#include "core/words.h"

#include <QByteArray>

#include <algorithm>

namespace {

// How far from the refused byte its line is looked for: a word is never this long.
constexpr qint64 ReachBack = 64 * 1024;
constexpr qint64 ReachOn = 4 * 1024 * 1024;
constexpr qint64 Piece = 64 * 1024;

// The bytes from `from` on, up to the first LF at or after `at` (included) or `to`, whichever
// comes first, or to the end of the data.
QByteArray ReadLine(const ReadRefusedBytes &read, qint64 from, qint64 at, qint64 to)
{
    QByteArray bytes;
    for (qint64 offset = from; offset < to;) {
        const qint64 want = std::min(Piece, to - offset);
        const qsizetype old = bytes.size();
        bytes.resize(old + want);
        const qint64 got = read(offset, bytes.data() + old, want);
        bytes.truncate(old + std::max<qint64>(got, 0));
        if (got <= 0)
            break;
        offset += got;
        if (offset > at && bytes.indexOf('\n', std::max<qsizetype>(old, at - from)) >= 0)
            break;
    }
    // The data ends at its first Ctrl-Z, which is never before the refused byte.
    bytes.truncate(DataLength(bytes));
    return bytes;
}

// How a UTF-8 reading sees a line.
struct Utf8Line
{
    bool valid = true; // every byte part of a whole, valid character
    bool beyondAscii = false;
    std::optional<char32_t> at; // the character the given byte belongs to
    std::optional<char32_t> firstRefused; // the first that is no word letter
};

Utf8Line ReadAsUtf8(QByteArrayView line, qsizetype refused, bool startsFile)
{
    Utf8Line seen;
    qsizetype from = 0;
    if (startsFile && line.startsWith(Utf8ByteOrderMark)) {
        from = 3;
        seen.beyondAscii = true;
        if (refused < from)
            seen.at = U'\uFEFF';
    }
    for (qsizetype at = from; at < line.size();) {
        const Utf8Character decoded = DecodeUtf8(line.sliced(at));
        if (decoded.length == 0) {
            seen.valid = false;
            return seen;
        }
        seen.beyondAscii = seen.beyondAscii || decoded.length > 1;
        if (refused >= at && refused < at + decoded.length)
            seen.at = decoded.character;
        const bool letter = decoded.character <= 0xFFFF && IsWordLetter(QChar(char16_t(decoded.character)));
        if (!letter && !seen.firstRefused)
            seen.firstRefused = decoded.character;
        at += decoded.length;
    }
    return seen;
}

} // namespace

RefusalReading ExplainRefusal(const InvalidByte &invalid, const ReadRefusedBytes &read)
{
    RefusalReading reading;
    if (invalid.format.utf8 || !read)
        return reading;
    const qint64 from = std::max<qint64>(0, invalid.offset - ReachBack);
    const QByteArray bytes = ReadLine(read, from, invalid.offset, invalid.offset + ReachOn);
    const qsizetype refused = qsizetype(invalid.offset - from);
    if (refused >= bytes.size())
        return reading; // the file could not be read again
    // The refused line, without its line end.
    qsizetype start = refused > 0 ? bytes.lastIndexOf('\n', refused - 1) + 1 : 0;
    if (start == 0 && from > 0) {
        // A line longer than the reach: taken from the first character seen.
        while (start < refused && (uchar(bytes[start]) & 0xC0) == 0x80)
            ++start;
    }
    const qsizetype lf = bytes.indexOf('\n', refused);
    const bool loneLf = lf > start && bytes[lf - 1] != '\r';
    qsizetype end = lf >= 0 ? lf : bytes.size();
    if (lf >= 0 && !loneLf && end > start)
        --end; // the CR of CR LF
    const QByteArrayView line = QByteArrayView(bytes).sliced(start, std::max(end, refused) - start);
    const Utf8Line utf8 = ReadAsUtf8(line, refused - start, from + start == 0);

    if (invalid.byte == '\n') {
        // The line before a refused LF is letters in Windows-1251, which a reading with LF line
        // ends takes; it is UTF-8 only when UTF-8 reads it as letters too (и is D0 B8: Р, ё).
        reading.lfLines = true;
        reading.utf8 = utf8.valid && utf8.beyondAscii && !utf8.firstRefused;
        reading.looksUtf8 = reading.utf8;
        return reading;
    }
    reading.looksUtf8 = utf8.valid && utf8.beyondAscii && utf8.at;
    if (!reading.looksUtf8)
        return reading;
    reading.utf8Character = utf8.at;
    reading.utf8Refuses = utf8.firstRefused;
    if (!utf8.firstRefused) {
        reading.utf8 = true;
        reading.lfLines = loneLf;
    }
    return reading;
}
