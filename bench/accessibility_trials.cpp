/*
 * Measures what a listening screen reader costs the window, in two halves. RunAccessibilityTrial
 * is one trial: it builds the application and the main form, clicks through a load, two counts, F3
 * and the return to edit mode, and prints what it timed. RunAccessibilityTable writes a generated
 * dictionary, starts this same executable as a child for each trial, with listening on or off, and
 * collects the children's printed lines into a map of medians. In a trial the application object
 * has to exist before listening starts, and listening starts before the form is built.
 */
#include "accessibility_trials.h"

#include "core/dictionary.h"
#include "generator.h"
#include "measure.h"
#include "paint_watch.h"
#include "trial_window.h"
#include "trials.h"
#include "ui/UMain.h"
#include "ui/accessible_rows.h"
#include "ui/application.h"
#include "ui/dialogs.h"

#include <QAccessible>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#if SLOVAR_BENCH_ACCESSIBILITY
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>
#endif

#include <cstdio>
#include <map>

namespace {

// The key must hold no space: RunAccessibilityTable keeps a line only if it splits at spaces into
// exactly two parts, so "load 412.500000" is taken and a line with three parts is passed over.
void Report(const char *key, double value)
{
    std::printf("%s %.6f\n", key, value);
}

// What a reader does with each event: reads the object it is about and, in a list, the focused row.
int g_events = 0;

void ReadLikeAReader(QAccessibleEvent *event)
{
    // Adding to a volatile total makes the length of each text an observable result, so the
    // compiler cannot drop the queries whose cost is being measured.
    static volatile qsizetype heard = 0;
    // Counted before the null test, so events whose object has no interface are part of the
    // "events" figure too.
    ++g_events;
    QAccessibleInterface *iface = event->accessibleInterface();
    if (!iface)
        return;
    heard = heard + iface->text(QAccessible::Name).size();
    if (QAccessibleInterface *focused = iface->focusChild())
        heard = heard + focused->text(QAccessible::Name).size()
            + focused->text(QAccessible::Description).size();
}

bool StartListening()
{
#if SLOVAR_BENCH_ACCESSIBILITY
    // The platform integration belongs to the running application object, so this needs one to
    // exist already. It is reached through Qt's private headers, hence the build switch around it.
    QPlatformAccessibility *platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
    if (!platform)
        return false;
    // Installed before the switch is turned on, so that events raised from that moment on already
    // reach the handler.
    QAccessible::installUpdateHandler(ReadLikeAReader);
    platform->setActive(true);
    return QAccessible::isActive();
#else
    return false;
#endif
}

// A reader's first look at a window: every object, and the rows of a list it shows.
void ReadTree(QAccessibleInterface *iface)
{
    // Also ends the recursion for a child index that yields no interface.
    if (!iface)
        return;
    static volatile qsizetype read = 0;
    read = read + iface->text(QAccessible::Name).size();
    // Only a list is capped: one with 1,600,000 rows has 40 of them read, one with 12 has all 12.
    // Other objects are walked in full, since their children are the window's controls and not the
    // dictionary's lines.
    const int children
        = iface->role() == QAccessible::List ? std::min(iface->childCount(), 40) : iface->childCount();
    for (int i = 0; i < children; ++i)
        ReadTree(iface->child(i));
}

} // namespace

