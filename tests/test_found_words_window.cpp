// «Найденные слова»: opened by Ctrl+L after a count, following the counts, and leading back to
// the dictionary; its input is delivered the way the window system delivers it.
#include "core/dictionary_file.h"
#include "model_rows.h"
#include "platform_files.h"
#include "test_files.h"
#include "ui/elided_label.h"
#include "ui/found_words_model.h"
#include "ui/russian_plural.h"
#include "ui/save_texts.h"
#include "when_shown.h"
#include "window_fixture.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QHelpEvent>
#include <QImage>
#include <QScopeGuard>
#include <QScreen>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolTip>

#include <algorithm>
#include <memory>

class TestFoundWordsWindow : public WindowFixture
{
    Q_OBJECT

    QWidget *Found()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == u"FoundWordsForm")
                return w;
        }
        return nullptr;
    }
    template <typename T> T *FoundControl(const char *name)
    {
        T *control = Found()->findChild<T *>(QString::fromLatin1(name));
        if (!control)
            qFatal("no control %s", name);
        return control;
    }
    QListView *MemFound() { return FoundControl<QListView>("MemFound"); }
    QString Summary() { return FoundControl<ElidedLabel>("LblSummary")->FullText(); }

    // Sets the word directly, then clicks the button that starts the count. A failed check in a
    // helper marks the test as failed but returns only from the helper, so the test itself goes on
    // to its next line.
    void Count(const QString &word)
    {
        EdWord()->setText(word);
        QTest::mouseClick(Button("BtnMain"), Qt::LeftButton);
        QVERIFY(InResultMode());
    }

    // Ctrl+L typed into the main window, and the window that it opens active.
    void PressCtrlL()
    {
        // Each window is activated before it is used: a key sent to a window handle goes the
        // window system's way, through shortcuts and focus, and activation is asynchronous, hence
        // the waits.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        QTest::keyClick(form->windowHandle(), Qt::Key_L, Qt::ControlModifier);
        QVERIFY(Found());
        QVERIFY(QTest::qWaitForWindowActive(Found()));
    }

    // The word at `row` made current in the list, which has the focus.
    void MakeCurrent(int row)
    {
        // Focus comes first because the keys that follow are delivered to the focused widget. Rows
        // count the length headers as well, so after counting «коса» row 1 is the first word and
        // row 0 a header.
        MemFound()->setFocus();
        MemFound()->setCurrentIndex(MemFound()->model()->index(row, 0));
    }

    // Enter on the word at `row` of the list, brought to the front first.
    void Choose(int row)
    {
        Found()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Found()));
        MakeCurrent(row);
        QTest::keyClick(Found()->windowHandle(), Qt::Key_Return);
    }

    // What hovering the list at `row` shows: the tooltip's text, or nothing. Below the last row
    // for -1.
    QString ToolTipOverList(int row)
    {
        // The event goes to the viewport, the widget under the mouse in a scroll area, and
        // `visualRect` is in its coordinates.
        QWidget *viewport = MemFound()->viewport();
        const QPoint at = row >= 0 ? MemFound()->visualRect(MemFound()->model()->index(row, 0)).center()
                                   : QPoint(10, viewport->height() - 5);
        QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &help);
        // Reads whatever tooltip is visible at this moment, which may be an earlier one that has
        // not gone yet. A test that expects none has to wait for the old one to hide first.
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }

    // A word's index here is its line number in the dictionary, and the tests rely on it: «коса»
    // is 4, «сок» 5, «ос» 6. «кот» and «КОТ» differ only in case, while «Ток» and «кто» use the
    // same letters in another order. Moving or adding a line changes the expected numbers below.
    const QStringList lines{u"сад"_qs, u"кот"_qs, u"Ток"_qs, u"от"_qs, u"коса"_qs, u"сок"_qs, u"ос"_qs,
        u"кто"_qs, u"КОТ"_qs, u"стока"_qs};

