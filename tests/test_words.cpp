/*
 * Tests the rules for letters, typed characters, word comparison, case folding and the one-byte
 * text code. The letter, folding and code tests walk all 65536 UTF-16 units, all 256 bytes or
 * both, against an independent source: a hand-built set, Qt's folding or the Windows-1251
 * functions. Typing and comparison use tables of chosen rows. Words are compared as strings first
 * and then as bytes, so both forms must give one order.
 */
#include "core/line_view.h"
#include "core/narrow_code.h"
#include "core/windows1251.h"
#include "core/words.h"

#include <QSet>

#include <QTest>
#include <optional>

// Qt Test runs the private slots; one ending in _data supplies the rows for the slot named without
// that ending.
class TestWords : public QObject
{
    Q_OBJECT

private slots:
    void letterSetIsExactlyTheAlphabet()
    {
        QSet<char16_t> expected;
        for (char16_t u = 0x0410; u <= 0x044F; ++u)
            expected.insert(u);
        expected.insert(0x0401);
        expected.insert(0x0451);
        for (char16_t u = 'A'; u <= 'Z'; ++u)
            expected.insert(u);
        for (char16_t u = 'a'; u <= 'z'; ++u)
            expected.insert(u);
        // 64 Cyrillic letters from U+0410 to U+044F, Ё and ё outside that range, and two Latin
        // sets of 26: 64 + 2 + 52 = 118.
        QCOMPARE(expected.size(), 118);

        int letters = 0;
        // The counter is an int because a char16_t would wrap from 0xFFFF to 0 and the loop would
        // not end.
        for (int u = 0; u <= 0xFFFF; ++u) {
            const bool isLetter = IsWordLetter(QChar(char16_t(u)));
            if (isLetter != expected.contains(char16_t(u)))
                QFAIL(qPrintable(QStringLiteral("wrong answer for U+%1").arg(u, 4, 16, QLatin1Char('0'))));
            letters += isLetter;
        }
        QCOMPARE(letters, 118);
    }

    void typedCharFilter_data()
    {
        QTest::addColumn<QChar>("typed");
        QTest::addColumn<QChar>("kept");
        const QChar dropped(char16_t(0));
        QTest::newRow("Cyrillic capital Ё") << QChar(u'Ё') << QChar(u'Ё');
        QTest::newRow("Cyrillic small ж") << QChar(u'ж') << QChar(u'ж');
        QTest::newRow("Latin Q") << QChar(u'Q') << QChar(u'Q');
        // Backspace is no letter, yet the filter has to let it through; the other control
        // characters tested, 3, 13 and 22, are dropped.
        QTest::newRow("Backspace") << QChar(char16_t(8)) << QChar(char16_t(8));
        QTest::newRow("digit 2") << QChar(u'2') << dropped;
        QTest::newRow("space") << QChar(u' ') << dropped;
        QTest::newRow("hyphen") << QChar(u'-') << dropped;
        QTest::newRow("Enter") << QChar(u'\r') << dropped;
        QTest::newRow("Ctrl+C") << QChar(char16_t(3)) << dropped;
        QTest::newRow("Ctrl+V") << QChar(char16_t(0x16)) << dropped;
        QTest::newRow("Ukrainian і") << QChar(u'і') << dropped;
        QTest::newRow("Latin é") << QChar(u'é') << dropped;
        QTest::newRow("apostrophe") << QChar(u'\'') << dropped;
    }

    void typedCharFilter()
    {
        QFETCH(QChar, typed);
        QFETCH(QChar, kept);
        QCOMPARE(FilterTypedChar(typed), kept);
    }

