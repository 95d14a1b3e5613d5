/*
 * Times the word field and the count in a real main window, all in one process, and prints its
 * table as it goes. The generated dictionary is decoded and put straight into the model, without
 * the load path. After that each step is run through MedianMs, which repeats it with an untimed
 * preparation, and Row prints the median with a verdict where there is a limit. The steps share
 * one field, clipboard and window mode, so their order matters: several start from the state the
 * previous one left, and the field's length limit is lifted only for the last group.
 */
#include "entry_trials.h"

#include "core/dictionary.h"
#include "core/windows1251.h"
#include "generator.h"
#include "measure.h"
#include "trials.h"
#include "ui/UMain.h"
#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/word_edit.h"

#include <QClipboard>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <functional>
#include <limits>

namespace {

// Also the number of messages expected from the refused paste further down: one for each repeat.
constexpr int Repeats = 15;

// The median of `Repeats` runs of `step`, in milliseconds; `prepare` runs untimed before each.
double MedianMs(const std::function<void()> &step, const std::function<void()> &prepare = {})
{
    QList<double> times;
    QElapsedTimer timer;
    for (int i = 0; i < Repeats; ++i) {
        if (prepare)
            prepare();
        // Restarted in each repeat, after the preparation, so that refilling or clearing the field
        // is not counted.
        timer.start();
        step();
        times.append(Milliseconds(timer.nsecsElapsed()));
    }
    return Median(times);
}

// Counts the paint events of the widgets it watches.
class PaintCount final : public QObject
{
public:
    void Watch(QWidget *widget) { widget->installEventFilter(this); }
    int painted = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The filter sees the event before the widget does, so the count goes up just before the
        // widget draws itself.
        if (event->type() == QEvent::Paint)
            ++painted;
        // False lets the event go on to the widget. True would swallow it, and the widget would
        // not be painted at all.
        return false;
    }
};

// A limit of 0 or less means there is no target and no verdict. With a limit of 50, 42.3 ms is
// printed with "≤ 50  met" and 50.1 ms with "MISSED".
void Row(const QString &label, double ms, double limit = -1)
{
    QString line = label.leftJustified(52) + QLocale(QLocale::English).toString(ms, 'f', 2).rightJustified(9);
    if (limit > 0)
        line += u"   ≤ %1  %2"_qs.arg(limit).arg(ms <= limit ? u"met"_qs : u"MISSED"_qs);
    std::printf("%s\n", qUtf8Printable(line));
}

} // namespace