private slots:
    void ctrlLOpensTheCountsWords()
    {
        TheDictionary().ReplaceAll(lines);
        QTest::keyClick(form->windowHandle(), Qt::Key_L, Qt::ControlModifier);
        // Both states are accepted, since the window may not have been created yet or may exist
        // without being shown.
        QVERIFY2(!Found() || Found()->isHidden(), "nothing outside result mode");

        Count(u"коса"_qs);
        PressCtrlL();
        QCOMPARE(Found()->windowTitle(), u"Найденные слова — «коса»"_qs);
        // Groups run from the longest words to the shortest, each under a header that takes a row
        // of its own. The three words therefore stand at rows 1, 3 and 5, the numbers that later
        // tests pass for this count.
        QCOMPARE(Rows(*MemFound()->model()),
            (QStringList{u"4 буквы — 1 слово"_qs, u"коса"_qs, u"3 буквы — 1 слово"_qs, u"сок"_qs,
                u"2 буквы — 1 слово"_qs, u"ос"_qs}));
        QCOMPARE(Summary(), u"Найдено: 3. Длина: от 2 до 4."_qs);
        QVERIFY(MemFound()->isVisible());
        // The bounds of the length filters come from the words found, here 2 and 4, and not from
        // the dictionary, whose longest line has 5 letters.
        QCOMPARE(FoundControl<QSpinBox>("SpnFrom")->minimum(), 2);
        QCOMPARE(FoundControl<QSpinBox>("SpnTo")->maximum(), 4);
        // The main window is as it was: in result mode, its count shown.
        QVERIFY(InResultMode());
        QVERIFY(LblCount()->text().endsWith(u"\n3"_qs));
    }

    void nothingFound()
    {
        TheDictionary().ReplaceAll(lines);
        // No line can be made from the letters of «юла», so the message takes the place of the
        // list.
        Count(u"юла"_qs);
        PressCtrlL();
        QCOMPARE(Summary(), u"Найдено: 0."_qs);
        QVERIFY(MemFound()->isHidden());
        QVERIFY(FoundControl<QLabel>("LblNothing")->isVisible());
        QCOMPARE(FoundControl<QLabel>("LblNothing")->text(), u"Ничего не найдено."_qs);
    }

    void aNewCountReplacesTheListAndItsFilters()
    {
        TheDictionary().ReplaceAll(lines);
        // Eight of the ten lines count: «сад» needs a «д», and «КОТ» repeats «кот» in another
        // case. «Ток» and «кто» are words of their own.
        Count(u"стока"_qs);
        PressCtrlL();
        // Watches the model for inconsistent change signals while the filters and the second count
        // alter it, and reports them as failures of this test.
        QAbstractItemModelTester tester(
            MemFound()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto *from = FoundControl<QSpinBox>("SpnFrom");
        auto *to = FoundControl<QSpinBox>("SpnTo");
        from->setFocus();
        QTest::keyClick(Found()->windowHandle(), Qt::Key_Up); // 2 → 3
        // Raising the lower bound to 3 hides «от» and «ос», which leaves 6 of 8. The first part of
        // the summary still describes the whole count.
        QCOMPARE(Summary(), u"Найдено: 8. Длина: от 2 до 5. Показано: 6 из 8."_qs);
        // With both bounds at 5, one step down in the upper one gives 4, which is below the lower
        // one and so pulls it to 4 as well.
        from->setValue(5);
        to->setFocus();
        QTest::keyClick(Found()->windowHandle(), Qt::Key_Down); // «до» below «от» takes «от» down
        QCOMPARE(from->value(), 4);
        QCOMPARE(to->value(), 4);
        QCOMPARE(Rows(*MemFound()->model()), (QStringList{u"4 буквы — 1 слово"_qs, u"коса"_qs}));
        from->setValue(2);
        QCOMPARE(to->value(), 4);
        from->setValue(5); // «от» above «до» takes «до» up
        QCOMPARE(to->value(), 5);

        // A new count: its words, the filters open again.
        Button("BtnCon")->click();
        // The list window stays open and is not asked for again: the count alone must refresh its
        // title, rows and filters. The control pointers taken earlier stay in use for the same
        // reason.
        Count(u"сок"_qs);
        QCOMPARE(Found()->windowTitle(), u"Найденные слова — «сок»"_qs);
        QCOMPARE(Rows(*MemFound()->model()),
            (QStringList{u"3 буквы — 1 слово"_qs, u"сок"_qs, u"2 буквы — 1 слово"_qs, u"ос"_qs}));
        QCOMPARE(from->value(), 2);
        QCOMPARE(to->value(), 3);
        QCOMPARE(Summary(), u"Найдено: 2. Длина: от 2 до 3."_qs);

        // After «Далее» the list stays as it was, whatever happens to the dictionary.
        Button("BtnCon")->click();
        // Removes a listed word and adds one, «со», that the letters of «сок» would allow. Neither
        // may show in the list, which holds the result of the count and not a live view.
        EdWVoc()->setText(u"ос"_qs);
        Button("BtnDel")->click();
        TheDictionary().AddIfAbsent(u"со"_qs);
        QCOMPARE(Rows(*MemFound()->model()),
            (QStringList{u"3 буквы — 1 слово"_qs, u"сок"_qs, u"2 буквы — 1 слово"_qs, u"ос"_qs}));
        Button("BtnClear")->click();
        // Row 1 is the first word under its header, still there after the clear button.
        QCOMPARE(MemFound()->model()->index(1, 0).data().toString(), u"сок"_qs);
        // Ctrl+L outside result mode leaves it alone.
        QTest::keyClick(form->windowHandle(), Qt::Key_L, Qt::ControlModifier);
        QCOMPARE(Found()->windowTitle(), u"Найденные слова — «сок»"_qs);
    }

    void lettersFilterAsTyped()
    {
        TheDictionary().ReplaceAll(lines);
        Count(u"стока"_qs);
        PressCtrlL();
        QWidget *letters = FoundControl<QLineEdit>("EdLetters");
        letters->setFocus();
        // Typed as in the main window's fields: a digit is dropped.
        for (QChar c : u"К1о"_qs)
            QTest::sendKeyEvent(
                QTest::Click, Found()->windowHandle(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        // The letters filter keeps words that have both «к» and «о», in any order and case: «Ток»
        // and «кто» pass, «от» and «ос» have no «к» and go. A group left without words loses its
        // header too.
        QCOMPARE(Rows(*MemFound()->model()),
            (QStringList{u"5 букв — 1 слово"_qs, u"стока"_qs, u"4 буквы — 1 слово"_qs, u"коса"_qs,
                u"3 буквы — 4 слова"_qs, u"кот"_qs, u"Ток"_qs, u"сок"_qs, u"кто"_qs}));
        QCOMPARE(FoundControl<QLineEdit>("EdLetters")->text(), u"Ко"_qs);
        QCOMPARE(Summary(), u"Найдено: 8. Длина: от 2 до 5. Показано: 6 из 8."_qs);
    }

    void enterLeadsToTheWordsLine()
    {
        TheDictionary().ReplaceAll(lines);
        Count(u"коса"_qs);
        PressCtrlL();
        MakeCurrent(3); // «сок», line 5
        QTest::keyClick(Found()->windowHandle(), Qt::Key_Return);
        QVERIFY(QTest::qWaitForWindowActive(form));
        QCOMPARE(MemVoc()->currentIndex().row(), 5);
        QVERIFY(MemVoc()->selectionModel()->isSelected(MemVoc()->currentIndex()));
        QCOMPARE(QApplication::focusWidget(), MemVoc());

        // Only the red lines shown: the same word, at its row among them.
        QTest::keyClick(form->windowHandle(), Qt::Key_F, Qt::ControlModifier);
        Found()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Found()));
        MakeCurrent(1); // «коса»
        QTest::keyClick(Found()->windowHandle(), Qt::Key_Return);
        QVERIFY(QTest::qWaitForWindowActive(form));
        QCOMPARE(MemVoc()->currentIndex().data().toString(), u"коса"_qs);

        // The dictionary changed: the first line equal to the word, or none.
        Button("BtnCon")->click();
        TheDictionary().Delete(0);
        TheDictionary().AddIfAbsent(u"Сок"_qs);
        Found()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Found()));
        MakeCurrent(3);
        QTest::keyClick(Found()->windowHandle(), Qt::Key_Return);
        QCOMPARE(MemVoc()->currentIndex().row(), 4);
        // Removes «сок» and then the last line, so that no line equal to the chosen word is left,
        // in either case.
        TheDictionary().Delete(4);
        TheDictionary().Delete(TheDictionary().Count() - 1);
        Found()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Found()));
        MakeCurrent(3);
        QTest::keyClick(Found()->windowHandle(), Qt::Key_Return);
        QVERIFY(MemVoc()->selectionModel()->selectedIndexes().isEmpty());
        // The main window comes to the front even when the word has no line to lead to.
        QVERIFY(QTest::qWaitForWindowActive(form));
    }

    // Where a chosen word leads, by what happened since the count. Counting «коса» over `lines`
    // lists «коса» (line 4), «сок» (line 5) and «ос» (line 6).
    void aChosenWordLeadsToItsLine_data()
    {
        // The text of `since` is also the instruction that the test carries out: empty does
        // nothing, «Ctrl+F» filters, «delete » is followed by the word to delete, and «load»
        // replaces the lines. Any other text only leaves result mode.
        QTest::addColumn<QString>("since"); // what happens between the count and the choice
        QTest::addColumn<int>("row"); // of the word chosen in the list
        QTest::addColumn<int>("line"); // that MemVoc then shows; -1: none
        QTest::addColumn<bool>("onlyMatches"); // whether MemVoc shows only the red lines then
        QTest::newRow("after the count") << u""_qs << 3 << 5 << false;
        QTest::newRow("after the count, the longest") << u""_qs << 1 << 4 << false;
        QTest::newRow("with Ctrl+F on") << u"Ctrl+F"_qs << 3 << 5 << true;
        QTest::newRow("with Ctrl+F on, the last") << u"Ctrl+F"_qs << 5 << 6 << true;
        QTest::newRow("after «Далее», nothing changed") << u"Далее"_qs << 5 << 6 << false;
        QTest::newRow("after a line before it went") << u"delete сад"_qs << 3 << 4 << false;
        QTest::newRow("after a line after it went") << u"delete кто"_qs << 3 << 5 << false;
        QTest::newRow("after its line went: none equal") << u"delete ос"_qs << 5 << -1 << false;
        QTest::newRow("after a load: the first equal line") << u"load"_qs << 3 << 1 << false;
    }

    void aChosenWordLeadsToItsLine()
    {
        QFETCH(QString, since);
        QFETCH(int, row);
        QFETCH(int, line);
        QFETCH(bool, onlyMatches);
        TheDictionary().ReplaceAll(lines);
        Count(u"коса"_qs);
        PressCtrlL();
        // Read before anything changes, to be compared with the line reached at the end.
        const QString word = MemFound()->model()->index(row, 0).data().toString();
        if (since == u"Ctrl+F") {
            form->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(form));
            QTest::keyClick(form->windowHandle(), Qt::Key_F, Qt::ControlModifier);
            QCOMPARE(MemVoc()->model()->rowCount(), 3);
        } else if (!since.isEmpty()) {
            Button("BtnCon")->click();
        }
        if (since.startsWith(u"delete ")) {
            // Skips the seven characters of «delete » and leaves the word.
            EdWVoc()->setText(since.mid(7));
            Button("BtnDel")->click();
        } else if (since == u"load") {
            TheDictionary().ReplaceAll({u"лес"_qs, u"Сок"_qs, u"сок"_qs});
        }
        // Without this a selection made earlier could pass for the result of the choice, and the
        // rows that expect none could not tell.
        MemVoc()->clearSelection();

        Choose(row);
        QVERIFY(QTest::qWaitForWindowActive(form));
        // Fewer rows than dictionary lines means that the filter is on; choosing a word must
        // neither switch it on nor off.
        QCOMPARE(MemVoc()->model()->rowCount() < int(TheDictionary().Count()), onlyMatches);
        if (line < 0) {
            QVERIFY(MemVoc()->selectionModel()->selectedIndexes().isEmpty());
            return;
        }
        const QModelIndex current = MemVoc()->currentIndex();
        QCOMPARE(current.row(), onlyMatches ? int(TheDictionary().Marks().Rank(line)) : line);
        QVERIFY(MemVoc()->selectionModel()->isSelected(current));
        QCOMPARE(MemVoc()->selectionModel()->selectedIndexes().size(), 1);
        // Case is folded because after the load «сок» leads to «Сок».
        QCOMPARE(current.data().toString().toCaseFolded(), word.toCaseFolded());
        QCOMPARE(QApplication::focusWidget(), MemVoc());
    }

    void doubleClickLeadsToo()
    {
        TheDictionary().ReplaceAll(lines);
        Count(u"коса"_qs);
        PressCtrlL();
        const auto at = [&](int row) {
            const QRect rect = MemFound()->visualRect(MemFound()->model()->index(row, 0));
            // The rectangle is in viewport coordinates while the click is sent to the window, so
            // the point has to be mapped.
            return MemFound()->viewport()->mapTo(Found(), rect.center());
        };
        QTest::mouseDClick(Found()->windowHandle(), Qt::LeftButton, {}, at(5)); // «ос»
        QCOMPARE(MemVoc()->currentIndex().row(), 6);
        // A header leads nowhere.
        MemVoc()->setCurrentIndex(MemVoc()->model()->index(0, 0));
        // Row 2 is the header of the three-letter words. The current line was moved to 0 just
        // before, so a jump from the header would show.
        QTest::mouseDClick(Found()->windowHandle(), Qt::LeftButton, {}, at(2));
        QCOMPARE(MemVoc()->currentIndex().row(), 0);
    }

    void copyTakesTheShownWords()
    {
        TheDictionary().ReplaceAll(lines);
        Count(u"стока"_qs);
        PressCtrlL();
        // An upper bound of 3 hides «стока» and «коса»; the copy follows the filter and leaves the
        // headers out.
        FoundControl<QSpinBox>("SpnTo")->setValue(3);
        QTest::mouseClick(FoundControl<QPushButton>("BtnCopy"), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"кот\nТок\nсок\nкто\nот\nос"_qs);

        // From «кот» at row 1, Down moves to «Ток» and Shift+Down extends the selection to «сок»,
        // so two words are copied.
        MakeCurrent(1);
        QTest::keyClick(Found()->windowHandle(), Qt::Key_Down);
        QTest::keyClick(Found()->windowHandle(), Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(Found()->windowHandle(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"Ток\nсок"_qs);
        QTest::keyClick(Found()->windowHandle(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(Found()->windowHandle(), Qt::Key_C, Qt::ControlModifier);
        // Select all spans the headers as well, yet the copied text holds words only.
        QCOMPARE(QGuiApplication::clipboard()->text(), u"кот\nТок\nсок\nкто\nот\nос"_qs);
    }

    // Enter presses the focused button, as Space does.
    void enterPressesTheFocusedButton_data()
    {
        QTest::addColumn<QByteArray>("button");
        QTest::newRow("«Копировать»") << QByteArray("BtnCopy");
        QTest::newRow("«Сохранить…»") << QByteArray("BtnSave");
    }

    void enterPressesTheFocusedButton()
    {
        QFETCH(QByteArray, button);
        TheDictionary().ReplaceAll(lines);
        Count(u"коса"_qs);
        PressCtrlL();
        QGuiApplication::clipboard()->clear();
        std::shared_ptr<const Dialogs::Shown> asked;
        if (button == "BtnSave")
            asked = Dialogs::SetNextFileCancel();
        FoundControl<QPushButton>(button.constData())->setFocus();
        QTest::keyClick(Found()->windowHandle(), Qt::Key_Return);
        if (asked)
            QVERIFY(asked->seen);
        else
            QCOMPARE(QGuiApplication::clipboard()->text(), u"коса\nсок\nос"_qs);
    }

    // Filters that hide every word say so in the list.
    void filtersThatHideEveryWordSaySo()
    {
        TheDictionary().ReplaceAll(lines);
        Count(u"коса"_qs);
        PressCtrlL();
        const auto painted = [&] {
            QImage image(MemFound()->viewport()->size(), QImage::Format_RGB32);
            MemFound()->viewport()->render(&image);
            const QRgb base = MemFound()->palette().color(QPalette::Base).rgb();
            int differing = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x)
                    differing += image.pixel(x, y) != base;
            }
            return differing;
        };
        auto *letters = FoundControl<QLineEdit>("EdLetters");
        letters->setText(u"ъ"_qs);
        QCOMPARE(MemFound()->model()->rowCount(), 0);
        QVERIFY(MemFound()->isVisible());
        const int withText = painted();
        QVERIFY(withText > 50);
        letters->clear();
        QVERIFY(MemFound()->model()->rowCount() > 0);
    }

    // The list opens beside the main window where that is now, on the same screen and not
    // over it, to its right or else to its left; while it stays open it stays where the person
    // put it.
    void opensBesideTheMainWindow()
    {
        TheDictionary().ReplaceAll(lines);
        Count(u"коса"_qs);
        PressCtrlL();
        // Narrow enough to fit beside the main window on the test's screen.
        Found()->resize(200, 300);
        QTest::keyClick(Found()->windowHandle(), Qt::Key_Escape);
        QVERIFY(Found()->isHidden());
        const QRect room = form->screen()->availableGeometry();
        const int mainWidth = form->frameGeometry().width();
        if (room.width() < mainWidth + Found()->frameGeometry().width() + 40)
            QSKIP("the screen is too narrow for the list on either side (CTest gives it a wider one)");
        for (const bool right : {true, false}) {
            form->move(right ? room.left() + 20 : room.right() - mainWidth - 5, room.top() + 40);
            PressCtrlL();
            const QRect found = Found()->frameGeometry();
            const QRect main = form->frameGeometry();
            QVERIFY2(!found.intersects(main) && room.contains(found),
                qPrintable(u"%1,%2 beside %3,%4"_qs.arg(found.x()).arg(found.y()).arg(main.x()).arg(main.y())));
            QCOMPARE(found.left() > main.right(), right);
            QTest::keyClick(Found()->windowHandle(), Qt::Key_Escape);
        }
        PressCtrlL();
        const QPoint put = room.topLeft() + QPoint(7, 9);
        Found()->move(put);
        form->move(room.left() + 60, room.top() + 60);
        PressCtrlL();
        QCOMPARE(Found()->pos(), put);
    }

    void savesEitherType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("bytes");
        // The readable type is UTF-8 with LF ends and carries the summary and the headers; the
        // dictionary type below has only the words, one byte a letter, each ending in CR LF.
        QTest::newRow("word list") << SaveText::WordListType
                                   << QString(u"Найдено: 3. Длина: от 2 до 4.\n\n4 буквы — 1 слово\nкоса\n\n"
                                              u"3 буквы — 1 слово\nсок\n\n2 буквы — 1 слово\nос\n"_qs)
                                          .toUtf8();
        QTest::newRow("dictionary") << SaveText::DictionaryType
                                    << QByteArray("\xea\xee\xf1\xe0\r\n\xf1\xee\xea\r\n\xee\xf1\r\n");
    }

    void savesEitherType()
    {
        QFETCH(QString, type);
        QFETCH(QByteArray, bytes);
        TheDictionary().ReplaceAll(lines);
        Count(u"коса"_qs);
        PressCtrlL();
        QTemporaryDir dir;
        const QString path = dir.filePath(u"коса.txt"_qs);
        QStringList offered;
        const auto shown = Dialogs::SetNextFileName(path, [&] {
            auto *dialog = FoundControl<QFileDialog>("DiaSave");
            offered = QStringList{dialog->selectedNameFilter(), dialog->nameFilters().join(u'|')};
            dialog->selectNameFilter(type);
        });
        QTest::mouseClick(FoundControl<QPushButton>("BtnSave"), Qt::LeftButton);
        QVERIFY(shown->seen);
#ifndef Q_OS_WIN
        // Windows' own dialog takes the suggested name only when it shows.
        QCOMPARE(shown->offered.size(), 1);
        QVERIFY(shown->offered.constFirst().endsWith(u"/коса.txt"_qs));
#endif
        QCOMPARE(offered,
            (QStringList{SaveText::WordListType, SaveText::WordListType + u'|' + SaveText::DictionaryType}));
        QCOMPARE(ReadAll(path), bytes);
        if (type == SaveText::DictionaryType)
            QCOMPARE(LinesOf(ReadDictionaryFile(path).lines), (QStringList{u"коса"_qs, u"сок"_qs, u"ос"_qs}));
    }

    // The save dialog opens where a person keeps documents, never in the folder the program was
    // started in (the Start-menu entry starts it in «Словари», which the uninstaller owns); after
    // a save, where that list went, with the type it was saved as. A cancel changes neither.
    void saveDialogOpensInDocumentsThenWhereTheLastListWent_data()
    {
        QTest::addColumn<bool>("documents"); // whether the user has a documents folder
        QTest::newRow("documents folder") << true;
#ifndef Q_OS_WIN
        QTest::newRow("none: the home folder") << false;
#endif
    }

    void saveDialogOpensInDocumentsThenWhereTheLastListWent()
    {
        QFETCH(bool, documents);
        QTemporaryDir home;
        QTemporaryDir started;
        QTemporaryDir elsewhere;
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(started.path()));
#ifdef Q_OS_WIN
        const QString expected = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
#else
        // The documents folder as the system names it: $HOME/Documents without user-dirs.dirs.
        const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(u".config"_qs)));
        if (documents)
            QVERIFY(QDir(home.path()).mkdir(u"Documents"_qs));
        const QString expected = documents ? home.filePath(u"Documents"_qs) : home.path();
