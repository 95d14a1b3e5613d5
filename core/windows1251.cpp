#include "core/windows1251.h"

#include <array>

namespace {

constexpr char16_t Undefined = 0xFFFF; // a noncharacter, in no code page

// The characters of the bytes 0x80 to 0xFF, sixteen a row.
// clang-format off
constexpr std::array<char16_t, 128> UpperHalf = {
    u'Ђ', u'Ѓ', u'‚', u'ѓ', u'„', u'…', u'†', u'‡', u'€', u'‰', u'Љ', u'‹', u'Њ', u'Ќ', u'Ћ', u'Џ', // 0x80
    u'ђ', u'‘', u'’', u'“', u'”', u'•', u'–', u'—', Undefined, u'™', u'љ', u'›', u'њ', u'ќ', u'ћ', u'џ', // 0x90
    // 0xA0 is the no-break space, 0xAD the soft hyphen
    u'\u00A0', u'Ў', u'ў', u'Ј', u'¤', u'Ґ', u'¦', u'§', u'Ё', u'©', u'Є', u'«', u'¬', u'\u00AD', u'®', u'Ї', // 0xA0
    u'°', u'±', u'І', u'і', u'ґ', u'µ', u'¶', u'·', u'ё', u'№', u'є', u'»', u'ј', u'Ѕ', u'ѕ', u'ї', // 0xB0
    u'А', u'Б', u'В', u'Г', u'Д', u'Е', u'Ж', u'З', u'И', u'Й', u'К', u'Л', u'М', u'Н', u'О', u'П', // 0xC0
    u'Р', u'С', u'Т', u'У', u'Ф', u'Х', u'Ц', u'Ч', u'Ш', u'Щ', u'Ъ', u'Ы', u'Ь', u'Э', u'Ю', u'Я', // 0xD0
    u'а', u'б', u'в', u'г', u'д', u'е', u'ж', u'з', u'и', u'й', u'к', u'л', u'м', u'н', u'о', u'п', // 0xE0
    u'р', u'с', u'т', u'у', u'ф', u'х', u'ц', u'ч', u'ш', u'щ', u'ъ', u'ы', u'ь', u'э', u'ю', u'я', // 0xF0
};
// clang-format on

static_assert(UpperHalf[0xC0 - 0x80] == u'\u0410' && UpperHalf[0xFF - 0x80] == u'\u044F');

} // namespace

std::optional<char16_t> DecodeWindows1251(uchar byte)
{
    if (byte < 0x80)
        return char16_t(byte);
    const char16_t unit = UpperHalf[byte - 0x80];
    if (unit == Undefined)
        return std::nullopt;
    return unit;
}

std::optional<uchar> EncodeWindows1251(char16_t unit)
{
    if (unit < 0x80)
        return uchar(unit);
    // А..я, the letters a dictionary is made of, at once; the rest from the table.
    if (unit >= u'А' && unit <= u'я')
        return uchar(0xC0 + (unit - u'А'));
    if (unit == Undefined)
        return std::nullopt;
    for (size_t i = 0; i < UpperHalf.size(); ++i) {
        if (UpperHalf[i] == unit)
            return uchar(0x80 + i);
    }
    return std::nullopt;
}

bool AppendWindows1251(QStringView text, QByteArray &bytes)
{
    const qsizetype start = bytes.size();
    bytes.resize(start + text.size());
    char *out = bytes.data() + start;
    for (const QChar c : text) {
        const std::optional<uchar> byte = EncodeWindows1251(c.unicode());
        if (!byte) {
            bytes.truncate(start);
            return false;
        }
        *out++ = char(*byte);
    }
    return true;
}