int RunEntryTrial(int &argc, char **argv, qsizetype lines)
{
    SlovarApplication app(argc, argv);
    TMainForm form;
    auto *edWord = form.findChild<QLineEdit *>(QStringLiteral("EdWord"));
    auto *label = form.findChild<QLabel *>(QStringLiteral("LblCount"));
    auto *btnMain = form.findChild<QPushButton *>(QStringLiteral("BtnMain"));
    auto *btnCon = form.findChild<QPushButton *>(QStringLiteral("BtnCon"));
    if (!edWord || !label || !btnMain || !btnCon)
        Fail("a control is missing");

    // By the program's own table: Qt without ICU has no Windows-1251 codec.
    QString text;
    // The cast to uchar matters where char is signed: the Cyrillic bytes lie above 127 and would
    // arrive as negative numbers. A byte with no character in the table becomes '?', which keeps
    // the line in place.
    for (const char b : MakeDictionaryBytes(lines, DictionarySeed))
        text += QChar(DecodeWindows1251(uchar(b)).value_or(u'?'));
    // Every line ends in CR LF, so three lines split into four parts, the last of them empty. Left
    // in, it would be an extra, empty dictionary line.
    QStringList words = text.split(u"\r\n"_qs);
    text.clear();
    words.removeLast(); // after the final line break
    form.TheDictionary().ReplaceAll(words);
    words.clear();

    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        Fail("the window was not shown");
    // A box would wait for an answer: none is expected, and any is answered at once.
    Dialogs::SetAnswerUnexpected(true);
    edWord->setFocus();
    // Runs the event loop for a moment, so that the first paints and the change of focus are not
    // charged to the first measured step.
    QTest::qWait(50);

    const QLocale english(QLocale::English);
    const int max = WordEdit::MaxLength;
    const QString word = MakeRussianWord(max, DictionarySeed + 1);
    std::printf("slovar-bench --entry: %s build, %s dictionary lines, medians of %d; times in ms\n\n",
        SLOVAR_BENCH_BUILD_TYPE, qUtf8Printable(english.toString(form.TheDictionary().Count())), Repeats);

    QGuiApplication::clipboard()->setText(word);
    const double paste = MedianMs(
        [&] {
            QTest::keyClick(edWord, Qt::Key_Insert, Qt::ShiftModifier);
            // repaint() draws at once, where update() would only ask for a later paint, so the
            // drawing falls within the timed step.
            edWord->repaint();
        },
        [&] { edWord->clear(); });
    // The preparation clears the field before each repeat and not after, so the last paste is
    // still there to check. The repaint rows that follow need this full field.
    if (edWord->text().size() != max)
        Fail("the paste did not go in");
    Row(u"Shift+Insert %1 letters, then repaint"_qs.arg(max), paste);

    Row(u"repaint, full field, cursor at the end"_qs, MedianMs([&] { edWord->repaint(); }), 50);
    edWord->home(false);
    Row(u"repaint, full field, cursor at the start"_qs, MedianMs([&] { edWord->repaint(); }), 50);
    // Back to the end, where the next steps type and delete.
    edWord->end(false);
    // Needs no preparation: the field is full, so each letter is turned away and every repeat
    // starts from the same text. The letter is sent as text with Key_unknown, as the key enum has
    // no name for it.
    const double typed = MedianMs([&] {
        QTest::sendKeyEvent(QTest::Click, edWord, Qt::Key_unknown, u"ж"_qs, Qt::NoModifier);
        edWord->repaint();
    });
    if (edWord->text().size() != max)
        Fail("a letter went in past the limit");
    Row(u"a letter typed into the full field, then repaint"_qs, typed);
    const double backspace = MedianMs(
        [&] {
            QTest::keyClick(edWord, Qt::Key_Backspace);
            edWord->repaint();
        },
        [&] {
            // Puts back the letter the previous Backspace took, so each repeat deletes from a
            // field of `max` letters. The first repeat finds it full already.
            if (edWord->text().size() < max)
                edWord->insert(u"ж"_qs);
        });
    Row(u"Backspace in the full field, then repaint"_qs, backspace);

    QGuiApplication::clipboard()->setText(word + u"ж"_qs);
    edWord->clear();
    const double refused = MedianMs([&] { QTest::keyClick(edWord, Qt::Key_Insert, Qt::ShiftModifier); });
    // Exactly one message per repeat and a field still empty show that every paste was refused
    // whole, not cut to fit. Taking the messages here also keeps them out of the check that
    // follows the counts.
    if (Dialogs::TakeUnexpected().size() != Repeats || !edWord->text().isEmpty())
        Fail("a paste over the limit was not refused");
    Row(u"a paste of %1 refused (message answered unshown)"_qs.arg(max + 1), refused);

    // Timed until the number is painted, as the window benchmark does it.
    // «Далее» empties the field: the word goes back in untimed.
    PaintCount labelPaints;
    labelPaints.Watch(label);
    // BtnMain is disabled while a result is shown, which serves as the sign of that mode.
    const auto inResultMode = [&] { return !btnMain->isEnabled(); };
    const auto clickCount = [&](const QString &counted, const QString &what) {
        const double ms = MedianMs(
            [&] {
                labelPaints.painted = 0;
                QTest::mouseClick(btnMain, Qt::LeftButton);
                // The window paints in one pass: the marked lines with the number.
                QElapsedTimer waited;
                waited.start();
                // processEvents() returns when nothing is pending, so the loop keeps polling and
                // notices the paint without the delay of a sleep. Ten seconds without one counts
                // as a failure.
                while (labelPaints.painted == 0) {
                    if (waited.elapsed() > 10000)
                        Fail("the number was not painted");
                    QCoreApplication::processEvents();
                }
            },
            [&] {
                // Skipped in the first repeat, which starts in edit mode. Later ones find the
                // result of the previous count still shown.
                if (inResultMode())
                    QTest::mouseClick(btnCon, Qt::LeftButton);
                edWord->setText(counted);
            });
        // After the last repeat the window should still show a result and no message should have
        // come. Otherwise the median describes something other than a count.
        if (!Dialogs::TakeUnexpected().isEmpty() || !inResultMode())
            Fail("the count did not run");
        Row(u"click «Посчитать» → number, "_qs + what, ms, 50);
        std::printf("  %s matches\n", qUtf8Printable(label->text().section(u'\n', -1)));
        // Leaves edit mode behind for the next call, whose first preparation and click start from
        // there.
        QTest::mouseClick(btnCon, Qt::LeftButton);
    };
    clickCount(word, u"the %1 letters"_qs.arg(max));
    clickCount(QString(max, u'ъ'), u"%1 × «ъ»"_qs.arg(max));
    clickCount(u"кот"_qs, u"«кот» (for comparison)"_qs);

    // What the limit saves: the same steps with n letters in the field.
    std::printf("\nthe field holding n letters, cursor at the end (the limit lifted here):\n");
    std::printf("%s%s%s\n", qUtf8Printable(u"  n"_qs.leftJustified(52)),
        qUtf8Printable(u"repaint"_qs.rightJustified(9)),
        qUtf8Printable(u"Backspace, repaint"_qs.rightJustified(20)));
    // Not put back afterwards, so steps that depend on the limit have to stay above this line.
    edWord->setMaxLength(std::numeric_limits<int>::max());
    for (int length : {1000, 10000, 30000, 100000, 300000, 1000000}) {
        edWord->setText(MakeRussianWord(length, DictionarySeed + 2));
        const double repaint = MedianMs([&] { edWord->repaint(); });
        const double edit = MedianMs(
            [&] {
                QTest::keyClick(edWord, Qt::Key_Backspace);
                edWord->repaint();
            },
            [&] {
                // As in the limited field, the deleted letter goes back in untimed, so every
                // Backspace starts from `length` letters.
                if (edWord->text().size() < length)
                    edWord->insert(u"ж"_qs);
            });
        std::printf("%s%s%s\n", qUtf8Printable((u"  "_qs + english.toString(length)).leftJustified(52)),
            qUtf8Printable(english.toString(repaint, 'f', 2).rightJustified(9)),
            qUtf8Printable(english.toString(edit, 'f', 2).rightJustified(20)));
    }
    return 0;
}
