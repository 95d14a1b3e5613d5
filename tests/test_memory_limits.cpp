#include "test_files.h"
#include "word_choices.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#ifndef MEMORY_LIMIT_CHILD
#error "MEMORY_LIMIT_CHILD names the program that runs under the limit"
#endif

class TestMemoryLimits : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // Runs the window under an address-space limit; its report, one "key: value" a line.
    QMap<QString, QStringList> RunChild(const QStringList &arguments)
    {
        QProcess child;
        child.start(QStringLiteral(MEMORY_LIMIT_CHILD), arguments);
        QMap<QString, QStringList> report;
        if (!child.waitForFinished(120000)) {
            child.kill();
            qWarning("the child did not finish");
            return report;
        }
        const QString output = QString::fromUtf8(child.readAllStandardOutput());
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            qWarning("the child failed (%d): %s\n%s", child.exitCode(), qPrintable(output),
                child.readAllStandardError().constData());
            return report;
        }
        for (const QString &line : output.split(u'\n', Qt::SkipEmptyParts))
            report[line.section(u": "_qs, 0, 0)].append(line.section(u": "_qs, 1));
        return report;
    }

private slots:
    void initTestCase()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer's runtime cannot start under an address-space limit");
#endif
#ifdef Q_OS_WIN
        QSKIP("Windows has no address-space limit for a process (RLIMIT_AS); a job object's "
              "memory limit is another thing, and wine does not enforce it");
