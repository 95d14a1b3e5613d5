/*
 * Checks the dictionary file reader and its parser against bytes spelled out in the tests. Small
 * cases come from tables, random ones are compared with ReferenceParse, and MultiChunkDictionary
 * supplies data that spans several pieces. Many tests send the same bytes both through
 * ParseDictionaryBytes in memory and through ReadDictionaryFile on disk and expect the same
 * answer. The hooks in ReadOptions let the later tests change a file, run out of memory or watch
 * the steps in the middle of a read. A read that fails is expected to come back without lines.
 */
#include "core/dictionary_file.h"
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
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

namespace {

// Windows-1251 bytes of the words the fixtures use.
const QByteArray Kot("\xEA\xEE\xF2"); // кот
const QByteArray KotUpper("\xCA\xCE\xD2"); // КОТ
const QByteArray Dom("\xE4\xEE\xEC"); // дом
const QByteArray CrLf("\r\n");
// The same words in UTF-8.
const QByteArray KotUtf8("\xD0\xBA\xD0\xBE\xD1\x82");
const QByteArray DomUtf8("\xD0\xB4\xD0\xBE\xD0\xBC");
const QByteArray ByteOrderMark("\xEF\xBB\xBF");

// The braces below give utf8 first and lfLines second. The default format, used when none is
// passed, reads Windows-1251 with CR LF as the only line end. With lfLines set, LF alone ends a
// line and CR LF still does too, so a file may mix them.
constexpr TextFormat Ordinary;
constexpr TextFormat Utf8Lf{true, true};
constexpr TextFormat Utf8CrLf{true, false};
constexpr TextFormat Windows1251Lf{false, true};

// The word letter a single Windows-1251 byte stands for, or 0 when it stands for none.
// Written out here rather than taken from a decoder, so the reader is checked against it.
char16_t LetterOfByte(uchar b)
{
    // The 64 bytes from 0xC0 to 0xFF map in order onto U+0410 to U+044F: 0xEA gives 0x0410 + 0x2A
    // = 0x043A, к. Ё and ё lie outside that run and need cases of their own.
    if (b >= 0xC0)
        return char16_t(0x0410 + (b - 0xC0)); // А..я
    if (b == 0xA8)
        return u'Ё';
    if (b == 0xB8)
        return u'ё';
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'))
        return char16_t(b);
    // Zero is free to mean "no letter", because the NUL byte is not a letter either.
    return 0;
}

// What a parse gave, in plain terms.
struct Parsed
{
    // The default value is also the picture of a refusal: not valid, no lines. ReferenceParse
    // returns it for any bad byte.
    bool valid = false;
    QStringList lines;
};

Parsed Plain(const DictionaryFile &file)
{
    return {file.IsValid(), LinesOf(file.lines)};
}

Parsed Parse(QByteArrayView bytes)
{
    return Plain(ParseDictionaryBytes(bytes));
}

Parsed Read(const QString &path)
{
    return Plain(ReadDictionaryFile(path));
}

// A plain statement of the format: cut at Ctrl-Z, drop one final CR LF, split at CR LF,
// every line of letters only.
Parsed ReferenceParse(QByteArray bytes)
{
    // The cut comes first, so that the final CR LF is looked for in the data before Ctrl-Z: кот CR
    // LF Ctrl-Z дом becomes кот CR LF and then the single line кот.
    if (const qsizetype stop = bytes.indexOf('\x1a'); stop >= 0)
        bytes.truncate(stop);
    Parsed result;
    result.valid = true;
    // Has to come before the chop below. Empty data holds no line at all, while a lone CR LF is
    // also emptied by the chop but must go through the loop and give one empty line.
    if (bytes.isEmpty())
        return result;
    // Just one CR LF is dropped. кот CR LF CR LF keeps the other, which then splits the data into
    // кот and an empty line.
    if (bytes.endsWith(CrLf))
        bytes.chop(2);
    QStringList lines;
    qsizetype from = 0;
    while (true) {
        const qsizetype to = bytes.indexOf(CrLf, from);
        // The last line has no CR LF after it, so it runs to the end of the data.
        const QByteArray line = bytes.mid(from, (to < 0 ? bytes.size() : to) - from);
        QString text;
        for (const char c : line) {
            const char16_t letter = LetterOfByte(uchar(c));
            // A CR or LF outside a pair ends up here as well, being no letter, so stray line
            // breaks need no rule of their own. The lines gathered so far are thrown away.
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
    // The seed fixes the sequence of words, so every run builds the same bytes and a failure can
    // be repeated.
    explicit BigDictionary(quint32 seed) : m_random(seed) { }

    // Random words until the data is within a few bytes of `end`.
    void RandomWordsUpTo(qsizetype end)
    {
        // A line takes at most 19 letters and 2 bytes of CR LF, 21 in all, so a loop that stops 40
        // bytes short never passes the end. Once it has added a line, a gap of 20 to 40 bytes is
        // left for the caller to fill.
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
        // Fills the gap that is left, so that the CR lands on crPosition exactly. Data already
        // past that position could not be brought back, so the calls must ask for rising
        // positions.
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
        // Nothing may be added after this line: the next word would run into it in the bytes,
        // while the list would count two lines.
        const QByteArray word = Kot + Dom;
        m_bytes.append(word);
        m_lines.append(Decode(word));
    }

    const QByteArray &Bytes() const { return m_bytes; }
    const QStringList &Lines() const { return m_lines; }

private:
    char RandomLetterByte()
    {
        // The literal is in two parts because A is a hexadecimal digit and would otherwise be
        // taken into the escape before it.
        static const QByteArray extra("\xA8\xB8"
                                      "AZaz");
        // 70 outcomes: 0 to 63 pick one of the letters А to я, 64 to 69 pick one of the six in
        // extra. So Ё, ё and Latin letters turn up throughout the data, though less often.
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
    // Bytes and lines are always extended together, so the list states what the bytes hold without
    // any parser taking part.
    QByteArray m_bytes;
    QStringList m_lines;
};

// Data that crosses the reader's piece boundaries in every way: CR and LF split apart, CR LF
// ending a piece, a piece ending just before a CR, and a word longer than a whole piece.
const BigDictionary &MultiChunkDictionary()
{
    // Built once, on first use, and shared by the tests. It is constant, so a test that spoils
    // bytes does so in a copy.
    static const BigDictionary big = [] {
        const qsizetype chunk = DictionaryFileChunkSize;
        BigDictionary made(20240517);
        made.LineEndingAt(chunk - 1); // CR | LF
        made.LineEndingAt(2 * chunk - 2); // CR LF |
        // The line before ends exactly with the second piece, so this word fills the whole third
        // piece and 1000 bytes of the fourth: a piece with no line end in it.
        made.AddWordOfLength(chunk + 1000);
        made.LineEndingAt(4 * chunk); // | CR LF
        // Half a piece more, so the data ends inside a piece and not at its edge.
        made.RandomWordsUpTo(4 * chunk + chunk / 2);
        made.LastLineWithoutBreak();
        return made;
    }();
    return big;
}

// Windows-1251 bytes with CR LF line ends as the other readings expect them.
QByteArray InFormat(QByteArray bytes, TextFormat format)
{
    if (format.lfLines)
        bytes.replace(CrLf, "\n");
    // A Cyrillic letter takes two bytes in UTF-8, so an offset worked out on the Windows-1251
    // bytes no longer holds after this. Tests that need one search for it anew.
    if (format.utf8)
        bytes = FromCp1251(bytes).toUtf8();
    return bytes;
}

// The same words with other letters: every line keeps its length in bytes.
QByteArray OtherLetters(QByteArray bytes)
{
    for (char &c : bytes) {
        // Moves each letter 7 places round the ring of 64: 0xC0 becomes 0xC7 and 0xFF wraps to
        // 0xC6. Every such byte changes, while line ends, Latin letters, Ё and ё stay, so the data
        // remains valid.
        if (uchar(c) >= 0xC0)
            c = char(0xC0 + (uchar(c) - 0xC0 + 7) % 64);
    }
    return bytes;
}

// Where the parser, fed all the data at once, refuses it: line 0 when it does not.
InvalidByte ParserRefusal(QByteArrayView bytes, TextFormat format)
{
    DictionaryParser parser(format, 0, 1, -1);
    parser.Feed(bytes.first(DataLength(bytes)));
    return parser.WantsMore() ? InvalidByte() : parser.Invalid();
}

} // namespace

// Lets these types serve as columns of the test tables and be fetched by QFETCH.
Q_DECLARE_METATYPE(TextFormat)
Q_DECLARE_METATYPE(FileError)
Q_DECLARE_METATYPE(FileProblem)

class TestDictionaryFile : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QStringList>("lines");

        // A refused row expects no lines at all, not even the good ones that came before the
        // fault.
        const QStringList none;
        QTest::newRow("CR LF lines") << Kot + CrLf + Dom + CrLf << true << QStringList{u"кот"_qs, u"дом"_qs};
        QTest::newRow("last line without CR LF")
            << Kot + CrLf + Dom << true << QStringList{u"кот"_qs, u"дом"_qs};
        QTest::newRow("CR LF CR LF gives an empty line")
            << Kot + CrLf + CrLf + Dom << true << QStringList{u"кот"_qs, QString(), u"дом"_qs};
        QTest::newRow("final CR LF adds no line") << Kot + CrLf << true << QStringList{u"кот"_qs};
        QTest::newRow("two final CR LF keep one empty line")
            << Kot + CrLf + CrLf << true << QStringList{u"кот"_qs, QString()};
        QTest::newRow("only CR LF is one empty line") << CrLf << true << QStringList{QString()};
        QTest::newRow("leading empty line") << CrLf + Dom << true << QStringList{QString(), u"дом"_qs};
        QTest::newRow("empty input") << QByteArray() << true << none;
        QTest::newRow("repeated words all load") << Kot + CrLf + Kot + CrLf + KotUpper + CrLf + Kot << true
                                                 << QStringList{u"кот"_qs, u"кот"_qs, u"КОТ"_qs, u"кот"_qs};
        QTest::newRow("Latin letters")
            << QByteArray("Cat\r\ndog") << true << QStringList{u"Cat"_qs, u"dog"_qs};
        QTest::newRow("Ё and ё") << QByteArray("\xA8\xB8") << true << QStringList{u"Ёё"_qs};

        QByteArray allCyrillic;
        QString allCyrillicText;
        for (int b = 0xC0; b <= 0xFF; ++b) {
            allCyrillic.append(char(b));
            allCyrillicText.append(QChar(char16_t(0x0410 + b - 0xC0)));
        }
        // The expected text comes from a formula, so its two ends are pinned to А and я here. A
        // slip in the formula then fails at once instead of becoming a wrong expectation.
        QCOMPARE(allCyrillicText.front(), QChar(u'А'));
        QCOMPARE(allCyrillicText.back(), QChar(u'я'));
        QTest::newRow("all of А–я") << allCyrillic << true << QStringList{allCyrillicText};

        // In the ordinary format LF counts only directly after a CR, and CR only directly before
        // an LF. The next rows break that rule in the middle, at the end, in reverse order and
        // with a doubled CR.
        QTest::newRow("LF alone") << Kot + "\n" + Dom << false << none;
        QTest::newRow("LF alone at the end") << Kot + "\n" << false << none;
        QTest::newRow("LF CR") << Kot + "\n\r" + Dom << false << none;
        QTest::newRow("lone CR followed by digits") << Kot + "\r12" + CrLf << false << none;
        QTest::newRow("lone CR followed by a letter") << Kot + "\r" + Dom << false << none;
        QTest::newRow("lone CR at the end") << Kot + "\r" << false << none;
        QTest::newRow("CR CR LF") << Kot + "\r\r\n" + Dom << false << none;
        QTest::newRow("space") << Kot + " " + Dom << false << none;
        QTest::newRow("hyphen") << Kot + "-" + Dom << false << none;
        QTest::newRow("digit") << Kot + "2" << false << none;
        QTest::newRow("digit on a later line") << Kot + CrLf + Dom + CrLf + "7" << false << none;
        QTest::newRow("tab") << Kot + "\t" << false << none;
        // Built by count, since a string literal would end at its first NUL. The UTF-16 rows below
        // pass a length for the same reason.
        QTest::newRow("NUL byte") << Kot + QByteArray(1, '\0') + Dom << false << none;
        QTest::newRow("byte 0x98 (undefined)") << Kot + "\x98" << false << none;
        QTest::newRow("UTF-8 byte-order mark") << "\xEF\xBB\xBF" + Kot << false << none;
        QTest::newRow("UTF-8 text") << QByteArray("\xD0\xBA\xD0\xBE\xD1\x82") << false << none; // кот
        QTest::newRow("UTF-16LE with byte-order mark")
            << QByteArray("\xFF\xFE\x3A\x04\x3E\x04\x42\x04", 8) << false << none;
        QTest::newRow("UTF-16LE without byte-order mark")
            << QByteArray("\x3A\x04\x3E\x04\x42\x04", 6) << false << none;
        QTest::newRow("UTF-16BE with byte-order mark")
            << QByteArray("\xFE\xFF\x04\x3A\x04\x3E\x04\x42", 8) << false << none;
        QTest::newRow("UTF-16LE Latin") << QByteArray("c\0a\0t\0", 6) << false << none;

        // What follows the Ctrl-Z is a digit, a space, an undefined byte and stray line breaks,
        // each a refusal anywhere else. The row is valid because none of it is looked at.
        QTest::newRow("Ctrl-Z ends the data")
            << Kot + CrLf + Dom + "\x1A" + "12 \x98\n\r-" << true << QStringList{u"кот"_qs, u"дом"_qs};
        // The CR LF is the last one in the data that counts, so it adds no empty line, just as at
        // the end of a file.
        QTest::newRow("Ctrl-Z after CR LF") << Kot + CrLf + "\x1A" + Dom << true << QStringList{u"кот"_qs};
        QTest::newRow("Ctrl-Z first") << "\x1A" + Kot + " 1" << true << none;
        QTest::newRow("Ctrl-Z twice") << Kot + "\x1A\x1A" << true << QStringList{u"кот"_qs};
        // The data ends right after the CR. The LF beyond the Ctrl-Z cannot complete the pair, so
        // the CR stands alone and the file is refused.
        QTest::newRow("Ctrl-Z between CR and LF") << Kot + "\r\x1A\n" << false << none;
        QTest::newRow("invalid data before Ctrl-Z") << Kot + " " + "\x1A" << false << none;
    }

    void parse()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QFETCH(QStringList, lines);
        const Parsed parsed = Parse(bytes);
        QCOMPARE(parsed.valid, valid);
        QCOMPARE(parsed.lines, lines);
    }