int RunAccessibilityTrial(int &argc, char **argv, bool listening, const QString &path)
{
    SlovarApplication app(argc, argv);
    if (listening && !StartListening())
        Fail(u"accessibility cannot be switched on here"_qs);
    TMainForm form;
    const auto control = [&form](const char *name) { return ControlOf(form, name); };
    form.findChild<QFileDialog *>(QStringLiteral("DiaOpen"))->setOption(QFileDialog::DontUseNativeDialog);
    auto *view = qobject_cast<QListView *>(control("MemVoc"));
    auto *label = qobject_cast<QLabel *>(control("LblCount"));
    auto *edWord = qobject_cast<QLineEdit *>(control("EdWord"));
    Dictionary &dictionary = form.TheDictionary();
    ShowForTrial(form);
    if (listening)
        ReadTree(QAccessible::queryAccessibleInterface(&form));

    PaintWatch painted;
    for (QWidget *w : {view->viewport(), static_cast<QWidget *>(label), control("BtnMain")})
        painted.Watch(w);
    // A message box would otherwise hold the trial up waiting for an answer. The boxes answered
    // this way are looked for after each timed step and reported as a failure.
    Dialogs::SetAnswerUnexpected(true);
    QElapsedTimer clock;
    clock.start();
    // Stays -1 unless the file name is really asked for, which the check after the load relies on.
    qint64 chosen = -1;
    Dialogs::SetNextFileName(path, [&] { chosen = clock.nsecsElapsed(); });
    // Paints noted before the model is reset still show the old lines. Forgetting them makes the
    // load end with a paint that comes after the new lines are in.
    QObject::connect(&dictionary, &Dictionary::modelReset, &form, [&] { painted.Reset(); });
    // Returns the nanoseconds from just before `act` until all of `shown` have been painted.
    // Earlier paints are forgotten first, or a leftover one would end the wait at once.
    const auto timed = [&](const std::function<void()> &act, std::initializer_list<QWidget *> shown) {
        painted.Reset();
        const qint64 start = clock.nsecsElapsed();
        act();
        if (!painted.WaitFor(shown))
            Fail(u"nothing was painted"_qs);
        for (const Dialogs::Shown &box : Dialogs::TakeUnexpected())
            Fail(u"a message appeared: "_qs + box.text);
        return clock.nsecsElapsed() - start;
    };
    // Gives back a function and does not click yet, so that the click itself happens inside the
    // time that `timed` takes.
    const auto click
        = [&](const char *name) { return [&, name] { QTest::mouseClick(control(name), Qt::LeftButton); }; };

    const qint64 start = clock.nsecsElapsed();
    // Turns the duration back into a point on `clock`, so that `chosen` can be subtracted from it.
    // With a start at 10 ms, a step of 500 ms and the file chosen at 60 ms, the load is reported
    // as 510 − 60 = 450 ms, without the dialog's part.
    const qint64 loaded = start + timed(click("BtnLoad"), {view->viewport()});
    if (dictionary.Count() == 0 || chosen < 0)
        Fail(u"the dictionary was not loaded"_qs);
    Report("load", Milliseconds(loaded - chosen));
    for (int length : {5, 10}) {
        edWord->setText(CountedWord(length));
        const QByteArray n = QByteArray::number(length);
        Report("count" + n, Milliseconds(timed(click("BtnMain"), {label, view->viewport()})));
        // F3 moves the current row, which a reader is told and reads.
        Report("f3_" + n,
            Milliseconds(
                timed([&] { QTest::keyClick(form.windowHandle(), Qt::Key_F3); }, {view->viewport()})));
        // Also the way back for the next round, whose text and click on BtnMain need edit mode
        // again.
        Report("con" + n, Milliseconds(timed(click("BtnCon"), {control("BtnMain"), view->viewport()})));
    }
    Report("peak", ProcessMemoryMb("VmHWM"));
    Report("events", g_events);
    Report("rows_alive", AccessibleRowsAlive());
    // Had listening stopped on the way, the later figures would be those of a window without a
    // reader, printed as "on".
    if (listening && !QAccessible::isActive())
        Fail(u"accessibility went off"_qs);
    return 0;
}

