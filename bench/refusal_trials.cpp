/*
 * Times two kinds of read of one file and prints their median time, peak memory and ratio. The
 * table function starts this same executable once per measurement, and the child runs one trial
 * and prints two numbers, which the parent parses from its standard output. Peak memory is a
 * high-water mark of a whole process, so a fresh child keeps one trial from raising another's
 * figure.
 */
#include "refusal_trials.h"

#include "core/dictionary_file.h"
#include "measure.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <cstdio>

namespace {

struct Figures
{
    double ms = 0;
    double peakMb = 0;
};

Figures RunChild(const QString &kind, const QString &path)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {u"--refusal-trial"_qs, kind, path});
    // A child that returns nonzero or outlasts ten minutes ends the whole table, so no median is
    // taken over partial runs.
    if (!child.waitForFinished(600000) || child.exitCode() != 0) {
        std::fprintf(stderr, "slovar-bench: the %s trial failed:\n%s\n", qUtf8Printable(kind),
            child.readAllStandardError().constData());
        std::exit(1);
    }
    // Output "12.345 67.89" gives ms 12.345 and peakMb 67.89; a missing field would read as 0.
    const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
    return {parts.value(0).toDouble(), parts.value(1).toDouble()};
}

} // namespace

int RunRefusalTrial(const QString &kind, const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    if (kind == u"refusal") {
        const DictionaryFile refused = ReadDictionaryFile(path);
        const double ms = Milliseconds(timer.nsecsElapsed());
        if (refused.problem != FileProblem::InvalidText)
            return 1;
        // Goes to stderr because the parent parses stdout as exactly two numbers.
        std::fprintf(stderr, "offered %d, utf8 %d, lf %d\n", int(refused.refusal.Explained()),
            int(refused.refusal.utf8), int(refused.refusal.lfLines));
        std::printf("%.3f %.2f\n", ms, ProcessMemoryMb("VmHWM"));
        return 0;
    }
    // The first pass alone in the reading the refusal offers: stopped as the store is to be sized.
    ReadOptions options;
    options.format = {true, true};
    double ms = -1;
    double peak = 0;
    // Both figures are taken as sizing starts, before later steps can raise the peak; ms below
    // zero means not yet reached.
    options.stepStarted = [&](ReadStep step) {
        if (step == ReadStep::Sizing && ms < 0) {
            ms = Milliseconds(timer.nsecsElapsed());
            peak = ProcessMemoryMb("VmHWM");
        }
    };
    // Once ms is set the callback answers no, so the read must end as Cancelled.
    const DictionaryFile stopped = ReadDictionaryFile(path, [&](double) { return ms < 0; }, options);
    if (ms < 0 || stopped.problem != FileProblem::Cancelled)
        return 1;
    std::printf("%.3f %.2f\n", ms, peak);
    return 0;
}

int RunRefusalTable(int runs, const QString &path)
{
    QList<double> passes, refusals, passPeaks, refusalPeaks;
    for (int run = 0; run < runs; ++run) {
        const Figures pass = RunChild(u"first_pass"_qs, path);
        const Figures refusal = RunChild(u"refusal"_qs, path);
        passes.append(pass.ms);
        passPeaks.append(pass.peakMb);
        refusals.append(refusal.ms);
        refusalPeaks.append(refusal.peakMb);
    }
    std::printf("medians of %d runs over %s\n", runs, qUtf8Printable(path));
    std::printf("first pass, UTF-8 with LF ends: %.1f ms, peak %.2f MB\n", Median(passes), Median(passPeaks));
    std::printf("refusal (the box's read):      %.1f ms, peak %.2f MB\n", Median(refusals), Median(refusalPeaks));
    std::printf("refusal ÷ first pass: %.2f× (target ≤ 1.5×)\n", Median(refusals) / Median(passes));
    return 0;
}
