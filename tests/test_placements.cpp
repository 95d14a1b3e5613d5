/*
 * Checks CountPlacements against a slow enumeration on random dictionaries, then against
 * hand-written examples, counts past 255 and very long words. ReferenceCount and FastCount both
 * fill a Result, so the random test can compare them field by field. The enumeration grows
 * factorially, so only short random words go through it; the other tests state their expected
 * values outright.
 */
#include "core/placements.h"
#include "core/words.h"

#include <QRandomGenerator>
#include <QTest>

#include <set>
#include <vector>

namespace {

struct Result
{
    qsizetype count = 0;
    // ReferenceCount fills this in the order of the words instead, so the tests sort it before
    // comparing the two.
    std::vector<int> marked; // in line order
    int lastMarked = -1;
};

// The plain method, kept deliberately naive: every placement of every length
// into a set ordered by CompareWords (the first form stays), each looked up by
// a linear scan, the first equal line wins.
Result ReferenceCount(const QString &word, const QStringList &lines)
{
    // The set treats two strings as one when neither is less, so placements that CompareWords
    // finds equal share a single entry and are counted once.
    const auto less = [](const QString &a, const QString &b) { return CompareWords(a, b) < 0; };
    std::set<QString, decltype(less)> placements(less);
    const qsizetype n = word.size();
    std::vector<bool> used(size_t(n), false);
    QString current;
    // A std::function, since the lambda calls itself by name. All depths share `current` and
    // `used`.
    std::function<void(qsizetype)> generate = [&](qsizetype k) {
        if (current.size() == k) {
            placements.insert(current);
            return;
        }
        for (qsizetype i = 0; i < n; ++i) {
            // Marks positions, not letters: «аа» yields «а» twice and «аа» twice, and the set
            // reduces these to two placements.
            if (used[size_t(i)])
                continue;
            used[size_t(i)] = true;
            current.append(word[i]);
            generate(k);
            // Undo the choice before trying the next letter, or later placements would start with
            // leftovers.
            current.chop(1);
            used[size_t(i)] = false;
        }
    };
    // Stops at length 1, so the empty string is never a placement and empty lines match nothing.
    // An empty word skips the loop, leaving count 0 and lastMarked -1.
    for (qsizetype k = n; k >= 1; --k)
        generate(k);

    Result result;
    for (const QString &p : placements) {
        for (qsizetype j = 0; j < lines.size(); ++j) {
            if (CompareWords(lines[j], p) == 0) {
                ++result.count;
                result.marked.push_back(int(j));
                result.lastMarked = int(j); // the set's order: the greatest is marked last
                break;
            }
        }
    }
    return result;
}

Result FastCount(const QString &word, const QStringList &lines)
{
    const PlacementCount counted = CountPlacements(word, lines);
    Result result;
    result.count = counted.count;
    counted.matched.ForEach([&](qsizetype line) { result.marked.push_back(int(line)); });
    result.lastMarked = int(counted.lastMarked);
    return result;
}

QString RandomText(QRandomGenerator &random, qsizetype maxLength)
{
    // Few letters, so that matches, repeats and case variants are common.
    static const QString alphabet = u"аАбБвеЕёЁкКaAbB-"_qs;
    QString text;
    // The bound is exclusive, so + 1 lets maxLength itself occur; 0 gives an empty text.
    const qsizetype length = random.bounded(int(maxLength) + 1);
    for (qsizetype i = 0; i < length; ++i)
        text.append(alphabet[random.bounded(int(alphabet.size()))]);
    return text;
}

// Takes a copy, so the caller's order is left as it was.
std::vector<int> Sorted(std::vector<int> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

} // namespace

class TestPlacements : public QObject
{
    Q_OBJECT

private slots:
    void agreesWithPlainEnumeration()
    {
        // A fixed seed gives the same rounds on every run, so a failure can be repeated.
        QRandomGenerator random(20261214);
        for (int round = 0; round < 600; ++round) {
            // Six letters give at most 6 + 30 + 120 + 360 + 720 + 720 = 1956 arrangements for the
            // reference; seven would give 13699.
            const QString word = RandomText(random, 6);
            QStringList lines;
            const int lineCount = random.bounded(40);
            for (int i = 0; i < lineCount; ++i) {
                // Repeat an earlier line now and then, in another case.
                if (!lines.isEmpty() && random.bounded(5) == 0) {
                    const QString earlier = lines[random.bounded(int(lines.size()))];
                    lines.append(random.bounded(2) ? earlier.toUpper() : earlier);
                } else {
                    // One letter longer than the longest word, so some lines cannot fit whatever
                    // their letters.
                    lines.append(RandomText(random, 7));
                }
            }
            const Result expected = ReferenceCount(word, lines);
            const Result actual = FastCount(word, lines);
            const QString where = QStringLiteral("word «%1», lines «%2»").arg(word, lines.join(u'|'));
            QVERIFY2(actual.count == expected.count, qPrintable(where));
            QVERIFY2(Sorted(actual.marked) == Sorted(expected.marked), qPrintable(where));
            QVERIFY2(actual.lastMarked == expected.lastMarked, qPrintable(where));
        }
    }

    void examples_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("marked");
        QTest::addColumn<int>("lastMarked");

