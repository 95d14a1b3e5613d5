// The reader's formats and readings: every byte, pieces, other readings, where a refusal is.

#include "reader_cases.h"

#include <QTest>

// Feeds byte sequences to the dictionary reader and compares the lines, validity and refusal
// details with expected values. Most tests pair a data method, whose rows fill named columns, with
// a test method that fetches those columns by the same names and types. The same bytes often go in
// twice, once from memory and once through a file in a temporary folder, so that both ways in are
// held to one result. Large inputs are built around DictionaryFileChunkSize to put line ends,
// characters and faults on the boundary between two pieces. The tests share no mutable state, so
// they can run in any order.
class TestReaderFormats : public QObject
{
    Q_OBJECT

private slots:
    // Rows shared by parse() and readFile(). The line rules they pin down: CR LF ends a line, a
    // final CR LF opens no further line, and a last line may lack its CR LF. So "кот CR LF" is one
    // line, "кот CR LF CR LF" is two with the second empty, and empty input is valid with no
    // lines. A refused row expects an empty list, since nothing read before the fault is kept.
    void parse_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QStringList>("lines");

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
        // Windows-1251 keeps these 64 letters in Unicode order, so one offset maps them: 0xC0
        // gives U+0410 and 0xFF gives U+044F. Ё and ё lie outside the run, at 0xA8 and 0xB8, and
        // have a row of their own.
        for (int b = 0xC0; b <= 0xFF; ++b) {
            allCyrillic.append(char(b));
            allCyrillicText.append(QChar(char16_t(0x0410 + b - 0xC0)));
        }
        // Checks the arithmetic of the loop itself, so that a slip there is not mistaken for a
        // reader fault.
        QCOMPARE(allCyrillicText.front(), QChar(u'А'));
        QCOMPARE(allCyrillicText.back(), QChar(u'я'));
        QTest::newRow("all of А–я") << allCyrillic << true << QStringList{allCyrillicText};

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
        // The NUL has to come from a sized QByteArray: appended as a C string literal it would
        // count as the terminator, and the row would hold two plain words run together.
        QTest::newRow("NUL byte") << Kot + QByteArray(1, '\0') + Dom << false << none;
        QTest::newRow("byte 0x98 (undefined)") << Kot + "\x98" << false << none;
        QTest::newRow("UTF-8 byte-order mark") << "\xEF\xBB\xBF" + Kot << false << none;
        // Read as Windows-1251, 0xD0 is a letter but 0xBA after it is not in the accepted
        // alphabet, so the refusal comes at the second byte.
        QTest::newRow("UTF-8 text") << QByteArray("\xD0\xBA\xD0\xBE\xD1\x82") << false << none; // кот
        QTest::newRow("UTF-16LE with byte-order mark")
            << QByteArray("\xFF\xFE\x3A\x04\x3E\x04\x42\x04", 8) << false << none;
        QTest::newRow("UTF-16LE without byte-order mark")
            << QByteArray("\x3A\x04\x3E\x04\x42\x04", 6) << false << none;
        QTest::newRow("UTF-16BE with byte-order mark")
            << QByteArray("\xFE\xFF\x04\x3A\x04\x3E\x04\x42", 8) << false << none;
        // The explicit length 6 keeps the zero bytes. Without it the array would stop at the first
        // one and hold just "c", which is a valid word.
        QTest::newRow("UTF-16LE Latin") << QByteArray("c\0a\0t\0", 6) << false << none;

