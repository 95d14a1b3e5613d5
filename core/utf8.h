#pragma once

#include <QByteArrayView>

// Strict UTF-8, as the reader and the explanation of a refused file read it.

inline constexpr char Utf8ByteOrderMark[] = "\xEF\xBB\xBF";

// How many bytes a sequence that starts with `lead` takes: 1 to 4, or 0 for a byte that starts
// none (a continuation byte, C0, C1, F5 and above).
int Utf8SequenceLength(uchar lead);

struct Utf8Character
{
    char32_t character = 0;
    int length = 0; // bytes; 0 when `bytes` does not start with a whole, valid sequence
};

// The character at the start of `bytes`: overlong forms, surrogates and values above U+10FFFF
// are no character.
Utf8Character DecodeUtf8(QByteArrayView bytes);

// Why bytes that start with a byte above 0x7F are no UTF-8 character, for the words of a
// refusal: the byte starts no sequence at all, or the sequence it starts is cut short, is an
// overlong form of a smaller value, encodes a surrogate, or lies past U+10FFFF.
enum class Utf8FaultKind { None, NotALead, Truncated, Overlong, Surrogate, OutOfRange };
struct Utf8Fault
{
    Utf8FaultKind kind = Utf8FaultKind::None;
    // The value the sequence encodes, for a surrogate or one out of range (0 where it is not
    // whole).
    char32_t value = 0;
};
Utf8Fault FaultOfUtf8(QByteArrayView bytes);
