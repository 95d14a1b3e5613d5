#include "core/dictionary.h"
#include "core/dictionary_file.h"
#include "core/found_words.h"
#include "core/line_bits.h"
#include "core/line_grouping.h"
#include "core/line_store.h"
#include "core/line_store_builder.h"
#include "core/placements.h"
#include "core/windows1251.h"
#include "fuzz/count_oracle.h"
#include "fuzz/counter_input.h"
#include "store_lines.h"
#include "test_files.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <random>
#include <set>
#include <vector>

namespace {

// Few letters and short words, so that repeats and case variants are common; now and then a
// unit that Windows-1251 lacks (pasted text), some of which fold to a letter it has.
QString MixedWord(QRandomGenerator &random, bool pasted = true)
{
    static const QString narrow = u"аАбБёЁкzZk"_qs;
    // Kelvin sign (folds to k), μ, µ (in Windows-1251, folds to μ), a lone surrogate.
    static const char16_t wideUnits[] = {0x212A, 0x03BC, 0x00B5, 0xD800};
    static const QString wide = QString::fromUtf16(wideUnits, 4);
    QString word;
    const int length = random.bounded(5);
    for (int i = 0; i < length; ++i) {
        if (pasted && random.bounded(12) == 0)
            word.append(wide[random.bounded(int(wide.size()))]);
        else
            word.append(narrow[random.bounded(int(narrow.size()))]);
    }
    return word;
}

// By the code page's own table, which test_windows1251 holds against Qt's codec (Windows has none).
bool HasOnlyWindows1251(QStringView line)
{
    return std::all_of(line.begin(), line.end(), [](QChar c) {
        return !(c.unicode() >= 0x80 && c.unicode() <= 0x9F) && EncodeWindows1251(c.unicode()).has_value();
    });
}

qsizetype PlainIndexOf(const QStringList &lines, QStringView word)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (FoldedPlainly(lines[i]) == FoldedPlainly(word))
            return i;
    }
    return -1;
}

// The found words of marked lines, the plain way: longest first, in line order within a length.
QStringList ListPlainly(const QStringList &lines, const std::set<qsizetype> &marked)
{
    QStringList words;
    for (qsizetype line : marked)
        words.append(lines[line]);
    std::stable_sort(
        words.begin(), words.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    return words;
}

QStringList Listed(const FoundWords &words)
{
    QStringList listed;
    words.ForEachShown([&](qsizetype, LineView word) { listed.append(word.toString()); });
    return listed;
}

// The store against a plain list of strings: its lines, where each is kept, its summaries and
// classes, its lookups.
void CheckLines(const LineStore &store, const QStringList &lines, const QByteArray &where)
{
    QVERIFY2(LinesOf(store) == lines, where.constData());
    std::set<std::u16string> seen;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // A line starts its class exactly when no earlier line is equal to it.
        const bool first = seen.insert(FoldedPlainly(lines[i])).second;
        const LineSignature &signature = store.Signature(i);
        QVERIFY2(signature.Has(LineSignature::FirstOfClass) == first, where.constData());
        QVERIFY2(signature.SameText(SignatureOf(lines[i])), where.constData());
        QVERIFY2(store.IsWide(i) == !HasOnlyWindows1251(lines[i]), where.constData());
        QVERIFY2(store.Line(i).IsNarrow() == !store.IsWide(i), where.constData());
        QVERIFY2(store.Line(i).size() == lines[i].size(), where.constData());
    }
}

// A count over the store against the plain count, and its found words against the plain list.
void CheckCount(const LineStore &store, const LineText &text, const QStringList &lines, const QString &word,
    const QByteArray &where)
{
    const PlacementCount count = CountPlacements(word, store);
    const PlainCount plain = CountPlainly(word, lines);
    std::set<qsizetype> marked;
    count.matched.ForEach([&](qsizetype line) { marked.insert(line); });
    QVERIFY2(count.count == plain.count, where.constData());
    QVERIFY2(marked == plain.marked, where.constData());
    QVERIFY2(count.lastMarked == plain.last, where.constData());
    QVERIFY2(Listed(FoundWords(store, text, count.matched)) == ListPlainly(lines, plain.marked),
        where.constData());
}

// The plain model the dictionary is held to: a list of strings and a list of marks.
struct PlainDictionary
{
    QStringList lines;
    std::vector<bool> marks;
};

