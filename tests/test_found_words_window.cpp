// «Найденные слова»: opened by Ctrl+L after a count, following the counts, and leading back to
// the dictionary; its input is delivered the way the window system delivers it.
#include "dictionary_file.h"
#include "model_rows.h"
#include "save_texts.h"
#include "test_files.h"
#include "when_shown.h"
#include "window_fixture.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QHelpEvent>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolTip>

#include <memory>
#include <sys/resource.h>

// Drives the window that lists the words of a count, by real key and mouse events, and checks it
// against the dictionary list of the main window. A test fills the dictionary, counts a word in
// the main window, opens the list with Ctrl+L, then sends input to whichever window it needs and
// reads the results back from both. That order matters, because the list window is looked up by
// name and the helpers for its controls need it to exist. The tests share one fixed set of lines,
// and their expected rows and line numbers are positions in it.
class TestFoundWordsWindow : public WindowFixture
{
    Q_OBJECT

    QWidget *Found()
    {
        // Hidden windows are among the top-level widgets too, so a closed list is still found
        // here; null means that it was never created. A caller that cares whether it shows must
        // ask that separately.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == u"FoundWordsForm")
                return w;
        }
        return nullptr;
    }
    // Looks the control up afresh at each call, so no pointer is kept between steps. The window
    // must already exist, since the search starts from it. A wrong name or type ends the whole run
    // with the name printed, so callers can use the result without a null check.
    template <typename T> T *FoundControl(const char *name)
    {
        T *control = Found()->findChild<T *>(QString::fromLatin1(name));
        if (!control)
            qFatal("no control %s", name);
        return control;
    }
    QListView *MemFound() { return FoundControl<QListView>("MemFound"); }
    QString Summary() { return FoundControl<QLabel>("LblSummary")->text(); }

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
        // The answer must be in place before the click that brings up the dialog. The callback
        // runs while the dialog is there, the moment to read its filters and pick the type.
        const auto shown = Dialogs::SetNextFileName(path, [&] {
            auto *dialog = FoundControl<QFileDialog>("DiaSave");
            offered = QStringList{dialog->selectedNameFilter(), dialog->nameFilters().join(u'|')};
            dialog->selectNameFilter(type);
        });
        QTest::mouseClick(FoundControl<QPushButton>("BtnSave"), Qt::LeftButton);
        QVERIFY(shown->seen);
        QCOMPARE(shown->offered.size(), 1);
        // The suggested name is made from the counted word.
        QVERIFY(shown->offered.constFirst().endsWith(u"/коса.txt"_qs));
        QCOMPARE(offered,
            (QStringList{SaveText::WordListType, SaveText::WordListType + u'|' + SaveText::DictionaryType}));
        QCOMPARE(ReadAll(path), bytes);
        // Reading the file back shows that the program accepts its own output as a dictionary,
        // with the words in the order of the list.
        if (type == SaveText::DictionaryType)
            QCOMPARE(LinesOf(ReadDictionaryFile(path).lines), (QStringList{u"коса"_qs, u"сок"_qs, u"ос"_qs}));
    }

    // The real dialog, as a person uses it: a name typed and Enter.
    void theSaveDialogItself()
    {
        TheDictionary().ReplaceAll(lines);
        Count(u"коса"_qs);
        PressCtrlL();
        QTemporaryDir dir;
        const QString path = dir.filePath(u"список.txt"_qs);
        WhenShown<QFileDialog> typeName([&](QFileDialog *shown) {
            // This is the object name of the edit field in Qt's own file dialog; a native dialog
            // has no such child.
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
        // The pairs of `i % 50` and `i / 50` never repeat, so the 3000 words are distinct. They
        // add at most 49 «о» and 59 «т», and the counted word has 60 more of each, so all of them
        // are found and the file far exceeds the limit set below.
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
        // Over the limit a write fails with EFBIG: the program takes no signal for it.
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit limited = saved;
        // Only the soft limit is lowered: the hard one stays, so the process may raise the soft
        // limit again.
        limited.rlim_cur = 1000;
        setrlimit(RLIMIT_FSIZE, &limited);
        QTest::mouseClick(FoundControl<QPushButton>("BtnSave"), Qt::LeftButton);
        // Restored before the first check, because a failed check returns at once and would leave
        // the limit on for the rest of the process.
        setrlimit(RLIMIT_FSIZE, &saved);
        QVERIFY(box->seen);
        QCOMPARE(box->icon, QMessageBox::Critical);
        QCOMPARE(box->text,
            u"Не удалось сохранить файл «%1»: ошибка записи (File too large)"_qs.arg(
                QDir::toNativeSeparators(path)));
        QCOMPARE(ReadAll(path), QByteArray("old\r\n"));
        // Hidden entries are listed too, so a temporary file left behind by the failed save would
        // be seen.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{u"old.txt"_qs});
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
