#include "trials.h"

#include "cancel_progress.h"
#include "core/dictionary.h"
#include "core/dictionary_file.h"
#include "core/placements.h"
#include "generator.h"
#include "measure.h"
#include "paint_watch.h"
#include "trial_window.h"
#include "ui/UMain.h"
#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/dictionary_load.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

void Report(const char *key, double value)
{
    std::printf("%s %.6f\n", key, value);
}

void Report(const QString &key, double value)
{
    Report(qUtf8Printable(key), value);
}

// The yardstick for the count: one pass over the same lines that reads every character, as
// the store keeps it, and does the least possible with it.
[[gnu::noinline]] quint64 PlainPass(const LineStore &lines)
{
    quint64 sum = 0;
    for (qsizetype i = 0, n = lines.Count(); i < n; ++i) {
        const LineView line = lines.Line(i);
        if (line.IsNarrow()) {
            for (qsizetype k = 0; k < line.size(); ++k)
                sum += line.Bytes()[k];
        } else {
            for (QChar c : line.Units())
                sum += c.unicode();
        }
    }
    return sum;
}

} // namespace

QString CountedWord(int length)
{
    return MakeRussianWord(length, DictionarySeed + quint64(length));
}

// The same read on one thread and then on two, reported as `key` with the number of threads.
void TimeReadsOnOneAndTwoThreads(const QString &path, const QString &key)
{
    QElapsedTimer timer;
    for (const int threads : {1, 2}) {
        ReadOptions options;
        options.threads = threads;
        timer.start();
        const DictionaryFile file = ReadDictionaryFile(path, {}, options);
        Report(key + QString::number(threads), Milliseconds(timer.nsecsElapsed()));
        if (!file.IsValid())
            Fail(u"the generated file was refused: "_qs + path);
    }
}

// The same read on one thread and on two, each after the other has brought the file into the
// system's cache; then a read cancelled in each of its steps, timed from the no to its return.
void RunReaderTrials(const QString &path)
{
    TimeReadsOnOneAndTwoThreads(path, u"read_threads"_qs);
    QElapsedTimer timer;
    // Each step is cancelled at the first question once the read is in it, as the reader's step
    // observer tells; every step asks before it ends, however small the file.
    const struct
    {
        const char *key;
        ReadStep step;
    } steps[] = {{"cancel_count", ReadStep::Counting}, {"cancel_size", ReadStep::Sizing},
        {"cancel_read", ReadStep::Reading}, {"cancel_group", ReadStep::Grouping},
        {"cancel_check", ReadStep::Checking}};
    for (const auto &step : steps) {
        qint64 saidNo = -1;
        ReadOptions options;
        std::atomic<ReadStep> current{ReadStep::Counting};
        options.stepStarted = [&](ReadStep now) { current = now; };
        timer.start();
        const DictionaryFile file = ReadDictionaryFile(
            path,
            [&](double) {
                if (saidNo < 0 && current == step.step)
                    saidNo = timer.nsecsElapsed();
                return saidNo < 0;
            },
            options);
        const qint64 returned = timer.nsecsElapsed();
        if (file.problem != FileProblem::Cancelled || saidNo < 0)
            Fail(u"a read was not cancelled in its step "_qs + QString::fromLatin1(step.key));
        Report(step.key, Milliseconds(returned - saidNo));
    }
}

// How a read's progress followed its time, sampled every 10 ms from its start.
struct ProgressFollowed
{
    double gap = 0; // the largest difference, in points, from the part of the time passed
    double standstill = 0; // the longest the progress stayed within one point, ms
    double allowed = 0; // the longest it may: 0.5 s or 2 % of the read, whichever is longer
    double unasked = 0; // the longest the read went without asking whether to go on, ms
    qint64 elapsed = 0; // ns
};

// Where each step of a read started, against its time.
struct StepStart
{
    ReadStep step;
    qint64 at;
    qint64 permille; // the bar then
};

