/*
 * Measures how quickly the dictionary window answers keys, edits and repaints, and prints the
 * medians beside their targets. RunViewTable is the parent: it starts this same executable once
 * per run with "--view-trial" and a kind, and gathers what the child prints. In the child,
 * RunViewTrial builds the application and one ViewBench, then hands that to the trial of the kind.
 * Results pass between the two as "key value" lines, so a key given to Report has to match a key
 * in the table's rows. Most times run from an action to the next paint, which event filters note
 * in a flag.
 */
#include "view_trials.h"

#include "core/dictionary.h"
#include "core/dictionary_file.h"
#include "core/placements.h"
#include "generator.h"
#include "measure.h"
#include "trials.h"
#include "ui/UMain.h"
#include "ui/application.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolTip>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <malloc.h>
#endif

namespace {

// 1.29 million generated lines. Counting a word that holds every letter many times marks the
// first line of every class of equal words, 1.19 million; the marks are then set on every line
// but one in 32, 1.25 million, the number the target is stated for.
constexpr qsizetype DictionaryLines = 1290000;
// Sample counts behind the medians. The filter trials derive theirs from this one: 25 / 5 gives 5
// rounds, thus 10 length times and 15 letter times.
constexpr int KeyPresses = 25;
constexpr int Switches = 5;
constexpr int Repaints = 15;

// The kinds in the order the table runs them. Each has to be known to RunViewTrial as well, since
// a child given an unknown kind fails and that ends the whole table.
const char *const Kinds[] = {"matches", "long", "huge", "found", "found_edits", "found_small"};

// The dictionaries of the found words' trials: the view trial's size, the size the editing
// targets are stated for, and that of the ready-made dictionary of initial forms.
constexpr qsizetype EditLines = 1600000;
constexpr qsizetype SmallLines = 146269;

// The key must hold no space: RunViewTable splits a line at spaces and keeps it when it has
// exactly two parts.
void Report(const char *key, double value)
{
    std::printf("%s %.6f\n", key, value);
}

// Gives 32 letters from а to я, ё and 26 Latin ones, 59 in all, repeated 40 times: a word of 2360
// characters.
QString EveryLetterOften()
{
    QString letters;
    // The code points from а to я are contiguous; ё lies outside that range, so it is added by
    // hand below.
    for (char16_t c = u'а'; c <= u'я'; ++c)
        letters += QChar(c);
    letters += u"ёabcdefghijklmnopqrstuvwxyz"_qs;
    return letters.repeated(40);
}

// The window, offscreen, with its dictionary view and a way to wait for the view's next paint.
// Milliseconds from `act` until `painted` is set by a paint that the events bring; `what` names
// the paint a failure waited for.
double UntilPainted(bool &painted, const std::function<void()> &act, const char *what)
{
    // Events already queued are handled before the flag is cleared, so that a paint left over from
    // earlier work is not taken for the answer to `act`.
    QCoreApplication::processEvents();
    painted = false;
    QElapsedTimer timer;
    timer.start();
    act();
    while (!painted) {
        if (timer.elapsed() > 20000)
            Fail(what);
        // The time includes whatever else this call handles along with the paint, and an `act`
        // that paints before it returns skips the loop altogether.
        QCoreApplication::processEvents();
    }
    return Milliseconds(timer.nsecsElapsed());
}

// Owns the main form and watches its dictionary view. The constructor returns once the window is
// exposed, so a trial can send keys and clicks straight away; `view` points into `form` and lives
// as long as it does.
class ViewBench final : public QObject
{
public:
    ViewBench()
    {
        view = form.findChild<QAbstractItemView *>(QStringLiteral("MemVoc"));
        if (!view)
            Fail("no dictionary view");
        // An item view draws its rows on its viewport, so the paint events to wait for arrive
        // there and not at the view itself.
        view->viewport()->installEventFilter(this);
        form.show();
        if (!QTest::qWaitForWindowExposed(&form))
            Fail("the window was not shown");
    }

    Dictionary &TheDictionary() { return form.TheDictionary(); }

    // Milliseconds from `act` to the end of the view's next paint.
    double ToRepaint(const std::function<void()> &act)
    {
        return UntilPainted(m_painted, act, "the view was not repainted");
    }

    // Sends the key where a user's key would go: to the widget that has the focus, or to the form
    // when none has. What a key does may therefore depend on which window was activated last.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &form;
        QTest::keyClick(target, key, modifiers);
    }

