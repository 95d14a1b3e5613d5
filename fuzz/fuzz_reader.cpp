// libFuzzer target for the dictionary-file reader: no input crashes it, it accepts exactly the
// files of letters and CR LF pairs, and the lines of an accepted file give its bytes back.
// Inputs stay far below the reader's 64 KiB decoding step (a padded input costs a hundred times
// more under the fuzzer's instrumentation); the step boundaries are covered by test_dictionary_file.

#include "check.h"
#include "dictionary_file.h"
#include "words.h"

#include <QByteArray>
#include <QStringEncoder>

#include <cstddef>
#include <cstdint>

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    CheckParse(bytes);
    return 0;
}
