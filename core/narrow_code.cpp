#include "narrow_code.h"

#include "words.h"

#include <QStringDecoder>

#include <optional>

namespace {

// The character a byte stands for in Windows-1251, or none: the one place the code page comes
// from.
std::optional<char16_t> NarrowCharacter(uchar byte)
{
    if (byte < 0x80)
        return char16_t(byte);
    if (byte == NarrowCode::NoCharacter)
        return std::nullopt;
    QStringDecoder decoder("windows-1251");
    if (!decoder.isValid())
        return std::nullopt;
    const char in = char(byte);
    const QString decoded = decoder(QByteArrayView(&in, 1));
    // The decoder may give the byte the code page leaves out as a C1 control character.
    const char16_t unit = decoded.size() == 1 ? decoded[0].unicode() : 0;
    if (decoder.hasError() || decoded.size() != 1 || unit == QChar::ReplacementCharacter
        || (unit >= 0x80 && unit <= 0x9F))
        return std::nullopt;
    return unit;
}

} // namespace

NarrowCode::NarrowCode()
{
    for (int b = 0; b < 256; ++b) {
        const std::optional<char16_t> unit = NarrowCharacter(uchar(b));
        // A byte with no character never reaches the store; it reads as the replacement
        // character all the same.
        m_units[size_t(b)] = unit.value_or(char16_t(QChar::ReplacementCharacter));
        m_folded[size_t(b)] = FoldUnit(m_units[size_t(b)]);
        if (unit && *unit < EncodedUnits && b >= 0x80)
            m_bytes[*unit] = quint8(b + 1);
    }
}

const NarrowCode &Narrow()
{
    static const NarrowCode code;
    return code;
}

bool EncodeNarrow(QStringView text, char *out)
{
    const NarrowCode &code = Narrow();
    for (const QChar c : text) {
        const int byte = code.Byte(c.unicode());
        if (byte < 0)
            return false;
        *out++ = char(byte);
    }
    return true;
}
