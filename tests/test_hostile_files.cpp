// Hostile input through the window's own commands: files that are not what a dictionary file
// should be, chosen in the file dialog, and text pasted past the key filter. Each ends in a
// clear message or the error box, and the dictionary survives everything but a good new file.

#include "platform_files.h"
#include "test_files.h"
#include "ui/load_texts.h"
#include "window_fixture.h"

#include <QClipboard>
#include <QProgressDialog>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <exception>
#include <functional>
#include <utility>

namespace {

// Counts the exceptions that reach event dispatch. A command reports its own failures: Qt
// Widgets is built without exception support, so an exception that left a handler would unwind
// through Qt's frames without running their destructors.
class StrictApplication final : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception &e) {
            escaped.append(QString::fromUtf8(e.what()));
        } catch (...) {
            escaped.append(u"(not a std::exception)"_qs);
        }
        return false;
    }

    QStringList escaped;
};

StrictApplication *Strict()
{
    return static_cast<StrictApplication *>(qApp);
}

constexpr qint64 Megabyte = 1024 * 1024;
constexpr qint64 HugeSize = 200 * Megabyte;

enum class Source {
    Bytes, // a regular file holding `bytes`
    Missing, // a name that no file has
    BecomesDirectory, // a file replaced by a directory once chosen (the dialog opens directories)
    Fifo, // a named pipe that nothing writes to
    Device, // the character device named by `bytes`
    Vanishing, // a good file deleted once chosen
    RandomBytes, // HugeSize random bytes
    HugeWordList, // HugeSize of valid words
    LongLine, // one line of 10 MB of «о»
};

enum class Outcome {
    Loads, // the dictionary becomes `lines`
    Refused, // the "invalid file" dialog
    ErrorBox, // the error box, naming the file and `reason`
    LoadsUnlessOutOfMemory, // loads `lineCount` lines, or the error box says that memory ran out
};

struct HostileFile
{
    Source source = Source::Bytes;
    Outcome outcome = Outcome::Refused;
    QByteArray bytes;
    QString reason;
    QStringList lines;
    qsizetype lineCount = -1;
};

HostileFile Make(Source source, Outcome outcome)
{
    HostileFile file;
    file.source = source;
    file.outcome = outcome;
    return file;
}

// What the window showed for one load.
struct LoadSeen
{
    std::shared_ptr<const Dialogs::Shown> confirmation;
    std::shared_ptr<const Dialogs::Shown> chooser;
    std::shared_ptr<const Dialogs::Shown> report; // the box after the file was chosen, if any
};

} // namespace

Q_DECLARE_METATYPE(HostileFile)

class TestHostileFiles : public WindowFixture
{
    Q_OBJECT

    QTemporaryDir dir;
    const QStringList previous{u"лес"_qs, u"дом"_qs};

    // Writes `size` bytes made by `piece`, one megabyte at a time, so that no big buffer is held.
    QString WriteHugeFile(const QString &name, qint64 size, const std::function<QByteArray()> &piece)
    {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write a fixture");
        while (file.size() < size) {
            const QByteArray bytes = piece();
            if (file.write(bytes) != bytes.size())
                qFatal("cannot write a fixture");
        }
        return file.fileName();
    }

    // One megabyte of Windows-1251 words of 5 to 15 letters, each ending in CR LF.
    static QByteArray WordBlock(qsizetype *lines)
    {
        QRandomGenerator random(1251);
        QByteArray block;
        *lines = 0;
        while (true) {
            const int length = int(random.bounded(5, 16));
            if (block.size() + length + 2 > Megabyte)
                break;
            for (int i = 0; i < length; ++i)
                block.append(char(0xC0 + random.bounded(64)));
            block.append("\r\n");
            ++*lines;
        }
        // Padded with one last word so that the block is exactly a megabyte.
        block.append(QByteArray(Megabyte - block.size() - 2, 'z')).append("\r\n");
        ++*lines;
        return block;
    }