    void everySingleByte()
    {
        // As a whole file, one byte can go three ways: a letter gives one line, Ctrl-Z gives a
        // valid file with no lines, and any other byte is refused, CR and LF among them.
        for (int b = 0; b <= 0xFF; ++b) {
            const Parsed parsed = Parse(QByteArray(1, char(b)));
            const char16_t letter = LetterOfByte(uchar(b));
            const QByteArray what = "byte 0x" + QByteArray::number(b, 16);
            if (b == 0x1A) {
                QVERIFY2(parsed.valid && parsed.lines.isEmpty(), what.constData());
            } else if (letter != 0) {
                QVERIFY2(parsed.valid, what.constData());
                QCOMPARE(parsed.lines, QStringList{QString(QChar(letter))});
            } else {
                QVERIFY2(!parsed.valid, what.constData());
                QVERIFY2(parsed.lines.isEmpty(), what.constData());
            }
        }
    }

    void matchesReferenceOnRandomData()
    {
        // Mostly letters and line breaks, with the odd stray byte: every rule gets exercised.
        static const QByteArray pieces[] = {Kot, Dom, CrLf, CrLf, QByteArray("\r"), QByteArray("\n"),
            QByteArray("\x1A"), QByteArray("1"), QByteArray("\xA8")};
        // A fixed seed: the same 20000 inputs come up in every run, and a failing one is printed
        // in hex.
        QRandomGenerator random(7);
        int validCount = 0;
        for (int round = 0; round < 20000; ++round) {
            QByteArray bytes;
            const int count = int(random.bounded(0, 8));
            for (int i = 0; i < count; ++i) {
                const quint32 pick = random.bounded(100);
                // Out of 100, 30 picks give кот, 20 дом and 35 CR LF. The last 15, from 85 to 99,
                // are spread by their remainder over pieces 3 to 8: 85 % 6 = 1 gives piece 4, the
                // lone CR. Up to seven pieces are joined, and with none the input is empty.
                const int piece = pick < 30 ? 0 : pick < 50 ? 1 : pick < 85 ? 2 : 3 + int(pick % 6);
                bytes.append(pieces[piece]);
            }
            const Parsed expected = ReferenceParse(bytes);
            const Parsed parsed = Parse(bytes);
            const QByteArray what = bytes.toHex(' ');
            QVERIFY2(parsed.valid == expected.valid, what.constData());
            QVERIFY2(parsed.lines == expected.lines, what.constData());
            validCount += expected.valid;
        }
        // Both outcomes must be well represented, or the comparison proves little.
        QVERIFY(validCount > 2000);
        QVERIFY(validCount < 18000);
    }

    void bytesAcrossPieces()
    {
        const BigDictionary &big = MultiChunkDictionary();
        QVERIFY(big.Bytes().size() > 4 * DictionaryFileChunkSize);
        // Checks the fixture before relying on it: one line end split between the first two
        // pieces, one closing the second piece and one opening the fifth. If the builder put them
        // elsewhere, the comparison below would pass without testing the boundaries.
        QCOMPARE(big.Bytes().mid(DictionaryFileChunkSize - 1, 2), CrLf);
        QCOMPARE(big.Bytes().mid(2 * DictionaryFileChunkSize - 2, 2), CrLf);
        QCOMPARE(big.Bytes().mid(4 * DictionaryFileChunkSize, 2), CrLf);

        const Parsed parsed = Parse(big.Bytes());
        QVERIFY(parsed.valid);
        QCOMPARE(parsed.lines.size(), big.Lines().size());
        QCOMPARE(parsed.lines, big.Lines());
    }

    void crAtPieceEnd_data()
    {
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<bool>("valid");
        QTest::newRow("LF") << "\n" + Kot << true;
        QTest::newRow("letter") << Kot << false;
        QTest::newRow("digit") << QByteArray("1") << false;
        // Together with the CR already there this makes CR CR LF: the first CR has no LF of its
        // own, so the pair that follows does not save it.
        QTest::newRow("CR LF") << CrLf << false;
        QTest::newRow("Ctrl-Z") << QByteArray("\x1A") << false;
        QTest::newRow("nothing") << QByteArray() << false;
    }

    // The CR is the last byte of the first piece; what the next piece begins with decides.
    void crAtPieceEnd()
    {
        QFETCH(QByteArray, after);
        QFETCH(bool, valid);
        const QByteArray first(DictionaryFileChunkSize - 1, '\xC0'); // А...
        const QByteArray bytes = first + "\r" + after;
        const QStringList lines
            = valid ? QStringList{QString(first.size(), QChar(u'А')), u"кот"_qs} : QStringList();

        const Parsed parsed = Parse(bytes);
        QCOMPARE(parsed.valid, valid);
        QCOMPARE(parsed.lines, lines);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(u"cr.txt"_qs);
        WriteFile(path, bytes);
        const Parsed read = Read(path);
        QCOMPARE(read.valid, valid);
        QCOMPARE(read.lines, lines);
    }