#endif
        QVERIFY(dir.isValid());
    }

    void loadTooBigForMemory()
    {
        // 100 MB of letters need 100 MB in the store, a byte a letter; the window has 80 MB to
        // spare.
        const QString path = dir.filePath(u"big.txt"_qs);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray line = QByteArray(998, '\xEE') + "\r\n"; // «о»
        for (int i = 0; i < 100 * 1000; ++i)
            QVERIFY(file.write(line) == line.size());
        file.close();

        const auto report = RunChild({u"load"_qs, path, u"80"_qs});
        // The confirmation, then the error.
        QCOMPARE(report.value(u"box"_qs).size(), 2);
        const QString box = report.value(u"box"_qs).value(1);
        QVERIFY2(box.contains(u"недостаточно памяти"_qs), qPrintable(box));
        QVERIFY2(box.contains(path), qPrintable(box));
        // The dictionary it had, and it still counts.
        QCOMPARE(report.value(u"lines"_qs), QStringList{u"кот ток лес"_qs});
        QCOMPARE(report.value(u"count"_qs), QStringList{u"2"_qs});
    }

    // Memory running out in one of the threads that group the equal lines ends the load in the
    // box, the dictionary as it was, never the program.
    void groupingRunsOutOfMemory_data()
    {
        QTest::addColumn<int>("part");
        QTest::newRow("on the window's reading thread, a helper still grouping") << 0;
        QTest::newRow("on the helper") << 1;
    }

    void groupingRunsOutOfMemory()
    {
        QFETCH(int, part);
        // Enough lines for the grouping to be split over two threads.
        const QString path = dir.filePath(u"many.txt"_qs);
        if (!QFile::exists(path)) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            for (int i = 0; i < 100 * 1000; ++i) {
                const QByteArray line
                    = QByteArray("\xEA\xEE\xF2") + char(0xE0 + i % 32) + char(0xE0 + i / 32 % 32) + "\r\n";
                QCOMPARE(file.write(line), line.size());
            }
        }
        const auto report = RunChild({u"load"_qs, path, u"1000"_qs, QString::number(part)});
        QCOMPARE(report.value(u"box"_qs).size(), 2); // the confirmation, then the error
        QCOMPARE(report.value(u"box"_qs).value(1),
            u"Не удалось прочитать файл «%1»: недостаточно памяти."_qs.arg(path));
        QCOMPARE(report.value(u"lines"_qs), QStringList{u"кот ток лес"_qs});
        QCOMPARE(report.value(u"count"_qs), QStringList{u"2"_qs});
    }

    // A file refused at its first bytes is refused under a limit far below what loading it
    // would take, with the line and the character; a UTF-8 list is checked to its end as UTF-8
    // under that limit too, and the zeros after it are blamed.
    void refusedFileUnderALimit_data()
    {
        QTest::addColumn<QByteArray>("head"); // then zeros up to 188 MB
        QTest::addColumn<QStringList>("boxes"); // after the confirmation
        QTest::newRow("«1» at the first byte") << QByteArray(
            "1") << QStringList{u"Файл содержит недопустимые символы! / Строка 1: «1» (U+0031)."_qs};
        QTest::newRow("a UTF-8 list")
            << QByteArray("\xD0\xBA\xD0\xBE\xD1\x82\n\xD0\xB4\xD0\xBE\xD0\xBC\n")
            << QStringList{u"Файл содержит недопустимые символы! / Строка 3: NUL (U+0000). / "
                           u"Файл в кодировке UTF-8, но и в ней этот символ недопустим: в словаре только "
                           u"русские и латинские буквы."_qs};
    }

    void refusedFileUnderALimit()
    {
        QFETCH(QByteArray, head);
        QFETCH(QStringList, boxes);
        const QString path = dir.filePath(u"refused.txt"_qs);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(head), head.size());
        QVERIFY(file.resize(188 * 1000 * 1000)); // the rest a hole: no disk taken
        file.close();
        // A store for it would take 376 MB and more.
        const auto report = RunChild({u"load"_qs, path, u"100"_qs});
        QCOMPARE(report.value(u"box"_qs).mid(1), boxes);
        QCOMPARE(report.value(u"lines"_qs), QStringList{u"кот ток лес"_qs});
        QCOMPARE(report.value(u"count"_qs), QStringList{u"2"_qs});
    }

    // With no thread to be had, the windows paint (Qt's painting hands fills to threads of its
    // own), fresh memory meant for threads is prepared on this one, and a load says that memory
    // ran out, at once.
    void noThreadToBeHad()
    {
        const QString path = dir.filePath(u"small.txt"_qs);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\xEA\xEE\xF2\r\n\xF2\xEE\xEA\r\n\xEB\xE5\xF1\r\n");
        file.close();
        const auto report = RunChild({u"nothreads"_qs, path});
        QCOMPARE(report.value(u"thread"_qs), QStringList{u"none"_qs});
        QCOMPARE(report.value(u"painted"_qs), QStringList{u"yes"_qs});
        QCOMPARE(report.value(u"prepared"_qs), QStringList{u"yes"_qs});
        QCOMPARE(report.value(u"box"_qs).value(1),
            u"Не удалось прочитать файл «%1»: недостаточно памяти."_qs.arg(path));
        QCOMPARE(report.value(u"count"_qs).last(), u"2"_qs);
    }

    // A save with memory all but used up either writes the list whole or says that memory ran
    // out, naming the file, which then stays as it was; the windows close cleanly afterwards.
    // (The save dialog goes before the list is written, and what it frees is mostly room
    // enough: the box is the rarer ending.)
    void saveRunsOutOfMemory_data()
    {
        QTest::addColumn<int>("freeBlocks");
        // Two blocks side by side are room enough for the save's largest piece of text.
        for (const int blocks : {1, 0})
            QTest::addRow("%d blocks free", blocks) << blocks;
    }

    void saveRunsOutOfMemory()
    {
        QFETCH(int, freeBlocks);
        // 4095 different words to save, about 50 KB.
        const QString word = u"абвгдежзийкл"_qs;
        const QString path = dir.filePath(u"choices.txt"_qs);
        if (!QFile::exists(path)) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            const QByteArray bytes = Cp1251(ChoicesOf(word).join(u"\r\n"_qs));
            QCOMPARE(file.write(bytes), bytes.size());
        }
        const QString target = dir.filePath(u"saved.txt"_qs);
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old\r\n");
        old.close();
        const auto report = RunChild({u"save"_qs, path, word, target, QString::number(freeBlocks)});
        QCOMPARE(report.value(u"closed"_qs), QStringList{u"yes"_qs});
        QVERIFY(old.open(QIODevice::ReadOnly));
        const QByteArray saved = old.readAll();
        if (report.value(u"box"_qs).isEmpty()) {
            QVERIFY(saved.startsWith(u"Найдено: 4\u00A0095."_qs.toUtf8()));
            QVERIFY(saved.endsWith(u"\nа\nб\nв\nг\nд\nе\nж\nз\nи\nй\nк\nл\n"_qs.toUtf8()));
        } else {
            QCOMPARE(report.value(u"box"_qs),
                QStringList{u"Не удалось сохранить файл «%1»: недостаточно памяти."_qs.arg(target)});
            QCOMPARE(saved, QByteArray("old\r\n"));
        }
        QCOMPARE(
            QDir(dir.path()).entryList(QDir::Hidden | QDir::Files).filter(u".slovar-"_qs), QStringList());
    }

    void countAndCopyWithMemoryAllButUsedUp_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("freeBlocks"); // of 64 KiB, left when memory runs out
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("counts");
        // The failed count leaves the window in result mode with the label as it was (empty);
        // then, with memory to spare, the window counts as ever: «кот» and «ток». The box shows
        // however little is left, even nothing.
        for (const int blocks : {8, 2, 1, 0}) {
            QTest::addRow("count, %d blocks free", blocks)
                << u"count"_qs << blocks << u"Недостаточно памяти."_qs << QStringList{QString(), u"2"_qs};
            QTest::addRow("copy, %d blocks free", blocks)
                << u"copy"_qs << blocks << u"Недостаточно памяти, чтобы скопировать слова."_qs
                << QStringList{u"2"_qs};
        }
    }

    void countAndCopyWithMemoryAllButUsedUp()
    {
        QFETCH(QString, mode);
        QFETCH(int, freeBlocks);
        QFETCH(QString, message);
        QFETCH(QStringList, counts);
        // Eight million lines: a count's bit per line is a megabyte, a copy of them all 64.
        const QString path = dir.filePath(u"lines.txt"_qs);
        if (!QFile::exists(path)) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            const QByteArray four(
                "\xEA\xEE\xF2\r\n\xF2\xEE\xEA\r\n\xEB\xE5\xF1\r\n\xE4\xEE\xEC\r\n"); // кот ток лес дом
            const QByteArray block = four.repeated(1000);
            for (int i = 0; i < 2000; ++i)
                QVERIFY(file.write(block) == block.size());
        }
        // With almost nothing left, building the box failed only now and then: a few runs.
        for (int run = 0; run < (freeBlocks <= 1 ? 4 : 1); ++run) {
            const auto report = RunChild({mode, path, QString::number(freeBlocks)});
            QCOMPARE(report.value(u"box"_qs), QStringList{message});
            QCOMPARE(report.value(u"count"_qs), counts);
        }
    }
};

QTEST_APPLESS_MAIN(TestMemoryLimits)
#include "test_memory_limits.moc"
