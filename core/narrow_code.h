#pragma once

#include <QStringView>
#include <QtGlobal>

#include <array>

// The store keeps a line at one byte a character when the code page of the dictionary files,
// Windows-1251, has every character of it: every line a file can bring, and most typed ones.
// These are that code's tables for the store's hot loops, worked out once from the code page's
// own (windows1251.h).
class NarrowCode
{
public:
    // The one byte Windows-1251 leaves without a character: no line holds it.
    static constexpr uchar NoCharacter = 0x98;

    NarrowCode();

    // The character of a byte.
    char16_t Unit(uchar byte) const { return m_units[byte]; }
    // FoldUnit of it.
    char16_t Folded(uchar byte) const { return m_folded[byte]; }
    const char16_t *Units() const { return m_units.data(); }
    const char16_t *FoldedUnits() const { return m_folded.data(); }

    // The byte of `unit`, or -1 when the code page has none.
    int Byte(char16_t unit) const
    {
        if (unit < 0x80)
            return unit;
        if (unit >= u'А' && unit <= u'я')
            return 0xC0 + (unit - u'А');
        return unit < EncodedUnits ? int(m_bytes[unit]) - 1 : -1;
    }

private:
    // Every character of the code page lies below this.
    static constexpr char16_t EncodedUnits = 0x2200;

    std::array<char16_t, 256> m_units{};
    std::array<char16_t, 256> m_folded{};
    std::array<quint8, EncodedUnits> m_bytes{}; // the byte + 1, or 0
};

const NarrowCode &Narrow();

// Writes the bytes of `text` to `out` (room for text.size() bytes): false when one of its
// characters has no byte, and then `out` holds anything.
bool EncodeNarrow(QStringView text, char *out);
