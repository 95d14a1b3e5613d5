// slovar-bench: builds deterministic dictionaries, times the core and the window on them, and
// prints one table of medians. Every trial runs in a fresh child process.
//
//   slovar-bench [--runs N] [--sizes 10000,100000,...] [--core-only]
//   slovar-bench --make LINES FILE      writes one of the dictionaries
//   slovar-bench --make-repeated LINES FILE   the same with each word on twelve lines, shuffled
//   slovar-bench --core FILE | --window FILE | --repeated FILE   one trial, for a profiler
//   slovar-bench --progress FILE [READS]   each step of one read, in time and on the progress bar
//                                       (after READS reads of the file in the same process)
//   slovar-bench --view RUNS [KINDS]    the dictionary view's table alone, or some of its trials
//                                       (matches,long,huge,found,found_edits,found_small)
//   slovar-bench --entry LINES          the entry fields at their length limit
//   slovar-bench --refusal RUNS FILE    a refused word list against a first pass over it
//   slovar-bench --accessibility RUNS [LINES]   the window with a screen reader listening and
//                                       without, alternating (1,600,000 lines unless told)

#include "accessibility_trials.h"
#include "entry_trials.h"
#include "generator.h"
#include "measure.h"
#include "read_steps.h"
#include "refusal_trials.h"
#include "trials.h"
#include "view_trials.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>

#ifndef SLOVAR_BENCH_BUILD_TYPE
#define SLOVAR_BENCH_BUILD_TYPE "unknown"
#endif

namespace {

using Results = std::map<QString, QList<double>>; // key → one value per trial

// One column of the table: the two files its trials read and every value they printed. RunParent
// fills the files in first, then the results, and the rows compute their cells from them.
struct Size
{
    qsizetype lines = 0;
    QString path;
    QString repeatedPath; // the same number of lines, each word twelve times
    // Of the file at `path` only. The first row divides it by 1e6 and shows it as MB.
    qint64 bytes = 0;
    Results results;
};

// Runs this program again for one trial and adds what it printed to `results`.
void RunChild(const QStringList &arguments, Results &results)
{
    // A new process for each trial keeps one trial's heap, caches and peak memory out of the next
    // one's figures. Finding the program's own path needs an application object, which main()
    // creates before RunParent.
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), arguments);
    // Running over 600,000 ms (ten minutes), crashing and a non-zero exit code are all treated as
    // failure.
    if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit
        || child.exitCode() != 0) {
        // Qt's warnings are shown only when they may explain a failure.
        std::fprintf(stderr, "slovar-bench: the trial %s failed:\n%s\n", qUtf8Printable(arguments.join(u' ')),
            child.readAllStandardError().constData());
        // Ends the whole benchmark, so the callers go on without checking: a table with some
        // trials left out would compare medians of different counts.
        std::exit(1);
    }
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        // A trial reports with lines such as "read 41.250000", which adds 41.25 to the list under
        // "read". Lines that do not split into exactly two parts are ignored.
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() == 2)
            results[QString::fromLatin1(parts[0])].append(parts[1].toDouble());
    }
}

// A column a target applies to, and the most the value may be there.
struct Limit
{
    qsizetype lines = 0; // 0: every column
    double most = 0;
};

// One row of the table: how to get each column's value, and the target it is held to.
struct Row
{
    // Indentation in the label marks a row as a detail of the one above. It has no other effect,
    // and each row finds its values by key alone.
    QString label;
    std::function<std::optional<double>(const Results &)> value;
    // Rounds the printed cell and nothing else. The comparison with a limit uses the full value.
    int decimals = 1;
    QString target = {}; // empty: no target
    QList<Limit> limits = {};
};

// Empty when no trial of this size printed the key, for instance the window's keys after
// --core-only. RunParent shows that as "—" and does not judge it.
std::optional<double> Key(const Results &r, const QString &key)
{
    const auto it = r.find(key);
    if (it == r.end() || it->second.isEmpty())
        return std::nullopt;
    return Median(it->second);
}