void CheckSame(const Dictionary &d, const PlainDictionary &plain, QRandomGenerator &random, int step)
{
    const QByteArray where = "step " + QByteArray::number(step);
    CheckLines(d.Store(), plain.lines, where);
    QCOMPARE(d.rowCount(), int(plain.lines.size()));
    QCOMPARE(d.Marks().Size(), qsizetype(plain.marks.size()));
    for (qsizetype i = 0; i < plain.lines.size(); ++i) {
        QVERIFY2(d.IsMarked(i) == plain.marks[size_t(i)], where.constData());
        // A line is found again from where its text starts, whatever word goes with it.
        if (!plain.lines[i].isEmpty())
            QVERIFY2(d.LineOfListedWord(d.Edition(), d.Store().Start(i), u"-") == i, where.constData());
    }
    for (int probe = 0; probe < 4; ++probe) {
        const QString word = MixedWord(random);
        QVERIFY2(d.IndexOf(word) == PlainIndexOf(plain.lines, word), where.constData());
    }
}

// The word and lines of an input of the counter's fuzz target.
std::vector<QString> CounterInput(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return SplitCounterInput(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
}

} // namespace

class TestLineStore : public QObject
{
    Q_OBJECT

private slots:
    // Lines added, deleted, compacted, cleared and replaced, some pasted with units that
    // Windows-1251 lacks, against a plain list; now and then a count and its found words,
    // whose shared text must stay as it was through every later change.
    void randomEditsAgreeWithAPlainList()
    {
        QRandomGenerator random(20261214);
        Dictionary d;
        QAbstractItemModelTester tester(&d, QAbstractItemModelTester::FailureReportingMode::QtTest);
        PlainDictionary plain;
        int compactions = 0;
        int wideLines = 0;
        std::optional<FoundWords> held;
        QStringList heldWords;
        for (int step = 0; step < 4000; ++step) {
            const qsizetype garbageBefore = GarbageUnits(d.Store());
            const int action = random.bounded(100);
            if (action < 50) {
                const QString word = MixedWord(random);
                const bool absent = PlainIndexOf(plain.lines, word) < 0;
                QCOMPARE(d.AddIfAbsent(word), absent);
                if (absent) {
                    plain.lines.append(word);
                    plain.marks.push_back(false);
                }
            } else if (action < 85) {
                if (plain.lines.isEmpty())
                    continue;
                const qsizetype i = random.bounded(int(plain.lines.size()));
                d.Delete(i);
                plain.lines.removeAt(i);
                plain.marks.erase(plain.marks.begin() + i);
                if (GarbageUnits(d.Store()) < garbageBefore && d.Count() > 0)
                    ++compactions;
            } else if (action < 87) {
                d.Clear();
                plain = {};
            } else if (action < 89) {
                QStringList lines;
                for (int i = random.bounded(60); i > 0; --i)
                    lines.append(MixedWord(random));
                d.ReplaceAll(lines);
                plain.lines = lines;
                plain.marks.assign(size_t(lines.size()), false);
            } else if (action < 95) {
                LineBits marks(plain.lines.size());
                for (qsizetype i = 0; i < plain.lines.size(); ++i) {
                    plain.marks[size_t(i)] = random.bounded(3) == 0;
                    if (plain.marks[size_t(i)])
                        marks.Set(i);
                }
                d.SetMarks(std::move(marks));
            } else if (action < 97) {
                d.UnmarkAll();
                plain.marks.assign(plain.marks.size(), false);
            } else {
                // A count, as the window makes one, and its found words kept for later.
                const QString word = MixedWord(random) + MixedWord(random) + MixedWord(random);
                const QByteArray where = "count at step " + QByteArray::number(step);
                CheckCount(d.Store(), d.ShareText(), plain.lines, word, where);
                held = FoundWords(d.Store(), d.ShareText(), CountPlacements(word, d.Store()).matched);
                heldWords = ListPlainly(plain.lines, CountPlainly(word, plain.lines).marked);
            }
            CheckSame(d, plain, random, step);
            if (held)
                QVERIFY2(Listed(*held) == heldWords, qPrintable(QString::number(step)));
            if (QTest::currentTestFailed())
                return;
            for (qsizetype i = 0; i < d.Count(); ++i)
                wideLines += d.Store().IsWide(i);
        }
        QVERIFY2(compactions >= 5, qPrintable(QString::number(compactions)));
        QVERIFY(wideLines > 1000);
    }

