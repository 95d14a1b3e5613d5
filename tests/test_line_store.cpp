#include "line_bits.h"
#include "line_store.h"
#include "store_lines.h"

#include <QRandomGenerator>
#include <QTest>

#include <QSet>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <vector>

class TestLineStore : public QObject
{
    Q_OBJECT

private slots:
    // Lines whose hashes are all equal, as if a file had been made against the hash: grouping
    // still marks the first of every class, in about n log n comparisons of text, and a stop
    // is seen within one step of work.
    void groupingWithEveryHashEqual_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("distinct"); // words to draw from: few give many repeats
        QTest::newRow("all different") << 20000 << 0;
        QTest::newRow("many repeats") << 20000 << 300;
        QTest::newRow("one word") << 20000 << 1;
    }

    void groupingWithEveryHashEqual()
    {
        QFETCH(int, count);
        QFETCH(int, distinct);
        QRandomGenerator random(11);
        QStringList words;
        for (int i = 0; i < (distinct > 0 ? distinct : count); ++i)
            words.append(QString::number(i, 36) + RandomWord(random));
        QStringList lines;
        for (int i = 0; i < count; ++i) {
            QString word = distinct > 0 ? words[random.bounded(distinct)] : words[i];
            lines.append(random.bounded(2) ? word.toUpper() : word);
        }
        const auto build = [&] {
            qsizetype units = 0;
            for (const QString &line : lines)
                units += line.size();
            auto builder = std::make_unique<LineStoreBuilder>();
            builder->Reserve({{lines.size(), units}}, 0);
            LineWriter &writer = builder->Writer(0);
            for (const QString &line : lines) {
                std::copy(line.begin(), line.end(), writer.Room(0, line.size()));
                LineSignature signature = SignatureOf(line);
                signature.hash = 0x5eed;
                writer.EndLine(line.size(), signature);
            }
            return builder;
        };

        GroupingCounts counts;
        std::optional<LineStore> store = build()->Finish({}, &counts);
        QVERIFY(store);
        QSet<QString> seen;
        for (qsizetype i = 0; i < store->Count(); ++i) {
            const QString folded = store->Line(i).toString().toCaseFolded();
            const bool first = !seen.contains(folded);
            seen.insert(folded);
            QCOMPARE(bool(store->Signature(i).flags & LineSignature::FirstOfClass), first);
        }
        const double bound = 3.0 * count * std::log2(double(count));
        QVERIFY2(double(counts.comparisons) <= bound, qPrintable(QString::number(counts.comparisons)));

        // Stopped at the first question once text is being compared.
        GroupingCounts stopped;
        qint64 atStop = -1;
        qint64 asked = 0;
        qint64 longestGap = 0;
        qint64 lastAsked = 0;
        const std::optional<LineStore> none = build()->Finish(
            [&](double) {
                ++asked;
                longestGap = std::max(longestGap, stopped.comparisons - lastAsked);
                lastAsked = stopped.comparisons;
                if (stopped.comparisons > counts.comparisons / 2 && atStop < 0)
                    atStop = stopped.comparisons;
                return atStop < 0;
            },
            &stopped);
        if (counts.comparisons > 40000) {
            QVERIFY(!none);
            QVERIFY(atStop > 0);
            QVERIFY(stopped.comparisons - atStop <= 1);
            QVERIFY2(longestGap <= 20000, qPrintable(QString::number(longestGap)));
        }
        QVERIFY(asked > 0);
    }

    // A store holds up to LineStoreMaxUnits letters, whatever room a writer may ask for beyond
    // its part: that room is never addressed. Sized in address space only: the sizing is
    // stopped before it faults a page in, and the text is left as it was allocated.
    void sizedUpToTheLetterLimit_data()
    {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<bool>("fits");
        QTest::newRow("a hundred below the limit") << LineStoreMaxUnits - 100 << true;
        QTest::newRow("at the limit") << LineStoreMaxUnits << true;
        QTest::newRow("one more") << LineStoreMaxUnits + 1 << false;
    }

    void sizedUpToTheLetterLimit()
    {
        QFETCH(qint64, units);
        QFETCH(bool, fits);
        constexpr qsizetype slack = 256 * 1024 + 8; // a reader's piece and a little
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer marks every byte of so large a block");
#endif
        if (fits) {
            // The system must hand out that much address space for the store to be sized at all.
            void *room = std::malloc(size_t(units + slack) * sizeof(QChar) + (size_t(1) << 20));
            if (!room)
                QSKIP("this system gives no single block of 8 GiB of address space");
            std::free(room);
        }
        LineStoreBuilder builder;
        bool threw = false;
        bool sized = true;
        try {
            sized = builder.Reserve({{1, qsizetype(units)}}, slack, [] { return false; });
        } catch (const std::bad_alloc &) {
            threw = true;
        }
        QCOMPARE(threw, !fits);
        Q_UNUSED(sized); // stopped before faulting the text in, where the platform faults it in
    }

    void garbageStaysBelowHalf()
    {
        QStringList lines;
        for (int i = 0; i < 1000; ++i)
            lines.append(u"слово"_qs + QString(i % 7, u'я'));
        LineStore store = LineStore::FromLines(lines);
        for (int i = 0; i < 900; ++i) {
            store.Remove(0);
            lines.removeFirst();
            QVERIFY(GarbageUnits(store) * 2 <= store.TextUnits());
        }
        QCOMPARE(LinesOf(store), lines);
    }

    void bitsAgreeWithAPlainVector()
    {
        QRandomGenerator random(7);
        for (int round = 0; round < 200; ++round) {
            const qsizetype size = random.bounded(300);
            LineBits bits(size);
            std::vector<bool> plain(size_t(size), false);
            for (int i = random.bounded(40); i > 0 && size > 0; --i) {
                const qsizetype at = random.bounded(int(size));
                bits.Set(at);
                plain[size_t(at)] = true;
            }
            for (int removals = random.bounded(5); removals > 0 && !plain.empty(); --removals) {
                const qsizetype at = random.bounded(int(plain.size()));
                bits.Remove(at);
                plain.erase(plain.begin() + at);
            }
            const qsizetype n = qsizetype(plain.size());
            QCOMPARE(bits.Size(), n);
            QCOMPARE(bits.Count(), qsizetype(std::count(plain.begin(), plain.end(), true)));
            for (qsizetype i = 0; i < n; ++i) {
                QCOMPARE(bits.Test(i), bool(plain[size_t(i)]));
                qsizetype next = i;
                while (next < n && !plain[size_t(next)])
                    ++next;
                QCOMPARE(bits.Next(i), next < n ? next : -1);
                qsizetype previous = i;
                while (previous >= 0 && !plain[size_t(previous)])
                    --previous;
                QCOMPARE(bits.Previous(i), previous);
                QCOMPARE(bits.Rank(i), qsizetype(std::count(plain.begin(), plain.begin() + i, true)));
            }
            QCOMPARE(bits.Next(n), -1);
            const qsizetype kept = n / 2;
            bits.Resize(kept);
            QCOMPARE(bits.Count(), qsizetype(std::count(plain.begin(), plain.begin() + kept, true)));
            bits.Resize(n);
            for (qsizetype i = kept; i < n; ++i)
                QVERIFY(!bits.Test(i));
        }
    }
};

QTEST_APPLESS_MAIN(TestLineStore)
#include "test_line_store.moc"
