/*
 * Pastes, drops and types text into the window's two word fields and into a WordEdit standing
 * alone, then checks the text, the drop action and the message boxes that result. The row-driven
 * tests cross every way to paste with a list of texts and send each through PasteInto, so one
 * expectation is held to all ways. Between them they fix an order: a paste is first cut at its
 * line break, then measured against the limit, and goes in or is refused as a whole. An expected
 * message box must be announced before the paste that raises it; otherwise the test checks that
 * none appeared.
 */
#include "ui/application.h"
#include "ui/word_edit.h"
#include "window_fixture.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>

namespace {

// Rows carry this as an int, and the tests cast it back with Paste(how).
enum class Paste { ShiftInsert, MiddleClick, Drop };

// The ways to paste that this platform has: the middle button pastes the selection only where
// the window system keeps one (X11, not the offscreen platform).
QList<std::pair<const char *, Paste>> PasteWays()
{
    // The names are plain C strings because addRow formats them through %s.
    QList<std::pair<const char *, Paste>> ways{{"Shift+Insert", Paste::ShiftInsert}, {"drop", Paste::Drop}};
    if (QGuiApplication::clipboard()->supportsSelection())
        ways.append({"middle click", Paste::MiddleClick});
    return ways;
}

// Pastes `text` at the end of `edit`'s text (over its selection for Shift+Insert), as a person
// would; returns the drop action a drop ended with. Shift held over a drop asks for a move.
Qt::DropAction PasteInto(
    QLineEdit *edit, const QString &text, Paste how, Qt::KeyboardModifiers dragModifiers = Qt::NoModifier)
{
    edit->setFocus();
    // Three pixels inside the right edge, past the last letter of a short text, so a click or a
    // drop there lands at the end.
    const QPoint end(edit->width() - 3, edit->height() / 2);
    switch (how) {
    case Paste::ShiftInsert:
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
        break;
    case Paste::MiddleClick:
        // A middle click reads the selection, which is kept apart from the clipboard that
        // Shift+Insert reads.
        QGuiApplication::clipboard()->setText(text, QClipboard::Selection);
        QTest::mouseClick(edit, Qt::MiddleButton, Qt::NoModifier, end);
        break;
    case Paste::Drop: {
        // Both events hold only a pointer to this data, so it has to outlive them.
        QMimeData data;
        data.setText(text);
        // A drop goes to the widget that took the drag's entry.
        QDragEnterEvent enter(end, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, dragModifiers);
        QApplication::sendEvent(edit, &enter);
        if (!enter.isAccepted())
            return Qt::IgnoreAction;
        // Copy and move are both offered, which leaves the choice to the modifiers and to the
        // field.
        QDropEvent drop(end, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, dragModifiers);
        QApplication::sendEvent(edit, &drop);
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }
    }
    // Shift+Insert and the middle click have no drop action to report.
    return Qt::IgnoreAction;
}

} // namespace

// The row-driven tests and the typing limit loop over Fields(), so a rule has to hold in both
// fields.
class TestWordEdit : public WindowFixture
{
    Q_OBJECT