    // The inputs the counter's fuzz target starts from, and the reader's files that are valid:
    // loaded, then typed in one by one, then a line removed, as the fuzz target does; each time
    // the lines, classes, counts and found words agree with the plain reference.
    void fuzzCorpusAgreesWithAPlainReference_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("lines");
        const QDir counter(QStringLiteral(SLOVAR_FUZZ_CORPUS "/counter"));
        for (const QString &name : counter.entryList(QDir::Files)) {
            const std::vector<QString> parts = CounterInput(counter.filePath(name));
            QTest::newRow(qPrintable(u"counter/"_qs + name))
                << parts.front() << QStringList(parts.begin() + 1, parts.end());
        }
        const QDir reader(QStringLiteral(SLOVAR_FUZZ_CORPUS "/reader"));
        for (const QString &name : reader.entryList(QDir::Files)) {
            QFile file(reader.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            for (const TextFormat format : {TextFormat{}, TextFormat{true, true}}) {
                const DictionaryFile read = ParseDictionaryBytes(file.readAll(), format);
                file.seek(0);
                if (!read.IsValid())
                    continue;
                const QStringList lines = LinesOf(read.lines);
                CheckLines(read.lines, lines, name.toUtf8());
                QTest::newRow(qPrintable(u"reader/"_qs + name + (format.utf8 ? u" as UTF-8"_qs : QString())))
                    << lines.join(QString()) << lines;
            }
        }
    }

    void fuzzCorpusAgreesWithAPlainReference()
    {
        QFETCH(QString, word);
        QFETCH(QStringList, lines);
        Dictionary d;
        const qsizetype loaded = lines.size() / 2;
        d.ReplaceAll(lines.first(loaded));
        QStringList typed = lines.first(loaded);
        for (qsizetype i = loaded; i < lines.size(); ++i) {
            const bool absent = PlainIndexOf(typed, lines[i]) < 0;
            QCOMPARE(d.AddIfAbsent(lines[i]), absent);
            if (absent)
                typed.append(lines[i]);
        }
        CheckLines(d.Store(), typed, "typed");
        CheckCount(d.Store(), d.ShareText(), typed, word, "typed");
        QCOMPARE(d.IndexOf(word), PlainIndexOf(typed, word));
        for (qsizetype removed = 0; removed < lines.size(); ++removed) {
            Dictionary copy;
            copy.ReplaceAll(lines);
            QStringList rest = lines;
            copy.Delete(removed);
            rest.removeAt(removed);
            const QByteArray where = "line " + QByteArray::number(removed) + " removed";
            CheckLines(copy.Store(), rest, where);
            CheckCount(copy.Store(), copy.ShareText(), rest, word, where);
            for (const QString &line : std::as_const(lines))
                QVERIFY2(copy.IndexOf(line) == PlainIndexOf(rest, line), where.constData());
        }
    }

    // A unit outside Windows-1251 that folds to a letter of it: the lines are one word, whichever
    // store keeps each.
    void wideAndNarrowLinesOfOneWord_data()
    {
        QTest::addColumn<QString>("narrow");
        QTest::addColumn<QString>("wide");
        QTest::newRow("Kelvin sign and k") << u"kот"_qs << QString(QChar(0x212A)) + u"ОТ"_qs;
        QTest::newRow("micro sign and mu") << QString(QChar(0x00B5)) << QString(QChar(0x039C));
        QTest::newRow("long s and S") << u"Sад"_qs << QString(QChar(0x017F)) + u"ад"_qs;
    }

    void wideAndNarrowLinesOfOneWord()
    {
        QFETCH(QString, narrow);
        QFETCH(QString, wide);
        QCOMPARE(CompareWords(QStringView(narrow), QStringView(wide)), 0);
        for (const QStringList &lines : {QStringList{narrow, wide}, QStringList{wide, narrow}}) {
            const LineStore loaded = LineStore::FromLines(lines);
            CheckLines(loaded, lines, "loaded");
            Dictionary typed;
            QVERIFY(typed.AddIfAbsent(lines[0]));
            QVERIFY(!typed.AddIfAbsent(lines[1]));
            QCOMPARE(typed.IndexOf(lines[1]), 0);
            CheckLines(typed.Store(), {lines[0]}, "typed");
            Dictionary both;
            both.ReplaceAll(lines);
            both.Delete(0);
            CheckLines(both.Store(), {lines[1]}, "first deleted");
            QVERIFY(both.AddIfAbsent(lines[0]) == false);
        }
    }