ProgressFollowed FollowProgress(const QString &path, std::vector<StepStart> *steps = nullptr)
{
    std::atomic<qint64> permille{0};
    std::atomic<bool> reading{true};
    std::vector<std::pair<qint64, qint64>> samples; // time, progress in thousandths
    samples.reserve(100000);
    QElapsedTimer timer;
    timer.start();
    std::thread sampler([&] {
        while (reading) {
            samples.emplace_back(timer.nsecsElapsed(), permille.load());
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    ReadOptions options;
    if (steps)
        options.stepStarted = [&](ReadStep step) { steps->push_back({step, timer.nsecsElapsed(), permille.load()}); };
    qint64 asked = 0;
    qint64 unasked = 0;
    const DictionaryFile file = ReadDictionaryFile(
        path,
        [&](double fraction) {
            permille = qint64(fraction * 1000);
            const qint64 now = timer.nsecsElapsed();
            unasked = std::max(unasked, now - std::exchange(asked, now));
            return true;
        },
        options);
    const qint64 elapsed = timer.nsecsElapsed();
    unasked = std::max(unasked, elapsed - asked);
    reading = false;
    sampler.join();
    if (!file.IsValid())
        Fail(u"the generated file was refused: "_qs + path);
    samples.emplace_back(elapsed, 1000); // the read is over: the bar is full
    ProgressFollowed followed;
    for (const auto &[at, progress] : samples)
        followed.gap
            = std::max(followed.gap, std::abs(double(progress) / 10 - 100 * double(at) / double(elapsed)));
    // The progress never goes back: from each sample, how long until it is a point further.
    size_t ahead = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        ahead = std::max(ahead, i);
        while (ahead < samples.size() && samples[ahead].second < samples[i].second + 10)
            ++ahead;
        const qint64 until = ahead < samples.size() ? samples[ahead].first : elapsed;
        followed.standstill = std::max(followed.standstill, Milliseconds(until - samples[i].first));
    }
    followed.allowed = std::max(500.0, 0.02 * Milliseconds(elapsed));
    followed.elapsed = elapsed;
    followed.unasked = Milliseconds(unasked);
    return followed;
}

void ReportProgress(const QString &key, const QString &path)
{
    const ProgressFollowed followed = FollowProgress(path);
    Report(key + u"_gap"_qs, followed.gap);
    Report(key + u"_standstill"_qs, followed.standstill);
    Report(key + u"_standstill_allowed"_qs, followed.standstill / followed.allowed);
    Report(key + u"_unasked"_qs, followed.unasked);
}

int RunProgressTrace(const QString &path, int readsBefore)
{
    // As the benchmark's progress rows follow it: after other reads in the same process, which
    // leave their memory to this one.
    for (int i = 0; i < readsBefore; ++i) {
        if (!ReadDictionaryFile(path).IsValid())
            Fail(u"the generated file was refused: "_qs + path);
    }
    std::vector<StepStart> steps;
    steps.reserve(8);
    const ProgressFollowed followed = FollowProgress(path, &steps);
    static const char *const names[] = {"counting", "sizing", "reading", "grouping", "checking"};
    std::printf("step          ms   time, %%       bar, %%\n");
    for (size_t i = 0; i < steps.size(); ++i) {
        const StepStart end = i + 1 < steps.size() ? steps[i + 1] : StepStart{steps[i].step, followed.elapsed, 1000};
        const double elapsed = double(followed.elapsed);
        std::printf("%-9s %7.1f  %5.1f-%5.1f  %5.1f-%5.1f\n", names[size_t(steps[i].step)],
            Milliseconds(end.at - steps[i].at), 100 * double(steps[i].at) / elapsed, 100 * double(end.at) / elapsed,
            double(steps[i].permille) / 10, double(end.permille) / 10);
    }
    std::printf("most apart %.1f points, longest within one point %.0f ms, longest without asking %.1f ms\n",
        followed.gap, followed.standstill, followed.unasked);
    return 0;
}

int RunRepeatedTrial(const QString &path)
{
    TimeReadsOnOneAndTwoThreads(path, u"repeated_threads"_qs);
    ReportProgress(u"repeated_progress"_qs, path);
    return 0;
}

int RunCoreTrial(const QString &path, int repeats)
{
    RunReaderTrials(path);
    ReportProgress(u"progress"_qs, path);
    QElapsedTimer timer;
    timer.start();
    DictionaryFile file = ReadDictionaryFile(path);
    Report("read", Milliseconds(timer.nsecsElapsed()));
    if (!file.IsValid())
        Fail(u"the generated file was refused: "_qs + path);

    Dictionary dictionary;
    const qsizetype dictionaryLines = file.lines.Count();
    timer.restart();
    dictionary.ReplaceAll(std::move(file.lines));
    Report("replace", Milliseconds(timer.nsecsElapsed()));
    Report("rss_core", ProcessMemoryMb("VmRSS"));

    quint64 sink = 0;
    for (int length : CountedWordLengths) {
        const QString word = CountedWord(length);
        QList<double> counts;
        QList<double> passes;
        qsizetype matches = 0;
        for (int r = 0; r < repeats; ++r) {
            timer.restart();
            matches = CountPlacements(word, dictionary.Store()).count;
            counts.append(Milliseconds(timer.nsecsElapsed()));

            timer.restart();
            sink += PlainPass(dictionary.Store());
            passes.append(Milliseconds(timer.nsecsElapsed()));
        }
        Report(u"count%1"_qs.arg(length), Median(counts));
        Report(u"pass%1"_qs.arg(length), Median(passes));
        Report(u"matches%1"_qs.arg(length), double(matches));
    }
    Report("sink", double(sink % 7));

    // Words added one by one after the load, without the duplicate check: the store's own cost
    // of growing, which must not depend on how many lines it holds.
    LineStore store = dictionary.Store();
    dictionary.Clear(); // the copy alone holds the lines: nothing is copied on the first add
    QStringList words;
    for (int i = 0; i < AddedWords; ++i)
        words.append(MakeRussianWord(6 + i % 5, ~DictionarySeed + quint64(i)));
    timer.restart();
    for (const QString &word : std::as_const(words))
        store.AppendNew(word);
    Report("adds", Milliseconds(timer.nsecsElapsed()));
    if (store.Count() != qsizetype(AddedWords) + dictionaryLines)
        Fail(u"the added words are not all in the store"_qs);
    return 0;
}

int RunYardstickTrial(const QString &path)
{
    // What any program pays to take in this file on this machine: the file read into one fresh
    // buffer, then four bytes of fresh memory per byte of the file written page by page.
    QElapsedTimer timer;
    timer.start();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail(u"cannot open "_qs + path);
    const qint64 size = file.size();
    std::unique_ptr<char[]> bytes(new char[size_t(size)]);
    if (file.read(bytes.get(), size) != size)
        Fail(u"cannot read "_qs + path);
    const size_t fresh = size_t(size) * 4;
    std::unique_ptr<char[]> memory(new char[fresh]);
    for (size_t at = 0; at < fresh; at += 4096)
        memory[at] = bytes[at % size_t(size)];
    const double elapsed = Milliseconds(timer.nsecsElapsed());
    quint64 sink = 0;
    for (size_t at = 0; at < fresh; at += 4096)
        sink += uchar(memory[at]);
    Report("yardstick", elapsed);
    Report("sink", double(sink % 7));
    return 0;
}

int RunWindowTrial(int &argc, char **argv, const QString &path)
{
    SlovarApplication app(argc, argv);
    TMainForm form;
    const auto control = [&form](const char *name) { return ControlOf(form, name); };
    auto *dialog = form.findChild<QFileDialog *>(QStringLiteral("DiaOpen"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    auto *view = qobject_cast<QAbstractItemView *>(control("MemVoc"));
    auto *label = qobject_cast<QLabel *>(control("LblCount"));
    auto *edWord = qobject_cast<QLineEdit *>(control("EdWord"));
    auto *edWVoc = qobject_cast<QLineEdit *>(control("EdWVoc"));
    QWidget *btnMain = control("BtnMain");
    Dictionary &dictionary = form.TheDictionary();

    ShowForTrial(form);

    PaintWatch painted;
    for (QWidget *w :
        {view->viewport(), static_cast<QWidget *>(label), btnMain, static_cast<QWidget *>(edWVoc)})
        painted.Watch(w);
    // Boxes are answered by the program's own seam; none is expected in the measured commands.
    Dialogs::SetAnswerUnexpected(true);

    QElapsedTimer clock;
    clock.start();
    qint64 chosen = -1;
    Dialogs::SetNextFileName(path, [&] { chosen = clock.nsecsElapsed(); });
    QObject::connect(&dictionary, &Dictionary::modelReset, &form, [&] { painted.Reset(); });
    const auto timed = [&](const char *button, std::initializer_list<QWidget *> shown) {
        painted.Reset();
        const qint64 start = clock.nsecsElapsed();
        QTest::mouseClick(control(button), Qt::LeftButton);
        if (!painted.WaitFor(shown))
            Fail(u"nothing was painted after "_qs + QString::fromLatin1(button));
        for (const Dialogs::Shown &box : Dialogs::TakeUnexpected())
            Fail(u"a message appeared: "_qs + box.text);
        return clock.nsecsElapsed() - start;
    };

    // The longest the window's thread goes without handling events, from the file being chosen
    // until the lines are shown: a timer that should tick every 5 ms.
    qint64 lastTick = -1;
    qint64 longestStall = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, &form, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (chosen < 0)
            return;
        if (lastTick >= chosen)
            longestStall = std::max(longestStall, now - lastTick);
        lastTick = now;
    });
    ticker.start(5);
    const qint64 start = clock.nsecsElapsed();
    const qint64 loadClick = timed("BtnLoad", {view->viewport()});
    ticker.stop();
    const qint64 shown = start + loadClick;
    if (dictionary.Count() == 0 || view->model()->rowCount() != dictionary.Count() || chosen < 0)
        Fail(u"the dictionary was not loaded"_qs);
    Report("load_click", Milliseconds(loadClick));
    Report("load", Milliseconds(shown - chosen));
    Report("load_stall", Milliseconds(longestStall));
    QTest::qWait(20);
    Report("rss_loaded", ProcessMemoryMb("VmRSS"));

    for (int length : CountedWordLengths) {
        edWord->setText(CountedWord(length));
        Report(u"click%1"_qs.arg(length), Milliseconds(timed("BtnMain", {label, view->viewport()})));
        Report(u"shown%1"_qs.arg(length), label->text().section(u'\n', -1).toDouble());
        Report(u"con%1"_qs.arg(length), Milliseconds(timed("BtnCon", {btnMain, view->viewport()})));
    }

    // A word no generated line has, so the duplicate check reads every signature; then the same
    // word deleted from the end, and the first line deleted, which moves every other line.
    const QString absent = QString(30, u'ъ');
    const qsizetype before = dictionary.Count();
    edWVoc->setText(absent);
    // The view lays its rows out again after a row comes or goes, then repaints.
    Report("add", Milliseconds(timed("BtnAdd", {edWVoc, view->viewport()})));
    edWVoc->setText(absent);
    Report("delete_last", Milliseconds(timed("BtnDel", {edWVoc, view->viewport()})));
    edWVoc->setText(dictionary.Line(0).toString());
    Report("delete_first", Milliseconds(timed("BtnDel", {edWVoc, view->viewport()})));
    if (dictionary.Count() != before - 1)
        Fail(u"add and delete did not work as expected"_qs);
    Report("clear", Milliseconds(timed("BtnClear", {view->viewport()})));
    if (dictionary.Count() != 0)
        Fail(u"the dictionary was not cleared"_qs);

    // Loaded again and cancelled as soon as the progress dialog shows: from «Отмена» until the
    // window is back. The read waits at its first step until the cancel lands, so that a file of
    // any size still loads when the dialog shows; ten seconds at most, lest a cancel that never
    // lands hang the trial.
    form.findChild<DictionaryLoad *>()->SetReader(
        [](const QString &file, const ReadProgress &progress, TextFormat format) {
            bool holding = true;
            return ReadDictionaryFile(
                file,
                [&](double fraction) {
                    QElapsedTimer held;
                    held.start();
                    while (holding && progress(fraction)) {
                        if (held.elapsed() > 10000)
                            holding = false;
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    }
                    return progress(fraction);
                },
                format);
        });
    qint64 cancelled = -1;
    {
        ProgressCanceller cancel([&] { cancelled = clock.nsecsElapsed(); });
        Dialogs::SetNextFileName(path);
        QTest::mouseClick(control("BtnLoad"), Qt::LeftButton);
    }
    const qint64 back = clock.nsecsElapsed();
    if (cancelled < 0)
        Fail(u"a load was not cancelled while it read"_qs);
    if (dictionary.Count() != 0)
        Fail(u"a cancelled load changed the dictionary"_qs);
    Report("cancel", Milliseconds(back - cancelled));
    Report("peak", ProcessMemoryMb("VmHWM"));
    return 0;
}
