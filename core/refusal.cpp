#include "refusal.h"

#include "file_access.h"
#include "utf8.h"
#include "words.h"

#include <algorithm>

namespace {

bool StartsWithByteOrderMark(const InvalidByte &invalid)
{
    // Windows-1251 reads EF as a letter and refuses BB.
    return invalid.offset == 1 && invalid.previous == 0xEF && invalid.following.startsWith("\xBB\xBF");
}

// Whether the first LF at or after `offset` has no CR before it; false when the file has none
// within a few megabytes, or cannot be read.
bool LineEndsWithLoneLf(const QString &path, qint64 offset)
{
    ReadOnlyFile file;
    QString reason;
    if (file.Open(path, reason) != FileError::None)
        return false;
    constexpr qint64 piece = 64 * 1024;
    constexpr qint64 farthest = 4 * 1024 * 1024;
    QByteArray buffer(piece, Qt::Uninitialized);
    char before = 0;
    for (qint64 at = offset; at < offset + farthest;) {
        FileError error = FileError::None;
        const qint64 got = file.ReadAt(at, buffer.data(), piece, error, reason);
        if (got <= 0)
            return false;
        const QByteArrayView bytes(buffer.constData(), got);
        if (const qsizetype lf = bytes.indexOf('\n'); lf >= 0)
            return (lf > 0 ? bytes[lf - 1] : before) != '\r';
        before = bytes.back();
        at += got;
    }
    return false;
}

// Whether `line` is word letters in UTF-8, at least one of them Cyrillic (two bytes): a line
// that Windows-1251 reads as letters too, and whose LF was refused.
bool IsUtf8Letters(QByteArrayView line)
{
    bool twoBytes = false;
    for (qsizetype at = 0; at < line.size();) {
        const Utf8Character decoded = DecodeUtf8(line.sliced(at));
        if (decoded.length == 0 || decoded.character > 0xFFFF
            || !IsWordLetter(QChar(char16_t(decoded.character))))
            return false;
        twoBytes = twoBytes || decoded.length > 1;
        at += decoded.length;
    }
    return twoBytes;
}

// The line that ends just before `offset`, from the file; empty when it cannot be read or is
// longer than a few kilobytes.
QByteArray LineBefore(const QString &path, qint64 offset)
{
    ReadOnlyFile file;
    QString reason;
    if (file.Open(path, reason) != FileError::None)
        return {};
    constexpr qint64 longest = 16 * 1024;
    const qint64 from = std::max<qint64>(0, offset - longest);
    QByteArray bytes(offset - from, Qt::Uninitialized);
    FileError error = FileError::None;
    if (file.ReadAt(from, bytes.data(), bytes.size(), error, reason) != bytes.size())
        return {};
    if (const qsizetype lf = bytes.lastIndexOf('\n'); lf >= 0)
        return bytes.sliced(lf + 1);
    return from == 0 ? bytes : QByteArray();
}

} // namespace

std::optional<char32_t> Utf8CharacterAt(const InvalidByte &invalid)
{
    if (invalid.format.utf8 || invalid.previous < 0)
        return std::nullopt;
    if (StartsWithByteOrderMark(invalid))
        return U'\uFEFF';
    const QByteArray sequence = char(invalid.previous) + invalid.following;
    const Utf8Character decoded = DecodeUtf8(sequence);
    if (decoded.length < 2 || decoded.character > 0xFFFF || !IsWordLetter(QChar(char16_t(decoded.character))))
        return std::nullopt;
    return decoded.character;
}

RefusalReading ExplainRefusal(const DictionaryFile &refused)
{
    RefusalReading reading;
    const InvalidByte &invalid = refused.invalid;
    if (refused.problem != FileProblem::InvalidText || refused.format != TextFormat())
        return reading;
    reading.utf8 = Utf8CharacterAt(invalid).has_value();
    if (invalid.byte == '\n') {
        reading.lfLines = invalid.previous != '\r';
        // A line of UTF-8 letters that Windows-1251 also reads as letters (и is D0 B8: Р, ё).
        reading.utf8
            = reading.utf8 || (reading.lfLines && IsUtf8Letters(LineBefore(refused.path, invalid.offset)));
    } else if (reading.utf8)
        reading.lfLines = LineEndsWithLoneLf(refused.path, invalid.offset);
    return reading;
}