// The key is captured by value, since the returned function is called long after the caller's
// temporary string is gone.
std::function<std::optional<double>(const Results &)> Of(const QString &key)
{
    return [key](const Results &r) { return Key(r, key); };
}

// The ratio of two medians, such as a time to its yardstick.
std::function<std::optional<double>(const Results &)> Ratio(const QString &key, const QString &yardstick)
{
    return [key, yardstick](const Results &r) -> std::optional<double> {
        const auto value = Key(r, key);
        const auto base = Key(r, yardstick);
        // A missing side or a yardstick of 0 gives an empty cell, not an infinite ratio. Medians
        // of 24 and 40 ms give 0.6.
        if (!value || !base || *base <= 0)
            return std::nullopt;
        return *value / *base;
    };
}

// Linux names the processor in /proc/cpuinfo. Where that file or its "model name" line does not
// exist, as on other systems and many ARM machines, the architecture's name stands in.
QString CpuModel()
{
    QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
    if (cpuinfo.open(QIODevice::ReadOnly)) {
        // Read whole, since files in /proc give their size as 0 and cannot be read by it. The
        // first match is enough, as the line is repeated for every core.
        for (const QByteArray &line : cpuinfo.readAll().split('\n')) {
            if (line.startsWith("model name"))
                return QString::fromUtf8(line.mid(line.indexOf(':') + 1).trimmed());
        }
    }
    return QSysInfo::currentCpuArchitecture();
}

// The first line of /proc/meminfo is the total in kB. "MemTotal:   16384000 kB" gives 16384000 /
// 1024 / 1024 = 15.6. Where the file cannot be opened the result is 0, and the heading then says
// 0.0 GB.
double TotalRamGb()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (meminfo.open(QIODevice::ReadOnly)) {
        // simplified() turns the run of spaces after the colon into one. Without it the second
        // part would be an empty string.
        const QList<QByteArray> first = meminfo.readLine().simplified().split(' ');
        if (first.size() >= 2)
            return first[1].toDouble() / 1024.0 / 1024.0;
    }
    return 0;
}

// `left` puts the text at the left with the spaces after it. Text wider than `width` is returned
// whole, never cut, so a long label pushes its row to the right.
QString Padded(const QString &text, int width, bool left)
{
    // Counted in characters, so that Cyrillic labels line up.
    const QString padding(std::max<qsizetype>(0, width - text.size()), u' ');
    return left ? text + padding : padding + text;
}