        // What follows Ctrl-Z holds a digit, a space, an undefined byte and a bad line end, and
        // none of it may cause a refusal. The literal is split after \x1A because a hex escape
        // takes in as many hex digits as follow, so "\x1A12" would be read as one escape.
        QTest::newRow("Ctrl-Z ends the data")
            << Kot + CrLf + Dom + "\x1A" + "12 \x98\n\r-" << true << QStringList{u"кот"_qs, u"дом"_qs};
        QTest::newRow("Ctrl-Z after CR LF") << Kot + CrLf + "\x1A" + Dom << true << QStringList{u"кот"_qs};
        QTest::newRow("Ctrl-Z first") << "\x1A" + Kot + " 1" << true << none;
        QTest::newRow("Ctrl-Z twice") << Kot + "\x1A\x1A" << true << QStringList{u"кот"_qs};
        // The data ends at Ctrl-Z, so the CR before it is left without its LF and is refused; the
        // LF on the other side does not complete the pair.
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
    // Runs the 256 one-byte inputs and sorts them into three outcomes: 0x1A ends the data and
    // gives a valid result with no lines, a byte for which LetterOfByte returns nonzero gives one
    // line holding that letter, and the rest are refused with no lines. CR and LF fall into the
    // last group, as neither is a line end alone.
    void everySingleByte()
    {
        for (int b = 0; b <= 0xFF; ++b) {
            const Parsed parsed = Parse(QByteArray(1, char(b)));
            const char16_t letter = LetterOfByte(uchar(b));
            // Names the failing byte in the message, as the loop has no data row to identify it.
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
    // Builds short inputs from a few pieces and requires Parse to agree with ReferenceParse on
    // both validity and lines. The fixed seed gives the same sequence on each run, so a failure
    // can be repeated; the message shows the input in hex.
    void matchesReferenceOnRandomData()
    {
        // Mostly letters and line breaks, with the odd stray byte: every rule gets exercised.
        static const QByteArray pieces[] = {Kot, Dom, CrLf, CrLf, QByteArray("\r"), QByteArray("\n"),
            QByteArray("\x1A"), QByteArray("1"), QByteArray("\xA8")};
        QRandomGenerator random(7);
        int validCount = 0;
        for (int round = 0; round < 20000; ++round) {
            QByteArray bytes;
            // The upper bound is exclusive, so an input has 0 to 7 pieces and empty input is among
            // the cases.
            const int count = int(random.bounded(0, 8));
            for (int i = 0; i < count; ++i) {
                const quint32 pick = random.bounded(100);
                // Weights the choice: 30% Kot, 20% Dom, 35% CrLf, and the last 15% spread over
                // indexes 3 to 8 by the remainder. A pick of 87 gives 87 % 6 = 3, so index 6, the
                // Ctrl-Z. Adding a piece means changing the 6 too, or the new piece is never
                // picked. A CR piece followed by an LF piece also makes a valid line end.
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
    // Parses a dictionary longer than four pieces from memory and compares it with the lines it
    // was built from.
    void bytesAcrossPieces()
    {
        const BigDictionary &big = MultiChunkDictionary();
        QVERIFY(big.Bytes().size() > 4 * DictionaryFileChunkSize);
        // These three checks guard the test data, not the reader: a line end must be split between
        // the first two pieces, another must close the second piece, and a third must open the
        // fifth. If the dictionary or the piece size changes so that they no longer hold, the test
        // would stop covering those boundaries without failing elsewhere.
        QCOMPARE(big.Bytes().mid(DictionaryFileChunkSize - 1, 2), CrLf);
        QCOMPARE(big.Bytes().mid(2 * DictionaryFileChunkSize - 2, 2), CrLf);
        QCOMPARE(big.Bytes().mid(4 * DictionaryFileChunkSize, 2), CrLf);

        const Parsed parsed = Parse(big.Bytes());
        QVERIFY(parsed.valid);
        QCOMPARE(parsed.lines.size(), big.Lines().size());
        QCOMPARE(parsed.lines, big.Lines());
    }
    // Each row is what follows a CR at the end of a piece. Only a following LF makes it valid. The
    // "CR LF" row is refused because the byte after the first CR is another CR, and with "nothing"
    // the data ends exactly at the boundary.
    void crAtPieceEnd_data()
    {
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<bool>("valid");
        QTest::newRow("LF") << "\n" + Kot << true;
        QTest::newRow("letter") << Kot << false;
        QTest::newRow("digit") << QByteArray("1") << false;
        QTest::newRow("CR LF") << CrLf << false;
        QTest::newRow("Ctrl-Z") << QByteArray("\x1A") << false;
        QTest::newRow("nothing") << QByteArray() << false;
    }
    // The CR is the last byte of the first piece; what the next piece begins with decides.
    void crAtPieceEnd()
    {
        QFETCH(QByteArray, after);
        QFETCH(bool, valid);
        // One byte short of a piece, so the CR added next has offset DictionaryFileChunkSize - 1
        // and the bytes of "after" start the second piece.
        const QByteArray first(DictionaryFileChunkSize - 1, '\xC0'); // А...
        const QByteArray bytes = first + "\r" + after;
        const QStringList lines
            = valid ? QStringList{QString(first.size(), QChar(u'А')), u"кот"_qs} : QStringList();

        const Parsed parsed = Parse(bytes);
        QCOMPARE(parsed.valid, valid);
        QCOMPARE(parsed.lines, lines);

        // The same bytes again through a file, where the state after the CR has to survive from
        // one read piece to the next.
        const TemporaryFolder dir;
        const QString path = dir.File(u"cr.txt"_qs, bytes);
        const Parsed read = Read(path);
        QCOMPARE(read.valid, valid);
        QCOMPARE(read.lines, lines);
    }
    // Tails added to a long valid dictionary: a fault after several good pieces must still refuse
    // the whole, and a Ctrl-Z before the fault must still hide it.
    void faultInTheLastPiece_data()
    {
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<bool>("valid");
        QTest::newRow("digit") << QByteArray("\r\n5") << false;
        QTest::newRow("lone CR at the end") << QByteArray("\r") << false;
        QTest::newRow("lone LF") << QByteArray("\n") << false;
        // Two adjacent literals, joined by the compiler after the escapes are read. Written as
        // one, "\x1A5" would be a single escape with the 5 inside it.
        QTest::newRow("Ctrl-Z before the digit") << QByteArray("\r\n\x1A"
                                                               "5")
                                                 << true;
    }
    void faultInTheLastPiece()
    {
        QFETCH(QByteArray, tail);
        QFETCH(bool, valid);
        const QByteArray bytes = MultiChunkDictionary().Bytes() + tail;
        QCOMPARE(Parse(bytes).valid, valid);

        const TemporaryFolder dir;
        const QString path = dir.File(u"big.txt"_qs, bytes);
        QCOMPARE(ReadDictionaryFile(path).IsValid(), valid);
    }
    // Qt Test finds the rows of a test by its name with _data added, so this forwards to the rows
    // of parse() and the file tests cannot drift from the memory tests.
    void readFile_data() { parse_data(); }
    void readFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QFETCH(QStringList, lines);
        const TemporaryFolder dir;
        // The Cyrillic file name also makes the reader open a path outside ASCII.
        const QString path = dir.File(u"словарь.txt"_qs, bytes);

        const Parsed read = Read(path);
        QCOMPARE(read.valid, valid);
        QCOMPARE(read.lines, lines);
        QCOMPARE(ReadDictionaryFile(path).IsValid(), valid);
    }
    void readMultiChunkFile()
    {
        const BigDictionary &big = MultiChunkDictionary();
        const TemporaryFolder dir;
        const QString path = dir.File(u"big.txt"_qs, big.Bytes());

        const Parsed read = Read(path);
        QVERIFY(read.valid);
        QCOMPARE(read.lines.size(), big.Lines().size());
        QCOMPARE(read.lines, big.Lines());
        QCOMPARE(read.lines, Parse(big.Bytes()).lines);
        QVERIFY(ReadDictionaryFile(path).IsValid());
    }
    // Lines count from 1 and offsets from 0. "previous" is the byte before the refused one, or -1
    // at the start of the data, and "following" begins with the refused byte itself and holds at
    // most 8 bytes.
    void whereTheFileStopsBeingValid_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("line");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("previous");
        QTest::addColumn<QByteArray>("following");
        QTest::newRow("hyphen on line 2")
            << Kot + CrLf + Dom + "-2" << qint64(2) << qint64(8) << int('-') << 0xEC << QByteArray("-2");
        QTest::newRow("first byte") << QByteArray("1") << qint64(1) << qint64(0) << int('1') << -1
                                    << QByteArray("1");
        QTest::newRow("LF alone") << Kot + "\n" + Dom << qint64(1) << qint64(3) << int('\n') << 0xF2
                                  << QByteArray("\n") + Dom;
        QTest::newRow("lone CR") << Kot + CrLf + Kot + "\r" + Dom << qint64(2) << qint64(8) << int('\r')
                                 << 0xF2 << QByteArray("\r") + Dom;
        QTest::newRow("CR at the end")
            << Kot + "\r" << qint64(1) << qint64(3) << int('\r') << 0xF2 << QByteArray("\r");
        // The bytes shown stop at the Ctrl-Z: "following" holds the CR alone, although another
        // byte comes after it.
        QTest::newRow("CR before Ctrl-Z")
            << Kot + "\r\x1a" << qint64(1) << qint64(3) << int('\r') << 0xF2 << QByteArray("\r");
        QTest::newRow("UTF-8 кот") << QByteArray("\xD0\xBA\xD0\xBE\xD1\x82") << qint64(1) << qint64(1) << 0xBA
                                   << 0xD0 << QByteArray("\xBA\xD0\xBE\xD1\x82");
        QTest::newRow("undefined byte 0x98")
            << Dom + "\x98" << qint64(1) << qint64(3) << 0x98 << 0xEC << QByteArray("\x98");
        QTest::newRow("long tail is cut to 8 bytes")
            << QByteArray("\t") + QByteArray(20, 'a') << qint64(1) << qint64(0) << int('\t') << -1
            << QByteArray("\t") + QByteArray(7, 'a');
        // A line end split between two pieces of the file.
        const QByteArray head(DictionaryFileChunkSize - 1, '\xC0');
        QTest::newRow("CR at a piece's end, no LF after it")
            << head + "\r" + Kot << qint64(1) << qint64(DictionaryFileChunkSize - 1) << int('\r') << 0xC0
            << QByteArray("\r") + Kot;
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
        // A refusal keeps no lines, even those that were complete before the fault.
        QCOMPARE(parsed.lines.Count(), 0);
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
        // The two helpers fill the columns that do not apply to their kind of row. The -1 and 0
        // here are placeholders: otherFormats() goes on to the next file before it looks at them
        // when the row is valid.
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
        valid("byte-order mark alone", ByteOrderMark, Utf8Lf, {});
        // The mark is dropped before lines are counted, so a mark alone gives no lines while a
        // mark and an LF give one empty line.
        valid("byte-order mark, empty line", ByteOrderMark + "\n", Utf8Lf, {QString()});
        // The LF readings take CR LF as a line end too, even mixed in one file. The CR LF reading
        // is the strict one and refuses an LF alone, as a row below shows.
        valid("UTF-8, CR LF read with LF", KotUtf8 + CrLf + DomUtf8 + CrLf, Utf8Lf, kotDom);
        valid("UTF-8, CR LF and LF mixed", KotUtf8 + CrLf + DomUtf8 + "\n" + KotUtf8, Utf8Lf,
            {u"кот"_qs, u"дом"_qs, u"кот"_qs});
        valid("UTF-8, CR LF only", KotUtf8 + CrLf + DomUtf8, Utf8CrLf, kotDom);
        valid("UTF-8 Ё, ё and Latin", QByteArray("\xD0\x81\xD1\x91\nCat"), Utf8Lf, {u"Ёё"_qs, u"Cat"_qs});
        valid("UTF-8, Ctrl-Z ends the data", KotUtf8 + "\n\x1A" + "12 \xFF", Utf8Lf, {u"кот"_qs});
        valid("Windows-1251, LF", Kot + "\n" + Dom, Windows1251Lf, kotDom);
        valid("Windows-1251, CR LF and LF mixed", Kot + CrLf + Dom + "\n", Windows1251Lf, kotDom);

        refused("UTF-8 digit", KotUtf8 + "\n" + "2", Utf8Lf, 7, '2');
        // A character that decodes but is not accepted is refused at its first byte: KotUtf8 takes
        // offsets 0 to 5, and 0xC3 0xA9 at offset 6 decodes to U+00E9.
        refused("UTF-8 é", KotUtf8 + "\xC3\xA9", Utf8Lf, 6, 0xE9);
        refused("UTF-8 ї, a Cyrillic non-letter", QByteArray("\xD1\x97"), Utf8Lf, 0, 0x457);
        refused("UTF-8 dash", KotUtf8 + "\xE2\x80\x94", Utf8Lf, 6, 0x2014);
        // Only a mark at the very start is skipped; later it is a character like others, U+FEFF,
        // and is refused.
        refused("byte-order mark after the start", KotUtf8 + "\n" + ByteOrderMark, Utf8Lf, 7, 0xFEFF);
        refused("invalid byte", KotUtf8 + "\xFF", Utf8Lf, 6, -1);
        refused("lone continuation byte", KotUtf8 + "\xBA", Utf8Lf, 6, -1);
        refused("sequence cut by the end", KotUtf8 + "\xD0", Utf8Lf, 6, -1);
        refused("sequence cut by a line end", KotUtf8 + "\xD0\n", Utf8Lf, 6, -1);
        refused("sequence cut by Ctrl-Z", KotUtf8 + "\xD0\x1A", Utf8Lf, 6, -1);
        refused("overlong NUL", QByteArray("\xC0\x80"), Utf8Lf, 0, -1);
        // Three bytes that would decode to U+043A, the letter к, which has a two-byte form. UTF-8
        // forbids the longer form, so no character is reported even though the letter itself is
        // accepted.
        refused("overlong letter", QByteArray("\xE0\x90\xBA"), Utf8Lf, 0, -1);
        refused("surrogate", QByteArray("\xED\xA0\x80"), Utf8Lf, 0, -1);
        refused("above U+10FFFF", QByteArray("\xF4\x90\x80\x80"), Utf8Lf, 0, -1);
        refused("lone CR in UTF-8", KotUtf8 + "\r" + DomUtf8, Utf8Lf, 6, '\r');
        refused("CR CR LF", KotUtf8 + "\r\r\n", Utf8Lf, 6, '\r');
        refused("CR at the very end", KotUtf8 + "\r", Utf8Lf, 6, '\r');
        refused("LF alone with CR LF lines", KotUtf8 + "\n" + DomUtf8, Utf8CrLf, 6, '\n');
        // 0xEA would begin a three-byte sequence, but 0xEE after it is no continuation byte, so
        // the refusal is at offset 0 with no character.
        refused("Windows-1251 read as UTF-8", Kot + "\n", Utf8Lf, 0, -1);
        // In Windows-1251 the mark's first byte, 0xEF, is a letter and passes; the second, 0xBB,
        // is the quotation mark » and is refused at offset 1.
        refused("Windows-1251 byte-order mark", ByteOrderMark + Kot, Windows1251Lf, 1, 0xBB);
        refused("Windows-1251 lone CR", Kot + "\r" + Dom, Windows1251Lf, 3, '\r');
        refused("Windows-1251 digit", Kot + "\n5", Windows1251Lf, 4, '5');
        refused("Windows-1251 undefined byte", Kot + "\x98", Windows1251Lf, 3, -1);

        // The line ends and characters split between two pieces of the file.
        const QByteArray head(DictionaryFileChunkSize - 1, 'a');
        const QString headText(head.size(), u'a');
        // The head leaves one byte free in the first piece, so the lead byte 0xD0 of к ends that
        // piece and 0xBA opens the next.
        valid("letter across pieces", head + KotUtf8 + "\n", Utf8Lf, {headText + u"кот"_qs});
        valid("CR | LF across pieces", head + CrLf + DomUtf8, Utf8Lf, {headText, u"дом"_qs});
        valid("Windows-1251 CR | LF", head + CrLf + Dom, Windows1251Lf, {headText, u"дом"_qs});
        refused("lone CR at a piece's end", head + "\r" + DomUtf8, Utf8Lf, head.size(), '\r');
        // Shortened by one more byte, so 0xE2 and 0x80 end the first piece and 0x94 starts the
        // second. The offset is still that of the lead byte, in the piece already passed.
        refused("dash across pieces", head.left(head.size() - 1) + "\xE2\x80\x94", Utf8Lf, head.size() - 1,
            0x2014);
        // The "a" is a separate literal because it is a hex digit and would otherwise join the
        // escape. It is no continuation byte, so the fault is reported at the lead byte in the
        // earlier piece.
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
        const TemporaryFolder dir;
        const QString path = dir.File(u"словарь.txt"_qs, bytes);

        // Both results must match in full, so the details of a refusal may not depend on whether
        // the bytes came from a file or from memory.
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
            // "byte" is the raw byte at the offset, whatever the reading makes of it, while
            // "character" is compared only when the bytes there decode to one.
            QCOMPARE(int(file.invalid.byte), int(uchar(bytes[offset])));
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
        QTest::newRow("UTF-8, CR LF then LF") << KotUtf8 + CrLf + DomUtf8 + "\n" << true << false;
        QTest::newRow("UTF-8, one line") << KotUtf8 << true << false;
        QTest::newRow("UTF-8, the LF far on")
            << KotUtf8 + QByteArray(100000, 'a') + "\n" + DomUtf8 << true << true;
        // The first line is 0xD0 0xB8, two letters in Windows-1251 as well, so the ordinary
        // reading gets past it and stops at the LF. The file must still be recognised as UTF-8,
        // not merely as Windows-1251 with LF lines.
        QTest::newRow("UTF-8, a word of letters Windows-1251 reads too, LF")
            << QByteArray("\xD0\xB8\n") + KotUtf8 << true << true; // и
        QTest::newRow("byte-order mark, Latin, CR LF") << ByteOrderMark + "cat\r\n" << true << false;
        QTest::newRow("byte-order mark, Latin, LF") << ByteOrderMark + "cat\ndog" << true << true;
        QTest::newRow("Windows-1251, LF") << Kot + "\n" + Dom << false << true;
        QTest::newRow("Latin, LF") << QByteArray("cat\ndog") << false << true;
        QTest::newRow("Windows-1251 digit") << Kot + CrLf + "1" << false << false;
        QTest::newRow("Windows-1251 lone CR") << Kot + "\r" + Dom << false << false;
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
        const TemporaryFolder dir;
        const QString path = dir.File(u"словарь.txt"_qs, bytes);
        const DictionaryFile refused = ReadDictionaryFile(path);
        const RefusalReading reading = refused.refusal;
        QCOMPARE(reading.utf8, utf8);
        QCOMPARE(reading.lfLines, lfLines);
        QCOMPARE(reading.Explained(), utf8 || lfLines);
        if (!reading.Explained())
            return;
        // The offered reading loads the file, or refuses it with no further question.
        QCOMPARE(reading.Format(), (TextFormat{utf8, true}));
        const DictionaryFile again = ReadDictionaryFile(path, {}, reading.Format());
        // Guards against a chain of offers: if the second reading fails too, its refusal must
        // explain nothing more.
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
        // One repeat is 6 + 1 + 6 + 1 = 14 bytes and two lines. The integer division gives 599186
        // repeats, so 8388604 bytes and 1198372 lines.
        const QByteArray lines = (KotUtf8 + "\n" + DomUtf8 + "\n").repeated(8 * 1024 * 1024 / 14);
        WriteFile(path, lines + tail);
        std::vector<double> reports;
        // Returning true lets the read go on; the fractions are kept to check their number and
        // order afterwards.
        const DictionaryFile refused = ReadDictionaryFile(path, [&](double fraction) {
            reports.push_back(fraction);
            return true;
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
        QVERIFY(std::is_sorted(reports.begin(), reports.end()));
        QVERIFY(reports.back() > 0);

        int calls = 0;
        // The callback returns true twice and false on its third call. The count must then be
        // exactly 3, which shows that nothing more is reported after the stop.
        const DictionaryFile stopped = ReadDictionaryFile(path, [&](double) { return ++calls < 3; });
        QCOMPARE(stopped.problem, FileProblem::Cancelled);
        QCOMPARE(calls, 3);
    }

    // A refusal in another reading is explained no further.
    void noQuestionAfterAnotherReading()
    {
        const TemporaryFolder dir;
        const QString path = dir.File(u"словарь.txt"_qs, KotUtf8 + "\n2");
        const DictionaryFile refused = ReadDictionaryFile(path, {}, Utf8Lf);
        QCOMPARE(refused.problem, FileProblem::InvalidText);
        QVERIFY(!refused.refusal.Explained());
        QVERIFY(!refused.refusal.looksUtf8);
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
    // Overwrites bytes of a valid text with each spoiler at each place and compares the result
    // with ParserRefusal, field by field. The expected values come from the parser and not from a
    // table, as the same spoiler may be legal in one reading and refused in another.
    void refusedWhereTheParserRefuses()
    {
        QFETCH(TextFormat, format);
        // The first two pieces and a little more, up to a line's end.
        const QByteArray &whole = MultiChunkDictionary().Bytes();
        // Cuts just after a CR LF, so the text ends with a complete line, and only then converts
        // it. The places below are therefore offsets into the converted bytes, where UTF-8 letters
        // take two bytes.
        const QByteArray clean
            = InFormat(whole.left(whole.indexOf(CrLf, 2 * DictionaryFileChunkSize + 1000) + 2), format);
        // The unspoiled text must be valid, or the refusals below could come from the text and not
        // from the spoiler.
        QVERIFY(ParseDictionaryBytes(clean, format).IsValid());
        const QList<QByteArray> spoilers
            = {"7", " ", "\r", "\n", "\r\r\n", "\n\r", "\x98", "\xBA", "\xD0", "\xD0\x41", "\xD1\x92",
                "\xD0\x80", "\xE0\xB8\x81", "\xEF\xBB\xBF", QByteArray(1, '\0'), "\xA8", "\xD0\x81"};
        const qsizetype piece = DictionaryFileChunkSize;
        QList<qsizetype> places = {0, 1, 62, 63, 64, 65, piece - 9, piece - 2, piece - 1, piece, piece + 1,
            2 * piece - 1, clean.size() - 2, clean.size() - 1};
        QRandomGenerator random(2601);
        for (int i = 0; i < 4; ++i)
            places.append(qsizetype(random.bounded(quint64(clean.size()))));
        int refused = 0;
        for (const QByteArray &spoiler : spoilers) {
            for (const qsizetype at : places) {
                QByteArray bytes = clean;
                // Replaces as many bytes as the spoiler has, so what follows keeps its offset. At
                // the last bytes a longer spoiler runs past the old end and the text grows.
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
        // There are 17 spoilers at 18 places, 306 cases for each format. More than 200 must end in
        // a refusal, or the comparisons above would have been skipped too often to mean much.
        QVERIFY(refused > 200);
    }
};

// Runs the tests without creating an application object. The .moc file included below holds the
// meta-object code for the Q_OBJECT class defined in this .cpp, so it has to come after the class.
QTEST_APPLESS_MAIN(TestReaderFormats)
#include "test_reader_formats.moc"