    // Counts through the window's own field and button rather than through the model. The wait
    // lets the repaints that follow the count finish before a trial starts timing.
    void Count(const QString &word)
    {
        form.findChild<QLineEdit *>(QStringLiteral("EdWord"))->setText(word);
        QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("BtnMain")), Qt::LeftButton);
        QTest::qWait(50);
    }

    TMainForm form;
    QAbstractItemView *view = nullptr;

protected:
    // Seen before the paint; processEvents() returns once the paint is done.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_painted = true;
        // False lets the event go on to the viewport; true would swallow the paint being timed.
        return false;
    }

private:
    bool m_painted = false;
};

// Notes the paints of the found words' list, whose window is made at the first Ctrl+L.
class FoundListPaints final : public QObject
{
public:
    // The list does not exist yet when this is made, so the filter sits on the application and
    // sees the events of its widgets, whichever window they belong to. It goes away with this
    // object.
    FoundListPaints() { qApp->installEventFilter(this); }

    // Milliseconds from `act` to the end of the list's next paint.
    double ToRepaint(const std::function<void()> &act)
    {
        return UntilPainted(m_painted, act, "the found words were not painted");
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The paint arrives at the list's viewport, which carries no name of its own here, so the
        // name is looked for on its parent, the list.
        if (event->type() == QEvent::Paint && watched->parent()
            && watched->parent()->objectName() == u"MemFound")
            m_painted = true;
        return false;
    }

private:
    bool m_painted = false;
};

// The heap's bytes in use, whether the allocator keeps freed memory or gives it back: what the
// resident size cannot tell apart.
double HeapBytesInUse()
{
#ifdef Q_OS_WIN
    // Every heap of the process, the C runtime's among them: the blocks in use.
    std::vector<HANDLE> heaps(::GetProcessHeaps(0, nullptr) + 16);
    // The call above asks for the number of heaps only; 16 spare places leave room for heaps made
    // in between, and resizing to the number returned drops the unused ones.
    heaps.resize(::GetProcessHeaps(DWORD(heaps.size()), heaps.data()));
    double bytes = 0;
    for (HANDLE heap : heaps) {
        // A heap that cannot be locked is left out of the sum, because walking it while another
        // thread allocates would not give a consistent picture.
        if (!::HeapLock(heap))
            continue;
        // A zeroed entry, with its data pointer null, tells HeapWalk to start at the heap's first
        // block; later calls go on from the entry they filled in.
        PROCESS_HEAP_ENTRY entry{};
        while (::HeapWalk(heap, &entry)) {
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
                bytes += double(entry.cbData);
        }
        ::HeapUnlock(heap);
    }
    return bytes;
#else
    // Large blocks are mapped on their own and are missing from `uordblks`; `hblkhd` adds them,
    // without which a long list could seem to take no memory.
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks) + double(info.hblkhd);
#endif
}

// Top-level widgets include hidden ones, so a closed window is found too: a caller that needs it
// on screen has to check isVisible() itself.
QWidget *FoundWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == u"FoundWordsForm")
            return w;
    }
    Fail("no found words' window");
}

// Fills the dictionary through the file parser and the model, bypassing the window's load command.
// The fixed seed goes with the number of lines, so that trials of one size ask for the same text.
void LoadGenerated(ViewBench &bench, qsizetype lines)
{
    DictionaryFile file = ParseDictionaryBytes(MakeDictionaryBytes(lines, DictionarySeed));
    if (!file.IsValid())
        Fail("the generated dictionary was refused");
    bench.TheDictionary().ReplaceAll(std::move(file.lines));
    QTest::qWait(50);
}