    // A line gets one signature whichever way it is kept or read: from its Windows-1251 bytes
    // (letters only, as from a file, or any), or from its UTF-16 units; of any length, across
    // the hash's chunks of seven bytes and its blocks of fifty-six.
    void signaturesAgreeWhicheverWayTheLineIsKept()
    {
        QRandomGenerator random(5);
        const QByteArray letters = "AZaz\xC0\xDF\xE0\xFF\xA8\xB8";
        for (int round = 0; round < 3000; ++round) {
            const int length = random.bounded(round % 10 == 0 ? 130 : 20);
            QByteArray bytes;
            for (int i = 0; i < length; ++i) {
                uchar byte;
                if (round % 3 == 0) {
                    do
                        byte = uchar(random.bounded(256));
                    while (byte == NarrowCode::NoCharacter);
                } else {
                    byte = uchar(letters[random.bounded(int(letters.size()))]);
                }
                bytes.append(char(byte));
            }
            QString units;
            for (const char byte : std::as_const(bytes))
                units.append(QChar(Narrow().Unit(uchar(byte))));
            const LineSignature narrow
                = NarrowSignature(reinterpret_cast<const uchar *>(bytes.constData()), length);
            const LineSignature wide = SignatureOf(units);
            QVERIFY2(narrow.SameText(wide) && narrow.bits == wide.bits, bytes.toHex().constData());
            // The text decides a line with a unit other than a Russian letter, or with one of them
            // more often than the signature counts.
            std::map<char16_t, int> times;
            bool russian = true;
            for (const QChar c : std::as_const(units)) {
                const char16_t folded = QChar::toCaseFolded(c.unicode());
                russian = russian && ((folded >= u'а' && folded <= u'я') || folded == u'ё');
                ++times[folded];
            }
            int most = 0;
            for (const auto &[unit, count] : times)
                most = std::max(most, count);
            QCOMPARE(narrow.Has(LineSignature::NeedsText), !russian || most > LineSignature::MaxMultiplicity);
        }
    }