    // Makes the file a row names; returns its path, and what to do once it has been chosen.
    QString Prepare(const HostileFile &file, std::function<void()> *afterChoosing)
    {
        switch (file.source) {
        case Source::Bytes:
            return WriteFile(dir.filePath(u"словарь.txt"_qs), file.bytes);
        case Source::Missing:
            return dir.filePath(u"нет такого файла.txt"_qs);
        case Source::BecomesDirectory: {
            const QString path = WriteFile(dir.filePath(u"папка"_qs), Cp1251(u"кот"_qs));
            *afterChoosing = [path] {
                QVERIFY(QFile::remove(path));
                QVERIFY(QDir().mkdir(path));
            };
            return path;
        }
        case Source::Fifo: {
            const QString path = dir.filePath(u"канал"_qs);
            if (!PlatformFiles::MakeFifo(path))
                qFatal("mkfifo failed");
            return path;
        }
        case Source::Device:
            return QString::fromLatin1(file.bytes);
        case Source::Vanishing: {
            const QString path = WriteFile(dir.filePath(u"исчезнет.txt"_qs), Cp1251(u"кот\r\nток\r\n"_qs));
            *afterChoosing = [path] { QVERIFY(QFile::remove(path)); };
            return path;
        }
        case Source::RandomBytes: {
            QRandomGenerator random(20240517);
            return WriteHugeFile(u"random.bin"_qs, HugeSize, [&random] {
                QByteArray bytes(Megabyte, Qt::Uninitialized);
                random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
                return bytes;
            });
        }
        case Source::HugeWordList: {
            qsizetype lines = 0;
            const QByteArray block = WordBlock(&lines);
            return WriteHugeFile(u"huge.txt"_qs, HugeSize, [block] { return block; });
        }
        case Source::LongLine:
            return WriteHugeFile(u"long.txt"_qs, 10 * Megabyte, [] { return QByteArray(Megabyte, '\xEE'); });
        }
        qFatal("unknown source");
    }

    // Clicks the load button with the previous dictionary in place and answers the dialogs in
    // their order: confirms, chooses `path`, runs `afterChoosing` before the file is read, then
    // records the box that reports the result, if one comes.
    LoadSeen ClickLoad(const QString &path, const std::function<void()> &afterChoosing = {})
    {
        TheDictionary().ReplaceAll(previous);
        LoadSeen seen;
        seen.confirmation = Dialogs::SetNextAnswer(QMessageBox::Ok);
        seen.chooser = Dialogs::SetNextFileName(path, afterChoosing);
        seen.report = Dialogs::SetNextAnswer(QMessageBox::Ok);
        QTest::mouseClick(Button("BtnLoad"), Qt::LeftButton);
        if (!seen.report->seen)
            Dialogs::ClearPresets(); // a good file shows no box
        return seen;
    }

    // The window goes on working with the dictionary it has kept.
    void CountsThePreviousDictionary()
    {
        EdWord()->setText(u"седлом"_qs);
        QTest::mouseClick(Button("BtnMain"), Qt::LeftButton);
        QCOMPARE(LblCount()->text(), WindowText::CountCaption + u"2"_qs);
        QTest::mouseClick(Button("BtnCon"), Qt::LeftButton);
        QVERIFY(InEditMode());
    }

    static void NothingEscaped()
    {
        const QStringList escaped = std::exchange(Strict()->escaped, {});
        QVERIFY2(escaped.isEmpty(), qPrintable(u"escaped from a command: "_qs + escaped.join(u"; ")));
    }