// Ctrl+L after the count: the first time, which makes the window, and then after closing it,
// with the list's memory; then the filters, each changed and changed back.
void ReportFoundWords(ViewBench &bench, const QByteArray &prefix)
{
    FoundListPaints paints;
    // The key goes to the main form and not to the focused widget as in Press, since the found
    // words' window may hold the focus.
    const auto ctrlL = [&] { QTest::keyClick(&bench.form, Qt::Key_L, Qt::ControlModifier); };
    Report(prefix + "_open_first", paints.ToRepaint(ctrlL));
    QWidget *found = FoundWindow();
    QList<double> opens;
    double growth = 0;
    for (int i = 0; i < Switches; ++i) {
        found->close();
        // Ctrl+L belongs to the main window, which has to be the active one.
        bench.form.activateWindow();
        QTest::qWait(50);
        // Taken with the window closed, so the growth is what opening it again allocates. Memory
        // that the closed window kept would not show up here.
        const double before = HeapBytesInUse();
        opens.append(paints.ToRepaint(ctrlL));
        QTest::qWait(50);
        growth += HeapBytesInUse() - before;
    }
    Report(prefix + "_open", Median(opens));
    // Averages the growth over the openings and then over the matches: 23,800,000 bytes over 5
    // openings of 1,190,000 matches make 4 bytes a match.
    Report(prefix + "_bytes_per_match", growth / Switches / double(bench.TheDictionary().Marks().Count()));

    auto *from = found->findChild<QSpinBox *>(QStringLiteral("SpnFrom"));
    auto *letters = found->findChild<QLineEdit *>(QStringLiteral("EdLetters"));
    QList<double> lengths;
    QList<double> typed;
    // Each step sets a value that differs from the one before, and each round ends where it began.
    // Setting the same value again would signal no change, leaving no paint to wait for.
    for (int i = 0; i < KeyPresses / 5; ++i) {
        const int shortest = from->value();
        lengths.append(paints.ToRepaint([&] { from->setValue(shortest + 2); }));
        lengths.append(paints.ToRepaint([&] { from->setValue(shortest); }));
        typed.append(paints.ToRepaint([&] { letters->setText(u"о"_qs); }));
        typed.append(paints.ToRepaint([&] { letters->setText(u"ок"_qs); }));
        typed.append(paints.ToRepaint([&] { letters->setText(QString()); }));
    }
    Report(prefix + "_filter_length", Median(lengths));
    Report(prefix + "_filter_letters", Median(typed));
}

int RunFoundTrial(ViewBench &bench)
{
    LoadGenerated(bench, DictionaryLines);
    bench.Count(EveryLetterOften());
    Report("found_matches", double(bench.TheDictionary().Marks().Count()));
    ReportFoundWords(bench, "found");
    return 0;
}

// A word of about 500 matches over the size of the ready-made dictionary of initial forms.
int RunFoundSmallTrial(ViewBench &bench)
{
    LoadGenerated(bench, SmallLines);
    QString word;
    // Tries up to 1000 words of 14 letters from successive seeds and takes the first with 450 to
    // 550 matches, both ends included. The seeds are fixed, so the choice does not vary from run
    // to run.
    for (quint64 k = 0; word.isEmpty() && k < 1000; ++k) {
        const QString candidate = MakeRussianWord(14, DictionarySeed + k);
        // Counts on the store directly, which leaves the marks and the window untouched while
        // words are being tried.
        const qsizetype matches = CountPlacements(candidate, bench.TheDictionary().Store()).count;
        if (matches >= 450 && matches <= 550)
            word = candidate;
    }
    if (word.isEmpty())
        Fail("no word of about 500 matches");
    bench.Count(word);
    Report("small_matches", double(bench.TheDictionary().Marks().Count()));
    ReportFoundWords(bench, "small");
    return 0;
}

// Adding and deleting a word and clearing, first as the window trial does them, then again with
// the found words' window open over a count of nearly every line, after «Далее».
int RunFoundEditsTrial(ViewBench &bench)
{
    LoadGenerated(bench, EditLines);
    auto *edWVoc = bench.form.findChild<QLineEdit *>(QStringLiteral("EdWVoc"));
    const auto click = [&](const char *button) {
        QTest::mouseClick(bench.form.findChild<QPushButton *>(QString::fromLatin1(button)), Qt::LeftButton);
    };
    // A word the dictionary is not expected to hold, so that adding it appends a line and the
    // delete that follows takes that same last line, leaving the earlier ones in place.
    const QString absent = QString(30, u'ъ');
    // One round of edits under keys ending in `suffix`. The added word is deleted again and the
    // first line goes too, so a round leaves the dictionary one line shorter, and the second round
    // starts from there.
    const auto edits = [&](const QByteArray &suffix) {
        edWVoc->setText(absent);
        Report("edit_add" + suffix, bench.ToRepaint([&] { click("BtnAdd"); }));
        edWVoc->setText(absent);
        Report("edit_delete_last" + suffix, bench.ToRepaint([&] { click("BtnDel"); }));
        edWVoc->setText(bench.TheDictionary().Line(0).toString());
        Report("edit_delete_first" + suffix, bench.ToRepaint([&] { click("BtnDel"); }));
    };
    edits("");
    bench.Count(EveryLetterOften());
    Report("edit_matches", double(bench.TheDictionary().Marks().Count()));
    bench.Press(Qt::Key_L, Qt::ControlModifier);
    QTest::qWait(50);
    // Existence alone would prove nothing, as FoundWindow also returns a hidden window.
    if (!FoundWindow()->isVisible())
        Fail("Ctrl+L did not open the found words");
    bench.form.activateWindow();
    click("BtnCon");
    QTest::qWait(50);
    edits("_found");
    Report("edit_clear_found", bench.ToRepaint([&] { click("BtnClear"); }));
    // Both have to hold: the clear emptied the dictionary, and the list still shows rows from the
    // count made before it.
    if (bench.TheDictionary().Count() != 0
        || FoundWindow()->findChild<QAbstractItemView *>()->model()->rowCount() == 0)
        Fail("the found words did not outlive the dictionary");
    return 0;
}

