/*
 * Checks the exact Russian wording shown when a word list cannot be read or holds something that
 * is not allowed. Instead of reading files, the tests fill in the result structures by hand and
 * pass them to the functions that build the messages. Two tests are driven by tables: a row gives
 * the fields and the expected text, and the test function builds the structure from them. A third
 * checks how long paths are cut.
 */
#include "dictionary_file.h"
#include "load_texts.h"
#include "message_boxes.h"

#include <QTest>

// The test table stores its cells through Qt's meta-type system, so the two enums used as columns
// are declared to it.
Q_DECLARE_METATYPE(FileProblem)
Q_DECLARE_METATYPE(FileError)

class TestLoadTexts : public QObject
{
    Q_OBJECT

private slots:
    void reasonsAreRussian_data()
    {
        QTest::addColumn<FileProblem>("problem");
        QTest::addColumn<FileError>("error");
        QTest::addColumn<QString>("message");
        // The message begins by telling which step failed, opening or reading, so the two
        // beginnings are kept apart.
        const QString open = u"Не удалось открыть файл «/д/с.txt»: "_qs;
        const QString read = u"Не удалось прочитать файл «/д/с.txt»: "_qs;
        // For rows where the system refused the file: the problem is always FileAccess and the
        // error code picks the words.
        const auto system = [](const char *name, FileError error, const QString &message) {
            QTest::newRow(name) << FileProblem::FileAccess << error << message;
        };
        system("not found", FileError::NotFound, open + u"файл не найден"_qs);
        system("no permission", FileError::NoPermission, open + u"нет прав на чтение"_qs);
        system("directory", FileError::IsDirectory, open + u"это папка, а не файл"_qs);
        system("FIFO", FileError::IsFifo, open + u"это именованный канал, а не обычный файл"_qs);
        system("device", FileError::IsDevice, open + u"это устройство, а не обычный файл"_qs);
        system("socket", FileError::IsSocket, open + u"это сокет, а не обычный файл"_qs);
        system("loop of links", FileError::LinkLoop, open + u"символические ссылки образуют петлю"_qs);
        system("name too long", FileError::NameTooLong, open + u"слишком длинное имя файла"_qs);
        // Fails after the file was opened, so it takes the other beginning, and the system's own
        // words follow in brackets.
        system("read error", FileError::ReadError, read + u"ошибка чтения (Input/output error)"_qs);
        system("no memory to open it", FileError::OutOfMemory, open + u"недостаточно памяти"_qs);
        system("other: the system's words", FileError::Other, open + u"Input/output error"_qs);
        // The same reason as in the row above for opening, but reported as a problem of its own
        // with no file error, and worded as a failed read.
        QTest::newRow("out of memory")
            << FileProblem::OutOfMemory << FileError::None << read + u"недостаточно памяти"_qs;
        QTest::newRow("changed while read")
            << FileProblem::Changed << FileError::None
            << u"Файл «/д/с.txt» изменился во время чтения. Словарь не изменён."_qs;
        // The limit is 2^32 - 1 letters, and for lines in the next row 2^31 - 1; the two need
        // separate messages.
        QTest::newRow("too big") << FileProblem::TooBig << FileError::None
                                 << u"Файл «/д/с.txt» слишком велик: в словаре помещается не больше "
                                    u"4 294 967 295 букв."_qs;
        QTest::newRow("too many lines") << FileProblem::TooManyLines << FileError::None
                                        << u"Файл «/д/с.txt» слишком велик: в словаре помещается не больше "
                                           u"2 147 483 647 строк."_qs;
    }

    void reasonsAreRussian()
    {
        QFETCH(FileProblem, problem);
        QFETCH(FileError, error);
        QFETCH(QString, message);
        DictionaryFile file;
        file.problem = problem;
        file.fileError = error;
        file.path = u"/д/с.txt"_qs;
        // Set for every row, though only the read error and the "other" row quote it. The
        // remaining rows thus also show that it is left out when there is a Russian reason.
        file.systemReason = u"Input/output error"_qs;
        QCOMPARE(FileProblemMessage(file), message);
    }

    void longPathIsShortenedInTheMiddle()
    {
        // 8 + 500 + 10 = 518 characters, far above the 100 allowed. Both ends must survive, since
        // they tell the reader the place and the file name.
        const QString path = u"/начало/"_qs + QString(500, u'я') + u"/конец.txt"_qs;
        const QString shown = ShortenedPath(path);
        QVERIFY(shown.size() <= 100);
        QVERIFY(shown.startsWith(u"/начало/"_qs));
        QVERIFY(shown.endsWith(u"/конец.txt"_qs));
        QVERIFY(shown.contains(u'…'));
        // At 18 characters the path fits and must come back unchanged, with no ellipsis.
        QCOMPARE(ShortenedPath(u"/короткий/путь.txt"_qs), u"/короткий/путь.txt"_qs);
    }

