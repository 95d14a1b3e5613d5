#pragma once

#include <QList>
#include <QStringList>
#include <QStringView>

// A compact summary of one dictionary line, kept beside the line so that a
// count or a lookup can reject almost every line without reading its text.
struct LineSignature
{
    quint64 letters = 0; // one bit per folded letter present; bit 63 for any other unit
    quint64 hash = 0; // hash of the folded units: lines equal as words have equal hashes
    qint32 length = 0; // number of UTF-16 units
};

inline constexpr int OtherUnitBit = 63;

// Bit of a folded unit in LineSignature::letters: а–я 0..31, ё 32, a–z 33..58, else 63.
int LetterBit(char16_t folded);

LineSignature SignatureOf(QStringView line);

// A copy of the dictionary for one count. Both lists are implicitly shared,
// so taking a snapshot of a large dictionary copies nothing.
struct DictionarySnapshot
{
    QStringList lines;
    QList<LineSignature> signatures; // same size as lines

    static DictionarySnapshot FromLines(const QStringList &lines);
};
