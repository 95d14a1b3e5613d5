// The dictionary view beyond its lines: the keys of result mode (F3, Shift+F3, Ctrl+F), its
// tooltips, long lines, and where it scrolls after a word is added.

#include "core/display_text.h"
#include "core/row_texts.h"
#include "ui/application.h"
#include "window_fixture.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QRandomGenerator>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// Counting «кот» marks «ток» (line 1, the greatest match: the selection is left on it), «от»
// (line 3) and «кто» (line 7); «Ток» repeats «ток» and is not marked.
const QStringList Scattered{u"лес"_qs, u"ток"_qs, u"дом"_qs, u"от"_qs, u"сад"_qs, u"кит"_qs, u"Ток"_qs,
    u"кто"_qs, QString(), u"мир"_qs};
const QList<int> ScatteredMatches{1, 3, 7};

} // namespace

class TestDictionaryView : public WindowFixture
{
    Q_OBJECT

    QAbstractItemModel *ViewModel() { return MemVoc()->model(); }

    // Goes the way a user does, through the word field and the button. QVERIFY returns from this
    // helper only, so a calling test runs on after a failure recorded here.
    void Count(const QStringList &lines, const QString &word)
    {
        TheDictionary().ReplaceAll(lines);
        EdWord()->setText(word);
        QTest::mouseClick(Button("BtnMain"), Qt::LeftButton);
        QVERIFY(InResultMode());
    }