    void invalidFileDetails_data()
    {
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("character"); // -1: the bytes there are no character
        // The byte before the refused one, or -1 if there is none. It decides some of the hints.
        QTest::addColumn<int>("previous");
        // Starts with the refused byte itself, then what comes after it.
        QTest::addColumn<QByteArray>("following");
        QTest::addColumn<QString>("details");
        const QString fix = u"Сохраните его в кодировке Windows-1251 с концами строк CR LF."_qs;
        QTest::newRow("hyphen") << false << 12 << int('-') << int('-') << 0xF2 << QByteArray("-2")
                                << u"Строка 12: «-» (U+002D)."_qs;
        QTest::newRow("lone CR") << false << 3 << int('\r') << int('\r') << 0xF2 << QByteArray("\rx")
                                 << u"Строка 3: одиночный CR (U+000D)."_qs;
        QTest::newRow("TAB") << false << 1 << int('\t') << int('\t') << -1 << QByteArray("\t")
                             << u"Строка 1: табуляция (U+0009)."_qs;
        // Built by length, because a string literal would end at the NUL and give an empty array.
        QTest::newRow("NUL") << false << 7 << 0 << 0 << 0xF2 << QByteArray(1, '\0')
                             << u"Строка 7: NUL (U+0000)."_qs;
        // Character is -1 here, so the text can only name the byte.
        QTest::newRow("undefined byte") << false << 2 << 0x98 << -1 << 0xF2 << QByteArray("\x98")
                                        << u"Строка 2: байт 0x98, которого нет в кодировке Windows-1251."_qs;
        QTest::newRow("control character") << false << 4 << 0x1B << 0x1B << 0xF2 << QByteArray("\x1B")
                                           << u"Строка 4: управляющий символ (U+001B)."_qs;
        // Worded like the row above; only the code in brackets tells the two apart.
        QTest::newRow("DEL") << false << 4 << 0x7F << 0x7F << 0xF2 << QByteArray("\x7F")
                             << u"Строка 4: управляющий символ (U+007F)."_qs;
        QTest::newRow("no-break space") << false << 6 << 0xA0 << 0xA0 << 0xF2 << QByteArray("\xA0")
                                        << u"Строка 6: неразрывный пробел (U+00A0)."_qs;
        QTest::newRow("space") << false << 5 << int(' ') << int(' ') << 0xF2 << QByteArray(" ")
                               << u"Строка 5: пробел (U+0020)."_qs;
        QTest::newRow("LF without CR")
            << false << 1 << int('\n') << int('\n') << 0xF2 << QByteArray("\n")
            << u"Строка 1: LF (U+000A).\nСтроки в файле разделены одним LF, а не CR LF. "_qs + fix;
        // Differs from the row above only in the previous byte. After a CR, the LF does not show
        // that the file uses LF alone, so the hint is dropped.
        QTest::newRow("LF after CR is no hint") << false << 1 << int('\n') << int('\n') << int('\r')
                                                << QByteArray("\n") << u"Строка 1: LF (U+000A)."_qs;
        // 0xF2 could begin a UTF-8 sequence and 0xBB could continue it, but the CR that follows
        // could not, so no encoding hint is given.
        QTest::newRow("a quote after a letter is no UTF-8")
            << false << 1 << 0xBB << 0xBB << 0xF2 << QByteArray("\xBB\r\n") << u"Строка 1: «»» (U+00BB)."_qs;
        // «к» in UTF-8 is D0 BA: Р, then є, which is no word letter. The details name the letter
        // the file holds, not є.
        QTest::newRow("UTF-8") << false << 1 << 0xBA << 0x454 << 0xD0 << QByteArray("\xBA\xD0\xBE")
                               << u"Строка 1: «к» (U+043A).\nПохоже, файл в кодировке UTF-8. "_qs + fix;
        // The refused 0xBB alone would be «»», but with 0xEF before it and 0xBF after it the three
        // bytes form the mark, and that is what gets named.
        QTest::newRow("UTF-8 byte-order mark")
            << false << 1 << 0xBB << 0xBB << 0xEF << QByteArray("\xBB\xBF\xD0")
            << u"Строка 1: метка порядка байтов (U+FEFF).\nПохоже, файл в кодировке UTF-8. "_qs + fix;
        // Read as UTF-8: the character is the one decoded, and there is no hint.
        QTest::newRow("digit in UTF-8")
            << true << 2 << int('7') << int('7') << 0xBA << QByteArray("7") << u"Строка 2: «7» (U+0037)."_qs;
        // The three bytes carry the bits 2, 00 and 14 (hex), which make U+2014. The byte column
        // holds just the first of them.
        QTest::newRow("dash in UTF-8") << true << 1 << 0xE2 << 0x2014 << 0xBA << QByteArray("\xE2\x80\x94")
                                       << u"Строка 1: «—» (U+2014)."_qs;
        QTest::newRow("invalid UTF-8") << true << 1 << 0xFF << -1 << 0xBA << QByteArray("\xFF")
                                       << u"Строка 1: байт 0xFF, с которого не начинается символ UTF-8."_qs;
    }

    void invalidFileDetails()
    {
        QFETCH(bool, utf8);
        QFETCH(int, line);
        QFETCH(int, byte);
        QFETCH(int, character);
        QFETCH(int, previous);
        QFETCH(QByteArray, following);
        QFETCH(QString, details);
        InvalidByte invalid;
        invalid.format.utf8 = utf8;
        // Both settings change together, so the UTF-8 rows also stand for a file read with LF line
        // ends.
        invalid.format.lfLines = utf8;
        invalid.line = line;
        invalid.offset = 1; // second in the file: where a byte-order mark is refused
        invalid.byte = uchar(byte);
        // Zero counts as a character, as the NUL row needs; only -1 means that nothing could be
        // decoded.
        invalid.decodable = character >= 0;
        // Keeps -1 from turning into a huge code when converted to the unsigned type.
        invalid.character = char32_t(std::max(character, 0));
        invalid.previous = previous;
        invalid.following = following;
        QCOMPARE(InvalidFileDetails(invalid), details);
    }
};

// The tests work on strings and plain structures, so no application object is created.
QTEST_APPLESS_MAIN(TestLoadTexts)
#include "test_load_texts.moc"
