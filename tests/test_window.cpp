/*
 * Drives the main window with clicks, keys and events made by hand, then compares the fields,
 * dictionary, focus and message boxes with what is expected. The window moves between two modes:
 * BtnMain counts and leads to the result mode, BtnCon leads back to editing. Tests rely on
 * starting in edit mode with an empty dictionary and empty fields. Message boxes are either
 * answered in advance or, where the box itself is under test, opened for real and closed by a
 * callback set up before the click.
 */
#include "ui/application.h"
#include "window_fixture.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QWindow>

class TestWindow : public WindowFixture
{
    Q_OBJECT

private slots:
    void startsEmptyInEditMode()
    {
        QCOMPARE(form->windowTitle(), u"Словарь"_qs);
        QCOMPARE(form->size(), QSize(558, 279));
        // Equal limits mean that the user cannot resize the window.
        QCOMPARE(form->minimumSize(), form->maximumSize());
        QCOMPARE(TheDictionary().Count(), 0);
        QCOMPARE(MemVoc()->model()->rowCount(), 0);
        QVERIFY(InEditMode());
        QCOMPARE(QApplication::focusWidget(), EdWord());
    }

    void tabFollowsTheDesignedOrder()
    {
        // BtnCon is left out, as Tab reaches it in the result mode only.
        const QList<const char *> order{
            "EdWord", "BtnAdd", "BtnDel", "BtnClear", "BtnLoad", "EdWVoc", "BtnMain", "MemVoc"};
        EdWord()->setFocus();
        // Starts at 1 because entry 0, EdWord, already has the focus; seven Tabs then end on
        // MemVoc.
        for (qsizetype i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(order[i]));
        }
        // One step back from MemVoc must give the entry before it, which shows that the order
        // holds in reverse.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), Button("BtnMain"));
    }

    void typedCharacters_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // Ё lies outside the unbroken run from А to я in Unicode, so a plain range check would
        // lose it.
        QTest::newRow("capital Ё and ж") << u"Ёж"_qs << u"Ёж"_qs;
        QTest::newRow("a digit is dropped") << u"ёж2"_qs << u"ёж"_qs;
        QTest::newRow("space, hyphen, Enter, Esc") << u"к о-т\r\x1b"_qs << u"кот"_qs;
        QTest::newRow("Latin letters") << u"Cat"_qs << u"Cat"_qs;
        // Two Backspaces cut «кит» to «к», and «от» then makes «кот».
        QTest::newRow("Backspace deletes") << u"кит\b\bот"_qs << u"кот"_qs;
        // Being Cyrillic is not enough: «ї» is dropped and the rest stays.
        QTest::newRow("other Cyrillic letters") << u"їжак"_qs << u"жак"_qs;
    }

    void typedCharacters()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        // Both fields must filter alike, so each row runs on both.
        for (QLineEdit *edit : {EdWord(), EdWVoc()}) {
            edit->setFocus();
            Type(edit, typed);
            QCOMPARE(edit->text(), shown);
        }
    }

    void inputMethodCommit_data()
    {
        QTest::addColumn<QString>("committed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letters") << u"кот"_qs << u"кот"_qs;
        QTest::newRow("a digit among letters") << u"ёж2"_qs << u"ёж"_qs;
        QTest::newRow("space and hyphen") << u"к о-т"_qs << u"кот"_qs;
        // Typed, this Backspace would delete «к» and leave «от»; inside a committed string it is
        // merely one more character to drop.
        QTest::newRow("Backspace is no letter") << u"к\bот"_qs << u"кот"_qs;
        QTest::newRow("nothing but others") << u"1 2"_qs << QString();
        // Only the refused character goes, not the whole committed string.
        QTest::newRow("Latin after other Cyrillic") << u"їCat"_qs << u"Cat"_qs;
    }

    void inputMethodCommit()
    {
        QFETCH(QString, committed);
        QFETCH(QString, shown);
        for (QLineEdit *edit : {EdWord(), EdWVoc()}) {
            edit->setFocus();
            // An input method delivers its text as one string without key presses, so a filter on
            // keys alone would let everything through.
            QInputMethodEvent event;
            event.setCommitString(committed);
            QApplication::sendEvent(edit, &event);
            QCOMPARE(edit->text(), shown);
        }
    }

    void controlKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("shown");
        const QString clip = u"1 2"_qs; // on the clipboard; the field holds «кот», all selected
        // With all of «кот» selected, a paste that worked would leave «1 2» and a cut would leave
        // nothing, so an unchanged field proves that the shortcut did not act.
        QTest::newRow("Ctrl+V does not paste") << int(Qt::Key_V) << int(Qt::ControlModifier) << u"кот"_qs;
        QTest::newRow("Ctrl+X does not cut") << int(Qt::Key_X) << int(Qt::ControlModifier) << u"кот"_qs;
        QTest::newRow("Ctrl+Z does not undo") << int(Qt::Key_Z) << int(Qt::ControlModifier) << u"кот"_qs;
        // The digits and the space, refused when typed, do get in this way.
        QTest::newRow("Shift+Insert pastes unchecked")
            << int(Qt::Key_Insert) << int(Qt::ShiftModifier) << clip;
        QTest::newRow("Delete deletes") << int(Qt::Key_Delete) << int(Qt::NoModifier) << QString();
        QTest::newRow("Ctrl+Backspace types DEL, dropped")
            << int(Qt::Key_Backspace) << int(Qt::ControlModifier) << u"кот"_qs;
    }

    void controlKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, shown);
        // Must stay the same text as `clip` in the table above.
        QGuiApplication::clipboard()->setText(u"1 2"_qs);
        QLineEdit *edit = EdWord();
        edit->setFocus();
        Type(edit, u"ко"_qs);
        Type(edit, u"т"_qs); // something to undo
        // Gives cut, paste and Delete the whole word to act on.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(edit->text(), shown);
    }

    void enterPressesTheFocusedButton_data()
    {
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("inResultMode"); // when the key is pressed
        // The dictionary starts with 2 lines: adding «дом» makes 3, clearing makes 0, and counting
        // or continuing leaves 2.
        QTest::addColumn<int>("linesAfter");
        QTest::addColumn<bool>("resultModeAfter");
        // Kept as int because a value put into a row must have the exact type of its column. Qt
        // calls the main key Return and the keypad's key Enter, hence the keypad modifier beside
        // it.
        const int enter = Qt::Key_Enter;
        const int keypad = Qt::KeypadModifier;
        // The dictionary holds «лес» and «кот»; «дом» waits in EdWVoc, «кот» in EdWord.
        QTest::newRow("Return on add")
            << QByteArray("BtnAdd") << int(Qt::Key_Return) << 0 << false << 3 << false;
        QTest::newRow("keypad Enter on add")
            << QByteArray("BtnAdd") << enter << keypad << false << 3 << false;
        QTest::newRow("Return on clear")
            << QByteArray("BtnClear") << int(Qt::Key_Return) << 0 << false << 0 << false;
        QTest::newRow("keypad Enter on count")
            << QByteArray("BtnMain") << enter << keypad << false << 2 << true;
        QTest::newRow("Return on continue")
            << QByteArray("BtnCon") << int(Qt::Key_Return) << 0 << true << 2 << false;
        QTest::newRow("keypad Enter on continue")
            << QByteArray("BtnCon") << enter << keypad << true << 2 << false;
    }

    void enterPressesTheFocusedButton()
    {
        QFETCH(QByteArray, button);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, inResultMode);
        QFETCH(int, linesAfter);
        QFETCH(bool, resultModeAfter);
        TheDictionary().ReplaceAll({u"лес"_qs, u"кот"_qs});
        EdWord()->setText(u"кот"_qs);
        EdWVoc()->setText(u"дом"_qs);
        // BtnCon can be pressed in the result mode only, so its rows count first.
        if (inResultMode) {
            QTest::mouseClick(Button("BtnMain"), Qt::LeftButton);
            QVERIFY(InResultMode());
        }
        QPushButton *pressed = Button(button.constData());
        pressed->setFocus();
        QCOMPARE(QApplication::focusWidget(), pressed);
        QSignalSpy clicked(pressed, &QAbstractButton::clicked);
        // A release whose press went elsewhere, such as the Enter that closed a message box.
        QTest::keyRelease(pressed, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // A release alone must not press the button; otherwise closing a message box with Enter
        // could set off the focused button again.
        QCOMPARE(clicked.size(), 0);
        // Sends a press and a release. Exactly one click is expected, so a button that acted on
        // both would fail here.
        QTest::keyClick(pressed, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(TheDictionary().Count(), linesAfter);
        QVERIFY(resultModeAfter ? InResultMode() : InEditMode());
    }

    void enterInAFieldPressesNothing_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Return") << int(Qt::Key_Return) << 0;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    }

    void enterInAFieldPressesNothing()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        TheDictionary().ReplaceAll({u"кот"_qs});
        // A QSignalSpy cannot be copied, as a list may need to do with its elements, so the list
        // holds shared pointers.
        QList<std::shared_ptr<QSignalSpy>> spies;
        for (QPushButton *button : form->findChildren<QPushButton *>())
            spies.append(std::make_shared<QSignalSpy>(button, &QAbstractButton::clicked));
        // With «кот» in the field and in the dictionary, add, delete and count would each have
        // something to do if Enter reached their buttons.
        for (QLineEdit *edit : {EdWord(), EdWVoc()}) {
            edit->setText(u"кот"_qs);
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            QCOMPARE(edit->text(), u"кот"_qs);
        }
        for (const auto &spy : spies)
            QCOMPARE(spy->size(), 0);
        QCOMPARE(DictionaryLines(), QStringList{u"кот"_qs});
        QVERIFY(InEditMode());
    }

    void ctrlCDoesNotCopy()
    {
        // A known text put there first tells "not copied" from "copied": a working Ctrl+C would
        // replace it with «кот».
        QGuiApplication::clipboard()->setText(u"прежнее"_qs);
        EdWVoc()->setText(u"кот"_qs);
        EdWVoc()->setFocus();
        // Without a selection there would be nothing to copy, and the test would pass for the
        // wrong reason.
        EdWVoc()->selectAll();
        QTest::keyClick(EdWVoc(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"прежнее"_qs);
    }

    void rightClickOpensNoMenu()
    {
        // The window opens with the focus in EdWord, so beginning with EdWVoc makes the right
        // click really move the focus, and the second round moves it back.
        for (QLineEdit *edit : {EdWVoc(), EdWord()}) {
            QTest::mouseClick(edit, Qt::RightButton);
            // A click sent straight to the widget brings no context menu event with it, so one is
            // sent by hand.
            QContextMenuEvent menuEvent(
                QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(edit, &menuEvent);
            // Gives a menu opened through the event queue time to appear before its absence is
            // checked.
            QTest::qWait(20);
            QCOMPARE(QApplication::activePopupWidget(), nullptr);
            QCOMPARE(QApplication::focusWidget(), edit);
        }
    }

    void addKeepsCaseAndRefusesDuplicates()
    {
        EdWVoc()->setFocus();
        Type(EdWVoc(), u"Кот"_qs);
        QTest::mouseClick(Button("BtnAdd"), Qt::LeftButton);
        QCOMPARE(DictionaryLines(), QStringList{u"Кот"_qs});
        QCOMPARE(EdWVoc()->text(), QString());

        // Differs from the stored «Кот» in case alone and still counts as a duplicate. The refused
        // word is cleared from the field just like an accepted one.
        Type(EdWVoc(), u"кот"_qs);
        ClickExpectingMessage("BtnAdd", WindowText::WordExists);
        QCOMPARE(DictionaryLines(), QStringList{u"Кот"_qs});
        QCOMPARE(EdWVoc()->text(), QString());

        EdWVoc()->setText(u"дом"_qs);
        QTest::mouseClick(Button("BtnAdd"), Qt::LeftButton);
        // New words go to the end, and the case typed is kept.
        QCOMPARE(DictionaryLines(), (QStringList{u"Кот"_qs, u"дом"_qs}));
    }

    void emptyFieldAsksForAWord_data()
    {
        // Add and delete read EdWVoc, count reads EdWord; both fields are empty here.
        QTest::addColumn<QByteArray>("button");
        QTest::newRow("add") << QByteArray("BtnAdd");
        QTest::newRow("delete") << QByteArray("BtnDel");
        QTest::newRow("count") << QByteArray("BtnMain");
    }

    void emptyFieldAsksForAWord()
    {
        QFETCH(QByteArray, button);
        // With an empty dictionary too: the word is checked first.
        ClickExpectingMessage(button.constData(), WindowText::EnterWord);
        QCOMPARE(TheDictionary().Count(), 0);
        QVERIFY(InEditMode());
    }

    void deleteRemovesTheFirstEqualLine()
    {
        TheDictionary().ReplaceAll({u"лес"_qs, u"Кот"_qs, u"дом"_qs, u"кот"_qs});
        // «КОТ» equals two lines when case is ignored, «Кот» and «кот». Only the upper one goes,
        // and the other lines keep their order.
        EdWVoc()->setText(u"КОТ"_qs);
        QTest::mouseClick(Button("BtnDel"), Qt::LeftButton);
        QCOMPARE(DictionaryLines(), (QStringList{u"лес"_qs, u"дом"_qs, u"кот"_qs}));
        QCOMPARE(EdWVoc()->text(), QString());

        // A word that is not found empties the field too, but removes nothing.
        EdWVoc()->setText(u"сад"_qs);
        ClickExpectingMessage("BtnDel", WindowText::NoSuchWord);
        QCOMPARE(TheDictionary().Count(), 3);
        QCOMPARE(EdWVoc()->text(), QString());
    }

    void clearEmptiesAtOnceAndKeepsTheFields()
    {
        TheDictionary().ReplaceAll({u"лес"_qs, u"дом"_qs});
        EdWord()->setText(u"слово"_qs);
        EdWVoc()->setText(u"лес"_qs);
        QTest::mouseClick(Button("BtnClear"), Qt::LeftButton);
        QCOMPARE(TheDictionary().Count(), 0);
        QCOMPARE(EdWord()->text(), u"слово"_qs);
        QCOMPARE(EdWVoc()->text(), u"лес"_qs);
        QTest::mouseClick(Button("BtnClear"), Qt::LeftButton); // nothing to clear: no message
        QCOMPARE(TheDictionary().Count(), 0);
    }

    void countNeedsADictionary()
    {
        // The word is given, so the empty dictionary is the only thing left to refuse. Unlike a
        // refused add or delete, a refused count keeps the word in its field.
        EdWord()->setText(u"кот"_qs);
        ClickExpectingMessage("BtnMain", WindowText::FillDictionary);
        QVERIFY(InEditMode());
        QCOMPARE(EdWord()->text(), u"кот"_qs);
    }

    void countShowsTheResultAndContinueRestores()
    {
        // «ток», «кто», «от» and «т» can be made from the letters of «кот»; «кит» cannot, for want
        // of «и». That gives a count of 4, with rows 0, 1, 2 and 4 coloured and row 3 left plain.
        TheDictionary().ReplaceAll({u"ток"_qs, u"кто"_qs, u"от"_qs, u"кит"_qs, u"т"_qs});
        EdWord()->setText(u"кот"_qs);
        EdWVoc()->setText(u"дом"_qs);
        QTest::mouseClick(Button("BtnMain"), Qt::LeftButton);

        QVERIFY(InResultMode());
        // The caption is written out here, line break included, so a change to the shared constant
        // shows up; other tests use the constant itself.
        QCOMPARE(LblCount()->text(), u"Кол-во размещений данного слова в словаре: \r\n4"_qs);
        const QColor red(255, 0, 0);
        for (int row : {0, 1, 2, 4})
            QCOMPARE(LineColour(row), red);
        QCOMPARE(LineColour(3), PlainColour());
        // The selection is left on the last line coloured: «ток», the greatest match.
        QCOMPARE(MemVoc()->currentIndex().row(), 0);
        QCOMPARE(MemVoc()->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(EdWord()->text(), u"кот"_qs);
        // The focus stays with the window; Tab then reaches the continue button.
        QVERIFY(QApplication::focusWidget() == nullptr || QApplication::focusWidget() == form);
        // Sent to the window, since no control has the focus to receive it.
        QTest::keyClick(form, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Button("BtnCon"));

        QTest::mouseClick(Button("BtnCon"), Qt::LeftButton);
        QVERIFY(InEditMode());
        for (int row = 0; row < 5; ++row)
            QCOMPARE(LineColour(row), PlainColour());
        // Continuing clears the counted word but keeps the one waiting in EdWVoc.
        QCOMPARE(EdWord()->text(), QString());
        QCOMPARE(EdWVoc()->text(), u"дом"_qs);
        // All five lines end up selected, not just the one that was selected after the count.
        QCOMPARE(MemVoc()->selectionModel()->selectedRows().size(), 5);
    }

    // The commands move no focus: as the focused control is disabled or hidden, no control has
    // it, letters typed go nowhere, and Tab goes to the first enabled control. Clicks and keys
    // come through the window, as the window system sends them.
    void focusAfterCountAndContinue()
    {
        TheDictionary().ReplaceAll({u"act"_qs, u"cat"_qs, u"dog"_qs, u"tac"_qs});
        EdWord()->setText(u"cat"_qs);
        EdWVoc()->setText(u"dog"_qs);
        QWindow *window = form->windowHandle();
        // The window takes positions in its own coordinates, so the button's centre is mapped to
        // the form first.
        const auto click = [&](const char *name) {
            QPushButton *button = Button(name);
            QTest::mouseClick(window, Qt::LeftButton, {}, button->mapTo(form, button->rect().center()));
        };
        // Both states count as no control having the focus: no focus widget at all, or the window
        // itself.
        const auto noControlFocused = [&] {
            QWidget *focused = QApplication::focusWidget();
            return focused == nullptr || focused == form;
        };
        click("BtnMain");
        QVERIFY(InResultMode());
        QVERIFY2(noControlFocused(), qPrintable(QApplication::focusWidget()->objectName()));
        const int current = MemVoc()->currentIndex().row();
        // A letter would jump to «tac» in the dictionary's type-ahead, had it the focus.
        QTest::keyClick(window, Qt::Key_T);
        // Should the current line already be «tac», T might move nothing; D would still go to
        // «dog», so the pair shows whether the list hears keys.
        QTest::keyClick(window, Qt::Key_D);
        QCOMPARE(MemVoc()->currentIndex().row(), current);
        QVERIFY(noControlFocused());
        QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Button("BtnCon"));

        click("BtnCon");
        QVERIFY(InEditMode());
        QVERIFY2(noControlFocused(), qPrintable(QApplication::focusWidget()->objectName()));
        // Neither field may take the letter: EdWord stays empty as continuing left it, and EdWVoc
        // keeps «dog».
        QTest::keyClick(window, Qt::Key_T);
        QCOMPARE(EdWord()->text(), QString());
        QCOMPARE(EdWVoc()->text(), u"dog"_qs);
        QVERIFY(noControlFocused());
        QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), EdWord());
    }

    // A count refused with a message leaves the focus on the button.
    void refusedCountKeepsTheFocus_data()
    {
        // Each row lacks exactly one of the two things a count needs, so its message can have one
        // cause only.
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("message");
        QTest::newRow("no word") << QString() << QStringList{u"cat"_qs} << WindowText::EnterWord;
        QTest::newRow("no dictionary") << u"cat"_qs << QStringList() << WindowText::FillDictionary;
    }

    void refusedCountKeepsTheFocus()
    {
        QFETCH(QString, word);
        QFETCH(QStringList, lines);
        QFETCH(QString, message);
        TheDictionary().ReplaceAll(lines);
        EdWord()->setText(word);
        QPushButton *button = Button("BtnMain");
        // Prepared before the click, as the box is answered while the click is handled. The
        // returned record then tells whether the box came and what it said.
        auto seen = Dialogs::SetNextAnswer(QMessageBox::Ok);
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, button->mapTo(form, button->rect().center()));
        QVERIFY(seen->seen);
        QCOMPARE(seen->text, message);
        QVERIFY(InEditMode());
        QCOMPARE(QApplication::focusWidget(), button);
    }

    void countWithoutMatchesSaysZero()
    {
        // The empty line needs no letters at all and would fit any word, yet it must not be
        // counted: the result is 0, not 1.
        TheDictionary().ReplaceAll({u"лес"_qs, QString()});
        EdWord()->setText(u"кот"_qs);
        QTest::mouseClick(Button("BtnMain"), Qt::LeftButton);
        QVERIFY(InResultMode());
        QCOMPARE(LblCount()->text(), WindowText::CountCaption + u"0"_qs);
        QCOMPARE(LineColour(0), PlainColour());
    }

    void resultModeBlocksEditing()
    {
        TheDictionary().ReplaceAll({u"кот"_qs});
        EdWord()->setText(u"кот"_qs);
        QTest::mouseClick(Button("BtnMain"), Qt::LeftButton);
        QVERIFY(InResultMode());
        // None of the editing buttons may act, nor may a second count start: the line and the
        // count of 1 must both survive the clicks.
        for (const char *name : {"BtnAdd", "BtnDel", "BtnClear", "BtnLoad", "BtnMain"})
            QTest::mouseClick(Button(name), Qt::LeftButton);
        QCOMPARE(DictionaryLines(), QStringList{u"кот"_qs});
        QCOMPARE(LblCount()->text(), WindowText::CountCaption + u"1"_qs);
    }

    void copyFromTheDictionaryView()
    {
        TheDictionary().ReplaceAll({u"лес"_qs, u"дом"_qs, u"сад"_qs});
        MemVoc()->setFocus();
        // Selected from the bottom up on purpose: the copied text must follow the order of the
        // lines, «лес» before «сад», with a line feed between them and the unselected «дом» left
        // out.
        MemVoc()->selectionModel()->select(MemVoc()->model()->index(2, 0), QItemSelectionModel::Select);
        MemVoc()->selectionModel()->select(MemVoc()->model()->index(0, 0), QItemSelectionModel::Select);
        QTest::keyClick(MemVoc(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"лес\nсад"_qs);
    }

    void applicationTitle_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        // The first letter keeps its case, so «slovar» is not capitalised.
        QTest::newRow("plain name") << u"/usr/bin/slovar"_qs << u"slovar"_qs;
        // Cutting at the last full stop instead would give «Slovar.App».
        QTest::newRow("cut at the first full stop") << u"/opt/Slovar.App.bin"_qs << u"Slovar"_qs;
        // The full stop in the folder's name does not count; only the file name is cut.
        QTest::newRow("lower case after the first") << u"/x.y/SLOVAR"_qs << u"Slovar"_qs;
    }

    void applicationTitle()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(ApplicationTitle(path), title);
    }

    void fullStopRule_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        // A full stop is added when the last character's code is above that of the full stop,
        // U+002E. So «!» (U+0021) and «)» (U+0029) end a message as they are, while «/» (U+002F),
        // digits and letters get one. An empty message has no last character and stays empty.
        QTest::newRow("letter gets a full stop") << u"Ошибка чтения"_qs << u"Ошибка чтения."_qs;
        QTest::newRow("full stop stays single") << u"Ошибка."_qs << u"Ошибка."_qs;
        QTest::newRow("exclamation mark is below it") << u"Ошибка!"_qs << u"Ошибка!"_qs;
        QTest::newRow("closing bracket is below it") << u"(файл)"_qs << u"(файл)"_qs;
        QTest::newRow("slash is above it") << u"/tmp/"_qs << u"/tmp/."_qs;
        QTest::newRow("digit is above it") << u"код 5"_qs << u"код 5."_qs;
        QTest::newRow("empty") << QString() << QString();
    }

    void fullStopRule()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(WithFullStop(message), shown);
    }

    void plainMessageIsTheRealBox()
    {
        // Filled inside the callback and checked after the click, when the box is already closed.
        Dialogs::Shown seen;
        bool modal = false;
        WhenShown<QMessageBox> answer([&](QMessageBox *box) {
            seen = Dialogs::Describe(*box);
            modal = box->isModal();
            // Return has to close the box through its only button, or the click below would not
            // come back.
            QTest::keyClick(box, Qt::Key_Return);
        });
        QTest::mouseClick(Button("BtnAdd"), Qt::LeftButton);
        QVERIFY(answer.Fired());
        QVERIFY(modal);
        QCOMPARE(seen.text, WindowText::EnterWord);
        QCOMPARE(seen.icon, QMessageBox::NoIcon);
        QCOMPARE(seen.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
        QCOMPARE(seen.title, ApplicationTitle());
    }

    void escapedErrorIsShownAndTheProgramGoesOn()
    {
        // A receiver that throws on every event, standing for an error that no handler has caught.
        struct Failing : QObject
        {
            bool event(QEvent *) override { throw std::runtime_error("Сбой при чтении"); }
        } failing;
        // The real error box, opened and closed with OK.
        Dialogs::Shown seen;
        bool modal = false;
        WhenShown<QMessageBox> answer([&](QMessageBox *box) {
            seen = Dialogs::Describe(*box);
            modal = box->isModal();
            box->button(QMessageBox::Ok)->click();
        });
        QEvent event(QEvent::User);
        // The exception must not come out of sendEvent(): the application catches it, shows the
        // box and reports the event as not handled.
        QCOMPARE(QApplication::sendEvent(&failing, &event), false);
        QVERIFY(answer.Fired());
        QVERIFY(modal);
        // The exception's text has no full stop; the box adds one by the rule tested in
        // fullStopRule().
        QCOMPARE(seen.text, u"Сбой при чтении."_qs);
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(seen.title, ApplicationTitle());
        QCOMPARE(seen.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});

        // The window still works.
        EdWVoc()->setText(u"кот"_qs);
        // The field and the add button must work as before, so the new word makes the count 1.
        QTest::mouseClick(Button("BtnAdd"), Qt::LeftButton);
        QCOMPARE(TheDictionary().Count(), 1);
    }
};

int main(int argc, char **argv)
{
    // The program's own application class is needed, not the plain QApplication that QTEST_MAIN
    // would make: the test of an escaped error relies on how it delivers events. It must also
    // exist before any widget is made.
    SlovarApplication app(argc, argv);
    TestWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_window.moc"
