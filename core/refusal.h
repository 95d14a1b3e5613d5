#pragma once

#include "core/dictionary_parser.h"

#include <QtGlobal>

#include <functional>
#include <optional>

// What a file refused in the ordinary format holds where it was refused, and whether another
// reading would take the refused line: UTF-8 text, or lines ended with LF alone, or both. The
// read that refused the file works it out once (DictionaryFile::refusal); the window only turns
// it into words and a question.
struct RefusalReading
{
    // The refused line is UTF-8 text beyond ASCII, or the file starts with a UTF-8 byte-order
    // mark there.
    bool looksUtf8 = false;
    // With `looksUtf8`: the UTF-8 character the refused byte belongs to (U+FEFF for the
    // byte-order mark), and the first character of the line that a UTF-8 reading would refuse
    // too, if any (a character that is no Russian or Latin letter).
    std::optional<char32_t> utf8Character;
    std::optional<char32_t> utf8Refuses;

    // The reading to offer: UTF-8 takes the refused line, or an LF without a CR before it was
    // refused, or (with `utf8`) ends the refused line.
    bool utf8 = false;
    bool lfLines = false;

    // Where the reading that takes the refused line refuses the file further on (nothing is
    // offered then): the read checks the whole file in that reading before it offers it.
    std::optional<InvalidByte> furtherOn;

    bool Explained() const { return utf8 || lfLines; }
    // Lines ended by LF, a CR before it dropped (so CR LF still reads), in UTF-8 when that
    // explains the refusal.
    TextFormat Format() const { return {utf8, true}; }
};

// Up to `size` bytes of the refused data at `offset`: how many (fewer only at its end), or -1.
using ReadRefusedBytes = std::function<qint64(qint64 offset, char *buffer, qint64 size)>;

// What explains `invalid`, a refusal of the ordinary format or of its reading with LF line ends,
// from its line, which `read` gives (a few kilobytes of it before the refused byte and up to some
// megabytes after). Nothing for a refusal in UTF-8.
RefusalReading ExplainRefusal(const InvalidByte &invalid, const ReadRefusedBytes &read);
