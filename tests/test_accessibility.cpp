// What a screen reader is given, read through Qt's accessibility in the process: the trees of
// both windows, the rows of the lists and how few of them exist as objects, and the events sent
// when the count, the current row, the found words' summary and a load's progress change.

#include "ui/accessibility_texts.h"
#include "ui/accessible_rows.h"
#include "ui/dictionary_load.h"
#include "ui/elided_label.h"
#include "ui/found_words_window.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QDir>
#include <QProgressBar>
#include <QProgressDialog>
#include <QSpinBox>
#include <QThread>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

#include <atomic>

namespace {

// An event as a reader would have it: the object it is about, the row for a list's child, and
// what the interface said at that moment.
struct Heard
{
    QAccessible::Event type;
    // Left empty when the event has neither an object nor a parent list to take the name from.
    QString object; // objectName; for a row, its list's
    // The row number when the event is about a list's row, as when the tests compare it with 3 for
    // «от»; Qt gives -1 when the event is about the object itself.
    int child;
    QString name;
    QString description;
};

// Global because Qt's update handler is a plain function and can carry no state. It gathers the
// events of all objects, so a test clears it just before the step it wants to listen to.
QList<Heard> g_heard;

// Copies the texts out at once: the interface may say something else, or be gone, by the time a
// test looks.
void Hear(QAccessibleEvent *event)
{
    QAccessibleInterface *iface = event->accessibleInterface();
    QObject *object = event->object();
    // A list's row is an interface without a QObject of its own. Taking its parent's object files
    // the event under the list's name, so HeardOf can find it by "MemVoc".
    if (!object && iface && iface->parent())
        object = iface->parent()->object();
    g_heard.append({event->type(), object ? object->objectName() : QString(), event->child(),
        iface ? iface->text(QAccessible::Name) : QString(),
        iface ? iface->text(QAccessible::Description) : QString()});
}

// Qt makes the interface on the first request, keeps it and owns it, so callers must not delete
// it.
QAccessibleInterface *Of(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// The interface among `root`'s descendants whose object is named `name`.
QAccessibleInterface *Find(QAccessibleInterface *root, const QString &name)
{
    // Depth first, a child before its own descendants, so the first match in that order wins. A
    // null root ends the search at once with null.
    for (int i = 0; root && i < root->childCount(); ++i) {
        QAccessibleInterface *child = root->child(i);
        // Children without an object, such as the rows of a list, have no name to match and are
        // not searched further.
        if (!child || !child->object())
            continue;
        if (child->object()->objectName() == name)
            return child;
        if (QAccessibleInterface *found = Find(child, name))
            return found;
    }
    return nullptr;
}

// Every widget interface under `root` (rows of lists left out).
void Walk(QAccessibleInterface *root, QList<QAccessibleInterface *> &all)
{
    // A list is itself collected by its parent's turn, but asking it for children would make an
    // object for each row requested, so the walk stops there.
    for (int i = 0; root && i < root->childCount() && root->role() != QAccessible::List; ++i) {
        if (QAccessibleInterface *child = root->child(i)) {
            all.append(child);
            Walk(child, all);
        }
    }
}

// A reader that takes about two seconds unless cancelled, reporting as it goes.
struct SlowReader
{
    // 400 steps of at least 5 ms each make the two seconds. The reported share runs from 0 to
    // 399/400 and does not reach 1.
    DictionaryFile operator()(const QString &, const ReadProgress &progress, TextFormat) const
    {
        DictionaryFile file;
        constexpr int steps = 400;
        for (int step = 0; step < steps; ++step) {
            // Asked before every sleep, so a cancel is noticed within about one step. The file
            // then goes back with the problem set and no lines.
            if (!progress(double(step) / steps)) {
                file.problem = FileProblem::Cancelled;
                return file;
            }
            QThread::msleep(5);
        }
        file.lines = LineStore::FromLines({u"кот"_qs});
        return file;
    }
};

} // namespace

// Each test brings the windows to a state through the fixture, clears g_heard, does one thing a
// user would do, and then compares either the live interfaces or the events gathered since. Events
// count only from the last clear, so the order of those steps matters.
class TestAccessibility : public WindowFixture
{
    Q_OBJECT