    void faultInTheLastPiece_data()
    {
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<bool>("valid");
        QTest::newRow("digit") << QByteArray("\r\n5") << false;
        QTest::newRow("lone CR at the end") << QByteArray("\r") << false;
        QTest::newRow("lone LF") << QByteArray("\n") << false;
        // The digit stands in a literal of its own, as it would otherwise be read as part of the
        // escape.
        QTest::newRow("Ctrl-Z before the digit") << QByteArray("\r\n\x1A"
                                                               "5")
                                                 << true;
    }

    void faultInTheLastPiece()
    {
        QFETCH(QByteArray, tail);
        QFETCH(bool, valid);
        // The fixture ends with a word and no line end, so a tail of CR LF and 5 first closes that
        // word's line and then opens a new one with a digit. All the pieces before are valid, and
        // still the whole must be refused.
        const QByteArray bytes = MultiChunkDictionary().Bytes() + tail;
        QCOMPARE(Parse(bytes).valid, valid);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(u"big.txt"_qs);
        WriteFile(path, bytes);
        QCOMPARE(ReadDictionaryFile(path).IsValid(), valid);
    }

    // The same table as for parse, so each row must give the same answer from a file as from
    // memory.
    void readFile_data() { parse_data(); }

    void readFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QFETCH(QStringList, lines);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(u"словарь.txt"_qs);
        WriteFile(path, bytes);

