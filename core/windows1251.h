#pragma once

#include <QByteArray>
#include <QStringView>

#include <optional>

// Windows-1251, the code page of the dictionary files, from its own table: Qt has it only
// through ICU, which not every Qt is built with. The bytes below 0x80 are ASCII; of the 128
// above, 0x98 stands for no character.

// The character `byte` stands for, or none.
std::optional<char16_t> DecodeWindows1251(uchar byte);

// The byte that stands for `unit`, or none when the code page lacks it (every surrogate too).
std::optional<uchar> EncodeWindows1251(char16_t unit);

// Appends the bytes of `text` to `bytes`: false, with nothing appended, when the code page lacks
// one of its characters.
bool AppendWindows1251(QStringView text, QByteArray &bytes);