// Times the keys over marks set by hand, since the count leaves fewer than wanted. The count still
// comes first, to put the window in result mode; SetMarks then replaces its marks.
int RunMatchesTrial(ViewBench &bench)
{
    DictionaryFile file = ParseDictionaryBytes(MakeDictionaryBytes(DictionaryLines, DictionarySeed));
    if (!file.IsValid())
        Fail("the generated dictionary was refused");
    bench.TheDictionary().ReplaceAll(std::move(file.lines));
    bench.Count(EveryLetterOften());
    Report("counted", double(bench.TheDictionary().Marks().Count()));
    LineBits marks(bench.TheDictionary().Count());
    for (qsizetype i = 0; i < marks.Size(); ++i) {
        if (i % 32 != 31)
            marks.Set(i);
    }
    bench.TheDictionary().SetMarks(std::move(marks));
    QTest::qWait(50);
    Report("lines", double(bench.TheDictionary().Count()));
    Report("matches", double(bench.TheDictionary().Marks().Count()));

    // The presses follow one another with no reset between them, so the median covers a walk
    // through the matches and not one jump repeated.
    const auto median = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QList<double> times;
        for (int i = 0; i < KeyPresses; ++i)
            times.append(bench.ToRepaint([&] { bench.Press(key, modifiers); }));
        return Median(times);
    };
    Report("f3", median(Qt::Key_F3, Qt::NoModifier));
    Report("shift_f3", median(Qt::Key_F3, Qt::ShiftModifier));

    QList<double> on;
    QList<double> off;
    QList<double> f3Only;
    for (int i = 0; i < Switches; ++i) {
        // Ctrl+F is a toggle, so the two presses in a round have to stay paired: the round starts
        // and ends with the whole dictionary shown. The row counts are checked outside the timed
        // part.
        on.append(bench.ToRepaint([&] { bench.Press(Qt::Key_F, Qt::ControlModifier); }));
        if (bench.view->model()->rowCount() != bench.TheDictionary().Marks().Count())
            Fail("Ctrl+F did not show only the matches");
        f3Only.append(bench.ToRepaint([&] { bench.Press(Qt::Key_F3); }));
        off.append(bench.ToRepaint([&] { bench.Press(Qt::Key_F, Qt::ControlModifier); }));
        if (bench.view->model()->rowCount() != bench.TheDictionary().Count())
            Fail("Ctrl+F did not show the whole dictionary again");
    }
    Report("only_on", Median(on));
    Report("only_off", Median(off));
    Report("f3_only", Median(f3Only));

    // Every match selected and copied, as Ctrl+F, Ctrl+A, Ctrl+C does.
    bench.Press(Qt::Key_F, Qt::ControlModifier);
    bench.Press(Qt::Key_A, Qt::ControlModifier);
    // No paint is awaited here: the time ends when the key press returns, and the clipboard is
    // read after that.
    QElapsedTimer timer;
    timer.start();
    bench.Press(Qt::Key_C, Qt::ControlModifier);
    Report("copy_matches", Milliseconds(timer.nsecsElapsed()));
    // Line breaks stand between the copied lines with none after the last, so 3 matches give 2
    // breaks and the count adds one.
    const qsizetype copied = QGuiApplication::clipboard()->text().count(u'\n') + 1;
    if (copied != bench.TheDictionary().Marks().Count())
        Fail("the copy did not hold every match");
    return 0;
}

