// libFuzzer target for the dictionary-file reader: no input crashes it, in the ordinary format it
// accepts exactly the files of letters and CR LF pairs and the lines of an accepted file give its
// bytes back, and in every other reading (UTF-8, LF lines) it gives what a plain statement of
// that reading gives: the same lines, or a refusal at the same byte.
// Inputs stay far below the reader's 256 KiB pieces (a padded input costs a hundred times
// more under the fuzzer's instrumentation); the piece boundaries are covered by test_reader_formats.

#include "check.h"
#include "core/dictionary_file.h"
#include "core/words.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <utility>

namespace {

// The Windows-1251 bytes of the word letters, written out rather than taken from a decoder:
// А–я, Ё, ё, A–Z, a–z.
bool IsLetterByte(uchar b)
{
    return b >= 0xC0 || b == 0xA8 || b == 0xB8 || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

// The format stated plainly: every byte before the first Ctrl-Z is a letter or half of a CR LF.
bool IsValidText(QByteArrayView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (IsLetterByte(uchar(text[i])))
            continue;
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            continue;
        }
        return false;
    }
    return true;
}

void CheckParse(QByteArrayView bytes)
{
    const DictionaryFile file = ParseDictionaryBytes(bytes);

    QByteArrayView text = bytes;
    if (const qsizetype stop = text.indexOf('\x1a'); stop >= 0)
        text = text.first(stop);

    Require(
        file.IsValid() == IsValidText(text), "accepted exactly when only letters and CR LF precede Ctrl-Z");
    if (!file.IsValid()) {
        Require(file.problem == FileProblem::InvalidText, "a refused text is refused for its text");
        Require(file.lines.IsEmpty(), "a refused file gives no lines");
        Require(
            file.invalid.offset >= 0 && file.invalid.offset < text.size(), "the invalid byte is in the text");
        Require(uchar(text[file.invalid.offset]) == file.invalid.byte, "the invalid byte is named");
        Require(IsValidText(text.first(file.invalid.offset)), "everything before the invalid byte is valid");
        return;
    }
    QStringList lines;
    for (qsizetype i = 0; i < file.lines.Count(); ++i) {
        for (QChar c : file.lines.Line(i))
            Require(IsWordLetter(c), "the lines of an accepted file hold word letters only");
        lines.append(file.lines.Line(i).toString());
    }
    // Joining cannot tell no lines from one empty line; only an empty text has no lines.
    Require(lines.isEmpty() == text.isEmpty(), "no lines exactly when the text is empty");

    // Encoded again and joined by CR LF, the lines are the text up to Ctrl-Z, less the one final
    // CR LF that ends the last line without starting another.
    QStringEncoder encode("windows-1251");
    QByteArray again = encode(lines.join(u"\r\n"));
    Require(!encode.hasError(), "the lines encode to Windows-1251");
    if (text.endsWith("\r\n"))
        again += "\r\n";
    Require(again == text, "the lines give the text back");
}

// A strict UTF-8 decoder written out plainly: the character at `at` and its length, or length 0.
std::pair<char32_t, int> DecodeAt(QByteArrayView text, qsizetype at)
{
    const auto lead = uchar(text[at]);
    int length = 0;
    char32_t c = 0;
    char32_t least = 0;
    if (lead < 0x80)
        return {lead, 1};
    if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, least = 0x10000;
    } else {
        return {0, 0};
    }
    if (text.size() - at < length)
        return {0, 0};
    for (int i = 1; i < length; ++i) {
        const auto b = uchar(text[at + i]);
        if ((b & 0xC0) != 0x80)
            return {0, 0};
        c = (c << 6) | (b & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return {0, 0};
    return {c, length};
}

// Another reading stated plainly: the lines, or the offset of the first refused byte.
struct Reference
{
    QStringList lines;
    qsizetype refusedAt = -1;
};

Reference ReadReference(QByteArrayView text, TextFormat format)
{
    Reference result;
    qsizetype at = 0;
    if (format.utf8 && text.startsWith("\xEF\xBB\xBF"))
        at = 3;
    QString line;
    bool open = false; // a line has started
    while (at < text.size()) {
        const char b = text[at];
        const bool crLf = b == '\r' && at + 1 < text.size() && text[at + 1] == '\n';
        if (crLf || (format.lfLines && b == '\n')) {
            result.lines.append(std::exchange(line, QString()));
            open = false;
            at += crLf ? 2 : 1;
            continue;
        }
        char32_t c = 0;
        int length = 1;
        if (format.utf8) {
            std::tie(c, length) = DecodeAt(text, at);
        } else if (IsLetterByte(uchar(b))) {
            const QString decoded = QStringDecoder("windows-1251")(QByteArrayView(&b, 1));
            c = decoded.size() == 1 ? decoded[0].unicode() : 0;
        }
        if (length == 0 || c > 0xFFFF || !IsWordLetter(QChar(char16_t(c)))) {
            result.refusedAt = at;
            result.lines.clear();
            return result;
        }
        line.append(QChar(char16_t(c)));
        open = true;
        at += length;
    }
    if (open)
        result.lines.append(line);
    return result;
}

void CheckOtherReading(QByteArrayView bytes, TextFormat format)
{
    const DictionaryFile file = ParseDictionaryBytes(bytes, format);
    QByteArrayView text = bytes;
    if (const qsizetype stop = text.indexOf('\x1a'); stop >= 0)
        text = text.first(stop);
    const Reference expected = ReadReference(text, format);
    Require(file.IsValid() == (expected.refusedAt < 0), "accepted exactly when the plain reading accepts");
    if (!file.IsValid()) {
        Require(file.problem == FileProblem::InvalidText, "a refused text is refused for its text");
        Require(file.invalid.offset == expected.refusedAt, "refused at the plain reading's byte");
        Require(file.lines.IsEmpty(), "a refused file gives no lines");
        return;
    }
    Require(file.lines.Count() == expected.lines.size(), "as many lines as the plain reading");
    for (qsizetype i = 0; i < file.lines.Count(); ++i)
        Require(file.lines.Line(i) == expected.lines[i], "the plain reading's lines");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    CheckParse(bytes);
    for (const TextFormat format : {TextFormat{true, true}, TextFormat{true, false}, TextFormat{false, true}})
        CheckOtherReading(bytes, format);
    return 0;
}
