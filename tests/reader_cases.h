#pragma once

// What the reader's tests share: the words of the fixtures, plain statements of the format,
// large dictionaries that cross the reader's pieces, and the reader's refusal as the parser makes it.

#include "core/dictionary_file.h"
#include "core/dictionary_parser.h"
#include "core/refusal.h"
#include "platform_files.h"
#include "store_lines.h"
#include "test_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

// Windows-1251 bytes of the words the fixtures use.
inline const QByteArray Kot("\xEA\xEE\xF2"); // кот
inline const QByteArray KotUpper("\xCA\xCE\xD2"); // КОТ
inline const QByteArray Dom("\xE4\xEE\xEC"); // дом
inline const QByteArray CrLf("\r\n");
// The same words in UTF-8.
inline const QByteArray KotUtf8("\xD0\xBA\xD0\xBE\xD1\x82");
inline const QByteArray DomUtf8("\xD0\xB4\xD0\xBE\xD0\xBC");
inline const QByteArray ByteOrderMark("\xEF\xBB\xBF");

constexpr TextFormat Ordinary;
constexpr TextFormat Utf8Lf{true, true};
constexpr TextFormat Utf8CrLf{true, false};
constexpr TextFormat Windows1251Lf{false, true};

// The word letter a single Windows-1251 byte stands for, or 0 when it stands for none.
// Written out here rather than taken from a decoder, so the reader is checked against it.
inline char16_t LetterOfByte(uchar b)
{
    if (b >= 0xC0)
        return char16_t(0x0410 + (b - 0xC0)); // А..я
    if (b == 0xA8)
        return u'Ё';
    if (b == 0xB8)
        return u'ё';
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'))
        return char16_t(b);
    return 0;
}

// What a parse gave, in plain terms.
struct Parsed
{
    bool valid = false;
    QStringList lines;
};

inline Parsed Plain(const DictionaryFile &file)
{
    return {file.IsValid(), LinesOf(file.lines)};
}

inline Parsed Parse(QByteArrayView bytes)
{
    return Plain(ParseDictionaryBytes(bytes));
}

inline Parsed Read(const QString &path)
{
    return Plain(ReadDictionaryFile(path));
}

// A plain statement of the format: cut at Ctrl-Z, drop one final CR LF, split at CR LF,
// every line of letters only.
inline Parsed ReferenceParse(QByteArray bytes)
{
    if (const qsizetype stop = bytes.indexOf('\x1a'); stop >= 0)
        bytes.truncate(stop);
    Parsed result;
    result.valid = true;
    if (bytes.isEmpty())
        return result;
    if (bytes.endsWith(CrLf))
        bytes.chop(2);
    QStringList lines;
    qsizetype from = 0;
    while (true) {
        const qsizetype to = bytes.indexOf(CrLf, from);
        const QByteArray line = bytes.mid(from, (to < 0 ? bytes.size() : to) - from);
        QString text;
        for (const char c : line) {
            const char16_t letter = LetterOfByte(uchar(c));
            if (letter == 0)
                return {};
            text.append(QChar(letter));
        }
        lines.append(text);
        if (to < 0)
            break;
        from = to + 2;
    }
    result.lines = lines;
    return result;
}

// Builds a large dictionary in memory: the Windows-1251 bytes and the lines they hold.
class BigDictionary
{
public:
    explicit BigDictionary(quint32 seed) : m_random(seed) { }

    // Random words until the data is within a few bytes of `end`.
    void RandomWordsUpTo(qsizetype end)
    {
        while (m_bytes.size() + 40 < end) {
            QByteArray word;
            const int length = int(m_random.bounded(0, 20)); // empty lines too
            for (int i = 0; i < length; ++i)
                word.append(RandomLetterByte());
            AddLine(word);
        }
    }

    // One more line whose CR LF begins exactly at `crPosition`.
    void LineEndingAt(qsizetype crPosition)
    {
        RandomWordsUpTo(crPosition);
        QByteArray word;
        while (m_bytes.size() + word.size() < crPosition)
            word.append(RandomLetterByte());
        AddLine(word);
    }

    void AddWordOfLength(qsizetype length)
    {
        QByteArray word;
        word.reserve(length);
        for (qsizetype i = 0; i < length; ++i)
            word.append(RandomLetterByte());
        AddLine(word);
    }

    // Ends the data with a last line that has no CR LF.
    void LastLineWithoutBreak()
    {
        const QByteArray word = Kot + Dom;
        m_bytes.append(word);
        m_lines.append(Decode(word));
    }

    const QByteArray &Bytes() const { return m_bytes; }
    const QStringList &Lines() const { return m_lines; }

private:
    char RandomLetterByte()
    {
        static const QByteArray extra("\xA8\xB8"
                                      "AZaz");
        const quint32 pick = m_random.bounded(70);
        if (pick < 64)
            return char(0xC0 + pick);
        return extra.at(pick - 64);
    }

    static QString Decode(const QByteArray &word)
    {
        QString text;
        for (const char c : word)
            text.append(QChar(LetterOfByte(uchar(c))));
        return text;
    }

    void AddLine(const QByteArray &word)
    {
        m_bytes.append(word).append(CrLf);
        m_lines.append(Decode(word));
    }

    QRandomGenerator m_random;
    QByteArray m_bytes;
    QStringList m_lines;
};

// Data that crosses the reader's piece boundaries in every way: CR and LF split apart, CR LF
// ending a piece, a piece ending just before a CR, and a word longer than a whole piece.
inline const BigDictionary &MultiChunkDictionary()
{
    static const BigDictionary big = [] {
        const qsizetype chunk = DictionaryFileChunkSize;
        BigDictionary made(20240517);
        made.LineEndingAt(chunk - 1); // CR | LF
        made.LineEndingAt(2 * chunk - 2); // CR LF |
        made.AddWordOfLength(chunk + 1000);
        made.LineEndingAt(4 * chunk); // | CR LF
        made.RandomWordsUpTo(4 * chunk + chunk / 2);
        made.LastLineWithoutBreak();
        return made;
    }();
    return big;
}

// Windows-1251 bytes with CR LF line ends as the other readings expect them.
inline QByteArray InFormat(QByteArray bytes, TextFormat format)
{
    if (format.lfLines)
        bytes.replace(CrLf, "\n");
    if (format.utf8)
        bytes = FromCp1251(bytes).toUtf8();
    return bytes;
}

// The same words with other letters: every line keeps its length in bytes.
inline QByteArray OtherLetters(QByteArray bytes)
{
    for (char &c : bytes) {
        if (uchar(c) >= 0xC0)
            c = char(0xC0 + (uchar(c) - 0xC0 + 7) % 64);
    }
    return bytes;
}

// Where the parser, fed all the data at once, refuses it: line 0 when it does not.
inline InvalidByte ParserRefusal(QByteArrayView bytes, TextFormat format)
{
    DictionaryParser parser(format, 0, 1, -1);
    parser.Feed(bytes.first(DataLength(bytes)));
    return parser.WantsMore() ? InvalidByte() : parser.Invalid();
}

Q_DECLARE_METATYPE(TextFormat)
Q_DECLARE_METATYPE(FileError)
Q_DECLARE_METATYPE(FileProblem)
