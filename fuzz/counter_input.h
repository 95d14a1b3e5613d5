#pragma once

// The counter target's input as a word and lines, shared with the tests that replay its corpus.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

// Units whose case folding is unusual or that are not word letters at all, so that the fuzzer
// reaches them with a single byte.
// clang-format off
inline constexpr char16_t OddUnits[64] = {
    // Unpaired surrogates, U+0000, a non-character, BOM, replacement character.
    0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0x0000, 0xFFFF, 0xFEFF, 0xFFFD,
    // Kelvin sign (folds to k), long s (to s), ß, capital ß (to ß), İ, dotless ı, micro sign
    // (to μ), μ.
    0x212A, 0x017F, 0x00DF, 0x1E9E, 0x0130, 0x0131, 0x00B5, 0x03BC,
    // Σ, σ, final ς (to σ), ypogegrammeni (to ι); Ѐ, Ё, ѐ, ё.
    0x03A3, 0x03C3, 0x03C2, 0x0345, 0x0400, 0x0401, 0x0450, 0x0451,
    // І, і, Ї, ї, Є, є, Ў, ў: Cyrillic letters that are not word letters.
    0x0406, 0x0456, 0x0407, 0x0457, 0x0404, 0x0454, 0x040E, 0x045E,
    // Combining acute and diaeresis, no-break space, line separator; old Cyrillic forms that
    // fold to в and д, and Ꙋ with a form that folds to its small letter.
    0x0301, 0x0308, 0x00A0, 0x2028, 0x1C80, 0x1C81, 0xA64A, 0x1C88,
    // À, à, É, é; Latin and Cyrillic look-alikes.
    0x00C0, 0x00E0, 0x00C9, 0x00E9, 0x0041, 0x0061, 0x0410, 0x0430,
    0x0415, 0x0435, 0x0045, 0x0065, 0x004B, 0x006B, 0x041A, 0x043A,
    // S, s, С, с; the high half of a Deseret letter, fullwidth A and a, tab.
    0x0053, 0x0073, 0x0421, 0x0441, 0xD801, 0xFF21, 0xFF41, 0x0009,
};
// clang-format on

// The input as text: '\n' ends the word and each line; bytes 0xC0–0xFF, 0xA8 and 0xB8 are the
// Windows-1251 letters, so seeds can be written as text; other bytes from 0x80 pick an odd unit;
// 0x98 takes the next two bytes as any unit, little-endian.
inline std::vector<QString> SplitCounterInput(const uint8_t *data, size_t size)
{
    std::vector<QString> parts(1);
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = data[i];
        char16_t unit;
        if (b == '\n') {
            parts.emplace_back();
            continue;
        } else if (b < 0x80) {
            unit = b;
        } else if (b >= 0xC0) {
            unit = char16_t(0x0410 + (b - 0xC0));
        } else if (b == 0xA8) {
            unit = 0x0401;
        } else if (b == 0xB8) {
            unit = 0x0451;
        } else if (b == 0x98) {
            if (i + 2 >= size)
                break;
            unit = char16_t(data[i + 1] | (data[i + 2] << 8));
            i += 2;
        } else {
            unit = OddUnits[b - 0x80];
        }
        parts.back().append(QChar(unit));
    }
    return parts;
}