    QList<QLineEdit *> Fields() { return {EdWord(), EdWVoc()}; }

private slots:
    void pasteIsCutAtTheFirstLineBreak_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("shown");
        const QList<std::pair<const char *, QString>> texts{
            {"LF (lines copied from the view)", u"лес\nсад"_qs},
            {"CR LF", u"лес\r\nсад\r\n"_qs},
            {"CR", u"лес\rсад"_qs},
            {"vertical tab", u"лес\vсад"_qs},
            {"form feed", u"лес\fсад"_qs},
            {"next line", u"лес\u0085сад"_qs},
            {"line separator", u"лес\u2028сад"_qs},
            {"paragraph separator", u"лес\u2029сад"_qs},
        };
        // Eight breaks and three further rows make 11 for each way: 22 rows without the middle
        // click, 33 with it.
        for (const auto &[way, how] : PasteWays()) {
            for (const auto &[name, text] : texts)
                QTest::addRow("%s, %s", way, name) << int(how) << text << u"лес"_qs;
            QTest::addRow("%s, no line break", way) << int(how) << u"лес сад"_qs << u"лес сад"_qs;
            QTest::addRow("%s, other characters still go in", way)
                << int(how) << u"1\t2 ж\nсад"_qs << u"1\t2 ж"_qs;
            // Nothing stands before the break, so the field must keep what it held; "кот" as the
            // expected text tells the test to put it there first.
            QTest::addRow("%s, a break first pastes nothing", way) << int(how) << u"\nсад"_qs << u"кот"_qs;
        }
    }

    void pasteIsCutAtTheFirstLineBreak()
    {
        QFETCH(int, how);
        QFETCH(QString, pasted);
        QFETCH(QString, shown);
        for (QLineEdit *edit : Fields()) {
            // Starting from "кот" tells an untouched field from an emptied one; the other rows
            // start empty, so the text shown is the paste alone.
            edit->setText(shown == u"кот"_qs ? shown : QString());
            PasteInto(edit, pasted, Paste(how));
            QCOMPARE(edit->text(), shown);
        }
        // A drop's message box opens only from the event loop, so the loop must run before the
        // absence of one means anything.
        QTest::qWait(20);
        QCOMPARE(Dialogs::TakeUnexpected().size(), 0);
    }

    void linesAfterACutAreNotMovedAway()
    {
        // Dragged from elsewhere: a move would delete the lines left out along with the first.
        QCOMPARE(PasteInto(EdWord(), u"лес"_qs, Paste::Drop, Qt::ShiftModifier), Qt::MoveAction);
        QCOMPARE(EdWord()->text(), u"лес"_qs);
        // Shift asks for a move here too, but "сад" is left out, so the field answers with a copy
        // and the source keeps both lines.
        QCOMPARE(PasteInto(EdWVoc(), u"лес\nсад"_qs, Paste::Drop, Qt::ShiftModifier), Qt::CopyAction);
        QCOMPARE(EdWVoc()->text(), u"лес"_qs);
    }

    void pastedLinesAddOneWord()
    {
        // The fault as it was seen: two lines copied from the view and pasted became one entry.
        TheDictionary().ReplaceAll({u"лес"_qs, u"сад"_qs});
        MemVoc()->setFocus();
        MemVoc()->selectAll();
        QTest::keyClick(MemVoc(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"лес\nсад"_qs);
        EdWVoc()->setFocus();
        QTest::keyClick(EdWVoc(), Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(EdWVoc()->text(), u"лес"_qs);
        // Only "лес" reached the field and it is already in the dictionary, so adding it must
        // bring up this message and leave the two entries as they were.
        ClickExpectingMessage("BtnAdd", WindowText::WordExists);
        QCOMPARE(DictionaryLines(), (QStringList{u"лес"_qs, u"сад"_qs}));
    }

    void longPasteIsRefusedWhole_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<int>("present"); // letters in the field before the paste
        QTest::addColumn<bool>("selectAll"); // Shift+Insert then replaces them
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<int>("lengthAfter"); // -1: refused
        const int max = WordEdit::MaxLength;
        // One letter over the limit: used whole it is refused, and left(max) is the longest text
        // that fits.
        const QString letters(max + 1, u'б');
        for (const auto &[way, how] : PasteWays()) {
            QTest::addRow("%s, one too many into an empty field", way)
                << int(how) << 0 << false << letters << -1;
            QTest::addRow("%s, exactly the limit", way) << int(how) << 0 << false << letters.left(max) << max;
            // max - 1 + 2 is one over, and the paste is refused whole, not trimmed to the one
            // letter that would fit.
            QTest::addRow("%s, two more on a nearly full field", way)
                << int(how) << max - 1 << false << u"бв"_qs << -1;
            QTest::addRow("%s, the last one on a nearly full field", way)
                << int(how) << max - 1 << false << u"б"_qs << max;
            // The whole text is more than twice the limit, yet exactly max letters remain after
            // the cut, so it is accepted.
            QTest::addRow("%s, cut at its line break first", way)
                << int(how) << 0 << false << letters.left(max) + u"\r\n"_qs + letters << max;
            // Digits and spaces take places as well: max - 3 + 5 is two over.
            QTest::addRow("%s, unchecked characters count too", way)
                << int(how) << max - 3 << false << u"1 2 3"_qs << -1;
        }
        // The replaced letters free their places before the count: max - max + 3 leaves 3.
        QTest::addRow("Shift+Insert, over a selection of the whole field")
            << int(Paste::ShiftInsert) << max << true << u"кот"_qs << 3;
    }

    void longPasteIsRefusedWhole()
    {
        QFETCH(int, how);
        QFETCH(int, present);
        QFETCH(bool, selectAll);
        QFETCH(QString, pasted);
        QFETCH(int, lengthAfter);
        for (QLineEdit *edit : Fields()) {
            // Set before the paste, since Shift+Insert can raise the box while PasteInto is still
            // running.
            const auto refusal = lengthAfter < 0 ? Dialogs::SetNextAnswer(QMessageBox::Ok) : nullptr;
            const QString before(present, u'а');
            edit->setText(before);
            edit->setCursorPosition(present);
            if (selectAll)
                edit->selectAll();
            PasteInto(edit, pasted, Paste(how));
            if (refusal) {
                // A drop refuses after it has returned, from the event loop.
                QTRY_VERIFY(refusal->seen);
                QCOMPARE(edit->text(), before);
                const Dialogs::Shown &box = *refusal;
                // The limit is spelled out here with a no-break space, while the rows take it from
                // MaxLength.
                QCOMPARE(box.text, u"Слово слишком длинное: не больше 100\u00A0000 букв."_qs);
                QCOMPARE(box.icon, QMessageBox::NoIcon);
                QCOMPARE(box.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
                QCOMPARE(box.title, ApplicationTitle());
            } else {
                QTest::qWait(20);
                QCOMPARE(Dialogs::TakeUnexpected().size(), 0);
                QCOMPARE(edit->text().size(), lengthAfter);
            }
        }
    }

    void loneFieldAsksItsHandler()
    {
        WordEdit edit;
        QString asked;
        // The handler gets the character by reference and drops it by making it null. It is
        // recorded first, so "ж" shows up in `asked` but not in the field.
        edit.SetKeyPressHandler([&asked](QChar &key) {
            asked.append(key);
            if (key == u'ж')
                key = QChar();
        });
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        Type(&edit, u"кожа"_qs);
        QCOMPARE(edit.text(), u"коа"_qs);
        QCOMPARE(asked, u"кожа"_qs);

        // Focus movement is not typing; Ctrl with a letter types its control character.
        QTest::keyClick(&edit, Qt::Key_Tab);
        QCOMPARE(asked, u"кожа"_qs);
        QTest::keyClick(&edit, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(asked, u"кожа\u0003"_qs);

        // An input method's commit keeps what the handler keeps.
        QInputMethodEvent commit;
        commit.setCommitString(u"жук"_qs);
        QApplication::sendEvent(&edit, &commit);
        // "жук" loses its "ж", and "ук" joins the "коа" already there.
        QCOMPARE(edit.text(), u"коаук"_qs);

        // A paste is not typed: the handler is not asked.
        asked.clear();
        QGuiApplication::clipboard()->setText(u"жж"_qs);
        QTest::keyClick(&edit, Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(edit.text(), u"коаукжж"_qs);
        QCOMPARE(asked, QString());
    }

    void typingStopsAtTheLimit()
    {
        const int max = WordEdit::MaxLength;
        for (QLineEdit *edit : Fields()) {
            edit->setFocus();
            Type(edit, u"кот"_qs);
            // Inserted in one go to spare a key press per letter: 3 typed and max - 4 inserted
            // make max - 1.
            edit->insert(QString(max - 4, u'а')); // one place left
            Type(edit, u"жук"_qs);
            QCOMPARE(edit->text().size(), max);
            // The "ж" of "жук" took the last place, and "у" and "к" were dropped without replacing
            // it.
            QVERIFY(edit->text().endsWith(u"аж"_qs));
            // Backspace frees one place, so a full field takes typing again.
            Type(edit, u"\b"_qs);
            Type(edit, u"ы"_qs);
            QVERIFY(edit->text().endsWith(u"аы"_qs));
        }
    }
};

int main(int argc, char **argv)
{
    // Widgets need an application object, so it is built before the test and, being declared
    // first, destroyed after it.
    SlovarApplication app(argc, argv);
    TestWordEdit test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_word_edit.moc"
