#include "ui/application.h"
#include "ui/dictionary_load.h"
#include "window_fixture.h"

#include <QDir>
#include <QProgressBar>
#include <QProgressDialog>
#include <QThread>
#include <QWindow>

#include <atomic>

namespace {

// A reader that takes its time: it reports progress every few milliseconds for up to
// `steps` × 5 ms, stopping as soon as it is told to, then gives one line.
struct SlowReader
{
    int steps = 600;
    std::shared_ptr<std::atomic<int>> stoppedAt = std::make_shared<std::atomic<int>>(-1);

    DictionaryFile operator()(const QString &, const ReadProgress &progress, TextFormat) const
    {
        DictionaryFile file;
        for (int step = 0; step < steps; ++step) {
            if (!progress(double(step) / steps)) {
                *stoppedAt = step;
                file.problem = FileProblem::Cancelled;
                return file;
            }
            QThread::msleep(5);
        }
        file.lines = LineStore::FromLines({u"новое"_qs, u"слово"_qs});
        return file;
    }
};

} // namespace

class TestLoadProgress : public WindowFixture
{
    Q_OBJECT

    const QStringList previous{u"лес"_qs, u"дом"_qs};
    int progressShown = 0;
    // Called (once) when the next progress dialog shows.
    std::function<void(QProgressDialog *)> onProgressShown;

    DictionaryLoad *Load() { return form->findChild<DictionaryLoad *>(); }

    // Counts the progress dialogs that show.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QProgressDialog *>(watched);
        if (event->type() == QEvent::Show && dialog) {
            ++progressShown;
            if (auto act = std::exchange(onProgressShown, nullptr))
                QTimer::singleShot(0, dialog, [dialog, act] { act(dialog); });
        }
        return false;
    }

    // Clicks "load" over the previous dictionary, confirms and chooses a file; `answerMore`
    // sets up the answers to what comes after those two.
    void ClickLoad(const std::function<void()> &answerMore = {})
    {
        TheDictionary().ReplaceAll(previous);
        auto confirmation = Dialogs::SetNextAnswer(QMessageBox::Ok);
        auto chooser = Dialogs::SetNextFileName(QDir::temp().filePath(u"slovar-no-such-file.txt"_qs));
        if (answerMore)
            answerMore();
        QTest::mouseClick(Button("BtnLoad"), Qt::LeftButton);
        QVERIFY(confirmation->seen);
        QVERIFY(chooser->seen);
    }

