#include "core/read_progress.h"

#include <QtTest>

#include <algorithm>
#include <vector>

namespace {

// A load on a clock the test moves: each step takes its time in milliseconds, and reports how
// far it is through its work at even times (its work taking as long all the way through, or
// the first half of it taking `front` of the time).
struct Load
{
    int threads = 1;
    std::vector<double> steps; // milliseconds of each step, Counting to Checking
    double front = 0.5;

    struct Sample
    {
        double time; // share of the whole load's time
        double shown;
        size_t step;
    };

    std::vector<Sample> Run() const
    {
        qint64 now = 0;
        LoadProgress bar(threads, [&] { return now; });
        double whole = 0;
        for (double step : steps)
            whole += step;
        std::vector<Sample> samples;
        qint64 at = 0;
        for (size_t s = 0; s < steps.size(); ++s) {
            bar.Start(ReadStep(s));
            const int reports = 200;
            const qint64 begin = at;
            for (int k = 1; k <= reports; ++k) {
                const double t = double(k) / reports; // of the step's time
                const double done = t < front ? 0.5 * t / front : 0.5 + 0.5 * (t - front) / (1 - front);
                now = begin + qint64(t * steps[s] * 1e6);
                samples.push_back({double(now) / (whole * 1e6), bar.At(done), s});
            }
            at = now;
        }
        return samples;
    }
};

// The steps as the bar first expects them, for a first pass of `counting` ms.
std::vector<double> Expected(double counting, int threads)
{
    const auto expected = [&](ReadStep step, double sizing) {
        return LoadProgress::Expected(step, counting * 1e6, sizing * 1e6, threads) / 1e6;
    };
    const double sizing = expected(ReadStep::Sizing, 0);
    return {counting, sizing, expected(ReadStep::Reading, sizing), expected(ReadStep::Grouping, sizing),
        expected(ReadStep::Checking, sizing)};
}

double MostAhead(const std::vector<Load::Sample> &samples)
{
    double most = 0;
    for (const Load::Sample &sample : samples)
        most = std::max(most, std::abs(sample.shown - sample.time));
    return most;
}

} // namespace