// `coreOnly`: the core's trials alone, for a system without the offscreen platform (Qt for
// Windows); the window's rows then say "—".
int RunParent(const QList<qsizetype> &lineCounts, int runs, bool coreOnly)
{
    // Holds every generated file and deletes them when this function returns, so it has to stay in
    // scope while children run.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "slovar-bench: no temporary directory\n");
        return 1;
    }
    std::vector<Size> sizes;
    for (qsizetype lines : lineCounts) {
        Size size;
        size.lines = lines;
        size.path = dir.filePath(u"words-%1.txt"_qs.arg(lines));
        const QByteArray bytes = MakeDictionaryBytes(lines, DictionarySeed);
        // Closed at the end of each pass of the loop, when it goes out of scope. The children
        // start after the loop, so they find the complete file.
        QFile file(size.path);
        // A short write, as on a full disk, is an error too: trials on a cut file would be
        // compared under the wrong line count.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "slovar-bench: cannot write %s\n", qUtf8Printable(size.path));
            return 1;
        }
        size.bytes = bytes.size();
        size.repeatedPath = dir.filePath(u"repeated-%1.txt"_qs.arg(lines));
        const QByteArray repeated = MakeRepeatedDictionaryBytes(lines, DictionarySeed);
        QFile repeatedFile(size.repeatedPath);
        if (!repeatedFile.open(QIODevice::WriteOnly) || repeatedFile.write(repeated) != repeated.size()) {
            std::fprintf(stderr, "slovar-bench: cannot write %s\n", qPrintable(size.repeatedPath));
            return 1;
        }
        sizes.push_back(size);
    }

    // One discarded trial of each kind first: the first processes to touch a lot of memory on a
    // freshly started virtual machine pay for the host backing it, which no user load does.
    if (!sizes.empty()) {
        // Filled like real results and then dropped. The last size in the list is used, which is
        // the one needing the most memory when the sizes are given in ascending order.
        Results discarded;
        RunChild({u"--yardstick"_qs, sizes.back().path}, discarded);
        RunChild({u"--core"_qs, sizes.back().path}, discarded);
        if (!coreOnly)
            RunChild({u"--window"_qs, sizes.back().path}, discarded);
    }
    for (Size &size : sizes) {
        // Progress goes to stderr, so that stdout holds just the tables and can be redirected to a
        // file.
        std::fprintf(stderr, "%lld lines:", qlonglong(size.lines));
        // The kinds take turns within each run, so a slow spell of the machine is spread over all
        // of them. That matters for the rows that divide one kind by another, such as load by
        // yardstick.
        for (int run = 0; run < runs; ++run) {
            RunChild({u"--yardstick"_qs, size.path}, size.results);
            RunChild({u"--core"_qs, size.path}, size.results);
            RunChild({u"--steps"_qs, size.path}, size.results);
            if (!coreOnly)
                RunChild({u"--window"_qs, size.path}, size.results);
            RunChild({u"--repeated"_qs, size.repeatedPath}, size.results);
            std::fprintf(stderr, " %d", run + 1);
        }
        std::fprintf(stderr, "\n");
    }

    const qsizetype million = 1000000;
    // The column that stands for a 16 MB file. When neither 1,600,000 nor 1,000,000 lines were
    // asked for, no column has this count, and targets tied to it are printed without a verdict.
    const qsizetype sixteenMb = lineCounts.contains(1600000) ? 1600000 : million;
    // The last count in the list, not the maximum, so the sizes are expected in ascending order.
    const qsizetype biggest = lineCounts.isEmpty() ? 0 : lineCounts.back();
    // With the default sizes this is 1,600,000, the same column as `sixteenMb`. Both limits of a
    // row then apply there and the stricter one decides: two threads ÷ yardstick has to meet 2.5,
    // not just 3.
    const qsizetype largest = lineCounts.contains(15000000) ? 15000000 : biggest;
    std::vector<Row> rows;
    // The one row without a value function. Its cells come from the size's byte count, not from a
    // trial.
    rows.push_back({u"file size, MB"_qs, {}, 1});
    rows.push_back({u"yardstick: read + 4 B fresh memory a byte"_qs, Of(u"yardstick"_qs), 1});
    rows.push_back({u"read, check, store, find equal lines (core)"_qs, Of(u"read"_qs), 1});
    rows.push_back({u"  the same on one thread"_qs, Of(u"read_threads1"_qs), 1});
    rows.push_back({u"  the same on two threads"_qs, Of(u"read_threads2"_qs), 1});
    rows.push_back({u"  two threads ÷ one thread"_qs, Ratio(u"read_threads2"_qs, u"read_threads1"_qs), 2,
        u"≤ 0.6×"_qs, {{sixteenMb, 0.6}, {largest, 0.6}}});
    rows.push_back({u"  two threads ÷ yardstick"_qs, Ratio(u"read_threads2"_qs, u"yardstick"_qs), 2,
        u"≤ 2.5×, 16 MB; ≤ 3×"_qs, {{sixteenMb, 2.5}, {largest, 3}}});
    rows.push_back({u"  progress − elapsed share, most, points"_qs, Of(u"progress_gap"_qs), 1, u"≤ 15"_qs,
        {{sixteenMb, 15}, {largest, 15}}});
    rows.push_back({u"  progress within one point, longest, ms"_qs, Of(u"progress_standstill"_qs), 0});
    // The trial has already divided by what it allows, so a value of up to 1 passes. The limit's
    // line count of 0 applies it to every column.
    rows.push_back({u"    ÷ the most allowed (0.5 s or 2 %)"_qs, Of(u"progress_standstill_allowed"_qs), 2,
        u"≤ 1×"_qs, {{0, 1}}});
    rows.push_back({u"  without asking to go on, longest, ms"_qs, Of(u"progress_unasked"_qs), 1, u"≤ 100"_qs,
        {{0, 100}}});
    rows.push_back({u"read's steps: the file into fresh memory"_qs, Of(u"step_file"_qs), 1});
    rows.push_back({u"  4 B fresh memory a byte, prepared"_qs, Of(u"step_fresh1"_qs), 1});
    rows.push_back({u"  the same split over two threads"_qs, Of(u"step_fresh2"_qs), 1});
    rows.push_back({u"  a thread started and joined, µs"_qs, Of(u"step_thread_us"_qs), 1});
    rows.push_back({u"repeated words (each on 12 lines, shuffled)"_qs, Of(u"repeated_threads1"_qs), 1});
    rows.push_back({u"  the same on two threads"_qs, Of(u"repeated_threads2"_qs), 1});
    rows.push_back(
        {u"  two threads ÷ one thread"_qs, Ratio(u"repeated_threads2"_qs, u"repeated_threads1"_qs), 2});
    rows.push_back({u"  ÷ the generated list, two threads"_qs,
        Ratio(u"repeated_threads2"_qs, u"read_threads2"_qs), 2, u"≤ 1.5×"_qs, {{0, 1.5}}});
    rows.push_back({u"  progress − elapsed share, most, points"_qs, Of(u"repeated_progress_gap"_qs), 1,
        u"≤ 15"_qs, {{0, 15}}});
    rows.push_back(
        {u"  progress within one point, longest, ms"_qs, Of(u"repeated_progress_standstill"_qs), 0});
    rows.push_back({u"    ÷ the most allowed (0.5 s or 2 %)"_qs,
        Of(u"repeated_progress_standstill_allowed"_qs), 2, u"≤ 1×"_qs, {{0, 1}}});
    rows.push_back({u"  without asking to go on, longest, ms"_qs, Of(u"repeated_progress_unasked"_qs), 1,
        u"≤ 100"_qs, {{0, 100}}});
    rows.push_back({u"cancelled while counting → read returns"_qs, Of(u"cancel_count"_qs), 2, u"≤ 100"_qs,
        {{biggest, 100}}});
    rows.push_back({u"cancelled while sizing → read returns"_qs, Of(u"cancel_size"_qs), 2, u"≤ 100"_qs,
        {{biggest, 100}}});
    rows.push_back({u"cancelled while reading → read returns"_qs, Of(u"cancel_read"_qs), 2, u"≤ 100"_qs,
        {{biggest, 100}}});
    rows.push_back({u"cancelled while grouping → read returns"_qs, Of(u"cancel_group"_qs), 2, u"≤ 100"_qs,
        {{biggest, 100}}});
    rows.push_back({u"cancelled while checking → read returns"_qs, Of(u"cancel_check"_qs), 2, u"≤ 100"_qs,
        {{biggest, 100}}});
    rows.push_back({u"swap the store into the model (core)"_qs, Of(u"replace"_qs), 2});
    rows.push_back(
        {u"load: file chosen → lines shown"_qs, Of(u"load"_qs), 1, u"≤ 150, 16 MB"_qs, {{sixteenMb, 150}}});
    rows.push_back({u"  load ÷ yardstick"_qs, Ratio(u"load"_qs, u"yardstick"_qs), 2, u"≤ 3×"_qs,
        {{sixteenMb, 3}, {largest, 3}}});
    rows.push_back({u"load: click → lines shown, with dialog"_qs, Of(u"load_click"_qs), 1});
    rows.push_back({u"longest stall of the window during a load"_qs, Of(u"load_stall"_qs), 1,
        u"≤ 100, 16 MB"_qs, {{sixteenMb, 100}}});
    rows.push_back(
        {u"«Отмена» → window usable again"_qs, Of(u"cancel"_qs), 1, u"≤ 100"_qs, {{biggest, 100}}});
    // The keys are put together here from a name and the word's length, such as "count5", and must
    // match what the trials print. A key with no match shows as "—", not as an error.
    for (int length : CountedWordLengths) {
        const QString n = QString::number(length);
        rows.push_back({u"count, %1 letters (core)"_qs.arg(n), Of(u"count"_qs + n), 2});
        rows.push_back({u"  plain pass over the lines"_qs, Of(u"pass"_qs + n), 2});
        rows.push_back({u"  count ÷ plain pass"_qs, Ratio(u"count"_qs + n, u"pass"_qs + n), 2, u"≤ 1×"_qs,
            {{million, 1}}});
        rows.push_back({u"  matches"_qs, Of(u"matches"_qs + n), 0});
    }
    for (int length : CountedWordLengths) {
        const QString n = QString::number(length);
        rows.push_back({u"click «Посчитать» → number, %1 letters"_qs.arg(n), Of(u"click"_qs + n), 1,
            u"≤ 50"_qs, {{million, 50}}});
        rows.push_back({u"click «Далее» → edit mode, after %1"_qs.arg(n), Of(u"con"_qs + n), 1, u"≤ 50"_qs,
            {{million, 50}}});
    }
    rows.push_back({u"5,000 adds after a load, no check (core)"_qs, Of(u"adds"_qs), 2});
    // Ratio() cannot be used, as it takes both values from one column and this base comes from the
    // first one. The first column therefore shows 1 wherever it has a value. `sizes` is captured
    // by reference and must not change while the rows are in use.
    rows.push_back({u"  ÷ the same at the smallest size"_qs,
        [&sizes](const Results &r) -> std::optional<double> {
            const auto value = Key(r, u"adds"_qs);
            const auto base = Key(sizes.front().results, u"adds"_qs);
            if (!value || !base || *base <= 0)
                return std::nullopt;
            return *value / *base;
        },
        2, u"≤ 2×, 16 MB"_qs, {{sixteenMb, 2}}});
    rows.push_back(
        {u"add a new word (duplicate check)"_qs, Of(u"add"_qs), 1, u"≤ 20, 16 MB"_qs, {{sixteenMb, 20}}});
    rows.push_back(
        {u"delete the last line"_qs, Of(u"delete_last"_qs), 1, u"≤ 20, 16 MB"_qs, {{sixteenMb, 20}}});
    rows.push_back(
        {u"delete the first line"_qs, Of(u"delete_first"_qs), 1, u"≤ 20, 16 MB"_qs, {{sixteenMb, 20}}});
    rows.push_back({u"clear"_qs, Of(u"clear"_qs), 1, u"≤ 20, 16 MB"_qs, {{sixteenMb, 20}}});
    rows.push_back({u"RSS, dictionary loaded in the window, MB"_qs, Of(u"rss_loaded"_qs), 0});
    rows.push_back({u"peak RSS of the window process, MB"_qs, Of(u"peak"_qs), 0, u"≤ 90, 16 MB; ≤ 550"_qs,
        {{sixteenMb, 90}, {largest, 550}}});

    const QLocale english(QLocale::English);
    std::printf("slovar-bench: %s build, %d fresh processes per size and kind (after one discarded), "
                "medians; times in ms\n",
        SLOVAR_BENCH_BUILD_TYPE, runs);
    std::printf("machine: %d cores, %s, %.1f GB RAM, Qt %s\n", QThread::idealThreadCount(),
        qUtf8Printable(CpuModel()), TotalRamGb(), qVersion());
    std::printf("counted words: %s\n\n", qUtf8Printable([] {
        QStringList words;
        // A word of up to 20 letters is printed whole, a longer one as its first 12 letters and an
        // ellipsis, to keep the heading on one line.
        for (int length : CountedWordLengths)
            words.append(length <= 20 ? CountedWord(length) : CountedWord(length).left(12) + u"…"_qs);
        return words.join(u", ");
    }()));

    const int labelWidth = 42;
    const int columnWidth = 11;
    QString header = Padded(u"dictionary lines"_qs, labelWidth, true);
    for (const Size &size : sizes)
        header += Padded(english.toString(size.lines), columnWidth, false);
    header += u"   target"_qs;
    std::printf("%s\n", qUtf8Printable(header));
    for (const Row &row : rows) {
        QString line = Padded(row.label, labelWidth, true);
        // Counts the comparisons made in this row. A target with no matching column leaves it at
        // 0, and the target is printed with neither "met" nor "MISSED": with --sizes 10000, that
        // happens to limits set for a million lines.
        int judged = 0;
        bool met = true;
        for (const Size &size : sizes) {
            // Only the file size row has no function, so an empty one is the sign to show
            // megabytes.
            const std::optional<double> value
                = row.value ? row.value(size.results) : std::optional<double>(double(size.bytes) / 1e6);
            QString cell = value ? english.toString(*value, 'f', row.decimals) : u"—"_qs;
            // The sign is taken from the target's text, so a ratio without a target, such as that
            // of the repeated words on two threads, is printed as a bare number.
            if (value && row.target.contains(u'×'))
                cell += u'×';
            line += Padded(cell, columnWidth, false);
            for (const Limit &limit : row.limits) {
                // Compares the unrounded value: 0.604 is printed as 0.60 and still misses a limit
                // of 0.6. One miss in any judged column decides the whole row.
                if (value && (limit.lines == 0 || limit.lines == size.lines)) {
                    ++judged;
                    met = met && *value <= limit.most;
                }
            }
        }
        if (!row.target.isEmpty()) {
            line += u"   "_qs + row.target;
            if (judged > 0)
                line += met ? u"  met"_qs : u"  MISSED"_qs;
        }
        std::printf("%s\n", qUtf8Printable(line));
    }
    // The two tables below drive the window, which this option is meant to leave out.
    if (coreOnly)
        return 0;
    // A failure code is passed on at once, and the accessibility table is then not run.
    if (const int failed = RunViewTable(runs))
        return failed;
    // Takes at least five runs, even after --runs 1. It generates its own file of `sixteenMb`
    // lines, so it measures 1,000,000 lines even when --sizes named neither that count nor
    // 1,600,000.
    return RunAccessibilityTable(std::max(runs, 5), sixteenMb);
}

} // namespace