    // Lines whose hashes are all equal, as if a file had been made against the hash: grouping
    // still marks the first of every class, in about n log n comparisons of text, and a stop
    // is seen within one step of work.
    void groupingWithEveryHashEqual_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("distinct"); // words to draw from: few give many repeats
        QTest::addColumn<int>("threads");
        QTest::newRow("all different") << 20000 << 0 << 1;
        QTest::newRow("many repeats") << 20000 << 300 << 1;
        QTest::newRow("one word") << 20000 << 1 << 1;
        QTest::newRow("all different, two threads") << 70000 << 0 << 2;
        QTest::newRow("many repeats, two threads") << 70000 << 300 << 2;
    }

    void groupingWithEveryHashEqual()
    {
        QFETCH(int, count);
        QFETCH(int, distinct);
        QFETCH(int, threads);
        QRandomGenerator random(11);
        QStringList words;
        for (int i = 0; i < (distinct > 0 ? distinct : count); ++i) {
            QString word;
            for (int n = i; n > 0 || word.isEmpty(); n /= 20)
                word.append(QChar(u'а' + n % 20));
            words.append(word + MixedWord(random, false));
        }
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
            builder->Reserve({{lines.size(), units}});
            LineWriter &writer = builder->Writer(0);
            for (const QString &line : lines) {
                EncodeNarrow(line, writer.Line());
                writer.EndLine(line.size());
            }
            builder->SetEveryHash(0x5eed);
            return builder;
        };

        GroupingCounts counts;
        std::optional<LineStore> store = build()->Finish({}, &counts, threads);
        QVERIFY(store);
        QSet<QString> seen;
        for (qsizetype i = 0; i < store->Count(); ++i) {
            const QString folded = store->Line(i).toString().toCaseFolded();
            const bool first = !seen.contains(folded);
            seen.insert(folded);
            QCOMPARE(store->Signature(i).Has(LineSignature::FirstOfClass), first);
        }
        const double bound = 3.0 * count * std::log2(double(count));
        QVERIFY2(double(counts.comparisons) <= bound, qPrintable(QString::number(counts.comparisons)));
        if (threads > 1)
            return;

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

    // The grouping tells how far it is through its work as it goes: the lines and keys its passes
    // have gone through, never back, in small steps, up to nearly all of it before it ends.
    void groupingReportsHowFarItIs_data()
    {
        QTest::addColumn<int>("repeats"); // lines of each word
        QTest::addColumn<int>("threads");
        QTest::newRow("all different") << 1 << 1;
        QTest::newRow("each word twelve times") << 12 << 1;
        QTest::newRow("all different, four threads") << 1 << 4;
        QTest::newRow("each word twelve times, four threads") << 12 << 4;
    }
    void groupingReportsHowFarItIs()
    {
        QFETCH(int, repeats);
        QFETCH(int, threads);
        const int count = 300000;
        QRandomGenerator random(5);
        QStringList lines;
        for (int i = 0; i < count; ++i) {
            QString word;
            for (int n = i / repeats; n > 0 || word.isEmpty(); n /= 30)
                word.append(QChar(u'а' + n % 30));
            lines.append(word);
        }
        std::shuffle(lines.begin(), lines.end(), std::mt19937(7));
        qsizetype units = 0;
        for (const QString &line : lines)
            units += line.size();
        LineStoreBuilder builder;
        QVERIFY(builder.Reserve({{lines.size(), units}}));
        LineWriter &writer = builder.Writer(0);
        for (const QString &line : lines) {
            EncodeNarrow(line, writer.Line());
            writer.EndLine(line.size());
        }
        std::vector<double> told;
        const std::optional<LineStore> store = builder.Finish(
            [&](double done) {
                told.push_back(done);
                return true;
            },
            nullptr, threads);
        QVERIFY(store);
        QVERIFY(told.size() > 10);
        QCOMPARE(told.back(), 1.0); // the end of the whole grouping
        told.pop_back();
        double before = 0;
        double leap = 0;
        for (const double done : told) {
            QVERIFY2(done >= before && done <= 1, qPrintable(QString::number(done)));
            leap = std::max(leap, done - before);
            before = done;
        }
        // Only the first part asks; the others' counts come as they go, and a small part can be
        // done before its thread is under way, so only one thread tells the whole way.
        if (threads == 1) {
            QVERIFY2(leap <= 0.2, qPrintable(QString::number(leap)));
            QVERIFY2(before >= 0.9, qPrintable(QString::number(before)));
        }
    }

    // A store holds up to LineStoreMaxUnits letters, the room kept for later additions aside.
    // Sized in address space only: the sizing is stopped before it faults a page in, and the
    // text is left as it was allocated.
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
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer marks every byte of so large a block");
#endif
        if (fits) {
            // The system must hand out that much address space for the store to be sized at all.
            void *room = std::malloc(size_t(units) + (size_t(1) << 20));
            if (!room)
                QSKIP("this system gives no single block of 4 GiB of address space");
            std::free(room);
        }
        LineStoreBuilder builder;
        bool threw = false;
        bool sized = true;
        try {
            sized = builder.Reserve({{1, qsizetype(units)}}, [](double) { return false; });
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

    // Words added one by one after a load: the lists of starts and signatures grow by more than
    // an entry at a time, or every add would copy the whole store.
    void addsAfterALoadMoveTheListsOnlyAFewTimes()
    {
        QByteArray file;
        QStringList added;
        const QString letters = u"абвгдежзик"_qs;
        const auto word = [&](int i, QChar first) {
            QString w(first);
            for (; i > 0; i /= 10)
                w += letters[i % 10];
            return w;
        };
        for (int i = 0; i < 20000; ++i)
            file += Cp1251(word(i, u'л')) + "\r\n";
        const DictionaryFile read = ParseDictionaryBytes(file);
        QVERIFY(read.IsValid());
        Dictionary d;
        d.ReplaceAll(read.lines);
        int moves = 0;
        qsizetype starts = LineStoreProbe::StartsCapacity(d.Store());
        qsizetype signatures = LineStoreProbe::SignaturesCapacity(d.Store());
        for (int i = 0; i < 5000; ++i) {
            added.append(word(i, u'м'));
            QVERIFY(d.AddIfAbsent(added.last()));
            const qsizetype nowStarts = LineStoreProbe::StartsCapacity(d.Store());
            const qsizetype nowSignatures = LineStoreProbe::SignaturesCapacity(d.Store());
            moves += (nowStarts != starts) + (nowSignatures != signatures);
            starts = nowStarts;
            signatures = nowSignatures;
        }
        QVERIFY2(moves <= 8, qPrintable(QString::number(moves) + u" moves"_qs));
        QCOMPARE(d.Count(), 25000);
        for (int i = 0; i < 5000; i += 499)
            QCOMPARE(d.IndexOf(added[i]), 20000 + i);
    }

    // One byte a letter: a million letters of a file take a megabyte of text.
    void aLetterTakesAByte()
    {
        QStringList lines;
        qsizetype letters = 0;
        for (int i = 0; i < 1000; ++i) {
            lines.append(u"Ёлка"_qs + QString(i % 9, u'ж') + u"zZ"_qs);
            letters += lines.last().size();
        }
        const LineStore store = LineStore::FromLines(lines);
        QCOMPARE(store.TextUnits(), letters);
        for (qsizetype i = 0; i < store.Count(); ++i)
            QVERIFY(store.Line(i).IsNarrow());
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
