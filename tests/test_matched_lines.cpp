/*
 * Checks that MatchedLines, a proxy model over a Dictionary, shows just the marked lines in
 * dictionary order and maps rows to lines and back. The tests fill the dictionary first and mark
 * it afterwards, since a set of marks is sized to the line count. Shown and MarkedWords reduce the
 * proxy and the dictionary to word lists, which the randomised test compares after every step. The
 * last tests take the source away, by destroying it or by detaching it.
 */
#include "core/dictionary.h"
#include "core/matched_lines.h"
#include "store_lines.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The proxy's rows as the words they show, whole; a row whose display differs from its whole
// line (none here: the words are short) shows as «?».
QStringList Shown(const MatchedLines &matches)
{
    QStringList words;
    for (int row = 0; row < matches.rowCount(); ++row) {
        const QString word = matches.WholeText(row).value().toString();
        // No test word is «?», so a wrong display text makes the comparison of the lists fail.
        words.append(matches.index(row, 0).data().toString() == word ? word : u"?"_qs);
    }
    return words;
}

// The marked lines read one by one: the reference the proxy is held to.
QStringList MarkedWords(const Dictionary &d)
{
    QStringList words;
    for (qsizetype i = 0; i < d.Count(); ++i) {
        if (d.IsMarked(i))
            words.append(d.Line(i).toString());
    }
    return words;
}

} // namespace

class TestMatchedLines : public QObject
{
    Q_OBJECT

private slots:
    void showsTheMarkedLinesInOrder()
    {
        // Declared before the proxy and so destroyed after it; survivesTheDictionary covers the
        // opposite order.
        Dictionary d;
        d.ReplaceAll({u"лес"_qs, u"ток"_qs, u"дом"_qs, u"от"_qs, u"сад"_qs, u"кто"_qs, QString()});
        // The positions are given out of order on purpose: the rows must follow the lines, 1, 3,
        // 5.
        d.SetMarks(Bits(7, {5, 1, 3}));
        MatchedLines matches;
        // Attached before the source is set, so that the tester also watches the change of source.
        QAbstractItemModelTester tester(&matches, QAbstractItemModelTester::FailureReportingMode::QtTest);
        matches.setSourceModel(&d);

        QCOMPARE(matches.rowCount(), 3);
        QCOMPARE(Shown(matches), (QStringList{u"ток"_qs, u"от"_qs, u"кто"_qs}));
        QCOMPARE(matches.index(1, 0).data().toString(), u"от"_qs);
        QCOMPARE(matches.index(1, 0).data(Dictionary::MarkedRole).toBool(), true);
        QCOMPARE(matches.LineOfRow(2), 5);
        QCOMPARE(matches.mapToSource(matches.index(2, 0)), d.index(5));
        QCOMPARE(matches.mapFromSource(d.index(3)), matches.index(1, 0));
        QVERIFY(!matches.mapFromSource(d.index(2)).isValid()); // not a match
        QVERIFY(!matches.index(3, 0).isValid());
    }

    void rowFrom_data()
    {
        QTest::addColumn<qsizetype>("line");
        QTest::addColumn<int>("row");
        // Marked: lines 1, 3 and 5 of 7.
        QTest::newRow("before the first") << qsizetype(0) << 0;
        QTest::newRow("on a match") << qsizetype(3) << 1;
        QTest::newRow("between matches") << qsizetype(4) << 2;
        QTest::newRow("after the last wraps") << qsizetype(6) << 0;
    }

    void rowFrom()
    {
        QFETCH(qsizetype, line);
        QFETCH(int, row);
        Dictionary d;
        d.ReplaceAll({u"а"_qs, u"б"_qs, u"в"_qs, u"г"_qs, u"д"_qs, u"е"_qs, u"ж"_qs});
        d.SetMarks(Bits(7, {1, 3, 5}));
        MatchedLines matches;
        matches.setSourceModel(&d);
        QCOMPARE(matches.RowOfLine(line), row);
    }

    void noMatchesNoRows()
    {
        Dictionary d;
        d.ReplaceAll({u"лес"_qs, u"дом"_qs});
        MatchedLines matches;
        QAbstractItemModelTester tester(&matches, QAbstractItemModelTester::FailureReportingMode::QtTest);
        matches.setSourceModel(&d);
        QCOMPARE(matches.rowCount(), 0);
        QVERIFY(!matches.hasChildren());
        // With no match there is no row to wrap to, hence -1 and not 0.
        QCOMPARE(matches.RowOfLine(0), -1);
    }

    // Whatever happens to the dictionary, the rows stay its marked lines, and every change
    // reaches a view as a consistent signal (the tester checks them).
    void followsEveryChangeOfTheDictionary()
    {
        // The fixed seed repeats the same steps on each run, so a failure can be reproduced.
        QRandomGenerator random(1312);
        Dictionary d;
        MatchedLines matches;
        QAbstractItemModelTester tester(&matches, QAbstractItemModelTester::FailureReportingMode::QtTest);
        matches.setSourceModel(&d);
        for (int step = 0; step < 600; ++step) {
            // 0 to 3 add, 4 and 5 delete, 6 to 8 mark, 9 replaces everything. On an empty
            // dictionary 4 and 5 fall through to marking, with a set of zero bits.
            const int action = random.bounded(10);
            if (action < 4) {
                d.AddIfAbsent(QString::number(random.bounded(1000)));
            } else if (action < 6 && d.Count() > 0) {
                // The upper bound is exclusive, so the index stays within 0 to Count() - 1.
                d.Delete(random.bounded(int(d.Count())));
            } else if (action < 9) {
                LineBits marks(d.Count());
                for (qsizetype i = 0; i < d.Count(); ++i) {
                    if (random.bounded(3) == 0)
                        marks.Set(i);
                }
                d.SetMarks(std::move(marks));
            } else {
                QStringList lines;
                // Counts down: 3 gives "3", "2", "1", and 0 gives an empty list.
                for (int i = random.bounded(20); i > 0; --i)
                    lines.append(QString::number(i));
                d.ReplaceAll(lines);
            }
            QCOMPARE(Shown(matches), MarkedWords(d));
        }
    }

    void survivesTheDictionary()
    {
        auto d = std::make_unique<Dictionary>();
        d->ReplaceAll({u"кот"_qs});
        d->SetMarks(Bits(1, {0}));
        MatchedLines matches;
        matches.setSourceModel(d.get());
        QCOMPARE(matches.rowCount(), 1);
        // Created after the source is set, so it counts only the reset that the destruction
        // causes.
        QSignalSpy reset(&matches, &MatchedLines::modelReset);
        d.reset();
        QCOMPARE(reset.size(), 1);
        QCOMPARE(matches.rowCount(), 0);
        QCOMPARE(matches.columnCount(), 0);
    }

    void detachedShowsNothing()
    {
        Dictionary d;
        d.ReplaceAll({u"кот"_qs, u"ток"_qs});
        d.SetMarks(Bits(2, {0, 1}));
        MatchedLines matches;
        matches.setSourceModel(&d);
        QCOMPARE(matches.rowCount(), 2);
        QSignalSpy reset(&matches, &MatchedLines::modelReset);
        matches.setSourceModel(nullptr);
        QCOMPARE(reset.size(), 1);
        QCOMPARE(matches.rowCount(), 0);
        d.SetMarks(Bits(2, {1})); // no longer heard
        QCOMPARE(reset.size(), 1);
    }
};

// No application object is made: the models' signals arrive by direct calls, without an event
// loop.
QTEST_APPLESS_MAIN(TestMatchedLines)
#include "test_matched_lines.moc"