        const Parsed read = Read(path);
        QCOMPARE(read.valid, valid);
        QCOMPARE(read.lines, lines);
        QCOMPARE(ReadDictionaryFile(path).IsValid(), valid);
    }

    void readMultiChunkFile()
    {
        const BigDictionary &big = MultiChunkDictionary();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(u"big.txt"_qs);
        WriteFile(path, big.Bytes());

        const Parsed read = Read(path);
        QVERIFY(read.valid);
        QCOMPARE(read.lines.size(), big.Lines().size());
        QCOMPARE(read.lines, big.Lines());
        QCOMPARE(read.lines, Parse(big.Bytes()).lines);
        QVERIFY(ReadDictionaryFile(path).IsValid());
    }

    void whereTheFileStopsBeingValid_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("line");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("previous");
        QTest::addColumn<QByteArray>("following");
        // кот, CR LF and дом take 3 + 2 + 3 = 8 bytes, so the hyphen is at offset 8. Offsets count
        // from 0 and lines from 1; the byte before it is 0xEC, м.
        QTest::newRow("hyphen on line 2")
            << Kot + CrLf + Dom + "-2" << qint64(2) << qint64(8) << int('-') << 0xEC << QByteArray("-2");
        // -1 tells that no byte comes before. It cannot be mistaken for a byte, whose value is 0
        // to 255.
        QTest::newRow("first byte") << QByteArray("1") << qint64(1) << qint64(0) << int('1') << -1
                                    << QByteArray("1");
        QTest::newRow("LF alone") << Kot + "\n" + Dom << qint64(1) << qint64(3) << int('\n') << 0xF2
                                  << QByteArray("\n") + Dom;
        QTest::newRow("lone CR") << Kot + CrLf + Kot + "\r" + Dom << qint64(2) << qint64(8) << int('\r')
                                 << 0xF2 << QByteArray("\r") + Dom;
        QTest::newRow("CR at the end")
            << Kot + "\r" << qint64(1) << qint64(3) << int('\r') << 0xF2 << QByteArray("\r");
        // The bytes that follow are given only up to the Ctrl-Z, where the data ends, so the CR
        // stands alone.
        QTest::newRow("CR before Ctrl-Z")
            << Kot + "\r\x1a" << qint64(1) << qint64(3) << int('\r') << 0xF2 << QByteArray("\r");
        // Read as Windows-1251, 0xD0 is the letter Р and passes. The first byte that is no letter
        // is 0xBA, so the refusal falls on offset 1 and not on the start of the file.
        QTest::newRow("UTF-8 кот") << QByteArray("\xD0\xBA\xD0\xBE\xD1\x82") << qint64(1) << qint64(1) << 0xBA
                                   << 0xD0 << QByteArray("\xBA\xD0\xBE\xD1\x82");
        QTest::newRow("undefined byte 0x98")
            << Dom + "\x98" << qint64(1) << qint64(3) << 0x98 << 0xEC << QByteArray("\x98");
        QTest::newRow("long tail is cut to 8 bytes")
            << QByteArray("\t") + QByteArray(20, 'a') << qint64(1) << qint64(0) << int('\t') << -1
            << QByteArray("\t") + QByteArray(7, 'a');
        // A line end split between two pieces of the file.
        const QByteArray head(DictionaryFileChunkSize - 1, '\xC0');
        // Whether the CR is good is known only once the next piece is there. The refusal must
        // still name the CR, back in the first piece, together with the bytes of the second that
        // follow it.
        QTest::newRow("CR at a piece's end, no LF after it")
            << head + "\r" + Kot << qint64(1) << qint64(DictionaryFileChunkSize - 1) << int('\r') << 0xC0
            << QByteArray("\r") + Kot;
        // With c for the piece size, the bytes before the hyphen are (c - 1) + 2 + 3 + 2 + (c - 6)
        // = 2c, so it is the first byte of the third piece. The byte before it belongs to the
        // second piece and must be remembered across the edge.
        QTest::newRow("invalid first byte of a piece")
            << head + CrLf + Kot + CrLf + head.left(DictionaryFileChunkSize - 6) + "-" << qint64(3)
            << qint64(2 * DictionaryFileChunkSize) << int('-') << 0xC0 << QByteArray("-");
    }

    void whereTheFileStopsBeingValid()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, line);
        QFETCH(qint64, offset);
        QFETCH(int, byte);
        QFETCH(int, previous);
        QFETCH(QByteArray, following);
        const DictionaryFile parsed = ParseDictionaryBytes(bytes);
        QCOMPARE(parsed.problem, FileProblem::InvalidText);
        QCOMPARE(parsed.invalid.line, line);
        QCOMPARE(parsed.invalid.offset, offset);
        QCOMPARE(int(parsed.invalid.byte), byte);
        QCOMPARE(parsed.invalid.previous, previous);
        QCOMPARE(parsed.invalid.following, following);
        // The lines before the refused byte must not be handed out: a caller gets the whole
        // dictionary or none of it.
        QCOMPARE(parsed.lines.Count(), 0);
    }

    void readingCanBeCancelled()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"big.txt"_qs);
        WriteFile(path, MultiChunkDictionary().Bytes());
        qint64 lastDone = -1;
        int calls = 0;
        // The callback gets the bytes done and the total, and its answer says whether to go on.
        // This one says no from the halfway point.
        const DictionaryFile read = ReadDictionaryFile(path, [&](qint64 done, qint64 total) {
            lastDone = done;
            ++calls;
            return done < total / 2;
        });
        QCOMPARE(read.problem, FileProblem::Cancelled);
        QCOMPARE(read.lines.Count(), 0);
        // The last report is the one that was answered with no. It lies at or past the half but
        // short of the end, so the read did stop on the way.
        QVERIFY(lastDone >= MultiChunkDictionary().Bytes().size() / 2);
        QVERIFY(lastDone < MultiChunkDictionary().Bytes().size());

        // The last step, grouping equal lines, stops too.
        const DictionaryFile late
            = ReadDictionaryFile(path, [&](qint64 done, qint64 total) { return done < total; });
        QCOMPARE(late.problem, FileProblem::Cancelled);
        QCOMPARE(late.lines.Count(), 0);

        // Reported to the end when nothing stops it.
        qint64 total = 0;
        const DictionaryFile whole = ReadDictionaryFile(path, [&](qint64 done, qint64 size) {
            lastDone = done;
            total = size;
            return true;
        });
        QVERIFY(whole.IsValid());
        QCOMPARE(lastDone, total);
        QCOMPARE(total, MultiChunkDictionary().Bytes().size());
    }

    // The other readings a load can offer, through the reader and the same from memory: the
    // lines, or where the data was refused and the character as that reading decodes it.
    void otherFormats_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<TextFormat>("format");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<qint64>("offset"); // of the refused byte
        QTest::addColumn<int>("character"); // refused, or -1 when the bytes there are none

        const QStringList kotDom{u"кот"_qs, u"дом"_qs};
        // Valid rows fill the last two columns with -1 and 0 as mere placeholders, since
        // otherFormats leaves a valid file before it would look at them.
        const auto valid
            = [](const char *name, const QByteArray &bytes, TextFormat format, const QStringList &lines) {
                  QTest::newRow(name) << bytes << format << true << lines << qint64(-1) << 0;
              };
        const auto refused
            = [](const char *name, const QByteArray &bytes, TextFormat format, qint64 offset, int character) {
                  QTest::newRow(name) << bytes << format << false << QStringList() << offset << character;
              };
        valid("UTF-8, LF", KotUtf8 + "\n" + DomUtf8, Utf8Lf, kotDom);
        valid("UTF-8, LF at the end", KotUtf8 + "\n" + DomUtf8 + "\n", Utf8Lf, kotDom);
        valid("UTF-8, two LF at the end", KotUtf8 + "\n\n", Utf8Lf, {u"кот"_qs, QString()});
        valid("UTF-8 with byte-order mark, LF", ByteOrderMark + KotUtf8 + "\n" + DomUtf8, Utf8Lf, kotDom);
        // The mark is taken off before lines are counted: alone it leaves empty data and no line,
        // and with an LF after it, one empty line.
        valid("byte-order mark alone", ByteOrderMark, Utf8Lf, {});
        valid("byte-order mark, empty line", ByteOrderMark + "\n", Utf8Lf, {QString()});
        valid("UTF-8, CR LF read with LF", KotUtf8 + CrLf + DomUtf8 + CrLf, Utf8Lf, kotDom);
        valid("UTF-8, CR LF and LF mixed", KotUtf8 + CrLf + DomUtf8 + "\n" + KotUtf8, Utf8Lf,
            {u"кот"_qs, u"дом"_qs, u"кот"_qs});
        valid("UTF-8, CR LF only", KotUtf8 + CrLf + DomUtf8, Utf8CrLf, kotDom);
        valid("UTF-8 Ё, ё and Latin", QByteArray("\xD0\x81\xD1\x91\nCat"), Utf8Lf, {u"Ёё"_qs, u"Cat"_qs});
        valid("UTF-8, Ctrl-Z ends the data", KotUtf8 + "\n\x1A" + "12 \xFF", Utf8Lf, {u"кот"_qs});
        valid("Windows-1251, LF", Kot + "\n" + Dom, Windows1251Lf, kotDom);
        valid("Windows-1251, CR LF and LF mixed", Kot + CrLf + Dom + "\n", Windows1251Lf, kotDom);

        // кот takes six bytes in UTF-8 and the LF is at 6, so the digit is at 7. A longer
        // character is named by the offset of its first byte.
        refused("UTF-8 digit", KotUtf8 + "\n" + "2", Utf8Lf, 7, '2');
        // Well-formed UTF-8 that is no word letter is refused with the character it decodes to,
        // here 0xE9. Malformed bytes are refused with -1, as they stand for no character.
        refused("UTF-8 é", KotUtf8 + "\xC3\xA9", Utf8Lf, 6, 0xE9);
        refused("UTF-8 ї, a Cyrillic non-letter", QByteArray("\xD1\x97"), Utf8Lf, 0, 0x457);
        refused("UTF-8 dash", KotUtf8 + "\xE2\x80\x94", Utf8Lf, 6, 0x2014);
        // The mark is skipped only at the very start of the data. Further on it is the character
        // U+FEFF, which is no letter.
        refused("byte-order mark after the start", KotUtf8 + "\n" + ByteOrderMark, Utf8Lf, 7, 0xFEFF);
        refused("invalid byte", KotUtf8 + "\xFF", Utf8Lf, 6, -1);
        refused("lone continuation byte", KotUtf8 + "\xBA", Utf8Lf, 6, -1);
        refused("sequence cut by the end", KotUtf8 + "\xD0", Utf8Lf, 6, -1);
        refused("sequence cut by a line end", KotUtf8 + "\xD0\n", Utf8Lf, 6, -1);
        refused("sequence cut by Ctrl-Z", KotUtf8 + "\xD0\x1A", Utf8Lf, 6, -1);
        refused("overlong NUL", QByteArray("\xC0\x80"), Utf8Lf, 0, -1);
        // Taken bit by bit, these three bytes would give U+043A, к, which fits in two. UTF-8
        // allows only the shortest form, so the reader must refuse it rather than load a letter.
        refused("overlong letter", QByteArray("\xE0\x90\xBA"), Utf8Lf, 0, -1);
        refused("surrogate", QByteArray("\xED\xA0\x80"), Utf8Lf, 0, -1);
        // These bytes would give U+110000, one past the last code point there is.
        refused("above U+10FFFF", QByteArray("\xF4\x90\x80\x80"), Utf8Lf, 0, -1);
        refused("lone CR in UTF-8", KotUtf8 + "\r" + DomUtf8, Utf8Lf, 6, '\r');
        refused("CR CR LF", KotUtf8 + "\r\r\n", Utf8Lf, 6, '\r');
        refused("CR at the very end", KotUtf8 + "\r", Utf8Lf, 6, '\r');
        refused("LF alone with CR LF lines", KotUtf8 + "\n" + DomUtf8, Utf8CrLf, 6, '\n');
        // 0xEA announces a three-byte character in UTF-8, but the next byte, 0xEE, cannot continue
        // one. The refusal is therefore at the first byte.
        refused("Windows-1251 read as UTF-8", Kot + "\n", Utf8Lf, 0, -1);
        // No mark is skipped in Windows-1251. Its first byte, 0xEF, is the letter п and passes;
        // the second, 0xBB, is the quotation mark » and is refused.
        refused("Windows-1251 byte-order mark", ByteOrderMark + Kot, Windows1251Lf, 1, 0xBB);
        refused("Windows-1251 lone CR", Kot + "\r" + Dom, Windows1251Lf, 3, '\r');
        refused("Windows-1251 digit", Kot + "\n5", Windows1251Lf, 4, '5');
        refused("Windows-1251 undefined byte", Kot + "\x98", Windows1251Lf, 3, -1);

        // The line ends and characters split between two pieces of the file.
        const QByteArray head(DictionaryFileChunkSize - 1, 'a');
        const QString headText(head.size(), u'a');
        // head is one byte short of a piece, so the next byte is the last of the first piece: к is
        // split into 0xD0 and 0xBA, and in the rows below CR is parted from LF.
        valid("letter across pieces", head + KotUtf8 + "\n", Utf8Lf, {headText + u"кот"_qs});
        valid("CR | LF across pieces", head + CrLf + DomUtf8, Utf8Lf, {headText, u"дом"_qs});
        valid("Windows-1251 CR | LF", head + CrLf + Dom, Windows1251Lf, {headText, u"дом"_qs});
        refused("lone CR at a piece's end", head + "\r" + DomUtf8, Utf8Lf, head.size(), '\r');
        // With head one letter shorter, the dash has two bytes in the first piece and its third in
        // the next. The offset must still be that of its first byte.
        refused("dash across pieces", head.left(head.size() - 1) + "\xE2\x80\x94", Utf8Lf, head.size() - 1,
            0x2014);
        // The lead byte closes one piece and the letter that fails to continue it opens the next.
        // The refusal has to go back to the lead byte in the earlier piece.
        refused("invalid after a piece's lead", head + "\xD0" + "a", Utf8Lf, head.size(), -1);
    }

    void otherFormats()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(TextFormat, format);
        QFETCH(bool, valid);
        QFETCH(QStringList, lines);
        QFETCH(qint64, offset);
        QFETCH(int, character);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(u"словарь.txt"_qs);
        WriteFile(path, bytes);

        for (const DictionaryFile &file :
            {ReadDictionaryFile(path, {}, format), ParseDictionaryBytes(bytes, format)}) {
            QCOMPARE(file.format, format);
            QCOMPARE(file.IsValid(), valid);
            QCOMPARE(LinesOf(file.lines), lines);
            if (valid)
                continue;
            QCOMPARE(file.problem, FileProblem::InvalidText);
            QCOMPARE(file.invalid.format, format);
            QCOMPARE(file.invalid.offset, offset);
            QCOMPARE(int(file.invalid.byte), int(uchar(bytes[offset])));
            // Only a decodable refusal carries a character worth comparing, so the check of its
            // value below is made for those rows alone.
            QCOMPARE(file.invalid.decodable, character >= 0);
            if (character >= 0)
                QCOMPARE(int(file.invalid.character), character);
        }
        // The ordinary format is untouched by the others: a valid Windows-1251 file reads the
        // same either way.
        QCOMPARE(ReadDictionaryFile(path).format, Ordinary);
    }

    // Which reading explains the ordinary format's refusal of a file, if any.
    void explainRefusal_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<bool>("lfLines");
        QTest::newRow("UTF-8, CR LF") << KotUtf8 + CrLf + DomUtf8 << true << false;
        QTest::newRow("UTF-8, LF") << KotUtf8 + "\n" + DomUtf8 << true << true;
        // A CR LF in the first line leaves lfLines false, even though a later line ends in LF
        // alone.
        QTest::newRow("UTF-8, CR LF then LF") << KotUtf8 + CrLf + DomUtf8 + "\n" << true << false;
        QTest::newRow("UTF-8, one line") << KotUtf8 << true << false;
        // The ordinary reading refuses the second byte, and the line end comes 100000 letters
        // later. The search for it must not give up near the refused byte.
        QTest::newRow("UTF-8, the LF far on")
            << KotUtf8 + QByteArray(100000, 'a') + "\n" + DomUtf8 << true << true;
        // и is 0xD0 0xB8, which Windows-1251 reads as the letters Р and ё, so the first line
        // passes and the refusal falls on the LF. Judged by that byte alone, the file would look
        // like Windows-1251 with LF; the expected answer is UTF-8.
        QTest::newRow("UTF-8, a word of letters Windows-1251 reads too, LF")
            << QByteArray("\xD0\xB8\n") + KotUtf8 << true << true; // и
        QTest::newRow("byte-order mark, Latin, CR LF") << ByteOrderMark + "cat\r\n" << true << false;
        QTest::newRow("byte-order mark, Latin, LF") << ByteOrderMark + "cat\ndog" << true << true;
        QTest::newRow("Windows-1251, LF") << Kot + "\n" + Dom << false << true;
        QTest::newRow("Latin, LF") << QByteArray("cat\ndog") << false << true;
        QTest::newRow("Windows-1251 digit") << Kot + CrLf + "1" << false << false;
        QTest::newRow("Windows-1251 lone CR") << Kot + "\r" + Dom << false << false;
        // As UTF-8 the bytes are sound, but é is not a letter that a word may hold. That reading
        // would refuse the file as well, so none is offered.
        QTest::newRow("UTF-8 é is no word letter") << QByteArray("\xC3\xA9\n") << false << false;
        // Refused at к; UTF-8 would refuse the dash in its line.
        QTest::newRow("UTF-8 dash") << KotUtf8 + "\xE2\x80\x94" << false << false;
        QTest::newRow("UTF-16LE") << QByteArray("\xFF\xFE\x3A\x04", 4) << false << false;
        QTest::newRow("valid file") << Kot + CrLf + Dom << false << false;
    }

    void explainRefusal()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, utf8);
        QFETCH(bool, lfLines);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(u"словарь.txt"_qs);
        WriteFile(path, bytes);
        const DictionaryFile refused = ReadDictionaryFile(path);
        const RefusalReading reading = refused.refusal;
        QCOMPARE(reading.utf8, utf8);
        QCOMPARE(reading.lfLines, lfLines);
        QCOMPARE(reading.Explained(), utf8 || lfLines);
        if (!reading.Explained())
            return;
        // The offered reading loads the file, or refuses it with no further question.
        QCOMPARE(reading.Format(), (TextFormat{utf8, true}));
        // Format always has lfLines set, even when the flag in the explanation is false. CR LF is
        // accepted in that format too, so a file with CR LF first and LF later loads in one go.
        const DictionaryFile again = ReadDictionaryFile(path, {}, reading.Format());
        QVERIFY(again.IsValid() || !again.refusal.Explained());
    }

    // A UTF-8 list refused at its first line is checked as UTF-8 to its end before that reading
    // is offered: the check reports its progress, forward only, and stops at once when told to.
    void wholeFileCheckReportsAndStops_data()
    {
        QTest::addColumn<QByteArray>("tail"); // after 8 MB of UTF-8 lines
        QTest::addColumn<bool>("offered");
        QTest::newRow("valid to its end") << QByteArray() << true;
        QTest::newRow("a digit at its end") << QByteArray("7\n") << false;
    }

    void wholeFileCheckReportsAndStops()
    {
        QFETCH(QByteArray, tail);
        QFETCH(bool, offered);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"словарь.txt"_qs);
        // One repeat is 7 + 7 = 14 bytes, so 8 MiB / 14 gives 599186 repeats of two lines each,
        // just under 8 MiB.
        const QByteArray lines = (KotUtf8 + "\n" + DomUtf8 + "\n").repeated(8 * 1024 * 1024 / 14);
        WriteFile(path, lines + tail);
        std::vector<qint64> reports;
        const DictionaryFile refused = ReadDictionaryFile(path, [&](qint64 done, qint64 total) {
            reports.push_back(done);
            // A report beyond the total would be answered with no, and the read would end as
            // cancelled instead of refused, failing the check below.
            return done <= total;
        });
        QCOMPARE(refused.problem, FileProblem::InvalidText);
        QCOMPARE(refused.invalid.line, 1);
        QCOMPARE(refused.refusal.Explained(), offered);
        QCOMPARE(bool(refused.refusal.furtherOn), !offered);
        if (!offered)
            QCOMPARE(refused.refusal.furtherOn->line, 8 * 1024 * 1024 / 14 * 2 + 1);
        // A report a piece.
        QVERIFY2(reports.size() >= size_t(lines.size() / DictionaryFileChunkSize) - 1,
            qPrintable(QString::number(reports.size())));
        // Reports may repeat a value but never go back, even though the file is first refused in
        // one reading and then checked in another.
        QVERIFY(std::is_sorted(reports.begin(), reports.end()));
        QVERIFY(reports.back() > 0);

        int calls = 0;
        // Answers yes twice and no the third time. If calls is still 3 afterwards, the reader
        // asked nothing more once it was told to stop.
        const DictionaryFile stopped = ReadDictionaryFile(path, [&](qint64, qint64) { return ++calls < 3; });
        QCOMPARE(stopped.problem, FileProblem::Cancelled);
        QCOMPARE(calls, 3);
    }

    // A refusal in another reading is explained no further.
    void noQuestionAfterAnotherReading()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"словарь.txt"_qs);
        WriteFile(path, KotUtf8 + "\n2");
        // The digit is refused in a reading that was asked for. Only a refusal by the ordinary
        // format leads to a search for another one, so the user is not asked again and again.
        const DictionaryFile refused = ReadDictionaryFile(path, {}, Utf8Lf);
        QCOMPARE(refused.problem, FileProblem::InvalidText);
        QVERIFY(!refused.refusal.Explained());
        QVERIFY(!refused.refusal.looksUtf8);
    }

    // Another program changes the file while the second pass reads it: the load ends in an
    // error, or gives exactly the file's content at one moment, never a mix.
    void fileChangedWhileRead_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("piece"); // of the second pass, after which the file changes
        QTest::addColumn<int>("threads");
        // Seven changes, each after the first piece or not before the third, on one thread or two:
        // 28 rows.
        for (const int threads : {1, 2}) {
            for (const QString &change : {u"truncated to half"_qs, u"truncated to 10 bytes"_qs, u"emptied"_qs,
                     u"rewritten in place"_qs, u"Ctrl-Z written"_qs, u"grown"_qs, u"replaced"_qs}) {
                for (const int piece : {0, 2}) {
                    QTest::addRow("%s after piece %d, %d threads", qPrintable(change), piece, threads)
                        << change << piece << threads;
                }
            }
        }
    }

    void fileChangedWhileRead()
    {
        QFETCH(QString, change);
        QFETCH(int, piece);
        QFETCH(int, threads);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(u"словарь.txt"_qs);
        const QByteArray before = MultiChunkDictionary().Bytes();
        WriteFile(path, before);
        // Written a while ago, as a list that another program regenerates would be: a write
        // during the read is then always a new time, however coarse the file system's clock.
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(
                QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        }
        // The same shape with other letters: every line keeps its length.
        QByteArray rewritten = before;
        for (char &c : rewritten) {
            if (uchar(c) >= 0xC0)
                c = char(0xC0 + (uchar(c) - 0xC0 + 7) % 64);
        }
        QByteArray after = before;
        std::mutex mutex;
        bool changed = false;
        bool renameRefused = false;
        ReadOptions options;
        options.threads = threads;
        // Runs during the second pass with the offset of a piece that was read. Two threads may
        // call it at once, so the mutex and changed let the file be altered only once. With piece
        // 2 it waits for a piece at two piece sizes or beyond.
        options.pieceRead = [&](qint64 offset) {
            const std::lock_guard lock(mutex);
            if (changed || offset < piece * DictionaryFileChunkSize)
                return;
            changed = true;
            if (change.startsWith(u"truncated") || change == u"emptied") {
                const qint64 size = change == u"emptied" ? 0
                    : change.endsWith(u"half")           ? before.size() / 2
                                                         : 10;
                // A QVERIFY that fails in here leaves only the hook, and the read goes on. after
                // is set once the change has succeeded, so it always states what the file now
                // holds.
                QVERIFY(QFile::resize(path, size));
                after = before.left(size);
            } else if (change == u"rewritten in place" || change == u"Ctrl-Z written") {
                QFile file(path);
                // ReadWrite keeps the content, so the writing below goes over the old bytes in
                // place. WriteOnly would empty the file first, which is another of the cases.
                QVERIFY(file.open(QIODevice::ReadWrite));
                if (change == u"Ctrl-Z written") {
                    // One byte near the end changes and the size does not. Read afresh, the file
                    // would now be valid and shorter, so a mix would be easy to miss.
                    QVERIFY(file.seek(before.size() - 1000));
                    QCOMPARE(file.write("\x1A"), 1);
                    after[before.size() - 1000] = '\x1A';
                } else {
                    QCOMPARE(file.write(rewritten), rewritten.size());
                    after = rewritten;
                }
            } else if (change == u"grown") {
                QFile file(path);
                QVERIFY(file.open(QIODevice::Append));
                const QByteArray more = CrLf + Kot + CrLf + Dom;
                QCOMPARE(file.write(more), more.size());
                after = before + more;
            } else if (change == u"replaced") {
                const QString other = dir.filePath(u"новый.txt"_qs);
                WriteFile(other, rewritten);
                if (PlatformFiles::RenameOver(other, path)) {
                    after = rewritten;
                } else {
#ifdef Q_OS_WIN
                    // Windows replaces no file that is open, even one shared for deleting.
                    renameRefused = true;
#else
                    QFAIL("the rename failed");
#endif
                }
            }
        };
        const DictionaryFile read = ReadDictionaryFile(path, {}, options);
        // If the hook had never run, the file would have been read undisturbed and the checks
        // below would prove nothing.
        QVERIFY(changed);
        if (renameRefused) {
            // The replacement did not take place, so the file under that name is the old one and
            // must have been read in full.
            QCOMPARE(LinesOf(read.lines), ReferenceParse(before).lines);
            // Refused only while the file was open for the read.
            QVERIFY(PlatformFiles::RenameOver(dir.filePath(u"новый.txt"_qs), path));
        }
        if (read.problem == FileProblem::Changed) {
            QCOMPARE(read.lines.Count(), 0);
            return;
        }
        QCOMPARE(read.problem, FileProblem::None);
        const QStringList lines = LinesOf(read.lines);
        QVERIFY2(lines == ReferenceParse(before).lines || lines == ReferenceParse(after).lines,
            "the lines are the file's at one moment");
        // Only the file replaced under its name can be read whole: the one opened is unchanged.
        QCOMPARE(change, u"replaced"_qs);
    }

    // Another program writes through a shared mapping whose pages it had written before: the
    // file keeps its size and its times, and only its bytes tell. The second pass reads what
    // the first one did, piece for piece, or the load ends with the "changed" error.
    void writerThatKeepsTheTimes_data()
    {
        QTest::addColumn<bool>("mapped"); // a file through a shared mapping, or bytes in memory
        QTest::addColumn<int>("threads");
        QTest::newRow("bytes in memory, one thread") << false << 1;
        QTest::newRow("bytes in memory, two threads") << false << 2;
        QTest::newRow("a file through a shared mapping, one thread") << true << 1;
        QTest::newRow("a file through a shared mapping, two threads") << true << 2;
    }

    void writerThatKeepsTheTimes()
    {
        QFETCH(bool, mapped);
        QFETCH(int, threads);
        const QByteArray before = MultiChunkDictionary().Bytes();
        const QByteArray after = OtherLetters(before);
        // The last pieces change once the second pass has read its first piece.
        const qsizetype from = 3 * DictionaryFileChunkSize;
        QByteArray bytes = before; // changed in place: the same size, no time
        // bytes shares its memory with before until it is detached. The old content has to survive
        // the writes through target, so the buffer must be its own by then.
        bytes.detach();
        char *target = bytes.data();
        QTemporaryDir dir;
        const QString path = dir.filePath(u"словарь.txt"_qs);
        // QFile maps the file shared on every system: the reader's own handle sees the writes.
        QFile mappedFile(path);
        const auto times = [&] {
            const QFileInfo info(path);
            return std::pair(info.lastModified(), info.metadataChangeTime());
        };
        std::pair<QDateTime, QDateTime> stamped;
        if (mapped) {
            WriteFile(path, before);
            QVERIFY(mappedFile.open(QIODevice::ReadWrite));
            uchar *map = mappedFile.map(0, before.size());
            QVERIFY(map);
            target = reinterpret_cast<char *>(map);
            // Every page written once: the writes during the read change no time.
            for (qsizetype at = 0; at < before.size(); at += 512)
                target[at] = before[at];
            // Taken after each page has been written, so that any difference found later comes
            // from the writes during the read.
            stamped = times();
        }
        std::mutex mutex;
        bool changed = false;
        ReadOptions options;
        options.threads = threads;
        options.pieceRead = [&](qint64) {
            // The overwrite happens once, whichever thread reads a piece first. It runs from the
            // start of the fourth piece to the end, and the lock keeps a second thread from
            // copying at the same time.
            const std::lock_guard lock(mutex);
            if (!changed)
                std::memcpy(target + from, after.constData() + from, size_t(after.size() - from));
            changed = true;
        };
        const DictionaryFile read
            = mapped ? ReadDictionaryFile(path, {}, options) : ParseDictionaryBytes(bytes, options);
        QVERIFY(changed);
        // Only a warning: if the times moved as well, this run does not show that the content
        // alone gives the change away, but the result expected below is the same.
        if (mapped && times() != stamped)
            qWarning("the system changed the file's times: they alone tell the change here");
        // One thread reads the changed pieces after the change. Two may have read them before
        // it, and then have the data as it was throughout.
        if (threads == 1 || read.problem == FileProblem::Changed) {
            QCOMPARE(read.problem, FileProblem::Changed);
            QCOMPARE(read.lines.Count(), 0);
        } else {
            QCOMPARE(read.problem, FileProblem::None);
            QCOMPARE(LinesOf(read.lines), MultiChunkDictionary().Lines());
        }
    }

    // The first pass refuses a file at the very byte the parser refuses, told as the parser
    // tells it, wherever the byte falls: within a step of the quick check, across two, at a
    // piece's end, in every reading.
    void refusedWhereTheParserRefuses_data()
    {
        QTest::addColumn<TextFormat>("format");
        QTest::newRow("ordinary") << Ordinary;
        QTest::newRow("Windows-1251, LF") << Windows1251Lf;
        QTest::newRow("UTF-8, CR LF") << Utf8CrLf;
        QTest::newRow("UTF-8, LF") << Utf8Lf;
    }

    void refusedWhereTheParserRefuses()
    {
        QFETCH(TextFormat, format);
        // The first two pieces and a little more, up to a line's end.
        const QByteArray &whole = MultiChunkDictionary().Bytes();
        // The search starts inside the long word that opens the third piece, so the line end it
        // finds is the one after that word. The + 2 keeps that CR LF, so the clean data closes
        // with a full line in every format.
        const QByteArray clean
            = InFormat(whole.left(whole.indexOf(CrLf, 2 * DictionaryFileChunkSize + 1000) + 2), format);
        QVERIFY(ParseDictionaryBytes(clean, format).IsValid());
        // Not every entry is bad in every format: 0xA8 is Ё in Windows-1251, and 0xD0 0x81 is Ё in
        // UTF-8. For that reason the test asks the parser what to expect instead of counting each
        // spoiler as a refusal.
        const QList<QByteArray> spoilers
            = {"7", " ", "\r", "\n", "\r\r\n", "\n\r", "\x98", "\xBA", "\xD0", "\xD0\x41", "\xD1\x92",
                "\xD0\x80", "\xE0\xB8\x81", "\xEF\xBB\xBF", QByteArray(1, '\0'), "\xA8", "\xD0\x81"};
        const qsizetype piece = DictionaryFileChunkSize;
        // The places lie on both sides of offset 64, of the first piece's edge and of the end of
        // the data, plus one at the end of the second piece. Four random ones are added below.
        QList<qsizetype> places = {0, 1, 62, 63, 64, 65, piece - 9, piece - 2, piece - 1, piece, piece + 1,
            2 * piece - 1, clean.size() - 2, clean.size() - 1};
        QRandomGenerator random(2601);
        for (int i = 0; i < 4; ++i)
            places.append(qsizetype(random.bounded(quint64(clean.size()))));
        int refused = 0;
        for (const QByteArray &spoiler : spoilers) {
            for (const qsizetype at : places) {
                QByteArray bytes = clean;
                // Writes over as many bytes as the spoiler has, so the size stays the same except
                // near the end, where fewer are left and the data grows. In UTF-8 the place may
                // lie inside a letter, and the refusal then need not be at that offset.
                bytes.replace(at, spoiler.size(), spoiler);
                const InvalidByte expected = ParserRefusal(bytes, format);
                const DictionaryFile read = ParseDictionaryBytes(bytes, format);
                const QByteArray where = QByteArray::number(at) + " " + spoiler.toHex();
                if (expected.line == 0) {
                    QVERIFY2(read.IsValid(), where.constData());
                    continue;
                }
                QVERIFY2(read.problem == FileProblem::InvalidText, where.constData());
                QCOMPARE(read.invalid.offset, expected.offset);
                QCOMPARE(read.invalid.line, expected.line);
                QCOMPARE(read.invalid.byte, expected.byte);
                QCOMPARE(read.invalid.previous, expected.previous);
                QCOMPARE(read.invalid.following, expected.following);
                QCOMPARE(read.invalid.decodable, expected.decodable);
                QCOMPARE(read.invalid.character, expected.character);
                ++refused;
            }
        }
        // 17 spoilers at 18 places make 306 tries. More than 200 must be refusals, or the
        // comparison of their details would rest on too few cases.
        QVERIFY(refused > 200);
    }

    // A refused file costs no store: the refusal comes while the first pass is still counting,
    // before the store is sized, wherever the refused byte is.
    void refusedBeforeTheStoreIsSized_data()
    {
        QTest::addColumn<TextFormat>("format");
        QTest::addColumn<qsizetype>("at");
        const qsizetype size = MultiChunkDictionary().Bytes().size();
        for (const auto &[name, format] : {std::pair{"ordinary", Ordinary}, std::pair{"UTF-8, LF", Utf8Lf}}) {
            QTest::addRow("%s, the first byte", name) << format << qsizetype(0);
            QTest::addRow("%s, in the third piece", name) << format << 2 * DictionaryFileChunkSize + 5;
            QTest::addRow("%s, the last byte", name) << format << size - 1;
        }
    }

    void refusedBeforeTheStoreIsSized()
    {
        QFETCH(TextFormat, format);
        QFETCH(qsizetype, at);
        QByteArray bytes = MultiChunkDictionary().Bytes();
        bytes[at] = '1';
        // The digit goes in before the conversion, because at counts Windows-1251 bytes. UTF-8
        // then moves it further on, so its offset is searched for; the fixture holds only letters
        // and line ends, so the first 1 found is this one.
        bytes = InFormat(bytes, format);
        const qsizetype offset = bytes.indexOf('1');
        QTemporaryDir dir;
        const QString path = dir.filePath(u"словарь.txt"_qs);
        WriteFile(path, bytes);
        ReadOptions options;
        options.format = format;
        QList<ReadStep> steps;
        options.stepStarted = [&](ReadStep step) { steps.append(step); };
        const DictionaryFile read = ReadDictionaryFile(path, {}, options);
        QCOMPARE(read.problem, FileProblem::InvalidText);
        QCOMPARE(read.invalid.offset, qint64(offset));
        // In both formats a line ends with an LF, with or without a CR before it, so the LFs ahead
        // of the refused byte plus one give its line.
        QCOMPARE(read.invalid.line, qint64(bytes.left(offset).count('\n') + 1));
        QCOMPARE(steps, QList<ReadStep>{ReadStep::Counting});
    }

    // Memory that runs out on any of the threads grouping the equal lines ends the read as out
    // of memory, every thread joined, never the program.
    void memoryRunsOutWhileGrouping_data()
    {
        QTest::addColumn<int>("failing"); // the part whose thread runs out; -1 for every part
        QTest::newRow("on the calling thread, a helper still grouping") << 0;
        QTest::newRow("on the helper") << 1;
        QTest::newRow("on both") << -1;
    }

    void memoryRunsOutWhileGrouping()
    {
        QFETCH(int, failing);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"словарь.txt"_qs);
        WriteFile(path, MultiChunkDictionary().Bytes());
        std::mutex mutex;
        QSet<int> started;
        ReadOptions options;
        options.threads = 2;
        options.groupingPart = [&](int part) {
            {
                const std::lock_guard lock(mutex);
                started.insert(part);
            }
            // The part is noted before the throw, so started shows both parts even in the row
            // where both run out of memory. The lock is already released here.
            if (failing < 0 || part == failing)
                throw std::bad_alloc();
        };
        const DictionaryFile read = ReadDictionaryFile(path, {}, options);
        QCOMPARE(read.problem, FileProblem::OutOfMemory);
        QCOMPARE(read.lines.Count(), 0);
        QCOMPARE(started, (QSet<int>{0, 1})); // a helper grouped a part
        // Without the hook the same file loads with the same options, so the failure above came
        // from the exception and left nothing behind that spoils a later read.
        options.groupingPart = {};
        QVERIFY(ReadDictionaryFile(path, {}, options).IsValid());
    }

    // More text or more lines than a store holds are refused for that while counting, before
    // the store is sized, each with a problem of its own; with the store's limits lowered, as a
    // file of 4 GiB takes long to count. What comes first counts: the limit or a refused byte.
    void tooBigForTheStore_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<FileProblem>("problem");
        const QByteArray word(1000, 'a');
        // maxUnits is 1000 in this test. The word fills it exactly, and the two line ends take
        // nothing from it.
        QTest::newRow("at the letter limit") << word + CrLf + CrLf << FileProblem::None;
        QTest::newRow("one letter more") << word + "b" << FileProblem::TooBig;
        // The limit is passed at the letter 1001, long before the hyphen after letter 2000, so the
        // size is what gets reported.
        QTest::newRow("over it, then invalid") << word + word + "-" << FileProblem::TooBig;
        QTest::newRow("invalid, then over it")
            << word.left(10) + "-" + word + word << FileProblem::InvalidText;
        QTest::newRow("many pieces over it")
            << QByteArray(3 * DictionaryFileChunkSize, 'a') << FileProblem::TooBig;
        QTest::newRow("the lines after Ctrl-Z do not count") << word + "\x1A" + word << FileProblem::None;
        QTest::newRow("at the line limit") << CrLf.repeated(100) << FileProblem::None;
        QTest::newRow("at the line limit, the last without CR LF")
            << CrLf.repeated(99) + "a" << FileProblem::None;
        QTest::newRow("one line more") << CrLf.repeated(100) + "a" << FileProblem::TooManyLines;
        // The final CR LF adds no line, so 100 of them are exactly 100 empty lines and 101 are one
        // too many.
        QTest::newRow("one line end more") << CrLf.repeated(101) << FileProblem::TooManyLines;
        QTest::newRow("more lines, then invalid") << CrLf.repeated(200) + "-" << FileProblem::TooManyLines;
        QTest::newRow("invalid, then more lines")
            << CrLf.repeated(50) + "-" + CrLf.repeated(100) << FileProblem::InvalidText;
    }

    void tooBigForTheStore()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(FileProblem, problem);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(u"огромный.txt"_qs);
        WriteFile(path, bytes);
        ReadOptions options;
        options.maxUnits = 1000;
        options.maxLines = 100;
        ReadStep last = ReadStep::Counting;
        // Keeps the latest step. It can still say Counting after a refusal only if none of the
        // later steps was begun.
        options.stepStarted = [&](ReadStep step) { last = step; };
        const DictionaryFile read = ReadDictionaryFile(path, {}, options);
        QCOMPARE(read.problem, problem);
        if (problem != FileProblem::None)
            QCOMPARE(last, ReadStep::Counting); // refused while counting, before the store is sized
    }

    // The store is sized for the data read, not for the file: what follows a Ctrl-Z takes no
    // room. (A file that shrinks while it is read is an error and keeps nothing.)
    void buffersFitWhatWasRead()
    {
        // Two words, then a Ctrl-Z and more than four million letters that must not count. A store
        // sized by the file's length would have room for all of them; this one has to stay under
        // two pieces.
        const QByteArray bytes = Kot + CrLf + Dom + "\x1A" + QByteArray(4 * 1024 * 1024, 'a');
        QTemporaryDir dir;
        const QString path = dir.filePath(u"big.txt"_qs);
        WriteFile(path, bytes);
        for (const int threads : {1, 2}) {
            ReadOptions options;
            options.threads = threads;
            const DictionaryFile read = ReadDictionaryFile(path, {}, options);
            QCOMPARE(LinesOf(read.lines), (QStringList{u"кот"_qs, u"дом"_qs}));
            // A piece's room for the parser and a little for words added later.
            const qsizetype capacity = LineStoreProbe::TextCapacity(read.lines);
            QVERIFY2(capacity < 2 * DictionaryFileChunkSize, qPrintable(QString::number(capacity)));
        }
    }

    // Every time the reader asks whether to go on, in every step (counting, sizing the store,
    // reading, grouping), a no stops it at once: no further question, and no dictionary.
    void cancelAtEveryQuestion_data()
    {
        QTest::addColumn<int>("threads");
        QTest::newRow("one thread") << 1;
        QTest::newRow("two threads") << 2;
    }

    void cancelAtEveryQuestion()
    {
        QFETCH(int, threads);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"big.txt"_qs);
        WriteFile(path, MultiChunkDictionary().Bytes());
        ReadOptions options;
        options.threads = threads;
        int questions = 0;
        ReadStep current = ReadStep::Counting;
        options.stepStarted = [&](ReadStep step) { current = step; };
        QSet<int> steps; // counting, sizing, reading, grouping
        // The first run always answers yes. It counts the questions for the loop below and shows
        // that each of the four steps asks at least once, so the loop cancels in all of them.
        QVERIFY(ReadDictionaryFile(
            path,
            [&](qint64, qint64) {
                ++questions;
                steps.insert(int(current));
                return true;
            },
            options)
                    .IsValid());
        QVERIFY(questions > 10);
        QCOMPARE(steps, (QSet<int>{0, 1, 2, 3}));
        // Each run answers yes stopAt times and then no, as asked++ < stopAt first fails when
        // asked equals stopAt. A reader that stops at once leaves asked at stopAt + 1, and any
        // further question makes it larger.
        for (int stopAt = 0; stopAt < questions; ++stopAt) {
            int asked = 0;
            const DictionaryFile read = ReadDictionaryFile(
                path, [&](qint64, qint64) { return asked++ < stopAt; }, options);
            // Threads waiting for each other ask a varying number of times.
            if (asked <= stopAt) {
                // This run asked fewer questions than the first, so it never got a no and must
                // have finished with a valid dictionary. With one thread the number of questions
                // is fixed, so this may not happen there.
                QVERIFY(threads > 1 && read.IsValid());
                continue;
            }
            QCOMPARE(read.problem, FileProblem::Cancelled);
            QCOMPARE(read.lines.Count(), 0);
            QCOMPARE(asked, stopAt + 1);
        }
    }

    // One thread and two read the same store, in every reading.
    void threadsGiveTheSameStore_data()
    {
        QTest::addColumn<TextFormat>("format");
        QTest::newRow("ordinary") << Ordinary;
        QTest::newRow("Windows-1251, LF") << Windows1251Lf;
        QTest::newRow("UTF-8, LF") << Utf8Lf;
    }

    void threadsGiveTheSameStore()
    {
        QFETCH(TextFormat, format);
        const QByteArray bytes = InFormat(MultiChunkDictionary().Bytes(), format);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"big.txt"_qs);
        WriteFile(path, bytes);
        QStringList expected;
        QList<bool> expectedFlags;
        // The list starts with one thread, whose result becomes the measure for the others. Three
        // and eight split the data in other places than two does.
        for (const int threads : {1, 2, 3, 8}) {
            ReadOptions options;
            options.format = format;
            options.threads = threads;
            for (const DictionaryFile &file :
                {ReadDictionaryFile(path, {}, options), ParseDictionaryBytes(bytes, options)}) {
                QVERIFY(file.IsValid());
                const QStringList lines = LinesOf(file.lines);
                // The first result, read from the file on one thread, sets the expectation. Each
                // later one, from file or memory, must equal it.
                if (expected.isEmpty())
                    expected = lines;
                QCOMPARE(lines, expected);
                // The same classes of equal lines, grouped in parts on the threads.
                QList<bool> flags;
                for (qsizetype i = 0; i < file.lines.Count(); ++i) {
                    // The signature kept for a line must match the one worked out afresh from its
                    // text, so an error in either the text or the signature shows up here.
                    QVERIFY(file.lines.Signature(i).SameText(SignatureOf(lines[i])));
                    flags.append(file.lines.Signature(i).Has(LineSignature::FirstOfClass));
                }
                if (expectedFlags.isEmpty())
                    expectedFlags = flags;
                QCOMPARE(flags, expectedFlags);
            }
        }
        // The runs could agree on the same mistake, so the common result is compared at the end
        // with the lines the fixture was built from.
        QCOMPARE(expected, MultiChunkDictionary().Lines());
    }

    // However the data is split over the threads, the first invalid byte is the one named.
    void threadsRefuseAtTheSameByte_data()
    {
        QTest::addColumn<QList<qsizetype>>("spoiled"); // offsets of the bytes made invalid, in order
        const qsizetype size = MultiChunkDictionary().Bytes().size();
        QTest::newRow("near the end") << QList<qsizetype>{size - 3};
        QTest::newRow("in the second half") << QList<qsizetype>{size * 3 / 4};
        // With a fault in each half, a thread on the later half may meet its own first. The
        // earlier one must be reported all the same.
        QTest::newRow("in both halves") << QList<qsizetype>{size / 4, size * 3 / 4};
        QTest::newRow("near the start") << QList<qsizetype>{5};
    }

    void threadsRefuseAtTheSameByte()
    {
        QFETCH(QList<qsizetype>, spoiled);
        QByteArray bytes = MultiChunkDictionary().Bytes();
        // The spoiled bytes have to be letters or CRs. A 7 in place of an LF would leave the CR
        // before it as the first refused byte, one ahead of the offset expected here.
        for (const qsizetype at : spoiled)
            bytes[at] = '7';
        QTemporaryDir dir;
        const QString path = dir.filePath(u"big.txt"_qs);
        WriteFile(path, bytes);
        // One thread reads the data in order, so its refusal is checked against the known offset
        // and then serves as the measure for two and three threads.
        ReadOptions single;
        single.threads = 1;
        const DictionaryFile one = ReadDictionaryFile(path, {}, single);
        QCOMPARE(one.problem, FileProblem::InvalidText);
        QCOMPARE(one.invalid.offset, spoiled.front());
        QCOMPARE(one.invalid.line, qint64(bytes.left(spoiled.front()).count('\n') + 1));
        for (const int threads : {2, 3}) {
            ReadOptions options;
            options.threads = threads;
            const DictionaryFile read = ReadDictionaryFile(path, {}, options);
            QCOMPARE(read.problem, FileProblem::InvalidText);
            QCOMPARE(read.invalid.offset, one.invalid.offset);
            QCOMPARE(read.invalid.line, one.invalid.line);
            QCOMPARE(read.invalid.previous, one.invalid.previous);
            QCOMPARE(read.invalid.following, one.invalid.following);
        }
    }

    // Files a user has: named in Russian, deep in folders past the old 260-character limit of
    // Windows paths, marked read-only, or open in another program that writes to it.
    void readsWhereTheUserKeepsIt_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("a Cyrillic file name") << u"cyrillic"_qs;
        QTest::newRow("a path longer than 260 characters") << u"long path"_qs;
        QTest::newRow("a read-only file") << u"read-only"_qs;