class TestReadProgress : public QObject
{
    Q_OBJECT

private slots:
    // Whatever the machine's pace, and whatever the steps take, the bar never goes back and is
    // full only when the last step is.
    void neverBackFullOnlyAtTheEnd_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addColumn<std::vector<double>>("steps");
        QTest::newRow("as expected") << 1 << Expected(100, 1);
        QTest::newRow("eight threads") << 8 << Expected(40, 8);
        QTest::newRow("sizing waits on memory") << 4 << std::vector<double>{100, 2000, 60, 40, 20};
        QTest::newRow("grouping of repeats") << 4 << std::vector<double>{100, 10, 60, 900, 20};
        QTest::newRow("everything but the first pass fast") << 2 << std::vector<double>{500, 1, 1, 1, 1};
    }
    void neverBackFullOnlyAtTheEnd()
    {
        QFETCH(int, threads);
        QFETCH(std::vector<double>, steps);
        const std::vector<Load::Sample> samples = Load{threads, steps}.Run();
        double before = 0;
        for (size_t i = 0; i < samples.size(); ++i) {
            QVERIFY2(samples[i].shown >= before, qPrintable(QString::number(i)));
            QVERIFY(samples[i].shown >= 0);
            if (i + 1 < samples.size())
                QVERIFY(samples[i].shown < 1);
            before = samples[i].shown;
        }
        QCOMPARE(samples.back().shown, 1.0);
    }

    // The steps after the first pass are expected from what the run has measured: a sizing
    // that waits on memory (no large pages to be had) makes the grouping, which takes fresh
    // memory too, expected longer; a second pass slower than its guess, the steps after it.
    // A load that keeps to what is learnt follows the time though its guesses were far off.
    void learnsFromTheRun_data()
    {
        QTest::addColumn<double>("sizingTimes");
        QTest::addColumn<double>("readingTimes");
        QTest::newRow("as guessed") << 1.0 << 1.0;
        QTest::newRow("sizing ten times its guess") << 10.0 << 1.0;
        QTest::newRow("second pass three times its guess") << 1.0 << 3.0;
        QTest::newRow("second pass a third of its guess") << 1.0 << 1.0 / 3;
    }
    void learnsFromTheRun()
    {
        QFETCH(double, sizingTimes);
        QFETCH(double, readingTimes);
        const int threads = 4;
        const double counting = 100;
        // Each step after the one that tells takes what the bar expects of it after that.
        const auto expected = [&](ReadStep step, double sizing, double readingPace) {
            return LoadProgress::Expected(step, counting * 1e6, sizing * 1e6, threads, readingPace) / 1e6;
        };
        const double sizing = expected(ReadStep::Sizing, 0, 1) * sizingTimes;
        const std::vector<double> steps{counting, sizing, expected(ReadStep::Reading, sizing, 1) * readingTimes,
            expected(ReadStep::Grouping, sizing, readingTimes), expected(ReadStep::Checking, sizing, readingTimes)};
        // The guesses do move with what the steps before them took.
        if (sizingTimes != 1 || readingTimes != 1)
            QVERIFY(std::abs(steps[3] - Expected(counting, threads)[3]) > 0.1 * steps[3]);
        const std::vector<Load::Sample> samples = Load{threads, steps}.Run();
        // Once the step that tells is over, what is left of the bar goes as what is left of the
        // time: the rest of the load is expected as it comes.
        const size_t told = sizingTimes != 1 ? 1 : 2;
        const auto from = std::find_if(samples.begin(), samples.end(), [&](const Load::Sample &sample) {
            return sample.step > told;
        });
        QVERIFY(from != samples.end());
        for (auto it = from; it + 1 != samples.end(); ++it) {
            const double barLeft = (1 - it->shown) / (1 - from->shown);
            const double timeLeft = (1 - it->time) / (1 - from->time);
            QVERIFY2(std::abs(barLeft - timeLeft) < 0.05,
                qPrintable(QStringLiteral("at %1: %2 of the bar left, %3 of the time")
                               .arg(it->time)
                               .arg(barLeft)
                               .arg(timeLeft)));
        }
    }

    // The guesses are multiples of the first pass's time on the same machine: a machine
    // three times slower, or faster, shows the same bar, close to the time.
    void followsTheTimeOnAnyMachine_data()
    {
        QTest::addColumn<double>("counting");
        QTest::addColumn<int>("threads");
        QTest::newRow("this machine") << 100.0 << 4;
        QTest::newRow("three times slower") << 300.0 << 4;
        QTest::newRow("ten times faster, one thread") << 10.0 << 1;
    }
    void followsTheTimeOnAnyMachine()
    {
        QFETCH(double, counting);
        QFETCH(int, threads);
        const std::vector<Load::Sample> samples = Load{threads, Expected(counting, threads)}.Run();
        QVERIFY2(MostAhead(samples) < 0.03, qPrintable(QString::number(MostAhead(samples))));
        // The same bar at the same share of the time.
        const std::vector<Load::Sample> other = Load{threads, Expected(counting * 7, threads)}.Run();
        for (size_t i = 0; i < samples.size(); ++i)
            QVERIFY(std::abs(samples[i].shown - other[i].shown) < 1e-6);
    }

    // A step that takes far longer than its guess moves the bar on with the time: over every
    // tenth of the load it moves, and it is never far ahead for long.
    void aSlowStepKeepsTheBarMoving_data()
    {
        QTest::addColumn<std::vector<double>>("steps");
        QTest::addColumn<double>("front");
        QTest::newRow("sizing ten times its guess") << std::vector<double>{100, 120, 80, 40, 20} << 0.5;
        QTest::newRow("grouping five times its guess") << std::vector<double>{100, 12, 80, 200, 20} << 0.5;
        QTest::newRow("reading slow at first") << std::vector<double>{100, 12, 300, 40, 20} << 0.8;
    }
    void aSlowStepKeepsTheBarMoving()
    {
        QFETCH(std::vector<double>, steps);
        QFETCH(double, front);
        const std::vector<Load::Sample> samples = Load{4, steps, front}.Run();
        for (size_t i = 0, j = 0; i < samples.size(); ++i) {
            while (j < samples.size() && samples[j].time < samples[i].time + 0.1)
                ++j;
            if (j < samples.size())
                QVERIFY2(samples[j].shown > samples[i].shown + 0.005,
                    qPrintable(QStringLiteral("%1 to %2").arg(samples[i].time).arg(samples[j].time)));
        }
        QVERIFY2(MostAhead(samples) < 0.4, qPrintable(QString::number(MostAhead(samples))));
    }

    // A whole file checked once more, alone, after a refusal: the bar goes on from where it
    // stood, never back, and is full when that pass is.
    void onlyOneStepLeft()
    {
        qint64 now = 0;
        LoadProgress bar(4, [&] { return now; });
        bar.Start(ReadStep::Counting);
        now = 10'000'000;
        const double refused = bar.At(0.3);
        QVERIFY(refused > 0 && refused < 1);
        bar.Only(ReadStep::Counting);
        double before = refused;
        for (int k = 1; k < 100; ++k) {
            now += 1'000'000;
            const double shown = bar.At(k / 100.0);
            QVERIFY(shown >= before);
            QVERIFY(shown < 1);
            before = shown;
        }
        QVERIFY(before > 0.9); // nothing is left after the pass: the bar follows it alone
        QCOMPARE(bar.At(1), 1.0);
    }

    // Before the first pass has counted anything, nothing is known of the machine: the bar stays
    // at nothing rather than guess.
    void nothingBeforeTheFirstCount()
    {
        qint64 now = 0;
        LoadProgress bar(4, [&] { return now; });
        bar.Start(ReadStep::Counting);
        now = 50'000'000;
        QCOMPARE(bar.At(0), 0.0);
        now = 60'000'000;
        QVERIFY(bar.At(0.5) > 0);
    }
};

QTEST_GUILESS_MAIN(TestReadProgress)
#include "test_read_progress.moc"
