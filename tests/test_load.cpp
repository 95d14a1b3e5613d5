/*
 * Clicks the window's load button and checks what becomes of the dictionary and which boxes the
 * user sees on the way. A test writes a file, queues the answers for the coming boxes through
 * Dialogs, clicks, and then reads the records that the queueing calls returned. Queueing has to
 * come before the click, since the load runs its boxes inside it. Answers to message boxes are
 * used in the order they were set: the confirmation, then the refusal or error, then the question
 * about another reading. Two tests queue no answer for one step and drive the real dialog with
 * WhenShown instead.
 */
#include "test_files.h"
#include "ui/application.h"
#include "ui/load_texts.h"
#include "window_fixture.h"

#include <QDir>
#include <QFileDialog>
#include <QScrollBar>
#include <QTemporaryDir>

class TestLoad : public WindowFixture
{
    Q_OBJECT

    QTemporaryDir dir;

    // Not empty, because only a load over existing lines asks for confirmation. None of the files
    // loaded here contains лес, so a dictionary left alone cannot be mistaken for a loaded one.
    const QStringList previous{u"лес"_qs, u"дом"_qs};

    // Fills the dictionary, clicks "load" and answers the confirmation with `answer`.
    std::shared_ptr<const Dialogs::Shown> LoadOverPrevious(QMessageBox::StandardButton answer)
    {
        TheDictionary().ReplaceAll(previous);
        // The confirmation is the first box of a load, so its answer is queued first; callers add
        // the file name and any later answers after this call.
        auto confirmation = Dialogs::SetNextAnswer(answer);
        return confirmation;
    }

private slots:
    // No confirmation answer is queued, since an empty dictionary has nothing to lose.
    void emptyDictionaryLoadsWithoutAsking()
    {
        const QString path
            = WriteFile(dir.filePath(u"words.txt"_qs), Cp1251(u"кот\r\nДом\r\n\r\nток\r\n"_qs));
        auto chooser = Dialogs::SetNextFileName(path);
        QTest::mouseClick(Button("BtnLoad"), Qt::LeftButton);
        QVERIFY(chooser->seen);
        // The blank line stays as an empty entry, the last CR LF adds no fifth one, and Дом keeps
        // its capital.
        QCOMPARE(DictionaryLines(), (QStringList{u"кот"_qs, u"Дом"_qs, QString(), u"ток"_qs}));

        // The loaded words count like typed ones.
        EdWord()->setText(u"КОТ"_qs);
        QTest::mouseClick(Button("BtnMain"), Qt::LeftButton);
        // кот and ток make the 2: both consist of the letters of КОТ, whatever the case. Дом and
        // the empty line add nothing.
        QCOMPARE(LblCount()->text(), WindowText::CountCaption + u"2"_qs);
    }

    void fileChosenInTheRealDialog()
    {
        const QString path = WriteFile(dir.filePath(u"words.txt"_qs), Cp1251(u"кот\r\nдом"_qs));
        // Typed into the name field and confirmed as the Open button does.
        WhenShown<QFileDialog> chooser([path](QFileDialog *dialog) {
            // fileNameEdit is the object name of the field inside Qt's own file dialog; the test
            // depends on that widget and not on a system dialog.
            dialog->findChild<QLineEdit *>(u"fileNameEdit"_qs)->setText(path);
            // QFileDialog makes accept() protected, while in QDialog it is public. The call is
            // virtual, so through the base pointer it still runs the file dialog's own version,
            // which takes up the typed name.
            static_cast<QDialog *>(dialog)->accept();
        });
        QTest::mouseClick(Button("BtnLoad"), Qt::LeftButton);
        QVERIFY(chooser.Fired());
        // The file ends without a line break, and its last word still counts as a line.
        QCOMPARE(DictionaryLines(), (QStringList{u"кот"_qs, u"дом"_qs}));
    }

    // No file name is queued, as the load should end at this box.
    void confirmationCancelledKeepsEverything()
    {
        auto confirmation = LoadOverPrevious(QMessageBox::Cancel);
        QTest::mouseClick(Button("BtnLoad"), Qt::LeftButton);
        QVERIFY(confirmation->seen);
        QCOMPARE(confirmation->text, LoadText::ConfirmLoad);
        QCOMPARE(confirmation->icon, QMessageBox::Warning);
        QCOMPARE(confirmation->buttons,
            (QList<QMessageBox::StandardButton>{QMessageBox::Ok, QMessageBox::Cancel}));
        // Enter therefore goes on with the load here, unlike in the question about another
        // reading, where the default is No.
        QCOMPARE(confirmation->defaultButton, QMessageBox::Ok);
        QCOMPARE(DictionaryLines(), previous);
    }

