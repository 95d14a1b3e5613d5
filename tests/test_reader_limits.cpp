// The reader's limits: refused before any room is made, memory running out, more than a store holds, buffers
// sized to what was read.

#include "reader_cases.h"

#include <QTest>

class TestReaderLimits : public QObject
{
    Q_OBJECT

private slots:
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
        bytes = InFormat(bytes, format);
        const qsizetype offset = bytes.indexOf('1');
        const TemporaryFolder dir;
        const QString path = dir.File(u"словарь.txt"_qs, bytes);
        ReadOptions options;
        options.format = format;
        QList<ReadStep> steps;
        options.stepStarted = [&](ReadStep step) { steps.append(step); };
        const DictionaryFile read = ReadDictionaryFile(path, {}, options);
        QCOMPARE(read.problem, FileProblem::InvalidText);
        QCOMPARE(read.invalid.offset, qint64(offset));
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
        const TemporaryFolder dir;
        const QString path = dir.File(u"словарь.txt"_qs, MultiChunkDictionary().Bytes());
        std::mutex mutex;
        QSet<int> started;
        ReadOptions options;
        options.threads = 2;
        options.groupingPart = [&](int part) {
            {
                const std::lock_guard lock(mutex);
                started.insert(part);
            }
            if (failing < 0 || part == failing)
                throw std::bad_alloc();
        };
        const DictionaryFile read = ReadDictionaryFile(path, {}, options);
        QCOMPARE(read.problem, FileProblem::OutOfMemory);
        QCOMPARE(read.lines.Count(), 0);
        QCOMPARE(started, (QSet<int>{0, 1})); // a helper grouped a part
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
        QTest::newRow("at the letter limit") << word + CrLf + CrLf << FileProblem::None;
        QTest::newRow("one letter more") << word + "b" << FileProblem::TooBig;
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
        QTest::newRow("one line end more") << CrLf.repeated(101) << FileProblem::TooManyLines;
        QTest::newRow("more lines, then invalid") << CrLf.repeated(200) + "-" << FileProblem::TooManyLines;
        QTest::newRow("invalid, then more lines")
            << CrLf.repeated(50) + "-" + CrLf.repeated(100) << FileProblem::InvalidText;
    }
    void tooBigForTheStore()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(FileProblem, problem);
        const TemporaryFolder dir;
        const QString path = dir.File(u"огромный.txt"_qs, bytes);
        ReadOptions options;
        options.maxUnits = 1000;
        options.maxLines = 100;
        ReadStep last = ReadStep::Counting;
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
        const QByteArray bytes = Kot + CrLf + Dom + "\x1A" + QByteArray(4 * 1024 * 1024, 'a');
        const TemporaryFolder dir;
        const QString path = dir.File(u"big.txt"_qs, bytes);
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
};

QTEST_APPLESS_MAIN(TestReaderLimits)
#include "test_reader_limits.moc"