    QAccessibleInterface *Form() { return Of(form); }
    QAccessibleInterface *Dictionary() { return Of(MemVoc()); }

    // The dictionary has to be in place before the button is pressed, since the count is made over
    // its lines.
    void Count(const QStringList &lines, const QString &word)
    {
        TheDictionary().ReplaceAll(lines);
        Count(word);
    }

    void Count(const QString &word)
    {
        EdWord()->setText(word);
        QTest::mouseClick(Button("BtnMain"), Qt::LeftButton);
        // A failed QVERIFY returns from this helper only; the calling test goes on unless it asks
        // QTest::currentTestFailed().
        QVERIFY(InResultMode());
    }

    // The matching events in the order they came. They are copies, so a result stays good after
    // g_heard is cleared.
    QList<Heard> HeardOf(QAccessible::Event type, const QString &object)
    {
        QList<Heard> found;
        for (const Heard &heard : std::as_const(g_heard)) {
            if (heard.type == type && heard.object == object)
                found.append(heard);
        }
        return found;
    }

    // Looked up afresh on each call among the top-level windows; null while there is no such
    // window.
    TFoundWordsForm *Found()
    {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *found = qobject_cast<TFoundWordsForm *>(window))
                return found;
        }
        return nullptr;
    }

    // Needs a count made before it, as its callers do. Its checks return only from here, so
    // callers test QTest::currentTestFailed() before they use Found().
    void OpenFoundWords()
    {
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        // Sent to the window rather than to a widget, so that it takes the way of a real key press
        // and can trigger a shortcut. That is why the window must be active first.
        QTest::keyClick(form->windowHandle(), Qt::Key_L, Qt::ControlModifier);
        QVERIFY(Found());
        QVERIFY(QTest::qWaitForWindowActive(Found()));
    }

    // Upper estimate of the rows visible at once: with a viewport of 200 and rows of 18 it gives
    // 11 + 1 = 12, the extra one for a row cut by the edge. The max() keeps an empty model, whose
    // row has height 0, from dividing by zero.
    int RowsInView(QListView *view)
    {
        const int height = view->visualRect(view->model()->index(0, 0)).height();
        return view->viewport()->height() / std::max(1, height) + 1;
    }