private slots:
    void initTestCase() { qApp->installEventFilter(this); }

    void quickLoadShowsNoProgress()
    {
        SlowReader reader;
        reader.steps = 0; // done at once
        Load()->SetReader(reader);
        progressShown = 0;
        ClickLoad();
        QCOMPARE(DictionaryLines(), (QStringList{u"новое"_qs, u"слово"_qs}));
        QCOMPARE(progressShown, 0);
    }

    void cancelKeepsTheDictionary_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("«Отмена» clicked") << u"button"_qs;
        QTest::newRow("«Отмена» by Space") << u"space"_qs;
        QTest::newRow("Esc") << u"escape"_qs;
        QTest::newRow("close button") << u"close"_qs;
    }

    // Input reaches the dialog the way the window system delivers it: to its top-level QWindow
    // first, at the control's position.
    void cancelKeepsTheDictionary()
    {
        QFETCH(QString, how);
        SlowReader reader; // three seconds unless cancelled
        Load()->SetReader(reader);
        struct Seen
        {
            bool shown = false;
            QString title, label, button;
            int bar = -1;
        };
        auto seen = std::make_shared<Seen>();
        onProgressShown = [seen, how](QProgressDialog *dialog) {
            // Give the bar a moment to move.
            QTest::qWait(120);
            seen->shown = true;
            seen->title = dialog->windowTitle();
            seen->label = dialog->labelText();
            auto *button = dialog->findChild<QPushButton *>();
            if (button)
                seen->button = button->text();
            if (auto *bar = dialog->findChild<QProgressBar *>())
                seen->bar = bar->value();
            QWindow *window = dialog->windowHandle();
            if (how == u"button" && button) {
                QTest::mouseClick(
                    window, Qt::LeftButton, Qt::NoModifier, button->mapTo(dialog, button->rect().center()));
            } else if (how == u"space" && button) {
                button->setFocus();
                QTest::keyClick(window, Qt::Key_Space);
            } else if (how == u"escape") {
                QTest::keyClick(window, Qt::Key_Escape);
            } else {
                window->close();
            }
        };
        ClickLoad();
        QVERIFY(seen->shown);
        QCOMPARE(seen->title, u"Словарь"_qs);
        QCOMPARE(seen->label, u"Загрузка словаря…"_qs);
        QCOMPARE(seen->button, u"Отмена"_qs);
        QVERIFY2(seen->bar > 0, qPrintable(QString::number(seen->bar)));
        // Back at once, with the dictionary as it was, and no error shown (cleanup checks
        // that no box is left open; an error box would have waited for an answer).
        QCOMPARE(DictionaryLines(), previous);
        QVERIFY(InEditMode());
        QTRY_VERIFY(*reader.stoppedAt >= 0);
        QVERIFY(*reader.stoppedAt < reader.steps);
    }

    // Input given to the window while the dialog shows is dropped, however it comes.
    void windowInputDroppedWhileProgressShows()
    {
        SlowReader reader;
        reader.steps = 200; // about a second
        Load()->SetReader(reader);
        bool shown = false;
        onProgressShown = [&](QProgressDialog *) {
            shown = true;
            QWindow *window = form->windowHandle();
            QPushButton *clear = Button("BtnClear");
            QTest::mouseClick(
                window, Qt::LeftButton, Qt::NoModifier, clear->mapTo(form, clear->rect().center()));
            EdWVoc()->setFocus();
            QTest::keyClick(window, Qt::Key_A);
        };
        ClickLoad();
        QVERIFY(shown);
        QCOMPARE(DictionaryLines(), (QStringList{u"новое"_qs, u"слово"_qs}));
        QCOMPARE(EdWVoc()->text(), QString());
    }

    // Closing the window during a load stops the load and closes the window.
    void closingTheWindowCancels()
    {
        SlowReader reader;
        Load()->SetReader(reader);
        bool shown = false;
        onProgressShown = [&](QProgressDialog *) {
            shown = true;
            form->windowHandle()->close();
        };
        ClickLoad();
        QVERIFY(shown);
        QVERIFY(!form->isVisible());
        QCOMPARE(DictionaryLines(), previous);
        QTRY_VERIFY(*reader.stoppedAt >= 0);
    }

    void inputDuringALoadIsDropped()
    {
        SlowReader reader;
        reader.steps = 60; // about 0.3 s
        Load()->SetReader(reader);
        QStringList duringLoad;
        QTimer::singleShot(100, this, [&] {
            duringLoad = DictionaryLines(); // the new dictionary comes only at the end
            QTest::mouseClick(Button("BtnClear"), Qt::LeftButton);
            Type(EdWVoc(), u"кот"_qs);
            QTest::mouseClick(Button("BtnAdd"), Qt::LeftButton);
        });
        ClickLoad();
        QCOMPARE(duringLoad, previous);
        QCOMPARE(DictionaryLines(), (QStringList{u"новое"_qs, u"слово"_qs}));
        QCOMPARE(EdWVoc()->text(), QString());
        // Nothing given during the load acts afterwards either.
        QTest::qWait(50);
        QCOMPARE(DictionaryLines(), (QStringList{u"новое"_qs, u"слово"_qs}));
        // And the window takes input again.
        Type(EdWVoc(), u"кот"_qs);
        QCOMPARE(EdWVoc()->text(), u"кот"_qs);
    }

    void failedReadKeepsTheDictionary()
    {
        Load()->SetReader([](const QString &path, const ReadProgress &, TextFormat) {
            DictionaryFile file;
            file.problem = FileProblem::OutOfMemory;
            file.path = path;
            return file;
        });
        std::shared_ptr<const Dialogs::Shown> error;
        ClickLoad([&error] { error = Dialogs::SetNextAnswer(QMessageBox::Ok); });
        QVERIFY(error->seen);
        QCOMPARE(error->icon, QMessageBox::Critical);
        QVERIFY2(error->text.contains(u"недостаточно памяти"_qs), qPrintable(error->text));
        QCOMPARE(DictionaryLines(), previous);
    }
};

int main(int argc, char **argv)
{
    SlovarApplication app(argc, argv);
    TestLoadProgress test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_load_progress.moc"
