#pragma once

#include "dictionary_file.h"

#include <optional>

// Why a file refused in the ordinary format may still be a word list: UTF-8 text, or lines
// ended with LF alone, or both. The window asks whether to read it that way.
struct RefusalReading
{
    // UTF-8 explains the refused character: the file starts with a UTF-8 byte-order mark, or
    // the refused byte completes the UTF-8 sequence of a word letter.
    bool utf8 = false;
    // An LF without a CR before it was refused, or (with `utf8`) ends the line of the refused
    // character.
    bool lfLines = false;

    bool Explained() const { return utf8 || lfLines; }
    // The reading to offer: lines ended by LF, a CR before it dropped (so CR LF still reads),
    // in UTF-8 when that explains the refusal.
    TextFormat Format() const { return {utf8, true}; }
};

// The UTF-8 character the refused byte of a Windows-1251 read belongs to, when UTF-8 explains
// the refusal: the byte-order mark that starts the file, or a word letter whose sequence the
// refused byte completes (its lead, the byte before, is a letter in Windows-1251).
std::optional<char32_t> Utf8CharacterAt(const InvalidByte &invalid);

// What explains the refusal of a file read in the ordinary format; nothing for any other
// result. May read a little more of the file to find where the refused line ends.
RefusalReading ExplainRefusal(const DictionaryFile &refused);