private slots:
    void initTestCase()
    {
        // Nothing on the offscreen platform asks for accessibility: it is switched on as a
        // reader's arrival would, and the events come here instead of to a bridge.
        QPlatformAccessibility *platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
        // A skip here, in initTestCase, skips every test of the class.
        if (!platform)
            QSKIP("this platform has no accessibility");
        QAccessible::installUpdateHandler(Hear);
        // Qt drops accessibility updates while accessibility is inactive, so without this the
        // handler would hear nothing.
        platform->setActive(true);
        QVERIFY(QAccessible::isActive());
    }

    void init()
    {
        // The fixture's own set-up has to be called by name because this method hides it. The list
        // is cleared after it, so that events from making the window are not taken for a test's
        // own.
        WindowFixture::init();
        g_heard.clear();
    }

    void mainWindowIsAWindowOfNamedControls_data()
    {
        QTest::addColumn<QString>("object");
        // Carried as an int, cast here and again in the comparison, so that the enum needs no
        // registration as a test data type.
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("described");
        // The object's name also names the data row, so a failure tells which control it was.
        const auto row = [](const char *object, QAccessible::Role role, const QString &name, bool described) {
            QTest::newRow(object) << QString::fromLatin1(object) << int(role) << name << described;
        };
        row("EdWord", QAccessible::EditableText, u"Слово для подсчёта"_qs, true);
        row("EdWVoc", QAccessible::EditableText, u"Слово для словаря"_qs, true);
        row("BtnAdd", QAccessible::Button, u"Добавить слово"_qs, true);
        row("BtnDel", QAccessible::Button, u"Удалить слово"_qs, true);
        row("BtnClear", QAccessible::Button, u"Очистить словарь"_qs, true);
        row("BtnLoad", QAccessible::Button, u"Загрузить словарь из.."_qs, true);
        row("BtnMain", QAccessible::Button, u"Посчитать"_qs, true);
        row("BtnCon", QAccessible::Button, u"Далее"_qs, true);
        row("MemVoc", QAccessible::List, u"Слова словаря"_qs, true);
    }

    void mainWindowIsAWindowOfNamedControls()
    {
        QFETCH(QString, object);
        QFETCH(int, role);
        QFETCH(QString, name);
        QFETCH(bool, described);
        QAccessibleInterface *window = Form();
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), u"Словарь"_qs);
        // Searching by object name from the window also shows that the control can be reached
        // through the tree, as a reader would reach it.
        QAccessibleInterface *control = Find(window, object);
        QVERIFY(control);
        QCOMPARE(int(control->role()), role);
        QCOMPARE(control->text(QAccessible::Name), name);
        QCOMPARE(!control->text(QAccessible::Description).isEmpty(), described);
        // The letters-only rule is told, and no paste key is promised.
        if (object.startsWith(u"Ed"))
            QVERIFY(control->text(QAccessible::Description).contains(u"Только русские и латинские буквы"));
        QVERIFY(!control->text(QAccessible::Description).contains(u"Ctrl+V"));
    }

    void everyFocusableControlHasAName()
    {
        // The found words window is opened from a result, so a count with something to find comes
        // first.
        Count({u"кот"_qs, u"ток"_qs}, u"кот"_qs);
        OpenFoundWords();
        if (QTest::currentTestFailed())
            return;
        for (QWidget *window : {static_cast<QWidget *>(form), static_cast<QWidget *>(Found())}) {
            QList<QAccessibleInterface *> all;
            Walk(Of(window), all);
            // Guards against an empty walk, with which the loop below would pass without checking
            // a thing.
            QVERIFY(all.size() > 5);
            for (QAccessibleInterface *control : all) {
                // Hidden controls are left out: a reader cannot land on them.
                if (control->state().focusable && !control->state().invisible)
                    QVERIFY2(!control->text(QAccessible::Name).isEmpty(),
                        qPrintable(control->object()->objectName() + u" in "_qs + window->objectName()));
            }
        }
    }

    void dictionaryRowsAreItsLines()
    {
        const QStringList lines{u"лес"_qs, u"дом"_qs, u"сад"_qs, u"кот"_qs};
        TheDictionary().ReplaceAll(lines);
        QAccessibleInterface *list = Dictionary();
        QCOMPARE(list->childCount(), lines.size());
        for (int row = 0; row < lines.size(); ++row) {
            QAccessibleInterface *item = list->child(row);
            QVERIFY(item);
            QCOMPARE(item->role(), QAccessible::ListItem);
            QCOMPARE(item->text(QAccessible::Name), lines[row]);
            // Pointers are compared here and below, so the list must hand out the same interface
            // for a row while that row is alive.
            QCOMPARE(item->parent(), list);
            QCOMPARE(list->indexOfChild(item), row);
            QVERIFY(item->state().selectable);
            QVERIFY(!item->state().selected);
        }
        // The focused state asked for below needs both: the list has the keyboard focus, and the
        // row is its current one.
        MemVoc()->setFocus();
        MemVoc()->setCurrentIndex(MemVoc()->model()->index(2, 0));
        QVERIFY(list->child(2)->state().selected);
        QVERIFY(list->child(2)->state().focused);
        QVERIFY(!list->child(1)->state().focused);
        QCOMPARE(list->focusChild(), list->child(2));
        // The row a reader points at.
        const QRect second = list->child(1)->rect();
        // An empty rectangle would make the centre used next meaningless. Both rect() and
        // childAt() work in screen coordinates, so the point needs no conversion.
        QVERIFY(!second.isEmpty());
        QCOMPARE(list->childAt(second.center().x(), second.center().y()), list->child(1));
    }

    // Qt's own list interface would keep all 10,000 row objects.
    void walkingTheRowsKeepsFewObjects()
    {
        QStringList lines;
        for (int i = 0; i < 10000; ++i)
            lines.append(u"слово"_qs + QString::number(i));
        TheDictionary().ReplaceAll(lines);
        QAccessibleInterface *list = Dictionary();
        QCOMPARE(list->childCount(), 10000);
        // Taken before the first child() call, so the difference below counts just the rows this
        // walk made.
        const int before = AccessibleRowsAlive();
        for (int row = 0; row < 10000; ++row) {
            // Used at once and not kept: the list lets old rows go as new ones are asked for, so
            // the pointer may not outlive later calls.
            QAccessibleInterface *item = list->child(row);
            QVERIFY(item);
            QCOMPARE(item->text(QAccessible::Name), lines[row]);
        }
        const int alive = AccessibleRowsAlive() - before;
        // The allowance is what fits in the view, the spare rows the list may keep, and one more.
        // It does not grow with the 10,000 lines.
        QVERIFY2(alive <= RowsInView(MemVoc()) + AccessibleRowList::SpareRows + 1,
            qPrintable(QString::number(alive)));
        // A row asked for again after it went is made again, the same.
        QCOMPARE(list->child(0)->text(QAccessible::Name), lines[0]);
        // A new dictionary lets go of them all.
        TheDictionary().ReplaceAll({u"кот"_qs});
        QCOMPARE(AccessibleRowsAlive(), before);
    }

    void redLinesAreToldAndTheCountIsHeard()
    {
        const QStringList lines{u"лес"_qs, u"ток"_qs, u"дом"_qs, u"от"_qs, u"кто"_qs};
        TheDictionary().ReplaceAll(lines);
        QAccessibleInterface *list = Dictionary();
        // Besides checking that nothing is marked yet, this makes the row objects, so that there
        // are rows to be told of the change when the count marks them.
        for (int row = 0; row < lines.size(); ++row)
            QCOMPARE(list->child(row)->text(QAccessible::Description), QString());
        g_heard.clear();
        Count(u"кот"_qs);
        // «ток», «от» and «кто» can be put together from the letters of «кот»; «лес» and «дом»
        // cannot. That gives rows 1, 3 and 4, and the 3 in the counted line below.
        const QList<bool> red{false, true, false, true, true};
        for (int row = 0; row < lines.size(); ++row)
            QCOMPARE(list->child(row)->text(QAccessible::Description),
                red[row] ? AccessibleText::MarkedRow : QString());
        // The rows a reader had are told that they changed, the red ones now say so.
        QStringList describedRed;
        for (const Heard &heard : HeardOf(QAccessible::DescriptionChanged, u"MemVoc"_qs)) {
            if (heard.description == AccessibleText::MarkedRow)
                describedRed.append(heard.name);
        }
        QCOMPARE(describedRed, (QStringList{u"ток"_qs, u"от"_qs, u"кто"_qs}));
        // The count, as one line, without the focus moving.
        const QList<Heard> counted = HeardOf(QAccessible::NameChanged, u"LblCount"_qs);
        // Exactly one event: two would make a reader speak the result twice.
        QCOMPARE(counted.size(), 1);
        QCOMPARE(counted[0].name, u"Кол-во размещений данного слова в словаре: 3"_qs);
        QVERIFY(!MemVoc()->hasFocus());
        // The same count again is heard again.
        QTest::mouseClick(Button("BtnCon"), Qt::LeftButton);
        // Going on from the result takes the marks away, so the second count starts from the same
        // state as the first.
        for (int row = 0; row < lines.size(); ++row)
            QCOMPARE(list->child(row)->text(QAccessible::Description), QString());
        g_heard.clear();
        Count(u"кот"_qs);
        // The second result reads the same as the first, yet it must still send its event, or a
        // user who counts again would hear nothing.
        QCOMPARE(HeardOf(QAccessible::NameChanged, u"LblCount"_qs).size(), 1);
    }

    void movingTheCurrentRowIsHeard()
    {
        // The red rows are 1, 3 and 4; the row numbers checked below follow from this order.
        Count({u"лес"_qs, u"ток"_qs, u"дом"_qs, u"от"_qs, u"кто"_qs}, u"кот"_qs);
        g_heard.clear();
        // The first F3 after a count goes to the first red line, «ток», where the count also left
        // the selection (the greatest match); the next one to «от».
        QTest::keyClick(form->windowHandle(), Qt::Key_F3);
        // The selection is on this row already, so the event has to come although the selected row
        // stays the same. Several Focus events may arrive; the last one tells where a reader ends
        // up.
        const QList<Heard> first = HeardOf(QAccessible::Focus, u"MemVoc"_qs);
        QVERIFY(!first.isEmpty());
        QCOMPARE(first.last().name, u"ток"_qs);
        g_heard.clear();
        QTest::keyClick(form->windowHandle(), Qt::Key_F3);
        QVERIFY(MemVoc()->hasFocus());
        QList<Heard> focus = HeardOf(QAccessible::Focus, u"MemVoc"_qs);
        QVERIFY(!focus.isEmpty());
        QCOMPARE(focus.last().child, 3);
        QCOMPARE(focus.last().name, u"от"_qs);
        QCOMPARE(focus.last().description, AccessibleText::MarkedRow);
        g_heard.clear();
        // From row 3 up to row 2, «дом», which is not red and so has no description.
        QTest::keyClick(form->windowHandle(), Qt::Key_Up);
        focus = HeardOf(QAccessible::Focus, u"MemVoc"_qs);
        QVERIFY(!focus.isEmpty());
        QCOMPARE(focus.last().child, 2);
        QCOMPARE(focus.last().name, u"дом"_qs);
        QCOMPARE(focus.last().description, QString());
        QVERIFY(!HeardOf(QAccessible::SelectionAdd, u"MemVoc"_qs).isEmpty());
    }

    void foundWordsAreAListWithHeaders()
    {
        Count({u"лес"_qs, u"ток"_qs, u"дом"_qs, u"от"_qs, u"кто"_qs}, u"кот"_qs);
        OpenFoundWords();
        if (QTest::currentTestFailed())
            return;
        QAccessibleInterface *window = Of(Found());
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), Found()->windowTitle());
        QAccessibleInterface *list = Find(window, u"MemFound"_qs);
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->text(QAccessible::Name), AccessibleText::FoundList);
        // «3 буквы — 2 слова», «ток», «кто», «2 буквы — 1 слово», «от».
        QCOMPARE(list->childCount(), 5);
        const QList<std::pair<QAccessible::Role, QString>> rows{
            {QAccessible::RowHeader, u"3 буквы — 2 слова"_qs}, {QAccessible::ListItem, u"ток"_qs},
            {QAccessible::ListItem, u"кто"_qs}, {QAccessible::RowHeader, u"2 буквы — 1 слово"_qs},
            {QAccessible::ListItem, u"от"_qs}};
        for (int row = 0; row < rows.size(); ++row) {
            QAccessibleInterface *item = list->child(row);
            QCOMPARE(item->role(), rows[row].first);
            QCOMPARE(item->text(QAccessible::Name), rows[row].second);
            // The state is a bit field, so it is turned into a bool for both sides of the
            // comparison to have one type. Headers can be read but not selected.
            QCOMPARE(bool(item->state().selectable), rows[row].first == QAccessible::ListItem);
            QCOMPARE(item->text(QAccessible::Description), QString()); // nothing here is red
        }
        QVERIFY(list->child(1)->state().focused); // the first word is current
        QAccessibleInterface *summary = Find(window, u"LblSummary"_qs);
        QVERIFY(summary);
        QCOMPARE(summary->text(QAccessible::Name), u"Найдено: 3. Длина: от 2 до 3."_qs);
        for (const char *filter : {"SpnFrom", "SpnTo", "EdLetters"})
            QVERIFY(!Find(window, QString::fromLatin1(filter))->text(QAccessible::Name).isEmpty());

        // A filter that hides words: the summary is heard as it changes, the focus where it was.
        g_heard.clear();
        auto *from = Found()->findChild<QSpinBox *>(u"SpnFrom"_qs);
        from->setFocus();
        // Raises the lower limit from 2 to 3, which hides «от» and leaves «ток» and «кто»: 2 of 3
        // shown, while the total and the range of lengths stay as they were.
        QTest::keyClick(from, Qt::Key_Up);
        QCOMPARE(from->value(), 3);
        const QList<Heard> summaries = HeardOf(QAccessible::NameChanged, u"LblSummary"_qs);
        QVERIFY(!summaries.isEmpty());
        QCOMPARE(summaries.last().name, u"Найдено: 3. Длина: от 2 до 3. Показано: 2 из 3."_qs);
        QVERIFY(from->hasFocus());
    }

    void enterOnAFoundWordIsHeardInTheDictionary()
    {
        Count({u"лес"_qs, u"ток"_qs, u"дом"_qs, u"от"_qs, u"кто"_qs}, u"кот"_qs);
        OpenFoundWords();
        if (QTest::currentTestFailed())
            return;
        auto *list = Found()->findChild<QListView *>(u"MemFound"_qs);
        list->setFocus();
        // Row 4 here because the two headers are counted: header, «ток», «кто», header, «от». In
        // the dictionary the same word is row 3, the number checked at the end.
        list->setCurrentIndex(list->model()->index(4, 0)); // «от»
        g_heard.clear();
        QTest::keyClick(Found()->windowHandle(), Qt::Key_Return);
        QVERIFY(QTest::qWaitForWindowActive(form));
        // The focus may reach the list only after its window has become active, so the check is
        // repeated until the event is there.
        QTRY_VERIFY(!HeardOf(QAccessible::Focus, u"MemVoc"_qs).isEmpty());
        QTRY_COMPARE(HeardOf(QAccessible::Focus, u"MemVoc"_qs).last().name, u"от"_qs);
        QCOMPARE(HeardOf(QAccessible::Focus, u"MemVoc"_qs).last().child, 3);
    }

    void loadProgressIsHeard()
    {
        // Replaces the reader, so the load lasts long enough to be watched and cancelled. This
        // reader ignores its path, and the file chosen below need not exist.
        form->findChild<DictionaryLoad *>()->SetReader(SlowReader());
        TheDictionary().ReplaceAll({u"лес"_qs});
        // Filled in while the dialog is open and compared once the click has returned: a failed
        // QCOMPARE inside the callback would leave only the callback.
        struct Seen
        {
            QString dialog, bar, cancel;
        } seen;
        // Set up before the click, as are the two answers below, because the dialogs appear in the
        // course of the load that the click starts.
        WhenShown<QProgressDialog> cancelled([&](QProgressDialog *dialog) {
            // Lets events run so that some progress arrives. At 5 ms a step, 150 ms is at most
            // about 30 of the 400 steps, so the load is still under way when Escape cancels it.
            QTest::qWait(150);
            QAccessibleInterface *iface = Of(dialog);
            seen.dialog = iface->text(QAccessible::Name) + u" / "_qs + iface->text(QAccessible::Description);
            seen.bar = Of(dialog->findChild<QProgressBar *>())->text(QAccessible::Name);
            seen.cancel = Of(dialog->findChild<QPushButton *>())->text(QAccessible::Name);
            QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
        });
        auto confirmation = Dialogs::SetNextAnswer(QMessageBox::Ok);
        auto chooser = Dialogs::SetNextFileName(QDir::temp().filePath(u"slovar-no-such-file.txt"_qs));
        QTest::mouseClick(Button("BtnLoad"), Qt::LeftButton);
        QVERIFY(cancelled.Fired());
        QCOMPARE(seen.dialog, u"Словарь / Загрузка словаря…"_qs);
        QCOMPARE(seen.bar, AccessibleText::LoadBar);
        QCOMPARE(seen.cancel, u"Отмена"_qs);
        QVERIFY(!HeardOf(QAccessible::ObjectShow, u"LoadProgress"_qs).isEmpty());
        // Matched by the bar's accessible name rather than through HeardOf, which goes by object
        // name. One change of value is enough: how many come depends on timing.
        bool barMoved = false;
        for (const Heard &heard : std::as_const(g_heard))
            barMoved = barMoved
                || (heard.type == QAccessible::ValueChanged && heard.name == AccessibleText::LoadBar);
        QVERIFY(barMoved);
    }
};

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