// Repaints of the view and of the whole window, and a tooltip over the first line.
void ReportRepaints(ViewBench &bench, const char *prefix)
{
    // repaint() draws before it returns, so the call can be timed directly, without the flag and
    // the event loop that UntilPainted needs.
    const auto median = [&](QWidget *widget) {
        QList<double> times;
        for (int i = 0; i < Repaints; ++i) {
            QElapsedTimer timer;
            timer.start();
            widget->repaint();
            times.append(Milliseconds(timer.nsecsElapsed()));
        }
        return Median(times);
    };
    const QByteArray key(prefix);
    Report(key + "_view", median(bench.view->viewport()));
    // The focus is set before the selection is timed, because a view may draw selected rows
    // differently when it lacks the focus.
    bench.view->setFocus();
    bench.view->selectAll();
    Report(key + "_selected", median(bench.view->viewport()));
    // The whole window drawn, every control in it.
    QList<double> grabs;
    for (int i = 0; i < Repaints; ++i) {
        QElapsedTimer timer;
        timer.start();
        // The pixmap lives until the end of the round, so freeing it falls outside the time taken.
        const QPixmap drawn = bench.form.grab();
        grabs.append(Milliseconds(timer.nsecsElapsed()));
    }
    Report(key + "_window", Median(grabs));

    QWidget *viewport = bench.view->viewport();
    const QPoint at = bench.view->visualRect(bench.view->model()->index(0, 0)).center();
    QElapsedTimer timer;
    timer.start();
    // The help event is made and sent by hand, which keeps the delay of a resting mouse pointer
    // out of the time.
    QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &help);
    Report(key + "_tooltip", Milliseconds(timer.nsecsElapsed()));
    if (!QToolTip::isVisible())
        Fail("no tooltip over a long line");
    QToolTip::hideText();
}

int RunLongTrial(ViewBench &bench, qsizetype lines, qsizetype units, const char *prefix)
{
    QStringList text;
    for (qsizetype i = 0; i < lines; ++i)
        text.append(QString(units, QChar(char16_t(u'а' + i % 32))));
    bench.TheDictionary().ReplaceAll(text);
    // Lets go of the source strings before the repaints are timed.
    text.clear();
    QTest::qWait(50);
    ReportRepaints(bench, prefix);
    return 0;
}

} // namespace

// The application is made before the window, as widgets require, and outlives it, since locals are
// destroyed in reverse order. It keeps a reference to `argc`, hence the parameter's type.
int RunViewTrial(int &argc, char **argv, const QString &kind)
{
    SlovarApplication app(argc, argv);
    ViewBench bench;
    if (kind == u"matches")
        return RunMatchesTrial(bench);
    if (kind == u"long")
        return RunLongTrial(bench, 20, 1024 * 1024, "long");
    if (kind == u"huge")
        return RunLongTrial(bench, 1, 100 * 1024 * 1024, "huge");
    if (kind == u"found")
        return RunFoundTrial(bench);
    if (kind == u"found_small")
        return RunFoundSmallTrial(bench);
    if (kind == u"found_edits")
        return RunFoundEditsTrial(bench);
    Fail("unknown view trial");
}

