/*
 * Checks the Russian texts that tell a user why a file could not be opened, read or accepted,
 * without touching a real file. The tests fill the input structs by hand and compare the whole
 * resulting string, so a change of wording has to be made here as well. Two of the tests are
 * tables: Qt Test calls the `_data` slot first, then runs the slot of the same name once for each
 * row, where QFETCH takes the cells by column name.
 */
#include "dictionary_file.h"
#include "file_messages.h"

#include <QTest>

// The table cells are stored and fetched by metatype, so the enum has to have one to be a column
// of its own.
Q_DECLARE_METATYPE(FileProblem)

class TestFileMessages : public QObject
{
    Q_OBJECT

private slots:
    void reasonsAreRussian_data()
    {
        QTest::addColumn<FileProblem>("problem");
        QTest::addColumn<QString>("message");
        // Two openings: the ReadError and OutOfMemory rows expect the one about reading, the
        // others the one about opening.
        const QString open = u"Не удалось открыть файл «/д/с.txt»: "_qs;
        const QString read = u"Не удалось прочитать файл «/д/с.txt»: "_qs;
        QTest::newRow("not found") << FileProblem::NotFound << open + u"файл не найден"_qs;
        QTest::newRow("no permission") << FileProblem::NoPermission << open + u"нет прав на чтение"_qs;
        QTest::newRow("directory") << FileProblem::IsDirectory << open + u"это папка, а не файл"_qs;
        QTest::newRow("FIFO") << FileProblem::IsFifo << open + u"это именованный канал, а не обычный файл"_qs;
        QTest::newRow("device") << FileProblem::IsDevice << open + u"это устройство, а не обычный файл"_qs;
        QTest::newRow("socket") << FileProblem::IsSocket << open + u"это сокет, а не обычный файл"_qs;
        QTest::newRow("loop of links")
            << FileProblem::LinkLoop << open + u"символические ссылки образуют петлю"_qs;
        QTest::newRow("name too long") << FileProblem::NameTooLong << open + u"слишком длинное имя файла"_qs;
        // The system's own words follow the Russian reason in brackets here, while for `Other`
        // they are the whole reason.
        QTest::newRow("read error") << FileProblem::ReadError
                                    << read + u"ошибка чтения (Input/output error)"_qs;
        QTest::newRow("out of memory") << FileProblem::OutOfMemory << read + u"недостаточно памяти"_qs;
        QTest::newRow("other: the system's words") << FileProblem::Other << open + u"Input/output error"_qs;
    }

    void reasonsAreRussian()
    {
        QFETCH(FileProblem, problem);
        QFETCH(QString, message);
        DictionaryFile file;
        file.problem = problem;
        file.path = u"/д/с.txt"_qs;
        // Set for each row, so the rows whose message lacks these words also check that they stay
        // out of it.
        file.systemReason = u"Input/output error"_qs;
        QCOMPARE(FileProblemMessage(file), message);
    }

    void longPathIsShortenedInTheMiddle()
    {
        // 8 + 500 + 10 = 518 characters, far over the 100 allowed, so the cut has to fall among
        // the «я» and leave both ends whole.
        const QString path = u"/начало/"_qs + QString(500, u'я') + u"/конец.txt"_qs;
        const QString shown = ShortenedPath(path);
        QVERIFY(shown.size() <= 100);
        QVERIFY(shown.startsWith(u"/начало/"_qs));
        QVERIFY(shown.endsWith(u"/конец.txt"_qs));
        QVERIFY(shown.contains(u'…'));
        QCOMPARE(ShortenedPath(u"/короткий/путь.txt"_qs), u"/короткий/путь.txt"_qs);
    }

