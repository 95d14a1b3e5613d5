/*
 * Opens Qt's file dialog and a message box from the program's window and compares the strings they
 * show with Russian ones. initTestCase() first makes a folder and a file of known size and time,
 * which the dialog test reads back through the dialog's models. The message box test goes through
 * the load button and cancels, so nothing is loaded.
 */
#include "ui/application.h"
#include "ui/load_texts.h"
#include "ui/russian_qt.h"
#include "window_fixture.h"

#include <QDateTime>
#include <QDir>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTreeView>

// Qt's dialogs read in Russian whatever the system's locale: CTest runs this test under the C
// locale with English asked for, and main() sets Qt up as the program does.
class TestRussianQt : public WindowFixture
{
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir(u"Словари"_qs));
        QFile words(dir.filePath(u"words.txt"_qs));
        QVERIFY(words.open(QIODevice::WriteOnly));
        QVERIFY(words.write(QByteArray(7875, 'a')) == 7875);
        // The bytes must reach the file before its time is set: written later, on closing, they
        // would change the modification time again.
        QVERIFY(words.flush());
        QVERIFY(words.setFileTime(QDateTime(QDate(2026, 12, 15), QTime(10, 30)), QFileDevice::FileModificationTime));
        words.close();
    }

    void localeIsRussian()
    {
        QCOMPARE(QLocale().language(), QLocale::Russian);
        QCOMPARE(QLocale().toString(1234.5, 'f', 1), u"1\u00a0234,5"_qs);
        // The month stands in the genitive after a day, «марта» and not «март».
        QCOMPARE(QLocale().toString(QDate(2024, 3, 1), u"d MMMM"_qs), u"1 марта"_qs);
    }

    void fileDialogIsRussian()
    {
#ifdef Q_OS_WIN
        QSKIP("the program shows Windows' own file dialog there, in the system's language");
#endif
        QFileDialog *dialog = DiaOpen();
        dialog->setDirectory(dir.path());
        dialog->open();
        auto *model = dialog->findChild<QFileSystemModel *>();
        QVERIFY(model);
        // Column 2 is the type, as the headers checked below show.
        const QModelIndex folder = model->index(dir.filePath(u"Словари"_qs), 2);
        const QModelIndex file = model->index(dir.filePath(u"words.txt"_qs), 2);
        // The model gathers file details in the background, so the types are empty at first and
        // the test waits for both.
        QTRY_VERIFY(!model->data(folder).toString().isEmpty() && !model->data(file).toString().isEmpty());

        QStringList headers;
        for (int column = 0; column < model->columnCount(); ++column)
            headers.append(model->headerData(column, Qt::Horizontal).toString());
        QCOMPARE(headers, (QStringList{u"Имя"_qs, u"Размер"_qs, u"Тип"_qs, u"Дата изменения"_qs}));
        QCOMPARE(model->data(folder).toString(), u"Папка"_qs);
        // Named by the system's file types, in the default locale's language.
        QCOMPARE(model->data(file).toString(), u"Текстовый документ"_qs);

        // Sizes and dates as the dialog's list shows them, in Russian too: Qt's own model writes
        // them in the system's locale, here C.
        auto *view = dialog->findChild<QTreeView *>(u"treeView"_qs);
        QVERIFY(view);
        const QAbstractItemModel *shown = view->model();
        // The row comes from the file system model and fits the view's model only while both keep
        // the same order; the name is compared first to prove it.
        const QModelIndex shownFile = shown->index(file.row(), 0, view->rootIndex());
        QCOMPARE(shownFile.data().toString(), u"words.txt"_qs);
        // 7875 bytes / 1024 = 7.690, shown with two decimals.
        QCOMPARE(shownFile.siblingAtColumn(1).data().toString(), u"7,69\u00a0КБ"_qs);
        QCOMPARE(shownFile.siblingAtColumn(3).data().toString(), u"15.12.2026 10:30"_qs);

        QStringList buttons;
        for (QAbstractButton *button : dialog->findChildren<QPushButton *>())
            buttons.append(button->text());
        // The ampersand marks the mnemonic letter and is part of the button's text.
        QVERIFY2(buttons.contains(u"&Открыть"_qs) && buttons.contains(u"Отмена"_qs),
            qPrintable(buttons.join(u", ")));
        dialog->reject();
    }

    void messageBoxButtonsAreRussian()
    {
        EdWVoc()->setText(u"кот"_qs);
        QTest::mouseClick(Button("BtnAdd"), Qt::LeftButton);
        QString cancel;
        // The real confirmation box, answered with its «Отмена».
        Dialogs::Shown seen;
        // Set up before the click, because the box opens and is answered while the click is being
        // handled.
        WhenShown<QMessageBox> answer([&](QMessageBox *box) {
            seen = Dialogs::Describe(*box);
            cancel = box->button(QMessageBox::Cancel)->text();
            box->button(QMessageBox::Cancel)->click();
        });
        QTest::mouseClick(Button("BtnLoad"), Qt::LeftButton);
        QVERIFY(answer.Fired());
        QCOMPARE(cancel, u"Отмена"_qs);
        QCOMPARE(seen.text, LoadText::ConfirmLoad);
        QCOMPARE(seen.icon, QMessageBox::Warning);
        QCOMPARE(seen.defaultButton, QMessageBox::Ok);
        // Cancelling leaves the word added above in place.
        QCOMPARE(TheDictionary().Count(), 1);
    }
};

int main(int argc, char **argv)
{
    SlovarApplication app(argc, argv);
    // Comes before any test runs, so that the dialogs are made with the Russian settings in force.
    UseRussianForQt(app);
    TestRussianQt test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_russian_qt.moc"