    // Presses a key where the keyboard focus is, or on the window when no control has it.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The focus is looked up again at each press. When F3 has moved it to the view, the next
        // press is sent to the view and no longer to the control the test started from.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : form;
        QTest::keyClick(target, key, modifiers);
    }

    // The whole line of a row of the model MemVoc shows.
    QString WholeLine(int row)
    {
        // The cast yields null when the model is not a RowTexts, and the result is then an empty
        // string. WholeText is asked instead of the display role because the display role can hold
        // a shortened line.
        const auto *rows = dynamic_cast<const RowTexts *>(ViewModel());
        return rows && row >= 0 ? rows->WholeText(row).value().toString() : QString();
    }

    // With no current index the row is -1, which WholeLine turns into an empty string.
    QString CurrentWord() { return WholeLine(MemVoc()->currentIndex().row()); }

    QStringList ShownWords()
    {
        QStringList words;
        for (int row = 0; row < ViewModel()->rowCount(); ++row)
            words.append(WholeLine(row));
        return words;
    }

    // Sorted because the selection model promises no order for the rows it returns, while the
    // tests compare whole lists.
    QList<int> SelectedRows()
    {
        QList<int> rows;
        for (const QModelIndex &index : MemVoc()->selectionModel()->selectedRows())
            rows.append(index.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // The rectangle must lie inside the viewport entirely, so a row cut by an edge counts as not
    // shown.
    bool RowIsShown(int row)
    {
        const QRect rect = MemVoc()->visualRect(ViewModel()->index(row, 0));
        return rect.isValid() && MemVoc()->viewport()->rect().contains(rect);
    }

    // What hovering the view at `pos` (viewport coordinates) shows: the tooltip's text, or
    // nothing.
    QString ToolTipAt(QPoint pos)
    {
        // The help event goes straight to the viewport, so there is no hover delay to wait for.
        // sendEvent returns after the event is handled, which lets the next line read the result
        // at once.
        QWidget *viewport = MemVoc()->viewport();
        QHelpEvent help(QEvent::ToolTip, pos, viewport->mapToGlobal(pos));
        QApplication::sendEvent(viewport, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }

private slots:
    void cleanup()
    {
        // The tooltip is shared by the whole application and hideText takes effect after a short
        // delay, hence the polling. One left visible would be read by the next test's ToolTipAt as
        // its own. The fixture's cleanup has to be called explicitly because this slot takes its
        // place.
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
        WindowFixture::cleanup();
    }

    void f3GoesFromMatchToMatch_data()
    {
        QTest::addColumn<bool>("backwards");
        QTest::addColumn<QByteArray>("focus"); // where the keys are pressed
        QTest::addColumn<bool>("onlyMatches");
        QTest::addColumn<QList<int>>("lines"); // the lines made current, one per key press
        // The count leaves «ток» (line 1) current; the first key goes to the first (last) red line.
        const QList<int> forward{1, 3, 7, 1};
        const QList<int> backward{7, 3, 1, 7};
        for (const char *focus : {"window", "BtnCon", "MemVoc"}) {
            QTest::addRow("F3, focus on %s", focus) << false << QByteArray(focus) << false << forward;
            QTest::addRow("Shift+F3, focus on %s", focus) << true << QByteArray(focus) << false << backward;
        }
        QTest::newRow("F3, only the matches shown") << false << QByteArray("MemVoc") << true << forward;
        QTest::newRow("Shift+F3, only the matches shown") << true << QByteArray("MemVoc") << true << backward;
    }

    void f3GoesFromMatchToMatch()
    {
        QFETCH(bool, backwards);
        QFETCH(QByteArray, focus);
        QFETCH(bool, onlyMatches);
        QFETCH(QList<int>, lines);
        Count(Scattered, u"кот"_qs);
        QCOMPARE(CurrentWord(), u"ток"_qs);
        // Ctrl+F comes before the focus is set, because it moves the focus to the view itself.
        if (onlyMatches)
            Press(Qt::Key_F, Qt::ControlModifier);
        if (focus == "BtnCon") {
            Button("BtnCon")->setFocus();
        } else if (focus == "MemVoc") {
            MemVoc()->setFocus();
        } else {
            // Nothing is focused here on purpose: the count must have left the focus on no
            // control, so that Press sends the key to the window.
            QVERIFY(QApplication::focusWidget() == nullptr || QApplication::focusWidget() == form);
        }

        for (int line : lines) {
            Press(Qt::Key_F3, backwards ? Qt::ShiftModifier : Qt::NoModifier);
            QCOMPARE(CurrentWord(), Scattered[line]);
            const int row = onlyMatches ? int(ScatteredMatches.indexOf(line)) : line;
            QCOMPARE(MemVoc()->currentIndex().row(), row);
            QCOMPARE(SelectedRows(), QList<int>{row});
            // Wherever the key was pressed, F3 must also hand the focus to the view.
            QCOMPARE(QApplication::focusWidget(), MemVoc());
        }
        QVERIFY(InResultMode());
    }

    // Over many scattered matches, F3 visits every red line once in dictionary order from the
    // first, wherever the count left the current line, and Shift+F3 the same backwards from the
    // last.
    void f3VisitsEveryMatch_data()
    {
        QTest::addColumn<bool>("backwards");
        QTest::addColumn<bool>("onlyMatches");
        QTest::newRow("F3") << false << false;
        QTest::newRow("Shift+F3") << true << false;
        QTest::newRow("F3, only the matches shown") << false << true;
        QTest::newRow("Shift+F3, only the matches shown") << true << true;
    }

    void f3VisitsEveryMatch()
    {
        QFETCH(bool, backwards);
        QFETCH(bool, onlyMatches);
        QRandomGenerator random(1313);
        const QString letters = u"котнасилрдм"_qs;
        QStringList lines;
        for (int i = 0; i < 3000; ++i) {
            QString word;
            for (int n = 1 + random.bounded(6); n > 0; --n)
                word += letters[random.bounded(int(letters.size()))];
            lines.append(word);
        }
        Count(lines, u"котонос"_qs);
        QList<int> red; // the reference: the lines the view shows in red
        for (int row = 0; row < ViewModel()->rowCount(); ++row) {
            if (LineColour(row) == QColor(255, 0, 0))
                red.append(row);
        }
        QVERIFY(red.size() > 50);
        QCOMPARE(LblCount()->text(), WindowText::CountCaption + QString::number(red.size()));
        const int start = MemVoc()->currentIndex().row();
        QVERIFY(red.contains(start));

        QVERIFY(start != red.first() && start != red.last());
        QList<int> expected = red;
        if (backwards)
            std::reverse(expected.begin(), expected.end());
        if (onlyMatches) {
            Press(Qt::Key_F, Qt::ControlModifier);
            QCOMPARE(ViewModel()->rowCount(), red.size());
        }
        QList<int> visited;
        for (qsizetype step = 0; step < red.size(); ++step) {
            Press(Qt::Key_F3, backwards ? Qt::ShiftModifier : Qt::NoModifier);
            const int row = MemVoc()->currentIndex().row();
            QVERIFY(RowIsShown(row));
            visited.append(onlyMatches ? red[row] : row);
        }
        QCOMPARE(visited, expected);
    }

    // Once the person has moved the current line, F3 and Shift+F3 go on from there.
    void f3GoesOnFromAMovedLine_data()
    {
        QTest::addColumn<bool>("backwards");
        QTest::addColumn<QList<int>>("lines");
        QTest::newRow("F3") << false << QList<int>{7, 1};
        QTest::newRow("Shift+F3") << true << QList<int>{3, 1};
    }

    void f3GoesOnFromAMovedLine()
    {
        QFETCH(bool, backwards);
        QFETCH(QList<int>, lines);
        Count(Scattered, u"кот"_qs);
        // A click on «сад», line 4, through the window.
        const QRect rect = MemVoc()->visualRect(ViewModel()->index(4, 0));
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {},
            MemVoc()->viewport()->mapTo(form, rect.center()));
        QCOMPARE(MemVoc()->currentIndex().row(), 4);
        for (int line : lines) {
            Press(Qt::Key_F3, backwards ? Qt::ShiftModifier : Qt::NoModifier);
            QCOMPARE(MemVoc()->currentIndex().row(), line);
        }
    }

    // Looks at the pixels actually painted, where other tests ask for the colour of a line. The
    // repeat «Ток» and the empty line must show no red.
    void onlyMarkedRowsArePaintedRed()
    {
        Count(Scattered, u"кот"_qs);
        // Neither selected nor focused rows are drawn differently here: the view has no focus.
        QVERIFY(!MemVoc()->hasFocus());
        // The loops below use viewport coordinates as image coordinates, which match at a device
        // pixel ratio of 1.
        const QImage shot = MemVoc()->viewport()->grab().toImage();
        for (int row = 0; row < Scattered.size(); ++row) {
            const QRect rect = MemVoc()->visualRect(ViewModel()->index(row, 0));
            int red = 0;
            for (int y = rect.top(); y <= rect.bottom(); ++y) {
                for (int x = rect.left(); x <= rect.right(); ++x) {
                    // Antialiased glyphs: red mixed with the background, never grey or black.
                    const QColor c = shot.pixelColor(x, y);
                    // Adds 1 for each pixel where red exceeds both other channels by more than
                    // 100. Half-covered red on white, (255, 128, 128), gives 127 and counts; grey
                    // (128, 128, 128) gives 0 and does not.
                    red += c.red() - std::max(c.green(), c.blue()) > 100;
                }
            }
            QVERIFY2((red > 0) == ScatteredMatches.contains(row),
                qPrintable(u"row %1: %2 red pixels"_qs.arg(row).arg(red)));
        }
    }

    // Marked lines as painted: pure red on a light palette; on a dark one a red that stands out
    // from the base as text should (4.5:1). Selected, a marked line reads against the highlight.
    void markedRedReadsOnEitherPalette_data()
    {
        QTest::addColumn<QColor>("base");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<bool>("pureRed");
        QTest::newRow("light") << QColor(Qt::white) << QColor(Qt::black) << true;
        QTest::newRow("light grey") << QColor(0xF0, 0xF0, 0xF0) << QColor(0x20, 0x20, 0x20) << true;
        QTest::newRow("dark, #3D3D3D") << QColor(0x3D, 0x3D, 0x3D) << QColor(0xEE, 0xEE, 0xEE) << false;
        QTest::newRow("dark, black") << QColor(Qt::black) << QColor(Qt::white) << false;
        QTest::newRow("dark, blue-grey") << QColor(0x23, 0x26, 0x2E) << QColor(0xD0, 0xD0, 0xD0) << false;
    }

    void markedRedReadsOnEitherPalette()
    {
        QFETCH(QColor, base);
        QFETCH(QColor, text);
        QFETCH(bool, pureRed);
        const auto luminance = [](const QColor &c) {
            const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
        };
        const auto contrast = [&](const QColor &a, const QColor &b) {
            const double la = luminance(a), lb = luminance(b);
            return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
        };
        QPalette palette = MemVoc()->palette();
        palette.setColor(QPalette::Base, base);
        palette.setColor(QPalette::Text, text);
        palette.setColor(QPalette::Highlight, QColor(0x1E, 0x5A, 0xA8));
        palette.setColor(QPalette::HighlightedText, Qt::white);
        MemVoc()->setPalette(palette);
        Count(Scattered, u"кот"_qs);
        const QColor marked = LineColour(1);
        if (pureRed) {
            QCOMPARE(marked, QColor(255, 0, 0));
        } else {
            QVERIFY2(contrast(marked, base) >= 4.5, qPrintable(marked.name()));
            QVERIFY2(marked.red() == 255 && marked.green() == marked.blue() && marked.green() < 200,
                qPrintable(marked.name())); // still a red
        }
        QCOMPARE(LineColour(0), text); // an unmarked line keeps the palette's text

        // Selected with the focus, as F3 leaves it: the text against the selection. Where the
        // style fills the selection with the palette's highlight (Fusion, as on Linux), as any
        // text should read; Windows' style fills it with a tint of the highlight over the base and
        // keeps the text's colour, which must still read (3:1) there on a light palette; a dark
        // palette is not the system's there (Qt 6.4).
        Press(Qt::Key_F3);
        QCOMPARE(MemVoc()->currentIndex().row(), 1);
        QVERIFY(MemVoc()->hasFocus());
        QColor fill;
        const QColor selectedText = LineColour(1, true, &fill);
        const bool ownFill = fill != palette.color(QPalette::Highlight);
        const QString seen = selectedText.name() + u" on "_qs + fill.name();
        if (ownFill && !pureRed)
            QSKIP(qPrintable(u"the style fills the selection with a light colour of its own: "_qs + seen));
        QVERIFY2(contrast(selectedText, fill) >= (ownFill ? 3.0 : 4.5), qPrintable(seen));
    }

    void ctrlFShowsOnlyTheMatches()
    {
        Count(Scattered, u"кот"_qs);
        Press(Qt::Key_F, Qt::ControlModifier);
        // Created after Ctrl+F, so it checks the model in the state where only the matches show.
        // It lives to the end of the test and also checks later changes to that model.
        QAbstractItemModelTester tester(ViewModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(ViewModel()->rowCount(), 3);
        QCOMPARE(ShownWords(), (QStringList{u"ток"_qs, u"от"_qs, u"кто"_qs}));
        for (int row = 0; row < 3; ++row)
            QCOMPARE(LineColour(row), QColor(255, 0, 0));
        QCOMPARE(CurrentWord(), u"ток"_qs);
        QCOMPARE(QApplication::focusWidget(), MemVoc());

        // Puts known text in the clipboard first, so a copy that did nothing cannot pass on
        // something left there earlier.
        QGuiApplication::clipboard()->setText(u"прежнее"_qs);
        QTest::keyClick(MemVoc(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(MemVoc(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"ток\nот\nкто"_qs);

        Press(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(ShownWords(), Scattered);
        QCOMPARE(CurrentWord(), u"ток"_qs);
        // The same word was row 0 among the matches and is row 1 in the whole dictionary: the word
        // is kept, not the row number.
        QCOMPARE(MemVoc()->currentIndex().row(), 1);
        QVERIFY(InResultMode());
        QCOMPARE(LblCount()->text(), WindowText::CountCaption + u"3"_qs);
    }

    void ctrlFKeepsTheCurrentWord_data()
    {
        QTest::addColumn<int>("current"); // the line made current before Ctrl+F
        QTest::addColumn<int>("match"); // the line current while only the matches show
        QTest::newRow("a match stays") << 3 << 3;
        QTest::newRow("between matches: the next") << 4 << 7;
        QTest::newRow("the repeat of a match: the next") << 6 << 7;
        QTest::newRow("after the last: the first") << 9 << 1;
    }

    void ctrlFKeepsTheCurrentWord()
    {
        QFETCH(int, current);
        QFETCH(int, match);
        Count(Scattered, u"кот"_qs);
        MemVoc()->setFocus();
        // Item views take mouse events on their viewport, and visualRect is in its coordinates, so
        // the click goes there and not to the view.
        QTest::mouseClick(MemVoc()->viewport(), Qt::LeftButton, Qt::NoModifier,
            MemVoc()->visualRect(ViewModel()->index(current, 0)).center());
        QCOMPARE(MemVoc()->currentIndex().row(), current);

        Press(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(CurrentWord(), Scattered[match]);
        QCOMPARE(SelectedRows(), QList<int>{int(ScatteredMatches.indexOf(match))});
        Press(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(MemVoc()->currentIndex().row(), match);
        QCOMPARE(SelectedRows(), QList<int>{match});
        QVERIFY(RowIsShown(match));
    }

    void continueReturnsToTheWholeDictionary()
    {
        Count(Scattered, u"кот"_qs);
        Press(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(ViewModel()->rowCount(), 3);
        // Leaves result mode while only the matches show, so this one click has to undo both
        // states.
        QTest::mouseClick(Button("BtnCon"), Qt::LeftButton);
        QVERIFY(InEditMode());
        QCOMPARE(ShownWords(), Scattered);
        for (int row = 0; row < Scattered.size(); ++row) // the empty line paints no text
            QCOMPARE(LineColour(row), Scattered[row].isEmpty() ? QColor() : PlainColour());
        // After Continue all the lines are selected, and the word field checked next is empty.
        QCOMPARE(SelectedRows().size(), Scattered.size());
        QCOMPARE(EdWord()->text(), QString());
        QCOMPARE(ToolTipAt(QPoint(10, MemVoc()->viewport()->height() - 5)),
            u"В словаре %1 строк"_qs.arg(Scattered.size()));

        // The next count starts from the whole dictionary too.
        EdWord()->setText(u"кот"_qs);
        QTest::mouseClick(Button("BtnMain"), Qt::LeftButton);
        // The earlier Ctrl+F is not remembered: a new count shows all ten lines, not three.
        QCOMPARE(ViewModel()->rowCount(), Scattered.size());
        QCOMPARE(CurrentWord(), u"ток"_qs);
    }

    void keysDoNothingInEditMode_data()
    {
        QTest::addColumn<QByteArray>("focus");
        QTest::newRow("focus on the view") << QByteArray("MemVoc");
        QTest::newRow("focus on the word field") << QByteArray("EdWord");
    }

    void keysDoNothingInEditMode()
    {
        QFETCH(QByteArray, focus);
        TheDictionary().ReplaceAll(Scattered);
        // Red lines in edit mode, which a count never leaves: here F3 would have somewhere to go.
        LineBits marks(Scattered.size());
        for (int line : ScatteredMatches)
            marks.Set(line);
        // The marks are set after ReplaceAll, with one bit for each line now in the dictionary.
        TheDictionary().SetMarks(std::move(marks));
        QWidget *focused = Control<QWidget>(focus.constData());
        focused->setFocus();
        MemVoc()->setCurrentIndex(ViewModel()->index(0, 0));
        // The typed word shows that the keys leave the field alone, which matters most when the
        // field itself has the focus.
        EdWord()->setText(u"кот"_qs);

        Press(Qt::Key_F3);
        Press(Qt::Key_F3, Qt::ShiftModifier);
        Press(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(MemVoc()->currentIndex().row(), 0);
        QCOMPARE(ViewModel()->rowCount(), Scattered.size());
        QCOMPARE(QApplication::focusWidget(), focused);
        QCOMPARE(EdWord()->text(), u"кот"_qs);
        QVERIFY(InEditMode());
    }

    // «щ» matches no line, so F3 has no target. It must then leave the current line, the selection
    // and the focus as they were, and it must also cope with the empty list that Ctrl+F shows.
    void countWithoutMatch()
    {
        Count(Scattered, u"щ"_qs);
        QCOMPARE(LblCount()->text(), WindowText::CountCaption + u"0"_qs);
        const QModelIndex before = MemVoc()->currentIndex();
        const QList<int> selected = SelectedRows();
        // The focus is put outside the view so that a press which wrongly moved it there would be
        // noticed.
        Button("BtnCon")->setFocus();
        Press(Qt::Key_F3);
        Press(Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(MemVoc()->currentIndex(), before);
        QCOMPARE(SelectedRows(), selected);
        QCOMPARE(QApplication::focusWidget(), Button("BtnCon"));

        // Only the red lines: none.
        Press(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(ViewModel()->rowCount(), 0);
        Press(Qt::Key_F3);
        QVERIFY(!MemVoc()->currentIndex().isValid());
        Press(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(ShownWords(), Scattered);

        QTest::mouseClick(Button("BtnCon"), Qt::LeftButton);
        QVERIFY(InEditMode());
    }

    // Rows refer to the three lines toolTips() builds: 0 is a short word, 1 has 5000 letters, 2
    // has 60 and is too wide for the view. A preview is expected in both modes, while the key hint
    // belongs to result mode.
    void toolTips_data()
    {
        QTest::addColumn<int>("row"); // -1: below the last line
        QTest::addColumn<bool>("resultMode");
        QTest::addColumn<QString>("shown"); // "preview", "size" or "hint"
        QTest::newRow("a line cut short, edit mode") << 1 << false << u"preview"_qs;
        QTest::newRow("a line cut short, result mode") << 1 << true << u"preview"_qs;
        QTest::newRow("a line wider than the view, edit mode") << 2 << false << u"preview"_qs;
        QTest::newRow("a line wider than the view, result mode") << 2 << true << u"preview"_qs;
        QTest::newRow("a word that fits, edit mode") << 0 << false << u"size"_qs;
        QTest::newRow("a word that fits, result mode") << 0 << true << u"hint"_qs;
        QTest::newRow("below the lines, edit mode") << -1 << false << u"size"_qs;
        QTest::newRow("below the lines, result mode") << -1 << true << u"hint"_qs;
    }

    void toolTips()
    {
        QFETCH(int, row);
        QFETCH(bool, resultMode);
        QFETCH(QString, shown);
        const QStringList lines{u"кот"_qs, QString(5000, u'о'), QString(60, u'т')};
        TheDictionary().ReplaceAll(lines);
        if (resultMode) {
            EdWord()->setText(u"кот"_qs);
            QTest::mouseClick(Button("BtnMain"), Qt::LeftButton);
            QVERIFY(InResultMode());
        }
        const QPoint at = row >= 0 ? MemVoc()->visualRect(ViewModel()->index(row, 0)).center()
                                   : QPoint(10, MemVoc()->viewport()->height() - 5);
        // Makes sure the point near the bottom edge is really below the last line; over a line the
        // case would test something else.
        QVERIFY(row >= 0 || !MemVoc()->indexAt(at).isValid());
        const QString tip = ToolTipAt(at);

        if (shown == u"size") {
            QCOMPARE(tip, u"В словаре 3 строки"_qs);
        } else if (shown == u"hint") {
            QCOMPARE(tip, u"В словаре 3 строки\n"_qs + WindowText::KeyHint);
            QVERIFY(tip.contains(u"F3"_qs) && tip.contains(u"Shift+F3"_qs) && tip.contains(u"Ctrl+F"_qs));
        } else if (shown == u"preview") {
            // The shown text, in rows short enough for the screen; never the whole 5000 letters.
            const QString display = ViewModel()->index(row, 0).data().toString();
            QCOMPARE(QString(tip).remove(u'\n'), display);
            QVERIFY(display.size() <= DisplayLength + 1);
            // The last character is left out because it need not be a letter of the line when the
            // text is cut. For the 60-letter line this just compares 59 letters.
            QVERIFY(lines[row].startsWith(display.chopped(1)));
            for (QStringView part : QStringView(tip).split(u'\n'))
                QVERIFY(part.size() <= 80);
        } else {
            QCOMPARE(tip, QString());
        }
    }

    // The size is worked out when the view is hovered, not when the dictionary changed.
    void hoverShowsTheSizeOfTheMoment()
    {
        const QPoint below(10, MemVoc()->viewport()->height() - 5);
        QCOMPARE(ToolTipAt(below), u"Словарь пуст"_qs);
        QStringList lines;
        for (int i = 0; i < 21; ++i)
            lines << QString(i + 1, u'а');
        TheDictionary().ReplaceAll(lines);
        QCOMPARE(ToolTipAt(below), u"В словаре 21 строка"_qs);
        TheDictionary().Delete(0);
        QCOMPARE(ToolTipAt(below), u"В словаре 20 строк"_qs);
        lines = QStringList(1001, QString());
        TheDictionary().ReplaceAll(lines);
        QCOMPARE(ToolTipAt(below), u"В словаре 1\u00A0001 строка"_qs);
        TheDictionary().Clear();
        QCOMPARE(ToolTipAt(below), u"Словарь пуст"_qs);
    }

    void copyTakesWholeLines()
    {
        // The closing «т» differs from the 3000 letters before it, and a copy cut short would lose
        // it.
        const QString longLine = QString(3000, u'к') + u"т"_qs;
        TheDictionary().ReplaceAll({u"лес"_qs, longLine, u"дом"_qs});
        MemVoc()->setFocus();
        QTest::keyClick(MemVoc(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(MemVoc(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"лес\n"_qs + longLine + u"\nдом"_qs);
    }

    void addedWordIsScrolledIntoView()
    {
        QStringList lines;
        // Gives 300 different words: the letter runs through the 32 from «а» to «я», and each full
        // round repeats it once more. So i = 0 gives «словоа», i = 32 «словоаа» and i = 33
        // «словобб».
        for (int i = 0; i < 300; ++i)
            lines.append(u"слово"_qs + QString(QChar(u'а' + i % 32)).repeated(i / 32 + 1));
        TheDictionary().ReplaceAll(lines);
        // The view starts at the top, so finding row 300 in sight later means that adding the word
        // scrolled there.
        QVERIFY(RowIsShown(0));
        EdWVoc()->setText(u"новое"_qs);
        QTest::mouseClick(Button("BtnAdd"), Qt::LeftButton);
        QCOMPARE(TheDictionary().Count(), 301);
        QCOMPARE(TheDictionary().Line(300), u"новое"_qs);
        QVERIFY(RowIsShown(300));

        // A refused word scrolls nowhere.
        MemVoc()->scrollToTop();
        EdWVoc()->setText(u"новое"_qs);
        ClickExpectingMessage("BtnAdd", WindowText::WordExists);
        QVERIFY(RowIsShown(0));
    }
};

// The application object comes first because the widgets the tests use need it, and being declared
// first it is destroyed last. The exit code is the result of qExec, 0 when all tests pass.
int main(int argc, char **argv)
{
    SlovarApplication app(argc, argv);
    TestDictionaryView test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_dictionary_view.moc"