    void invalidFileDetails_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("byte");
        // An int and not a byte, so that -1 can stand for no byte before this one, as in the TAB
        // row.
        QTest::addColumn<int>("previous");
        // Starts with the invalid byte itself, followed by what comes after it.
        QTest::addColumn<QByteArray>("following");
        QTest::addColumn<QString>("details");
        const QString fix = u"Сохраните его в кодировке Windows-1251 с концами строк CR LF."_qs;
        QTest::newRow("hyphen") << 12 << int('-') << 0xF2 << QByteArray("-2")
                                << u"Строка 12: «-» (U+002D)."_qs;
        QTest::newRow("lone CR") << 3 << int('\r') << 0xF2 << QByteArray("\rx")
                                 << u"Строка 3: одиночный CR (U+000D)."_qs;
        QTest::newRow("TAB") << 1 << int('\t') << -1 << QByteArray("\t")
                             << u"Строка 1: табуляция (U+0009)."_qs;
        // Built by length, since a QByteArray made from the literal "\0" would end at the NUL and
        // be empty.
        QTest::newRow("NUL") << 7 << 0 << 0xF2 << QByteArray(1, '\0') << u"Строка 7: NUL (U+0000)."_qs;
        QTest::newRow("undefined byte") << 2 << 0x98 << 0xF2 << QByteArray("\x98")
                                        << u"Строка 2: байт 0x98, которого нет в кодировке Windows-1251."_qs;
        QTest::newRow("control character")
            << 4 << 0x1B << 0xF2 << QByteArray("\x1B") << u"Строка 4: управляющий символ (U+001B)."_qs;
        QTest::newRow("DEL") << 4 << 0x7F << 0xF2 << QByteArray("\x7F")
                             << u"Строка 4: управляющий символ (U+007F)."_qs;
        QTest::newRow("no-break space")
            << 6 << 0xA0 << 0xF2 << QByteArray("\xA0") << u"Строка 6: неразрывный пробел (U+00A0)."_qs;
        QTest::newRow("space") << 5 << int(' ') << 0xF2 << QByteArray(" ")
                               << u"Строка 5: пробел (U+0020)."_qs;
        // The hint depends on the byte before: 0xF2 gives the advice about line ends, a CR in the
        // next row does not.
        QTest::newRow("LF without CR")
            << 1 << int('\n') << 0xF2 << QByteArray("\n")
            << u"Строка 1: LF (U+000A).\nСтроки в файле разделены одним LF, а не CR LF. "_qs + fix;
        QTest::newRow("LF after CR is no hint")
            << 1 << int('\n') << int('\r') << QByteArray("\n") << u"Строка 1: LF (U+000A)."_qs;
        // 0xF2 could open a four-byte UTF-8 sequence and 0xBB continue it, but the CR after them
        // cannot, so the byte is read as Windows-1251.
        QTest::newRow("a quote after a letter is no UTF-8")
            << 1 << 0xBB << 0xF2 << QByteArray("\xBB\r\n") << u"Строка 1: «»» (U+00BB)."_qs;
        // «к» in UTF-8 is D0 BA: Р, then є, which is no word letter. The file holds «к».
        QTest::newRow("UTF-8") << 1 << 0xBA << 0xD0 << QByteArray("\xBA\xD0\xBE")
                               << u"Строка 1: «к» (U+043A).\nПохоже, файл в кодировке UTF-8. "_qs + fix;
        // EF BB BF decodes to 0xF000 + 0x3B * 64 + 0x3F = 0xFEFF. The mark is named in words
        // because it has no visible shape.
        QTest::newRow("UTF-8 byte-order mark")
            << 1 << 0xBB << 0xEF << QByteArray("\xBB\xBF\xD0\xBA")
            << u"Строка 1: метка порядка байтов (U+FEFF).\nПохоже, файл в кодировке UTF-8. "_qs + fix;
        // «ё» is D1 91; a UTF-8 no-break space is C2 A0.
        QTest::newRow("UTF-8 ё") << 2 << 0x91 << 0xD1 << QByteArray("\x91")
                                 << u"Строка 2: «ё» (U+0451).\nПохоже, файл в кодировке UTF-8. "_qs + fix;
        // The same byte and code point as in the plain no-break space row; the 0xC2 before it is
        // what adds the hint.
        QTest::newRow("UTF-8 no-break space")
            << 3 << 0xA0 << 0xC2 << QByteArray("\xA0")
            << u"Строка 3: неразрывный пробел (U+00A0).\nПохоже, файл в кодировке UTF-8. "_qs + fix;
    }

    void invalidFileDetails()
    {
        QFETCH(int, line);
        QFETCH(int, byte);
        QFETCH(int, previous);
        QFETCH(QByteArray, following);
        QFETCH(QString, details);
        InvalidByte invalid;
        invalid.line = line;
        invalid.byte = uchar(byte);
        invalid.previous = previous;
        invalid.following = following;
        QCOMPARE(InvalidFileDetails(invalid), details);
    }
};

// No application object is created, so the functions tested here must work without one.
QTEST_APPLESS_MAIN(TestFileMessages)
#include "test_file_messages.moc"