int main(int argc, char *argv[])
{
    // Has to come before any application object, which picks its platform when constructed. A
    // value already in the environment is kept, and the child processes inherit whichever is set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // Every mode needs at least one argument of its own. "--core" without a file leaves this
    // empty, falls through to the option loop at the end and gets the usage line.
    const QString mode = argc >= 3 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == u"--core") {
        QCoreApplication app(argc, argv);
        return RunCoreTrial(QString::fromLocal8Bit(argv[2]), 7);
    }
    if (mode == u"--progress") {
        QCoreApplication app(argc, argv);
        return RunProgressTrace(QString::fromLocal8Bit(argv[2]), argc >= 4 ? QByteArray(argv[3]).toInt() : 0);
    }
    // This mode and the yardstick are called without an application object, unlike the core trial
    // above.
    if (mode == u"--steps")
        return RunReadStepsTrial(QString::fromLocal8Bit(argv[2]));
    if (mode == u"--yardstick")
        return RunYardstickTrial(QString::fromLocal8Bit(argv[2]));
    // Gets argc and argv where the core modes get an application object. A process can have just
    // one, so none is created here first.
    if (mode == u"--window")
        return RunWindowTrial(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (mode == u"--repeated") {
        QCoreApplication app(argc, argv);
        return RunRepeatedTrial(QString::fromLocal8Bit(argv[2]));
    }
    if (mode == u"--view-trial")
        return RunViewTrial(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (mode == u"--view") {
        QCoreApplication app(argc, argv);
        const QStringList only = argc >= 4 ? QString::fromLocal8Bit(argv[3]).split(u',') : QStringList();
        // Text that is not a number converts to 0, which max() raises to one run. An empty list of
        // kinds asks for the whole table.
        return RunViewTable(std::max(1, QByteArray(argv[2]).toInt()), only);
    }
    // With fewer arguments than this needs, the test fails, no later mode matches, and the option
    // loop prints the usage line.
    if (mode == u"--refusal" && argc >= 4) {
        QCoreApplication app(argc, argv);
        return RunRefusalTable(std::max(1, QByteArray(argv[2]).toInt()), QString::fromLocal8Bit(argv[3]));
    }
    if (mode == u"--refusal-trial" && argc >= 4) {
        QCoreApplication app(argc, argv);
        return RunRefusalTrial(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    // Started by RunAccessibilityTable, which passes "on" or "off". Anything but "on" counts as
    // off. The trial builds its own application object, so none is made here.
    if (mode == u"--accessibility-trial" && argc >= 4)
        return RunAccessibilityTrial(
            argc, argv, QByteArray(argv[2]) == "on", QString::fromLocal8Bit(argv[3]));
    if (mode == u"--accessibility") {
        // Needed by the table itself, which asks it for the program's path to start its children.
        // The window is created in those children, not here.
        QCoreApplication app(argc, argv);
        return RunAccessibilityTable(
            std::max(1, QByteArray(argv[2]).toInt()), argc >= 4 ? QByteArray(argv[3]).toLongLong() : 1600000);
    }
    if (mode == u"--entry")
        return RunEntryTrial(argc, argv, QByteArray(argv[2]).toLongLong());
    if ((mode == u"--make" || mode == u"--make-repeated") && argc >= 4) {
        // The same file a run measures, kept for profiling a trial by hand.
        QFile file(QString::fromLocal8Bit(argv[3]));
        const qsizetype lines = QByteArray(argv[2]).toLongLong();
        // Uses the seed RunParent uses, so the same line count gives the same bytes as in a full
        // run.
        const QByteArray bytes = mode == u"--make" ? MakeDictionaryBytes(lines, DictionarySeed)
                                                   : MakeRepeatedDictionaryBytes(lines, DictionarySeed);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? 0 : 1;
    }

    // Reached when no mode matched. RunParent and RunChild depend on this object for starting the
    // children.
    QCoreApplication app(argc, argv);
    int runs = 5;
    bool coreOnly = false;
    // Ascending on purpose of the table: the first size is the base for the adds row, and the last
    // serves the discarded trials and the `biggest` limits. A list given with --sizes keeps its
    // own order, so it should ascend too.
    QList<qsizetype> lineCounts{10000, 100000, 1000000, 1600000};
    const QStringList arguments = app.arguments();
    // Steps over an option and its value together. The test for a missing value stands before the
    // branches that read the next argument, so they cannot read past the end.
    for (qsizetype i = 1; i < arguments.size(); i += 2) {
        if (arguments[i] == u"--core-only") {
            coreOnly = true;
            // This option takes no value, so the step of two is cut to one: found at 1, it sets i
            // to 0 and the loop goes on at 2.
            --i;
        } else if (i + 1 == arguments.size()) {
            std::fprintf(stderr, "usage: slovar-bench [--runs N] [--sizes 10000,100000,...] [--core-only]\n");
            return 1;
        } else if (arguments[i] == u"--runs") {
            // Zero, a negative number or text that is not a number all become one run, so every
            // median has at least one value behind it.
            runs = std::max(1, arguments[i + 1].toInt());
        } else if (arguments[i] == u"--sizes") {
            // The list given replaces the default sizes and is not added to them.
            lineCounts.clear();
            for (const QString &n : arguments[i + 1].split(u','))
                lineCounts.append(n.toLongLong());
        } else {
            std::fprintf(stderr, "usage: slovar-bench [--runs N] [--sizes 10000,100000,...] [--core-only]\n");
            return 1;
        }
    }
    return RunParent(lineCounts, runs, coreOnly);
}