#endif
        const auto restore = qScopeGuard([&] {
            QDir::setCurrent(before);
#ifndef Q_OS_WIN
            qputenv("HOME", oldHome);
            if (oldConfig.isNull())
                qunsetenv("XDG_CONFIG_HOME");
            else
                qputenv("XDG_CONFIG_HOME", oldConfig);
#endif
        });
        TheDictionary().ReplaceAll(lines);
        Count(u"коса"_qs);
        PressCtrlL();

        struct Opened
        {
            QString folder;
            QString type;
        };
        const auto save = [&](const QString &path, const QString &type = {}) {
            Opened opened;
            const auto shown = Dialogs::SetNextFileName(path, [&] {
                auto *dialog = FoundControl<QFileDialog>("DiaSave");
                opened = {QDir(dialog->directory()).canonicalPath(), dialog->selectedNameFilter()};
                // As a person would: elsewhere, then cancelled or another type chosen.
                dialog->setDirectory(elsewhere.path());
                if (!type.isEmpty())
                    dialog->selectNameFilter(type);
            });
            QTest::mouseClick(FoundControl<QPushButton>("BtnSave"), Qt::LeftButton);
            [&] { QVERIFY(shown->seen); }();
            return opened;
        };
        const QString canonicalExpected = QDir(expected).canonicalPath();
        Opened first = save({});
        QCOMPARE(first.folder, canonicalExpected);
        QCOMPARE(first.type, SaveText::WordListType);
        QCOMPARE(save({}).folder, canonicalExpected); // cancelled: no list saved yet

        QTemporaryDir lists;
        const QString path = lists.filePath(u"коса.txt"_qs);
        QCOMPARE(save(path, SaveText::DictionaryType).folder, canonicalExpected);
        QVERIFY(QFile::exists(path));
        QCOMPARE(ReadAll(path), QByteArray("\xea\xee\xf1\xe0\r\n\xf1\xee\xea\r\n\xee\xf1\r\n"));
        for (int i = 0; i < 2; ++i) {
            const Opened next = save({}); // a cancel changes neither
            QCOMPARE(next.folder, QDir(lists.path()).canonicalPath());
            QCOMPARE(next.type, SaveText::DictionaryType);
        }
        QVERIFY(!QFile::exists(QDir(started.path()).filePath(u"коса.txt"_qs)));
    }

    // The real dialog, as a person uses it: a name typed and Enter.
    void theSaveDialogItself()
    {
#ifdef Q_OS_WIN
        QSKIP("the program shows Windows' own save dialog there, which has no Qt controls to type into");
#endif
        TheDictionary().ReplaceAll(lines);
        Count(u"коса"_qs);
        PressCtrlL();
        QTemporaryDir dir;
        const QString path = dir.filePath(u"список.txt"_qs);
        WhenShown<QFileDialog> typeName([&](QFileDialog *shown) {
            auto *name = shown->findChild<QLineEdit *>(u"fileNameEdit"_qs);
            name->setText(path);
            QTest::keyClick(shown->windowHandle(), Qt::Key_Return);
        });
        QTest::mouseClick(FoundControl<QPushButton>("BtnSave"), Qt::LeftButton);
        QVERIFY(typeName.Fired());
        QVERIFY(ReadAll(path).startsWith("Найдено: 3."));
    }

    void aFailedSaveSaysWhyAndKeepsTheOldFile()
    {
        QStringList many;
        for (int i = 0; i < 3000; ++i)
            many.append(u"кот"_qs + QString(i % 50, u'о') + QString(i / 50, u'т'));
        TheDictionary().ReplaceAll(many);
        Count(u"кот"_qs + QString(60, u'о') + QString(60, u'т'));
        PressCtrlL();
        QTemporaryDir dir;
        const QString path = dir.filePath(u"old.txt"_qs);
        WriteFile(path, "old\r\n");
        Dialogs::SetNextFileName(path);
        const auto box = Dialogs::SetNextAnswer(QMessageBox::Ok);
#ifdef Q_OS_WIN
        // Windows has no limit on the size of a file; a read-only file fails the save as surely.
        // The box ends the sentence with a full stop.
        const QString reason = u"нет прав на запись."_qs;
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
        QTest::mouseClick(FoundControl<QPushButton>("BtnSave"), Qt::LeftButton);
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
#else
        // Over the limit a write fails with EFBIG: the program takes no signal for it.
        const QString reason = u"файл больше, чем позволяет система."_qs;
        {
            PlatformFiles::FileSizeLimit limit(1000);
            QVERIFY(limit.IsSet());
            QTest::mouseClick(FoundControl<QPushButton>("BtnSave"), Qt::LeftButton);
        }
#endif
        QVERIFY(box->seen);
        QCOMPARE(box->icon, QMessageBox::Critical);
        QCOMPARE(
            box->text, u"Не удалось сохранить файл «%1»: %2"_qs.arg(QDir::toNativeSeparators(path), reason));
        QCOMPARE(ReadAll(path), QByteArray("old\r\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{u"old.txt"_qs});
    }

    // A box of «Найденные слова» stands over it, where «Сохранить…» was pressed, and belongs to
    // it; the main window's boxes stay in the middle of the screen.
    void boxesStandOverTheirOwnWindow()
    {
        TheDictionary().ReplaceAll(lines);
        Count(u"коса"_qs);
        PressCtrlL();
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"коса.txt"_qs);
        QVERIFY(QDir(dir.path()).mkdir(u"коса.txt"_qs)); // a folder of that name: the save is refused
        QRect found = Found()->frameGeometry();
        const QRect screen = Found()->screen()->availableGeometry();
        QVERIFY2(
            (found.center() - screen.center()).manhattanLength() > 100, "the window is beside the main one");

        const auto boxPlace = [](QMessageBox *box) {
            return std::pair{
                box->frameGeometry().center(), box->parentWidget() ? box->parentWidget()->window() : nullptr};
        };
        std::pair<QPoint, QWidget *> place;
        Dialogs::SetNextFileName(folder);
        {
            WhenShown<QMessageBox> answer([&](QMessageBox *box) {
                place = boxPlace(box);
                QTest::keyClick(box->windowHandle(), Qt::Key_Return);
            });
            QTest::mouseClick(FoundControl<QPushButton>("BtnSave"), Qt::LeftButton);
            QVERIFY(answer.Fired());
        }
        QCOMPARE(place.second, Found());
        // In the middle of it, as far as the screen lets it be (it is kept on the screen).
        QVERIFY2(found.contains(place.first)
                && (place.first - found.center()).manhattanLength()
                    < (place.first - screen.center()).manhattanLength(),
            qPrintable(u"box at %1,%2, window at %3,%4"_qs.arg(place.first.x())
                           .arg(place.first.y())
                           .arg(found.center().x())
                           .arg(found.center().y())));

        QTest::mouseClick(Button("BtnCon"), Qt::LeftButton);
        EdWord()->clear();
        {
            WhenShown<QMessageBox> answer([&](QMessageBox *box) {
                place = boxPlace(box);
                QTest::keyClick(box->windowHandle(), Qt::Key_Return);
            });
            QTest::mouseClick(Button("BtnMain"), Qt::LeftButton); // «Введите слово!»
            QVERIFY(answer.Fired());
        }
        QCOMPARE(place.second, form);
        // Placed for the screen before it takes its final size: about the middle, far from the list.
        QVERIFY((place.first - screen.center()).manhattanLength()
            < (place.first - found.center()).manhattanLength());
    }

    // The list is no dictionary: hovering a word that fits takes away the dictionary's size
    // shown a moment before, and nothing takes its place; below the words nothing shows either.
    void noDictionaryTooltipOverTheList()
    {
        TheDictionary().ReplaceAll(lines);
        Count(u"коса"_qs);
        PressCtrlL();
        QWidget *viewport = MemVoc()->viewport();
        // Five pixels above the bottom edge, which is below the text as long as the ten lines do
        // not fill the list.
        const QPoint below(10, viewport->height() - 5);
        QHelpEvent overDictionary(QEvent::ToolTip, below, viewport->mapToGlobal(below));
        QApplication::sendEvent(viewport, &overDictionary);
        QVERIFY(QToolTip::isVisible());
        QVERIFY(QToolTip::text().startsWith(u"В словаре 10 строк"_qs));

        for (int row : {1, 0, -1}) { // a word, a header, below the words
            ToolTipOverList(row);
            // A tooltip hides with a short delay, so the first hover only starts its going and
            // this waits for it. The second hover then proves that nothing new appears.
            QTRY_VERIFY2(!QToolTip::isVisible(), qPrintable(QToolTip::text()));
            QCOMPARE(ToolTipOverList(row), QString());
        }
    }

    // A word too long for the list shows its beginning on hover, as in the dictionary; one
    // that fits shows nothing.
    void longWordShowsItsBeginning()
    {
        const QString longWord = QString(400, u'о') + u"к"_qs;
        TheDictionary().ReplaceAll({u"кот"_qs, longWord});
        // Holds the letters of both words: 400 «о» and a «к» for the long one, and the «т» that
        // «кот» needs.
        Count(QString(400, u'о') + u"кт"_qs);
        PressCtrlL();
        QAbstractItemModel *model = MemFound()->model();
        QCOMPARE(model->rowCount(), 4); // two headers, two words, the longest first
        const QString tip = ToolTipOverList(1);
        const QString shown = model->index(1, 0).data().toString();
        QVERIFY(shown.size() < longWord.size());
        // The tooltip is the shortened text of the row broken into lines of at most 80 characters;
        // with the breaks removed the two must be equal.
        QCOMPARE(QString(tip).remove(u'\n'), shown);
        for (QStringView part : QStringView(tip).split(u'\n'))
            QVERIFY(part.size() <= 80);
        // The tooltip of the long word has to be gone before the last check, or it would be read
        // as that of «кот» at row 3.
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
        QCOMPARE(ToolTipOverList(3), QString());
    }

    // «Посчитать» clicked in the main window with the list open: the list follows the count where
    // it stands, the main window keeps the focus, and its keys work at once.
    void aNewCountLeavesTheFocusInTheMainWindow()
    {
        TheDictionary().ReplaceAll(lines);
        Count(u"коса"_qs);
        PressCtrlL();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        const auto click = [&](const char *name) {
            QPushButton *button = Button(name);
            QTest::mouseClick(
                form->windowHandle(), Qt::LeftButton, {}, button->mapTo(form, button->rect().center()));
        };
        click("BtnCon");
        QVERIFY(InEditMode());
        EdWord()->setText(u"стока"_qs);
        click("BtnMain");
        QVERIFY(InResultMode());
        QCOMPARE(Found()->windowTitle(), u"Найденные слова — «стока»"_qs);
        QVERIFY(Found()->isVisible());
        QTest::qWait(50); // time for an activation, had one been asked for
        QCOMPARE(QApplication::activeWindow(), form);
        const int before = MemVoc()->currentIndex().row();
        QTest::keyClick(form->windowHandle(), Qt::Key_F3);
        const int after = MemVoc()->currentIndex().row();
        QVERIFY2(after != before, qPrintable(u"%1 → %2"_qs.arg(before).arg(after)));
        QVERIFY(TheDictionary().IsMarked(after));
        // Ctrl+L still brings the list to the front.
        QTest::keyClick(form->windowHandle(), Qt::Key_L, Qt::ControlModifier);
        QVERIFY(QTest::qWaitForWindowActive(Found()));
    }

    void escCloses_data()
    {
        QTest::addColumn<QString>("control"); // that has the focus
        QTest::newRow("the list") << u"MemFound"_qs;
        QTest::newRow("«от»") << u"SpnFrom"_qs;
        QTest::newRow("«Содержит буквы»") << u"EdLetters"_qs;
        QTest::newRow("«Копировать»") << u"BtnCopy"_qs;
    }

    void escCloses()
    {
        QFETCH(QString, control);
        TheDictionary().ReplaceAll(lines);
        Count(u"коса"_qs);
        PressCtrlL();
        Found()->findChild<QWidget *>(control)->setFocus();
        QTest::keyClick(Found()->windowHandle(), Qt::Key_Escape);
        QVERIFY(Found()->isHidden());
        QVERIFY(InResultMode());
    }

    // Up, Down, Page Up, Page Down, Home and End land on words only; the first word is current
    // as the list opens and whenever a filter changes it.
    void keysMoveOverWordsOnly()
    {
        TheDictionary().ReplaceAll(lines);
        Count(u"стока"_qs);
        PressCtrlL();
        // Short enough that the list scrolls.
        Found()->resize(Found()->width(), Found()->minimumSizeHint().height());
        QAbstractItemModel *model = MemFound()->model();
        const auto currentWord = [&] {
            const QModelIndex current = MemFound()->currentIndex();
            return current.isValid() && !current.data(FoundWordsModel::HeaderRole).toBool()
                ? current.data().toString()
                : u"(no word)"_qs;
        };
        // The header above the first word in view.
        const auto headerShown = [&] {
            return MemFound()->viewport()->rect().contains(MemFound()->visualRect(model->index(0, 0)));
        };
        QCOMPARE(QApplication::focusWidget(), MemFound());
        QCOMPARE(currentWord(), u"стока"_qs);
        QVERIFY(MemFound()->selectionModel()->isSelected(MemFound()->currentIndex()));

        QStringList words;
        for (int row = 0; row < model->rowCount(); ++row) {
            if (!model->index(row, 0).data(FoundWordsModel::HeaderRole).toBool())
                words.append(model->index(row, 0).data().toString());
        }
        QStringList down{currentWord()};
        for (qsizetype i = 1; i < words.size() + 2; ++i) {
            QTest::keyClick(Found()->windowHandle(), Qt::Key_Down);
            if (currentWord() != down.constLast())
                down.append(currentWord());
        }
        QCOMPARE(down, words); // every word in turn, no header between, and none past the last
        QStringList up{currentWord()};
        for (qsizetype i = 1; i < words.size() + 2; ++i) {
            QTest::keyClick(Found()->windowHandle(), Qt::Key_Up);
            if (currentWord() != up.constLast())
                up.append(currentWord());
        }
        std::reverse(up.begin(), up.end());
        QCOMPARE(up, words);

        QTest::keyClick(Found()->windowHandle(), Qt::Key_End);
        QCOMPARE(currentWord(), words.constLast());
        QTest::keyClick(Found()->windowHandle(), Qt::Key_Home);
        QCOMPARE(currentWord(), words.constFirst());
        QVERIFY(headerShown());
        QTest::keyClick(Found()->windowHandle(), Qt::Key_PageDown);
        QVERIFY(words.contains(currentWord()));
        QTest::keyClick(Found()->windowHandle(), Qt::Key_PageUp);
        QCOMPARE(currentWord(), words.constFirst());
        QVERIFY(headerShown());

        // A filter changes the list: its first word is current.
        FoundControl<QSpinBox>("SpnTo")->setValue(3);
        QCOMPARE(currentWord(), u"кот"_qs);
        QCOMPARE(MemFound()->currentIndex().row(), 1);
        // Enter still goes back to the dictionary.
        Found()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Found()));
        MemFound()->setFocus();
        QTest::keyClick(Found()->windowHandle(), Qt::Key_Down);
        QTest::keyClick(Found()->windowHandle(), Qt::Key_Return);
        QVERIFY(QTest::qWaitForWindowActive(form));
        QCOMPARE(MemVoc()->currentIndex().data().toString(), u"Ток"_qs);
    }

    // «Содержит буквы» is ours: the usual edit keys work there, and a paste keeps its letters.
    void lettersTakeTheEditKeys()
    {
        TheDictionary().ReplaceAll(lines);
        Count(u"стока"_qs);
        PressCtrlL();
        auto *letters = FoundControl<QLineEdit>("EdLetters");
        letters->setFocus();
        QWindow *window = Found()->windowHandle();
        for (QChar c : u"ко"_qs)
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), u"ко"_qs);
        QTest::keyClick(window, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(letters->text(), QString());
        QCOMPARE(Rows(*MemFound()->model()).size(), 12); // every word again
        QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(letters->text(), u"ко"_qs);

        clipboard->setText(u"т 1-с!\nТ"_qs);
        QTest::keyClick(window, Qt::Key_End);
        QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(letters->text(), u"котсТ"_qs);
        QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(letters->text(), u"ко"_qs);
        // The context menu's «Вставить» keeps the letters too.
        clipboard->setText(u"т, с"_qs);
        letters->paste();
        QCOMPARE(letters->text(), u"котс"_qs);
        QCOMPARE(Summary(), u"Найдено: 8. Длина: от 2 до 5. Показано: 1 из 8."_qs);
        // Typed, a digit is still dropped.
        QTest::sendKeyEvent(QTest::Click, window, Qt::Key_1, u"1"_qs, Qt::NoModifier);
        QCOMPARE(letters->text(), u"котс"_qs);
    }

    // Numbers of seven digits at the window's narrowest: the summary stays one line, cut short
    // with the whole text on hover, and the filters below it stay put as it changes.
    void summaryStaysOneLine()
    {
        TheDictionary().ReplaceAll(lines);
        Count(u"коса"_qs);
        PressCtrlL();
        Found()->resize(Found()->minimumSizeHint().width(), Found()->height());
        QTest::qWait(20);
        auto *summary = FoundControl<ElidedLabel>("LblSummary");
        auto *from = FoundControl<QSpinBox>("SpnFrom");
        const int oneLine = summary->height();
        const QPoint filters = from->pos();
        const QString wide = u"Найдено: %1. Длина: от 2 до 24. Показано: %2 из %1."_qs.arg(
            GroupedNumber(1254215), GroupedNumber(1206492));
        summary->SetFullText(wide);
        QTest::qWait(20);
        QVERIFY2(summary->fontMetrics().horizontalAdvance(wide) > summary->width(),
            "the test needs a narrow window");
        QCOMPARE(summary->height(), oneLine);
        QVERIFY(summary->height() < 2 * summary->fontMetrics().lineSpacing());
        QCOMPARE(from->pos(), filters);
        QVERIFY(summary->text().endsWith(u'…'));
        QVERIFY(wide.startsWith(summary->text().chopped(1)));
        // Cut between its sentences, never inside a number.
        QVERIFY2(summary->text().endsWith(u". …"_qs), qPrintable(summary->text()));
        QCOMPARE(summary->toolTip(), wide);
        // Widened to fit, it shows the whole text and no tooltip.
        Found()->resize(summary->fontMetrics().horizontalAdvance(wide) + 100, Found()->height());
        QTRY_COMPARE(summary->text(), wide);
        QCOMPARE(summary->toolTip(), QString());
    }

    void closesWithTheMainWindow()
    {
        TheDictionary().ReplaceAll(lines);
        Count(u"коса"_qs);
        PressCtrlL();
        // Closing the main window hides the list and empties its model but does not destroy it, so
        // this pointer and the lookup by name both still work afterwards.
        QWidget *found = Found();
        form->close();
        QVERIFY(found->isHidden());
        QCOMPARE(MemFound()->model()->rowCount(), 0);
    }
};

QTEST_MAIN(TestFoundWordsWindow)
#include "test_found_words_window.moc"