    // Pastes the clipboard's text into `edit` with Shift+Insert, which types no character.
    static void Paste(QLineEdit *edit, const QString &text)
    {
        QGuiApplication::clipboard()->setText(text);
        edit->setFocus();
        edit->clear();
        QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
    }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void loadHostileFile_data()
    {
        QTest::addColumn<HostileFile>("file");
        const auto bytes = [](const QByteArray &b, Outcome outcome, const QStringList &lines = {}) {
            HostileFile file = Make(Source::Bytes, outcome);
            file.bytes = b;
            file.lines = lines;
            return file;
        };
        const auto error = [](Source source, const QString &reason, const QByteArray &device = {}) {
            HostileFile file = Make(source, Outcome::ErrorBox);
            file.bytes = device;
            file.reason = reason;
            return file;
        };

        QTest::newRow("missing file") << error(Source::Missing, u"файл не найден"_qs);
        QTest::newRow("directory") << error(Source::BecomesDirectory, u"это папка, а не файл"_qs);
        QTest::newRow("FIFO with no writer") << error(Source::Fifo, u"именованный канал"_qs);
        QTest::newRow("/dev/null") << error(Source::Device, u"устройство"_qs, "/dev/null");
        QTest::newRow("/dev/zero") << error(Source::Device, u"устройство"_qs, "/dev/zero");
#ifdef Q_OS_WIN
        QTest::newRow("the NUL device") << error(Source::Device, u"устройство"_qs, "\\\\.\\NUL");
#endif
        QTest::newRow("vanishes after it was chosen") << error(Source::Vanishing, u"файл не найден"_qs);

        QTest::newRow("binary") << bytes(
            QByteArray::fromHex("7f454c4602010100000000000000000003003e00") + QByteArray(4096, '\0'),
            Outcome::Refused);
        QTest::newRow("letters then NUL")
            << bytes(Cp1251(u"кот\r\nдом"_qs) + QByteArray(1, '\0'), Outcome::Refused);
        QTest::newRow("UTF-8 Cyrillic") << bytes(u"кот\r\nдом\r\n"_qs.toUtf8(), Outcome::Refused);
        QTest::newRow("UTF-8 with BOM") << bytes("\xEF\xBB\xBF" + u"кот"_qs.toUtf8(), Outcome::Refused);
        QTest::newRow("UTF-16LE with BOM")
            << bytes(QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char *>(u"кот\r\n"), 10),
                   Outcome::Refused);
        QTest::newRow("UTF-16BE Latin") << bytes(QByteArray("\0c\0a\0t", 6), Outcome::Refused);
        // ASCII letters are the same bytes in UTF-8 and Windows-1251, and so are some pairs:
        // UTF-8 «Ши» is D0 A8 D0 B8, which Windows-1251 reads as «РЁРё».
        QTest::newRow("UTF-8 Latin loads as it is")
            << bytes("cat\r\nDog\r\n", Outcome::Loads, {u"cat"_qs, u"Dog"_qs});
        QTest::newRow("UTF-8 of letter bytes loads as Windows-1251")
            << bytes(u"Ши"_qs.toUtf8(), Outcome::Loads, {u"РЁРё"_qs});
        QTest::newRow("empty file loads an empty dictionary") << bytes({}, Outcome::Loads);