int RunAccessibilityTable(int runs, qsizetype lines)
{
#if !SLOVAR_BENCH_ACCESSIBILITY
    // Returns success, so that a full benchmark run in such a build does not fail for this table
    // alone.
    std::printf("\naccessibility on and off: not measured, built without Qt's private Gui headers\n");
    return 0;
#endif
    // Removed with its contents when this function returns, so it has to outlive the children,
    // which read the file by its path.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"words.txt"_qs);
    const QByteArray bytes = MakeDictionaryBytes(lines, DictionarySeed);
    QFile file(path);
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "slovar-bench: cannot write %s\n", qUtf8Printable(path));
        return 1;
    }
    file.close();
    std::map<QString, QList<double>> results; // "on:key" and "off:key"
    const auto run = [&](bool listening) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
            {u"--accessibility-trial"_qs, listening ? u"on"_qs : u"off"_qs, path});
        // A child that runs over 600,000 ms (ten minutes), crashes or exits with a non-zero code
        // fails the table, and its error output is shown.
        if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit
            || child.exitCode() != 0) {
            std::fprintf(stderr, "\nslovar-bench: the accessibility trial failed:\n%s\n",
                child.readAllStandardError().constData());
            return false;
        }
        for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> parts = line.trimmed().split(' ');
            if (parts.size() == 2)
                results[(listening ? u"on:"_qs : u"off:"_qs) + QString::fromLatin1(parts[0])].append(
                    parts[1].toDouble());
        }
        return true;
    };
    std::fprintf(stderr, "accessibility, %lld lines:", qlonglong(lines));
    // One of each discarded, then the two ways alternating, so that the machine's moods fall on both.
    if (!run(false) || !run(true))
        return 1;
    results.clear();
    for (int i = 0; i < runs; ++i) {
        // Even rounds run on then off, odd rounds off then on. Following the discarded off and on,
        // the order is on, off, off, on, on, off, so neither way is regularly the first of its
        // pair.
        if (!run(i % 2 == 0) || !run(i % 2 != 0))
            return 1;
        std::fprintf(stderr, " %d", i + 1);
    }
    std::fprintf(stderr, "\n");

    struct Row
    {
        const char *label;
        const char *key;
        bool judged; // held to ≤ 1.1× of off
    };
    const Row rows[] = {
        {"load: file chosen → lines shown", "load", true},
        {"click «Посчитать» → number, 5 letters", "count5", true},
        {"click «Посчитать» → number, 10 letters", "count10", true},
        {"F3 → next red line shown", "f3_5", false},
        {"click «Далее» → edit mode", "con5", false},
        {"peak RSS of the window process, MB", "peak", false},
        {"events a reader was told", "events", false},
        {"row objects alive at the end", "rows_alive", false},
    };
    const QLocale english(QLocale::English);
    std::printf("\naccessibility on (a reader's update handler) and off, %s lines: %d fresh processes each, "
                "alternating, medians; times in ms\n",
        qUtf8Printable(english.toString(lines)), runs);
    std::printf("%-42s%11s%11s%11s   target\n", "", "off", "on", "on ÷ off");
    for (const Row &row : rows) {
        const double off = Median(results[u"off:"_qs + QString::fromLatin1(row.key)]);
        const double on = Median(results[u"on:"_qs + QString::fromLatin1(row.key)]);
        // Without a reader no handler is installed, so "events" is 0 for off. The ratio is then
        // not computed and a dash is shown in its place.
        const double ratio = off > 0 ? on / off : 0;
        QString line = QString::fromUtf8(row.label);
        // Padded by hand because printf's field width counts bytes: «Посчитать» has 9 letters but
        // 18 bytes in UTF-8, which would push the columns out of line. The ratio below is padded
        // this way too, for its × sign.
        line += QString(std::max<qsizetype>(0, 42 - line.size()), u' ');
        const QString shownRatio = off > 0 ? english.toString(ratio, 'f', 2) + u'×' : u"—"_qs;
        std::printf("%s%11s%11s%11s", qUtf8Printable(line), qUtf8Printable(english.toString(off, 'f', 1)),
            qUtf8Printable(english.toString(on, 'f', 1)),
            qUtf8Printable(QString(std::max<qsizetype>(0, 11 - shownRatio.size()), u' ') + shownRatio));
        if (row.judged)
            std::printf("   ≤ 1.1×  %s", ratio <= 1.1 ? "met" : "MISSED");
        std::printf("\n");
    }
    return 0;
}