// Returns 1 at the first child that fails, without printing a table, so a table that appears comes
// from runs that all succeeded. Progress goes to stderr, which leaves stdout to the table.
int RunViewTable(int runs, const QStringList &only)
{
    std::map<QString, QList<double>> results;
    for (const char *kind : Kinds) {
        if (!only.isEmpty() && !only.contains(QString::fromLatin1(kind)))
            continue;
        std::fprintf(stderr, "view trial %s:", kind);
        for (int run = 0; run < runs; ++run) {
            QProcess child;
            child.start(
                QCoreApplication::applicationFilePath(), {u"--view-trial"_qs, QString::fromLatin1(kind)});
            // Allows a child ten minutes. A child that did not start or finish fails the first
            // test, so the exit status is read only from one that has ended.
            if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit
                || child.exitCode() != 0) {
                std::fprintf(stderr, "\nslovar-bench: the view trial %s failed:\n%s\n", kind,
                    child.readAllStandardError().constData());
                return 1;
            }
            // Gathers one value per run under each key, so the table shows medians over the runs
            // of figures that are often medians themselves. Trimming removes the carriage return
            // that Windows puts at a line's end.
            for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
                const QList<QByteArray> parts = line.trimmed().split(' ');
                if (parts.size() == 2)
                    results[QString::fromLatin1(parts[0])].append(parts[1].toDouble());
            }
            std::fprintf(stderr, " %d", run + 1);
        }
        std::fprintf(stderr, "\n");
    }

    // A row without a target gets no verdict. `target` is the text printed and `limit` the number
    // compared, so the two have to be changed together.
    struct Row
    {
        const char *label;
        const char *key;
        int decimals;
        const char *target = nullptr;
        double limit = 0;
    };
    const Row rows[] = {
        {"dictionary lines", "lines", 0},
        {"  marked by the count", "counted", 0},
        {"  marked for the trials", "matches", 0},
        {"F3 → next match shown", "f3", 2, "≤ 10", 10},
        {"Shift+F3 → previous match shown", "shift_f3", 2, "≤ 10", 10},
        {"Ctrl+F → only the matches shown", "only_on", 1, "≤ 100", 100},
        {"  F3 among the matches only", "f3_only", 2, "≤ 10", 10},
        {"Ctrl+F → whole dictionary shown", "only_off", 1, "≤ 100", 100},
        {"Ctrl+A, Ctrl+C of every match", "copy_matches", 0},
        {"20 lines of 1 MiB: repaint the view", "long_view", 2, "≤ 20", 20},
        {"  all selected, focused", "long_selected", 2, "≤ 20", 20},
        {"  repaint the window", "long_window", 2, "≤ 20", 20},
        {"  tooltip over a line", "long_tooltip", 2},
        {"1 line of 100 MiB: repaint the view", "huge_view", 2, "≤ 20", 20},
        {"  all selected, focused", "huge_selected", 2, "≤ 20", 20},
        {"  repaint the window", "huge_window", 2, "≤ 20", 20},
        {"  tooltip over the line", "huge_tooltip", 2},
        {"found words: matches listed", "found_matches", 0},
        {"  Ctrl+L → list painted, window made", "found_open_first", 1, "≤ 100", 100},
        {"  Ctrl+L → list painted, window closed", "found_open", 1, "≤ 100", 100},
        {"  length filter changed → repainted", "found_filter_length", 1, "≤ 50", 50},
        {"  letters filter changed → repainted", "found_filter_letters", 1, "≤ 50", 50},
        {"  list's memory, bytes a match", "found_bytes_per_match", 2, "≤ 8", 8},
        {"146,269 lines: matches listed", "small_matches", 0},
        {"  Ctrl+L → list painted, window made", "small_open_first", 2, "≤ 10", 10},
        {"  Ctrl+L → list painted, window closed", "small_open", 2, "≤ 10", 10},
        {"  length filter changed → repainted", "small_filter_length", 2, "≤ 10", 10},
        {"  letters filter changed → repainted", "small_filter_letters", 2, "≤ 10", 10},
        {"1,600,000 lines: add a new word", "edit_add", 1, "≤ 20", 20},
        {"  delete the last line", "edit_delete_last", 1, "≤ 20", 20},
        {"  delete the first line", "edit_delete_first", 1, "≤ 20", 20},
        {"  found words open, matches", "edit_matches", 0},
        {"  add a new word, found words open", "edit_add_found", 1, "≤ 20", 20},
        {"  delete the last line, found words open", "edit_delete_last_found", 1, "≤ 20", 20},
        {"  delete the first line, found words open", "edit_delete_first_found", 1, "≤ 20", 20},
        {"  clear, found words open", "edit_clear_found", 1, "≤ 20", 20},
    };
    const QLocale english(QLocale::English);
    std::printf("\ndictionary view: %d fresh processes per trial, medians; times in ms\n", runs);
    for (const Row &row : rows) {
        // A key with no values, as when `only` left its trial out, keeps its row with a dash and
        // gets no verdict.
        const auto found = results.find(QString::fromLatin1(row.key));
        std::optional<double> value;
        if (found != results.end() && !found->second.isEmpty())
            value = Median(found->second);
        QString line = QString::fromUtf8(row.label).leftJustified(42)
            + (value ? english.toString(*value, 'f', row.decimals) : u"—"_qs).rightJustified(11);
        if (row.target) {
            line += u"   "_qs + QString::fromUtf8(row.target);
            // The unrounded median is compared, and the limit itself still passes: 10.004 against
            // 10 prints as 10.00 and yet is missed.
            if (value)
                line += *value <= row.limit ? u"  met"_qs : u"  MISSED"_qs;
        }
        std::printf("%s\n", qUtf8Printable(line));
    }
    return 0;
}