        QTest::newRow("200 MB of random bytes") << Make(Source::RandomBytes, Outcome::Refused);
        qsizetype blockLines = 0;
        WordBlock(&blockLines);
        HostileFile huge = Make(Source::HugeWordList, Outcome::LoadsUnlessOutOfMemory);
        huge.lineCount = blockLines * (HugeSize / Megabyte);
        QTest::newRow("200 MB word list") << huge;
        QTest::newRow("one line of 10 MB of letters") << Make(Source::LongLine, Outcome::Loads);
    }

    void loadHostileFile()
    {
        QFETCH(HostileFile, file);
#ifdef Q_OS_WIN
        if (file.source == Source::Fifo)
            QSKIP(PlatformFiles::NoFifo);
        if (file.bytes.startsWith("/dev/"))
            QSKIP(PlatformFiles::NoDev);
#endif

        std::function<void()> afterChoosing;
        const QString path = Prepare(file, &afterChoosing);
        // The big files go as soon as the row is done.
        const auto removeFile = qScopeGuard([this] {
            for (const QString &name :
                QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
                const QString path = dir.filePath(name);
                if (!QFile::remove(path))
                    QDir(path).removeRecursively();
            }
        });

        const LoadSeen seen = ClickLoad(path, afterChoosing);
        QVERIFY(seen.confirmation->seen);
        QVERIFY(seen.chooser->seen);
        // A refused file that UTF-8 or LF line ends explain brings a question after its box; left
        // unanswered, it is answered «Нет» and the dictionary stays.
        for (const Dialogs::Shown &unexpected : Dialogs::TakeUnexpected()) {
            QCOMPARE(file.outcome, Outcome::Refused);
            QCOMPARE(unexpected.icon, QMessageBox::Question);
        }
        NothingEscaped();
        QVERIFY(InEditMode());

        const Dialogs::Shown &report = *seen.report;
        switch (file.outcome) {
        case Outcome::Refused:
            QVERIFY(report.seen);
            QCOMPARE(report.text, LoadText::InvalidFile);
            QCOMPARE(report.icon, QMessageBox::Critical);
            break;
        case Outcome::ErrorBox:
            QVERIFY(report.seen);
            QCOMPARE(report.icon, QMessageBox::Critical);
            QVERIFY2(report.text.contains(QDir::toNativeSeparators(path)), qPrintable(report.text));
            QVERIFY2(report.text.contains(file.reason), qPrintable(report.text));
            QVERIFY(report.text.endsWith(u'.'));
            break;
        case Outcome::Loads:
            QVERIFY2(!report.seen, qPrintable(report.text));
            if (file.source == Source::LongLine)
                QCOMPARE(DictionaryLines(), QStringList{QString(10 * Megabyte, u'о')});
            else
                QCOMPARE(DictionaryLines(), file.lines);
            return;
        case Outcome::LoadsUnlessOutOfMemory:
            if (report.seen) {
                QVERIFY2(report.text.contains(u"недостаточно памяти"_qs), qPrintable(report.text));
                break;
            }
            QCOMPARE(TheDictionary().Count(), file.lineCount);
            QCOMPARE(TheDictionary().Line(TheDictionary().Count() - 1),
                u"z"_qs.repeated(TheDictionary().Line(TheDictionary().Count() - 1).size()));
            return;
        }
        QCOMPARE(DictionaryLines(), previous);
        CountsThePreviousDictionary();
    }

    // A word far longer than anyone types reaches the count through the clipboard and is
    // counted at once.
    void longPastedWordCounts()
    {
        const QString word = u"котлесдом"_qs.repeated(100'000 / 9 + 1).left(100'000);
        Paste(EdWord(), word);
        QCOMPARE(EdWord()->text(), word);

        TheDictionary().ReplaceAll({u"кот"_qs, u"лес"_qs, u"молоко"_qs, u"сыр"_qs, u"Дом"_qs, u"дом"_qs});
        QTest::mouseClick(Button("BtnMain"), Qt::LeftButton);
        QVERIFY(InResultMode());
        QCOMPARE(LblCount()->text(), WindowText::CountCaption + u"4"_qs);
        QCOMPARE(TheDictionary().IsMarked(3), false);
        QCOMPARE(TheDictionary().IsMarked(5), false); // «дом» counts once, with «Дом»
        QTest::mouseClick(Button("BtnCon"), Qt::LeftButton);
    }

    void pastedTextIsStoredAsItIs_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("count");
        // The dictionary also holds the typed word «кот».
        QTest::newRow("space") << u"кот дом"_qs << u"дом ток"_qs << 2;
        QTest::newRow("digits") << u"2024"_qs << u"4202"_qs << 1;
        QTest::newRow("letters and a digit") << u"Кот2"_qs << u"2ток"_qs << 2;
        QTest::newRow("hyphen and tab") << u"пол-дома\t"_qs << u"\tмода-лоп"_qs << 1;
        QTest::newRow("non-letters are not skipped") << u"кот 2"_qs << u"кот"_qs << 1;
        QTest::newRow("emoji") << u"кот😀"_qs << u"😀ток"_qs << 2;
        QTest::newRow("lone high surrogate")
            << QString(QChar(0xD83D)) << QString(QChar(0xD83D)) + u"кот"_qs << 2;
        QTest::newRow("lone low surrogate")
            << QString(QChar(0xDE00)) + u"о"_qs << u"от"_qs + QChar(0xDE00) << 1;
        QTest::newRow("other scripts") << u"їжак"_qs << u"кажї"_qs << 1;
    }

    // Shift+Insert types no character, so the key filter lets the paste through; the commands
    // take the text as it is and the count copes with any characters.
    void pastedTextIsStoredAsItIs()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, word);
        QFETCH(int, count);

        EdWVoc()->setFocus();
        Type(EdWVoc(), u"кот"_qs);
        QTest::mouseClick(Button("BtnAdd"), Qt::LeftButton);
        Paste(EdWVoc(), pasted);
        QCOMPARE(EdWVoc()->text(), pasted);
        QTest::mouseClick(Button("BtnAdd"), Qt::LeftButton);
        QCOMPARE(DictionaryLines(), (QStringList{u"кот"_qs, pasted}));

        Paste(EdWord(), word);
        QCOMPARE(EdWord()->text(), word);
        QTest::mouseClick(Button("BtnMain"), Qt::LeftButton);
        QVERIFY(InResultMode());
        QCOMPARE(LblCount()->text(), WindowText::CountCaption + QString::number(count));
        QTest::mouseClick(Button("BtnCon"), Qt::LeftButton);
        NothingEscaped();
    }
};

int main(int argc, char **argv)
{
    StrictApplication app(argc, argv);
    TestHostileFiles test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_hostile_files.moc"