#ifdef Q_OS_WIN
        QTest::newRow("held open for writing by a program that lets others read") << u"held"_qs;
#endif
    }

    void readsWhereTheUserKeepsIt()
    {
        QFETCH(QString, where);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString folder = dir.path();
        if (where == u"long path") {
            // A level adds 48 characters with a one-digit number: 7 + 1 + 40. Seven levels at most
            // take the path past 300, while each folder's own name stays short.
            for (int depth = 0; folder.size() < 300; ++depth)
                folder += u"/папка_"_qs + QString::number(depth) + QString(40, u'ж');
            QVERIFY(QDir().mkpath(folder));
        }
        const QString path = folder + u"/Мой словарь ёлок.txt"_qs;
        QVERIFY(path.size() > (where == u"long path" ? 300 : 0));
        WriteFile(path, Kot + CrLf + Dom);
#ifdef Q_OS_WIN
        std::unique_ptr<PlatformFiles::HeldFile> held;
        if (where == u"held") {
            // The second argument is whether others may read: true here, where the load must
            // succeed, and false in fileErrors, where it must end as InUse.
            held = std::make_unique<PlatformFiles::HeldFile>(path, true);
            QVERIFY(held->IsHeld());
        }
#endif
        if (where == u"read-only")
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
        const DictionaryFile read = ReadDictionaryFile(path);
        QCOMPARE(read.problem, FileProblem::None);
        QCOMPARE(LinesOf(read.lines), (QStringList{u"кот"_qs, u"дом"_qs}));
        // Gives the write permission back, so that the temporary folder can be removed where a
        // read-only file cannot be deleted.
        if (where == u"read-only")
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }

    void fileErrors_data()
    {
        // The portable file access, which stands in for the POSIX one when the build asks for
        // it, tells fewer kinds apart: Qt names no FIFO, device, loop of links or long name.
        const auto posixOr = []([[maybe_unused]] FileError posix, [[maybe_unused]] FileError portable) {
#ifdef SLOVAR_PORTABLE_PLATFORM
            return portable;
#else
            return posix;
#endif
        };
        QTest::addColumn<QString>("kind");
        QTest::addColumn<FileError>("error");
        QTest::newRow("missing file") << u"missing"_qs << FileError::NotFound;
        QTest::newRow("missing folder") << u"missing folder"_qs << FileError::NotFound;
        QTest::newRow("file used as a folder") << u"under a file"_qs << FileError::NotFound;
        QTest::newRow("empty name") << u"empty"_qs << FileError::NotFound;
        QTest::newRow("directory") << u"directory"_qs << FileError::IsDirectory;
        QTest::newRow("FIFO") << u"fifo"_qs << posixOr(FileError::IsFifo, FileError::NotRegularFile);
        QTest::newRow("socket") << u"socket"_qs << FileError::NotRegularFile;
        QTest::newRow("/dev/null") << u"/dev/null"_qs
                                   << posixOr(FileError::IsDevice, FileError::NotRegularFile);
        QTest::newRow("/dev/zero") << u"/dev/zero"_qs
                                   << posixOr(FileError::IsDevice, FileError::NotRegularFile);
        QTest::newRow("no read permission") << u"unreadable"_qs << FileError::NoPermission;
        QTest::newRow("loop of links") << u"loop"_qs << posixOr(FileError::LinkLoop, FileError::NotFound);
        QTest::newRow("name too long")
            << u"long name"_qs << posixOr(FileError::NameTooLong, FileError::NotFound);
#ifdef Q_OS_WIN
        QTest::newRow("the NUL device") << u"nul"_qs << FileError::IsDevice;
        QTest::newRow("held by a program that lets no one in") << u"held"_qs << FileError::InUse;
#endif
    }

    void fileErrors()
    {
        QFETCH(QString, kind);
        QFETCH(FileError, error);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString path;
        // Declared out here so that the socket, and the held file on Windows, outlive the branch
        // that makes them and are still there when the path is read.
        std::unique_ptr<PlatformFiles::BoundSocket> socket;
#ifdef Q_OS_WIN
        std::unique_ptr<PlatformFiles::HeldFile> held;
        // QSKIP leaves the function, so these kinds never reach the branches below that would try
        // to create them.
        if (kind == u"fifo")
            QSKIP(PlatformFiles::NoFifo);
        if (kind == u"socket")
            QSKIP(PlatformFiles::NoSocket);
        if (kind.startsWith(u"/dev/"))
            QSKIP(PlatformFiles::NoDev);
        if (kind == u"loop")
            QSKIP(PlatformFiles::NoLinkLoop);
        if (kind == u"unreadable")
            QSKIP(PlatformFiles::NoUnreadable);
#endif

        if (kind == u"missing") {
            path = dir.filePath(u"нет.txt"_qs);
        } else if (kind == u"missing folder") {
            path = dir.filePath(u"нет/словарь.txt"_qs);
        } else if (kind == u"under a file") {
            // A plain file stands where the path needs a folder, so the name after it leads
            // nowhere.
            WriteFile(dir.filePath(u"file"_qs), Kot);
            path = dir.filePath(u"file/словарь.txt"_qs);
        } else if (kind == u"empty") {
            path = QString();
        } else if (kind == u"directory") {
            path = dir.path();
        } else if (kind == u"fifo") {
            path = dir.filePath(u"fifo"_qs);
            QVERIFY(PlatformFiles::MakeFifo(path));
        } else if (kind == u"socket") {
            path = dir.filePath(u"socket"_qs);
            socket = std::make_unique<PlatformFiles::BoundSocket>(path);
            QVERIFY(socket->IsBound());
        } else if (kind.startsWith(u"/dev/")) {
            path = kind;
#ifdef Q_OS_WIN
        } else if (kind == u"nul") {
            path = u"\\\\.\\NUL"_qs;
        } else if (kind == u"held") {
            path = dir.filePath(u"занят.txt"_qs);
            WriteFile(path, Kot);
            held = std::make_unique<PlatformFiles::HeldFile>(path, false);
            QVERIFY(held->IsHeld());
#endif
        } else if (kind == u"unreadable") {
            if (!PlatformFiles::PermissionsBind())
                QSKIP("root can read any file");
            path = dir.filePath(u"закрыт.txt"_qs);
            WriteFile(path, Kot);
            // The owner keeps the right to write but not to read, so it is the opening for reading
            // that must fail.
            QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        } else if (kind == u"loop") {
            path = dir.filePath(u"петля"_qs);
            // A link that points to itself: following it never arrives at a file.
            QVERIFY(QFile::link(path, path));
        } else if (kind == u"long name") {
            // 300 letters take 600 bytes in UTF-8, more than the 255 that common file systems
            // allow for one name.
            path = dir.filePath(QString(300, u'я'));
        } else {
            // Catches a row added to the table without a branch here. Its path would stay empty,
            // and the read would end as NotFound, which could pass for the expected error.
            QFAIL("unknown kind");
        }

        const DictionaryFile read = ReadDictionaryFile(path);
        QCOMPARE(read.problem, FileProblem::FileAccess);
        QCOMPARE(read.fileError, error);
        // The path comes back just as it was given, the empty one included, so a caller can name
        // the file in its message.
        QCOMPARE(read.path, path);
        QCOMPARE(read.lines.Count(), 0);
        QVERIFY(!ReadDictionaryFile(path).IsValid());
    }
};

QTEST_APPLESS_MAIN(TestDictionaryFile)
#include "test_dictionary_file.moc"