        QTest::newRow("кот: кит stays unmarked")
            << u"кот"_qs << QStringList{u"ток"_qs, u"кто"_qs, u"от"_qs, u"кит"_qs, u"т"_qs} << 4
            << QList<int>{0, 1, 2, 4} << 0;
        QTest::newRow("case ignored on both sides")
            << u"Кот"_qs << QStringList{u"ТОК"_qs} << 1 << QList<int>{0} << 0;
        QTest::newRow("a letter is used at most as often as the word has it")
            << u"аа"_qs << QStringList{u"а"_qs, u"аа"_qs, u"ааа"_qs} << 2 << QList<int>{0, 1} << 1;
        QTest::newRow("a repeated word counts once, at its first line")
            << u"кот"_qs << QStringList{u"лес"_qs, u"ток"_qs, u"дом"_qs, u"сад"_qs, u"ток"_qs} << 1
            << QList<int>{1} << 1;
        QTest::newRow("case variants are one word")
            << u"кот"_qs << QStringList{u"ток"_qs, u"ТОК"_qs} << 1 << QList<int>{0} << 0;
        QTest::newRow("empty lines never match")
            << u"кот"_qs << QStringList{QString(), u"от"_qs, QString()} << 1 << QList<int>{1} << 1;
        QTest::newRow("ё is not е") << u"ёж"_qs << QStringList{u"еж"_qs, u"жё"_qs} << 1 << QList<int>{1} << 1;
        QTest::newRow("Cyrillic а is not Latin a")
            << u"а"_qs << QStringList{u"a"_qs, u"А"_qs} << 1 << QList<int>{1} << 1;
        // «к--» needs two hyphens where the word has one, and «к т» needs a space it lacks.
        QTest::newRow("other characters only when the word has them")
            << u"к-т"_qs << QStringList{u"т-к"_qs, u"кт"_qs, u"к--"_qs, u"к т"_qs} << 2 << QList<int>{0, 1}
            << 0;
        QTest::newRow("empty word") << QString() << QStringList{u"кот"_qs, QString()} << 0 << QList<int>{}
                                    << -1;
        QTest::newRow("empty dictionary") << u"кот"_qs << QStringList{} << 0 << QList<int>{} << -1;
    }

    void examples()
    {
        QFETCH(QString, word);
        QFETCH(QStringList, lines);
        QFETCH(int, count);
        QFETCH(QList<int>, marked);
        QFETCH(int, lastMarked);
        const Result result = FastCount(word, lines);
        QCOMPARE(result.count, count);
        const std::vector<int> sortedMarks = Sorted(result.marked);
        QCOMPARE(QList<int>(sortedMarks.begin(), sortedMarks.end()), marked);
        QCOMPARE(result.lastMarked, lastMarked);
    }

    void countIsNotLimitedTo255_data()
    {
        QTest::addColumn<int>("matching");
        // The rows straddle the range of an 8-bit counter, which would show 256 as 0 and 1000 as
        // 232.
        QTest::newRow("255") << 255;
        QTest::newRow("256") << 256;
        QTest::newRow("257") << 257;
        QTest::newRow("1000") << 1000;
    }

    void countIsNotLimitedTo255()
    {
        QFETCH(int, matching);
        // Distinct placements of «абвгде»: the first `matching` in line order.
        const QString word = u"абвгде"_qs;
        QStringList lines;
        std::string order = "012345";
        // Lengths 1 to 4 give 6 + 30 + 120 + 360 = 516 placements, so 257 is reached among the
        // four-letter ones and 1000 among the five-letter ones.
        for (int k = 1; k <= 6 && lines.size() < matching; ++k) {
            // next_permutation only moves upward, so each length has to begin with ascending
            // digits to meet every order.
            std::sort(order.begin(), order.end());
            do {
                QString s;
                for (int i = 0; i < k; ++i)
                    s.append(word[order[size_t(i)] - '0']);
                // Only the first k digits are used, so orders differing further on repeat a
                // string: each single letter comes up 5! = 120 times.
                if (!lines.contains(s))
                    lines.append(s);
            } while (lines.size() < matching && std::next_permutation(order.begin(), order.end()));
        }
        // Confirms the setup itself; a row above 1956 would run out of placements and stop here.
        QCOMPARE(lines.size(), matching);
        lines.append(u"абвгдеж"_qs); // one letter too many
        QCOMPARE(CountPlacements(word, lines).count, matching);
    }

    void longWords_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("10") << 10;
        QTest::newRow("300") << 300;
        QTest::newRow("100000") << 100000;
    }

    void longWords()
    {
        QFETCH(int, length);
        // The word: `length` - 1 letters «а» and one «Б».
        const QString word = QString(length - 1, u'а') + u'Б';
        // For length 10 the word has nine «а»: the first line uses all nine, the second needs ten,
        // and the last has 11 letters.
        const QStringList lines{
            QString(length - 1, u'А'), // every а: matches
            QString(length, u'а'), // one а too many
            u"ба"_qs, // matches
            u"бб"_qs, // б only once
            QString(length - 1, u'а') + u"бв"_qs // longer than the word
        };
        const Result result = FastCount(word, lines);
        QCOMPARE(result.count, 2);
        // Compared unsorted, so this also requires ForEach to visit the lines in ascending order.
        QCOMPARE(result.marked, (std::vector<int>{0, 2}));
    }
};

QTEST_APPLESS_MAIN(TestPlacements)
#include "test_placements.moc"