    void compareWords_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        QTest::newRow("case ignored") << u"Дом"_qs << u"дом"_qs << 0;
        QTest::newRow("Ё equals ё") << u"ЁЖ"_qs << u"ёж"_qs << 0;
        QTest::newRow("Latin case ignored") << u"Cat"_qs << u"cAT"_qs << 0;
        QTest::newRow("prefix is less") << u"дом"_qs << u"ДОМА"_qs << -1;
        QTest::newRow("е before ё") << u"ель"_qs << u"ёль"_qs << -1;
        // The letters look alike, but U+0430 is above U+0061, so the Cyrillic one is the greater.
        QTest::newRow("Cyrillic а is not Latin a") << u"а"_qs << u"a"_qs << 1;
        QTest::newRow("empty is least") << QString() << u"а"_qs << -1;
        QTest::newRow("both empty") << QString() << QString() << 0;
        QTest::newRow("alphabetical") << u"кот"_qs << u"КИТ"_qs << 1;
    }

    void compareWords()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        // The rows fix only the sign of a result, not its size: 5 gives 1 - 0 = 1, and -5 gives 0
        // - 1 = -1.
        const auto signOf = [](int v) { return (v > 0) - (v < 0); };
        QCOMPARE(signOf(CompareWords(a, b)), sign);
        QCOMPARE(signOf(CompareWords(b, a)), -sign);
        // The same for the words as the store keeps them, a byte a letter.
        QByteArray narrowA(a.size(), Qt::Uninitialized);
        QByteArray narrowB(b.size(), Qt::Uninitialized);
        // A failed encoding ends the row here, before the uninitialized bytes could be compared.
        QVERIFY(EncodeNarrow(a, narrowA.data()) && EncodeNarrow(b, narrowB.data()));
        const LineView lineA = LineView::Narrow(narrowA.constData(), narrowA.size());
        const LineView lineB = LineView::Narrow(narrowB.constData(), narrowB.size());
        QCOMPARE(signOf(CompareWords(lineA, lineB)), sign);
        // A byte line against a UTF-16 one, in either position, must give the same order as two of
        // a kind.
        QCOMPARE(signOf(CompareWords(lineA, LineView(b))), sign);
        QCOMPARE(signOf(CompareWords(LineView(a), lineB)), sign);
    }

    // The alphabet folds without a call to Qt, and must fold exactly as Qt does: every letter,
    // the units around each of its ranges, and every other unit, which Qt folds itself.
    void foldAgreesWithQt()
    {
        for (int u = 0; u <= 0xFFFF; ++u) {
            if (FoldUnit(char16_t(u)) != QChar::toCaseFolded(char16_t(u)))
                QFAIL(qPrintable(QStringLiteral("U+%1 folds differently").arg(u, 4, 16, QLatin1Char('0'))));
        }
        // The store's table of the code page's characters, folded.
        for (int b = 0; b < 256; ++b) {
            // The byte without a character is taken too: its folded entry must be the fold of
            // whatever unit the table holds for it.
            const char16_t unit = Narrow().Unit(uchar(b));
            QCOMPARE(Narrow().Folded(uchar(b)), QChar::toCaseFolded(unit));
        }
    }

    // Every character of Windows-1251 has its byte in the store and back; nothing else has one.
    void narrowCodeIsWindows1251()
    {
        int bytes = 0;
        for (int b = 0; b < 256; ++b) {
            const std::optional<char16_t> unit = DecodeWindows1251(uchar(b));
            QCOMPARE(bool(unit), b != NarrowCode::NoCharacter);
            if (!unit)
                continue;
            QCOMPARE(Narrow().Unit(uchar(b)), *unit);
            QCOMPARE(Narrow().Byte(*unit), b);
            ++bytes;
        }
        QCOMPARE(bytes, 255);
        for (int u = 0; u <= 0xFFFF; ++u) {
            const std::optional<uchar> byte = EncodeWindows1251(char16_t(u));
            // Byte gives an int, so that -1 can mean no byte beside the codes 0 to 255.
            QCOMPARE(Narrow().Byte(char16_t(u)), byte ? int(*byte) : -1);
        }
    }
};

QTEST_APPLESS_MAIN(TestWords)
#include "test_words.moc"
