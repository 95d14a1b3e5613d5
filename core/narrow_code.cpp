#include "core/narrow_code.h"

#include "core/windows1251.h"
#include "core/words.h"

#include <optional>

NarrowCode::NarrowCode()
{
    for (int b = 0; b < 256; ++b) {
        const std::optional<char16_t> unit = DecodeWindows1251(uchar(b));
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
