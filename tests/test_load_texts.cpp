/*
 * Checks the Russian texts a failed load shows, by calling the functions that build them, with no
 * window involved. Some tests fill in a DictionaryFile or an InvalidByte by hand, so that each
 * wording is reached without causing the failure. The refusedFiles test instead writes real bytes,
 * reads them with ReadDictionaryFile and passes the resulting `invalid` and `refusal` on to
 * InvalidFileDetails and ReadingQuestion. Texts are compared whole, so any change of wording has
 * to be made in the tables here too.
 */
#include "core/dictionary_file.h"
#include "core/words.h"
#include "ui/load_texts.h"
#include "ui/message_boxes.h"
#include "ui/system_reasons.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Messages show paths with the system's own separators: \ on Windows.
QString Native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

// Makes the two enums known as meta-types, on which the columns of a test table are built. The
// macro has to stand at global scope, before the first use.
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
        // The two openings tell at which step the file failed. Both carry the path with native
        // separators, so the rows hold on every platform.
        const QString open = u"Не удалось открыть файл «%1»: "_qs.arg(Native(u"/д/с.txt"_qs));
        const QString read = u"Не удалось прочитать файл «%1»: "_qs.arg(Native(u"/д/с.txt"_qs));
        // Rows made here share the problem FileAccess, where the FileError alone decides the
        // reason.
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
        system("held by another program", FileError::InUse, open + u"файл занят другой программой"_qs);
        // The system's own words (English here) never reach the box.
        system("read error", FileError::ReadError, read + u"ошибка чтения"_qs);
        // Running out of memory has two forms: as a FileError it is a failure to open the file,
        // while as a FileProblem, in the row below, it is a failure to read it.
        system("no memory to open it", FileError::OutOfMemory, open + u"недостаточно памяти"_qs);
        system(
            "other: a neutral text", FileError::Other, open + u"система сообщила о непредвиденной ошибке"_qs);
        QTest::newRow("out of memory")
            << FileProblem::OutOfMemory << FileError::None << read + u"недостаточно памяти"_qs;
        // Here the problem alone decides the text, so the error is None. The message also says
        // that the dictionary is unchanged.
        QTest::newRow("changed while read")
            << FileProblem::Changed << FileError::None
            << u"Файл «%1» изменился во время чтения. Словарь не изменён."_qs.arg(Native(u"/д/с.txt"_qs));
        QTest::newRow("too big") << FileProblem::TooBig << FileError::None
                                 << u"Файл «%1» слишком велик: в словаре помещается не больше "
                                    u"4\u00A0294\u00A0967\u00A0295 букв."_qs.arg(Native(u"/д/с.txt"_qs));
        // Lines have a lower limit than letters: 2^31 - 1.
        QTest::newRow("too many lines")
            << FileProblem::TooManyLines << FileError::None
            << u"Файл «%1» слишком велик: в словаре помещается не больше "
               u"2\u00A0147\u00A0483\u00A0647 строк."_qs.arg(Native(u"/д/с.txt"_qs));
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
        // Set in every row, and in English, as a system might word it. No expected message
        // contains it, so the exact comparison also proves that it is left out.
        file.systemReason = u"Input/output error"_qs;
        QCOMPARE(FileProblemMessage(file), message);
    }

    // One table for reading and saving: every failure has its words either way, the same both
    // ways except the right that is missing, and never a word of the system's, which may be in
    // any language.
    void everyFileErrorHasAReasonBothWays()
    {
        static const QRegularExpression latin(u"[A-Za-z]"_qs);
        // Every value after None, up to the last one, NotInCodePage.
        for (int e = int(FileError::NotFound); e <= int(FileError::NotInCodePage); ++e) {
            const FileError error = FileError(e);
            const QString reading = FileReason(error, FileUse::Reading);
            const QString writing = FileReason(error, FileUse::Writing);
            // The loop is not a table with row names, so the number tells which value failed.
            const QByteArray where = "FileError " + QByteArray::number(e);
            QVERIFY2(!reading.isEmpty() && !writing.isEmpty(), where.constData());
            // Holds in both directions: NoPermission must read differently for reading and for
            // writing, and every other error must read the same.
            QVERIFY2((reading == writing) == (error != FileError::NoPermission), where.constData());
            // The code page's own name is the one Latin word a reason may hold.
            const auto ownWords = [](QString reason) { return reason.remove(u"Windows-1251"_qs); };
            QVERIFY2(!ownWords(reading).contains(latin) && !ownWords(writing).contains(latin), where.constData());
        }
    }

    void longPathIsShortenedInTheMiddle()
    {
        // 8 + 500 + 10 = 518 characters, far over the limit of 100 checked below. The middle is a
        // single long folder name, so the cut has to fall inside a name and not only between
        // folders.
        const QString path = u"/начало/"_qs + QString(500, u'я') + u"/конец.txt"_qs;
        const QString shown = ShortenedPath(path);
        QVERIFY(shown.size() <= 100);
        QVERIFY(shown.startsWith(Native(u"/начало/"_qs)));
        QVERIFY(shown.endsWith(Native(u"/конец.txt"_qs)));
        QVERIFY(shown.contains(u'…'));
        // A short path comes back whole, changed only in its separators.
        QCOMPARE(ShortenedPath(u"/короткий/путь.txt"_qs), Native(u"/короткий/путь.txt"_qs));
    }

    void invalidFileDetails_data()
    {
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("character"); // -1: the bytes there are no character
        // The byte before the refused one, which decides some of the hints. 0xF2 is т in
        // Windows-1251, 0xBA ends к (D0 BA) in UTF-8, and -1 is no byte at all.
        QTest::addColumn<int>("previous");
        // Starts with the refused byte itself, so a UTF-8 sequence can be examined from its first
        // byte.
        QTest::addColumn<QByteArray>("following");
        QTest::addColumn<QString>("details");
        const QString fix = u"Сохраните его в кодировке Windows-1251 с концами строк CR LF."_qs;
        QTest::newRow("hyphen") << false << 12 << int('-') << int('-') << 0xF2 << QByteArray("-2")
                                << u"Строка 12: «-» (U+002D)."_qs;
        QTest::newRow("lone CR") << false << 3 << int('\r') << int('\r') << 0xF2 << QByteArray("\rx")
                                 << u"Строка 3: одиночный CR (U+000D)."_qs;
        QTest::newRow("TAB") << false << 1 << int('\t') << int('\t') << -1 << QByteArray("\t")
                             << u"Строка 1: табуляция (U+0009)."_qs;
        // Built from a count and a character, since a QByteArray made from the literal "\0" would
        // be empty.
        QTest::newRow("NUL") << false << 7 << 0 << 0 << 0xF2 << QByteArray(1, '\0')
                             << u"Строка 7: NUL (U+0000)."_qs;
        // 0x98 is the one byte Windows-1251 leaves undefined. With no character to show, the text
        // gives the byte and not a U+ code.
        QTest::newRow("undefined byte") << false << 2 << 0x98 << -1 << 0xF2 << QByteArray("\x98")
                                        << u"Строка 2: байт 0x98, которого нет в кодировке Windows-1251."_qs;
        QTest::newRow("control character") << false << 4 << 0x1B << 0x1B << 0xF2 << QByteArray("\x1B")
                                           << u"Строка 4: управляющий символ (U+001B)."_qs;
        // DEL lies outside the range 0x00 to 0x1F of the other ASCII control characters, so it
        // needs a row of its own.
        QTest::newRow("DEL") << false << 4 << 0x7F << 0x7F << 0xF2 << QByteArray("\x7F")
                             << u"Строка 4: управляющий символ (U+007F)."_qs;
        QTest::newRow("no-break space") << false << 6 << 0xA0 << 0xA0 << 0xF2 << QByteArray("\xA0")
                                        << u"Строка 6: неразрывный пробел (U+00A0)."_qs;
        QTest::newRow("space") << false << 5 << int(' ') << int(' ') << 0xF2 << QByteArray(" ")
                               << u"Строка 5: пробел (U+0020)."_qs;
        QTest::newRow("LF without CR")
            << false << 1 << int('\n') << int('\n') << 0xF2 << QByteArray("\n")
            << u"Строка 1: LF (U+000A).\nСтроки в файле разделены одним LF, а не CR LF. "_qs + fix;
        // Differs from the row above in `previous` alone. An LF after a CR is part of a CR LF and
        // so is no sign of a file divided by LF.
        QTest::newRow("LF after CR is no hint") << false << 1 << int('\n') << int('\n') << int('\r')
                                                << QByteArray("\n") << u"Строка 1: LF (U+000A)."_qs;
        // 0xBB is » in Windows-1251 but also the second byte of the mark EF BB BF, and this one is
        // second in the file as well. The byte before it is 0xF2 and not 0xEF, so it must be taken
        // for a plain quote.
        QTest::newRow("a quote after a letter is no UTF-8")
            << false << 1 << 0xBB << 0xBB << 0xF2 << QByteArray("\xBB\r\n") << u"Строка 1: «»» (U+00BB)."_qs;
        // Read as UTF-8: the character is the one decoded, and there is no hint.
        QTest::newRow("digit in UTF-8")
            << true << 2 << int('7') << int('7') << 0xBA << QByteArray("7") << u"Строка 2: «7» (U+0037)."_qs;
        // `byte` is only the first of three, while `character` is the decoded whole: E2 80 94
        // gives 0x2000 + 0 + 0x14 = U+2014. The text has to show the latter.
        QTest::newRow("dash in UTF-8") << true << 1 << 0xE2 << 0x2014 << 0xBA << QByteArray("\xE2\x80\x94")
                                       << u"Строка 1: «—» (U+2014)."_qs;
        QTest::newRow("invalid UTF-8") << true << 1 << 0xFF << -1 << 0xBA << QByteArray("\xFF")
                                       << u"Строка 1: байт 0xFF, с которого не начинается символ UTF-8."_qs;
        // A byte that does start a sequence is named for what is wrong with that sequence.
        QTest::newRow("UTF-8: a continuation byte alone")
            << true << 1 << 0x80 << -1 << 0xBA << QByteArray("\x80\n")
            << u"Строка 1: байт 0x80, с которого не начинается символ UTF-8."_qs;
        // D0 starts a sequence of two bytes, but the LF after it is no continuation byte.
        QTest::newRow("UTF-8: cut short by the line's end")
            << true << 1 << 0xD0 << -1 << 0xBA << QByteArray("\xD0\n")
            << u"Строка 1: байт 0xD0, с которого начинается оборванный символ UTF-8."_qs;
        // F0 calls for four bytes, and only three are left.
        QTest::newRow("UTF-8: cut short by the file's end")
            << true << 3 << 0xF0 << -1 << 0xBA << QByteArray("\xF0\x9F\x98")
            << u"Строка 3: байт 0xF0, с которого начинается оборванный символ UTF-8."_qs;
        // E0 80 AF decodes to U+002F, which fits in one byte, so UTF-8 forbids the three-byte
        // form.
        QTest::newRow("UTF-8: overlong in three bytes")
            << true << 1 << 0xE0 << -1 << 0xBA << QByteArray("\xE0\x80\xAF")
            << u"Строка 1: байт 0xE0, с которого начинается символ UTF-8, записанный лишними байтами."_qs;
        // F0 82 82 AC gives 0x2000 + 0x80 + 0x2C = U+20AC, for which three bytes are enough.
        QTest::newRow("UTF-8: overlong in four bytes")
            << true << 1 << 0xF0 << -1 << 0xBA << QByteArray("\xF0\x82\x82\xAC")
            << u"Строка 1: байт 0xF0, с которого начинается символ UTF-8, записанный лишними байтами."_qs;
        // C0 can only give values below 0x40, all of which fit in one byte, so the first byte is
        // enough to tell.
        QTest::newRow("UTF-8: C0 starts only overlong forms")
            << true << 1 << 0xC0 << -1 << 0xBA << QByteArray("\xC0\xAF")
            << u"Строка 1: байт 0xC0, с которого начинается символ UTF-8, записанный лишними байтами."_qs;
        // 0xD000 + 0x800 + 0x3D = U+D83D, one half of a UTF-16 pair, which may not be encoded by
        // itself.
        QTest::newRow("UTF-8: a surrogate")
            << true << 1 << 0xED << -1 << 0xBA << QByteArray("\xED\xA0\xBD")
            << u"Строка 1: байт 0xED, с которого начинается суррогатный код U+D83D, недопустимый в UTF-8."_qs;
        // 0x100000 + 0x10000 = U+110000, the first value past the end of Unicode. F4 also starts
        // valid sequences, so the second byte has to be looked at.
        QTest::newRow("UTF-8: past U+10FFFF")
            << true << 1 << 0xF4 << -1 << 0xBA << QByteArray("\xF4\x90\x80\x80")
            << u"Строка 1: байт 0xF4, с которого начинается код U+110000 за пределами Юникода."_qs;
        // F5 starts at 0x140000, so no continuation could bring it into range, and the text names
        // no code.
        QTest::newRow("UTF-8: F5 starts only values past U+10FFFF")
            << true << 1 << 0xF5 << -1 << 0xBA << QByteArray("\xF5\x80\x80\x80")
            << u"Строка 1: байт 0xF5, с которого начинается код за пределами Юникода."_qs;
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
        // The table has only two formats: Windows-1251 with CR LF, and UTF-8 with LF.
        invalid.format.lfLines = utf8;
        invalid.line = line;
        invalid.offset = 1; // second in the file: where a byte-order mark is refused
        invalid.byte = uchar(byte);
        // Zero is a real character, the NUL of one row, so only -1 can mean that nothing was
        // decoded. In that case max() stores 0, and `decodable` tells the two apart.
        invalid.decodable = character >= 0;
        invalid.character = char32_t(std::max(character, 0));
        invalid.previous = previous;
        invalid.following = following;
        // Called without a refusal, so each text here follows from the refused byte and the bytes
        // around it, not from a look at the whole file.
        QCOMPARE(InvalidFileDetails(invalid), details);
    }

    // Files refused in the ordinary format, read as the load reads them: what the details name,
    // and the question, if one comes. The details blame a character that no reading of the whole
    // file takes, never a letter, and a question comes only where another reading takes the
    // whole file.
    void refusedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("question"); // empty: none
        const QByteArray bom("\xEF\xBB\xBF");
        const QString fix = u"Сохраните его в кодировке Windows-1251 с концами строк CR LF."_qs;
        const QString utf8 = u"Файл в кодировке UTF-8, а не Windows-1251. "_qs + fix;
        const QString utf8Lf = u"Файл в кодировке UTF-8, и строки в нём разделены одним LF, а не CR LF. "_qs + fix;
        const QString notLetter
            = u"\nПохоже, файл в кодировке UTF-8, но и в ней этот символ недопустим: в словаре только "
              u"русские и латинские буквы."_qs;
        // Expected where the refused character is on a later line, after whole lines of Russian in
        // UTF-8. The encoding is then stated as a fact.
        const QString notLetterFurther
            = u"\nФайл в кодировке UTF-8, но и в ней этот символ недопустим: в словаре только "
              u"русские и латинские буквы."_qs;
        const QString askUtf8 = u"Похоже, файл в кодировке UTF-8. Прочитать его как UTF-8?"_qs;
        const QString askUtf8Lf
            = u"Похоже, файл в кодировке UTF-8 со строками, разделёнными одним LF. Прочитать его так?"_qs;
        const QString askLf = u"Строки в файле разделены одним LF. Прочитать его так?"_qs;
        // α is CE B1 in UTF-8. In Windows-1251 CE passes as the letter О and B1 is ±, but the
        // details must name α, which is what the file really holds.
        const QByteArray mixed = u"αβγ\nstraße\nкот\n"_qs.toUtf8();
        const QByteArray mixedCrLf = u"αβγ\r\nstraße\r\nкот\r\n"_qs.toUtf8();
        const QString alpha = u"Строка 1: «α» (U+03B1)."_qs;
        QTest::newRow("Greek, German, Russian, LF") << mixed << alpha + notLetter << QString();
        QTest::newRow("Greek, German, Russian, CR LF") << mixedCrLf << alpha + notLetter << QString();
        QTest::newRow("Greek, LF, byte-order mark") << bom + mixed << alpha + notLetter << QString();
        QTest::newRow("Greek, CR LF, byte-order mark") << bom + mixedCrLf << alpha + notLetter << QString();
        // The Latin letters before it are accepted. ß is not one of the letters a dictionary
        // takes, so no reading of the file works and no question comes.
        const QString eszett = u"Строка 1: «ß» (U+00DF)."_qs;
        QTest::newRow("German, LF") << u"straße\nкот\n"_qs.toUtf8() << eszett + notLetter << QString();
        QTest::newRow("German, CR LF") << u"straße\r\nкот\r\n"_qs.toUtf8() << eszett + notLetter << QString();
        QTest::newRow("German, CR LF, byte-order mark")
            << bom + u"straße\r\n"_qs.toUtf8() << eszett + notLetter << QString();
        QTest::newRow("German, Bär") << u"Bär\r\n"_qs.toUtf8() << u"Строка 1: «ä» (U+00E4)."_qs + notLetter
                                     << QString();
        QTest::newRow("Russian, LF") << u"кот\nсад\n"_qs.toUtf8() << utf8Lf << askUtf8Lf;
        QTest::newRow("Russian, CR LF") << u"кот\r\nсад\r\n"_qs.toUtf8() << utf8 << askUtf8;
        QTest::newRow("Russian, LF, byte-order mark") << bom + u"кот\nсад"_qs.toUtf8() << utf8Lf << askUtf8Lf;
        QTest::newRow("Russian, CR LF, byte-order mark")
            << bom + u"кот\r\nсад\r\n"_qs.toUtf8() << utf8 << askUtf8;
        // These letters have the same bytes in both encodings, so only the mark shows that the
        // file is UTF-8.
        QTest::newRow("byte-order mark, Latin") << bom + "cat\r\n" << utf8 << askUtf8;
        // The three letters before it read well as UTF-8, so the digit is blamed and not є, the
        // first character refused in Windows-1251.
        QTest::newRow("Russian, then a digit in its line")
            << u"кот1\r\n"_qs.toUtf8() << u"Строка 1: «1» (U+0031)."_qs + notLetter << QString();
        QTest::newRow("Russian, then a dash in its line")
            << u"кто—то\r\n"_qs.toUtf8() << u"Строка 1: «—» (U+2014)."_qs + notLetter << QString();
        // 1233 lines that suit both encodings come first, so the UTF-8 has to be recognised far
        // from the start of the file.
        QTest::newRow("Russian on line 1 234")
            << QByteArray("a\r\n").repeated(1233) + u"ёж\r\n"_qs.toUtf8() << utf8 << askUtf8;
        QTest::newRow("Russian, then Greek on line 2")
            << u"кот\r\nαβγ\r\n"_qs.toUtf8() << u"Строка 2: «α» (U+03B1)."_qs + notLetterFurther << QString();
        QTest::newRow("Russian, LF, then a digit on line 3")
            << u"кот\nсад\n12\n"_qs.toUtf8() << u"Строка 3: «1» (U+0031)."_qs + notLetterFurther << QString();
        // The ordinary reading already stops at the LF after cat, before any byte that shows
        // UTF-8. The explanation has to come from the rest of the file.
        QTest::newRow("Latin with LF, then Russian in UTF-8")
            << u"cat\nкот\n"_qs.toUtf8() << utf8Lf << askUtf8Lf;
        // кот in UTF-8, then дом in Windows-1251: к is D0 BA, and BA is є in Windows-1251.
        QTest::newRow("UTF-8, then Windows-1251")
            << u"кот\r\n"_qs.toUtf8() + "\xE4\xEE\xEC\r\n"
            << u"Строка 1: «є» (U+0454).\nПохоже, в файле смешаны кодировки: строка 1 читается как UTF-8, а "
               u"строка 2 — нет. Сохраните его целиком в кодировке Windows-1251 с концами строк CR LF."_qs
            << QString();
        // кот, сад1 in Windows-1251.
        QTest::newRow("Windows-1251, CR LF, a digit") << QByteArray("\xEA\xEE\xF2\r\n\xF1\xE0\xE4\x31\r\n")
                                                      << u"Строка 2: «1» (U+0031)."_qs << QString();
        // The bytes are кот and сад. Only the line ends are wrong, so the LF is named and the LF
        // reading is offered.
        QTest::newRow("Windows-1251, LF")
            << QByteArray("\xEA\xEE\xF2\n\xF1\xE0\xE4")
            << u"Строка 1: LF (U+000A).\nСтроки в файле разделены одним LF, а не CR LF. "_qs + fix << askLf;
        QTest::newRow("Windows-1251, LF, a digit on line 3")
            << QByteArray("\xEA\xEE\xF2\n\xF1\xE0\xE4\n12\n")
            << u"Строка 3: «1» (U+0031).\nСтроки в файле разделены одним LF, но и так этот символ недопустим: "
               u"в словаре только русские и латинские буквы."_qs
            << QString();
    }

    void refusedFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, details);
        QFETCH(QString, question);
        // A new directory for each row, so no file is left over from the row before.
        QTemporaryDir dir;
        const QString path = dir.filePath(u"словарь.txt"_qs);
        QFile file(path);
        // Opened without the Text flag, which on Windows would turn LF into CR LF and spoil the LF
        // rows.
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        // Closed before reading, so that the buffered bytes are really in the file.
        file.close();
        const DictionaryFile refused = ReadDictionaryFile(path);
        QCOMPARE(refused.problem, FileProblem::InvalidText);
        QCOMPARE(InvalidFileDetails(refused.invalid, refused.refusal), details);
        QCOMPARE(ReadingQuestion(refused.refusal), question);
        // Ties the two answers together: a refusal is Explained exactly when a question is
        // expected, so a file is never offered a reading without words for it, nor the reverse.
        QCOMPARE(refused.refusal.Explained(), !question.isEmpty());
        // A letter is never named as the offending character.
        for (const QRegularExpressionMatch &named : QRegularExpression(u"«(.)»"_qs).globalMatch(details))
            QVERIFY2(!IsWordLetter(named.captured(1).at(0)), qPrintable(details));
        // What is offered reads the file.
        if (refused.refusal.Explained())
            QVERIFY(ReadDictionaryFile(path, {}, refused.refusal.Format()).IsValid());
        // Bytes in memory are explained alike.
        const DictionaryFile parsed = ParseDictionaryBytes(bytes);
        // No path is involved here, so the details must come from the bytes alone and match those
        // given for the file.
        QCOMPARE(InvalidFileDetails(parsed.invalid, parsed.refusal), details);
    }
};

// Creates no application object: the functions under test only build strings and read files.
QTEST_APPLESS_MAIN(TestLoadTexts)
#include "test_load_texts.moc"
