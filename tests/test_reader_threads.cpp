// The reader's threads and its cancels: the same store and the same refusal on any number of threads, a
// cancel at every question.

#include "reader_cases.h"

#include "core/platform/large_buffer.h"

#include <QTest>

#include <memory>

class TestReaderThreads : public QObject
{
    Q_OBJECT

private slots:
    void readingCanBeCancelled()
    {
        const TemporaryFolder dir;
        const QString path = dir.File(u"big.txt"_qs, MultiChunkDictionary().Bytes());
        double last = -1;
        int calls = 0;
        const DictionaryFile read = ReadDictionaryFile(path, [&](double fraction) {
            last = fraction;
            ++calls;
            return fraction < 0.5;
        });
        QCOMPARE(read.problem, FileProblem::Cancelled);
        QCOMPARE(read.lines.Count(), 0);
        QVERIFY(last >= 0.5);
        QVERIFY(last < 1);

        // The last step, grouping equal lines, stops too.
        const DictionaryFile late = ReadDictionaryFile(path, [&](double fraction) { return fraction < 1; });
        QCOMPARE(late.problem, FileProblem::Cancelled);
        QCOMPARE(late.lines.Count(), 0);

        // Reported to the end when nothing stops it.
        double before = 0;
        bool back = false;
        const DictionaryFile whole = ReadDictionaryFile(path, [&](double fraction) {
            back = back || fraction < before;
            before = last = fraction;
            return true;
        });
        QVERIFY(whole.IsValid());
        QCOMPARE(last, 1.0);
        QVERIFY(!back);
    }
    // Every time the reader asks whether to go on, in every step (counting, sizing the store,
    // reading, grouping, checking), a no stops it at once: no further question, and no dictionary.
    void cancelAtEveryQuestion_data()
    {
        QTest::addColumn<int>("threads");
        QTest::newRow("one thread") << 1;
        QTest::newRow("two threads") << 2;
    }
    void cancelAtEveryQuestion()
    {
        QFETCH(int, threads);
        const TemporaryFolder dir;
        const QString path = dir.File(u"big.txt"_qs, MultiChunkDictionary().Bytes());
        ReadOptions options;
        options.threads = threads;
        int questions = 0;
        ReadStep current = ReadStep::Counting;
        options.stepStarted = [&](ReadStep step) { current = step; };
        QSet<int> steps; // counting, sizing, reading, grouping, checking
        QVERIFY(ReadDictionaryFile(
            path,
            [&](double) {
                ++questions;
                steps.insert(int(current));
                return true;
            },
            options)
                    .IsValid());
        QVERIFY(questions > 10);
        QCOMPARE(steps, (QSet<int>{0, 1, 2, 3, 4}));
        for (int stopAt = 0; stopAt < questions; ++stopAt) {
            int asked = 0;
            const DictionaryFile read = ReadDictionaryFile(
                path, [&](double) { return asked++ < stopAt; }, options);
            // Threads waiting for each other ask a varying number of times.
            if (asked <= stopAt) {
                QVERIFY(threads > 1 && read.IsValid());
                continue;
            }
            QCOMPARE(read.problem, FileProblem::Cancelled);
            QCOMPARE(read.lines.Count(), 0);
            QCOMPARE(asked, stopAt + 1);
        }
    }
    // Fresh memory split over threads: the asking thread is told how far all of them are, never
    // less than before, and a no at any question stops it with no question after.
    void preparingFreshMemoryStopsWhenTold_data()
    {
        QTest::addColumn<int>("stopAt"); // -1: never
        QTest::newRow("never stopped") << -1;
        QTest::newRow("at the first question") << 0;
        QTest::newRow("at the third") << 2;
    }
    void preparingFreshMemoryStopsWhenTold()
    {
        QFETCH(int, stopAt);
#if defined(SLOVAR_PORTABLE_PLATFORM)
        QSKIP("the portable buffers are left as they are");
#endif
        const size_t size = size_t(96) << 20; // enough for three threads
        const std::unique_ptr<char[]> memory(new char[size]);
        std::vector<double> told;
        const bool done = PrepareLargeBuffers({LargeBuffer{memory.get(), size, size}}, 4, [&](double fraction) {
            told.push_back(fraction);
            return stopAt < 0 || int(told.size()) <= stopAt;
        });
        QCOMPARE(done, stopAt < 0);
        QVERIFY(!told.empty());
        if (stopAt >= 0)
            QCOMPARE(int(told.size()), stopAt + 1);
        for (size_t i = 0; i < told.size(); ++i) {
            QVERIFY(told[i] >= 0 && told[i] <= 1);
            QVERIFY(i == 0 || told[i] >= told[i - 1]);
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
        const TemporaryFolder dir;
        const QString path = dir.File(u"big.txt"_qs, bytes);
        QStringList expected;
        QList<bool> expectedFlags;
        for (const int threads : {1, 2, 3, 8}) {
            ReadOptions options;
            options.format = format;
            options.threads = threads;
            for (const DictionaryFile &file :
                {ReadDictionaryFile(path, {}, options), ParseDictionaryBytes(bytes, options)}) {
                QVERIFY(file.IsValid());
                const QStringList lines = LinesOf(file.lines);
                if (expected.isEmpty())
                    expected = lines;
                QCOMPARE(lines, expected);
                // The same classes of equal lines, grouped in parts on the threads.
                QList<bool> flags;
                for (qsizetype i = 0; i < file.lines.Count(); ++i) {
                    QVERIFY(file.lines.Signature(i).SameText(SignatureOf(lines[i])));
                    flags.append(file.lines.Signature(i).Has(LineSignature::FirstOfClass));
                }
                if (expectedFlags.isEmpty())
                    expectedFlags = flags;
                QCOMPARE(flags, expectedFlags);
            }
        }
        QCOMPARE(expected, MultiChunkDictionary().Lines());
    }
    // However the data is split over the threads, the first invalid byte is the one named.
    void threadsRefuseAtTheSameByte_data()
    {
        QTest::addColumn<QList<qsizetype>>("spoiled"); // offsets of the bytes made invalid, in order
        const qsizetype size = MultiChunkDictionary().Bytes().size();
        QTest::newRow("near the end") << QList<qsizetype>{size - 3};
        QTest::newRow("in the second half") << QList<qsizetype>{size * 3 / 4};
        QTest::newRow("in both halves") << QList<qsizetype>{size / 4, size * 3 / 4};
        QTest::newRow("near the start") << QList<qsizetype>{5};
    }
    void threadsRefuseAtTheSameByte()
    {
        QFETCH(QList<qsizetype>, spoiled);
        QByteArray bytes = MultiChunkDictionary().Bytes();
        for (const qsizetype at : spoiled)
            bytes[at] = '7';
        const TemporaryFolder dir;
        const QString path = dir.File(u"big.txt"_qs, bytes);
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
};

QTEST_APPLESS_MAIN(TestReaderThreads)
#include "test_reader_threads.moc"
