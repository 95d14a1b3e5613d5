#include "core/dictionary_parser.h"
#include "core/windows1251.h"
#include "core/words.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

#include <optional>

namespace {

QString Hex(int byte)
{
    // Upper-casing and padding apply to the digits alone, so the prefix keeps its small x: 10
    // gives 0x0A.
    return u"0x"_qs + QString::number(byte, 16).toUpper().rightJustified(2, u'0');
}

} // namespace

class TestWindows1251 : public QObject
{
    Q_OBJECT

private slots:
    // Qt's codec, where it has one (not on Windows without ICU), is the yardstick: the same
    // character for every byte, but for 0x98, which the code page leaves undefined and Qt
    // passes through as a control character.
    void decodesAsQtsCodec_data()
    {
        QTest::addColumn<int>("byte");
        for (int b = 0; b < 256; ++b)
            QTest::newRow(qPrintable(Hex(b))) << b;
    }

    void decodesAsQtsCodec()
    {
        QFETCH(int, byte);
        QStringDecoder decoder("windows-1251");
        if (!decoder.isValid())
            QSKIP("this Qt has no Windows-1251 codec to compare with (it is built without ICU)");
        // The view only points at `in`, so the byte has to live until the conversion to QString
        // has run.
        const char in = char(byte);
        const QString qts = decoder(QByteArrayView(&in, 1));
        QVERIFY(!decoder.hasError());
        QCOMPARE(qts.size(), 1);
        const std::optional<char16_t> ours = DecodeWindows1251(uchar(byte));
        if (byte == 0x98) {
            // The return matters: `ours` is empty here, and the comparison below dereferences it.
            QVERIFY(!ours);
            QCOMPARE(qts[0].unicode(), u'\u0098');
            return;
        }
        QVERIFY(ours);
        QCOMPARE(QString(QChar(*ours)), qts);
    }

    // Every character of the table encodes back to its byte, as Qt's codec encodes it too.
    void encodesEveryCharacterBack()
    {
        QStringEncoder qts("windows-1251");
        int upperHalf = 0;
        QString all;
        QByteArray allBytes;
        for (int b = 0; b < 256; ++b) {
            const std::optional<char16_t> unit = DecodeWindows1251(uchar(b));
            if (!unit)
                continue;
            // Adds one for each defined byte from 0x80 up: 128 of them less 0x98 gives the 127
            // checked below.
            upperHalf += b >= 0x80;
            all += QChar(*unit);
            allBytes += char(b);
            const std::optional<uchar> back = EncodeWindows1251(*unit);
            QVERIFY2(back, qPrintable(Hex(b)));
            QCOMPARE(int(*back), b);
            if (qts.isValid())
                QCOMPARE(qts.encode(QString(QChar(*unit))), QByteArray(1, char(b)));
        }
        QCOMPARE(upperHalf, 127);
        // The leading x shows that appending keeps what the array already held.
        QByteArray appended("x");
        QVERIFY(AppendWindows1251(all, appended));
        QCOMPARE(appended, "x" + allBytes);
    }

    void refusesWhatItLacks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("U+0098, the byte left undefined") << QString(QChar(char16_t(0x98)));
        QTest::newRow("Latin À") << u"À"_qs;
        QTest::newRow("ruble sign") << u"₽"_qs;
        QTest::newRow("Greek α") << u"α"_qs;
        QTest::newRow("noncharacter U+FFFF") << QString(QChar(char16_t(0xFFFF)));
        QTest::newRow("lone high surrogate") << QString(QChar(char16_t(0xD800)));
        QTest::newRow("lone low surrogate") << QString(QChar(char16_t(0xDC00)));
        QTest::newRow("a pair, outside the BMP") << u"😀"_qs;
    }

    void refusesWhatItLacks()
    {
        QFETCH(QString, text);
        // Goes unit by unit, so a surrogate pair must be refused in each of its halves.
        for (const QChar c : text)
            QVERIFY(!EncodeWindows1251(c.unicode()));
        // The refused text sits between encodable letters, so a failure that left the first word
        // appended would show up. The array is only compared with its own earlier copy, so the
        // encoding of this literal does not matter.
        QByteArray bytes("кот");
        const QByteArray before = bytes;
        QVERIFY(!AppendWindows1251(u"кот"_qs + text + u"ток"_qs, bytes));
        QCOMPARE(bytes, before);
    }

    // One statement of which bytes are letters, Windows1251 and IsWordLetter, and every way the
    // reader tells one held to it: its tables, the first pass's quick step and the second
    // pass's copy of a run of letters, sixteen bytes of each byte at a time.
    void everyLetterPathAgreesWithTheTable()
    {
        for (int b = 0; b < 256; ++b) {
            const std::optional<char16_t> unit = DecodeWindows1251(uchar(b));
            const bool letter = unit && IsWordLetter(QChar(*unit));
            const QByteArray run(16, char(b));
            const QByteArray where = Hex(b).toLatin1();
            QVERIFY2(LetterPaths::TableTakes(run, false) == letter, where.constData());
            QVERIFY2(LetterPaths::QuickStepTakes(run, false).value_or(letter) == letter, where.constData());
            QVERIFY2(LetterPaths::CopyTakes(run).value_or(letter) == letter, where.constData());
        }
    }

    // The same for UTF-8: each ASCII byte, and each two-byte sequence of leads D0 and D1, where
    // every Russian letter is, against Qt's own decoding.
    void everyUtf8LetterPathAgreesWithQt()
    {
        for (int b = 0; b < 0x80; ++b) {
            const QByteArray run(16, char(b));
            const bool letter = IsWordLetter(QChar(b));
            const QByteArray where = Hex(b).toLatin1();
            QVERIFY2(LetterPaths::TableTakes(run, true) == letter, where.constData());
            QVERIFY2(LetterPaths::QuickStepTakes(run, true).value_or(letter) == letter, where.constData());
        }
        for (const char lead : {'\xD0', '\xD1'}) {
            for (int b = 0x80; b < 0xC0; ++b) {
                QByteArray pairs;
                for (int k = 0; k < 8; ++k)
                    pairs.append(lead).append(char(b));
                const QString decoded = QString::fromUtf8(pairs.first(2));
                const bool letter = decoded.size() == 1 && IsWordLetter(decoded[0]);
                const QByteArray where = (Hex(uchar(lead)) + u' ' + Hex(b)).toLatin1();
                QVERIFY2(LetterPaths::TableTakes(pairs, true) == letter, where.constData());
                QVERIFY2(
                    LetterPaths::QuickStepTakes(pairs, true).value_or(letter) == letter, where.constData());
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestWindows1251)
#include "test_windows1251.moc"
