/*
 * Decodes the one UTF-8 character at the start of a byte view, and for bytes the decoder rejects
 * works out the reason by reading the sequence again with looser checks.
 */
#include "core/utf8.h"

int Utf8SequenceLength(uchar lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

Utf8Character DecodeUtf8(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return {};
    const auto lead = uchar(bytes[0]);
    const int length = Utf8SequenceLength(lead);
    // Checked before any later byte is read, so a sequence cut off by the end of the view gives
    // length 0.
    if (length == 0 || bytes.size() < length)
        return {};
    if (length == 1)
        return {char32_t(lead), 1};
    // The second byte's range rules out overlong forms, surrogates and values past U+10FFFF.
    const auto second = uchar(bytes[1]);
    const uchar low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    // ED 9F BF is U+D7FF, the last value before the surrogates; F4 8F BF BF is U+10FFFF.
    const uchar high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (second < low || second > high)
        return {};
    // Keeps the lead's payload bits: C3 A9 gives 3, then 3 << 6 | 0x29 = U+00E9.
    char32_t character = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const auto b = uchar(bytes[i]);
        if ((b & 0xC0) != 0x80)
            return {};
        character = (character << 6) | (b & 0x3F);
    }
    return {character, length};
}

Utf8Fault FaultOfUtf8(QByteArrayView bytes)
{
    if (bytes.isEmpty() || DecodeUtf8(bytes).length > 0)
        return {};
    const auto lead = uchar(bytes[0]);
    // C0 and C1 could only start a two-byte form of ASCII; F5 to F7 only a value past U+10FFFF.
    if (lead == 0xC0 || lead == 0xC1)
        return {Utf8FaultKind::Overlong, 0};
    if (lead >= 0xF5 && lead <= 0xF7)
        return {Utf8FaultKind::OutOfRange, 0};
    const int length = lead >= 0xF0 && lead <= 0xF4 ? 4 : Utf8SequenceLength(lead);
    // ASCII has already decoded, so this is a stray continuation byte or F8 and above.
    if (length < 2)
        return {Utf8FaultKind::NotALead, 0};
    char32_t value = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        // A byte that doesn't continue the sequence counts as a cut too, as in E2 82 41.
        if (i >= bytes.size() || (uchar(bytes[i]) & 0xC0) != 0x80)
            return {Utf8FaultKind::Truncated, 0};
        value = (value << 6) | (uchar(bytes[i]) & 0x3F);
    }
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < smallest[length])
        return {Utf8FaultKind::Overlong, 0};
    if (value >= 0xD800 && value <= 0xDFFF)
        return {Utf8FaultKind::Surrogate, value};
    // Only F4 followed by 90 or more is left: F4 90 80 80 gives 0x110000.
    return {Utf8FaultKind::OutOfRange, value};
}