    // Agreeing to the confirmation must not clear anything yet: the old lines still have to be
    // there when the next step, the file dialog, is cancelled.
    void fileDialogCancelledKeepsEverything()
    {
        auto confirmation = LoadOverPrevious(QMessageBox::Ok);
        auto chooser = Dialogs::SetNextFileCancel();
        QTest::mouseClick(Button("BtnLoad"), Qt::LeftButton);
        QVERIFY(confirmation->seen);
        QVERIFY(chooser->seen);
        QCOMPARE(DictionaryLines(), previous);
    }

    // A refused UTF-8 or LF-only word list: after the refusal box, a question offers to read it
    // that way only where that reading takes the whole file, and «Да» reads it; «Нет» keeps the
    // dictionary. At most two boxes: no refusal follows «Да».
    void otherReadingsOffered_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("details"); // of the refusal
        QTest::addColumn<QString>("question"); // empty: none asked
        QTest::addColumn<QStringList>("lines"); // empty: the dictionary as it was

        const QString utf8 = u"Похоже, файл в кодировке UTF-8. Прочитать его как UTF-8?"_qs;
        const QString lf = u"Строки в файле разделены одним LF. Прочитать его так?"_qs;
        const QString both
            = u"Похоже, файл в кодировке UTF-8 со строками, разделёнными одним LF. Прочитать его так?"_qs;
        const QString fix = u"Сохраните его в кодировке Windows-1251 с концами строк CR LF."_qs;
        const QString isUtf8 = u"Файл в кодировке UTF-8, а не Windows-1251. "_qs + fix;
        const QString isUtf8Lf = u"Файл в кодировке UTF-8, и строки в нём разделены одним LF, а не CR LF. "_qs + fix;
        // With only the line ends at fault, the first character refused is the LF itself, so it is
        // named. The two UTF-8 texts above name no character, because there the encoding as a
        // whole is to blame.
        const QString isLf = u"Строка 1: LF (U+000A).\nСтроки в файле разделены одним LF, а не CR LF. "_qs + fix;
        const QString notEvenUtf8
            = u"\nФайл в кодировке UTF-8, но и в ней этот символ недопустим: в словаре только русские и "
              u"латинские буквы."_qs;
        const QByteArray bom("\xEF\xBB\xBF");
        // ё lies apart from а–я both in Windows-1251 (0xB8) and in Unicode (U+0451), so a letter
        // check by that range alone would fail these rows.
        const QStringList words{u"кот"_qs, u"Дом"_qs, u"ёж"_qs};

