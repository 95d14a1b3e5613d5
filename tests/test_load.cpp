#include "application.h"
#include "window_fixture.h"

#include <QScrollBar>
#include <QStringEncoder>
#include <QTemporaryDir>

namespace {

QByteArray Cp1251(const QString &text)
{
    QStringEncoder encode("windows-1251");
    return encode(text);
}

} // namespace

class TestLoad : public WindowFixture
{
    Q_OBJECT

    QTemporaryDir dir;

    QString WriteFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write a fixture");
        return file.fileName();
    }

    const QStringList previous{u"лес"_qs, u"дом"_qs};

    // Fills the dictionary, clicks "load" and answers the confirmation with `answer`.
    std::shared_ptr<SeenDialog> LoadOverPrevious(QMessageBox::StandardButton answer)
    {
        Voc().ReplaceAll(previous);
        auto confirmation = AnswerNextBox(answer);
        return confirmation;
    }

private slots:
    void emptyDictionaryLoadsWithoutAsking()
    {
        const QString path = WriteFile(u"words.txt"_qs, Cp1251(u"кот\r\nДом\r\n\r\nток\r\n"_qs));
        auto chooser = AnswerFileDialog(path);
        QTest::mouseClick(Button("BtnLoad"), Qt::LeftButton);
        QVERIFY(chooser->seen);
        QCOMPARE(VocLines(), (QStringList{u"кот"_qs, u"Дом"_qs, QString(), u"ток"_qs}));

        // The loaded words count like typed ones.
        EdWord()->setText(u"КОТ"_qs);
        QTest::mouseClick(Button("BtnMain"), Qt::LeftButton);
        QCOMPARE(LblCount()->text(), Msg::CountCaption + u"2"_qs);
    }

    void confirmationCancelledKeepsEverything()
    {
        auto confirmation = LoadOverPrevious(QMessageBox::Cancel);
        QTest::mouseClick(Button("BtnLoad"), Qt::LeftButton);
        QVERIFY(confirmation->seen);
        QCOMPARE(confirmation->text, Msg::ConfirmLoad);
        QCOMPARE(confirmation->icon, QMessageBox::Warning);
        QCOMPARE(confirmation->buttons,
            (QList<QMessageBox::StandardButton>{QMessageBox::Ok, QMessageBox::Cancel}));
        QCOMPARE(confirmation->defaultButton, QMessageBox::Ok);
        QCOMPARE(VocLines(), previous);
    }

    void fileDialogCancelledKeepsEverything()
    {
        auto confirmation = LoadOverPrevious(QMessageBox::Ok);
        auto chooser = AnswerFileDialog(QString());
        QTest::mouseClick(Button("BtnLoad"), Qt::LeftButton);
        QVERIFY(confirmation->seen);
        QVERIFY(chooser->seen);
        QCOMPARE(VocLines(), previous);
    }

    void refusedFileKeepsEverything_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("where");
        QTest::newRow("digit") << Cp1251(u"кот\r\nкот2\r\n"_qs) << u"Строка 2: «2» (U+0032)."_qs;
        QTest::newRow("LF alone") << Cp1251(u"кот\nдом"_qs)
                                  << u"Строка 1: LF (U+000A).\nСтроки в файле разделены одним LF, а не CR "
                                     u"LF. Сохраните его в кодировке Windows-1251 с концами строк CR LF."_qs;
        QTest::newRow("lone CR") << Cp1251(u"кот\r12\r\n"_qs) << u"Строка 1: одиночный CR."_qs;
        QTest::newRow("UTF-8")
            << QByteArray("\xEF\xBB\xBF") + u"кот"_qs.toUtf8()
            << u"Строка 1: символ U+FEFF.\nПохоже, файл в кодировке UTF-8. Сохраните его в "
               u"кодировке Windows-1251 с концами строк CR LF."_qs;
    }

    void refusedFileKeepsEverything()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, where);
        const QString path = WriteFile(u"bad.txt"_qs, bytes);
        auto confirmation = LoadOverPrevious(QMessageBox::Ok);
        auto chooser = AnswerFileDialog(path);
        auto refusal = AnswerNextBox();
        QTest::mouseClick(Button("BtnLoad"), Qt::LeftButton);
        QVERIFY(chooser->seen);
        QVERIFY(refusal->seen);
        QCOMPARE(refusal->text, Msg::InvalidFile);
        QCOMPARE(refusal->informativeText, where);
        QCOMPARE(refusal->icon, QMessageBox::Critical);
        QCOMPARE(refusal->buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
        QCOMPARE(VocLines(), previous);
    }

    void unreadableFileShowsTheErrorBox()
    {
        const QString missing = dir.filePath(u"нет такого.txt"_qs);
        auto confirmation = LoadOverPrevious(QMessageBox::Ok);
        auto chooser = AnswerFileDialog(missing);
        auto error = AnswerNextBox();
        QTest::mouseClick(Button("BtnLoad"), Qt::LeftButton);
        QVERIFY(chooser->seen);
        QVERIFY(error->seen);
        QCOMPARE(error->icon, QMessageBox::Critical);
        QVERIFY2(error->text.contains(missing), qPrintable(error->text));
        QVERIFY(error->text.endsWith(u'.'));
        QCOMPARE(VocLines(), previous);
        QVERIFY(InEditMode());
    }

    void loadShowsTheFirstLine()
    {
        // Different words on both sides, so that a row seen at the top tells which one it is.
        QStringList longList;
        QString file;
        for (int i = 0; i < 300; ++i) {
            longList.append(u"дом"_qs + QString(i % 20 + 1, u'а'));
            file += u"кот"_qs + QString(i % 20 + 1, u'о') + u"\r\n"_qs;
        }
        Voc().ReplaceAll(longList);
        MemVoc()->scrollToBottom();
        QTRY_VERIFY(MemVoc()->verticalScrollBar()->value() > 0);

        const QString path = WriteFile(u"new.txt"_qs, Cp1251(file));
        auto confirmation = AnswerNextBox(QMessageBox::Ok);
        auto chooser = AnswerFileDialog(path);
        QTest::mouseClick(Button("BtnLoad"), Qt::LeftButton);
        QVERIFY(chooser->seen);
        QTRY_COMPARE(Voc().Line(0), u"кото"_qs);
        QTRY_COMPARE(MemVoc()->indexAt(QPoint(1, 1)).row(), 0);
        QCOMPARE(MemVoc()->verticalScrollBar()->value(), 0);
    }

    void lastChosenFileIsOfferedAgain()
    {
        const QString first = WriteFile(u"first.txt"_qs, Cp1251(u"кот"_qs));
        auto chooser = AnswerFileDialog(first);
        QTest::mouseClick(Button("BtnLoad"), Qt::LeftButton);
        QCOMPARE(VocLines(), QStringList{u"кот"_qs});

        auto confirmation = AnswerNextBox(QMessageBox::Ok);
        auto again = AnswerFileDialog(QString());
        QTest::mouseClick(Button("BtnLoad"), Qt::LeftButton);
        QVERIFY(again->seen);
        QCOMPARE(again->offered, QStringList{first});
        QCOMPARE(VocLines(), QStringList{u"кот"_qs});
    }
};

int main(int argc, char **argv)
{
    SlovarApplication app(argc, argv);
    TestLoad test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_load.moc"