        QTest::newRow("UTF-8 with a byte-order mark, LF, «Да»")
            << bom + u"кот\nДом\nёж\n"_qs.toUtf8() << true << isUtf8Lf << both << words;
        QTest::newRow("UTF-8 with a byte-order mark, LF, «Нет»")
            << bom + u"кот\nДом\nёж\n"_qs.toUtf8() << false << isUtf8Lf << both << QStringList();
        QTest::newRow("UTF-8, LF") << u"кот\nДом\nёж"_qs.toUtf8() << true << isUtf8Lf << both << words;
        QTest::newRow("UTF-8, CR LF") << u"кот\r\nДом\r\nёж\r\n"_qs.toUtf8() << true << isUtf8 << utf8 << words;
        QTest::newRow("UTF-8 with a byte-order mark, CR LF")
            << bom + u"кот\r\nДом\r\nёж"_qs.toUtf8() << true << isUtf8 << utf8 << words;
        // Two CR LF and one LF: the text speaks of the encoding only, since the lines are not all
        // divided by LF. The UTF-8 reading takes both kinds of line end and still gives three
        // words.
        QTest::newRow("UTF-8, mixed CR LF and LF")
            << u"кот\r\nДом\nёж\r\n"_qs.toUtf8() << true << isUtf8 << utf8 << words;
        QTest::newRow("invalid UTF-8")
            << u"кот\nДом"_qs.toUtf8() + "\xFF\n" << true
            << u"Строка 1: «є» (U+0454).\nПохоже, в файле смешаны кодировки: строка 1 читается как UTF-8, а "
               u"строка 2 — нет. Сохраните его целиком в кодировке Windows-1251 с концами строк CR LF."_qs
            << QString() << QStringList();
        QTest::newRow("UTF-8 with a digit")
            << u"кот\n7\n"_qs.toUtf8() << true << u"Строка 2: «7» (U+0037)."_qs + notEvenUtf8 << QString()
            << QStringList();
        QTest::newRow("UTF-8 with a space") << u"кот\nДом ёж\n"_qs.toUtf8() << true
                                            << u"Строка 2: пробел (U+0020)."_qs + notEvenUtf8 << QString()
                                            << QStringList();
        // α is named as decoded from UTF-8, not as the two Windows-1251 characters its bytes would
        // give.
        QTest::newRow("UTF-8 with Greek on line 2")
            << u"кот\r\nαβγ\r\n"_qs.toUtf8() << true << u"Строка 2: «α» (U+03B1)."_qs + notEvenUtf8
            << QString() << QStringList();
        QTest::newRow("Windows-1251, LF, «Да»") << Cp1251(u"кот\nДом\nёж\n"_qs) << true << isLf << lf << words;
        QTest::newRow("Windows-1251, LF, «Нет»")
            << Cp1251(u"кот\nДом\nёж\n"_qs) << false << isLf << lf << QStringList();
        QTest::newRow("Windows-1251 with a digit: no question")
            << Cp1251(u"кот\r\nДом2\r\n"_qs) << true << u"Строка 2: «2» (U+0032)."_qs << QString()
            << QStringList();
    }

    void otherReadingsOffered()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, yes);
        QFETCH(QString, details);
        QFETCH(QString, question);
        QFETCH(QStringList, lines);
        const QString path = WriteFile(dir.filePath(u"list.txt"_qs), bytes);
        // The three message box answers are used in the order set: confirmation, refusal,
        // question. Queued earlier, the Yes or No would go to the wrong box. The file name is set
        // by a call of its own.
        auto confirmation = LoadOverPrevious(QMessageBox::Ok);
        auto chooser = Dialogs::SetNextFileName(path);
        auto refusal = Dialogs::SetNextAnswer(QMessageBox::Ok);
        std::shared_ptr<const Dialogs::Shown> asked;
        // Where no question is expected, `asked` stays null and the checks on it below are
        // skipped.
        if (!question.isEmpty())
            asked = Dialogs::SetNextAnswer(yes ? QMessageBox::Yes : QMessageBox::No);
        QTest::mouseClick(Button("BtnLoad"), Qt::LeftButton);
        QVERIFY(refusal->seen);
        QCOMPARE(refusal->text, LoadText::InvalidFile);
        QCOMPARE(refusal->informativeText, details);
        if (asked) {
            QVERIFY(asked->seen);
            QCOMPARE(asked->text, question);
            QCOMPARE(asked->icon, QMessageBox::Question);
            QCOMPARE(asked->buttons, (QList<QMessageBox::StandardButton>{QMessageBox::Yes, QMessageBox::No}));
            // Enter on the question keeps the dictionary.
            QCOMPARE(asked->defaultButton, QMessageBox::No);
        }
        // Anything else shown (a second question, a second refusal) fails in cleanup.
        QCOMPARE(DictionaryLines(), lines.isEmpty() ? previous : lines);
    }

    void refusedFileKeepsEverything_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("question"); // another reading is offered next, and refused
        QTest::newRow("digit") << Cp1251(u"кот\r\nкот2\r\n"_qs) << u"Строка 2: «2» (U+0032)."_qs << false;
        // The first LF, after кот, is the character refused. Reading with LF would work, so a
        // question follows, and the test answers No.
        QTest::newRow("LF alone") << Cp1251(u"кот\nдом"_qs)
                                  << u"Строка 1: LF (U+000A).\nСтроки в файле разделены одним LF, а не CR "
                                     u"LF. Сохраните его в кодировке Windows-1251 с концами строк CR LF."_qs
                                  << true;
        // The CR is followed by 1 and not by LF, so it ends no line and is itself the fault. It
        // comes before the digits, and only the first fault is named.
        QTest::newRow("lone CR") << Cp1251(u"кот\r12\r\n"_qs) << u"Строка 1: одиночный CR (U+000D)."_qs
                                 << false;
        QTest::newRow("UTF-8")
            << QByteArray("\xEF\xBB\xBF") + u"кот"_qs.toUtf8()
            << u"Файл в кодировке UTF-8, а не Windows-1251. Сохраните его в кодировке Windows-1251 с концами "
               u"строк CR LF."_qs
            << true;
    }

    void refusedFileKeepsEverything()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, where);
        QFETCH(bool, question);
        const QString path = WriteFile(dir.filePath(u"bad.txt"_qs), bytes);
        auto confirmation = LoadOverPrevious(QMessageBox::Ok);
        auto chooser = Dialogs::SetNextFileName(path);
        // This must be queued after the confirmation's answer and before the No below.
        auto refusal = Dialogs::SetNextAnswer(QMessageBox::Ok);
        if (question)
            Dialogs::SetNextAnswer(QMessageBox::No);
        QTest::mouseClick(Button("BtnLoad"), Qt::LeftButton);
        QVERIFY(chooser->seen);
        QVERIFY(refusal->seen);
        QCOMPARE(refusal->text, LoadText::InvalidFile);
        QCOMPARE(refusal->informativeText, where);
        QCOMPARE(refusal->icon, QMessageBox::Critical);
        // A refusal leaves nothing to choose, so there is a single button.
        QCOMPARE(refusal->buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
        QCOMPARE(DictionaryLines(), previous);
    }

    void refusalIsTheRealBox()
    {
        const QString path = WriteFile(dir.filePath(u"bad.txt"_qs), Cp1251(u"кот2\r\n"_qs));
        auto confirmation = LoadOverPrevious(QMessageBox::Ok);
        auto chooser = Dialogs::SetNextFileName(path);
        // Declared before `refusal`, whose handler writes to it by reference, so that it outlives
        // the handler.
        Dialogs::Shown seen;
        WhenShown<QMessageBox> refusal([&](QMessageBox *box) {
            // The box is described while it is open, because the click on the next line ends it.
            seen = Dialogs::Describe(*box);
            box->button(QMessageBox::Ok)->click();
        });
        QTest::mouseClick(Button("BtnLoad"), Qt::LeftButton);
        QVERIFY(refusal.Fired());
        QCOMPARE(seen.title, u"Ошибка"_qs);
        QCOMPARE(seen.text, LoadText::InvalidFile);
        QCOMPARE(seen.informativeText, u"Строка 1: «2» (U+0032)."_qs);
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(DictionaryLines(), previous);
    }

    void unreadableFileShowsTheErrorBox()
    {
        // Never created, so opening it fails. The load gets as far as the file dialog and then
        // shows an error box instead of a refusal.
        const QString missing = dir.filePath(u"нет такого.txt"_qs);
        auto confirmation = LoadOverPrevious(QMessageBox::Ok);
        auto chooser = Dialogs::SetNextFileName(missing);
        auto error = Dialogs::SetNextAnswer(QMessageBox::Ok);
        QTest::mouseClick(Button("BtnLoad"), Qt::LeftButton);
        QVERIFY(chooser->seen);
        QVERIFY(error->seen);
        QCOMPARE(error->icon, QMessageBox::Critical);
        // The message shows the path with the system's separators, so the expected path is
        // converted too.
        QVERIFY2(error->text.contains(QDir::toNativeSeparators(missing)), qPrintable(error->text));
        QVERIFY(error->text.endsWith(u'.'));
        QCOMPARE(DictionaryLines(), previous);
        QVERIFY(InEditMode());
    }

    void loadShowsTheFirstLine()
    {
        // Different words on both sides, so that a row seen at the top tells which one it is.
        QStringList longList;
        QString file;
        for (int i = 0; i < 300; ++i) {
            // Rows get 1 to 20 extra letters in turn: the old list starts with дома, the new one
            // with кото. Both have 300 rows, so a scroll position carried over from the old list
            // would still be valid in the new one and would show up here.
            longList.append(u"дом"_qs + QString(i % 20 + 1, u'а'));
            file += u"кот"_qs + QString(i % 20 + 1, u'о') + u"\r\n"_qs;
        }
        TheDictionary().ReplaceAll(longList);
        MemVoc()->scrollToBottom();
        // Without a view that has really scrolled down, the zero checked at the end would prove
        // nothing.
        QTRY_VERIFY(MemVoc()->verticalScrollBar()->value() > 0);

        const QString path = WriteFile(dir.filePath(u"new.txt"_qs), Cp1251(file));
        // LoadOverPrevious is no use here: it would replace the 300 lines with two.
        auto confirmation = Dialogs::SetNextAnswer(QMessageBox::Ok);
        auto chooser = Dialogs::SetNextFileName(path);
        QTest::mouseClick(Button("BtnLoad"), Qt::LeftButton);
        QVERIFY(chooser->seen);
        QTRY_COMPARE(TheDictionary().Line(0), u"кото"_qs);
        // The point lies just inside the top left corner of the view, so this is the first row
        // visible. It is retried because the view may lay out its rows later.
        QTRY_COMPARE(MemVoc()->indexAt(QPoint(1, 1)).row(), 0);
        QCOMPARE(MemVoc()->verticalScrollBar()->value(), 0);
    }

    // The open dialog offers the file last chosen, loaded or not, in its own folder with its
    // name filled in (Windows' own dialog takes only the name: the folder is given apart). A
    // cancel changes nothing; where the folder is gone, it opens where it did at first.
    void lastChosenFileIsOfferedInItsFolder()
    {
        struct Opened
        {
            QString folder;
            QStringList offered;
        };
        // Performs one load and reports where the dialog opened and what it offered. An empty path
        // cancels the dialog.
        const auto open = [&](const QString &path) {
            Opened opened;
            auto *dialog = form->findChild<QFileDialog *>(u"DiaOpen"_qs);
            // Over an empty dictionary no confirmation comes, and an answer queued for it would
            // have no box to go to.
            if (TheDictionary().Count() > 0)
                Dialogs::SetNextAnswer(QMessageBox::Ok);
            const auto chooser = Dialogs::SetNextFileName(path, [&] {
                // Read before the line below moves the dialog away. The canonical path resolves
                // symbolic links, which a temporary directory's path may contain, so that folders
                // compare equal.
                opened.folder = QDir(dialog->directory()).canonicalPath();
                // As a person would, before choosing or cancelling: somewhere else.
                dialog->setDirectory(QDir::rootPath());
            });
            QTest::mouseClick(Button("BtnLoad"), Qt::LeftButton);
            // QVERIFY returns without a value when it fails, which a lambda returning Opened
            // cannot do; hence the inner one. A failure is recorded, but `open` carries on.
            [&] { QVERIFY(chooser->seen); }();
            opened.offered = chooser->offered;
            return opened;
        };
        const QString start = open({}).folder; // the first open: as the dialog opens by itself
        QCOMPARE(open({}).folder, start); // cancelled: as before

        // A directory apart from `dir`, because the folder inside it is deleted before the last
        // check.
        QTemporaryDir elsewhere;
        QVERIFY(QDir(elsewhere.path()).mkdir(u"папка"_qs));
        const QString folder = QDir(elsewhere.filePath(u"папка"_qs)).canonicalPath();
        const QString first = WriteFile(folder + u"/первый.txt"_qs, Cp1251(u"кот"_qs));
        open(first);
        QCOMPARE(DictionaryLines(), QStringList{u"кот"_qs});
        for (int i = 0; i < 2; ++i) { // the second time after a cancel
            const Opened again = open({});
            QCOMPARE(again.folder, folder);
#ifndef Q_OS_WIN
            // Windows' own dialog fills in the name only when it shows.
            QCOMPARE(again.offered, QStringList{first});
#endif
        }
        QCOMPARE(DictionaryLines(), QStringList{u"кот"_qs});

        // Chosen, not loaded: a missing file is offered too.
        const QString missing = folder + u"/нет такого.txt"_qs;
        // The dictionary holds кот by now, so `open` queues one more answer, for the confirmation,
        // after this one. The boxes come the other way round, which does no harm only because both
        // answers are Ok.
        Dialogs::SetNextAnswer(QMessageBox::Ok); // the box saying it is not there
        open(missing);
        const Opened afterMissing = open({});
        QCOMPARE(afterMissing.folder, folder);
#ifndef Q_OS_WIN
        QCOMPARE(afterMissing.offered, QStringList{missing});
#endif
        QCOMPARE(DictionaryLines(), QStringList{u"кот"_qs});

        // Only the remembered folder goes; its parent stays. The dialog must return to `start` and
        // not settle for the parent.
        QVERIFY(QDir(folder).removeRecursively());
        QCOMPARE(open({}).folder, start);
    }
};

int main(int argc, char **argv)
{
    // Widgets need an application object, so it is created before the test and, being declared
    // first, destroyed after it.
    SlovarApplication app(argc, argv);
    TestLoad test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_load.moc"
